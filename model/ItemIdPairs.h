// Tables of (id, id) pairs: the item links ("__itemlinking.txt") and the symbolic links
// ("__symlinking.txt") of a database.
#pragma once

#include "model/LinkEntryTable.h"

#include <QPair>
#include <QString>
#include <QVector>

// Which pairs a removal takes: 0 first id equal, 1 second id equal, 2 either, 3 both,
// 4 a pair holding -1.
struct _CItemIdPairMatch
{
    qint64 nFirst = -1;
    qint64 nSecond = -1;
    int nMode = 0;

    bool matches(const QPair<qint64, qint64>& xPair) const;
};

// Pairs in insertion order (the file order), records separated by CR LF.
class _CItemIdPairs : public _CLinkEntryTable
{
public:
    using _TPair = QPair<qint64, qint64>;

    explicit _CItemIdPairs(const QString& sText = QString());

    // Appends the pair and marks the table modified; this base kind checks nothing.
    virtual bool addPair(qint64 nFirst, qint64 nSecond);

    const QVector<_TPair>& pairs() const { return m_vPairs; }
    int count() const { return m_vPairs.size(); }
    const QString& separator() const { return m_sSeparator; }

    // Removes the matching pairs, keeping the order of the rest; the number removed (the
    // table is marked modified when above 0).
    int removeIdPairsIf(const _CItemIdPairMatch& xMatch);
    // Pairs holding the id on either side go (mode 0, then mode 1); kept as "first TAB
    // second". A pair goes back through addPair, so the kind's rules hold.
    QStringList takeItemRefs(qint64 nItemId) override;
    bool restoreItemRef(qint64 nItemId, const QString& sKept) override;
    QList<qint64> keptOtherItems(qint64 nItemId, const QString& sKept) const override;

    // Symbolic-link resolution: the second id of the first pair whose first id is nId, or
    // -1. With bFollowChain the walk goes on from each target to the end of the chain; on a
    // loop it stops at the first id met again.
    qint64 seekDst(qint64 nId, bool bFollowChain) const;
    // Whether nId is one of the targets on the chain that starts at nStart (anywhere on it,
    // not only at its end).
    bool chainReaches(qint64 nStart, qint64 nId) const;

    // Replaces the pairs: lines end at CR LF only; lines of other than two TAB-separated
    // fields, pairs of equal ids and pairs holding -1 are dropped; the rest are taken as
    // they stand (duplicates included).
    void unserialize(const QString& sText);
    // "first TAB second" per pair, joined by CR LF; empty for no pairs.
    QString serialize() const;

    // Takes over the pairs, separator and flag of another table, keeping this kind.
    void assignFrom(const _CItemIdPairs& xOther);

    void readLinkEntryText(const QString& sText) override;
    QString linkEntryText() const override { return serialize(); }

protected:
    QVector<_TPair> m_vPairs;
    QString m_sSeparator;
};

// Undirected links between two different items; a pair present in either order is not
// added again.
class _CItemLinks : public _CItemIdPairs
{
public:
    bool addPair(qint64 nFirst, qint64 nSecond) override;
};

// (link item, target item): an item is the symbolic link of at most one target.
class _CSymLinks : public _CItemIdPairs
{
public:
    bool addPair(qint64 nFirst, qint64 nSecond) override;
    // A kept pair goes back only while its link item has no other target and the pair
    // closes no loop: what was made meanwhile stands.
    bool restoreItemRef(qint64 nItemId, const QString& sKept) override;
};
