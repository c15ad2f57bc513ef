// One label of a database's label tree (name, icon, member items, owned sub-labels) and the
// name check that every stored label name goes through.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <set>
#include <vector>

// A node is the ordered sequence of its direct children and owns them.
class _CLabelItem : public std::vector<_CLabelItem*>
{
public:
    // A node named sName (unchanged), no children, icon -1, no members.
    explicit _CLabelItem(const QString& sName = QString());
    virtual ~_CLabelItem();
    _CLabelItem(const _CLabelItem&) = delete;
    _CLabelItem& operator=(const _CLabelItem&) = delete;

    // Appends a new last child; no sibling check (callers pass validated names).
    _CLabelItem* appendChild(const QString& sName);
    // The first direct child named exactly sName, else null.
    _CLabelItem* childOf(const QString& sName) const;

    // Appends the ids of a "," list (empty parts and -1 skipped); returns the count appended.
    int unserializeItemIds(const QString& sText);
    QString serializeItemIds() const;

    // The deepest label a tree holds: a top-level label is at depth 1. Nothing makes a label
    // deeper, and the reader takes a deeper line as damage (docs/label-table.md).
    static constexpr int kMaxDepth = 64;

    // Reads the line vLines[i] as a new child and its sub-labels, as many as its child count
    // says; returns the index after the subtree. Depth costs no stack. nDepth is the depth
    // of this node; a line below kMaxDepth is skipped with its whole subtree and a warning.
    int unserializeSubtree(const QStringList& vLines, int i, int nDepth = 0);
    // Appends one line per child (with sIndent) and their subtrees below each, deeper lines
    // indented by one more TAB.
    void serializeChildren(QStringList& vLines, const QString& sIndent) const;

    // Removes nItemId from the member lists of this node and its whole subtree; returns the
    // number of member entries removed.
    int removeItemIdDeep(qint64 nItemId);

    // ---- queries (walks are iterative: a hand-made table may nest deeply) ----
    // The number of labels below this node at every depth (the node itself not counted).
    qint64 countOfLabels() const;
    // The number of levels of the subtree: 1 for a node without children.
    int height() const;
    // Inserts the member ids, with bRecursive also those of every label below.
    void collectItemIds(std::set<qint64>& vIds, bool bRecursive) const;
    // Reports, in pre-order, the path (from this node on: "child", "child/grandchild")
    // of every label below whose members hold the id; the number reported.
    int listLabelsOfItem(qint64 nItemId, QStringList& vPaths) const;
    int listLabelsOfItem(qint64 nItemId, const std::function<void(const QString&)>& fnOut) const;
    // Any collector with a call operator taking a QString (_CPredSet, _CPredQSet, ...).
    template <typename TCollector> int listLabelsOfItem(qint64 nItemId, TCollector& xOut) const
    {
        return listLabelsOfItem(nItemId,
                                std::function<void(const QString&)>([&xOut](const QString& s) { xOut(s); }));
    }
    // Every node of the subtree below, in pre-order, with its path from this node.
    void forEachDescendant(const std::function<void(const _CLabelItem&, const QString&)>& fn) const;

    // ---- editing (names are taken as given; callers validate) ----
    // The index of the first direct child named exactly sName, or -1.
    int indexOfChild(const QString& sName) const;
    // Makes the child unless one has that name: at nPos when 0 <= nPos < size, else last.
    // Returns the name.
    QString insertChild(const QString& sName, int nPos);
    // The first "base_1", "base_2" ... no child has; an empty base is "label".
    QString uniqueChildName(const QString& sBase) const;
    // Moves a direct child so that it ends at nPos (clamped to first or last): 1 moved,
    // 2 already there, -997 no such child.
    int moveChild(const QString& sName, int nPos);
    // Takes ownership of the node: first for a negative position, at nPos below the size,
    // else last. The node's new index.
    int insertChildAt(_CLabelItem* pNode, int nPos);
    // -997 empty or invalid name, -999 the current name, else renamed and 1.
    int rename(const QString& sName);
    // "" when no item carries the label or one below; "n" when all carry it directly; else
    // "n/t" (n own members, t distinct items of the label and its sub-labels).
    QString itemCountText() const;

    QString m_sName;
    qint64 m_nIconId = -1;
    QVector<qint64> m_vItemIds;

private:
    // Appends the label of one table line as a new last child; nChildren receives its
    // child count (-1 when the field is empty).
    _CLabelItem* unserializeLine(const QString& sLine, int& nChildren);
};

// The cleaned form of a label name: runs of CR, LF, TAB and /'`\,+; become "_", "." and
// ".." become empty, the ends are trimmed, and an empty result becomes "BAD_%1_%2" with two
// random 32-bit numbers in 8 lower-case hex digits. A sound name comes back unchanged.
QString validateLabelName(const QString& sName);

// A label path split at "/" (empty parts dropped): the parent path ("/" at the top level)
// and the last name; both empty for a path without components.
struct _CLabelPathParts
{
    QString sParent;
    QString sName;
};
_CLabelPathParts splitLabelPath(const QString& sPath);
