// The outline's list of expanded branches: storage paths ending in "/", a path once per
// expansion, every copy of it gone at its collapse. Held as a tree of the names that make
// the paths, so that a walk down a deep branch adds, removes and tests each path through
// its parent's node at the cost of one name, where a list of full paths would cost (and
// keep) as much as every path is long.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class _CExpandedBranches
{
public:
    // One path: the path of its parent node followed by its name and "/". A node lives as
    // long as the list; it may stand for a path the list does not hold.
    struct _CNode
    {
        _CNode* pParent = nullptr;
        QString sName;
        int nCopies = 0;       // copies of the path in the list
        quint32 nRemovals = 0; // collapses so far, which void the copies listed before them
        QHash<QString, _CNode*> mChildren;
    };

    _CExpandedBranches();
    _CExpandedBranches(const _CExpandedBranches&) = delete;
    _CExpandedBranches& operator=(const _CExpandedBranches&) = delete;

    // The node of a path; with bMake the nodes on its way are made, else null when one is
    // missing. Any string has a node: a path outside the data root is one name of its own.
    _CNode* nodeOf(const QString& sPath, bool bMake);
    // The node of the path sName + "/" below the parent's (a name holding "/" goes down as
    // many nodes); made with bMake, else null when missing. Null for a null parent.
    _CNode* childOf(_CNode* pParent, const QString& sName, bool bMake);

    void add(_CNode* pNode);
    // Every copy of the path.
    void removeAll(_CNode* pNode);
    static bool contains(const _CNode* pNode) { return pNode && pNode->nCopies > 0; }
    bool isEmpty() const { return m_nCopies == 0; }

    // The paths in the order they were added.
    QStringList paths() const;

private:
    _CNode* makeChild(_CNode* pParent, const QString& sName);
    QString pathOf(const _CNode* pNode) const;

    std::vector<std::unique_ptr<_CNode>> m_vNodes; // every node, the two roots first
    _CNode* m_pDataRoot;                           // the data root's own path
    _CNode* m_pOutside;                            // parent of paths outside the data root
    struct _CEntry
    {
        _CNode* pNode;
        quint32 nRemovals; // the node's count when added: a later collapse voids the entry
    };
    std::vector<_CEntry> m_vOrder;
    int m_nCopies = 0;
};
