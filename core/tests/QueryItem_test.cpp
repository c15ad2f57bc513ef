// The search definition: phrase normalisation with the two settings it reads, wildcards,
// regular-expression detection, deep-scan policies, the words to highlight, descriptions
// and equality.
#include "core/QueryItem.h"

#include "testsupport/LogCapture.h"
#include "core/Clock.h"
#include "core/KeyValEntries.h"
#include "core/QueryItemRecord.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Installs a lookup with values the test sets, read live; removes it at the end.
class SettingsFixture : public ::testing::Test
{
protected:
    // Must run before a test builds a query, because the constructor and the phrase setter ask the
    // lookup for the deep-scan policy and the detection setting. The functions capture this
    // fixture and read its members at call time, so a test can change a setting halfway through.
    void SetUp() override
    {
        _CQueryItem::_CSettingsLookup x;
        x.fnDeepScanPolicy = [this] { return m_nPolicy; };
        x.fnAutoDetectRegExp = [this] { return m_bAutoDetect; };
        x.fnMsgOf = [this](const QString& sKey, const QString& sDef) { return m_mTexts.value(sKey, sDef); };
        _CQueryItem::installSettingsLookup(x);
    }
    // Replaces the functions with an empty lookup while the fixture still exists; otherwise a
    // later query would call into a destroyed object.
    void TearDown() override { _CQueryItem::installSettingsLookup(_CQueryItem::_CSettingsLookup()); }

    int m_nPolicy = 0;
    bool m_bAutoDetect = true;
    // Maps text keys to replacement texts. A key that is not in the map gives the default text
    // passed by the caller.
    QMap<QString, QString> m_mTexts;
    // Holds the time still, so queries built in one test get equal times and can be compared,
    // until the test moves the clock itself.
    _CClock::_CFixed m_xClock{QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC)};
};

using QueryItem = SettingsFixture;

