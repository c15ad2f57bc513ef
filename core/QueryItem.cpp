// Defaults, phrase normalisation, descriptions and equality of a search definition.
#include "core/QueryItem.h"

#include "core/BooleanSearchEntries.h"
#include "core/Clock.h"
#include "core/NamedVar.h"
#include "core/StrUtils.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Holds a search definition's phrase logic, its readable summary and its comparison. Settings come
// through one process-wide table of functions, created on first use, with a fixed default for each
// function not installed. A new item stamps its times and passes the phrase to the findPhrase
// setter, which collapses blanks, settles deep scanning and may switch to regular expression mode.
// The findPhrase getter then supplies the effective phrase to the wildcard test, the summary and
// the comparison.
_CQueryItem::_CSettingsLookup& settingsLookup()
{
    static _CQueryItem::_CSettingsLookup s_xLookup;
    return s_xLookup;
}

// Works on a copy because replace edits in place. Trimming comes last and removes the single
// blanks left at the ends: " a \t b " gives "a b".
QString collapsed(const QString& s)
{
    static const QRegularExpression s_reSpace(QStringLiteral("[\\s\\r\\n\\t]+"));
    QString sOut = s;
    return sOut.replace(s_reSpace, QStringLiteral(" ")).trimmed();
}

QString text(const char* pszKey, const char* pszDef)
{
    return _CQueryItem::msgOf(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef));
}

// The local calendar day in the short format of the default locale. The cast keeps the low 32 bits
// of the seconds, which covers 1970 to 2106.
QString dateOf(qint64 t)
{
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(static_cast<quint32>(t)).date(),
                              QLocale::ShortFormat);
}

qint64 nowSecs()
{
    return _CClock::now().toSecsSinceEpoch();
}

} // namespace

// Replaces the whole table. Items built earlier keep the deep scan choice already stored in them.
void _CQueryItem::installSettingsLookup(const _CSettingsLookup& xLookup)
{
    settingsLookup() = xLookup;
}

// Without an installed function the answer is 0, which lets the phrase itself decide.
int _CQueryItem::deepScanPolicySetting()
{
    const auto& fn = settingsLookup().fnDeepScanPolicy;
    return fn ? fn() : 0;
}

bool _CQueryItem::autoDetectRegExpSetting()
{
    const auto& fn = settingsLookup().fnAutoDetectRegExp;
    return fn ? fn() : true;
}

QString _CQueryItem::msgOf(const QString& sKey, const QString& sDefault)
{
    const auto& fn = settingsLookup().fnMsgOf;
    return fn ? fn(sKey, sDefault) : sDefault;
}

_CQueryItem::_CQueryItem(const QString& sPhrase) : _CQueryItem(sPhrase, deepScanPolicySetting()) {}

_CQueryItem::_CQueryItem(const QString& sPhrase, int nDeepScanPolicy)
{
    m_tTime = nowSecs();
    m_tLastModifiedStart = nowSecs();
    m_tLastModifiedEnd = nowSecs();
    m_tCalendarStart = nowSecs();
    m_tCalendarEnd = nowSecs();
    findPhrase(sPhrase.trimmed(), nDeepScanPolicy);
}

// Policy 1 forces deep scanning on, 2 forces it off, 0 decides by the phrase, and other values
// leave the flag as it was. The phrase is stored before the detection, which needs the collapsed
// form. A phrase not recognised as /pattern/ leaves the regular expression and case flags
// unchanged.
void _CQueryItem::findPhrase(const QString& sPhrase, int nDeepScanPolicy, bool bDetectRegExp)
{
    m_sFindPhrase = collapsed(sPhrase);
    if (nDeepScanPolicy == 1) {
        m_bTweakDeepScan = true;
    } else if (nDeepScanPolicy == 2) {
        m_bTweakDeepScan = false;
    } else if (nDeepScanPolicy == 0) {
        m_bTweakDeepScan = needDeepScan(m_sFindPhrase);
        if (m_bTweakDeepScan)
            qDebug() << "Deep scanning enabled for search phrase:" << sPhrase;
    }
    // An item already in regular expression mode has its slashes removed even when automatic
    // detection is off.
    if (bDetectRegExp && (autoDetectRegExpSetting() || m_bMatchRegExp)) {
        const QPair<QString, bool> xRe = getRegExp(m_sFindPhrase);
        // An empty pattern stands for no match, so the phrase "//" stays as typed and switches
        // nothing.
        if (!xRe.first.isEmpty()) {
            m_sFindPhrase = xRe.first;
            m_bMatchCase = xRe.second;
            m_bMatchRegExp = true;
        }
    }
}

