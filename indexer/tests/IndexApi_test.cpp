// index.so through its C interface, loaded as the program loads it: empty files, stored
// ids, replacing words, real counts, the transaction, read-only handles, enumeration,
// handle checks and the library's exports.
#include "IndexApi_p.h"

#include "testsupport/BuildPaths.h"
#include "testsupport/CommandOutput.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <sstream>

using tarnel_test::TempDir;

namespace {
// A new index file of zero bytes, as the program creates it.
std::string emptyIndex(const TempDir& xDir, const char* pszName = "t.dbindex")
{
    const std::string s = xDir.file(pszName);
    EXPECT_TRUE(tarnel_test::writeFileBytes(s, ""));
    return s;
}

// Closes the handle when the scope ends (unless already closed by the test).
class _CHandle
{
public:
    _CHandle(const std::string& sPath, bool bReadOnly) : m_p(api().idx_open(sPath.c_str(), bReadOnly)) {}
    ~_CHandle() { close(); }
    _CHandle(const _CHandle&) = delete;
    _CHandle& operator=(const _CHandle&) = delete;
    idx_db* get() const { return m_p; }
    bool close()
    {
        const bool b = m_p && api().idx_close(m_p);
        m_p = nullptr;
        return b;
    }

private:
    idx_db* m_p;
};

// The index path of note i of the generated lists.
std::string notePath(int i)
{
    return "/g/n" + std::to_string(i) + "/_~_~_notes.html";
}

std::string query(idx_db* p, const char* pszWord)
{
    const char* psz = api().idx_query(p, pszWord, "|");
    return psz ? psz : "<null>";
}

class IndexApiTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(api().ok()) << "index.so missing or incomplete"; }
    TempDir m_xDir;
};
} // namespace

TEST_F(IndexApiTest, AnEmptyFileOpensAsAnEmptyIndexEitherWay)
{
    const std::string s = emptyIndex(m_xDir);
    {
        _CHandle x(s, true);
        ASSERT_TRUE(x.get()) << api().err();
        EXPECT_EQ(query(x.get(), "WORD"), "");
        EXPECT_EQ(api().idx_id_of(x.get(), "1|", true), -1);
        EXPECT_FALSE(api().idx_save(x.get()));
        EXPECT_FALSE(api().idx_get_modify(x.get()));
    }
    {
        _CHandle x(s, false);
        ASSERT_TRUE(x.get()) << api().err();
        EXPECT_FALSE(api().idx_get_modify(x.get()));
        EXPECT_EQ(api().idx_id_of(x.get(), "1|", true), 1);
        EXPECT_TRUE(api().idx_get_modify(x.get()));
    } // closed unsaved: nothing was written
    EXPECT_EQ(tarnel_test::readFileBytes(s), "");
    {
        _CHandle x(s, false);
        ASSERT_TRUE(x.get());
        EXPECT_EQ(api().idx_id_of(x.get(), "1|", false), -1);
        EXPECT_TRUE(api().idx_save(x.get())); // an empty index is written
    }
    EXPECT_FALSE(tarnel_test::readFileBytes(s).empty());
    _CHandle x(s, true);
    EXPECT_TRUE(x.get()) << api().err();

    EXPECT_EQ(api().idx_open((s + ".missing").c_str(), false), nullptr);
    EXPECT_NE(api().err().find("not a regular file"), std::string::npos);
    EXPECT_EQ(tarnel_test::readFileBytes(s + ".missing"), "");
}

TEST_F(IndexApiTest, IdsAreStoredAndNeverGivenToAnotherPath)
{
    const std::string s = emptyIndex(m_xDir);
    std::map<std::string, int> mIds;
    {
        _CHandle x(s, false);
        for (const char* psz : {"7|", "7|<HTML>", "a/b/x.txt", "8|r\xC3\xA9sum\xC3\xA9.pdf"}) {
            mIds[psz] = api().idx_id_of(x.get(), psz, true);
            EXPECT_GT(mIds[psz], 0) << psz;
            EXPECT_EQ(api().idx_id_of(x.get(), psz, true), mIds[psz]) << psz;
        }
        EXPECT_EQ(api().idx_id_of(x.get(), "", true), -1);
        EXPECT_EQ(api().idx_id_of(x.get(), nullptr, true), -1);
        EXPECT_EQ(std::set<int>({mIds["7|"], mIds["7|<HTML>"], mIds["a/b/x.txt"]}).size(), 3u);
        // The highest id loses its words: its number still belongs to its path.
        ASSERT_GE(api().idx_index(x.get(), mIds["a/b/x.txt"], "X|", "|"), 0);
        ASSERT_EQ(api().idx_discard(x.get(), mIds["8|r\xC3\xA9sum\xC3\xA9.pdf"]), 0);
        ASSERT_TRUE(api().idx_save(x.get()));
    }
    _CHandle x(s, false);
    for (const auto& it : mIds) {
        EXPECT_EQ(api().idx_id_of(x.get(), it.first.c_str(), false), it.second) << it.first;
        EXPECT_EQ(std::string(api().idx_path_of(x.get(), it.second)), it.first);
    }
    const int nNew = api().idx_id_of(x.get(), "9|", true);
    for (const auto& it : mIds)
        EXPECT_NE(nNew, it.second);
    const char* psz = api().idx_path_of(x.get(), 12345);
    ASSERT_NE(psz, nullptr);
    EXPECT_STREQ(psz, "");
}

