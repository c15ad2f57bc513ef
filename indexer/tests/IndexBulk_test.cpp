// Bulk changes through index.so: a change that writes most of the index merges its segments
// at its commit, so that the saves after it do not pay for that merge, leaves no free pages
// behind in the file, and the answers are those of the same rows written in small changes.
#include "IndexApi_p.h"

#include "testsupport/TempDir.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

using tarnel_test::TempDir;

namespace {
// The words of entry i, from a vocabulary of 300; a version other than 0 gives other words.
std::string wordsOf(int i, int nVersion = 0)
{
    std::string s;
    for (int j = 0; j < 50; ++j)
        s += "W" + std::to_string((i * 7 + j * (nVersion + 1)) % 300) + "|";
    return s;
}

// Entries [nFrom, nTo) indexed, saved after every nPerSave of them (and at the end).
void indexEntries(idx_db* p, int nFrom, int nTo, int nPerSave)
{
    for (int i = nFrom; i < nTo; ++i) {
        const int n = api().idx_id_of(p, (std::to_string(i) + "|").c_str(), true);
        ASSERT_GE(n, 0) << api().err();
        ASSERT_EQ(api().idx_index(p, n, wordsOf(i).c_str(), "|"), 50) << api().err();
        if ((i - nFrom + 1) % nPerSave == 0) {
            ASSERT_TRUE(api().idx_save(p)) << api().err();
        }
    }
    ASSERT_TRUE(api().idx_save(p)) << api().err();
}

// One entry given new words, saved: what a single note's save does.
void saveOne(idx_db* p, int i, int nVersion)
{
    const int n = api().idx_id_of(p, (std::to_string(i) + "|").c_str(), false);
    ASSERT_GE(n, 0);
    ASSERT_EQ(api().idx_discard(p, n), 0);
    ASSERT_EQ(api().idx_index(p, n, wordsOf(i, nVersion).c_str(), "|"), 50) << api().err();
    ASSERT_TRUE(api().idx_save(p)) << api().err();
}

// The largest segment of the file's words (its id and last page), read with SQLite
// directly: a segment that is merged is written anew under another id or length.
std::pair<int, int> largestSegment(const std::string& sPath)
{
    std::pair<int, int> x{-1, -1};
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(sPath.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* p = nullptr;
        if (sqlite3_prepare_v2(pDb,
                               "SELECT segid, max(pgno) AS n FROM idx_words_idx GROUP BY segid "
                               "ORDER BY n DESC, segid LIMIT 1",
                               -1, &p, nullptr) == SQLITE_OK &&
            sqlite3_step(p) == SQLITE_ROW)
            x = {sqlite3_column_int(p, 0), sqlite3_column_int(p, 1)};
        sqlite3_finalize(p);
    }
    sqlite3_close(pDb);
    return x;
}

// A PRAGMA's number for the file, read with SQLite directly; -1 when it cannot be read.
long long pragmaOf(const std::string& sPath, const char* pszPragma)
{
    long long n = -1;
    sqlite3* pDb = nullptr;
    sqlite3_stmt* p = nullptr;
    if (sqlite3_open_v2(sPath.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(pDb, (std::string("PRAGMA ") + pszPragma).c_str(), -1, &p, nullptr) == SQLITE_OK &&
        sqlite3_step(p) == SQLITE_ROW)
        n = sqlite3_column_int64(p, 0);
    sqlite3_finalize(p);
    sqlite3_close(pDb);
    return n;
}

std::string answersOf(idx_db* p)
{
    std::string s;
    for (const char* pszWord : {"W0", "W7", "W123", "W299", "W300", "NOWORD"}) {
        const char* psz = api().idx_query(p, pszWord, "|");
        s += std::string(pszWord) + "=" + (psz ? psz : "<null>") + "\n";
    }
    return s;
}

class IndexBulk : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(api().ok()) << "index.so missing or incomplete"; }
    std::string newIndex(const char* pszName)
    {
        const std::string s = m_xDir.file(pszName);
        EXPECT_TRUE(tarnel_test::writeFileBytes(s, ""));
        return s;
    }
    TempDir m_xDir;
};
} // namespace

