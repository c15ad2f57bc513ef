// The indexer library binding, document text extraction and the index tokenizer.
#include "model/IndexEngine.h"

#include "core/Html2Text.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/Rtf2Html.h"
#include "core/TextFile.h"
#include "model/IndexerAbi_p.h"
#include "settings/AppSettings.h"

#include <QDebug>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Binds the indexer library by function names looked up at run time, extracts plain text from
// documents and cuts text into words. init() comes first: it loads the library and sorts file
// extensions into groups; before it, indexer calls give their failure values and the built-in
// parser finds no group. parse() asks its cache, then an injected runner or the built-in parser.
// tokenize() turns text into words ended by "|", the form index() expects. Indexing and querying
// both upper-case their words, which makes searches independent of case.
_CIndexEngine g_xIndexEngine;

namespace {
const char kDocParser[] = "p.DocParser";

// The bytes of a regular file, at most nLimit of them; false when the path is no regular
// file (a FIFO or device is never opened for reading: it could block or never end).
bool readRegularFile(const QString& sPath, qint64 nLimit, QByteArray& vOut)
{
    // Emptied first, so that a failure leaves no bytes of an earlier reading.
    vOut.clear();
    const QByteArray xPath = QFile::encodeName(sPath);
    // O_NONBLOCK keeps the opening from waiting for a writer at a FIFO. The type is then checked
    // on the descriptor, not the path, so the file checked is the file read even if the path is
    // replaced meanwhile.
    const int fd = ::open(xPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat xStat;
    bool bOk = ::fstat(fd, &xStat) == 0 && S_ISREG(xStat.st_mode);
    if (bOk) {
        // The smaller of size and limit, kept within what a QByteArray can hold. A file of 5000
        // bytes with a limit of 2000 gives 2000; a negative limit gives 0.
        const qint64 nWant = qBound<qint64>(0, qMin<qint64>(xStat.st_size, nLimit), qint64(INT_MAX) - 1);
        vOut.resize(int(nWant));
        qint64 nDone = 0;
        while (nDone < nWant) {
            const ssize_t n = ::read(fd, vOut.data() + nDone, size_t(nWant - nDone));
            // A signal interrupted the call before it read anything: the same piece is asked for
            // again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            nDone += n;
        }
        // The file may have become shorter since fstat. resize() left the new bytes uninitialized,
        // so the part not filled has to go.
        vOut.truncate(int(nDone));
    }
    ::close(fd);
    return bOk;
}

// The text of a page: tags, scripts and styles go, then every character reference is
// decoded once (the full named table of the HTML helpers).
QString textOfHtml(const QByteArray& vHtmlUtf8)
{
    // The tags must go before the references are decoded: "&lt;b&gt;" then comes out as the
    // visible text "<b>", while the other order would remove it as a tag.
    return _CHtmlUtils::decode(QString::fromUtf8(html2Text(vHtmlUtf8, HTML2TEXT_TEXT)));
}

_CDocParserAnswer answer(const QString& sText)
{
    _CDocParserAnswer x;
    // Empty text gets a kind of its own, so that parse() can tell a document without words from a
    // failed parser.
    x.m_nKind = sText.isEmpty() ? _CDocParserAnswer::NoText : _CDocParserAnswer::Text;
    x.m_sText = sText;
    return x;
}
} // namespace

// ---- loading ----

void _CIndexEngine::init()
{
    const QMap<QString, QStringList> mGroups = {
        {QStringLiteral("rtf"), g_xOpt.m_vExtsWebRtf},
        {QStringLiteral("txt"), g_xOpt.m_vExtsParseAsText},
        {QStringLiteral("htm"), g_xOpt.m_vExtsWebHtml},
    };
    // The map runs in key order and a later group overwrites an earlier one: an extension listed
    // for both HTML and text ends up in "txt". Lookups use lower case, so the options have to list
    // the extensions that way.
    for (auto it = mGroups.cbegin(); it != mGroups.cend(); ++it) // "htm", "rtf", "txt"
        for (const QString& sExt : it.value())
            m_mParserGroupOfExt[sExt] = it.key();

    // A repeated call takes in the extension lists again but keeps the library object, even one
    // whose loading failed.
    if (m_pIndexerLib)
        return;
    m_pIndexerLib = new QLibraryEx(QString(), true);
    m_vLoaders.push_back(m_pIndexerLib);
    const QString sPath =
        _CLocalFile::concatenate(g_xOpt.getPathToIndexerDll(), QStringLiteral("index"), QStringLiteral("/"));
    (void)m_pIndexerLib->setLibrary(sPath, true);
    if (m_pIndexerLib->isLoaded())
        qDebug() << "idx:" << sPath;
    else
        qCritical() << "idx:" << sPath << "[FAILED]";
}

QString _CIndexEngine::pathToIndexer() const
{
    return m_pIndexerLib ? m_pIndexerLib->path() : QStringLiteral("N/A");
}

void* _CIndexEngine::indexerProc(const char* pszName) const
{
    // Null before init() as well, so each caller has to test the result before calling it.
    return m_pIndexerLib ? m_pIndexerLib->resolve(pszName) : nullptr;
}

void* _CIndexEngine::optionalIndexerProc(const char* pszName) const
{
    // For functions an indexer library may lack: the batch of paths, the read-ahead and the meta
    // values. Their callers have another way or a failure value ready.
    return m_pIndexerLib ? m_pIndexerLib->resolveOptional(pszName) : nullptr;
}

// Looks for a library named after the extension first, then for the one of its group. With "log"
// in the text group, "log" is tried before "txt". Only successes are remembered, so a failed
// search is repeated at the next request.
QLibraryEx* _CIndexEngine::parserOf(const QString& sExtIn)
{
    // Brings ".PDF" and "pdf" to the same key; the pattern below admits lower case only.
    const QString sExt = sExtIn.toLower().remove(QLatin1Char('.'));
    if (QLibraryEx* p = m_mParserLibs.value(sExt))
        return p;
    const QString sFolder = g_xOpt.getPathToParserDll();
    // A library that did not load is deleted at once; only loaded ones enter m_vLoaders here.
    auto fnLoad = [&](const QString& sName) -> QLibraryEx* {
        auto* p = new QLibraryEx(_CLocalFile::concatenate(sFolder, sName, QStringLiteral("/")), true);
        if (p->isLoaded()) {
            m_vLoaders.push_back(p);
            return p;
        }
        delete p;
        return nullptr;
    };
    // Only plain names: nothing that could step out of the parser folder.
    static const QRegularExpression s_reName(QStringLiteral("^[a-z0-9]{1,9}$"));
    if (s_reName.match(sExt).hasMatch()) {
        if (QLibraryEx* p = fnLoad(sExt)) {
            m_mParserLibs.insert(sExt, p);
            return p;
        }
    }
    if (sExt.isEmpty())
        return nullptr;
    const QString sGroup = m_mParserGroupOfExt.value(sExt);
    // A group of the same name as the extension was already tried above. The group names come from
    // init(), so they need no test against the pattern.
    if (sGroup.isEmpty() || sGroup == sExt)
        return nullptr;
    if (QLibraryEx* p = m_mParserLibs.value(sGroup))
        return p;
    QLibraryEx* p = fnLoad(sGroup);
    if (p) {
        // Stored under both names: the extension is found directly next time, and other extensions
        // of the group share the loaded library.
        m_mParserLibs.insert(sGroup, p);
        m_mParserLibs.insert(sExt, p);
    }
    return p;
}

// ---- text steps ----

QString _CIndexEngine::parse(const QByteArray& vData, const QString& sDb, const QString& sSrc,
                             const QString& sExt, unsigned long long tMod, const QString& sInfo)
{
    const bool bCache =
        g_xOpt.m_bParserCacheParsedDocuments && !g_xOpt.m_vExtsParseAsText.contains(sExt.toLower());
    QString sKey;
    QString sDocKey;
    QByteArray xVersion;
    if (bCache) {
        // The key stays empty without a time or a source name; such a document is neither looked
        // up nor stored. From a key "0.3.5f000000" the document part "0.3" is used, so a newer
        // version of a document replaces its older text.
        sKey = keyOf(sDb, sSrc, tMod, true);
        if (!sKey.isEmpty()) {
            // The cache holds one text a document: the key's database and document numbers
            // find it, its time and bytes tell whether it is still the document's.
            sDocKey = sKey.left(sKey.lastIndexOf(QLatin1Char('.')));
            xVersion = _CParsedTextCache::versionOf(tMod, _CParsedTextCache::fingerprintOf(vData));
            if (const QString* p = m_xParsedTexts.find(sDocKey, xVersion))
                return *p;
        }
    }
    _CDocParserArgs xArgs;
    xArgs.m_vData = vData;
    xArgs.m_sSrc = sSrc;
    xArgs.m_sExt = sExt;
    xArgs.m_sInfo = sInfo;
    // The built-in parser applies the limit only when it reads the file itself; bytes handed over
    // in vData are taken whole.
    xArgs.m_nLimit = g_xOpt.m_nIndexParseMaxFileSize;
    // A runner, once set, takes the place of the built-in parser for every document that the cache
    // does not answer.
    const _CDocParserAnswer x = m_fnRunner ? m_fnRunner(xArgs) : runBuiltInParser(xArgs);
    // The caller gets an empty string for a failure and for a document without text alike; only
    // the failure is logged. Neither is cached, so the next call parses again.
    if (x.m_nKind == _CDocParserAnswer::Failure) {
        qCritical() << "Failure running plugin:" << kDocParser << _CNamedVar<QString>("sFn", sSrc);
        return QString();
    }
    if (x.m_nKind == _CDocParserAnswer::NoText)
        return QString();
    if (bCache && !x.m_sText.isEmpty() && !sKey.isEmpty()) {
        m_xParsedTexts.put(sDocKey, xVersion, x.m_sText);
        QDebug xLog = qDebug();
        xLog << "File cached:";
        if (!sInfo.isEmpty())
            xLog << sInfo << _CNamedVar<QString>("sFn", sSrc);
        else
            xLog << sSrc;
        xLog << _CNamedVar<qint64>("tMod", qint64(tMod)) << _CNamedVar<int>("nTxtLen", x.m_sText.size())
             << _CNamedVar<int>("nCacheSize", m_xParsedTexts.count()) << _CNamedVar<QString>("sID", sKey);
    }
    return x.m_sText;
}

// Appends to vOut. "café 日本" becomes "caf|日|本|" and returns 8; the closing zero is not counted.
// Whoever appends more must remove that zero first, because index() reads only up to it. Case is
// left as it is.
int _CIndexEngine::tokenize(const QString& sText, std::vector<wchar_t>& vOut) const
{
    const size_t nBefore = vOut.size();
    // A surrogate pair becomes one code here, so a character beyond U+FFFF makes one word and not
    // two halves.
    const QVector<uint> vCodes = sText.toUcs4();
    std::vector<wchar_t> vWord;
    auto fnEnd = [&] {
        // Several separators in a row, or one at the start, make no empty words.
        if (vWord.empty())
            return;
        vOut.insert(vOut.end(), vWord.begin(), vWord.end());
        vOut.push_back(L'|');
        vWord.clear();
    };
    for (const uint c : vCodes) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            vWord.push_back(wchar_t(c));
        } else if (c < 0x80) {
            fnEnd();
        } else if (c <= 0xFF) {
            // Latin-1 letters and signs neither join nor end a word.
        } else {
            // Each character above U+00FF is a word of its own, so scripts written without blanks
            // can be searched by character. A word in progress must be ended first to keep the
            // order of the text.
            fnEnd();
            vOut.push_back(wchar_t(c));
            vOut.push_back(L'|');
        }
    }
    // Ends a word that reaches to the end of the text with no separator after it.
    fnEnd();
    const int nAppended = int(vOut.size() - nBefore);
    vOut.push_back(0);
    return nAppended;
}

