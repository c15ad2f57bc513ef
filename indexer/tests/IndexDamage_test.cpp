// Damaged and foreign index files: opening refuses them with a message and leaves their
// bytes as they were; a file damaged inside its pages fails its operations, never crashes.
#include "IndexApi_p.h"

#include "testsupport/ReadonlyMount.h"
#include "testsupport/TempDir.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using tarnel_test::TempDir;

namespace {
// A saved index of a few hundred entries, large enough to span many pages.
std::string makeIndex(const TempDir& xDir, const char* pszName)
{
    const std::string s = xDir.file(pszName);
    EXPECT_TRUE(tarnel_test::writeFileBytes(s, ""));
    idx_db* p = api().idx_open(s.c_str(), false);
    EXPECT_TRUE(p);
    for (int i = 0; i < 400; ++i) {
        const int n = api().idx_id_of(p, (std::to_string(i) + "|").c_str(), true);
        std::string sWords;
        for (int j = 0; j < 50; ++j)
            sWords += "W" + std::to_string((i * 7 + j) % 300) + "|";
        EXPECT_EQ(api().idx_index(p, n, sWords.c_str(), "|"), 50);
    }
    EXPECT_TRUE(api().idx_save(p));
    EXPECT_TRUE(api().idx_close(p));
    return s;
}

// Runs SQL on a file with SQLite directly.
void runSql(const std::string& sPath, const char* pszSql)
{
    sqlite3* p = nullptr;
    ASSERT_EQ(sqlite3_open(sPath.c_str(), &p), SQLITE_OK);
    char* pszErr = nullptr;
    EXPECT_EQ(sqlite3_exec(p, pszSql, nullptr, nullptr, &pszErr), SQLITE_OK) << (pszErr ? pszErr : "");
    sqlite3_free(pszErr);
    sqlite3_close(p);
}

// A process that changes the index and is killed before it saves. Its change outgrows the
// page cache, so that SQLite writes part of it into the file, its journal made ready to
// roll it back (a hot journal, as a kill during a commit leaves too). True when the child
// died by the signal with such a journal beside the file.
bool killWhileWriting(const std::string& sPath)
{
    const pid_t nPid = ::fork();
    if (nPid == 0) {
        idx_db* p = api().idx_open(sPath.c_str(), false);
        (void)api().idx_adjust_cache(p, 0, 0);
        for (int i = 0; p && i < 400; ++i)
            (void)api().idx_index(p, api().idx_id_of(p, (std::to_string(i) + "|").c_str(), true), "CUTWORD|",
                                  "|");
        (void)api().idx_set_meta(p, "reflects", "cut");
        const std::string sLong(200, 'x');
        for (int i = 0; p && i < 15000; ++i)
            (void)api().idx_id_of(p, ("cut/" + std::to_string(i) + sLong).c_str(), true);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int nStatus = 0;
    const bool bKilled = nPid > 0 && ::waitpid(nPid, &nStatus, 0) == nPid && WIFSIGNALED(nStatus) &&
                         WTERMSIG(nStatus) == SIGKILL;
    const std::string sJournal = tarnel_test::readFileBytes(sPath + "-journal");
    return bKilled && !sJournal.empty() && sJournal[0] != 0;
}

class IndexDamage : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(api().ok()); }
    TempDir m_xDir;
};
} // namespace

