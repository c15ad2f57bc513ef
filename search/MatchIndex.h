// The match stage that answers a boolean phrase from the database's full-text index, with
// the deep scan that checks non-Latin terms against the entries' texts.
#pragma once

#include "search/MatchStages.h"

class _CBooleanSearchEntries;
class _CIndexDb;

class _CMatchIndex : public _CMatchEntryBase
{
public:
    // pBoolEntries and pProgress (may be null) outlive the stage.
    _CMatchIndex(const _CBooleanSearchEntries* pBoolEntries, bool bDeepScan, _CProgressIndicator* pProgress)
        : m_pBoolEntries(pBoolEntries), m_bDeepScan(bDeepScan), m_pProgress(pProgress)
    {
    }
    QString stageName() const override { return QStringLiteral("Match indexes"); }
    // Adds one row per indexed entry that satisfies the phrase: each term's hits are the
    // entries holding all of its index words; the result is (the intersection of the AND
    // terms) united with (the OR terms) less (the NOT terms), a phrase of NOT terms only
    // starting from every entry the index holds. Rows are added only at the end.
    void runStage(const _CDbItem* pDb, _CQueryResults& xResults) const override;

    // Adds the storage paths of the entries holding the index word (nothing while the
    // index is closed; paths that do not translate back are skipped).
    static void lookUpWord(const _CDbItem* pDb, const QString& sWord, _CPredSet<QString>& vPaths);
    // Adds the index paths of the entries holding the word; the number added.
    static int collectIndexPaths(const _CIndexDb* pIndex, const QString& sWord,
                                 _CPredSet<QString>& vIdxPaths);
    // The paths whose extracted text (with titles) holds the phrase, ignoring case; one
    // progress step per path. Empty for an empty phrase.
    _CPredSet<QString> deepScan(const _CDbItem* pDb, const _CPredSet<QString>& vPaths,
                                const QString& sPhrase) const;

private:
    const _CBooleanSearchEntries* m_pBoolEntries;
    bool m_bDeepScan;
    _CProgressIndicator* m_pProgress;
};