// Matters before tokenize(): that skips U+00A0 without ending the word, so "a" and "b" with one
// between them would become "ab", and it would make words of the characters from U+2000 on. A
// whole run becomes a single blank.
QString _CIndexEngine::substitueInvisibleChars(const QString& sText)
{
    static const QRegularExpression s_re(
        QStringLiteral("[\\x{00A0}\\x{2000}-\\x{200F}\\x{2028}-\\x{202F}\\x{205F}-\\x{206F}]+"));
    QString s = sText;
    return s.replace(s_re, QStringLiteral(" "));
}

QString _CIndexEngine::keyOf(const QString& sDb, const QString& sDoc, unsigned long long tMod, bool bCreate)
{
    if (tMod == 0)
        return QString();
    // -1 stands for no database and, without bCreate, for one not numbered yet; the key is still
    // made. An unknown document, by contrast, gives no key.
    const int nDb = sDb.isEmpty() ? -1 : dbid(sDb, bCreate);
    if (sDoc.isEmpty())
        return QString();
    const int nDoc = docid(sDoc, bCreate);
    if (nDoc < 0)
        return QString();
    // The time is padded to eight hex digits but not cut: the first database, its number 0,
    // document number 3 and a time of 255 give "0.3.000000ff".
    return QStringLiteral("%1.%2.%3").arg(nDb).arg(nDoc).arg(tMod, 8, 16, QLatin1Char('0'));
}

