// The stored search definition: keys, order, text forms, skipped keys and lists.
#include "core/QueryItemRecord.h"

#include "core/IniValues.h"

#include <gtest/gtest.h>

namespace {

// Builds search definitions, writes them with iniPut as keys under a prefix and reads them back
// with iniGet, either straight from the entries or after a pass through serialized text. The
// reader takes a target and a separate default query: a missing key normally falls back to the
// default, while options of a filter that is off stay as the target had them. The tests therefore
// give target and default different values where the two cases must be told apart. queryOf pins
// the five times to 1000, so that results do not depend on the clock.
_CQueryItem queryOf(const QString& sPhrase)
{
    _CQueryItem q(sPhrase, 0);
    q.m_tTime = q.m_tLastModifiedStart = q.m_tLastModifiedEnd = q.m_tCalendarStart = q.m_tCalendarEnd = 1000;
    return q;
}

TEST(QueryItemRecord, WritesEveryKeyOfAFullRecord)
{
    // The phrase is normalised when it is set: outer white space goes and inner runs of tabs, line
    // breaks and spaces become one space, so "red apple" is what gets stored.
    _CQueryItem q = queryOf(QStringLiteral("  red \t\r\n  apple  "));
    q.m_nID = 42;
    q.m_tTime = 1700000000;
    q.m_sName = QStringLiteral("Fruit");
    q.m_nIcon = 7;
    q.m_bMatchCase = true;
    q.m_bLabels = true;
    q.m_vLabels = QStringList{QStringLiteral("a/b"), QStringLiteral("c")};
    q.m_bLabelsInclSub = true;
    // Logic 0 is written as the word AND, not as a number; reading it back must give 0 again.
    q.m_nLabelsLogicOpr = 0;
    q.m_bLastModified = true;
    q.m_tLastModifiedStart = 10;
    q.m_tLastModifiedEnd = 20;
    q.m_bRangeCurBranch = true;

    _CKeyValEntries x;
    iniPut(x, QStringLiteral("Q"), q);
    // The text is compared whole, so key names, order and value forms are all fixed here. Keys
    // come out in case-sensitive order, which puts Q.ID before Q.Icon. The calendar filter is off,
    // so only Q.Calendar=0 appears and its start and end are left out, while the active
    // last-modified range writes both bounds.
    EXPECT_EQ(x.serialize(), QStringLiteral("Q.Calendar=0\n"
                                            "Q.Find.Phrase=red apple\n"
                                            "Q.ID=42\n"
                                            "Q.Icon=7\n"
                                            "Q.Labels=1\n"
                                            "Q.Labels.Count=2\n"
                                            "Q.Labels.InclSub=1\n"
                                            "Q.Labels.Item[0]=a/b\n"
                                            "Q.Labels.Item[1]=c\n"
                                            "Q.Labels.LogicOpr=AND\n"
                                            "Q.LastModified=1\n"
                                            "Q.LastModified.End=20\n"
                                            "Q.LastModified.Start=10\n"
                                            "Q.Match.Case=1\n"
                                            "Q.Match.PartialWords=0\n"
                                            "Q.Match.RegExp=0\n"
                                            "Q.Name=Fruit\n"
                                            "Q.Range.AllDbs=0\n"
                                            "Q.Range.CurBranch=1\n"
                                            "Q.Scope.Attachments=1\n"
                                            "Q.Scope.Notes=1\n"
                                            "Q.Scope.Titles=1\n"
                                            "Q.Time=1700000000\n"
                                            "Q.Tweak.DeepScan=0\n"
                                            "Q.Tweak.MergeTitles=1"));

    _CQueryItem r = queryOf(QString());
    // Parsing the serialized text again, instead of reading x directly, also checks that the text
    // form loses nothing.
    iniGet(_CKeyValEntries(x.serialize()), QStringLiteral("Q"), r, queryOf(QString()));
    EXPECT_EQ(r.m_nID, 42);
    EXPECT_EQ(r.m_tTime, 1700000000);
    EXPECT_EQ(r.m_sName, QStringLiteral("Fruit"));
    EXPECT_EQ(r.findPhrase(false), QStringLiteral("red apple"));
    EXPECT_EQ(r.m_vLabels, q.m_vLabels);
    EXPECT_TRUE(r.m_bLabelsInclSub);
    EXPECT_EQ(r.m_nLabelsLogicOpr, 0);
    EXPECT_EQ(r.m_tLastModifiedStart, 10);
    EXPECT_EQ(r.m_tLastModifiedEnd, 20);
    EXPECT_TRUE(r.m_bMatchCase);
    EXPECT_TRUE(r.m_bRangeCurBranch);
}

TEST(QueryItemRecord, LabelFilterOffWritesNoLabelKeysAndKeepsOldOptions)
{
    _CKeyValEntries x;
    iniPut(x, QStringLiteral("Q"), queryOf(QStringLiteral("p")));
    QString sIgnored;
    // The reader of a single value returns false when the key is absent, which is how the test
    // tells "not written" from "written empty".
    EXPECT_FALSE(iniGet(x, QStringLiteral("Q.Labels.Count"), sIgnored, QString()));
    EXPECT_FALSE(iniGet(x, QStringLiteral("Q.Labels.InclSub"), sIgnored, QString()));
    EXPECT_FALSE(iniGet(x, QStringLiteral("Q.Labels.LogicOpr"), sIgnored, QString()));

    _CQueryItem r = queryOf(QString());
    // These two values differ from those in the default query, so if they survive the read, the
    // reader neither reset them nor took the defaults.
    r.m_bLabelsInclSub = true;
    r.m_nLabelsLogicOpr = 2;
    iniGet(x, QStringLiteral("Q"), r, queryOf(QString()));
    EXPECT_FALSE(r.m_bLabels);
    EXPECT_TRUE(r.m_bLabelsInclSub);
    EXPECT_EQ(r.m_nLabelsLogicOpr, 2);
}

// One row of the label logic table: a stored text and the label state expected after reading it.
struct LogicCase
{
    const char* pszText; // file text under prefix Q; "" = key missing
    bool bLabels;
    int nLogic; // default query holds 1
};

TEST(QueryItemRecord, LabelLogicTable)
{
    // The first row shows two rules at once. One stored label turns the filter on although
    // Q.Labels=0, and " All " is trimmed and matched without regard to case, giving 0. Words and
    // digits are both accepted, and a value that is not understood, such as "?" or "xor", gives
    // the default 1, as does a missing key.
    const LogicCase vCases[] = {
        {"Q.Labels=0\nQ.Labels.Count=1\nQ.Labels.Item[0]=x\nQ.Labels.LogicOpr= All ", true, 0},
        {"Q.Labels=1\nQ.Labels.LogicOpr=none", true, 2},
        {"Q.Labels=1\nQ.Labels.LogicOpr=NO", true, 2},
        {"Q.Labels=1\nQ.Labels.LogicOpr=any", true, 1},
        {"Q.Labels=1\nQ.Labels.LogicOpr=0", true, 0},
        {"Q.Labels=1\nQ.Labels.LogicOpr=?", true, 1},
        {"Q.Labels=1\nQ.Labels.LogicOpr=xor", true, 1},
        {"Q.Labels=1", true, 1},
    };
    for (const LogicCase& c : vCases) {
        _CQueryItem r = queryOf(QString());
        // The target starts at 2 while the default query holds 1. A row expecting 1 after an
        // unknown or missing value would fail if the reader just left the target alone.
        r.m_nLabelsLogicOpr = 2;
        iniGet(_CKeyValEntries(QString::fromUtf8(c.pszText)), QStringLiteral("Q"), r, queryOf(QString()));
        EXPECT_EQ(r.m_bLabels, c.bLabels) << c.pszText;
        EXPECT_EQ(r.m_nLabelsLogicOpr, c.nLogic) << c.pszText;
    }
}

TEST(QueryItemRecord, UnknownLogicWrittenAsQuestionMarkReadsAsDefault)
{
    _CQueryItem q = queryOf(QString());
    q.m_bLabels = true;
    // Logic values with a meaning run from 0 to 2, so 3 has no word to be written as.
    q.m_nLabelsLogicOpr = 3;
    _CKeyValEntries x;
    iniPut(x, QStringLiteral("Q"), q);
    QString sOpr;
    // Stops here if the key is missing, since sOpr would then say nothing about the written form.
    ASSERT_TRUE(iniGet(x, QStringLiteral("Q.Labels.LogicOpr"), sOpr, QString()));
    EXPECT_EQ(sOpr, QStringLiteral("?"));
    _CQueryItem r = queryOf(QString());
    iniGet(x, QStringLiteral("Q"), r, _CQueryItem(QString()));
    EXPECT_EQ(r.m_nLabelsLogicOpr, 1);
}

TEST(QueryItemRecord, RangeOffLeavesBoundsUntouched)
{
    // The first range is off but still has bounds in the text; the second is on but lacks its end.
    // Together they cover ignored keys and a missing key.
    const _CKeyValEntries x(QStringLiteral("Q.LastModified=0\nQ.LastModified.Start=5\nQ.LastModified.End=6\n"
                                           "Q.Calendar=1\nQ.Calendar.Start=7"));
    _CQueryItem r = queryOf(QString());
    r.m_tLastModifiedStart = 111;
    r.m_tLastModifiedEnd = 222;
    _CQueryItem d = queryOf(QString());
    // 999 differs from the 1000 in the target, so the calendar end shows which of the two supplied
    // the missing bound.
    d.m_tCalendarEnd = 999;
    iniGet(x, QStringLiteral("Q"), r, d);
    EXPECT_FALSE(r.m_bLastModified);
    EXPECT_EQ(r.m_tLastModifiedStart, 111);
    EXPECT_EQ(r.m_tLastModifiedEnd, 222);
    EXPECT_TRUE(r.m_bCalendar);
    EXPECT_EQ(r.m_tCalendarStart, 7);
    EXPECT_EQ(r.m_tCalendarEnd, 999);
}

TEST(QueryItemRecord, PhraseReadKeepsDeepScanFlag)
{
    // Three non-ASCII characters would be enough for policy 0 to switch deep scan on. The record
    // has no deep-scan key, so the flag must come from the default query, which has it off.
    const _CKeyValEntries x(QStringLiteral("Q.Find.Phrase=  \u00e9\u00e8  t\u00e9 "));
    _CQueryItem r = queryOf(QString());
    _CQueryItem d = queryOf(QString());
    iniGet(x, QStringLiteral("Q"), r, d);
    EXPECT_EQ(r.findPhrase(false), QStringLiteral("\u00e9\u00e8 t\u00e9"));
    EXPECT_FALSE(r.m_bTweakDeepScan); // the reader passes policy -1; the stored flag decides
}

// A damaged count key (as in a hand-broken settings file) must not hang loading the list.
TEST(QueryItemRecord, DamagedListCountIsBounded)
{
    _CKeyValEntries x;
    iniPut(x, QStringLiteral("Query"), QList<_CQueryItem>{queryOf(QStringLiteral("first"))});
    // Overwrites the true count of 1 while only one record is present.
    iniPut(x, QStringLiteral("Query.Count"), 2000000000);
    QList<_CQueryItem> v;
    iniGet(x, QStringLiteral("Query"), v);
    ASSERT_GE(v.size(), 1);
    // The length is limited by the number of stored entries plus 256, so a count of 2000000000
    // cannot make the list grow to that size.
    EXPECT_LE(v.size(), x.count() + 256);
    EXPECT_EQ(v.at(0).findPhrase(false), QStringLiteral("first"));
}

TEST(QueryItemRecord, ListWithMissingRecordGivesDefaults)
{
    _CQueryItem q = queryOf(QStringLiteral("first"));
    q.m_nID = 5;
    q.m_sName = QStringLiteral("One");
    _CKeyValEntries x;
    iniPut(x, QStringLiteral("Query"), QList<_CQueryItem>{q});
    // Claims two records where only the first has keys; the second has to be filled from defaults
    // alone.
    iniPut(x, QStringLiteral("Query.Count"), 2);

    // The list starts with an unrelated item to show that reading replaces the content and does
    // not append to it.
    QList<_CQueryItem> v{queryOf(QStringLiteral("stale"))};
    iniGet(x, QStringLiteral("Query"), v);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v.at(0).m_nID, 5);
    EXPECT_EQ(v.at(0).m_sName, QStringLiteral("One"));
    EXPECT_EQ(v.at(0).findPhrase(false), QStringLiteral("first"));
    EXPECT_EQ(v.at(1).m_nID, -1);
    EXPECT_TRUE(v.at(1).m_sName.isEmpty());
    EXPECT_TRUE(v.at(1).m_bScopeTitles);
    EXPECT_EQ(v.at(1).m_nLabelsLogicOpr, 1);
    EXPECT_TRUE(v.at(1).m_bTweakMergeTitles);