TEST_F(IndexApiTest, IndexingReplacesTheWordsAndStampsTheTime)
{
    const std::string s = emptyIndex(m_xDir);
    _CHandle x(s, false);
    const int n = api().idx_id_of(x.get(), "1|<TXT>", true);
    EXPECT_EQ(api().idx_time_of(x.get(), n), 0);
    EXPECT_EQ(api().idx_count_of(x.get(), n), 0);
    const int64_t tBefore = int64_t(std::time(nullptr));
    EXPECT_EQ(api().idx_index(x.get(), n, "HELLO|WORLD|HELLO|", "|"), 3);
    EXPECT_GE(api().idx_time_of(x.get(), n), tBefore);
    EXPECT_LE(api().idx_time_of(x.get(), n), int64_t(std::time(nullptr)));
    EXPECT_EQ(query(x.get(), "HELLO"), std::to_string(n) + "|2|");

    EXPECT_EQ(api().idx_index(x.get(), n, "WORLD|", "|"), 1);
    EXPECT_EQ(query(x.get(), "HELLO"), "");
    EXPECT_EQ(query(x.get(), "WORLD"), std::to_string(n) + "|1|");
    EXPECT_EQ(api().idx_count_of(x.get(), n), 1);

    // Another separator; empty words are skipped; an empty list still stamps the entry.
    EXPECT_EQ(api().idx_index(x.get(), n, ";;ALPHA;;;;BETA;;", ";;"), 2);
    EXPECT_EQ(query(x.get(), "BETA;"), "");
    EXPECT_EQ(query(x.get(), "BETA"), std::to_string(n) + "|1|");
    EXPECT_EQ(api().idx_index(x.get(), n, "", "|"), 0);
    EXPECT_EQ(query(x.get(), "ALPHA"), "");
    EXPECT_GT(api().idx_time_of(x.get(), n), 0);

    EXPECT_EQ(api().idx_index(x.get(), n + 100, "X|", "|"), -1);
    EXPECT_NE(api().err().find("no entry"), std::string::npos);
    EXPECT_EQ(api().idx_index(x.get(), n, nullptr, "|"), -1);
    EXPECT_EQ(api().idx_index(x.get(), n, "X|", ""), -1);

    EXPECT_EQ(api().idx_index(x.get(), n, "GONE|", "|"), 1);
    EXPECT_EQ(api().idx_discard(x.get(), n), 0);
    EXPECT_EQ(query(x.get(), "GONE"), "");
    EXPECT_EQ(api().idx_time_of(x.get(), n), 0);
    EXPECT_EQ(api().idx_discard(x.get(), n + 100), -1);
}