namespace {
int numberOf(QMap<QString, int>& m, const QString& s, bool bCreate)
{
    if (s.isEmpty())
        return -1;
    auto it = m.constFind(s);
    if (it != m.cend())
        return it.value();
    if (!bCreate)
        return -1;
    // The count before the insertion is the next free number: 0, then 1, and so on. This stays
    // unique only as long as entries are not removed from the map.
    const int n = m.size();
    m.insert(s, n);
    return n;
}
} // namespace

int _CIndexEngine::dbid(const QString& sDb, bool bCreate)
{
    return numberOf(m_mDbIds, sDb, bCreate);
}

int _CIndexEngine::docid(const QString& sDoc, bool bCreate)
{
    return numberOf(m_mDocIds, sDoc, bCreate);
}

int _CIndexEngine::clearCache()
{
    // Only the texts go. The database and document numbers stay, so a document parsed again gets
    // the same key.
    const int n = m_xParsedTexts.clear();
    qDebug() << "Parser cache cleared;" << _CNamedVar<int>("nCount", n);
    return n;
}

// ---- the indexer library ----

#define INDEXER_FN(type, name) reinterpret_cast<_CIndexerAbi::type>(indexerProc(name))

void* _CIndexEngine::open(const QString& sPath, bool bReadOnly) const
{
    // The function is found by name and cast to its type; the compiler can't check that the two
    // agree, so the declaration must match the library's function exactly.
    auto fn = INDEXER_FN(_TOpen, "idx_open");
    return fn ? fn(sPath.toUtf8().constData(), bReadOnly) : nullptr;
}

