// The one binding to the full-text indexer library "index" (loaded once, every entry point
// resolved by name at each call), and the text steps that feed the index: document text
// extraction with its cache, the index tokenizer and the invisible-character clean-up.
#pragma once

#include "core/DeferCppObjDeletionList.h"
#include "core/QLibraryEx.h"
#include "model/ParsedTextCache.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The record parse hands to the document parser.
struct _CDocParserArgs
{
    QByteArray m_vData;  // the document's bytes; empty for a shortcut, whose target is m_sSrc
    QString m_sSrc;      // the document's storage path, or a local file path
    QString m_sExt;      // its extension without the dot, as given
    QString m_sInfo;     // a readable description of where it lies
    qint64 m_nLimit = 0; // "Index.Parse.MaxFileSize": bytes at most read from m_sSrc
};

// What the document parser answers: a failure (logged by parse), no text (nothing to
// cache) or the text.
struct _CDocParserAnswer
{
    enum _TKind {
        Failure,
        NoText,
        Text,
    };
    _TKind m_nKind = Failure;
    QString m_sText;
};

using _TDocParserRunner = std::function<_CDocParserAnswer(const _CDocParserArgs&)>;

// Everything runs on the GUI thread. Wrappers take the index handle first; a null handle,
// a missing library or a missing entry point gives the wrapper's failure value without a
// call (the loader logs a missing entry point).
class _CIndexEngine
{
public:
    _CIndexEngine() = default;
    _CIndexEngine(const _CIndexEngine&) = delete;
    _CIndexEngine& operator=(const _CIndexEngine&) = delete;

    // Builds the extension groups from the settings' lists and loads
    // <getPathToIndexerDll()>/index by absolute path, once per engine: "idx:" and the path
    // at debug level, or at critical level with "[FAILED]".
    void init();
    // The indexer loader's path, or "N/A" before init.
    QString pathToIndexer() const;
    // A parser library for the extension (lower-cased, dots removed, ^[a-z0-9]{1,9}$) or,
    // failing that, for its group, from the parser folder only; null when none loads.
    // The engine owns what it loads.
    QLibraryEx* parserOf(const QString& sExt);

    // The plain text of a document through the parser runner, cached per database, document,
    // modification time and bytes when "Parser.CacheParsedDocuments" is on (never for the
    // parse-as-text types, a tMod of 0 or an empty document path). Empty on failure
    // ("Failure running plugin:" logged) or when there is no text.
    QString parse(const QByteArray& vData, const QString& sDb, const QString& sSrc, const QString& sExt,
                  unsigned long long tMod, const QString& sInfo);
    // Appends the index words of the text to vOut, each followed by "|", then a 0: runs of
    // 0-9, A-Z, a-z form words; other ASCII ends them; U+0080..U+00FF is dropped; every code
    // point from U+0100 up is a word of its own. The number of code points appended before
    // the 0. Letter case is kept.
    int tokenize(const QString& sText, std::vector<wchar_t>& vOut) const;
    // Every run of no-break, special-width and invisible format characters becomes one blank.
    static QString substitueInvisibleChars(const QString& sText);

    // Cache keys: "db.doc.tMod" (tMod in hex, at least 8 digits); empty for a tMod of 0, an
    // empty document or an unknown one without bCreate. Numbers run 0, 1, 2, ... in order of
    // first use and live as long as the process; -1 for an empty text or, without bCreate,
    // an unknown one.
    QString keyOf(const QString& sDb, const QString& sDoc, unsigned long long tMod, bool bCreate);
    int dbid(const QString& sDb, bool bCreate);
    int docid(const QString& sDoc, bool bCreate);
    // Empties the parsed-text cache; the number of texts it held.
    int clearCache();
    // The parsed-text cache's bound in bytes (_CParsedTextCache::kDefaultBound until set).
    void setParsedTextBound(qint64 nBytes) { m_xParsedTexts.setBound(nBytes); }
    const _CParsedTextCache& parsedTexts() const { return m_xParsedTexts; }

