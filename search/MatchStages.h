// The match stages a query runs over one result set: each fills an empty set (labels,
// calendar, preload) or narrows or reshapes a filled one. Stages are built for one run,
// immutable, and point to data the caller keeps alive for the run.
#pragma once

#include "core/PredCollectors.h"
#include "search/QueryResult.h"

#include <QDate>
#include <QString>
#include <QStringList>

class _CDbItem;
class _CProgressIndicator;
class _CQueryItem;

class _CMatchEntryBase
{
public:
    virtual ~_CMatchEntryBase() = default;
    // The caption shown while the stage runs.
    virtual QString stageName() const { return QString(); }
    // Applies the stage to xResults of pDb; a stage that narrows builds the new content
    // apart and swaps it in at the end, so an exception leaves the set as it was.
    virtual void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const = 0;

    // The local date of a time stored as seconds (read as an unsigned 32-bit count).
    static QDate dateOfTime(qint64 t);
};

// Label logic 0: the items carrying every label; 1: any of them; 2: none of them. On an
// empty set title rows of those items (for 2: every untrashed item without the labels);
// on a filled set the rows whose item qualifies.
class _CMatchLabels : public _CMatchEntryBase
{
public:
    _CMatchLabels(const QStringList* pLabels, bool bInclSub, int nLogicOpr)
        : m_pLabels(pLabels), m_bInclSub(bInclSub), m_nLogicOpr(nLogicOpr)
    {
    }
    QString stageName() const override { return QStringLiteral("Match labels"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;

private:
    const QStringList* m_pLabels;
    bool m_bInclSub;
    int m_nLogicOpr;
};

// The items with a calendar entry in the period (dates in either order; an invalid one
// leaves the set unchanged): title rows on an empty set, the rows of those items on a
// filled one.
class _CMatchCalendar : public _CMatchEntryBase
{
public:
    _CMatchCalendar(const QDate& dStart, const QDate& dEnd) : m_dStart(dStart), m_dEnd(dEnd) {}
    QString stageName() const override { return QStringLiteral("Match calendar"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;

private:
    QDate m_dStart;
    QDate m_dEnd;
};

// The rows last modified within the dates (not reordered: start after end keeps nothing).
class _CMatchDateModified : public _CMatchEntryBase
{
public:
    _CMatchDateModified(const QDate& dStart, const QDate& dEnd) : m_dStart(dStart), m_dEnd(dEnd) {}
    QString stageName() const override { return QStringLiteral("Match last-modified"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;
    // The entry's time (a shortcut to an existing local file: that file's; an item: its
    // folder's) lies within the dates; false for a missing entry or a time of 0.
    bool matchEntry(const _CDbItem* pDb, const QString& sItemPath, const QString& sEntryName) const;

private:
    QDate m_dStart;
    QDate m_dEnd;
};

// Replaces the set with the rows of every entry in range: the data root's items, the
// branches, the last results, or the last results inside the branches.
class _CMatchPreloadEntriesInRange : public _CMatchEntryBase
{
public:
    // Collects the rows of items by the query's scope, stepping the progress indicator.
    class _CPredListQsfEntries : public _CQueryResults
    {
    public:
        _CPredListQsfEntries(const _CDbItem* pDb, const _CQueryItem* pQuery, _CProgressIndicator* pProgress)
            : m_pDb(pDb), m_pQuery(pQuery), m_pProgress(pProgress)
        {
        }
        // The title row (titles in scope) and the rows of the untrashed files (notes and
        // attachments as in scope) of one item.
        void addEntriesOf(const QString& sItemPath);

        const _CDbItem* m_pDb;
        const _CQueryItem* m_pQuery;
        _CProgressIndicator* m_pProgress;
    };

    // pBranches, pLastResults: null when the search is not limited to them.
    _CMatchPreloadEntriesInRange(const _CQueryItem* pQuery, const QStringList* pBranches,
                                 const _CQueryResults* pLastResults, _CProgressIndicator* pProgress)
        : m_pQuery(pQuery), m_pBranches(pBranches), m_pLastResults(pLastResults), m_pProgress(pProgress)
    {
    }
    QString stageName() const override { return QStringLiteral("Preload entries in range"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;
    // addEntriesOf for every item below sFolder, depth first (trashed ones only with
    // bInclTrashed); the folder itself gets no rows.
    static void addSubItems(const _CDbItem* pDb, const QString& sFolder, bool bInclTrashed,
                            _CPredListQsfEntries& xList);

private:
    const _CQueryItem* m_pQuery;
    const QStringList* m_pBranches;
    const _CQueryResults* m_pLastResults;
    _CProgressIndicator* m_pProgress;
};

// The rows in or below one of the branches; an empty branch list changes nothing.
class _CMatchBranches : public _CMatchEntryBase
{
public:
    explicit _CMatchBranches(const QStringList* pBranches) : m_pBranches(pBranches) {}
    QString stageName() const override { return QStringLiteral("Match sub branches"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;

private:
    const QStringList* m_pBranches;
};

// The rows the last results admit: a title or note row of an item admits every row of it,
// an attachment row only the rows of that attachment.
class _CMatchLastResults : public _CMatchEntryBase
{
public:
    explicit _CMatchLastResults(const _CQueryResults* pLastResults) : m_pLastResults(pLastResults) {}
    QString stageName() const override { return QStringLiteral("Search in results"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;

private:
    const _CQueryResults* m_pLastResults;
};

// Drops a title row when its item also has a note or attachment row.
class _CMatchMergeTitles : public _CMatchEntryBase
{
public:
    QString stageName() const override { return QStringLiteral("Merge titles"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;
};

// Keeps the rows of the kinds in scope (title, default note, attachment).
class _CMatchScope : public _CMatchEntryBase
{
public:
    _CMatchScope(bool bTitles, bool bNotes, bool bAttachments)
        : m_bTitles(bTitles), m_bNotes(bNotes), m_bAttachments(bAttachments)
    {
    }
    QString stageName() const override { return QStringLiteral("Match scope"); }
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;

private:
    bool m_bTitles;
    bool m_bNotes;
    bool m_bAttachments;
};
