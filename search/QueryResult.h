// One search hit, with and without the database it belongs to, and the id type of a saved
// search. Rows live in result sets (_CQueryResults) and in list items.
#pragma once

#include "core/NodePool.h"
#include "core/PredCollectors.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <utility>

// An info item (m_sEntryName empty: its title matched) or one file of it (its default note
// or an attachment). Ordered by item path, then entry name (UTF-16 code units), so the rows
// of one item lie together, the title row first.
struct _CQueryResult
{
    _CQueryResult() = default;
    // The texts are taken by value, so that a row made from copies it may keep moves them in.
    _CQueryResult(QString sItemPath, QString sEntryName)
        : m_sItemPath(std::move(sItemPath)), m_sEntryName(std::move(sEntryName))
    {
    }

    bool isTitle() const { return m_sEntryName.isEmpty(); }
    bool operator<(const _CQueryResult& x) const
    {
        return m_sItemPath < x.m_sItemPath || (m_sItemPath == x.m_sItemPath && m_sEntryName < x.m_sEntryName);
    }
    bool operator==(const _CQueryResult& x) const
    {
        return m_sItemPath == x.m_sItemPath && m_sEntryName == x.m_sEntryName;
    }

    QString m_sItemPath;  // storage path of the item folder, ending with "/"
    QString m_sEntryName; // a file in that folder; empty for the title
};

// A hit as the results list hands it out: the row plus the database's file path.
struct _CQueryResult2 : public _CQueryResult
{
    _CQueryResult2() = default;
    _CQueryResult2(const QString& sItemPath, const QString& sEntryName, const QString& sDbPath)
        : _CQueryResult(sItemPath, sEntryName), m_sDbPath(sDbPath)
    {
    }

    QString m_sDbPath;
};

// A search's rows in their order. A common word's set holds tens of thousands of them: their
// nodes come from the set's own pool.
using _CQueryResults = _CPredSet<_CQueryResult, _CPoolAllocator<_CQueryResult>>;

// The id of a saved search.
using _TQueryID = qint64;

Q_DECLARE_METATYPE(_CQueryResult)
Q_DECLARE_METATYPE(_CQueryResult2)