    // ---- the indexer library's entry points ----
    void* open(const QString& sPath, bool bReadOnly) const;
    bool save(void* pHandle) const;
    bool close(void* pHandle) const;
    // pTokens: UCS-4 words each followed by "|", ended by 0; upper-cased for the index.
    int index(void* pHandle, int nId, const wchar_t* pTokens) const;
    int discard(void* pHandle, int nId) const;
    int idOf(void* pHandle, const QString& sPath, bool bCreate) const;
    QString pathOf(void* pHandle, int nId) const;
    // The paths of the ids in one library call, in the order given (empty for an id the
    // index does not hold); false on failure, vPaths then empty. A library without the
    // batch entry point is asked once per id.
    bool pathsOf(void* pHandle, const std::vector<int>& vIds, std::vector<QString>& vPaths) const;
    // The same walk, calling fnVisit(id, path) with the library's UTF-8 text of each path
    // (valid during the call only); false on failure, after which the calls made are void.
    bool visitPathsOf(void* pHandle, const std::vector<int>& vIds,
                      const std::function<void(int, const char*)>& fnVisit) const;
    qint64 timeOf(void* pHandle, int nId) const;
    int countOf(void* pHandle, int nId) const;
    bool getModify(void* pHandle) const;
    bool adjustCache(void* pHandle, int nEntries, int nPaths) const;
    // Reads the stored paths after the id nAfterId into the handle's page cache (at most
    // nMaxRows, none once the cache holds nMaxBytes); the last id read, to go on after; 0
    // when none was read, -1 on failure or with a library that cannot read ahead.
    int readAhead(void* pHandle, int nAfterId, int nMaxRows, qint64 nMaxBytes) const;
    // The library's answer for the upper-cased word ("id", sep, "count", sep, ...).
    QString query(void* pHandle, const QString& sWord, const QString& sSep) const;
    // The same answer as the library's own UTF-8 text (never null; valid until the next
    // query on the handle), for readers of long answers.
    const char* queryText(void* pHandle, const QString& sWord, const char* pszSep) const;
    int listPath(void* pHandle, std::vector<QString>& vPaths) const;
    // A value of the index's own record (empty when absent, or with a library that keeps
    // none); setting one is part of the pending change (false: refused, or no such entry
    // point).
    QString meta(void* pHandle, const char* pszKey) const;
    bool setMeta(void* pHandle, const char* pszKey, const QString& sValue) const;
    QString getErrMsg() const;

    // Callbacks: the enumeration of stored paths (user data: std::vector<QString>*), and the
    // two text collectors of the parser interface (append the text; the second adds "|").
    static bool listPathCallback(int nId, const char* pszPath, int64_t tTime, void* pUser);
    static bool pathsOfCallback(int nId, const char* pszPath, int64_t tTime, void* pUser);
    static bool s_xCallbackFileParser(const wchar_t* pText, std::vector<wchar_t>* pOut);
    static bool tokenizeCallback(const wchar_t* pText, std::vector<wchar_t>* pOut);

    // ---- the document parser ----
    // Replaces the runner parse hands its record to; an empty function restores the
    // built-in one. The program installs the plug-in runtime's document parser here.
    void setParserRunner(_TDocParserRunner fnRunner);
    // The built-in runner, by the extension's group: "htm" the bytes decoded as HTML, then
    // their text; "rtf" converted to HTML, then its text; "txt" decoded with detection; any
    // other extension no text. Empty data reads m_sSrc instead, only when it is an existing
    // regular file, at most m_nLimit bytes.
    _CDocParserAnswer runBuiltInParser(const _CDocParserArgs& xArgs) const;

    // An entry point of the loaded indexer library, or null.
    void* indexerProc(const char* pszName) const;
    // The same for an entry point older libraries lack: null without a warning.
    void* optionalIndexerProc(const char* pszName) const;

private:
    QMap<QString, QString> m_mParserGroupOfExt;       // extension -> "htm", "rtf" or "txt"
    _CDeferCppObjDeletionList<QLibraryEx> m_vLoaders; // owns every loader made here
    QMap<QString, QLibraryEx*> m_mParserLibs;         // extension or group -> loader (not owned)
    QLibraryEx* m_pIndexerLib = nullptr;              // null until init; owned by m_vLoaders
    // Cache: docs/caches.md, parsed-text key numbers.
    QMap<QString, int> m_mDbIds;
    QMap<QString, int> m_mDocIds;
    // Cache: docs/caches.md, parsed texts.
    _CParsedTextCache m_xParsedTexts; // by cache key
    _TDocParserRunner m_fnRunner;     // empty: the built-in runner
};

// The program's one engine; init() is called by main at start-up.
extern _CIndexEngine g_xIndexEngine;
