// The text predicate of the direct scan: reads and tests the titles, notes and attachments
// of the items in range against a regular expression or a boolean phrase.
#pragma once

#include "core/BooleanSearchEntries.h"
#include "search/MatchStages.h"

class QRE;
class _CProgressIndicator;

class _CPredScanQsfEntry
{
public:
    // Every pointer (pRegExp, pDateFilter and pProgress may be null) outlives the predicate;
    // pResults is the set scanInfoItem adds to. Parses the query's phrase (wildcards filled).
    _CPredScanQsfEntry(const _CDbItem* pDb, const _CQueryItem* pQuery, _CQueryResults* pResults,
                       const QRE* pRegExp, const _CMatchDateModified* pDateFilter,
                       _CProgressIndicator* pProgress);
    virtual ~_CPredScanQsfEntry() = default;
    virtual QString stageName() const { return QStringLiteral("Scan info items"); }

    // One preloaded row: its date (with a filter), then its text (a file's plain text, or
    // the title) against the pattern or the phrase; a wildcard needs no text.
    bool operator()(const QString& sItemPath, const QString& sEntryName) const;
    // The item's default note and untrashed attachments in scope (an attachment matched
    // with its name and hint too), adding a row for each that matches; the title row only
    // when none matched and titles are in scope.
    void scanInfoItem(const QString& sItemPath) const;

private:
    bool textMatches(const QString& sText) const;

    const _CDbItem* m_pDb;
    const _CQueryItem* m_pQuery;
    _CQueryResults* m_pResults;
    const QRE* m_pRegExp;
    const _CMatchDateModified* m_pDateFilter;
    _CBooleanSearchEntries m_xBoolEntries;
    _CProgressIndicator* m_pProgress;
};