TEST_F(IndexBulk, ANewIndexWrittenInOneChangeIsNotMergedAgainByTheSavesAfterIt)
{
    // The same 1,000 rows once in one change and once in changes of 100 (none of them bulk).
    const std::string sBulk = newIndex("bulk.dbindex"), sSmall = newIndex("small.dbindex");
    idx_db* pBulk = api().idx_open(sBulk.c_str(), false);
    idx_db* pSmall = api().idx_open(sSmall.c_str(), false);
    ASSERT_TRUE(pBulk && pSmall);
    indexEntries(pBulk, 0, 1000, 1000);
    indexEntries(pSmall, 0, 1000, 100);
    const std::pair<int, int> xBefore = largestSegment(sBulk);
    ASSERT_GT(xBefore.second, 8) << "the bulk's words span many pages";
    EXPECT_EQ(answersOf(pBulk), answersOf(pSmall));
    // The pages of the segments the merge read are given back: the file holds no free page.
    EXPECT_EQ(pragmaOf(sBulk, "freelist_count"), 0);
    EXPECT_EQ(pragmaOf(sBulk, "page_count") * pragmaOf(sBulk, "page_size"),
              (long long)tarnel_test::readFileBytes(sBulk).size());

    // Twenty single saves: FTS5 merges its lowest level at least once on the way (16
    // segments there force it), which used to take the bulk's segment along.
    for (int n = 1; n <= 20; ++n) {
        saveOne(pBulk, n * 37 % 1000, n);
        saveOne(pSmall, n * 37 % 1000, n);
    }
    EXPECT_EQ(largestSegment(sBulk), xBefore);
    EXPECT_EQ(answersOf(pBulk), answersOf(pSmall));
    EXPECT_TRUE(api().idx_close(pBulk));
    EXPECT_TRUE(api().idx_close(pSmall));

    // And so they read after opening again.
    pBulk = api().idx_open(sBulk.c_str(), true);
    pSmall = api().idx_open(sSmall.c_str(), true);
    ASSERT_TRUE(pBulk && pSmall);
    EXPECT_EQ(answersOf(pBulk), answersOf(pSmall));
    EXPECT_NE(answersOf(pBulk).find("W7=1|"), std::string::npos) << answersOf(pBulk);
    EXPECT_TRUE(api().idx_close(pBulk));
    EXPECT_TRUE(api().idx_close(pSmall));
}

TEST_F(IndexBulk, AChangeOfLessThanHalfTheIndexLeavesTheExistingSegmentsAlone)
{
    const std::string s = newIndex("t.dbindex");
    idx_db* p = api().idx_open(s.c_str(), false);
    ASSERT_TRUE(p);
    indexEntries(p, 0, 1000, 1000);
    const std::pair<int, int> xBefore = largestSegment(s);
    // 300 new rows in one change: large, but less than half of the 1,300 rows then held.
    indexEntries(p, 1000, 1300, 300);
    EXPECT_EQ(largestSegment(s), xBefore);
    const char* psz = api().idx_query(p, "W0", "|");
    ASSERT_TRUE(psz);
    // Every entry whose words hold W0 is found, the new ones with the old ("id|count|" each).
    int nExpected = 0;
    for (int i = 0; i < 1300; ++i)
        nExpected += wordsOf(i).find("|W0|") != std::string::npos || wordsOf(i).rfind("W0|", 0) == 0;
    int nBars = 0;
    for (const char* q = psz; *q; ++q)
        nBars += *q == '|';
    EXPECT_EQ(nBars, 2 * nExpected) << psz;
    EXPECT_TRUE(api().idx_close(p));
}