TEST_F(IndexDamage, OpeningRefusesFilesThatAreNotSoundIndexes)
{
    const std::string sGood = tarnel_test::readFileBytes(makeIndex(m_xDir, "good.dbindex"));
    ASSERT_GT(sGood.size(), 8192u);

    std::string sOther = m_xDir.file("other.db");
    runSql(sOther, "CREATE TABLE notes(x TEXT); INSERT INTO notes VALUES('hello');");
    std::string sExtra = m_xDir.file("extra.dbindex");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sExtra, sGood));
    runSql(sExtra, "CREATE TABLE idx_more(x);");
    std::string sTrigger = m_xDir.file("trigger.dbindex");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sTrigger, sGood));
    runSql(sTrigger, "CREATE TRIGGER t AFTER INSERT ON idx_paths BEGIN DELETE FROM idx_meta; END;");
    std::string sVersion = m_xDir.file("version.dbindex");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sVersion, sGood));
    runSql(sVersion, "UPDATE idx_meta SET value='2' WHERE key='version';");

    const struct
    {
        const char* pszName;
        std::string sBytes; // empty: the file made above
        const char* pszMessage;
    } vCases[] = {
        {"garbage.dbindex", std::string(5000, '\x5a'), "not an index"},
        {"header.dbindex", sGood.substr(0, 50), "not an index"},
        {"half.dbindex", sGood.substr(0, sGood.size() / 2), "damaged"},
        {"cut.dbindex", sGood.substr(0, sGood.size() - 4096), "damaged"},
        {"other.db", "", "not an index"},
        {"extra.dbindex", "", "not an index"},
        {"trigger.dbindex", "", "not an index"},
        {"version.dbindex", "", "unsupported index version"},
    };
    for (const auto& c : vCases) {
        const std::string s = m_xDir.file(c.pszName);
        if (!c.sBytes.empty()) {
            ASSERT_TRUE(tarnel_test::writeFileBytes(s, c.sBytes));
        }
        const std::string sBefore = tarnel_test::readFileBytes(s);
        for (const bool bReadOnly : {true, false}) {
            SCOPED_TRACE(std::string(c.pszName) + (bReadOnly ? " read-only" : " writable"));
            EXPECT_EQ(api().idx_open(s.c_str(), bReadOnly), nullptr);
            EXPECT_NE(api().err().find(c.pszMessage), std::string::npos) << api().err();
            EXPECT_EQ(tarnel_test::readFileBytes(s), sBefore);
        }
    }
}

// Bytes overwritten inside the word pages: whatever SQLite still reads comes back, the
// rest fails with a message; nothing crashes and the handle stays usable.
TEST_F(IndexDamage, DamageInsideThePagesFailsOperationsSoftly)
{
    const std::string s = makeIndex(m_xDir, "pages.dbindex");
    std::string sBytes = tarnel_test::readFileBytes(s);
    for (size_t i = sBytes.size() / 3; i < sBytes.size(); i += 997)
        sBytes[i] = char(~sBytes[i]);
    ASSERT_TRUE(tarnel_test::writeFileBytes(s, sBytes));

    idx_db* p = api().idx_open(s.c_str(), false);
    if (!p) {
        EXPECT_NE(api().err(), "");
        return;
    }
    int nFailed = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string sWord = "W" + std::to_string(i);
        const char* psz = api().idx_query(p, sWord.c_str(), "|");
        ASSERT_NE(psz, nullptr);
        nFailed += *psz ? 0 : 1;
    }
    for (int i = 0; i < 50; ++i) {
        const int n = api().idx_id_of(p, (std::to_string(i) + "|").c_str(), true);
        if (n > 0)
            (void)api().idx_index(p, n, "NEW|WORDS|", "|");
    }
    (void)api().idx_save(p);
    EXPECT_TRUE(api().idx_close(p));
    SUCCEED() << nFailed << " queries found nothing";
}

// A damaged file with path ids beyond an int: reading ahead ends at the last id it can
// answer instead of answering a wrapped id again and again; searches still find their rows.
TEST_F(IndexDamage, ReadingAheadEndsBeforeIdsBeyondAnInt)
{
    const std::string s = makeIndex(m_xDir, "ids.dbindex");
    int nLastId = 0;
    std::string sWord;
    {
        idx_db* p = api().idx_open(s.c_str(), true);
        ASSERT_TRUE(p) << api().err();
        nLastId = api().idx_id_of(p, "399|", false);
        sWord = api().idx_query(p, "W7", "|");
        EXPECT_TRUE(api().idx_close(p));
    }
    ASSERT_GT(nLastId, 0);
    ASSERT_NE(sWord, "");
    runSql(s, "INSERT INTO idx_paths(id, path) VALUES(4294967297, 'wrapped|'), (2147483648, 'over|'),"
              " (-5, 'negative|');");
    idx_db* p = api().idx_open(s.c_str(), true);
    ASSERT_TRUE(p) << api().err();
    std::vector<int> vAnswers;
    for (int nAfter = 0, n; vAnswers.size() < 100 && (n = api().idx_read_ahead(p, nAfter, 64, 64 << 20)) != 0;
         nAfter = n)
        vAnswers.push_back(n);
    ASSERT_FALSE(vAnswers.empty());
    EXPECT_LT(vAnswers.size(), 100u);
    EXPECT_EQ(vAnswers.back(), nLastId);
    EXPECT_TRUE(std::is_sorted(vAnswers.begin(), vAnswers.end()));
    EXPECT_EQ(api().idx_read_ahead(p, nLastId, 64, 64 << 20), 0);
    EXPECT_EQ(api().idx_query(p, "W7", "|"), sWord);
    EXPECT_TRUE(api().idx_close(p));
}

