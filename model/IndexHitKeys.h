// Search hits as pairs of numbers: a word's hits are sorted, intersected and merged as
// numbers, and the texts of their rows are made only for the rows a search hands on.
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class _CItemIdTable;

// One hit, an item and one of its names. m_nItem from 0 up is an id of the database's id
// table (the item is that id's path); below 0 it is an item path kept by the keys. m_nName
// is a name kept by the keys, 0 the empty name (the item's title). Ordered as numbers.
// m_iPlace is where the id table held the id when the key was made (-1: not known), so
// that its path is found again without a search; it takes no part in the order.
struct _CIndexHitKey
{
    qint64 m_nItem = 0;
    int m_nName = 0;
    // Cache: docs/caches.md, hit key's place.
    int m_iPlace = -1;

    bool operator<(const _CIndexHitKey& x) const
    {
        return m_nItem < x.m_nItem || (m_nItem == x.m_nItem && m_nName < x.m_nName);
    }
    bool operator==(const _CIndexHitKey& x) const { return m_nItem == x.m_nItem && m_nName == x.m_nName; }
};

// Keys in ascending order without repeats, unless said otherwise.
using _CIndexHitKeyList = std::vector<_CIndexHitKey>;

// The texts behind the keys of one search. Two keys are equal exactly when their item
// paths and names are equal texts.
class _CIndexHitKeys
{
public:
    // xIds outlives the keys; an id's path is read from it when the texts are made.
    explicit _CIndexHitKeys(const _CItemIdTable& xIds) : m_xIds(xIds) {}
    _CIndexHitKeys(const _CIndexHitKeys&) = delete;
    _CIndexHitKeys& operator=(const _CIndexHitKeys&) = delete;

    // The key of the id table's item nId (which the table holds) with the name; iPlace is
    // the id's place in the table's entries when the caller knows it.
    _CIndexHitKey keyOf(qint64 nId, const QString& sName, int iPlace = -1)
    {
        return _CIndexHitKey{nId, nameKeyOf(sName), iPlace};
    }
    // The key of an item path and a name given as texts: the id table's item when the table
    // holds exactly that path, else a path kept here.
    _CIndexHitKey keyOf(const QString& sItemPath, const QString& sName);

    // The texts of a key; the path is empty for an id the table no longer holds.
    QString itemPathOf(qint64 nItem) const;

    // fn(item path, name) for each key of v in the keys' order, for callers that keep the
    // texts in an ordered set of their own. Keys of ids the table no longer holds are left out.
    void visit(const _CIndexHitKeyList& v,
               const std::function<void(const QString& sItemPath, const QString& sName)>& fn) const;
    // fn(item path, name) for each key of v in the order of their texts, by item path and
    // then by name (as search result rows are ordered). Keys of ids the table no longer
    // holds are left out. Each call's path is a copy of its own (sharing the table's text)
    // that fn may keep by moving it. The items are ordered by the ranks the table gave
    // their paths, and only the paths it took since are ordered as texts and merged in.
    void visitInTextOrder(const _CIndexHitKeyList& v,
                          const std::function<void(QString&& sItemPath, const QString& sName)>& fn) const;

private:
    // An item of keys in a row and its path, the table's or this object's own: nothing
    // changes them while the keys are visited.
    struct _CItemRun
    {
        const QString* pPath;
        quint32 iBegin, iEnd;
        quint32 nRank;  // the path's rank in the table (_CItemIdTable::kUnranked for none)
        int nFirstName; // the name of the run's first key, read with the run in text order
    };
    // The items of v (ascending), each with its run of keys; ids the table no longer holds
    // are left out.
    std::vector<_CItemRun> itemRunsOf(const _CIndexHitKeyList& v) const;
    // The places of vItems in the order of their paths.
    std::vector<int> textOrderOf(const std::vector<_CItemRun>& vItems) const;
    int nameKeyOf(const QString& sName);

    const _CItemIdTable& m_xIds;
    std::vector<QString> m_vNames{QString()};
    QHash<QString, int> m_mNames;
    // Cache: docs/caches.md, hit keys' last name.
    // The name asked for last, for runs of hits on the same name (shared texts).
    QString m_sLastName;
    int m_nLastName = 0;
    std::vector<QString> m_vPaths; // paths the id table does not hold; item key -1 - index
    QHash<QString, qint64> m_mPaths;
};