QString _CQueryItem::findPhrase(bool bWildcardIfEmpty) const
{
    const QString s = collapsed(m_sFindPhrase);
    if (bWildcardIfEmpty && s.isEmpty()) {
        if (m_bMatchRegExp)
            return QStringLiteral(".*");
        if (m_bMatchPartialWords)
            return QStringLiteral("*");
    }
    return s;
}

// Compares the text without regard to the mode, so ".*" counts as a wildcard outside regular
// expression mode too. An empty phrase counts in every mode.
bool _CQueryItem::isWildcard() const
{
    const QString s = findPhrase(true);
    return s.isEmpty() || s == QLatin1String("*") || s == QLatin1String(".*") || s == QLatin1String(".+");
}

// True from the second UTF-16 unit at or above 0x80, adjacent or not: "é" gives false, "é a é"
// true. A character outside the basic plane takes two units and is enough alone.
bool _CQueryItem::needDeepScan(const QString& s)
{
    int nWide = 0;
    for (QChar c : s) {
        if (c.unicode() >= 0x80 && ++nWide >= 2)
            return true;
    }
    return false;
}

// Returns the pattern and whether case matters: "/ab+/" gives "ab+" and true, "/ab+/i" gives "ab+"
// and false. The match is greedy, so inner slashes stay: "/a/b/" gives "a/b".
QPair<QString, bool> _CQueryItem::getRegExp(const QString& s)
{
    static const QRegularExpression s_reSlash(QStringLiteral("^/(.*)/[i]?$"));
    static const QRegularExpression s_reSlashI(QStringLiteral("^/(.*)/i$"));
    const QRegularExpressionMatch m = s_reSlash.match(s);
    if (!m.hasMatch())
        return qMakePair(QString(), false);
    const QString sPattern = m.captured(1);
    const bool bCase = !s_reSlashI.match(s).hasMatch();
    qDebug().noquote() << "RegExp detected:" << QStringLiteral("<%1>").arg(s)
                       << _CNamedVar<QString>("sPattern", sPattern) << _CNamedVar<bool>("bCase", bCase);
    return qMakePair(sPattern, bCase);
}

// Reduces a phrase to its plain words. For a regular expression, sets, counts and escapes become
// blanks first: "ab[0-9]+cd" turns into "ab +cd" and then "ab cd".
QString _CQueryItem::findPhraseStripped(const QString& sPhrase, bool bRegExp)
{
    QString s = sPhrase.trimmed();
    if (bRegExp) {
        static const QRegularExpression s_reBrackets(QStringLiteral("\\[.+\\]"));
        static const QRegularExpression s_reBraces(QStringLiteral("\\{.+\\}"));
        static const QRegularExpression s_reEscapes(
            QStringLiteral("\\\\.?|\\\\x[0-9a-f]{2}|\\\\u[0-9a-f]{4}"),
            QRegularExpression::CaseInsensitiveOption);
        s.replace(s_reBrackets, QStringLiteral(" "));
        s.replace(s_reBraces, QStringLiteral(" "));
        // Must come before the punctuation step, which would drop only the backslash and turn
        // "\bcat" into "bcat".
        s.replace(s_reEscapes, QStringLiteral(" "));
    } else {
        _CBooleanSearchEntries vTerms;
        vTerms.init(s);
        s = collapsed(vTerms.textToFind());
    }
    // Runs of ASCII other than letters and digits (codes 1 to 127).
    static const QRegularExpression s_rePunct(
        QStringLiteral("[\\x01-\\x2f\\x3a-\\x40\\x5b-\\x60\\x7b-\\x7f]+"));
    // The blank is code 0x20 and belongs to the class, so blanks and punctuation merge into one
    // blank: "C++/Qt" gives "C Qt". Characters from 0x80 up stay.
    s.replace(s_rePunct, QStringLiteral(" "));
    return s.trimmed();
}

QString _CQueryItem::findPhraseStripped() const
{
    return findPhraseStripped(findPhrase(false), m_bMatchRegExp);
}