TEST_F(IndexApiTest, QueriesGiveEveryEntryWithItsRealCount)
{
    const std::string s = emptyIndex(m_xDir);
    _CHandle x(s, false);
    const struct
    {
        const char* pszPath;
        const char* pszTokens;
    } vEntries[] = {
        {"1|", "A|B|A|A|"},
        {"2|", "B|\xE4\xB8\xAD|\xE6\x96\x87|\xE4\xB8\xAD|"},
        {"3|", "A|QUO\"TE|NEAR|"},
        {"4|", "AB|BA|"},
    };
    std::vector<int> vIds;
    for (const auto& e : vEntries) {
        vIds.push_back(api().idx_id_of(x.get(), e.pszPath, true));
        ASSERT_GE(api().idx_index(x.get(), vIds.back(), e.pszTokens, "|"), 0);
    }
    auto ids = [&](std::initializer_list<std::pair<int, int>> v) {
        std::string s;
        for (const auto& p : v)
            s += std::to_string(vIds[p.first]) + "|" + std::to_string(p.second) + "|";
        return s;
    };
    EXPECT_EQ(query(x.get(), "A"), ids({{0, 3}, {2, 1}}));
    EXPECT_EQ(query(x.get(), "B"), ids({{0, 1}, {1, 1}}));
    EXPECT_EQ(query(x.get(), "\xE4\xB8\xAD"), ids({{1, 2}}));
    EXPECT_EQ(query(x.get(), "QUO\"TE"), ids({{2, 1}}));
    EXPECT_EQ(query(x.get(), "NEAR"), ids({{2, 1}}));
    EXPECT_EQ(query(x.get(), "a"), ""); // words are matched as indexed
    EXPECT_EQ(query(x.get(), "ABX"), "");
    EXPECT_EQ(query(x.get(), ""), "");
    EXPECT_EQ(query(x.get(), "|"), "");
    EXPECT_EQ(query(x.get(), "A*"), "");
    EXPECT_STREQ(api().idx_query(x.get(), "A", ","),
                 (std::to_string(vIds[0]) + ",3," + std::to_string(vIds[2]) + ",1,").c_str());

    // A word in thousands of entries: an answer many times the first block of text, with
    // every entry and count in id order, whatever the separator's length.
    std::string sMany, sManyLong;
    for (int i = 0; i < 6000; ++i) {
        const int nId = api().idx_id_of(x.get(), ("m" + std::to_string(i) + "|").c_str(), true);
        std::string sTokens;
        for (int k = 0; k <= i % 3; ++k)
            sTokens += "MANY|";
        ASSERT_GE(api().idx_index(x.get(), nId, sTokens.c_str(), "|"), 0);
        sMany += std::to_string(nId) + "|" + std::to_string(i % 3 + 1) + "|";
        sManyLong += std::to_string(nId) + "<->" + std::to_string(i % 3 + 1) + "<->";
    }
    EXPECT_EQ(query(x.get(), "MANY"), sMany);
    EXPECT_EQ(std::string(api().idx_query(x.get(), "MANY", "<->")), sManyLong);

    // Long words are matched by their first 1024 bytes, at a character boundary.
    std::string sLong(1023, 'L');
    sLong += "\xC3\xA9Z"; // byte 1024 falls inside the two-byte character
    const int nLong = api().idx_id_of(x.get(), "5|", true);
    ASSERT_EQ(api().idx_index(x.get(), nLong, (sLong + "|").c_str(), "|"), 1);
    EXPECT_EQ(query(x.get(), sLong.c_str()), std::to_string(nLong) + "|1|");
}

TEST_F(IndexApiTest, ChangesAreOneTransactionUntilSaved)
{
    const std::string s = emptyIndex(m_xDir);
    {
        _CHandle x(s, false);
        const int n = api().idx_id_of(x.get(), "1|", true);
        ASSERT_EQ(api().idx_index(x.get(), n, "KEPT|", "|"), 1);
        EXPECT_TRUE(api().idx_get_modify(x.get()));
        ASSERT_TRUE(api().idx_save(x.get()));
        EXPECT_FALSE(api().idx_get_modify(x.get()));
        ASSERT_EQ(api().idx_index(x.get(), n, "DROPPED|", "|"), 1);
        EXPECT_EQ(api().idx_id_of(x.get(), "2|", true), n + 1);
        EXPECT_TRUE(api().idx_get_modify(x.get()));

        // Another handle sees only what was saved.
        _CHandle y(s, true);
        ASSERT_TRUE(y.get()) << api().err();
        EXPECT_EQ(query(y.get(), "KEPT"), std::to_string(n) + "|1|");
        EXPECT_EQ(query(y.get(), "DROPPED"), "");
        EXPECT_TRUE(x.close());
    }
    _CHandle x(s, true);
    EXPECT_EQ(query(x.get(), "KEPT"), "1|1|");
    EXPECT_EQ(query(x.get(), "DROPPED"), "");
    EXPECT_EQ(api().idx_id_of(x.get(), "2|", false), -1);
}

