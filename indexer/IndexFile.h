// One open index file: the SQLite database behind an idx_db handle (docs/index-format.md).
#pragma once

#include "indexer/index.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace tarnel_index {

// Every failing operation sets the calling thread's last error (lastError), which
// _get_err_msg hands out.
void setLastError(const std::string& sText);
const char* lastError();

class _CIndexFile
{
public:
    // Opens and checks the file; null with the last error set on failure. The file is not
    // written by opening, only by save(), except that the journal of a write cut short is
    // rolled back first, also for a read-only handle (bJournalRolledBack: that was done).
    static std::unique_ptr<_CIndexFile> open(const char* pszPath, bool bReadOnly,
                                             bool bJournalRolledBack = false);
    // Drops unsaved changes and closes the database.
    ~_CIndexFile();
    _CIndexFile(const _CIndexFile&) = delete;
    _CIndexFile& operator=(const _CIndexFile&) = delete;

    bool save();
    int index(int nId, const char* pszTokens, const char* pszSep);
    int discard(int nId);
    int idOf(const char* pszPath, bool bCreate);
    const char* pathOf(int nId);
    int64_t timeOf(int nId);
    int countOf(int nId);
    bool isModified() const { return m_bModified; }
    bool adjustCache(int nEntries, int nPaths);
    const char* query(const char* pszWord, const char* pszSep);
    int enumPaths(idx_enum_cb fnCallback, void* pUser);
    int pathsOf(const int* pIds, int nCount, idx_enum_cb fnCallback, void* pUser);
    int readAhead(int nAfterId, int nMaxRows, int64_t nMaxBytes);
    // A value of idx_meta (empty when the key is not there); setting one is a change.
    const char* meta(const char* pszKey);
    bool setMeta(const char* pszKey, const char* pszValue);

private:
    enum _TStmt {
        StmtIdOfPath,
        StmtInsertPath,
        StmtPathOfId,
        StmtEntryOfId,
        StmtStamp,
        StmtDeleteWords,
        StmtInsertWords,
        StmtQuery,
        StmtDeletePath,
        StmtPathTimeOfId,
        StmtPathsInRange,
        StmtCountWordRows,
        StmtReadAhead,
        StmtDataVersion,
        StmtGetMeta,
        StmtSetMeta,
        StmtCount
    };
    // The paths and times of a list of ids, the texts one after the other in one buffer (a
    // common word's hit list has tens of thousands): row i's path at path(i), its time
    // time(i); a row not set has the empty path and time 0.
    class _CPathRows
    {
    public:
        explicit _CPathRows(size_t nRows) : m_vRows(nRows, {0, 0}) { m_sBytes.push_back('\0'); }
        void set(size_t i, const char* pPath, size_t nBytes, int64_t tTime)
        {
            m_vRows[i] = {m_sBytes.size(), tTime};
            m_sBytes.append(pPath, nBytes);
            m_sBytes.push_back('\0');
        }
        // Room for nBytes of paths (each with its 0) besides those set.
        void reserveBytes(size_t nBytes) { m_sBytes.reserve(m_sBytes.size() + nBytes); }
        // Row i answers what row j answers.
        void setAs(size_t i, size_t j) { m_vRows[i] = m_vRows[j]; }
        // Row i answers what row j of x answers.
        void setFrom(size_t i, const _CPathRows& x, size_t j)
        {
            set(i, x.path(j), std::strlen(x.path(j)), x.time(j));
        }
        const char* path(size_t i) const { return m_sBytes.data() + m_vRows[i].first; }
        int64_t time(size_t i) const { return m_vRows[i].second; }

    private:
        std::string m_sBytes; // each path ending in a 0; the empty path first
        std::vector<std::pair<size_t, int64_t>> m_vRows;
    };

    _CIndexFile(sqlite3* pDb, bool bReadOnly);
    bool prepare();
    sqlite3_stmt* stmt(_TStmt n) const { return m_vStmts[n]; }
    // Runs SQL without results; false (last error set) on failure.
    bool exec(const char* pszSql);
    // Starts the write transaction at the first change; false on a read-only handle.
    // bNewFile: the transaction that makes an empty file an index (see open()).
    bool beginChange(bool bNewFile = false);
    // Sets the last error from the database's message with a prefix.
    bool fail(const char* pszWhat) const;
    bool deleteWords(int nId);
    bool stamp(int nId, int64_t tTime, int nCount);
    // Before the commit of a change that wrote the rows of at least half of the index:
    // merges its segments into one (see save()).
    void mergeAfterBulkChange();
    // The paths and times of the ids (vRows[i] for pIds[i]; an empty path and 0 for an id
    // the file does not hold), from the file; false (last error set) on failure.
    bool readPathRows(const int* pIds, int nCount, _CPathRows& vRows);
    // The file's data version (PRAGMA data_version, which moves when another connection
    // commits); -1 on failure.
    int64_t dataVersion();
    // True when the path memory holds paths and no other connection committed since it was
    // filled; otherwise it is emptied.
    bool pathMemoryHolds();
    // Empties the memory, or, while callbacks read it (see pathsOf), has it answer no more
    // calls and go once they end.
    void clearPathMemory();
    // pathsOf for ids the memory holds, each called back with its path in the memory.
    int callBackFromPathMemory(const int* pIds, int nCount, idx_enum_cb fnCallback, void* pUser);

    sqlite3* m_pDb = nullptr;
    bool m_bReadOnly = false;
    bool m_bInTransaction = false;
    bool m_bModified = false;
    int m_nRowsWritten = 0; // rows of idx_words written by the pending change
    sqlite3_stmt* m_vStmts[StmtCount] = {};
    // The ascending ids a walk over a range of paths answers, read by the walk's own SQL
    // function (so that the rows between them are passed over without their texts); null
    // outside such a walk.
    struct _CWanted
    {
        const int* pIds = nullptr;
        int nCount = 0, iNext = 0;
    };
    _CWanted m_xWanted;
    static void wantedFunction(sqlite3_context* pContext, int nArgs, sqlite3_value** pArgs);
    std::string m_sPathOf; // results handed out by pathOf and query
    std::string m_sQuery;
    std::string m_sMeta; // results handed out by meta
    // Stored paths read ahead (readAhead) and kept for the look-ups of pathsOf: the rows
    // of ids 1, 2, ... up to the first id the walk did not meet in turn, as they were
    // committed. A path never changes in the file and its time only by a change, so the
    // memory holds as long as nothing changes: it is emptied at the start of every change
    // of this handle and when another connection committed (data version), and it is
    // filled only outside a change. Its size stays within the read-ahead's bound (besides
    // the page cache, which that bound also limits).
    struct _CPathMemory
    {
        std::vector<uint32_t> vStart; // id i + 1: its path at sBytes[vStart[i]], ending in a 0
        std::vector<int64_t> vTime;
        std::string sBytes;
        int64_t nDataVersion = -1;

        size_t bytes() const { return sBytes.size() + vStart.size() * (sizeof(uint32_t) + sizeof(int64_t)); }
    };
    // Cache: docs/caches.md, index path memory.
    _CPathMemory m_xPathMemory;
    int m_nPathMemoryReaders = 0;   // pathsOf calls calling back from the memory
    bool m_bPathMemoryGone = false; // emptied while read: answers nothing, goes after them
};

} // namespace tarnel_index