// Describes one criterion: 0 mode, 1 scope, 2 label logic, 3 modification dates, 4 calendar dates.
// A criterion that is switched off, or another number, gives an empty text.
QString _CQueryItem::toString(int nCriterion, const QString& sSep) const
{
    QStringList v;
    switch (nCriterion) {
    case 0:
        if (m_bMatchRegExp)
            v << text("Info.Query.RegExp", "RegExp");
        else if (m_bMatchPartialWords)
            v << text("Info.Query.PartialWords", "Partial Words");
        else
            v << text("Info.Query.Indexes", "Indexes");
        break;
    case 1:
        if (m_bScopeTitles)
            v << text("Info.Query.Titles", "Titles");
        if (m_bScopeNotes)
            v << text("Info.Query.Contents", "Contents");
        if (m_bScopeAttachments)
            v << text("Info.Query.Attachments", "Attachments");
        if (m_bRangeCurBranch)
            v << text("Info.Query.Branches", "Branches");
        if (m_bRangeAllDbs)
            v << text("Info.Query.AllDBs", "AllDBs");
        break;
    case 2:
        if (!m_bLabels)
            break;
        // Other operator values add no word for the logic.
        if (m_nLabelsLogicOpr == 1)
            v << text("Info.Query.Or", "Any");
        else if (m_nLabelsLogicOpr == 0)
            v << text("Info.Query.And", "All");
        if (m_bLabelsInclSub)
            v << text("Info.Query.SubLabels", "Sub");
        break;
    case 3:
        if (m_bLastModified)
            v << dateOf(m_tLastModifiedStart) << dateOf(m_tLastModifiedEnd);
        break;
    case 4:
        if (m_bCalendar)
            v << dateOf(m_tCalendarStart) << dateOf(m_tCalendarEnd);
        break;
    default:
        break;
    }
    return v.join(sSep);
}

// Joins the active criteria in brackets. With the default captions, a partial word search for
// "cat" in titles and notes gives "[Partial Words: cat] & [Scope: Titles+Contents]". The
// two-argument arg call fills both places in one pass, so a "%1" typed in the phrase is left
// alone.
QString _CQueryItem::toString() const
{
    QStringList vParts;
    if (isWildcard())
        vParts << text("Info.Query.Wildcard", "Wildcard: *");
    else
        vParts << QStringLiteral("%1: %2").arg(toString(0, QString()),
                                               _CStrUtils::ellipsis(findPhrase(true).trimmed(), 60));
    // With operator 1, sub-labels on and labels a and b, this part reads "Labels/Any/Sub: a, b".
    if (m_bLabels) {
        QStringList vCaption{text("Info.Query.Labels", "Labels")};
        const QString sLogic = toString(2, QStringLiteral("/"));
        if (!sLogic.isEmpty())
            vCaption << sLogic;
        vParts << vCaption.join(QLatin1Char('/')) + QStringLiteral(": ") +
                      m_vLabels.join(QStringLiteral(", "));
    }
    if (m_bLastModified)
        vParts << text("Info.Query.DateModified", "Last Modified") + QStringLiteral(": ") +
                      toString(3, QStringLiteral(" - "));
    if (m_bCalendar)
        vParts << text("Info.Query.Calendar", "Calendar") + QStringLiteral(": ") +
                      toString(4, QStringLiteral(" - "));
    const QString sScope = toString(1, QStringLiteral("+"));
    if (!sScope.isEmpty())
        vParts << text("Info.Query.Scope", "Scope") + QStringLiteral(": ") + sScope;
    return QLatin1Char('[') + vParts.join(QStringLiteral("] & [")) + QLatin1Char(']');
}

// Compares effective phrases, so an empty one in regular expression mode equals ".*"; letter case
// counts whatever m_bMatchCase says, and so does label order. The date ranges count even while
// their flags are off, and the constructor sets them to the current time. m_tTime takes no part.
bool _CQueryItem::operator==(const _CQueryItem& x) const
{
    return findPhrase(true) == x.findPhrase(true) && m_bScopeTitles == x.m_bScopeTitles &&
           m_bScopeNotes == x.m_bScopeNotes && m_bScopeAttachments == x.m_bScopeAttachments &&
           m_bMatchPartialWords == x.m_bMatchPartialWords && m_bMatchRegExp == x.m_bMatchRegExp &&
           m_bMatchCase == x.m_bMatchCase && m_bLabels == x.m_bLabels && m_vLabels == x.m_vLabels &&
           m_bLabelsInclSub == x.m_bLabelsInclSub && m_nLabelsLogicOpr == x.m_nLabelsLogicOpr &&
           m_bLastModified == x.m_bLastModified && m_tLastModifiedStart == x.m_tLastModifiedStart &&
           m_tLastModifiedEnd == x.m_tLastModifiedEnd && m_bCalendar == x.m_bCalendar &&
           m_tCalendarStart == x.m_tCalendarStart && m_tCalendarEnd == x.m_tCalendarEnd &&
           m_bRangeAllDbs == x.m_bRangeAllDbs && m_bRangeCurBranch == x.m_bRangeCurBranch &&
           m_bTweakDeepScan == x.m_bTweakDeepScan && m_bTweakMergeTitles == x.m_bTweakMergeTitles;
}