// What the program records about its database goes with the words: saved together, dropped
// together, and the file's own format entries are not a caller's to change.
TEST_F(IndexApiTest, TheRecordIsPartOfTheChange)
{
    const std::string s = emptyIndex(m_xDir);
    {
        _CHandle x(s, false);
        EXPECT_STREQ(api().idx_get_meta(x.get(), "commit"), "");
        ASSERT_TRUE(api().idx_set_meta(x.get(), "commit", "c1"));
        const int n = api().idx_id_of(x.get(), "1|", true);
        ASSERT_EQ(api().idx_index(x.get(), n, "WORD|", "|"), 1);
        EXPECT_STREQ(api().idx_get_meta(x.get(), "commit"), "c1");
        ASSERT_TRUE(api().idx_save(x.get()));
        EXPECT_TRUE(api().idx_set_meta(x.get(), "commit", "c1")); // the same value: no change
        EXPECT_FALSE(api().idx_get_modify(x.get()));
        ASSERT_TRUE(api().idx_set_meta(x.get(), "commit", "c2"));
        EXPECT_TRUE(api().idx_get_modify(x.get()));
        for (const char* pszKey : {"format", "version", ""})
            EXPECT_FALSE(api().idx_set_meta(x.get(), pszKey, "x")) << pszKey;
        EXPECT_FALSE(api().idx_set_meta(x.get(), "commit", nullptr));
        // A value handed on as the look-up gave it (its buffer is the library's own).
        ASSERT_TRUE(api().idx_set_meta(x.get(), "other", "o1"));
        ASSERT_TRUE(api().idx_set_meta(x.get(), "other", api().idx_get_meta(x.get(), "commit")));
        EXPECT_STREQ(api().idx_get_meta(x.get(), "other"), "c2");
    } // closed unsaved: c2 goes with the change
    _CHandle x(s, true);
    ASSERT_TRUE(x.get()) << api().err();
    EXPECT_STREQ(api().idx_get_meta(x.get(), "commit"), "c1");
    EXPECT_STREQ(api().idx_get_meta(x.get(), "format"), "tarnel-index");
    EXPECT_FALSE(api().idx_set_meta(x.get(), "commit", "c3"));
    EXPECT_STREQ(api().idx_get_meta(nullptr, "commit"), "");
}

TEST_F(IndexApiTest, AReadOnlyHandleRefusesEveryChange)
{
    const std::string s = emptyIndex(m_xDir);
    {
        _CHandle x(s, false);
        const int n = api().idx_id_of(x.get(), "1|", true);
        ASSERT_EQ(api().idx_index(x.get(), n, "WORD|", "|"), 1);
        ASSERT_TRUE(api().idx_save(x.get()));
    }
    const std::string sBefore = tarnel_test::readFileBytes(s);
    {
        _CHandle x(s, true);
        ASSERT_TRUE(x.get());
        EXPECT_EQ(api().idx_index(x.get(), 1, "OTHER|", "|"), -1);
        EXPECT_NE(api().err().find("read-only"), std::string::npos);
        EXPECT_EQ(api().idx_discard(x.get(), 1), -1);
        EXPECT_EQ(api().idx_id_of(x.get(), "2|", true), -1);
        EXPECT_EQ(api().idx_id_of(x.get(), "1|", true), 1); // an existing path is no change
        EXPECT_FALSE(api().idx_save(x.get()));
        EXPECT_FALSE(api().idx_get_modify(x.get()));
        EXPECT_EQ(query(x.get(), "WORD"), "1|1|");
        EXPECT_EQ(api().idx_count_of(x.get(), 1), 1);
        EXPECT_TRUE(api().idx_adjust_cache(x.get(), 32768, 16384));
        EXPECT_FALSE(api().idx_adjust_cache(x.get(), -1, 0));
    }
    EXPECT_EQ(tarnel_test::readFileBytes(s), sBefore);
}

namespace {
struct _CEnumSeen
{
    idx_db* pDb = nullptr;
    int nStopAfter = 1000;
    std::vector<std::tuple<int, std::string, int64_t, std::string>> vRows;
};

bool enumCallback(int nId, const char* pszPath, int64_t t, void* pUser)
{
    auto* p = static_cast<_CEnumSeen*>(pUser);
    // The handle may be used from inside the walk.
    p->vRows.emplace_back(nId, pszPath, t, api().idx_path_of(p->pDb, nId));
    return int(p->vRows.size()) < p->nStopAfter;
}
} // namespace