namespace {
// Reads the paths ahead to their end (or the bound) in steps of 64.
void readAllAhead(idx_db* p, int64_t nMaxBytes)
{
    for (int nAfter = 0, n, nSteps = 0;
         nSteps < 1000 && (n = api().idx_read_ahead(p, nAfter, 64, nMaxBytes)) > 0; ++nSteps)
        nAfter = n;
}

// The batch look-up of the ids against the single look-ups of the same handle.
void expectPathsAsStored(idx_db* p, const std::vector<int>& vIds)
{
    struct _CSeen
    {
        std::vector<std::tuple<int, std::string, int64_t>> v;
    } xSeen;
    const auto fn = [](int nId, const char* psz, int64_t t, void* pUser) {
        static_cast<_CSeen*>(pUser)->v.emplace_back(nId, psz, t);
        return true;
    };
    ASSERT_EQ(api().idx_paths_of(p, vIds.data(), int(vIds.size()), fn, &xSeen), int(vIds.size()));
    for (size_t i = 0; i < vIds.size(); ++i) {
        SCOPED_TRACE(vIds[i]);
        EXPECT_EQ(std::get<0>(xSeen.v[i]), vIds[i]);
        EXPECT_EQ(std::get<1>(xSeen.v[i]), api().idx_path_of(p, vIds[i]));
        EXPECT_EQ(std::get<2>(xSeen.v[i]), api().idx_time_of(p, vIds[i]));
    }
}
} // namespace

// Paths read ahead are answered from memory afterwards, and the answers follow the file
// whatever changes it: another connection rewriting rows (a file changed under the
// handle), a change of the handle itself (new times, a new id, one dropped unsaved), a
// bound that keeps only the first paths, and ids beyond the kept ones or unknown.
TEST_F(IndexDamage, PathsReadAheadAnswerAsTheFileDoesWhateverChangesIt)
{
    const std::string s = makeIndex(m_xDir, "kept.dbindex");
    std::vector<int> vIds;
    for (int i = 400; i >= -2; i -= 3)
        vIds.push_back(i);
    std::vector<int> vAscending(vIds.rbegin(), vIds.rend());
    vAscending.insert(vAscending.end(), {401, 401, 5000});

    // Read-only, rewritten by another connection between the look-ups.
    {
        idx_db* p = api().idx_open(s.c_str(), true);
        ASSERT_TRUE(p) << api().err();
        readAllAhead(p, 64 << 20);
        expectPathsAsStored(p, vIds);
        expectPathsAsStored(p, vAscending);
        runSql(s, "UPDATE idx_paths SET path = 'moved ' || path, time = 77 WHERE id % 2 = 0;");
        expectPathsAsStored(p, vIds);
        expectPathsAsStored(p, vAscending);
        EXPECT_EQ(std::string(api().idx_path_of(p, 10)).rfind("moved ", 0), 0u);
        // Read ahead again after the change: what it keeps is the new text.
        readAllAhead(p, 64 << 20);
        expectPathsAsStored(p, vAscending);
        EXPECT_TRUE(api().idx_close(p));
    }
    // Writable: the handle's own changes, saved and dropped; nothing is kept while one is
    // pending (a later change of the same transaction would leave it stale).
    {
        idx_db* p = api().idx_open(s.c_str(), false);
        ASSERT_TRUE(p) << api().err();
        readAllAhead(p, 64 << 20);
        expectPathsAsStored(p, vAscending);
        ASSERT_EQ(api().idx_discard(p, 7), 0);
        expectPathsAsStored(p, vAscending);
        readAllAhead(p, 64 << 20);
        ASSERT_EQ(api().idx_discard(p, 10), 0);
        expectPathsAsStored(p, vAscending);
        const int nNew = api().idx_id_of(p, "new|", true);
        ASSERT_GT(nNew, 400);
        vAscending.push_back(nNew);
        expectPathsAsStored(p, vAscending);
        ASSERT_TRUE(api().idx_save(p));
        readAllAhead(p, 64 << 20);
        expectPathsAsStored(p, vAscending);
        EXPECT_EQ(std::string(api().idx_path_of(p, nNew)), "new|");
        EXPECT_EQ(api().idx_time_of(p, 7), 0);
        ASSERT_EQ(api().idx_discard(p, 13), 0);
        expectPathsAsStored(p, vAscending);
        EXPECT_TRUE(api().idx_close(p)); // the discard of 13 is dropped
    }
    // A bound that keeps only the first paths (long ones, so that the memory reaches the
    // bound within a step while the page cache is still below it).
    {
        const std::string sLong = m_xDir.file("long.dbindex");
        ASSERT_TRUE(tarnel_test::writeFileBytes(sLong, ""));
        idx_db* p = api().idx_open(sLong.c_str(), false);
        ASSERT_TRUE(p) << api().err();
        std::vector<int> vLong;
        for (int i = 0; i < 300; ++i)
            vLong.push_back(
                api().idx_id_of(p, (std::to_string(i) + "|" + std::string(1000, 'x')).c_str(), true));
        ASSERT_TRUE(api().idx_save(p));
        ASSERT_TRUE(api().idx_close(p));
        p = api().idx_open(sLong.c_str(), true);
        ASSERT_TRUE(p) << api().err();
        readAllAhead(p, 64 << 10);
        vLong.push_back(301);
        expectPathsAsStored(p, vLong);
        std::reverse(vLong.begin(), vLong.end());
        expectPathsAsStored(p, vLong);
        EXPECT_TRUE(api().idx_close(p));
    }
}