    EXPECT_FALSE(v.at(1).m_bTweakDeepScan);
    // Passes policy 1 for the defaults. The second record has no deep-scan key and so takes true,
    // while the first has a stored 0.
    iniGet(x, QStringLiteral("Query"), v, 1);
    EXPECT_TRUE(v.at(1).m_bTweakDeepScan);  // the policy sets the default
    EXPECT_FALSE(v.at(0).m_bTweakDeepScan); // a stored flag wins

    // With no count key the list is emptied, not left as it was.
    iniGet(_CKeyValEntries(), QStringLiteral("Query"), v);
    EXPECT_TRUE(v.isEmpty());
}

// The steps share one query and build on each other. Policy 0 decides by the text and can also
// clear the flag, 1 sets it, 2 clears it and -1 leaves it alone.
TEST(QueryItemPhrase, SetterPolicies)
{
    _CQueryItem q(QString(), 0);
    q.findPhrase(QStringLiteral("a\u00e9\u00e8"), 0);
    EXPECT_TRUE(q.m_bTweakDeepScan);
    q.findPhrase(QStringLiteral("a\u00e9"), 0);
    EXPECT_FALSE(q.m_bTweakDeepScan); // one non-ASCII unit is not enough
    q.findPhrase(QStringLiteral("plain"), 1);
    EXPECT_TRUE(q.m_bTweakDeepScan);
    // The flag is still on from policy 1, so true here means it was kept.
    q.findPhrase(QStringLiteral("plain"), -1);
    EXPECT_TRUE(q.m_bTweakDeepScan);
    q.findPhrase(QStringLiteral("plain"), 2);
    EXPECT_FALSE(q.m_bTweakDeepScan);

    q.findPhrase(QString(), -1);
    EXPECT_EQ(q.findPhrase(true), QString());
    // An empty phrase reads as a wildcard only when a match mode allows one; with both modes on,
    // the regular expression form wins.
    q.m_bMatchPartialWords = true;
    EXPECT_EQ(q.findPhrase(true), QStringLiteral("*"));
    q.m_bMatchRegExp = true;
    EXPECT_EQ(q.findPhrase(true), QStringLiteral(".*"));
}

} // namespace