TEST_F(IndexApiTest, EnumerationGivesIdPathTimeAndUserData)
{
    const std::string s = emptyIndex(m_xDir);
    _CHandle x(s, false);
    const int a = api().idx_id_of(x.get(), "1|", true);
    const int b = api().idx_id_of(x.get(), "1|a.txt", true);
    ASSERT_EQ(api().idx_index(x.get(), b, "W|", "|"), 1);
    _CEnumSeen xSeen;
    xSeen.pDb = x.get();
    EXPECT_EQ(api().idx_enum_path(x.get(), enumCallback, &xSeen), 2);
    ASSERT_EQ(xSeen.vRows.size(), 2u);
    EXPECT_EQ(std::get<0>(xSeen.vRows[0]), a);
    EXPECT_EQ(std::get<1>(xSeen.vRows[0]), "1|");
    EXPECT_EQ(std::get<2>(xSeen.vRows[0]), 0);
    EXPECT_EQ(std::get<3>(xSeen.vRows[0]), "1|");
    EXPECT_EQ(std::get<1>(xSeen.vRows[1]), "1|a.txt");
    EXPECT_EQ(std::get<2>(xSeen.vRows[1]), api().idx_time_of(x.get(), b));

    _CEnumSeen xStop;
    xStop.pDb = x.get();
    xStop.pDb = x.get();
    xStop.nStopAfter = 1;
    EXPECT_EQ(api().idx_enum_path(x.get(), enumCallback, &xStop), 1);
    EXPECT_EQ(api().idx_enum_path(x.get(), nullptr, nullptr), -1);
}

TEST_F(IndexApiTest, NullAndClosedHandlesFailSoft)
{
    const std::string s = emptyIndex(m_xDir);
    idx_db* p = api().idx_open(s.c_str(), false);
    ASSERT_TRUE(p);
    ASSERT_TRUE(api().idx_close(p));
    for (idx_db* q : {static_cast<idx_db*>(nullptr), p}) {
        EXPECT_FALSE(api().idx_close(q));
        EXPECT_FALSE(api().idx_save(q));
        EXPECT_EQ(api().idx_index(q, 1, "A|", "|"), -1);
        EXPECT_EQ(api().idx_discard(q, 1), -1);
        EXPECT_EQ(api().idx_id_of(q, "a", true), -1);
        EXPECT_STREQ(api().idx_path_of(q, 1), "");
        EXPECT_EQ(api().idx_time_of(q, 1), 0);
        EXPECT_EQ(api().idx_count_of(q, 1), -1);
        EXPECT_FALSE(api().idx_get_modify(q));
        EXPECT_FALSE(api().idx_adjust_cache(q, 1, 1));
        EXPECT_STREQ(api().idx_query(q, "A", "|"), "");
        EXPECT_EQ(api().idx_enum_path(q, enumCallback, nullptr), -1);
        const int nId = 1;
        EXPECT_EQ(api().idx_paths_of(q, &nId, 1, enumCallback, nullptr), -1);
        EXPECT_EQ(api().idx_read_ahead(q, 0, 10, 1 << 20), -1);
        EXPECT_NE(api().err().find("not an open index handle"), std::string::npos);
    }
}