bool _CIndexEngine::save(void* pHandle) const
{
    // A null handle leaves fn null, so a closed index and a function not found end in the same
    // failure value and the library is not called.
    auto fn = pHandle ? INDEXER_FN(_TSave, "idx_save") : nullptr;
    return fn && fn(_CIndexerAbi::handleOf(pHandle));
}

bool _CIndexEngine::close(void* pHandle) const
{
    auto fn = pHandle ? INDEXER_FN(_TClose, "idx_close") : nullptr;
    return fn && fn(_CIndexerAbi::handleOf(pHandle));
}

int _CIndexEngine::index(void* pHandle, int nId, const wchar_t* pTokens) const
{
    auto fn = pHandle ? INDEXER_FN(_TIndex, "idx_index") : nullptr;
    if (!fn)
        return -1;
    // The cast below reads the wide characters as 32-bit codes; on a platform with 16-bit wchar_t
    // it would read two at a time.
    static_assert(sizeof(wchar_t) == sizeof(uint), "the words are UCS-4");
    // No length is given, so the tokens must end in a zero, as tokenize() leaves them. A null
    // pointer counts as empty text.
    const QString sText = pTokens ? QString::fromUcs4(reinterpret_cast<const uint*>(pTokens)) : QString();
    // query() and queryText() upper-case in the same way; changing it in one place only would make
    // words unfindable. The "|" must be the separator tokenize() writes.
    return fn(_CIndexerAbi::handleOf(pHandle), nId, sText.toUpper().toUtf8().constData(), "|");
}

