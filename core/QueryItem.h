// One search definition (phrase, scope, labels, date ranges, options); also the record
// of a saved search. Only the fields and the phrase handling the stored record needs.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class _CQueryItem
{
public:
    // Every field at its default (times: now), then the trimmed phrase through
    // findPhrase with the deep-scan policy (the setting "Query.DeepScanPolicy").
    explicit _CQueryItem(const QString& sPhrase = QString(), int nDeepScanPolicy = 0);

    // Stores the phrase with white-space runs collapsed to one blank and trimmed. Policy 1
    // turns deep scan on, 2 off, 0 on exactly when needDeepScan says so; any other value
    // (the saved-search reader passes -1) leaves the flag alone.
    void findPhrase(const QString& sPhrase, int nDeepScanPolicy);
    // The stored phrase, collapsed and trimmed. With bWildcardIfEmpty an empty phrase
    // gives ".*" for a regular expression, "*" for partial words, else empty.
    QString findPhrase(bool bWildcardIfEmpty) const;

    // The plain words of a phrase (for highlighting and proposed names), joined by single
    // blanks. A regular expression loses its bracket groups, brace groups and escapes; a
    // boolean phrase its operators and NOT-terms; then every run of ASCII characters other
    // than letters and digits becomes one blank.
    static QString findPhraseStripped(const QString& sPhrase, bool bRegExp);
    // The static form on findPhrase(false) with m_bMatchRegExp.
    QString findPhraseStripped() const;

    // True when the text holds at least two UTF-16 code units of 0x80 or above.
    static bool needDeepScan(const QString& s);

    qint64 m_nID = -1;
    QString m_sName;
    qint64 m_nIcon = -1;
    qint64 m_tTime = 0; // seconds since 1970-01-01 UTC

    bool m_bScopeTitles = true;
    bool m_bScopeNotes = true;
    bool m_bScopeAttachments = true;
    bool m_bMatchPartialWords = false;
    bool m_bMatchRegExp = false;
    bool m_bMatchCase = false;

    bool m_bLabels = false;
    QStringList m_vLabels;
    bool m_bLabelsInclSub = false;
    int m_nLabelsLogicOpr = 1; // 0 all of the labels, 1 any of them, 2 none of them

    bool m_bLastModified = false;
    qint64 m_tLastModifiedStart = 0;
    qint64 m_tLastModifiedEnd = 0;
    bool m_bCalendar = false;
    qint64 m_tCalendarStart = 0;
    qint64 m_tCalendarEnd = 0;

    bool m_bRangeAllDbs = false;
    bool m_bRangeCurBranch = false;
    bool m_bRangeWithinResults = false; // a run-time choice only; never stored
    bool m_bTweakDeepScan = false;
    bool m_bTweakMergeTitles = true;

private:
    QString m_sFindPhrase;
};