TEST_F(QueryItem, DefaultQueryIsAWildcardOverTheThreeScopes)
{
    const _CQueryItem q;
    EXPECT_TRUE(q.isWildcard());
    // A wildcard matches without looking up words, so it asks for no index data.
    EXPECT_FALSE(q.needIndexData());
    EXPECT_EQ(q.toString(), QStringLiteral("[Wildcard: *] & [Scope: Titles+Contents+Attachments]"));
    EXPECT_EQ(q.m_tTime, QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
    // The range bounds are filled from the creation time even though the calendar filter is off,
    // which matters for equality.
    EXPECT_EQ(q.m_tCalendarEnd, q.m_tTime);
    EXPECT_EQ(q.m_nLabelsLogicOpr, 1);
    EXPECT_TRUE(q.m_bTweakMergeTitles);

    // The texts come through the lookup, live.
    m_mTexts[QStringLiteral("Info.Query.Wildcard")] = QStringLiteral("Alles");
    EXPECT_EQ(q.toString(), QStringLiteral("[Alles] & [Scope: Titles+Contents+Attachments]"));
}

TEST_F(QueryItem, WildcardsAndIndexNeed)
{
    // The index is needed only for a real phrase with both partial words and regular expressions
    // off. An empty phrase turns into "*" or ".*" depending on the mode, and a typed "*" or ".+"
    // counts as a wildcard even with both modes off.
    const struct
    {
        const char* pszPhrase;
        bool bPartial, bRegExp;
        const char* pszGetter; // findPhrase(true)
        bool bWildcard, bIndex;
    } vCases[] = {
        {"", true, false, "*", true, false},
        {"", false, true, ".*", true, false},
        {"", true, true, ".*", true, false},
        {"*", false, false, "*", true, false},
        {".+", false, false, ".+", true, false},
        {"apple", false, false, "apple", false, true},
        {"apple", true, false, "apple", false, false},
        {"apple", false, true, "apple", false, false},
        {"  red \t\r\n  apple  ", false, false, "red apple", false, true},
    };
    for (const auto& c : vCases) {
        _CQueryItem q;
        q.m_bMatchPartialWords = c.bPartial;
        q.m_bMatchRegExp = c.bRegExp;
        // Policy 2 keeps deep scan off, so it plays no part in the table.
        q.findPhrase(QString::fromUtf8(c.pszPhrase), 2);
        EXPECT_EQ(q.findPhrase(true), QString::fromUtf8(c.pszGetter)) << c.pszPhrase;
        EXPECT_EQ(q.isWildcard(), c.bWildcard) << c.pszPhrase;
        EXPECT_EQ(q.needIndexData(), c.bIndex) << c.pszPhrase;
    }
    // The constructor normalises white space in the same way as the setter.
    EXPECT_EQ(_CQueryItem(QStringLiteral("  a \n\n b\t")).findPhrase(false), QStringLiteral("a b"));
}

TEST_F(QueryItem, SlashFormPhrases)
{
    // In "/ab+c/i" the outer slashes are removed, the expression flag goes on and the trailing i
    // turns case matching off; without the i, case matching goes on. In "/a/i/" the last slash
    // ends the pattern, so the i belongs to it and the result is "a/i" with case matching on.
    const struct
    {
        bool bAutoDetect, bRegExpBefore, bCaseBefore;
        const char* pszPhrase;
        const char* pszStored;
        bool bRegExp, bCase;
    } vCases[] = {
        {true, false, false, "/ab+c/i", "ab+c", true, false},
        {true, false, false, "/ab+c/", "ab+c", true, true},
        {true, false, true, "/a/b/i", "a/b", true, false}, // greedy: inner slashes stay
        {true, false, false, "/a/i/", "a/i", true, true},
        {false, false, false, "/ab+c/i", "/ab+c/i", false, false}, // detection off: plain
        {false, true, false, "/ab+c/", "ab+c", true, true},        // ... unless already RegExp
        {true, false, false, "//", "//", false, false},            // empty pattern: unchanged
        {true, true, true, "plain", "plain", true, true},          // not slash form: flags stay
        {true, false, false, "a/b/", "a/b/", false, false},
    };
    for (const auto& c : vCases) {
        m_bAutoDetect = c.bAutoDetect;
        _CQueryItem q;
        // Both flags are set before the phrase because the setter reads and may change them: with
        // detection off, slashes are still parsed if the query is already a regular expression.
        q.m_bMatchRegExp = c.bRegExpBefore;
        q.m_bMatchCase = c.bCaseBefore;
        q.findPhrase(QString::fromUtf8(c.pszPhrase), 0);
        EXPECT_EQ(q.findPhrase(false), QString::fromUtf8(c.pszStored)) << c.pszPhrase;
        EXPECT_EQ(q.m_bMatchRegExp, c.bRegExp) << c.pszPhrase;
        EXPECT_EQ(q.m_bMatchCase, c.bCase) << c.pszPhrase;
    }

    // The capture has to exist before getRegExp runs, or the debug message would be missed.
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(_CQueryItem::getRegExp(QStringLiteral("/x/i")), qMakePair(QStringLiteral("x"), false));
    EXPECT_TRUE(
        xLog.texts(QtDebugMsg).contains(QStringLiteral("RegExp detected: </x/i> sPattern=x bCase=false")))
        << xLog.lines().join(QLatin1Char('\n')).toStdString();
    // An empty pattern in the returned pair means the text was not in slash form.
    EXPECT_EQ(_CQueryItem::getRegExp(QStringLiteral("x")), qMakePair(QString(), false));
}

TEST_F(QueryItem, DeepScanPolicies)
{
    const QString sOne = QString::fromUtf8("caf\xc3\xa9");              // one non-ASCII character
    const QString sTwo = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"); // two
    // Each row starts from a flag value opposite to the expected one where the policy should
    // change it. The two -1 rows start and end with the same value, whatever the phrase holds.
    const struct
    {
        int nPolicy;
        bool bBefore;
        const QString* pPhrase;
        bool bAfter;
    } vCases[] = {
        {0, true, &sOne, false}, {0, false, &sTwo, true}, {1, false, &sOne, true},
        {2, true, &sTwo, false}, {-1, true, &sOne, true}, {-1, false, &sTwo, false},
    };
    for (const auto& c : vCases) {
        _CQueryItem q;
        q.m_bTweakDeepScan = c.bBefore;
        q.findPhrase(*c.pPhrase, c.nPolicy);
        EXPECT_EQ(q.m_bTweakDeepScan, c.bAfter) << c.nPolicy << " " << c.pPhrase->toStdString();
    }

    tarnel_test::LogCapture xLog;
    m_nPolicy = 0;
    // No policy is passed here, so the constructor takes 0 from the lookup and finds the two
    // non-ASCII characters.
    EXPECT_TRUE(
        _CQueryItem(QStringLiteral("a ") + sTwo).m_bTweakDeepScan); // the constructor reads the policy
    // Exactly one message is expected, so this check has to come before further queries enable
    // deep scan.
    EXPECT_EQ(
        xLog.texts(QtDebugMsg).filter(QStringLiteral("Deep scanning enabled for search phrase:")).size(), 1);
    m_nPolicy = 1;
    EXPECT_TRUE(_CQueryItem(QStringLiteral("plain")).m_bTweakDeepScan);
    // The two non-ASCII characters need not be adjacent; they are counted over the whole phrase.
    EXPECT_TRUE(_CQueryItem::needDeepScan(QString::fromUtf8("a\xc3\xa9z\xc3\xa9")));
    EXPECT_FALSE(_CQueryItem::needDeepScan(sOne));
}

TEST_F(QueryItem, StrippedPhrases)
{
    // In "left[abc]mid[def]right" the removal runs from the first "[" to the last "]", so "mid" is
    // lost as well. In the plain rows a negation drops the term that follows it, while "and", "or"
    // and "+" only disappear themselves.
    const struct
    {
        const char* pszPhrase;
        bool bRegExp;
        const char* pszWords;
    } vCases[] = {
        {"\\bcost[0-9]{2}\\b", true, "cost"},
        {"left[abc]mid[def]right", true, "left right"},
        {"a\\x41b", true, "a 41b"},
        {"apple -pear !plum", false, "apple"},
        {"apple not pear", false, "apple"},
        {"apple and pear or +fig", false, "apple pear fig"},
        {"a+b c.d", false, "a b c d"},
        {"  caf\xc3\xa9, th\xc3\xa9  ", false, "caf\xc3\xa9 th\xc3\xa9"},
        {"*", false, ""},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(_CQueryItem::findPhraseStripped(QString::fromUtf8(c.pszPhrase), c.bRegExp),
                  QString::fromUtf8(c.pszWords))
            << c.pszPhrase;

    _CQueryItem q;
    // The setter recognises the slash form, stores "x[ab]y" and turns the expression flag on,
    // which is why the class is then removed.
    q.findPhrase(QStringLiteral("/x[ab]y/"), 0);
    EXPECT_EQ(q.findPhraseStripped(), QStringLiteral("x y"));
}

TEST_F(QueryItem, CriteriaAndDescriptions)
{
    // Noon in local time keeps the calendar day clear of midnight, and the expected dates use the
    // same default QLocale, so the test does not depend on the machine's language.
    const qint64 t1 = QDateTime(QDate(2024, 1, 2), QTime(12, 0)).toSecsSinceEpoch();
    const qint64 t2 = QDateTime(QDate(2024, 2, 3), QTime(12, 0)).toSecsSinceEpoch();
    const QString d1 = QLocale().toString(QDate(2024, 1, 2), QLocale::ShortFormat);
    const QString d2 = QLocale().toString(QDate(2024, 2, 3), QLocale::ShortFormat);

    _CQueryItem q(QStringLiteral("apple"));
    // Index 0 names how the phrase is matched. The following steps leave earlier flags on, which
    // shows the precedence: regular expression over partial words over indexes.
    EXPECT_EQ(q.toString(0, QString()), QStringLiteral("Indexes"));
    q.m_bMatchPartialWords = true;
    EXPECT_EQ(q.toString(0, QString()), QStringLiteral("Partial Words"));
    q.m_bMatchRegExp = true;
    EXPECT_EQ(q.toString(0, QString()), QStringLiteral("RegExp"));
    // A criterion whose filter is off, and the unknown index 9, give an empty text.
    EXPECT_TRUE(q.toString(2, QStringLiteral("/")).isEmpty());
    EXPECT_TRUE(q.toString(3, QStringLiteral(" - ")).isEmpty());
    EXPECT_TRUE(q.toString(9, QStringLiteral(" - ")).isEmpty());

    q.m_bScopeNotes = q.m_bScopeAttachments = false;
    q.m_bRangeCurBranch = q.m_bRangeAllDbs = true;
    EXPECT_EQ(q.toString(1, QStringLiteral("+")), QStringLiteral("Titles+Branches+AllDBs"));
    q.m_bLabels = true;
    q.m_vLabels = QStringList{QStringLiteral("a/b"), QStringLiteral("c")};
    q.m_nLabelsLogicOpr = 0;
    q.m_bLastModified = q.m_bCalendar = true;
    q.m_tLastModifiedStart = q.m_tCalendarStart = t1;
    q.m_tLastModifiedEnd = q.m_tCalendarEnd = t2;
    // The parts are joined in a fixed order with " & ". Both date ranges use the same two days, so
    // the repeated %1 and %2 are filled by a single arg call.
    EXPECT_EQ(q.toString(),
              QStringLiteral("[RegExp: apple] & [Labels/All: a/b, c] & [Last Modified: %1 - %2] & "
                             "[Calendar: %1 - %2] & [Scope: Titles+Branches+AllDBs]")
                  .arg(d1, d2));

    // Label logic 2 has no word; sub-labels still show.
    q.m_nLabelsLogicOpr = 2;
    EXPECT_TRUE(q.toString().contains(QStringLiteral("[Labels: a/b, c]")));
    q.m_bLabelsInclSub = true;
    EXPECT_TRUE(q.toString().contains(QStringLiteral("[Labels/Sub: a/b, c]")));
    q.m_nLabelsLogicOpr = 1;
    // Logic 1 reads "Any", and the separator passed in stands between the logic word and "Sub".
    EXPECT_EQ(q.toString(2, QStringLiteral("/")), QStringLiteral("Any/Sub"));

    // No scope at all: no scope part; a long phrase is cut at 60 characters.
    q.m_bScopeTitles = q.m_bRangeCurBranch = q.m_bRangeAllDbs = false;
    q.m_bLabels = q.m_bLastModified = q.m_bCalendar = false;
    // With 65 characters, the first 60 are shown, followed by "..." and the full length in
    // brackets.
    q.findPhrase(QString(65, QLatin1Char('x')), 0);
    EXPECT_EQ(q.toString(), QStringLiteral("[RegExp: %1...(65)]").arg(QString(60, QLatin1Char('x'))));
}

TEST_F(QueryItem, Equality)
{
    const _CQueryItem a(QStringLiteral("apple"));
    // The extra spaces vanish on normalising, so both phrases are equal. The ID, name, icon, time
    // and within-results flag changed below take no part in the comparison.
    _CQueryItem b(QStringLiteral("  apple "));
    b.m_nID = 301;
    b.m_sName = QStringLiteral("other");
    b.m_nIcon = 4;
    b.m_tTime += 100;
    b.m_bRangeWithinResults = true;
    EXPECT_TRUE(a == b);

    // Each entry changes one compared property. The calendar end counts even while the calendar
    // filter is off.
    const struct
    {
        const char* pszWhat;
        std::function<void(_CQueryItem&)> fn;
    } vChanges[] = {
        {"phrase", [](_CQueryItem& q) { q.findPhrase(QStringLiteral("pear"), 2); }},
        {"titles", [](_CQueryItem& q) { q.m_bScopeTitles = false; }},
        {"case", [](_CQueryItem& q) { q.m_bMatchCase = true; }},
        {"labels", [](_CQueryItem& q) { q.m_vLabels << QStringLiteral("x"); }},
        {"logic", [](_CQueryItem& q) { q.m_nLabelsLogicOpr = 0; }},
        {"range time off", [](_CQueryItem& q) { q.m_tCalendarEnd += 1; }},
        {"deep scan", [](_CQueryItem& q) { q.m_bTweakDeepScan = true; }},
        {"merge", [](_CQueryItem& q) { q.m_bTweakMergeTitles = false; }},
    };
    for (const auto& c : vChanges) {
        // A new copy of the reference for each row keeps the changes from adding up.
        _CQueryItem x = a;
        c.fn(x);
        EXPECT_FALSE(x == a) << c.pszWhat;
    }

    _CQueryItem x = a, y = a;
    x.m_vLabels << QStringLiteral("x");
    y.m_vLabels << QStringLiteral("X");
    EXPECT_FALSE(x == y); // label paths compare case-sensitively

    // Two fresh queries made in different seconds differ by their range times.
    _CClock::advance(1000);
    EXPECT_FALSE(_CQueryItem(QStringLiteral("apple")) == a);
}

TEST_F(QueryItem, SavedRecordKeepsAStoredPatternAsStored)
{
    // A regular expression whose pattern is itself in slash form, and a plain phrase saved
    // with detection off, read back unchanged with detection on.
    _CQueryItem re;
    // The flag must be on first, so that the setter strips the outer slashes of "//home//" and
    // leaves "/home/" as the pattern.
    re.m_bMatchRegExp = true;
    re.findPhrase(QStringLiteral("//home//"), 0);
    ASSERT_EQ(re.findPhrase(false), QStringLiteral("/home/"));
    // Detection is off only while this query is built, so its slashes stay part of a plain phrase.
    m_bAutoDetect = false;
    _CQueryItem plain(QStringLiteral("/usr/bin/"));
    ASSERT_FALSE(plain.m_bMatchRegExp);
    // Turned on again before reading. If the reader applied slash detection to stored phrases,
    // "/home/" would shrink to "home" and "/usr/bin/" would become the expression "usr/bin".
    m_bAutoDetect = true;

    for (const _CQueryItem* p : {&re, &plain}) {
        _CKeyValEntries x;
        iniPut(x, QStringLiteral("Q"), *p);
        _CQueryItem r;
        // Reads through the serialized text; the default query has the same fixed time as the
        // saved ones, so times cannot cause a difference.
        iniGet(_CKeyValEntries(x.serialize()), QStringLiteral("Q"), r, _CQueryItem());
        EXPECT_TRUE(r == *p) << p->findPhrase(false).toStdString() << " -> "
                             << r.findPhrase(false).toStdString();
    }
}

} // namespace