int _CIndexEngine::discard(void* pHandle, int nId) const
{
    auto fn = pHandle ? INDEXER_FN(_TDiscard, "idx_discard") : nullptr;
    return fn ? fn(_CIndexerAbi::handleOf(pHandle), nId) : -1;
}

int _CIndexEngine::idOf(void* pHandle, const QString& sPath, bool bCreate) const
{
    auto fn = pHandle ? INDEXER_FN(_TIdOf, "idx_id_of") : nullptr;
    return fn ? fn(_CIndexerAbi::handleOf(pHandle), sPath.toUtf8().constData(), bCreate) : -1;
}

QString _CIndexEngine::pathOf(void* pHandle, int nId) const
{
    auto fn = pHandle ? INDEXER_FN(_TPathOf, "idx_path_of") : nullptr;
    const char* psz = fn ? fn(_CIndexerAbi::handleOf(pHandle), nId) : nullptr;
    return psz ? QString::fromUtf8(psz) : QString();
}

bool _CIndexEngine::pathsOf(void* pHandle, const std::vector<int>& vIds, std::vector<QString>& vPaths) const
{
    vPaths.clear();
    vPaths.reserve(vIds.size());
    if (visitPathsOf(pHandle, vIds,
                     [&vPaths](int, const char* psz) { vPaths.push_back(QString::fromUtf8(psz)); }))
        return true;
    // The walk may have stopped partway; the paths gathered so far are dropped so that no partial
    // list is taken for the whole.
    vPaths.clear();
    return false;
}

namespace {
// pUser is the address of the caller's visitor, handed over by visitPathsOf. A null path becomes
// an empty text, so visitors need no test for null.
bool visitPathCallback(int nId, const char* pszPath, int64_t, void* pUser)
{
    (*static_cast<const std::function<void(int, const char*)>*>(pUser))(nId, pszPath ? pszPath : "");
    return true;
}
} // namespace

bool _CIndexEngine::visitPathsOf(void* pHandle, const std::vector<int>& vIds,
                                 const std::function<void(int, const char*)>& fnVisit) const
{
    // The library takes the number of ids as an int.
    if (!pHandle || vIds.size() > size_t(INT_MAX))
        return false;
    // Preferred when the library has it: one call for the entire list. It counts as successful
    // only if the number it returns equals the number of ids. The const_cast merely fits the void
    // pointer; the callback restores the const.
    if (auto fnBatch = reinterpret_cast<_CIndexerAbi::_TPathsOf>(optionalIndexerProc("idx_paths_of")))
        return fnBatch(_CIndexerAbi::handleOf(pHandle), vIds.data(), int(vIds.size()), visitPathCallback,
                       const_cast<std::function<void(int, const char*)>*>(&fnVisit)) == int(vIds.size());
    // Without the batch function each id is asked for singly, in the order of the list.
    auto fn = INDEXER_FN(_TPathOf, "idx_path_of");
    if (!fn)
        return false;
    for (int nId : vIds) {
        const char* psz = fn(_CIndexerAbi::handleOf(pHandle), nId);
        fnVisit(nId, psz ? psz : "");
    }
    return true;
}