TEST_F(IndexDamage, AFileWithoutWriteAccessOpensOnlyReadOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    const std::string s = makeIndex(m_xDir, "locked.dbindex");
    ASSERT_EQ(::chmod(s.c_str(), 0444), 0);
    EXPECT_EQ(api().idx_open(s.c_str(), false), nullptr);
    EXPECT_NE(api().err().find("no write access"), std::string::npos) << api().err();
    idx_db* p = api().idx_open(s.c_str(), true);
    EXPECT_TRUE(p);
    EXPECT_TRUE(api().idx_close(p));
}

// A writer killed before its save leaves its journal: the next open, read-only as a search
// opens the index or writable, rolls the cut change back and holds what the last save
// held. Where the journal cannot be rolled back (a read-only file system), the open fails
// with a message about the journal, not one that blames the file, and leaves both as they
// are.
TEST_F(IndexDamage, AWriteCutShortByAKillIsRolledBackAtTheNextOpen)
{
    const std::string sSaved = tarnel_test::readFileBytes(makeIndex(m_xDir, "saved.dbindex"));
    for (const bool bReadOnly : {true, false}) {
        SCOPED_TRACE(bReadOnly ? "read-only" : "writable");
        const std::string s = m_xDir.file("cut.dbindex");
        ASSERT_TRUE(tarnel_test::writeFileBytes(s, sSaved));
        ASSERT_TRUE(killWhileWriting(s));
        ASSERT_NE(tarnel_test::readFileBytes(s), sSaved);
        idx_db* p = api().idx_open(s.c_str(), bReadOnly);
        ASSERT_TRUE(p) << api().err();
        EXPECT_STREQ(api().idx_query(p, "CUTWORD", "|"), "");
        EXPECT_STRNE(api().idx_query(p, "W7", "|"), "");
        EXPECT_STREQ(api().idx_get_meta(p, "reflects"), "");
        EXPECT_TRUE(api().idx_close(p));
        EXPECT_NE(::access((s + "-journal").c_str(), F_OK), 0);
        EXPECT_EQ(tarnel_test::readFileBytes(s), sSaved);
    }

    const std::string sFolder = m_xDir.file("ro");
    ASSERT_EQ(::mkdir(sFolder.c_str(), 0700), 0);
    tarnel_test::ReadonlyMount xMount(sFolder);
    if (!xMount.ok())
        GTEST_SKIP() << "no right to mount a read-only file system";
    const std::string s = sFolder + "/cut.dbindex";
    ASSERT_TRUE(tarnel_test::writeFileBytes(s, sSaved));
    ASSERT_TRUE(killWhileWriting(s));
    const std::string sJournal = tarnel_test::readFileBytes(s + "-journal");
    ASSERT_FALSE(sJournal.empty());
    const std::string sCut = tarnel_test::readFileBytes(s);
    ASSERT_TRUE(xMount.readonly());
    for (const bool bReadOnly : {true, false}) {
        SCOPED_TRACE(bReadOnly ? "read-only" : "writable");
        EXPECT_EQ(api().idx_open(s.c_str(), bReadOnly), nullptr);
        EXPECT_NE(api().err().find(bReadOnly ? "journal" : "no write access"), std::string::npos)
            << api().err();
        EXPECT_EQ(api().err().find("not an index"), std::string::npos) << api().err();
        EXPECT_EQ(tarnel_test::readFileBytes(s), sCut);
        EXPECT_EQ(tarnel_test::readFileBytes(s + "-journal"), sJournal);
    }
}
