// The index file over SQLite FTS5: opening and checking, the transaction of changes, path
// ids, words and queries.
#include "indexer/IndexFile.h"

#include "indexer/Fts5Words.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>

namespace tarnel_index {
namespace {
thread_local std::string t_sLastError;
thread_local bool t_bHasError = false;

const char kFormat[] = "tarnel-index";
const char kVersion[] = "1";

// The schema of a new index; docs/index-format.md describes it.
const char kSchema[] =
    "CREATE TABLE idx_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE idx_paths(id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE,"
    " time INTEGER NOT NULL DEFAULT 0, count INTEGER NOT NULL DEFAULT 0);"
    "CREATE VIRTUAL TABLE idx_words USING fts5(body, tokenize='idx_words', detail=full);"
    "INSERT INTO idx_meta VALUES('format','tarnel-index'),('version','1');"
    // Words of up to 8 MiB wait in memory before FTS5 writes a segment: fewer, larger
    // segments to merge while a whole database is indexed in one transaction.
    "INSERT INTO idx_words(idx_words, rank) VALUES('hashsize', 8388608);";

const char* const kStmtSql[] = {
    "SELECT id FROM idx_paths WHERE path=?1",
    "INSERT INTO idx_paths(path) VALUES(?1)",
    "SELECT path FROM idx_paths WHERE id=?1",
    "SELECT time, count FROM idx_paths WHERE id=?1",
    "UPDATE idx_paths SET time=?2, count=?3 WHERE id=?1",
    "DELETE FROM idx_words WHERE rowid=?1",
    "INSERT INTO idx_words(rowid, body) VALUES(?1, ?2)",
    "SELECT idx_answer(idx_words, ?2) FROM idx_words WHERE idx_words MATCH ?1 LIMIT 1",
    "DELETE FROM idx_paths WHERE id=?1",
    "SELECT path, time FROM idx_paths WHERE id=?1",
    "SELECT id, path, time FROM idx_paths WHERE id BETWEEN ?1 AND ?2 AND idx_wanted(id) ORDER BY id",
    "SELECT count(*) FROM idx_paths WHERE count > 0",
    // The rows' own columns: the walk reads the table's pages, not those of the index on
    // path, and the paths and times it keeps.
    // Only the ids the interface can name: a damaged file's id beyond them is never
    // answered, so the next call cannot start over before it. One lower bound (the caller's
    // id, at least 0): with a second one SQLite seeks to the other and passes over every
    // row before the caller's, so that each step of a walk costs the steps before it.
    "SELECT id, count, path, time FROM idx_paths WHERE id > ?1 AND id <= 2147483647 ORDER BY id LIMIT ?2",
    "PRAGMA data_version",
    "SELECT value FROM idx_meta WHERE key=?1",
    "INSERT OR REPLACE INTO idx_meta(key, value) VALUES(?1, ?2)",
};

// A change that wrote fewer rows than this is never merged at its commit.
constexpr int kBulkRows = 256;

// Resets a statement (and its bindings) when the scope ends.
class _CReset
{
public:
    explicit _CReset(sqlite3_stmt* p) : m_p(p) {}
    ~_CReset()
    {
        sqlite3_reset(m_p);
        sqlite3_clear_bindings(m_p);
    }
    _CReset(const _CReset&) = delete;
    _CReset& operator=(const _CReset&) = delete;

private:
    sqlite3_stmt* m_p;
};

// A read transaction for the scope when none is open (and a connection is given): what is
// read in it comes from one state of the file, and the file's lock is taken once.
class _CReadScope
{
public:
    explicit _CReadScope(sqlite3* p)
        : m_p(p && sqlite3_get_autocommit(p) != 0 &&
                      sqlite3_exec(p, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
                  ? p
                  : nullptr)
    {
    }
    ~_CReadScope()
    {
        if (m_p)
            sqlite3_exec(m_p, "COMMIT", nullptr, nullptr, nullptr);
    }
    _CReadScope(const _CReadScope&) = delete;
    _CReadScope& operator=(const _CReadScope&) = delete;

private:
    sqlite3* m_p;
};

// Closes a connection that did not make it into an _CIndexFile.
struct _CCloseDb
{
    void operator()(sqlite3* p) const { sqlite3_close_v2(p); }
};
using _TDbPtr = std::unique_ptr<sqlite3, _CCloseDb>;

// (type, name, sql) of every schema object; sql only for the objects we declare ourselves,
// since the layout of FTS5's own tables may differ between SQLite versions.
using _TSchemaRow = std::tuple<std::string, std::string, std::string>;

bool readSchema(sqlite3* pDb, std::set<_TSchemaRow>& vRows)
{
    sqlite3_stmt* p = nullptr;
    if (sqlite3_prepare_v2(pDb, "SELECT type, name, sql FROM sqlite_master", -1, &p, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(p)) == SQLITE_ROW) {
        auto text = [p](int i) {
            const unsigned char* psz = sqlite3_column_text(p, i);
            return std::string(psz ? reinterpret_cast<const char*>(psz) : "");
        };
        const std::string sName = text(1);
        const bool bOwn = sName == "idx_meta" || sName == "idx_paths" || sName == "idx_words";
        vRows.insert({text(0), sName, bOwn ? text(2) : std::string()});
    }
    sqlite3_finalize(p);
    return rc == SQLITE_DONE;
}

// The schema a new index has, made once in memory.
const std::set<_TSchemaRow>& expectedSchema()
{
    static const std::set<_TSchemaRow> s_vRows = [] {
        std::set<_TSchemaRow> v;
        sqlite3* p = nullptr;
        if (sqlite3_open_v2(":memory:", &p, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            registerWordExtensions(p) && sqlite3_exec(p, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK)
            (void)readSchema(p, v);
        sqlite3_close_v2(p);
        return v;
    }();
    return s_vRows;
}

std::string metaValue(sqlite3* pDb, const char* pszKey)
{
    sqlite3_stmt* p = nullptr;
    std::string s;
    if (sqlite3_prepare_v2(pDb, "SELECT value FROM idx_meta WHERE key=?1", -1, &p, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(p, 1, pszKey, -1, SQLITE_STATIC);
        if (sqlite3_step(p) == SQLITE_ROW && sqlite3_column_text(p, 0))
            s = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
    }
    sqlite3_finalize(p);
    return s;
}

int64_t pragmaValue(sqlite3* pDb, const char* pszSql)
{
    sqlite3_stmt* p = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(pDb, pszSql, -1, &p, nullptr) == SQLITE_OK && sqlite3_step(p) == SQLITE_ROW)
        n = sqlite3_column_int64(p, 0);
    sqlite3_finalize(p);
    return n;
}

// Hardening against a file that is not ours: no triggers, views or untrusted functions.
void restrictConnection(sqlite3* pDb)
{
    sqlite3_db_config(pDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(pDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(pDb, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(pDb, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_extended_result_codes(pDb, 1);
}

std::string dbError(sqlite3* pDb, const char* pszWhat)
{
    return std::string(pszWhat) + ": " + (pDb ? sqlite3_errmsg(pDb) : "out of memory");
}

// Calls back for each id with the path and time fnRow(i) gives for its place, until the
// callback returns false; the number of calls made.
template <typename F>
int callBackEach(const int* pIds, int nCount, idx_enum_cb fnCallback, void* pUser, F&& fnRow)
{
    int nCalls = 0;
    for (int i = 0; i < nCount; ++i) {
        ++nCalls;
        const std::pair<const char*, int64_t> x = fnRow(size_t(i));
        if (!fnCallback(pIds[i], x.first, x.second, pUser))
            break;
    }
    return nCalls;
}

// The error of a file whose cut write cannot be rolled back: the file is not to blame.
std::string cutWriteError(const char* pszPath)
{
    return std::string("idx_open: a write cut short left its journal beside the index, and it cannot be "
                       "rolled back here (no write access): ") +
           pszPath;
}

// Whether the first read of a read-only connection meets a journal that only a writer can
// roll back (SQLite's own test of a hot journal, which takes the file's locks).
bool hasHotJournal(sqlite3* pDb)
{
    sqlite3_stmt* p = nullptr;
    const int rc = sqlite3_prepare_v2(pDb, "SELECT count(*) FROM sqlite_master", -1, &p, nullptr);
    if (rc == SQLITE_OK)
        (void)sqlite3_step(p);
    sqlite3_finalize(p);
    return sqlite3_extended_errcode(pDb) == SQLITE_READONLY_ROLLBACK;
}

// Plays back the journal of a cut write on a writable connection, which gives the file the
// state of its last save; false (last error set) where the file or its folder may not be
// written. Nothing else of the file is read or written.
bool rollBackCutWrite(const char* pszPath)
{
    sqlite3* pRaw = nullptr;
    const int rc = sqlite3_open_v2(pszPath, &pRaw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    _TDbPtr pDb(pRaw);
    const std::string sWhat = cutWriteError(pszPath);
    if (rc != SQLITE_OK || sqlite3_db_readonly(pDb.get(), "main") == 1) {
        setLastError(sWhat);
        return false;
    }
    restrictConnection(pDb.get());
    sqlite3_stmt* p = nullptr;
    bool bOk =
        sqlite3_prepare_v2(pDb.get(), "SELECT count(*) FROM sqlite_master", -1, &p, nullptr) == SQLITE_OK &&
        sqlite3_step(p) == SQLITE_ROW;
    sqlite3_finalize(p);
    if (!bOk)
        setLastError(sqlite3_extended_errcode(pDb.get()) == SQLITE_READONLY_ROLLBACK ||
                             (sqlite3_extended_errcode(pDb.get()) & 0xff) == SQLITE_IOERR
                         ? sWhat
                         : dbError(pDb.get(), "idx_open: damaged or not an index file"));
    return bOk;
}

} // namespace

void setLastError(const std::string& sText)
{
    t_sLastError = sText;
    t_bHasError = true;
}

const char* lastError()
{
    return t_bHasError ? t_sLastError.c_str() : nullptr;
}

_CIndexFile::_CIndexFile(sqlite3* pDb, bool bReadOnly) : m_pDb(pDb), m_bReadOnly(bReadOnly) {}

_CIndexFile::~_CIndexFile()
{
    if (m_bInTransaction)
        (void)sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* p : m_vStmts)
        sqlite3_finalize(p);
    sqlite3_close_v2(m_pDb);
}

std::unique_ptr<_CIndexFile> _CIndexFile::open(const char* pszPath, bool bReadOnly, bool bJournalRolledBack)
{
    if (!pszPath || !*pszPath) {
        setLastError("idx_open: no file name");
        return nullptr;
    }
    struct stat xStat;
    if (::stat(pszPath, &xStat) != 0 || !S_ISREG(xStat.st_mode)) {
        setLastError(std::string("idx_open: not a regular file: ") + pszPath);
        return nullptr;
    }
    const bool bEmpty = xStat.st_size == 0;
    // An empty file opened read-only is an empty index held in memory: nothing to read
    // and nothing may be written.
    sqlite3* pRaw = nullptr;
    const int nFlags = (bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc =
        (bEmpty && bReadOnly)
            ? sqlite3_open_v2(":memory:", &pRaw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            : sqlite3_open_v2(pszPath, &pRaw, nFlags, nullptr);
    _TDbPtr pDb(pRaw);
    if (rc != SQLITE_OK) {
        setLastError(dbError(pDb.get(), "idx_open"));
        return nullptr;
    }
    if (!bReadOnly && sqlite3_db_readonly(pDb.get(), "main") == 1) {
        setLastError(std::string("idx_open: no write access: ") + pszPath);
        return nullptr;
    }
    restrictConnection(pDb.get());
    if (!registerWordExtensions(pDb.get())) {
        setLastError("idx_open: the SQLite library has no FTS5");
        return nullptr;
    }
    // A read-only connection cannot roll back what a write cut short (a process killed
    // while a change was pending) left in the journal beside the file: the file is sound,
    // but nothing of it can be read until the journal is played back. That is done once, on
    // a connection of its own, and the file opened again.
    if (bReadOnly && !bEmpty && !bJournalRolledBack && hasHotJournal(pDb.get())) {
        pDb.reset();
        if (!rollBackCutWrite(pszPath))
            return nullptr;
        return open(pszPath, bReadOnly, true);
    }
    std::unique_ptr<_CIndexFile> p(new _CIndexFile(pDb.release(), bReadOnly));
    if (bEmpty) {
        // A new index: the schema goes into the transaction, so the file stays empty
        // unless the index is saved.
        const bool bOk = bReadOnly ? p->exec(kSchema) : (p->beginChange(true) && p->exec(kSchema));
        if (!bOk)
            return nullptr;
    } else {
        std::set<_TSchemaRow> vRows;
        if (!readSchema(p->m_pDb, vRows)) {
            setLastError(sqlite3_extended_errcode(p->m_pDb) == SQLITE_READONLY_ROLLBACK
                             ? cutWriteError(pszPath)
                             : dbError(p->m_pDb, "idx_open: damaged or not an index file"));
            return nullptr;
        }
        if (vRows != expectedSchema() || metaValue(p->m_pDb, "format") != kFormat) {
            setLastError(std::string("idx_open: not an index file: ") + pszPath);
            return nullptr;
        }
        if (metaValue(p->m_pDb, "version") != kVersion) {
            setLastError(std::string("idx_open: unsupported index version: ") + pszPath);
            return nullptr;
        }
        // A file shorter than its pages was cut off.
        const int64_t nPages = pragmaValue(p->m_pDb, "PRAGMA page_count");
        const int64_t nPageSize = pragmaValue(p->m_pDb, "PRAGMA page_size");
        if (nPages < 1 || nPageSize < 1 || ::stat(pszPath, &xStat) != 0 ||
            nPages * nPageSize > xStat.st_size) {
            setLastError(std::string("idx_open: damaged index file (truncated): ") + pszPath);
            return nullptr;
        }
    }
    if (!p->prepare())
        return nullptr;
    return p;
}

void _CIndexFile::wantedFunction(sqlite3_context* pContext, int nArgs, sqlite3_value** pArgs)
{
    // Asked in ascending ids: the walk's place in the list only moves forward.
    _CWanted& x = static_cast<_CIndexFile*>(sqlite3_user_data(pContext))->m_xWanted;
    if (nArgs != 1 || !x.pIds) {
        sqlite3_result_int(pContext, 0);
        return;
    }
    const sqlite3_int64 nId = sqlite3_value_int64(pArgs[0]);
    while (x.iNext < x.nCount && x.pIds[x.iNext] < nId)
        ++x.iNext;
    sqlite3_result_int(pContext, x.iNext < x.nCount && x.pIds[x.iNext] == nId);
}

bool _CIndexFile::prepare()
{
    // The connection's own function, made before the statement that uses it.
    if (sqlite3_create_function_v2(m_pDb, "idx_wanted", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                                   wantedFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("idx_open");
    for (int i = 0; i < StmtCount; ++i)
        if (sqlite3_prepare_v3(m_pDb, kStmtSql[i], -1, SQLITE_PREPARE_PERSISTENT, &m_vStmts[i], nullptr) !=
            SQLITE_OK)
            return fail("idx_open: damaged index file");
    return true;
}

bool _CIndexFile::fail(const char* pszWhat) const
{
    setLastError(dbError(m_pDb, pszWhat));
    return false;
}

bool _CIndexFile::exec(const char* pszSql)
{
    char* pszErr = nullptr;
    if (sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, &pszErr) == SQLITE_OK)
        return true;
    setLastError(std::string("index: ") + (pszErr ? pszErr : sqlite3_errmsg(m_pDb)));
    sqlite3_free(pszErr);
    return false;
}

bool _CIndexFile::beginChange(bool bNewFile)
{
    if (m_bReadOnly) {
        setLastError("index: the index is open read-only");
        return false;
    }
    if (m_bInTransaction)
        return true;
    // The paths and times kept in memory are the committed ones: a change starts without them.
    clearPathMemory();
    if (!bNewFile) {
        if (!exec("BEGIN IMMEDIATE"))
            return false;
    } else {
        // A new file is made with incremental auto-vacuum, so that a commit can give back
        // the pages a merge freed (see mergeAfterBulkChange). The mode can only be chosen
        // before the file's first page is made, which BEGIN IMMEDIATE would make: the
        // transaction is begun deferred, and the pragma takes the write lock as it makes
        // that page, within the transaction.
        if (!exec("BEGIN"))
            return false;
        if (!exec("PRAGMA auto_vacuum=INCREMENTAL")) {
            (void)sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    m_bInTransaction = true;
    return true;
}

bool _CIndexFile::save()
{
    if (m_bReadOnly) {
        setLastError("idx_save: the index is open read-only");
        return false;
    }
    if (!m_bInTransaction)
        return true;
    mergeAfterBulkChange();
    const bool bOk = exec("COMMIT");
    // A failed commit that SQLite rolled back leaves no transaction (and nothing to save).
    m_bInTransaction = sqlite3_get_autocommit(m_pDb) == 0;
    if (bOk || !m_bInTransaction)
        m_bModified = false;
    if (!m_bInTransaction)
        m_nRowsWritten = 0;
    return bOk;
}

void _CIndexFile::mergeAfterBulkChange()
{
    // FTS5 writes a large change as big segments at its lowest level, beside the one-page
    // segments that single saves add later; its automatic merge then joins them all at
    // one of those later saves, which so pays for the whole bulk change (a database of
    // 10,000 notes: a save of 150-200 ms instead of 2 ms). A change that wrote most of
    // the index (a new index, a full update) merges its segments here instead, as part of
    // the long operation that caused them: the merged segment goes one level up, where the
    // small segments of later saves meet it only after many merges among themselves. The
    // merge costs about what writing the rows cost. Smaller changes leave the merging to
    // FTS5, which spreads it. The rows and every answer stay the same either way; a merge
    // that fails changes nothing and the commit goes on.
    // The merge writes its segment before it frees the pages of the segments it read, so
    // these are left free inside the file (a new index of 10,000 notes: about 4 MB). A file made with
    // incremental auto-vacuum gives them back at this commit, the pages after them moved into the gaps; in an
    // older file they stay free for the changes that follow.
    if (m_nRowsWritten < kBulkRows)
        return;
    int64_t nRows = 0;
    {
        sqlite3_stmt* p = stmt(StmtCountWordRows);
        _CReset x(p);
        if (sqlite3_step(p) == SQLITE_ROW)
            nRows = sqlite3_column_int64(p, 0);
    }
    if (int64_t(m_nRowsWritten) * 2 < nRows)
        return;
    if (sqlite3_exec(m_pDb, "INSERT INTO idx_words(idx_words) VALUES('optimize')", nullptr, nullptr,
                     nullptr) == SQLITE_OK)
        (void)sqlite3_exec(m_pDb, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
}

const char* _CIndexFile::meta(const char* pszKey)
{
    m_sMeta.clear();
    if (!pszKey)
        return m_sMeta.c_str();
    sqlite3_stmt* p = stmt(StmtGetMeta);
    _CReset x(p);
    sqlite3_bind_text(p, 1, pszKey, -1, SQLITE_STATIC);
    if (sqlite3_step(p) == SQLITE_ROW && sqlite3_column_text(p, 0))
        m_sMeta = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
    return m_sMeta.c_str();
}

bool _CIndexFile::setMeta(const char* pszKey, const char* pszValue)
{
    // The format and version name the file itself: they are the library's, never a caller's.
    if (!pszKey || !*pszKey || !pszValue || std::strcmp(pszKey, "format") == 0 ||
        std::strcmp(pszKey, "version") == 0) {
        setLastError("idx_set_meta: no key, no value or a key of the library");
        return false;
    }
    // The value is copied first: it may be the buffer the last idx_get_meta handed out,
    // which the look-up of the old value below fills anew.
    const std::string sValue = pszValue;
    pszValue = sValue.c_str();
    // The same value again is no change: nothing is begun, nothing written.
    if (const std::string sOld = meta(pszKey); !sOld.empty() && sOld == sValue)
        return true;
    if (!beginChange())
        return false;
    sqlite3_stmt* p = stmt(StmtSetMeta);
    _CReset x(p);
    sqlite3_bind_text(p, 1, pszKey, -1, SQLITE_STATIC);
    sqlite3_bind_text(p, 2, pszValue, -1, SQLITE_STATIC);
    if (sqlite3_step(p) != SQLITE_DONE)
        return fail("idx_set_meta");
    m_bModified = true;
    return true;
}

int _CIndexFile::idOf(const char* pszPath, bool bCreate)
{
    if (!pszPath || !*pszPath) {
        setLastError("idx_id_of: empty path");
        return -1;
    }
    {
        sqlite3_stmt* p = stmt(StmtIdOfPath);
        _CReset x(p);
        sqlite3_bind_text(p, 1, pszPath, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(p);
        if (rc == SQLITE_ROW)
            return sqlite3_column_int(p, 0);
        if (rc != SQLITE_DONE) {
            fail("idx_id_of");
            return -1;
        }
    }
    if (!bCreate) {
        setLastError("idx_id_of: no such path");
        return -1;
    }
    if (!beginChange())
        return -1;
    // No savepoint: FTS5 would write out its pending words at each one.
    sqlite3_stmt* p = stmt(StmtInsertPath);
    int64_t nId = -1;
    {
        _CReset x(p);
        sqlite3_bind_text(p, 1, pszPath, -1, SQLITE_STATIC);
        if (sqlite3_step(p) != SQLITE_DONE) {
            fail("idx_id_of");
            return -1;
        }
        nId = sqlite3_last_insert_rowid(m_pDb);
    }
    m_bModified = true;
    if (nId > INT_MAX) {
        sqlite3_stmt* pDel = stmt(StmtDeletePath);
        _CReset x(pDel);
        sqlite3_bind_int64(pDel, 1, nId);
        (void)sqlite3_step(pDel);
        setLastError("idx_id_of: no ids left");
        return -1;
    }
    return int(nId);
}

const char* _CIndexFile::pathOf(int nId)
{
    m_sPathOf.clear();
    sqlite3_stmt* p = stmt(StmtPathOfId);
    _CReset x(p);
    sqlite3_bind_int(p, 1, nId);
    if (sqlite3_step(p) == SQLITE_ROW && sqlite3_column_text(p, 0))
        m_sPathOf = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
    return m_sPathOf.c_str();
}

int64_t _CIndexFile::timeOf(int nId)
{
    sqlite3_stmt* p = stmt(StmtEntryOfId);
    _CReset x(p);
    sqlite3_bind_int(p, 1, nId);
    return sqlite3_step(p) == SQLITE_ROW ? sqlite3_column_int64(p, 0) : 0;
}

int _CIndexFile::countOf(int nId)
{
    sqlite3_stmt* p = stmt(StmtEntryOfId);
    _CReset x(p);
    sqlite3_bind_int(p, 1, nId);
    return sqlite3_step(p) == SQLITE_ROW ? sqlite3_column_int(p, 1) : -1;
}

int _CIndexFile::index(int nId, const char* pszTokens, const char* pszSep)
{
    if (!pszTokens || !pszSep || !*pszSep) {
        setLastError("idx_index: no words or no separator");
        return -1;
    }
    const int nOld = countOf(nId);
    if (nOld < 0) {
        setLastError("idx_index: no entry with this id");
        return -1;
    }
    std::string sBody;
    const int nWords = encodeWords(pszTokens, pszSep, sBody);
    if (!beginChange())
        return -1;
    m_bModified = true;
    // No savepoint here: FTS5 writes out its pending words at every savepoint, which would
    // undo the batching of a whole walk. A failure half way instead leaves the entry
    // without words and unstamped, so that it is indexed again.
    bool bOk = nOld == 0 || deleteWords(nId);
    if (bOk && nWords > 0) {
        sqlite3_stmt* p = stmt(StmtInsertWords);
        _CReset x(p);
        sqlite3_bind_int(p, 1, nId);
        sqlite3_bind_text(p, 2, sBody.data(), int(sBody.size()), SQLITE_STATIC);
        bOk = sqlite3_step(p) == SQLITE_DONE || fail("idx_index");
        if (bOk && ++m_nRowsWritten == kBulkRows) {
            // A change this large may turn out to be a bulk one: its first rows go out as a
            // segment of their own, so that its commit has at least two to merge (a lone
            // segment is never moved up from the lowest level; see mergeAfterBulkChange).
            // FTS5 writes out what is pending at a savepoint; the transaction goes on.
            (void)(exec("SAVEPOINT idx_bulk") && exec("RELEASE idx_bulk"));
        }
    }
    if (bOk)
        bOk = stamp(nId, int64_t(std::time(nullptr)), nWords);
    else
        (void)stamp(nId, 0, 0);
    return bOk ? nWords : -1;
}

int _CIndexFile::discard(int nId)
{
    const int nOld = countOf(nId);
    if (nOld < 0) {
        setLastError("idx_discard: no entry with this id");
        return -1;
    }
    if (!beginChange())
        return -1;
    m_bModified = true;
    const bool bOk = (nOld == 0 || deleteWords(nId)) && stamp(nId, 0, 0);
    return bOk ? 0 : -1;
}

bool _CIndexFile::deleteWords(int nId)
{
    sqlite3_stmt* p = stmt(StmtDeleteWords);
    _CReset x(p);
    sqlite3_bind_int(p, 1, nId);
    return sqlite3_step(p) == SQLITE_DONE || fail("index: removing words");
}

bool _CIndexFile::stamp(int nId, int64_t tTime, int nCount)
{
    sqlite3_stmt* p = stmt(StmtStamp);
    _CReset x(p);
    sqlite3_bind_int(p, 1, nId);
    sqlite3_bind_int64(p, 2, tTime);
    sqlite3_bind_int(p, 3, nCount);
    return sqlite3_step(p) == SQLITE_DONE || fail("index: stamping an entry");
}

bool _CIndexFile::adjustCache(int nEntries, int nPaths)
{
    if (nEntries < 0 || nPaths < 0) {
        setLastError("idx_adjust_cache: negative size");
        return false;
    }
    // Both sizes count towards one page cache, in KiB, between 2 MiB and 1 GiB.
    const int64_t nKiB = std::clamp<int64_t>(int64_t(nEntries) + nPaths, 2048, 1 << 20);
    return exec(("PRAGMA cache_size=-" + std::to_string(nKiB)).c_str());
}

const char* _CIndexFile::query(const char* pszWord, const char* pszSep)
{
    m_sQuery.clear();
    if (!pszWord || !pszSep) {
        setLastError("idx_query: no word or no separator");
        return m_sQuery.c_str();
    }
    // Cleaned as stored words are, and quoted as one phrase: no query syntax of its own.
    std::string sPhrase = "\"";
    for (const char* q = pszWord; *q; ++q) {
        const char c = (static_cast<unsigned char>(*q) < 0x20 || *q == kWordSep) ? ' ' : *q;
        sPhrase += c;
        if (c == '"')
            sPhrase += '"';
    }
    sPhrase += '"';
    if (sPhrase.size() == 2)
        return m_sQuery.c_str();
    sqlite3_stmt* p = stmt(StmtQuery);
    _CReset x(p);
    sqlite3_bind_text(p, 1, sPhrase.data(), int(sPhrase.size()), SQLITE_STATIC);
    sqlite3_bind_text(p, 2, pszSep, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(p);
    if (rc == SQLITE_ROW) {
        const char* psz = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
        m_sQuery.assign(psz ? psz : "", size_t(sqlite3_column_bytes(p, 0)));
    } else if (rc != SQLITE_DONE) {
        fail("idx_query");
    }
    return m_sQuery.c_str();
}

int _CIndexFile::enumPaths(idx_enum_cb fnCallback, void* pUser)
{
    if (!fnCallback) {
        setLastError("idx_enum_path: no callback");
        return -1;
    }
    // Read first, call back after: a callback may use the handle.
    std::vector<std::tuple<int, std::string, int64_t>> vRows;
    sqlite3_stmt* p = nullptr;
    if (sqlite3_prepare_v2(m_pDb, "SELECT id, path, time FROM idx_paths ORDER BY id", -1, &p, nullptr) !=
        SQLITE_OK) {
        fail("idx_enum_path");
        return -1;
    }
    int rc;
    while ((rc = sqlite3_step(p)) == SQLITE_ROW) {
        const unsigned char* psz = sqlite3_column_text(p, 1);
        vRows.emplace_back(sqlite3_column_int(p, 0), psz ? reinterpret_cast<const char*>(psz) : "",
                           sqlite3_column_int64(p, 2));
    }
    sqlite3_finalize(p);
    if (rc != SQLITE_DONE) {
        fail("idx_enum_path");
        return -1;
    }
    int nCalls = 0;
    for (const auto& x : vRows) {
        ++nCalls;
        if (!fnCallback(std::get<0>(x), std::get<1>(x).c_str(), std::get<2>(x), pUser))
            break;
    }
    return nCalls;
}

int _CIndexFile::pathsOf(const int* pIds, int nCount, idx_enum_cb fnCallback, void* pUser)
{
    if (!fnCallback || nCount < 0 || (nCount > 0 && !pIds)) {
        setLastError("idx_paths_of: no callback, no ids or a negative count");
        return -1;
    }
    // A memory that holds every id answers from its own bytes (a common word's hits would
    // otherwise be copied first). The memory's check answers for all of them at once.
    if (nCount > 0 && !m_xPathMemory.vStart.empty()) {
        const size_t nHeld = m_xPathMemory.vStart.size();
        if (std::all_of(pIds, pIds + nCount, [nHeld](int n) { return n >= 1 && size_t(n) <= nHeld; }) &&
            pathMemoryHolds())
            return callBackFromPathMemory(pIds, nCount, fnCallback, pUser);
    }
    // Read first, call back after: a callback may use the handle.
    _CPathRows vRows(static_cast<size_t>(nCount));
    const auto fnRead = [&] {
        if (!pathMemoryHolds())
            return readPathRows(pIds, nCount, vRows);
        // The ids the memory holds from there, the others (ids beyond it, unknown ones) from
        // the file in one read.
        const _CPathMemory& m = m_xPathMemory;
        // A path's length is where the next one starts, less its 0: the buffer is sized
        // once for all of them, and no text is read twice.
        const auto fnLength = [&m](size_t i) {
            const size_t nEnd = i + 1 < m.vStart.size() ? m.vStart[i + 1] : m.sBytes.size();
            return nEnd - m.vStart[i] - 1;
        };
        size_t nBytes = 0;
        for (int i = 0; i < nCount; ++i) {
            const int nId = pIds[i];
            if (nId >= 1 && size_t(nId) <= m.vStart.size())
                nBytes += fnLength(size_t(nId - 1)) + 1;
        }
        vRows.reserveBytes(nBytes);
        std::vector<int> vRest, vRestAt;
        for (int i = 0; i < nCount; ++i) {
            const int nId = pIds[i];
            if (nId >= 1 && size_t(nId) <= m.vStart.size()) {
                const size_t iAt = size_t(nId - 1);
                vRows.set(size_t(i), m.sBytes.data() + m.vStart[iAt], fnLength(iAt), m.vTime[iAt]);
            } else {
                vRest.push_back(nId);
                vRestAt.push_back(i);
            }
        }
        _CPathRows vFromFile(vRest.size());
        if (!vRest.empty() && !readPathRows(vRest.data(), int(vRest.size()), vFromFile))
            return false;
        for (size_t i = 0; i < vRest.size(); ++i)
            vRows.setFrom(size_t(vRestAt[i]), vFromFile, i);
        return true;
    };
    if (nCount > 0 && !m_xPathMemory.vStart.empty()) {
        // The memory's check and the rest in one read transaction: the answers of one call
        // come from one state of the file.
        _CReadScope xRead(m_pDb);
        if (!fnRead())
            return -1;
    } else if (!readPathRows(pIds, nCount, vRows)) {
        return -1;
    }
    return callBackEach(pIds, nCount, fnCallback, pUser,
                        [&vRows](size_t i) { return std::make_pair(vRows.path(i), vRows.time(i)); });
}

int _CIndexFile::callBackFromPathMemory(const int* pIds, int nCount, idx_enum_cb fnCallback, void* pUser)
{
    // A callback may use the handle: until the last of these calls ends the memory's bytes
    // stay where they are (a change or another connection's commit only has it answer no
    // more calls, and a read-ahead keeps nothing), so the paths handed out stay valid.
    struct _CReading
    {
        _CIndexFile& x;
        explicit _CReading(_CIndexFile& xFile) : x(xFile) { ++x.m_nPathMemoryReaders; }
        ~_CReading()
        {
            if (--x.m_nPathMemoryReaders == 0 && x.m_bPathMemoryGone)
                x.clearPathMemory();
        }
    } xReading(*this);
    const _CPathMemory& m = m_xPathMemory;
    return callBackEach(pIds, nCount, fnCallback, pUser, [&m, pIds](size_t i) {
        const size_t iAt = size_t(pIds[i] - 1);
        return std::make_pair(m.sBytes.data() + m.vStart[iAt], m.vTime[iAt]);
    });
}

bool _CIndexFile::readPathRows(const int* pIds, int nCount, _CPathRows& vRows)
{
    const bool bAscending = std::is_sorted(pIds, pIds + nCount);
    // A hit list of a common word covers much of its id range: one walk over the range is
    // cheaper than a tree look-up per id, as the rows between the hits are passed over
    // without their texts. Sparse or unordered lists look up each id.
    const int64_t nSpan = nCount ? int64_t(pIds[nCount - 1]) - pIds[0] + 1 : 0;
    int rc = SQLITE_DONE;
    if (bAscending && nCount >= 16 && nSpan <= 8 * int64_t(nCount)) {
        sqlite3_stmt* p = stmt(StmtPathsInRange);
        _CReset x(p);
        struct _CWalk
        {
            _CWanted& x;
            ~_CWalk() { x = _CWanted(); }
        } xWalk{m_xWanted};
        m_xWanted.pIds = pIds;
        m_xWanted.nCount = nCount;
        m_xWanted.iNext = 0;
        sqlite3_bind_int(p, 1, pIds[0]);
        sqlite3_bind_int(p, 2, pIds[nCount - 1]);
        int i = 0;
        while (i < nCount && (rc = sqlite3_step(p)) == SQLITE_ROW) {
            const int nId = sqlite3_column_int(p, 0);
            while (i < nCount && pIds[i] < nId)
                ++i; // ids the index does not hold keep their empty row
            if (i < nCount && pIds[i] == nId) {
                const char* const psz = reinterpret_cast<const char*>(sqlite3_column_text(p, 1));
                const int iFirst = i;
                vRows.set(size_t(i), psz ? psz : "", psz ? std::strlen(psz) : 0, sqlite3_column_int64(p, 2));
                for (++i; i < nCount && pIds[i] == nId; ++i)
                    vRows.setAs(size_t(i), size_t(iFirst));
            }
        }
        if (rc == SQLITE_ROW)
            rc = SQLITE_DONE; // stopped early: every id was answered
    } else {
        // One read transaction for all the look-ups: on its own each one would take and
        // drop the file lock and check the file again.
        _CReadScope xRead(nCount > 1 ? m_pDb : nullptr);
        sqlite3_stmt* p = stmt(StmtPathTimeOfId);
        for (int i = 0; i < nCount && rc == SQLITE_DONE; ++i) {
            _CReset x(p);
            sqlite3_bind_int(p, 1, pIds[i]);
            rc = sqlite3_step(p);
            if (rc == SQLITE_ROW) {
                const char* const psz = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
                vRows.set(size_t(i), psz ? psz : "", psz ? std::strlen(psz) : 0, sqlite3_column_int64(p, 1));
                rc = SQLITE_DONE;
            }
        }
        // Told before the transaction ends, whose own message would replace the error's.
        if (rc != SQLITE_DONE)
            return fail("idx_paths_of");
    }
    return rc == SQLITE_DONE || fail("idx_paths_of");
}

int64_t _CIndexFile::dataVersion()
{
    sqlite3_stmt* p = stmt(StmtDataVersion);
    _CReset x(p);
    return sqlite3_step(p) == SQLITE_ROW ? sqlite3_column_int64(p, 0) : -1;
}

bool _CIndexFile::pathMemoryHolds()
{
    if (m_xPathMemory.vStart.empty() || m_bPathMemoryGone)
        return false;
    const int64_t nVersion = dataVersion();
    if (nVersion >= 0 && nVersion == m_xPathMemory.nDataVersion)
        return true;
    clearPathMemory();
    return false;
}

void _CIndexFile::clearPathMemory()
{
    if (m_nPathMemoryReaders > 0) {
        m_bPathMemoryGone = true;
        return;
    }
    m_xPathMemory = _CPathMemory();
    m_bPathMemoryGone = false;
}

int _CIndexFile::readAhead(int nAfterId, int nMaxRows, int64_t nMaxBytes)
{
    if (nMaxRows < 1 || nMaxBytes < 0) {
        setLastError("idx_read_ahead: no rows or a negative size");
        return -1;
    }
    // The cache's use never passes its own size: a larger bound is capped at that size, or
    // the walk would read the whole table while evicting what it read.
    const int64_t nCacheSetting = pragmaValue(m_pDb, "PRAGMA cache_size");
    const int64_t nCacheBytes =
        nCacheSetting < 0 ? -nCacheSetting * 1024 : nCacheSetting * pragmaValue(m_pDb, "PRAGMA page_size");
    if (nCacheBytes > 0)
        nMaxBytes = std::min(nMaxBytes, nCacheBytes);
    auto fnCacheFull = [&] {
        int nUsed = 0, nHighest = 0;
        return sqlite3_db_status(m_pDb, SQLITE_DBSTATUS_CACHE_USED, &nUsed, &nHighest, 0) == SQLITE_OK &&
               nUsed >= nMaxBytes;
    };
    if (fnCacheFull())
        return 0;
    // The rows read are kept for pathsOf while they follow the ones kept, no change of
    // this handle is pending and another connection committed nothing since the first
    // (a memory another connection's commit left behind is dropped, and a walk from the
    // first id fills it again). The check and the rows in one read transaction.
    _CReadScope xRead(m_pDb);
    _CPathMemory& m = m_xPathMemory;
    const bool bChanging = m_bInTransaction;
    if (!bChanging && !pathMemoryHolds())
        m.nDataVersion = dataVersion();
    bool bKeep = !bChanging && m_nPathMemoryReaders == 0 && m.nDataVersion >= 0;
    sqlite3_stmt* p = stmt(StmtReadAhead);
    _CReset x(p);
    sqlite3_bind_int(p, 1, std::max(nAfterId, 0));
    sqlite3_bind_int(p, 2, nMaxRows);
    // Checked every so many rows: a leaf page holds tens of them.
    constexpr int kRowsPerCheck = 256;
    int nLast = 0, nRows = 0, rc;
    while ((rc = sqlite3_step(p)) == SQLITE_ROW) {
        nLast = int(sqlite3_column_int64(p, 0));
        if (bKeep) {
            // Kept while the ids follow each other from 1 and the memory stays within the
            // bound: from the first row that is neither on, no later id follows the kept
            // ones, and the file answers them.
            const char* psz = reinterpret_cast<const char*>(sqlite3_column_text(p, 2));
            const size_t nBytes = psz ? size_t(sqlite3_column_bytes(p, 2)) : 0;
            const size_t nAfter = m.bytes() + nBytes + 1 + sizeof(uint32_t) + sizeof(int64_t);
            if (psz && size_t(nLast) == m.vStart.size() + 1 && int64_t(nAfter) <= nMaxBytes &&
                m.sBytes.size() + nBytes < UINT32_MAX) {
                m.vStart.push_back(uint32_t(m.sBytes.size()));
                m.vTime.push_back(sqlite3_column_int64(p, 3));
                m.sBytes.append(psz, nBytes);
                m.sBytes.push_back(0);
            } else {
                bKeep = false;
            }
        }
        if (++nRows % kRowsPerCheck == 0 && fnCacheFull())
            break;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail("idx_read_ahead");
        return -1;
    }
    return nLast;
}

} // namespace tarnel_index