// The batch look-up answers as one idx_path_of and idx_time_of per id would, for every
// kind of list: dense and ascending (read as one walk over the id range, also with one id
// in six), sparse, unordered, with repeats and with ids the index does not hold.
TEST_F(IndexApiTest, BatchPathLookUpAgreesWithSingleLookUps)
{
    const std::string s = emptyIndex(m_xDir);
    _CHandle x(s, false);
    std::vector<int> vAll;
    for (int i = 0; i < 300; ++i) {
        const std::string sPath = std::to_string(i) + "|" + (i % 3 ? "<HTML>" : "a b.txt");
        vAll.push_back(api().idx_id_of(x.get(), sPath.c_str(), true));
        if (i % 2) {
            ASSERT_EQ(api().idx_index(x.get(), vAll.back(), "W|", "|"), 1);
        }
    }
    const int nLast = vAll.back();
    std::vector<int> vDense; // ascending, a few ids missing, one beyond the last
    for (int n : vAll)
        if (n % 7)
            vDense.push_back(n);
    vDense.push_back(nLast + 1);
    std::vector<int> vSparse; // ascending over a wide range
    for (int n : vAll)
        if (n % 29 == 0)
            vSparse.push_back(n);
    vSparse.push_back(nLast + 5000);
    std::vector<int> vSixth; // ascending, one id in six of its range
    for (size_t i = 2; i < vAll.size(); i += 6)
        vSixth.push_back(vAll[i]);
    std::vector<int> vMixed = {vAll[5], -3, vAll[0], 0, vAll[5], nLast + 1, vAll[299], vAll[1]};
    std::vector<int> vRepeats(40, vAll[10]); // ascending and dense, one id over and over
    vRepeats.insert(vRepeats.begin(), vAll[9]);

    for (const std::vector<int>* pList : {&vAll, &vDense, &vSparse, &vSixth, &vMixed, &vRepeats}) {
        _CEnumSeen xSeen;
        xSeen.pDb = x.get();
        xSeen.nStopAfter = 1 << 20;
        ASSERT_EQ(api().idx_paths_of(x.get(), pList->data(), int(pList->size()), enumCallback, &xSeen),
                  int(pList->size()));
        ASSERT_EQ(xSeen.vRows.size(), pList->size());
        for (size_t i = 0; i < pList->size(); ++i) {
            const int nId = (*pList)[i];
            SCOPED_TRACE(nId);
            EXPECT_EQ(std::get<0>(xSeen.vRows[i]), nId);
            EXPECT_EQ(std::get<1>(xSeen.vRows[i]), api().idx_path_of(x.get(), nId));
            EXPECT_EQ(std::get<2>(xSeen.vRows[i]), api().idx_time_of(x.get(), nId));
        }
    }
    // Missing ids: an empty path and time 0, never a neighbour's path.
    _CEnumSeen xMissing;
    xMissing.pDb = x.get();
    const int vGone[] = {nLast + 1, nLast + 2, 0, -1};
    ASSERT_EQ(api().idx_paths_of(x.get(), vGone, 4, enumCallback, &xMissing), 4);
    for (const auto& r : xMissing.vRows) {
        EXPECT_EQ(std::get<1>(r), "");
        EXPECT_EQ(std::get<2>(r), 0);
    }
    // An empty list calls nothing, also without an id array; the callback can stop the walk.
    _CEnumSeen xEmpty;
    xEmpty.pDb = x.get();
    EXPECT_EQ(api().idx_paths_of(x.get(), nullptr, 0, enumCallback, &xEmpty), 0);
    EXPECT_EQ(api().idx_paths_of(x.get(), vAll.data(), 0, enumCallback, &xEmpty), 0);
    EXPECT_TRUE(xEmpty.vRows.empty());
    _CEnumSeen xStop;
    xStop.nStopAfter = 2;
    EXPECT_EQ(api().idx_paths_of(x.get(), vAll.data(), int(vAll.size()), enumCallback, &xStop), 2);
    // Bad arguments fail with a message.
    EXPECT_EQ(api().idx_paths_of(x.get(), vAll.data(), 3, nullptr, nullptr), -1);
    EXPECT_EQ(api().idx_paths_of(x.get(), nullptr, 3, enumCallback, &xEmpty), -1);
    EXPECT_EQ(api().idx_paths_of(x.get(), vAll.data(), -1, enumCallback, &xEmpty), -1);
    EXPECT_NE(api().err().find("idx_paths_of"), std::string::npos);
    // Unsaved paths are answered, and saved ones again after reopening read-only.
    ASSERT_TRUE(api().idx_save(x.get()));
    ASSERT_TRUE(x.close());
    _CHandle y(s, true);
    _CEnumSeen xAgain;
    xAgain.pDb = y.get();
    ASSERT_EQ(api().idx_paths_of(y.get(), vMixed.data(), int(vMixed.size()), enumCallback, &xAgain),
              int(vMixed.size()));
    EXPECT_EQ(std::get<1>(xAgain.vRows[2]), "0|a b.txt");
    EXPECT_EQ(std::get<1>(xAgain.vRows[7]), "1|<HTML>");
}

