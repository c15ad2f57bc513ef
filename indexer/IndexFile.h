// One open index file: the SQLite database behind an idx_db handle (docs/index-format.md).
#pragma once

#include "indexer/index.h"

#include <memory>
#include <string>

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
    // written by opening, only by save().
    static std::unique_ptr<_CIndexFile> open(const char* pszPath, bool bReadOnly);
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
        StmtCount
    };

    _CIndexFile(sqlite3* pDb, bool bReadOnly);
    bool prepare();
    sqlite3_stmt* stmt(_TStmt n) const { return m_vStmts[n]; }
    // Runs SQL without results; false (last error set) on failure.
    bool exec(const char* pszSql);
    // Starts the write transaction at the first change; false on a read-only handle.
    bool beginChange();
    // Sets the last error from the database's message with a prefix.
    bool fail(const char* pszWhat) const;
    bool deleteWords(int nId);
    bool stamp(int nId, int64_t tTime, int nCount);
    // Before the commit of a change that wrote the rows of at least half of the index:
    // merges its segments into one (see save()).
    void mergeAfterBulkChange();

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
};

} // namespace tarnel_index
