// Full-text index benchmarks over 10,000 generated notes (fixed seed, Zipf vocabulary,
// about 200 words each): indexing the token texts with index.so and querying a rare, a mid
// and a common word through _CIndexDb, each against a plain FTS5 table (tokenize='ascii')
// of the same token texts used directly, built in the same run; indexDb of real
// databases of 1,000 and 10,000 notes (notes/s); and the index of such a database brought
// up to date after another writer changed one note, against indexing that note in the same
// open and against a walk of the whole index.
#include "bench/IndexBenchMain.h"
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/LocalFile.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/IndexDb.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kNotes = 10000;
constexpr int kVocabulary = 30000;
constexpr unsigned kSeed = 20240611;

std::string scratchDir()
{
    static std::string s;
    if (s.empty()) {
        char aTemplate[] = "/tmp/bench_index.XXXXXX";
        s = mkdtemp(aTemplate);
    }
    return s;
}

// The generated notes: their words (lower case) and the token texts the index receives.
struct _CCorpus
{
    std::vector<std::string> vWords;     // by Zipf rank, most frequent first
    std::vector<std::string> vTexts;     // "word word ..."
    std::vector<std::string> vTokens;    // "WORD|WORD|...|"
    std::map<std::string, int> mDocFreq; // notes holding the word
};

const _CCorpus& corpus()
{
    static _CCorpus x;
    if (!x.vWords.empty())
        return x;
    std::mt19937 xGen(kSeed);
    std::uniform_int_distribution<int> xLen(3, 10), xLetter(0, 25), xCount(150, 250);
    std::map<std::string, bool> mSeen;
    while (int(x.vWords.size()) < kVocabulary) {
        std::string w;
        for (int n = xLen(xGen); n > 0; --n)
            w += char('a' + xLetter(xGen));
        if (!mSeen[w]) {
            mSeen[w] = true;
            x.vWords.push_back(w);
        }
    }
    // Zipf with exponent 1.07 over the ranks.
    std::vector<double> vCdf(kVocabulary);
    double dSum = 0;
    for (int i = 0; i < kVocabulary; ++i)
        vCdf[size_t(i)] = (dSum += 1.0 / std::pow(double(i + 1), 1.07));
    std::uniform_real_distribution<double> xU(0, dSum);
    for (int i = 0; i < kNotes; ++i) {
        std::string sText, sTokens;
        std::map<std::string, bool> mInDoc;
        for (int n = xCount(xGen); n > 0; --n) {
            const auto it = std::lower_bound(vCdf.begin(), vCdf.end(), xU(xGen));
            const std::string& w = x.vWords[size_t(std::min<long>(it - vCdf.begin(), kVocabulary - 1))];
            sText += w;
            sText += ' ';
            for (const char c : w)
                sTokens += char(c - 'a' + 'A');
            sTokens += '|';
            mInDoc[w] = true;
        }
        for (const auto& p : mInDoc)
            ++x.mDocFreq[p.first];
        x.vTexts.push_back(sText);
        x.vTokens.push_back(sTokens);
    }
    return x;
}

// The three query words: the most frequent, one in about 2% of the notes, one in a few.
std::string queryWord(int nKind)
{
    const _CCorpus& x = corpus();
    if (nKind == 2)
        return x.vWords[0];
    const int nWant = nKind == 1 ? kNotes / 50 : 3;
    for (const std::string& w : x.vWords) {
        auto it = x.mDocFreq.find(w);
        if (it != x.mDocFreq.end() && it->second <= nWant)
            return w;
    }
    return x.vWords.back();
}

