// One search definition (phrase, scope, labels, date ranges, options); also the record
// of a saved search. A plain copyable value.
#pragma once

#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class _CQueryItem
{
public:
    // What a query reads of the program's settings: "Query.DeepScanPolicy",
    // "Query.AutoDetectRegExp" and the texts of its descriptions. The settings object
    // installs it when it loads; each call reads the live value, so option changes apply
    // at once. Without one (or with an empty function): policy 0, auto-detection on, the
    // default texts.
    struct _CSettingsLookup
    {
        std::function<int()> fnDeepScanPolicy;
        std::function<bool()> fnAutoDetectRegExp;
        std::function<QString(const QString& sKey, const QString& sDefault)> fnMsgOf;
    };
    static void installSettingsLookup(const _CSettingsLookup& xLookup);
    static int deepScanPolicySetting();
    static bool autoDetectRegExpSetting();
    static QString msgOf(const QString& sKey, const QString& sDefault);

    // Every field at its default (times: now, from the clock seam), then the trimmed phrase
    // through the phrase setter with the setting "Query.DeepScanPolicy".
    explicit _CQueryItem(const QString& sPhrase = QString());
    // The same with the policy given (the settings object makes its default query so).
    _CQueryItem(const QString& sPhrase, int nDeepScanPolicy);

    // Stores the phrase with white-space runs collapsed to one blank and trimmed. Policy 1
    // turns deep scan on, 2 off, 0 on exactly when needDeepScan says so; any other value
    // (the saved-search reader passes -1) leaves the flag alone. Then, when
    // "Query.AutoDetectRegExp" is on or m_bMatchRegExp is set, a phrase in slash form
    // ("/pattern/" or "/pattern/i") becomes its pattern with m_bMatchRegExp set and
    // m_bMatchCase taken from the form; other phrases leave both flags alone. So builders
    // set the match flags first and the phrase last. bDetectRegExp false skips that step:
    // the saved-search reader takes a stored phrase as stored, since a stored pattern may
    // itself be in slash form.
    void findPhrase(const QString& sPhrase, int nDeepScanPolicy, bool bDetectRegExp = true);
    // The stored phrase, collapsed and trimmed. With bWildcardIfEmpty an empty phrase
    // gives ".*" for a regular expression, "*" for partial words, else empty.
    QString findPhrase(bool bWildcardIfEmpty) const;

    // No phrase to look for: findPhrase(true) is empty, "*", ".*" or ".+".
    bool isWildcard() const;
    // Answered from the full-text index: a plain phrase that is no wildcard.
    bool needIndexData() const { return !m_bMatchPartialWords && !m_bMatchRegExp && !isWildcard(); }

    // True when the text holds at least two UTF-16 code units of 0x80 or above.
    static bool needDeepScan(const QString& s);
    // The slash form "^/(.*)/[i]?$": (the pattern, case-sensitive unless it ends "/i");
    // an empty pattern and false for any other text.
    static QPair<QString, bool> getRegExp(const QString& s);

    // The plain words of a phrase (for highlighting and proposed names), joined by single
    // blanks. A regular expression loses its bracket groups, brace groups and escapes; a
    // boolean phrase its operators and NOT-terms; then every run of ASCII characters other
    // than letters and digits becomes one blank.
    static QString findPhraseStripped(const QString& sPhrase, bool bRegExp);
    // The static form on findPhrase(false) with m_bMatchRegExp.
    QString findPhraseStripped() const;

    // The caption of one criterion, its items joined by sSep: 0 the match kind, 1 the scope,
    // 2 the label logic, 3 the last-modified range, 4 the calendar range (dates in the
    // default locale's short format); empty for a criterion that is off or unknown.
    QString toString(int nCriterion, const QString& sSep) const;
    // The whole query in one line, as "[Wildcard: *] & [Scope: Titles+Contents+Attachments]".
    QString toString() const;

    // Same criteria: the phrase (findPhrase(true)) and every stored option but the id,
    // name, icon and time (the range times compared whether or not the range is on);
    // m_bRangeWithinResults is not compared.
    bool operator==(const _CQueryItem& x) const;
    bool operator!=(const _CQueryItem& x) const { return !(*this == x); }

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

Q_DECLARE_METATYPE(_CQueryItem)
