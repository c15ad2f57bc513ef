// One label of a database's label tree (name, icon, member items, owned sub-labels) and the
// name check that every stored label name goes through.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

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

    // Reads the line vLines[i] as a new child and its sub-labels, as many as its child count
    // says; returns the index after the subtree. Depth costs no stack.
    int unserializeSubtree(const QStringList& vLines, int i);
    // Appends one line per child (with sIndent) and their subtrees below each, deeper lines
    // indented by one more TAB.
    void serializeChildren(QStringList& vLines, const QString& sIndent) const;

    // Removes nItemId from the member lists of this node and its whole subtree; returns the
    // number of member entries removed.
    int removeItemIdDeep(qint64 nItemId);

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