// Reading ahead walks the stored paths in steps, each answering the last id it read, then 0;
// it stops (answering 0) once the cache holds the bound; it changes neither the file nor
// any answer; bad arguments fail with a message.
TEST_F(IndexApiTest, ReadingAheadWalksThePathsInStepsAndChangesNothing)
{
    const std::string s = emptyIndex(m_xDir);
    std::vector<int> vIds;
    {
        _CHandle x(s, false);
        for (int i = 0; i < 2000; ++i) {
            vIds.push_back(api().idx_id_of(x.get(), notePath(i).c_str(), true));
            ASSERT_EQ(api().idx_index(x.get(), vIds.back(), i % 2 ? "LANTERN|QUAY|" : "QUAY|", "|"),
                      i % 2 ? 2 : 1);
        }
        ASSERT_TRUE(api().idx_save(x.get()));
    }
    const std::string sBefore = tarnel_test::readFileBytes(s);
    _CHandle y(s, true);
    const std::string sLantern = query(y.get(), "LANTERN");
    const struct
    {
        int nAfter, nRows, nWant;
    } vSteps[] = {
        {0, 700, vIds[699]},  {vIds[699], 700, vIds[1399]}, {vIds[1399], 700, vIds[1999]},
        {vIds[1999], 700, 0}, {vIds[1990], 1, vIds[1991]},  {vIds[1999] + 100, 5, 0},
    };
    for (const auto& c : vSteps)
        EXPECT_EQ(api().idx_read_ahead(y.get(), c.nAfter, c.nRows, 64 << 20), c.nWant)
            << c.nAfter << " " << c.nRows;
    // A cache already at its bound reads nothing more.
    EXPECT_EQ(api().idx_read_ahead(y.get(), 0, 100, 0), 0);
    EXPECT_EQ(api().idx_read_ahead(y.get(), 0, 0, 1 << 20), -1);
    EXPECT_EQ(api().idx_read_ahead(y.get(), 0, 10, -1), -1);
    EXPECT_NE(api().err().find("idx_read_ahead"), std::string::npos);
    EXPECT_EQ(query(y.get(), "LANTERN"), sLantern);
    _CEnumSeen xSeen;
    xSeen.pDb = y.get();
    xSeen.nStopAfter = 1 << 20;
    ASSERT_EQ(api().idx_paths_of(y.get(), vIds.data(), int(vIds.size()), enumCallback, &xSeen),
              int(vIds.size()));
    for (size_t i = 0; i < vIds.size(); ++i)
        ASSERT_EQ(std::get<1>(xSeen.vRows[i]), notePath(i)) << i;
    // The paths read ahead answer as the file does, the last one read too, in any order,
    // repeated, and beside ids the memory does not hold.
    const std::vector<int> vMixed = {vIds[1999], vIds[0], 0, vIds[1999] + 7, vIds[5], vIds[5], vIds[1998]};
    _CEnumSeen xMixed;
    xMixed.pDb = y.get();
    ASSERT_EQ(api().idx_paths_of(y.get(), vMixed.data(), int(vMixed.size()), enumCallback, &xMixed),
              int(vMixed.size()));
    for (size_t i = 0; i < vMixed.size(); ++i)
        EXPECT_EQ(std::get<1>(xMixed.vRows[i]), std::get<3>(xMixed.vRows[i])) << i;
    EXPECT_EQ(std::get<1>(xMixed.vRows[0]), notePath(1999));
    EXPECT_EQ(std::get<1>(xMixed.vRows[2]), "");
    ASSERT_TRUE(y.close());
    EXPECT_EQ(tarnel_test::readFileBytes(s), sBefore);

    // A bound smaller than the table ends a walk short of the last path, checked within a
    // step: a fresh handle's cache holds little more than the schema.
    _CHandle z(s, true);
    const int nShort = api().idx_read_ahead(z.get(), 0, 2000, 48 << 10);
    EXPECT_GT(nShort, vIds[0]);
    EXPECT_LT(nShort, vIds[1999]);
    EXPECT_EQ(api().idx_read_ahead(z.get(), nShort, 2000, 48 << 10), 0);
}

// A look-up the memory answers hands out its paths from there: a callback that changes the
// handle, reads ahead or looks paths up again meanwhile still gets every path of the walk,
// and the memory answers nothing the change made stale.
TEST_F(IndexApiTest, PathsHandedOutFromTheMemoryOutliveAChangeInTheWalk)
{
    const std::string s = emptyIndex(m_xDir);
    std::vector<int> vIds;
    _CHandle x(s, false);
    for (int i = 0; i < 300; ++i) {
        vIds.push_back(api().idx_id_of(x.get(), notePath(i).c_str(), true));
        ASSERT_EQ(api().idx_index(x.get(), vIds.back(), "QUAY|", "|"), 1);
    }
    ASSERT_TRUE(api().idx_save(x.get()));
    ASSERT_EQ(api().idx_read_ahead(x.get(), 0, 1000, 64 << 20), vIds.back());
    ASSERT_GT(api().idx_time_of(x.get(), vIds[7]), 0);

    struct _CWalk
    {
        idx_db* pDb;
        const std::vector<int>& vIds;
        std::vector<std::pair<std::string, int64_t>> vSeen, vInner;
    } xWalk{x.get(), vIds, {}, {}};
    const auto fnVisit = [](int, const char* pszPath, int64_t t, void* pUser) {
        auto& w = *static_cast<_CWalk*>(pUser);
        w.vSeen.emplace_back(pszPath, t);
        if (w.vSeen.size() == 2) {
            // A change begins, the memory is asked to grow, and the same ids are looked up
            // from inside the walk.
            EXPECT_EQ(api().idx_discard(w.pDb, w.vIds[7]), 0);
            EXPECT_GE(api().idx_read_ahead(w.pDb, 0, 1000, 64 << 20), 0);
            EXPECT_EQ(api().idx_paths_of(
                          w.pDb, w.vIds.data(), int(w.vIds.size()),
                          [](int, const char* psz, int64_t tInner, void* pInner) {
                              static_cast<_CWalk*>(pInner)->vInner.emplace_back(psz, tInner);
                              return true;
                          },
                          &w),
                      int(w.vIds.size()));
        }
        return true;
    };
    ASSERT_EQ(api().idx_paths_of(x.get(), vIds.data(), int(vIds.size()), fnVisit, &xWalk), int(vIds.size()));
    ASSERT_EQ(xWalk.vSeen.size(), vIds.size());
    ASSERT_EQ(xWalk.vInner.size(), vIds.size());
    for (size_t i = 0; i < vIds.size(); ++i) {
        const std::string sPath = notePath(i);
        EXPECT_EQ(xWalk.vSeen[i].first, sPath) << i;
        EXPECT_EQ(xWalk.vInner[i].first, sPath) << i;
    }
    // The walk answered from the state it began in; the look-up inside it and every one
    // after it see the discarded entry's time gone.
    EXPECT_GT(xWalk.vSeen[7].second, 0);
    EXPECT_EQ(xWalk.vInner[7].second, 0);
    _CEnumSeen xAfter;
    xAfter.pDb = x.get();
    ASSERT_EQ(api().idx_paths_of(x.get(), vIds.data(), int(vIds.size()), enumCallback, &xAfter),
              int(vIds.size()));
    EXPECT_EQ(std::get<2>(xAfter.vRows[7]), 0);
    EXPECT_EQ(std::get<1>(xAfter.vRows[7]), notePath(7));
}