// index.so as the program loads it.
struct _CIndexLib
{
    void* pLib =
        dlopen(tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/index.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    template <typename F> F fn(const char* psz) const { return reinterpret_cast<F>(dlsym(pLib, psz)); }
};

const _CIndexLib& indexLib()
{
    static _CIndexLib x;
    if (!x.pLib)
        std::abort();
    return x;
}

using _TOpen = void* (*)(const char*, bool);
using _TSave = bool (*)(void*);
using _TClose = bool (*)(void*);
using _TIndex = int (*)(void*, int, const char*, const char*);
using _TIdOf = int (*)(void*, const char*, bool);

void emptyFile(const std::string& s)
{
    FILE* f = std::fopen(s.c_str(), "wb");
    std::fclose(f);
    std::remove((s + "-journal").c_str());
}

void exec(sqlite3* p, const char* pszSql)
{
    if (sqlite3_exec(p, pszSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

// An index file of every note, ids 1..kNotes in note order, made once.
std::string indexFile()
{
    static std::string s;
    if (!s.empty())
        return s;
    s = scratchDir() + "/ours.dbindex";
    emptyFile(s);
    const _CIndexLib& x = indexLib();
    void* h = x.fn<_TOpen>("idx_open")(s.c_str(), false);
    for (int i = 0; i < kNotes; ++i) {
        const int n = x.fn<_TIdOf>("idx_id_of")(h, (std::to_string(i) + "|<HTML>").c_str(), true);
        if (x.fn<_TIndex>("idx_index")(h, n, corpus().vTokens[size_t(i)].c_str(), "|") < 0)
            std::abort();
    }
    if (!x.fn<_TSave>("idx_save")(h) || !x.fn<_TClose>("idx_close")(h))
        std::abort();
    return s;
}

// The reference: a plain FTS5 table of the same token texts, rowid = note number + 1.
void fillReference(const std::string& sPath, bool bTimedInsert, benchmark::State* pState)
{
    std::remove(sPath.c_str());
    sqlite3* p = nullptr;
    if (sqlite3_open(sPath.c_str(), &p) != SQLITE_OK)
        std::abort();
    exec(p, "CREATE VIRTUAL TABLE ref USING fts5(body, tokenize='ascii')");
    sqlite3_stmt* pIns = nullptr;
    sqlite3_prepare_v2(p, "INSERT INTO ref(rowid, body) VALUES(?1, ?2)", -1, &pIns, nullptr);
    if (pState && bTimedInsert)
        pState->ResumeTiming();
    exec(p, "BEGIN");
    for (int i = 0; i < kNotes; ++i) {
        const std::string& t = corpus().vTokens[size_t(i)];
        sqlite3_bind_int(pIns, 1, i + 1);
        sqlite3_bind_text(pIns, 2, t.data(), int(t.size()), SQLITE_STATIC);
        if (sqlite3_step(pIns) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(pIns);
    }
    exec(p, "COMMIT");
    if (pState && bTimedInsert)
        pState->PauseTiming();
    sqlite3_finalize(pIns);
    sqlite3_close(p);
}

std::string referenceFile()
{
    static std::string s;
    if (s.empty()) {
        s = scratchDir() + "/reference.db";
        fillReference(s, false, nullptr);
    }
    return s;
}

// ---- indexing the token texts ----

void BM_IndexTexts_IndexSo(benchmark::State& state)
{
    const _CIndexLib& x = indexLib();
    const std::string s = scratchDir() + "/index-run.dbindex";
    for (auto _ : state) {
        state.PauseTiming();
        emptyFile(s);
        void* h = x.fn<_TOpen>("idx_open")(s.c_str(), false);
        std::vector<int> vIds;
        for (int i = 0; i < kNotes; ++i)
            vIds.push_back(x.fn<_TIdOf>("idx_id_of")(h, (std::to_string(i) + "|<HTML>").c_str(), true));
        (void)x.fn<_TSave>("idx_save")(h);
        state.ResumeTiming();
        for (int i = 0; i < kNotes; ++i)
            if (x.fn<_TIndex>("idx_index")(h, vIds[size_t(i)], corpus().vTokens[size_t(i)].c_str(), "|") < 0)
                std::abort();
        if (!x.fn<_TSave>("idx_save")(h))
            std::abort();
        state.PauseTiming();
        x.fn<_TClose>("idx_close")(h);
        state.ResumeTiming();
    }
    state.counters["notes/s"] =
        benchmark::Counter(double(kNotes) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IndexTexts_IndexSo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_IndexTexts_Reference(benchmark::State& state)
{
    const std::string s = scratchDir() + "/reference-run.db";
    for (auto _ : state) {
        state.PauseTiming();
        fillReference(s, true, &state);
        state.ResumeTiming();
    }
    state.counters["notes/s"] =
        benchmark::Counter(double(kNotes) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IndexTexts_Reference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- queries: 0 rare, 1 mid, 2 common ----

void BM_Query_IndexDb(benchmark::State& state)
{
    const std::string sWord = queryWord(int(state.range(0)));
    _CIndexDb xDb;
    if (!xDb.open(QString::fromStdString(indexFile()), true))
        std::abort();
    size_t nHits = 0;
    for (auto _ : state) {
        _CIndexDb::_COccurs m;
        xDb.query(QString::fromStdString(sWord), m);
        nHits = m.size();
        benchmark::DoNotOptimize(m);
    }
    state.counters["hits"] = double(nHits);
}
BENCHMARK(BM_Query_IndexDb)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Query_Reference(benchmark::State& state)
{
    const std::string sWord = queryWord(int(state.range(0)));
    sqlite3* p = nullptr;
    if (sqlite3_open_v2(referenceFile().c_str(), &p, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* pQ = nullptr;
    sqlite3_prepare_v2(p, "SELECT rowid FROM ref WHERE ref MATCH ?1", -1, &pQ, nullptr);
    const std::string sPhrase = "\"" + sWord + "\"";
    size_t nHits = 0;
    for (auto _ : state) {
        std::vector<sqlite3_int64> v;
        sqlite3_bind_text(pQ, 1, sPhrase.c_str(), -1, SQLITE_STATIC);
        while (sqlite3_step(pQ) == SQLITE_ROW)
            v.push_back(sqlite3_column_int64(pQ, 0));
        sqlite3_reset(pQ);
        nHits = v.size();
        benchmark::DoNotOptimize(v);
    }
    state.counters["hits"] = double(nHits);
    sqlite3_finalize(pQ);
    sqlite3_close(p);
}
BENCHMARK(BM_Query_Reference)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// ---- indexDb of real databases ----

// A database of n notes: items of 100 notes each below the data root, each note an item
// with a title and an HTML default note of one generated text.
std::unique_ptr<_CDbItem> noteDb(int nNotes)
{
    const QString sPath = QString::fromStdString(scratchDir()) + QStringLiteral("/notes%1.kvx").arg(nNotes);
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        std::abort();
    for (int i = 0; i < nNotes; ++i) {
        const QString sGroup = _CDbLayout::sDataRoot + QStringLiteral("g%1/").arg(i / 100);
        if (i % 100 == 0 &&
            (!p->getFolder(sGroup, true) || !p->setHint(sGroup, QStringLiteral("Group %1").arg(i / 100))))
            std::abort();
        const QString sItem = sGroup + QStringLiteral("n%1/").arg(i % 100);
        const std::string& t = corpus().vTexts[size_t(i)];
        if (!p->getFolder(sItem, true) ||
            !p->setHint(sItem, QString::fromStdString(t.substr(0, t.find(' ', 20)))))
            std::abort();
        const QString sNote = QStringLiteral("<html><body><p>") + QString::fromStdString(t) +
                              QStringLiteral("</p></body></html>");
        if (p->saveUtf8(sItem + QStringLiteral("_~_~_notes.html"), sNote, false, true) <= 0)
            std::abort();
    }
    if (!p->commitChanges(nErr))
        std::abort();
    return p;
}

void BM_IndexDb(benchmark::State& state)
{
    const int nNotes = int(state.range(0));
    std::unique_ptr<_CDbItem> p = noteDb(nNotes);
    for (auto _ : state) {
        state.PauseTiming();
        if (!p->clearIndex())
            std::abort();
        g_xIndexEngine.clearCache();
        state.ResumeTiming();
        p->indexDb();
    }
    _CIndexDb::_COccurs m;
    if (p->m_xIndexDb.query(QString::fromStdString(queryWord(2)), m) < nNotes / 2)
        std::abort(); // the common word is in nearly every note
    state.counters["notes/s"] =
        benchmark::Counter(double(nNotes) * double(state.iterations()), benchmark::Counter::kIsRate);
    // The size of the index file the last run wrote.
    state.counters["index_MB"] = double(QFileInfo(p->makeIndexFileName()).size()) / 1e6;
}
BENCHMARK(BM_IndexDb)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// ---- an index brought up to date after one outside change ----

// One note of an indexed database (1,000 or 10,000 notes, the second argument) rewritten
// with a new word, and the index
// brought up to date for it:
//   0: by another writer (a second database object, whose commit leaves the index alone),
//      then the database opened again and its index caught up at its first use (timed:
//      openIndex, which reads the database's record, the index's mark and the file header,
//      and indexes what the record lists);
//   1: in the same open (the index already open), the index update after the change as the
//      program's own commit makes it (timed: updateIndexes), i.e. indexing that note;
//   2: as 0, the index then walked by the entries' times (timed: indexDb), what an update
//      of the whole index costs (the update an index without a record needs);
//   3: no change: the database opened again and its index's first use (timed: openIndex),
//      what every first search after an open pays (the index file opened, and the check).
// The aim: 0 costs about what 1 and 3 cost together, far below 2, and does not grow with
// the database as 2 does.
// What the program has done before a search can start: the item ids read while idle after
// the open (bench_startup measures that); the indexer's cache emptied.
void readAsIdle(_CDbItem& x)
{
    (void)x.itemIds().count();
    g_xIndexEngine.clearCache();
}

[[noreturn]] void failAt(int nLine)
{
    std::fprintf(stderr, "bench_index: failed at line %d\n", nLine);
    std::abort();
}

void BM_CatchUpAfterOneOutsideChange(benchmark::State& state)
{
    const int nRoad = int(state.range(0));
    const int nNotes = int(state.range(1));
    const QString sPath = QString::fromStdString(scratchDir()) + QStringLiteral("/notes%1.kvx").arg(nNotes);
    if (!QFileInfo::exists(sPath) ||
        !QFileInfo::exists(QString(sPath).replace(QStringLiteral(".kvx"), QStringLiteral(".dbindex")))) {
        std::unique_ptr<_CDbItem> pMade = noteDb(nNotes);
        if (!pMade->indexMissesNothing())
            pMade->indexDb();
        if (!pMade->close())
            failAt(__LINE__);
    }
    int nErr = 0;
    int nRound = 0;
    auto fnNote = [](int n) {
        return _CDbLayout::sDataRoot + QStringLiteral("g%1/n%2/_~_~_notes.html").arg(n / 100).arg(n % 100);
    };
    auto fnWord = [&]() { return QStringLiteral("OUTSIDEW%1R%2").arg(nRoad).arg(nRound); };
    for (auto _ : state) {
        state.PauseTiming();
        ++nRound;
        const QString sNote = fnNote((nRound * 7919) % nNotes);
        const QString sHtml =
            QStringLiteral("<html><body><p>") + fnWord() + QStringLiteral(" changed</p></body></html>");
        auto pDb = std::make_unique<_CDbItem>();
        if (nRoad == 3) {
            if (!pDb->open(sPath, false, 0, QString(), nErr) ||
                pDb->indexCatchUpNeeded() != _TIndexCatchUp::Current)
                failAt(__LINE__);
            readAsIdle(*pDb);
            state.ResumeTiming();
            if (!pDb->openIndex(true))
                failAt(__LINE__);
            state.PauseTiming();
            if (!pDb->close())
                failAt(__LINE__);
            pDb.reset();
            state.ResumeTiming();
            continue;
        }
        if (nRoad == 1) {
            if (!pDb->open(sPath, false, 0, QString(), nErr) || !pDb->openIndex(true) ||
                pDb->saveUtf8(sNote, sHtml, false, true) <= 0)
                failAt(__LINE__);
            readAsIdle(*pDb);
            state.ResumeTiming();
            pDb->updateIndexes();
            state.PauseTiming();
            if (!pDb->commitChanges(nErr))
                failAt(__LINE__);
        } else {
            {
                // The other writer: its commit records the change and leaves the index as it was.
                g_xOpt.m_bIndexAutoExecOnSave = false;
                _CDbItem xWriter;
                if (!xWriter.open(sPath, false, 0, QString(), nErr) ||
                    xWriter.saveUtf8(sNote, sHtml, false, true) <= 0 || !xWriter.commitChanges(nErr) ||
                    !xWriter.close())
                    failAt(__LINE__);
                g_xOpt.m_bIndexAutoExecOnSave = true;
            }
            if (!pDb->open(sPath, false, 0, QString(), nErr) ||
                pDb->indexCatchUpNeeded() != _TIndexCatchUp::Listed)
                failAt(__LINE__);
            readAsIdle(*pDb);
            state.ResumeTiming();
            if (nRoad == 0) {
                if (!pDb->openIndex(true))
                    failAt(__LINE__);
            } else {
                pDb->indexDb();
            }
            state.PauseTiming();
        }
        _CIndexDb::_COccurs m;
        if (!pDb->openIndex(true) || pDb->m_xIndexDb.query(fnWord(), m) != 1 || !pDb->indexMissesNothing() ||
            !pDb->close())
            failAt(__LINE__);
        pDb.reset(); // not part of the timed work
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CatchUpAfterOneOutsideChange)
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication xApp(argc, argv);
    if (!index_bench::startIndexBench())
        return 1;
    for (int n = 0; n < 3; ++n)
        std::printf("query word %d: %s in %d notes\n", n, queryWord(n).c_str(),
                    corpus().mDocFreq.at(queryWord(n)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(QString::fromStdString(scratchDir())).removeRecursively();
    return 0;
}
