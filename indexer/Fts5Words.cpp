// The stored form of an entry's words and the FTS5 tokenizer and hit-count function.
#include "indexer/Fts5Words.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnel_index {

int cutWord(const char* p, int n)
{
    if (n <= kMaxWordBytes)
        return n;
    n = kMaxWordBytes;
    while (n > 0 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

int encodeWords(const char* pszTokens, const std::string& sSep, std::string& sOut)
{
    const std::string_view sText(pszTokens);
    // The words, cleaned, one after the other; the views below point into it, so it is
    // never reallocated.
    std::string sWords;
    sWords.reserve(sText.size());
    std::unordered_map<std::string_view, int> mCounts;
    mCounts.reserve(256);
    std::vector<std::string_view> vOrder;
    int nWords = 0;
    size_t nStart = 0;
    while (nStart <= sText.size()) {
        size_t nEnd = sText.find(sSep, nStart);
        if (nEnd == std::string_view::npos)
            nEnd = sText.size();
        if (nEnd > nStart) {
            const size_t nAt = sWords.size();
            const int nLen = cutWord(sText.data() + nStart, int(nEnd - nStart));
            for (int i = 0; i < nLen; ++i) {
                // The stored form reserves "|" and the filler; a word keeps its other bytes.
                const char c = sText[nStart + size_t(i)];
                sWords += (static_cast<unsigned char>(c) < 0x20 || c == kWordSep) ? ' ' : c;
            }
            const std::string_view w(sWords.data() + nAt, size_t(nLen));
            if (mCounts[w]++ == 0)
                vOrder.push_back(w);
            ++nWords;
        }
        nStart = nEnd + sSep.size();
    }
    std::vector<std::pair<int, std::string_view>> v;
    v.reserve(vOrder.size());
    for (const std::string_view& w : vOrder)
        v.emplace_back(mCounts[w], w);
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sOut.clear();
    sOut.reserve(sWords.size() + vOrder.size() + 64);
    int nFillers = 0;
    for (const auto& x : v) {
        for (; nFillers < x.first; ++nFillers) {
            sOut += kFiller;
            sOut += kWordSep;
        }
        sOut.append(x.second);
        sOut += kWordSep;
    }
    return nWords;
}

namespace {
// The tokenizer has no state: one static instance serves every table.
int wordsCreate(void*, const char**, int, Fts5Tokenizer** ppOut)
{
    static int s_nInstance = 0;
    *ppOut = reinterpret_cast<Fts5Tokenizer*>(&s_nInstance);
    return SQLITE_OK;
}

void wordsDelete(Fts5Tokenizer*) {}

int wordsTokenize(Fts5Tokenizer*, void* pCtx, int nFlags, const char* pText, int nText,
                  int (*xToken)(void*, int, const char*, int, int, int))
{
    // A queried word is one word as it stands.
    if (nFlags & FTS5_TOKENIZE_QUERY)
        return nText > 0 ? xToken(pCtx, 0, pText, cutWord(pText, nText), 0, nText) : SQLITE_OK;
    int nStart = 0;
    for (int i = 0; i <= nText; ++i) {
        if (i < nText && pText[i] != kWordSep)
            continue;
        if (i > nStart) {
            const bool bFiller = i - nStart == 1 && pText[nStart] == kFiller;
            const int rc = xToken(pCtx, bFiller ? 0 : FTS5_TOKEN_COLOCATED, pText + nStart,
                                  cutWord(pText + nStart, i - nStart), nStart, i);
            if (rc != SQLITE_OK)
                return rc;
        }
        nStart = i + 1;
    }
    return SQLITE_OK;
}

// idx_answer(table, sep): every row holding the queried word, in ascending row id order,
// as "id", sep, "count", sep, ... Called on the query's first row, it walks all matches
// itself, so no row goes through the statement machinery. The text is written into memory
// of SQLite's allocator and handed over as the result as it is: a common word's answer
// runs to many kilobytes, and growing it in place (a large block is moved by the system
// rather than copied) and not copying it again touches that much less memory.
class _CAnswer
{
public:
    _CAnswer() = default;
    ~_CAnswer() { sqlite3_free(m_p); }
    _CAnswer(const _CAnswer&) = delete;
    _CAnswer& operator=(const _CAnswer&) = delete;

    std::string m_sSep;

    bool append(const char* p, size_t n)
    {
        if (m_n + n > m_nCap) {
            const sqlite3_uint64 nCap =
                std::max<sqlite3_uint64>({sqlite3_uint64(m_nCap) * 2, m_n + n, 1 << 14});
            char* pNew = static_cast<char*>(sqlite3_realloc64(m_p, nCap));
            if (!pNew)
                return false;
            m_p = pNew;
            m_nCap = size_t(nCap);
        }
        std::memcpy(m_p + m_n, p, n);
        m_n += n;
        return true;
    }
    // The text as the function's result; the memory goes with it.
    void giveTo(sqlite3_context* pCtx)
    {
        if (!m_p) {
            sqlite3_result_text(pCtx, "", 0, SQLITE_STATIC);
            return;
        }
        sqlite3_result_text64(pCtx, m_p, m_n, sqlite3_free, SQLITE_UTF8);
        m_p = nullptr;
        m_n = m_nCap = 0;
    }

private:
    char* m_p = nullptr;
    size_t m_n = 0, m_nCap = 0;
};

int answerRow(const Fts5ExtensionApi* pApi, Fts5Context* pFts, void* pUser)
{
    auto* p = static_cast<_CAnswer*>(pUser);
    Fts5PhraseIter xIter;
    int nCol = -1, nOff = -1;
    const int rc = pApi->xPhraseFirst(pFts, 0, &xIter, &nCol, &nOff);
    if (rc != SQLITE_OK)
        return rc;
    char a[24];
    auto r = std::to_chars(a, a + sizeof(a), pApi->xRowid(pFts));
    bool bOk = p->append(a, size_t(r.ptr - a)) && p->append(p->m_sSep.data(), p->m_sSep.size());
    // The word's one position in a row is its count less one (see encodeWords).
    r = std::to_chars(a, a + sizeof(a), nCol >= 0 ? nOff + 1 : 0);
    bOk = bOk && p->append(a, size_t(r.ptr - a)) && p->append(p->m_sSep.data(), p->m_sSep.size());
    return bOk ? SQLITE_OK : SQLITE_NOMEM;
}

void answerFunction(const Fts5ExtensionApi* pApi, Fts5Context* pFts, sqlite3_context* pCtx, int nVal,
                    sqlite3_value** apVal)
{
    _CAnswer x;
    if (nVal > 0 && sqlite3_value_text(apVal[0]))
        x.m_sSep = reinterpret_cast<const char*>(sqlite3_value_text(apVal[0]));
    const int rc = pApi->xQueryPhrase(pFts, 0, &x, answerRow);
    if (rc != SQLITE_OK)
        sqlite3_result_error_code(pCtx, rc);
    else
        x.giveTo(pCtx);
}

fts5_api* fts5Of(sqlite3* pDb)
{
    fts5_api* pApi = nullptr;
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, "SELECT fts5(?1)", -1, &pStmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(pStmt, 1, static_cast<void*>(&pApi), "fts5_api_ptr", nullptr);
        (void)sqlite3_step(pStmt);
    }
    sqlite3_finalize(pStmt);
    return pApi;
}
} // namespace

bool registerWordExtensions(sqlite3* pDb)
{
    fts5_api* pApi = fts5Of(pDb);
    if (!pApi || pApi->iVersion < 2)
        return false;
    fts5_tokenizer xTokenizer = {wordsCreate, wordsDelete, wordsTokenize};
    return pApi->xCreateTokenizer(pApi, "idx_words", nullptr, &xTokenizer, nullptr) == SQLITE_OK &&
           pApi->xCreateFunction(pApi, "idx_answer", nullptr, answerFunction, nullptr) == SQLITE_OK;
}

} // namespace tarnel_index
