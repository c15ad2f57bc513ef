// A database's index object over the real index.so: reading query answers, opening once,
// closing, read-only saves and the closed index's values.
#include "model/IndexDb.h"

#include "ModelTestEnv.h"
#include "model/IndexEngine.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace model_test;

// The return value counts the pairs read, not the ids gained: "5|1|5|7|" gives 2 although the map
// ends with the single entry 5 -> 7, the later pair winning. An id without its number, as the 9 in
// "3|1|9", is dropped, and an id that is no number is read as 0.
TEST(IndexDb, QueryAnswersAreReadInPairs)
{
    const struct
    {
        const char* pszAnswer;
        int nPairs;
        _CIndexDb::_COccurs mOccurs;
    } vCases[] = {
        {"3|1|9|4|", 2, {{3, 1}, {9, 4}}},
        {"3|1|9|4", 2, {{3, 1}, {9, 4}}},
        {"3|1|9", 1, {{3, 1}}},
        {"", 0, {}},
        {"5|1|5|7|", 2, {{5, 7}}},
        {"x|2|", 1, {{0, 2}}},
        {"9|1|3|2|9|5|", 3, {{3, 2}, {9, 5}}},
    };
    for (const auto& c : vCases) {
        _CIndexDb::_COccurs m{{100, 1}};
        EXPECT_EQ(_CIndexDb::readOccurs(QString::fromLatin1(c.pszAnswer), m), c.nPairs) << c.pszAnswer;
        _CIndexDb::_COccurs mWant = c.mOccurs;
        mWant[100] = 1; // kept: the map is not cleared first
        EXPECT_EQ(m, mWant) << c.pszAnswer;
        // The ids alone: the same pairs read, the ids ascending without repeats.
        std::vector<int> vIds{100};
        // Unlike the map, the vector is replaced: the 100 it starts with is not among the ids
        // wanted.
        EXPECT_EQ(_CIndexDb::readOccurIds(c.pszAnswer, vIds), c.nPairs) << c.pszAnswer;
        std::vector<int> vWant;
        for (const auto& x : c.mOccurs)
            vWant.push_back(x.first);
        EXPECT_EQ(vIds, vWant) << c.pszAnswer;
    }
}

TEST(IndexDb, OpensOnceClosesOnceAndReadOnlyNeverSaves)
{
    ASSERT_TRUE(initIndexing());
    tarnel_test::TempDir xDir;
    const QString s = qs(xDir.file("a.dbindex"));
    const QString s2 = qs(xDir.file("b.dbindex"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("a.dbindex"), ""));
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("b.dbindex"), ""));

    _CIndexDb x;
    EXPECT_FALSE(x.isOpen());
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        EXPECT_FALSE(x.close());
        EXPECT_TRUE(xLog.texts().isEmpty());
    }
    _CIndexDb::_COccurs m;
    // A closed index answers without an error, but the values differ: 0 hits or time 0, while an
    // id or a listing gives -1, so that an open index without paths can be told from a closed one.
    EXPECT_EQ(x.query(QStringLiteral("word"), m), 0);
    EXPECT_FALSE(x.save());
    EXPECT_EQ(x.idOf(QStringLiteral("1|"), true), -1);
    EXPECT_EQ(x.timeOf(1), 0);
    std::vector<QString> vPaths;
    EXPECT_EQ(x.listPath(vPaths), -1);

    void* h = nullptr;
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        h = x.open(s, false);
        ASSERT_TRUE(h) << qPrintable(x.getErrMsg());
        EXPECT_TRUE(xLog.contains(QStringLiteral("Indexes loaded:")));
    }
    // While the index is open, another open gives back the same handle and ignores both the other
    // path and the read-only flag, so x goes on writing to a.dbindex.
    EXPECT_EQ(x.open(s2, true), h);
    EXPECT_FALSE(x.isReadOnly());
    const int nId = x.idOf(QStringLiteral("7|<HTML>"), true);
    std::vector<wchar_t> v;
    g_xIndexEngine.tokenize(QStringLiteral("one two one"), v);
    EXPECT_EQ(x.index(nId, v.data()), 3);
    // "One" finds the indexed "one". The result is the number of documents, 1; the map holds the
    // occurrences in it, 2 of the 3 words indexed.
    EXPECT_EQ(x.query(QStringLiteral("One"), m), 1);
    EXPECT_EQ(m[nId], 2);
    EXPECT_TRUE(x.getModify());
    EXPECT_TRUE(x.save());
    EXPECT_FALSE(x.getModify());
    EXPECT_EQ(x.pathOf(nId), QStringLiteral("7|<HTML>"));
    EXPECT_EQ(x.listPath(vPaths), 1);
    EXPECT_EQ(vPaths, std::vector<QString>{QStringLiteral("7|<HTML>")});
    EXPECT_TRUE(x.close());
    EXPECT_FALSE(x.close());

    // The word is found after reopening, so save() had written it to the file. Read-only, neither
    // save() nor discard() goes through.
    ASSERT_TRUE(x.open(s, true));
    EXPECT_TRUE(x.isReadOnly());
    EXPECT_FALSE(x.save());
    EXPECT_EQ(x.discard(nId), -1);
    _CIndexDb::_COccurs m2;
    EXPECT_EQ(x.query(QStringLiteral("two"), m2), 1);
}