qint64 _CIndexEngine::timeOf(void* pHandle, int nId) const
{
    auto fn = pHandle ? INDEXER_FN(_TTimeOf, "idx_time_of") : nullptr;
    return fn ? fn(_CIndexerAbi::handleOf(pHandle), nId) : 0;
}

int _CIndexEngine::countOf(void* pHandle, int nId) const
{
    auto fn = pHandle ? INDEXER_FN(_TCountOf, "idx_count_of") : nullptr;
    return fn ? fn(_CIndexerAbi::handleOf(pHandle), nId) : -1;
}

bool _CIndexEngine::getModify(void* pHandle) const
{
    auto fn = pHandle ? INDEXER_FN(_TGetModify, "idx_get_modify") : nullptr;
    return fn && fn(_CIndexerAbi::handleOf(pHandle));
}

bool _CIndexEngine::adjustCache(void* pHandle, int nEntries, int nPaths) const
{
    auto fn = pHandle ? INDEXER_FN(_TAdjustCache, "idx_adjust_cache") : nullptr;
    return fn && fn(_CIndexerAbi::handleOf(pHandle), nEntries, nPaths);
}

int _CIndexEngine::readAhead(void* pHandle, int nAfterId, int nMaxRows, qint64 nMaxBytes) const
{
    auto fn = pHandle ? reinterpret_cast<_CIndexerAbi::_TReadAhead>(optionalIndexerProc("idx_read_ahead"))
                      : nullptr;
    return fn ? fn(_CIndexerAbi::handleOf(pHandle), nAfterId, nMaxRows, nMaxBytes) : -1;
}

QString _CIndexEngine::meta(void* pHandle, const char* pszKey) const
{
    auto fn =
        pHandle ? reinterpret_cast<_CIndexerAbi::_TGetMeta>(optionalIndexerProc("idx_get_meta")) : nullptr;
    // A library without this function looks like an index without the value: both give an empty
    // string, which _CIndexMark::parse reads as no mark.
    const char* psz = fn ? fn(_CIndexerAbi::handleOf(pHandle), pszKey) : nullptr;
    return psz ? QString::fromUtf8(psz) : QString();
}

bool _CIndexEngine::setMeta(void* pHandle, const char* pszKey, const QString& sValue) const
{
    auto fn =
        pHandle ? reinterpret_cast<_CIndexerAbi::_TSetMeta>(optionalIndexerProc("idx_set_meta")) : nullptr;
    return fn && fn(_CIndexerAbi::handleOf(pHandle), pszKey, sValue.toUtf8().constData());
}

QString _CIndexEngine::query(void* pHandle, const QString& sWord, const QString& sSep) const
{
    auto fn = pHandle ? INDEXER_FN(_TQuery, "idx_query") : nullptr;
    const char* psz = fn ? fn(_CIndexerAbi::handleOf(pHandle), sWord.toUpper().toUtf8().constData(),
                              sSep.toUtf8().constData())
                         : nullptr;
    return psz ? QString::fromUtf8(psz) : QString();
}

// Unlike query(), hands out the library's own text without a copy. The result is not null even on
// failure, so a reader can scan it without a test.
const char* _CIndexEngine::queryText(void* pHandle, const QString& sWord, const char* pszSep) const
{
    auto fn = pHandle ? INDEXER_FN(_TQuery, "idx_query") : nullptr;
    const char* psz =
        fn ? fn(_CIndexerAbi::handleOf(pHandle), sWord.toUpper().toUtf8().constData(), pszSep) : nullptr;
    return psz ? psz : "";
}

