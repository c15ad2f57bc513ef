// One database's open full-text index file, over the indexer library binding.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <vector>

// Closed (no handle) until open; the mode changes only through close and open. Every
// operation on a closed index gives its failure value (false, -1, 0, empty).
class _CIndexDb
{
public:
    // Entry id -> occurrences of a queried word in that entry.
    using _COccurs = std::map<int, int>;

    _CIndexDb() = default;
    // Closes the index as close() does (unsaved changes are dropped).
    virtual ~_CIndexDb();
    _CIndexDb(const _CIndexDb&) = delete;
    _CIndexDb& operator=(const _CIndexDb&) = delete;

    // The handle; an open index is returned as it is, whatever path or mode is asked for.
    // Null when the file cannot be opened (nothing logged here; getErrMsg tells why).
    void* open(const QString& sPath, bool bReadOnly);
    // True when the handle was released; false (with "Failed to close index database.")
    // when the library refused, the handle then kept for another try; false unlogged when
    // closed already.
    bool close();
    // Writes the changes; false when closed or read-only.
    bool save();
    int index(int nId, const wchar_t* pTokens) const;
    int discard(int nId) const;
    int idOf(const QString& sIdxPath, bool bCreate) const;
    QString pathOf(int nId) const;
    // The paths of a whole hit list in one call (see _CIndexEngine::pathsOf).
    bool pathsOf(const std::vector<int>& vIds, std::vector<QString>& vPaths) const;
    // The same walk handing each path over as the library's own UTF-8 text (empty for an
    // id the index does not hold), valid during the call only: no string made per path.
    using _TPathVisitor = std::function<void(int nId, const char* pszPath)>;
    bool visitPathsOf(const std::vector<int>& vIds, const _TPathVisitor& fnVisit) const;
    qint64 timeOf(int nId) const;
    bool getModify() const;
    bool adjustCache(int nEntries, int nPaths) const;
    // Reads stored paths ahead into the page cache (see _CIndexEngine::readAhead).
    int readAhead(int nAfterId, int nMaxRows, qint64 nMaxBytes) const;
    QString getErrMsg() const;
    // A value of the index's own record (see _CIndexEngine::meta); setting it is a change.
    QString meta(const char* pszKey) const;
    bool setMeta(const char* pszKey, const QString& sValue);
    int listPath(std::vector<QString>& vPaths) const;
    // Adds the entries holding the word to xOccurs (not cleared first); the pairs read.
    int query(const QString& sWord, _COccurs& xOccurs) const;
    // Reads the library's answer "id|count|id|count..." (a trailing "|" allowed, a part
    // that is no number read as 0, a last odd number ignored, a later id replacing an
    // earlier one); the pairs read.
    static int readOccurs(const QString& sAnswer, _COccurs& xOccurs);
    static int readOccurs(const char* pszAnswer, _COccurs& xOccurs);
    // The ids of the entries holding the word, ascending and without repeats (vIds cleared
    // first); the pairs read, as query counts them.
    int queryIds(const QString& sWord, std::vector<int>& vIds) const;
    // The ids of such an answer, read as readOccurs reads it.
    static int readOccurIds(const char* pszAnswer, std::vector<int>& vIds);

    static QString idxPathOf(const QString& sPath) { return sPath; }
    static QString qsfPathOf(const QString& sPath) { return sPath; }

    bool isOpen() const { return m_pHandle != nullptr; }
    bool isReadOnly() const { return m_bReadOnly; }
    // Whether the open handle's file is still the index at sPath, as this handle left it:
    // the path names the file it opened (not one put there since, nor none: a handle keeps
    // an unlinked file), and the file's mark (_CIndexMark) is what it was at the opening or
    // what this handle last set. False when closed.
    bool holdsFileAt(const QString& sPath) const;

private:
    void* m_pHandle = nullptr;
    bool m_bReadOnly = false;
    // The file the handle opened: its device and inode, taken before the opening (a file
    // put at the path in between differs too), and its mark as far as the handle knows.
    unsigned long long m_nDevice = 0, m_nInode = 0;
    QString m_sMarkSeen;
};