// A page cache smaller than the bound caps it: its use never passes the cache's size, so
// the walk ends short of the last path instead of reading the table while evicting it.
TEST_F(IndexApiTest, ReadingAheadStopsAtTheCacheSize)
{
    const std::string s = emptyIndex(m_xDir);
    int nLastId = 0;
    {
        _CHandle x(s, false);
        const std::string sLong(600, 'p');
        for (int i = 0; i < 6000; ++i)
            nLastId = api().idx_id_of(x.get(), ("/g/n" + std::to_string(i) + sLong).c_str(), true);
        ASSERT_GT(nLastId, 0);
        ASSERT_TRUE(api().idx_save(x.get()));
    }
    _CHandle y(s, true);
    ASSERT_TRUE(api().idx_adjust_cache(y.get(), 0, 0)); // its least: 2 MiB, the table is 4
    int nAfter = 0, nSteps = 0;
    for (int n; (n = api().idx_read_ahead(y.get(), nAfter, 128, 64 << 20)) > 0 && nSteps < 1000; ++nSteps)
        nAfter = n;
    EXPECT_GT(nAfter, nLastId / 4);
    EXPECT_LT(nAfter, nLastId);
}

// The library as the program loads it: exactly its sixteen functions are exported, and
// it needs SQLite but no Qt.
TEST_F(IndexApiTest, TheLibraryExportsExactlyItsFunctions)
{
    const std::string sLib = tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/index.so");
    const std::string sSymbols =
        tarnel_test::commandOutput("nm -D --defined-only '" + sLib + "' 2>/dev/null");
    if (sSymbols == "<failed>")
        GTEST_SKIP() << "nm is not available";
    std::set<std::string> vNames;
    std::istringstream xLines(sSymbols);
    for (std::string sLine; std::getline(xLines, sLine);) {
        const size_t n = sLine.rfind(' ');
        const std::string sName = n == std::string::npos ? sLine : sLine.substr(n + 1);
        // Sanitizer builds add their own runtime hooks; they are not ours.
        if (sName.rfind("__asan", 0) == 0 || sName.rfind("__ubsan", 0) == 0 ||
            sName.rfind("__sanitizer", 0) == 0)
            continue;
        vNames.insert(sName);
    }
    EXPECT_EQ(vNames, (std::set<std::string>{"idx_open", "idx_save", "idx_close", "idx_index", "idx_discard",
                                             "idx_id_of", "idx_path_of", "idx_time_of", "idx_count_of",
                                             "idx_get_modify", "idx_adjust_cache", "idx_query",
                                             "idx_enum_path", "idx_paths_of", "idx_read_ahead",
                                             "idx_get_meta", "idx_set_meta", "_get_err_msg"}));
    const std::string sNeeded = tarnel_test::commandOutput("ldd '" + sLib + "' 2>/dev/null");
    if (sNeeded != "<failed>") {
        EXPECT_EQ(sNeeded.find("Qt"), std::string::npos) << sNeeded;
        EXPECT_NE(sNeeded.find("libsqlite3"), std::string::npos) << sNeeded;
    }
}