int _CIndexEngine::listPath(void* pHandle, std::vector<QString>& vPaths) const
{
    auto fn = pHandle ? INDEXER_FN(_TEnumPath, "idx_enum_path") : nullptr;
    // The paths are added to what vPaths holds already; -1 tells that the listing could not start.
    return fn ? fn(_CIndexerAbi::handleOf(pHandle), listPathCallback, &vPaths) : -1;
}

QString _CIndexEngine::getErrMsg() const
{
    // Takes no handle, so the message can be read when open() gave none.
    auto fn = INDEXER_FN(_TGetErrMsg, "_get_err_msg");
    const char* psz = fn ? fn() : nullptr;
    return psz ? QString::fromUtf8(psz) : QString();
}

#undef INDEXER_FN

bool _CIndexEngine::listPathCallback(int, const char* pszPath, int64_t, void* pUser)
{
    if (auto* p = static_cast<std::vector<QString>*>(pUser))
        p->push_back(QString::fromUtf8(pszPath ? pszPath : ""));
    return true;
}

bool _CIndexEngine::pathsOfCallback(int, const char* pszPath, int64_t, void* pUser)
{
    static_cast<std::vector<QString>*>(pUser)->push_back(QString::fromUtf8(pszPath ? pszPath : ""));
    return true;
}

bool _CIndexEngine::s_xCallbackFileParser(const wchar_t* pText, std::vector<wchar_t>* pOut)
{
    // Copies up to the closing zero, which is left out so that more can follow in the same buffer.
    if (pText && pOut)
        for (const wchar_t* p = pText; *p; ++p)
            pOut->push_back(*p);
    return true;
}

// Takes the text as one word, without splitting it, and ends it with "|" as tokenize() does; no
// closing zero is added.
bool _CIndexEngine::tokenizeCallback(const wchar_t* pText, std::vector<wchar_t>* pOut)
{
    if (pOut) {
        s_xCallbackFileParser(pText, pOut);
        pOut->push_back(L'|');
    }
    return true;
}

// ---- the document parser ----

void _CIndexEngine::setParserRunner(_TDocParserRunner fnRunner)
{
    // An empty function brings the built-in parser back, since parse() tests the runner at each
    // call.
    m_fnRunner = std::move(fnRunner);
}

_CDocParserAnswer _CIndexEngine::runBuiltInParser(const _CDocParserArgs& xArgs) const
{
    // Only the case is evened out here; unlike in parserOf, a leading dot is not removed, so the
    // extension has to come without one.
    const QString sGroup = m_mParserGroupOfExt.value(xArgs.m_sExt.toLower());
    // An extension of no group counts as a document without text, not as a failure, so parse()
    // logs nothing for it.
    if (sGroup.isEmpty())
        return answer(QString());
    QByteArray vData = xArgs.m_vData;
    if (vData.isEmpty()) {
        // A shortcut's target: read only when it is an existing regular file.
        if (xArgs.m_sSrc.isEmpty() || !readRegularFile(xArgs.m_sSrc, xArgs.m_nLimit, vData))
            return _CDocParserAnswer();
    }
    // The loader turns the page's bytes into a string first; textOfHtml expects UTF-8, whatever
    // the page was stored in.
    if (sGroup == QLatin1String("htm"))
        return answer(textOfHtml(_CTextFile::load(vData, QStringLiteral("html")).toUtf8()));
    if (sGroup == QLatin1String("rtf")) {
        _CRtf2Html xConv;
        // Only the words are wanted, so pictures are left out of the conversion.
        xConv.m_bPicture = false;
        xConv.m_bInner = true;
        // RTF goes by way of HTML, so tags and character references are treated as in a web page.
        return answer(textOfHtml(xConv.convert(vData)));
    }
    // Plain text skips the tag removal: a "<b>" in it is content and stays.
    if (sGroup == QLatin1String("txt"))
        return answer(_CTextFile::load(vData, QStringLiteral("auto")));
    return answer(QString());
}
