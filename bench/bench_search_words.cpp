// Searching one word as the program does, from the query to the rows listed and shown: a
// generated database of 1,000, 10,000 or 100,000 notes of about 200 words (fixed seed), built
// once per size through the model with its index; a common word (in about half of the notes),
// a mid word (about 1.1 %) and a rare word (two notes), run through runQuery and listed in
// a shown QSearchResList under one progress indicator of a shown main window, the list then
// painted with the rows it shows (rows are read from the database when shown), first after
// a fresh open of the database (what a view reads while idle read: its item ids and the
// index paths) and then again. A session's first search against the one after it, each session a process
// of its own that starts as the program does: the database
// open, the window shown, then the program idle as a user's is before a search (events run,
// with the view's idle steps, until nothing is left to do; the index is opened by those
// steps, or else by the first search); the child prints the page faults of both, and its
// resident memory once idle and after the two searches. Beside
// it, in the same run: the index stage alone (its rows then destroyed outside the timed
// part; also before the idle reads reached the index, its hits' paths read from the index
// file), the listing alone (the stage's rows listed and painted) and a plain FTS5 table of
// the same texts (a fresh connection per query, and a prepared statement kept open). Each
// benchmark reports its median and its fastest run; at the end the ratios of the medians
// are checked (the fastest runs' beside them, for a loaded machine):
//   common word at 10,000 listed, first and again  <= 20x FTS5 cold
//   listed, 1,000 -> 10,000 notes                   <= 12x
//   rare and mid word listed                        <= 20 ms
//   index stage, common word at 10,000              <= 10x FTS5 cold
//   index stage (both) and listing, 10,000 -> 100,000 <= 11x (10x the hits)
//   the same stage with the two sizes run in turn   <= 11x
//   first search after an open, or of a session,
//   against the one after it                        <= 1.2x
//   a session's memory after its searches           <= 1.5x its memory once idle
// Runs under the offscreen platform unless another is set. The environment variable
// BENCH_SEARCH_WORDS_DIR names a folder that keeps the generated databases between runs
// (and between builds: the files are the same); without it they go with the run.
// For instruction counts (bench/count-ratio.sh): "--count WHAT KIND NOTES" runs one
// operation of a size once and then once more inside the counted scope: WHAT is "stage",
// "listing", "listed" (query and listing) or "first" (the same right after a fresh open),
// KIND 0 rare, 1 mid, 2 common; "session-first" and "session-again" count the first search
// of this process, or the one after it, alone; "fts-cold" the FTS5 table's query on a new
// connection, as the FTS5 benchmark's cold runs make it.
#include "bench/IndexBenchMain.h"
#include "bench/InstrCount.h"
#include "bench/Vocabulary.h"
#include "core/BooleanSearchEntries.h"
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/IndexEngine.h"
#include "search/MatchIndex.h"
#include "search/QSearchResList.h"
#include "search/QueryRunner.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr unsigned kSeed = 20261216;

// The query words: ten letters, while the generated vocabulary has four to nine.
const char* const c_vWords[] = {"singularly", "moderately", "frequently"};
const char* const c_vKinds[] = {"rare", "mid", "common"};

// The folder of the generated files: the one the environment names, else one for the run.
QDir store()
{
    static QTemporaryDir s_x;
    static const QString s_sDir = qEnvironmentVariableIsEmpty("BENCH_SEARCH_WORDS_DIR")
                                      ? s_x.path()
                                      : qEnvironmentVariable("BENCH_SEARCH_WORDS_DIR");
    QDir().mkpath(s_sDir);
    return QDir(s_sDir);
}

QString dbPath(int nNotes)
{
    return store().filePath(QStringLiteral("words%1.kvx").arg(nNotes));
}

std::string ftsPath(int nNotes)
{
    return store().filePath(QStringLiteral("words%1.fts").arg(nNotes)).toStdString();
}

// Written last: the files of the size are whole.
QString donePath(int nNotes)
{
    return store().filePath(QStringLiteral("words%1.done").arg(nNotes));
}

// Databases by note count, built once; closed by main before Qt goes.
std::map<int, std::unique_ptr<_CDbItem>>& dbs()
{
    static std::map<int, std::unique_ptr<_CDbItem>> s_m;
    return s_m;
}

// The note texts of a size, made once.
std::vector<QString> notesOf(int nNotes)
{
    std::mt19937 xGen(kSeed);
    std::uniform_int_distribution<int> xCount(180, 220);
    std::uniform_real_distribution<double> xU(0, 1);
    const std::vector<QString> vWords = benchVocabulary(xGen, 4);
    std::uniform_int_distribution<size_t> xWord(0, vWords.size() - 1);
    std::vector<QString> vNotes;
    for (int i = 0; i < nNotes; ++i) {
        QStringList v;
        for (int n = xCount(xGen); n > 0; --n)
            v << vWords[xWord(xGen)];
        if (xU(xGen) < 0.497)
            v.insert(int(v.size() / 2), QString::fromLatin1(c_vWords[2]));
        if (xU(xGen) < 0.011)
            v.insert(int(v.size() / 3), QString::fromLatin1(c_vWords[1]));
        if (i == 1 || i == nNotes / 2 + 1)
            v.insert(int(v.size() / 4), QString::fromLatin1(c_vWords[0]));
        vNotes.push_back(v.join(QLatin1Char(' ')));
    }
    return vNotes;
}

_CDbItem* reopened(int nNotes, bool bIdleReads = true);

// The resident memory of this process in KiB, as the system tells it (-1 when it does not).
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& x : f.readAll().split('\n'))
        if (x.startsWith("VmRSS:"))
            return x.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The page faults of this process so far that needed no read (memory newly touched).
long minorFaults()
{
    struct rusage x = {};
    getrusage(RUSAGE_SELF, &x);
    return x.ru_minflt;
}

// The processor time of this process so far, user and system, in ms.
double processorMs()
{
    struct rusage x = {};
    getrusage(RUSAGE_SELF, &x);
    return (x.ru_utime.tv_sec + x.ru_stime.tv_sec) * 1e3 + (x.ru_utime.tv_usec + x.ru_stime.tv_usec) / 1e3;
}

// Groups of 100 notes below the data root, each note an item with a title and an HTML
// note; the index built; and an FTS5 table of the same texts beside it.
_CDbItem* noteDb(int nNotes)
{
    auto& p = dbs()[nNotes];
    if (p)
        return p.get();
    if (QFile::exists(donePath(nNotes)))
        return reopened(nNotes);
    for (const QString& s : {dbPath(nNotes), QString::fromStdString(ftsPath(nNotes))})
        QFile::remove(s);
    const std::vector<QString> vNotes = notesOf(nNotes);
    p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(dbPath(nNotes), 0, QString(), true, nErr))
        std::abort();
    for (int i = 0; i < nNotes; ++i) {
        const QString sGroup = _CDbLayout::sDataRoot + QStringLiteral("g%1/").arg(i / 100);
        if (i % 100 == 0 &&
            (!p->getFolder(sGroup, true) || !p->setHint(sGroup, QStringLiteral("Group %1").arg(i / 100))))
            std::abort();
        const QString sItem = sGroup + QStringLiteral("n%1/").arg(i % 100);
        if (!p->getFolder(sItem, true) || !p->setHint(sItem, QStringLiteral("Note %1").arg(i)))
            std::abort();
        if (p->saveUtf8(sItem + QStringLiteral("_~_~_notes.html"),
                        QStringLiteral("<html><body><p>") + vNotes[size_t(i)] +
                            QStringLiteral("</p></body></html>"),
                        false, true) <= 0)
            std::abort();
    }
    if (!p->commitChanges(nErr))
        std::abort();
    p->indexDb();
    if (!p->m_xIndexDb.isOpen())
        std::abort();

    sqlite3* pFts = nullptr;
    if (sqlite3_open(ftsPath(nNotes).c_str(), &pFts) != SQLITE_OK)
        std::abort();
    sqlite3_exec(pFts, "CREATE VIRTUAL TABLE t USING fts5(body); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* pIns = nullptr;
    sqlite3_prepare_v2(pFts, "INSERT INTO t(rowid, body) VALUES(?, ?)", -1, &pIns, nullptr);
    for (int i = 0; i < nNotes; ++i) {
        const QByteArray x = (QStringLiteral("Note %1 ").arg(i) + vNotes[size_t(i)]).toUtf8();
        sqlite3_bind_int(pIns, 1, i + 1);
        sqlite3_bind_text(pIns, 2, x.constData(), x.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(pIns) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(pIns);
    }
    sqlite3_finalize(pIns);
    if (sqlite3_exec(pFts, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_close(pFts);
    // Closed (the index saved with it) before the files count as whole.
    p.reset();
    QFile xDone(donePath(nNotes));
    if (!xDone.open(QIODevice::WriteOnly))
        std::abort();
    return reopened(nNotes);
}

// Closes and opens the database again, as after a start of the program, with its index: what
// a view reads while idle once its first item shows read (its item ids and the index paths a
// search reads; its folder tables are read where a search needs them), or, without
// bIdleReads, only its item ids, as a search meets a database whose idle reads have not
// reached the index (it reads the paths of its hits from the index file).
_CDbItem* reopened(int nNotes, bool bIdleReads)
{
    auto& p = dbs()[nNotes];
    p.reset();
    p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->open(dbPath(nNotes), false, 0, QString(), nErr) || !p->openIndex(true))
        std::abort();
    (void)p->itemIds();
    if (bIdleReads)
        p->readsAfterOpen().finish();
    return p.get();
}

_CQueryItem queryOf(int nKind)
{
    _CQueryItem q;
    q.findPhrase(QString::fromLatin1(c_vWords[nKind]), 2);
    return q;
}

// The program's frame for a search: a shown main window (its status bar shows the
// progress) and a shown results list.
struct _CFrame
{
    QMainWndBase xMain;
    QSearchResList* pList;
    _CFrame() : pList(new QSearchResList(&xMain))
    {
        xMain.setCentralWidget(pList);
        xMain.resize(1000, 700);
        xMain.statusBar()->show();
        xMain.show();
        QApplication::processEvents();
    }
};

_CFrame& frame()
{
    static _CFrame* s_p = new _CFrame; // lives to the end of the process
    return *s_p;
}

// A session's database: opened as the program opens it, the window shown, and then the
// program idle as it is before its user's first search: events run, a zero timer stepping
// the database's idle reads in slices as a view does once its first item shows (its item
// ids, then what the first search reads of the index), until nothing is left.
_CDbItem* openedForSession(int nNotes)
{
    auto& p = dbs()[nNotes];
    p.reset();
    p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->open(dbPath(nNotes), false, 0, QString(), nErr))
        std::abort();
    frame();
    _CDbItem* pDb = p.get();
    QEventLoop xLoop;
    QTimer xIdle;
    xIdle.setInterval(0);
    QObject::connect(&xIdle, &QTimer::timeout, &xLoop, [&] {
        if (pDb->readsAfterOpen().step(1000000))
            xLoop.quit();
    });
    xIdle.start();
    xLoop.exec();
    QApplication::processEvents();
    return pDb;
}

// One search: the query run, its rows listed under one progress indicator, and the list
// painted with the rows it shows.
int searchAndList(const _CDbItem* pDb, const _CQueryItem& q)
{
    QSearchResList* pList = frame().pList;
    _CProgressIndicator xProgress(QStringLiteral("Searching"), 0);
    _CQueryResults v;
    if (runQuery(*pDb, q, v, QStringList(), _CQueryResults(), &xProgress) != _TQueryRun::Completed)
        std::abort();
    const int n = pList->listOut(pDb, v, &xProgress);
    pList->repaint();
    return n;
}

// The listing alone: rows of a result set listed under one progress indicator and painted.
int listAndPaint(const _CDbItem* pDb, const _CQueryResults& v)
{
    QSearchResList* pList = frame().pList;
    _CProgressIndicator xProgress(QStringLiteral("Searching"), 0);
    const int n = pList->listOut(pDb, v, &xProgress);
    pList->repaint();
    return n;
}

// The list emptied as a new search empties it, with the events that follow.
void clearList()
{
    frame().pList->clear();
    QApplication::processEvents();
}

// The index stage of one word, its rows put into v.
size_t runIndexStage(const _CDbItem* pDb, int nKind, _CQueryResults& v)
{
    _CBooleanSearchEntries xTerms;
    xTerms.init(QString::fromLatin1(c_vWords[nKind]));
    const _CMatchIndex xStage(&xTerms, false, nullptr);
    xStage.runStage(pDb, v);
    return v.size();
}

// The same, its rows gone with it.
size_t runIndexStage(const _CDbItem* pDb, int nKind)
{
    _CQueryResults v;
    return runIndexStage(pDb, nKind, v);
}

size_t expectedRows(int nKind, int nNotes)
{
    static std::map<std::pair<int, int>, size_t> s_m;
    auto& n = s_m[{nKind, nNotes}];
    if (n == 0) {
        _CQueryResults v;
        if (runQuery(*noteDb(nNotes), queryOf(nKind), v, QStringList(), _CQueryResults(), nullptr) !=
            _TQueryRun::Completed)
            std::abort();
        n = v.size();
    }
    return n;
}

// From the query to the last row listed; "First" right after a fresh open.
void searchBench(benchmark::State& state, bool bFirst)
{
    const int nKind = int(state.range(0)), nNotes = int(state.range(1));
    const _CDbItem* pDb = noteDb(nNotes);
    const _CQueryItem q = queryOf(nKind);
    const size_t nRows = expectedRows(nKind, nNotes);
    for (auto _ : state) {
        state.PauseTiming();
        clearList();
        if (bFirst)
            pDb = reopened(nNotes);
        state.ResumeTiming();
        if (size_t(searchAndList(pDb, q)) != nRows)
            std::abort();
    }
    state.SetLabel(c_vKinds[nKind]);
    state.counters["rows"] = double(nRows);
}

// Repeated runs, reported by their median and (for a loaded machine) their fastest run.
void repeated(benchmark::internal::Benchmark* p)
{
    p->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_SearchListedFirst(benchmark::State& state)
{
    searchBench(state, true);
}
BENCHMARK(BM_SearchListedFirst)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Apply(repeated);

void BM_SearchListed(benchmark::State& state)
{
    searchBench(state, false);
}
BENCHMARK(BM_SearchListed)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(repeated);

// The index stage alone: the word looked up and its rows made, after the idle reads of a
// fresh open, or (bFromFile) before they reached the index.
void indexStageBench(benchmark::State& state, bool bFromFile)
{
    const int nKind = int(state.range(0)), nNotes = int(state.range(1));
    // A fresh open for the stage; one noteDb has just made ends with its idle reads.
    const bool bWasOpen = dbs()[nNotes] != nullptr;
    const _CDbItem* pDb = noteDb(nNotes);
    if (bWasOpen || bFromFile)
        pDb = reopened(nNotes, !bFromFile);
    size_t nRows = 0;
    long nFaults = 0;
    for (auto _ : state) {
        // The rows outlive the stage, as a search's rows do (the caller's set keeps them until
        // the next search replaces them): their destruction is not timed.
        auto pRows = std::make_unique<_CQueryResults>();
        const long nFaultsBefore = minorFaults();
        nRows = runIndexStage(pDb, nKind, *pRows);
        nFaults += minorFaults() - nFaultsBefore;
        state.PauseTiming();
        pRows.reset();
        state.ResumeTiming();
    }
    if (nRows == 0)
        std::abort();
    // The benchmarks after it find the database as a fresh open and its idle reads leave it.
    if (bFromFile)
        reopened(nNotes);
    state.SetLabel(c_vKinds[nKind]);
    state.counters["rows"] = double(nRows);
    // The page faults of one stage: memory the allocator gave back between two searches.
    state.counters["faults"] = benchmark::Counter(double(nFaults), benchmark::Counter::kAvgIterations);
}

void BM_IndexStage(benchmark::State& state)
{
    indexStageBench(state, false);
}
BENCHMARK(BM_IndexStage)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(repeated);

void BM_IndexStageFromFile(benchmark::State& state)
{
    indexStageBench(state, true);
}
BENCHMARK(BM_IndexStageFromFile)
    ->ArgsProduct({{2}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(repeated);

// The index stage at 10,000 and at 100,000 notes in turn: a block of runs of one size, then
// a block of the other, many times over, so that other work on the machine (which comes in
// bursts of seconds) meets both sizes alike, where BM_IndexStage runs all of one size and then
// all of the other. Each block's first run is left out (the other size ran just before it).
// A repetition reports the median run of each size and their ratio (the time: the runs kept).
void stageBlock(const _CDbItem* pDb, int nKind, int nRuns, std::vector<double>& vMs)
{
    for (int i = 0; i <= nRuns; ++i) {
        auto pRows = std::make_unique<_CQueryResults>();
        QElapsedTimer t;
        t.start();
        if (runIndexStage(pDb, nKind, *pRows) == 0)
            std::abort();
        const double dMs = double(t.nsecsElapsed()) / 1e6;
        if (i > 0)
            vMs.push_back(dMs);
    }
}

double medianOf(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_IndexStageInTurn(benchmark::State& state)
{
    const int nKind = int(state.range(0));
    // The databases as the benchmarks before leave them: a fresh open with its idle reads
    // (BM_IndexStageFromFile ends with one).
    const _CDbItem* pSmall = noteDb(10000);
    const _CDbItem* pLarge = noteDb(100000);
    std::vector<double> vSmall, vLarge;
    for (auto _ : state) {
        for (int nRound = 0; nRound < 20; ++nRound) {
            stageBlock(pSmall, nKind, 12, vSmall);
            stageBlock(pLarge, nKind, 3, vLarge);
        }
        const double dSum = std::accumulate(vSmall.begin(), vSmall.end(), 0.0) +
                            std::accumulate(vLarge.begin(), vLarge.end(), 0.0);
        state.SetIterationTime(dSum / 1000);
    }
    const double dSmall = medianOf(vSmall), dLarge = medianOf(vLarge);
    state.SetLabel(c_vKinds[nKind]);
    state.counters["ms_10000"] = dSmall;
    state.counters["ms_100000"] = dLarge;
    state.counters["ratio"] = dLarge / dSmall;
}
BENCHMARK(BM_IndexStageInTurn)
    ->Args({2})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(repeated);

// The listing alone: the rows of the word's result set listed and painted.
void BM_Listing(benchmark::State& state)
{
    const int nKind = int(state.range(0)), nNotes = int(state.range(1));
    const _CDbItem* pDb = noteDb(nNotes);
    _CQueryResults v;
    if (runQuery(*pDb, queryOf(nKind), v, QStringList(), _CQueryResults(), nullptr) != _TQueryRun::Completed)
        std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        clearList();
        state.ResumeTiming();
        if (size_t(listAndPaint(pDb, v)) != v.size())
            std::abort();
    }
    state.SetLabel(c_vKinds[nKind]);
    state.counters["rows"] = double(v.size());
}
BENCHMARK(BM_Listing)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(repeated);

// The rowids of the word from the FTS5 table; cold: a fresh connection and statement.
int ftsQuery(sqlite3* pFts, sqlite3_stmt* pStmt, const char* pszWord)
{
    sqlite3_bind_text(pStmt, 1, pszWord, -1, SQLITE_STATIC);
    int n = 0;
    while (sqlite3_step(pStmt) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(pStmt, 0));
        ++n;
    }
    sqlite3_reset(pStmt);
    (void)pFts;
    return n;
}

// The FTS5 query on a connection of its own: opened, the statement prepared, the rows
// read, everything closed again, as a first query of a process meets the file.
int ftsColdQuery(int nNotes, const char* pszWord)
{
    sqlite3* pFts = nullptr;
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_open_v2(ftsPath(nNotes).c_str(), &pFts, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(pFts, "SELECT rowid FROM t WHERE t MATCH ?", -1, &pStmt, nullptr) != SQLITE_OK)
        std::abort();
    const int n = ftsQuery(pFts, pStmt, pszWord);
    sqlite3_finalize(pStmt);
    sqlite3_close(pFts);
    return n;
}

void ftsBench(benchmark::State& state, bool bCold)
{
    const int nKind = int(state.range(0)), nNotes = int(state.range(1));
    noteDb(nNotes);
    const size_t nRows = expectedRows(nKind, nNotes);
    const char* const pszSql = "SELECT rowid FROM t WHERE t MATCH ?";
    sqlite3* pFts = nullptr;
    sqlite3_stmt* pStmt = nullptr;
    auto openIt = [&] {
        if (sqlite3_open_v2(ftsPath(nNotes).c_str(), &pFts, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(pFts, pszSql, -1, &pStmt, nullptr) != SQLITE_OK)
            std::abort();
    };
    auto closeIt = [&] {
        sqlite3_finalize(pStmt);
        sqlite3_close(pFts);
    };
    if (!bCold)
        openIt();
    int n = 0;
    for (auto _ : state)
        n = bCold ? ftsColdQuery(nNotes, c_vWords[nKind]) : ftsQuery(pFts, pStmt, c_vWords[nKind]);
    if (!bCold)
        closeIt();
    // The index also knows the title words; the texts hold the word once per note.
    if (n == 0 || size_t(n) != nRows)
        std::abort();
    state.SetLabel(c_vKinds[nKind]);
    state.counters["rows"] = double(n);
}

void BM_Fts5Cold(benchmark::State& state)
{
    ftsBench(state, true);
}
BENCHMARK(BM_Fts5Cold)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(repeated);

void BM_Fts5Warm(benchmark::State& state)
{
    ftsBench(state, false);
}
BENCHMARK(BM_Fts5Warm)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(repeated);

// The first search of a session against the one after it, each session a process of its own
// as the program is when its user searches: the database open, the window shown and the
// program idle until nothing is left to do (openedForSession).
struct _CSession
{
    double dFirstMs = 0, dAgainMs = 0;
    double dIdleMb = 0, dAfterMb = 0; // resident memory once idle and after the two searches
};

_CSession sessionSearch(int nKind, int nNotes)
{
    noteDb(nNotes);
    dbs()[nNotes].reset(); // the child opens the file itself
    QProcess xChild;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("BENCH_SEARCH_WORDS_DIR"), store().path());
    xChild.setProcessEnvironment(xEnv);
    xChild.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--child-search"), QString::number(nKind), QString::number(nNotes)});
    if (!xChild.waitForFinished(600000) || xChild.exitStatus() != QProcess::NormalExit ||
        xChild.exitCode() != 0)
        std::abort();
    const QStringList v =
        QString::fromLatin1(xChild.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (v.size() != 5 || v.at(0) != QLatin1String("session"))
        std::abort();
    return _CSession{v.at(1).toDouble(), v.at(2).toDouble(), v.at(3).toDouble() / 1024,
                     v.at(4).toDouble() / 1024};
}

void sessionBench(benchmark::State& state, bool bFirst)
{
    const int nKind = int(state.range(0)), nNotes = int(state.range(1));
    _CSession x;
    for (auto _ : state) {
        x = sessionSearch(nKind, nNotes);
        state.SetIterationTime((bFirst ? x.dFirstMs : x.dAgainMs) / 1e3);
    }
    state.SetLabel(c_vKinds[nKind]);
    if (bFirst) {
        state.counters["idle_MB"] = x.dIdleMb;
        state.counters["after_MB"] = x.dAfterMb;
        state.counters["memory"] = x.dIdleMb > 0 ? x.dAfterMb / x.dIdleMb : 0;
    }
}

void BM_SessionFirst(benchmark::State& state)
{
    sessionBench(state, true);
}
BENCHMARK(BM_SessionFirst)
    ->ArgsProduct({{2}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(repeated);

void BM_SessionAgain(benchmark::State& state)
{
    sessionBench(state, false);
}
BENCHMARK(BM_SessionAgain)
    ->ArgsProduct({{2}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(repeated);

// Keeps the median real time of every benchmark and checks the ratios at the end.
class _CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& vRuns) override
    {
        for (const Run& r : vRuns) {
            if (r.run_type != Run::RT_Aggregate ||
                (r.aggregate_name != "median" && r.aggregate_name != "min"))
                continue;
            std::string sName = r.benchmark_name();
            for (const char* pszOpt : {"/iterations:", "/repeats:", "/real_time", "_median", "_min"}) {
                const std::string::size_type i = sName.find(pszOpt);
                if (i != std::string::npos)
                    sName.erase(i);
            }
            (r.aggregate_name == "min" ? m_mMins : m_mTimes)[sName] = r.GetAdjustedRealTime();
            const auto it = r.counters.find("ratio");
            if (it != r.counters.end())
                (r.aggregate_name == "min" ? m_mMinRatios : m_mRatios)[sName] = it->second;
            const auto itMemory = r.counters.find("memory");
            if (itMemory != r.counters.end() && r.aggregate_name == "median")
                m_mMemory[sName] = itMemory->second;
        }
        ConsoleReporter::ReportRuns(vRuns);
    }
    bool check() const
    {
        bool bOk = true;
        std::printf("\nRatios (medians; the aims are checked on them):\n");
        auto ratio = [&](const char* pszWhat, const std::string& a, const std::string& b, double dMax) {
            const auto ia = m_mTimes.find(a), ib = m_mTimes.find(b);
            if (ia == m_mTimes.end() || ib == m_mTimes.end() || ib->second <= 0)
                return;
            const double d = ia->second / ib->second;
            bOk = bOk && d <= dMax;
            const auto ja = m_mMins.find(a), jb = m_mMins.find(b);
            const double dFast =
                ja != m_mMins.end() && jb != m_mMins.end() && jb->second > 0 ? ja->second / jb->second : 0;
            std::printf("  %-46s %9.3f ms / %9.3f ms = x%7.2f (aim <= %g) %-6s fastest runs x%.2f\n", pszWhat,
                        ia->second, ib->second, d, dMax, d <= dMax ? "ok" : "MISSED", dFast);
        };
        auto limit = [&](const char* pszWhat, const std::string& a, double dMaxMs) {
            const auto ia = m_mTimes.find(a);
            if (ia == m_mTimes.end())
                return;
            bOk = bOk && ia->second <= dMaxMs;
            std::printf("  %-46s %9.3f ms (aim <= %g ms) %s\n", pszWhat, ia->second, dMaxMs,
                        ia->second <= dMaxMs ? "ok" : "MISSED");
        };
        for (const char* pszBench : {"BM_SearchListedFirst", "BM_SearchListed"}) {
            const std::string s = pszBench;
            ratio((s + " common 10000 / FTS5 cold").c_str(), s + "/2/10000", "BM_Fts5Cold/2/10000", 20);
            for (int k = 0; k < 3; ++k)
                ratio((s + " " + c_vKinds[k] + " 10000 / 1000").c_str(),
                      s + "/" + std::to_string(k) + "/10000", s + "/" + std::to_string(k) + "/1000", 12);
            limit((s + " rare 10000").c_str(), s + "/0/10000", 20);
            limit((s + " mid 10000").c_str(), s + "/1/10000", 20);
        }
        ratio("BM_IndexStage common 10000 / FTS5 cold", "BM_IndexStage/2/10000", "BM_Fts5Cold/2/10000", 10);
        ratio("BM_IndexStage common 10000 / FTS5 warm", "BM_IndexStage/2/10000", "BM_Fts5Warm/2/10000", 1e9);
        // 10x the notes give 10x the hits: the work per hit stays.
        for (const char* pszBench : {"BM_IndexStage", "BM_IndexStageFromFile", "BM_Listing",
                                     "BM_SearchListed", "BM_SearchListedFirst", "BM_Fts5Cold"}) {
            const std::string s = pszBench;
            ratio((s + " common 100000 / 10000").c_str(), s + "/2/100000", s + "/2/10000",
                  s == "BM_Fts5Cold" ? 1e9 : 11);
        }
        // The same, the two sizes run in turn: the median of the repetitions' ratios.
        for (const auto& x : m_mRatios) {
            const auto j = m_mMinRatios.find(x.first);
            const double dLeast = j != m_mMinRatios.end() ? j->second : 0;
            bOk = bOk && x.second <= 11;
            std::printf("  %-46s %30s x%7.2f (aim <= 11) %-6s least x%.2f\n",
                        (x.first + " 100000 / 10000").c_str(), "", x.second, x.second <= 11 ? "ok" : "MISSED",
                        dLeast);
        }
        for (const char* pszSize : {"1000", "10000", "100000"}) {
            const std::string sSize = pszSize;
            ratio(("BM_SearchListedFirst common " + sSize + " / again").c_str(),
                  "BM_SearchListedFirst/2/" + sSize, "BM_SearchListed/2/" + sSize, 1.2);
            ratio(("BM_SessionFirst common " + sSize + " / again").c_str(), "BM_SessionFirst/2/" + sSize,
                  "BM_SessionAgain/2/" + sSize, 1.2);
        }
        // What the searches read for their rows does not stay.
        for (const auto& x : m_mMemory) {
            bOk = bOk && x.second <= 1.5;
            std::printf("  %-46s %30s x%7.2f (aim <= 1.5) %s\n", (x.first + " memory after / idle").c_str(),
                        "", x.second, x.second <= 1.5 ? "ok" : "MISSED");
        }
        for (const char* pszBench : {"BM_SessionFirst", "BM_SessionAgain"}) {
            const std::string s = pszBench;
            ratio((s + " common 10000 / FTS5 cold").c_str(), s + "/2/10000", "BM_Fts5Cold/2/10000", 20);
        }
        ratio("BM_SearchListed common 100000 / FTS5 cold", "BM_SearchListed/2/100000", "BM_Fts5Cold/2/100000",
              1e9);
        return bOk;
    }

private:
    std::map<std::string, double> m_mTimes, m_mMins; // medians, fastest runs
    // Benchmarks that work out a ratio of their own: its median and least value.
    std::map<std::string, double> m_mRatios, m_mMinRatios;
    // A session's resident memory after its searches against once idle: the median.
    std::map<std::string, double> m_mMemory;
};
} // namespace

// "--count WHAT KIND NOTES": one operation counted after one run of it outside the scope.
// "--child-search KIND NOTES": the child of sessionSearch; prints "session FIRST AGAIN" in ms.
int sessionMain(int nKind, int nNotes)
{
    if (!QFile::exists(donePath(nNotes)))
        return 1;
    // The first search meets the indexer library and SQLite as the program's first search
    // does, after the program was idle.
    _CDbItem* pDb = openedForSession(nNotes);
    const long nIdleKb = residentKb();
    const _CQueryItem q = queryOf(nKind);
    double vMs[2] = {}, vCpuMs[2] = {};
    long vFaults[2] = {};
    for (int i = 0; i < 2; ++i) {
        clearList();
        const long nFaultsBefore = minorFaults();
        const double dCpuBefore = processorMs();
        QElapsedTimer t;
        t.start();
        if (!pDb->openIndex(true) || size_t(searchAndList(pDb, q)) == 0)
            return 1;
        vMs[i] = double(t.nsecsElapsed()) / 1e6;
        vCpuMs[i] = processorMs() - dCpuBefore;
        vFaults[i] = minorFaults() - nFaultsBefore;
    }
    // The page faults and processor time of each search go to the error output, for a look
    // at the first one.
    std::fprintf(stderr, "page faults: %ld %ld, processor ms: %.1f %.1f\n", vFaults[0], vFaults[1], vCpuMs[0],
                 vCpuMs[1]);
    std::printf("session %.3f %.3f %ld %ld\n", vMs[0], vMs[1], nIdleKb, residentKb());
    return 0;
}

int countMain(const char* pszWhat, int nKind, int nNotes)
{
    // A session's first search, or the one after it, in this fresh process.
    const bool bSessionFirst = std::strcmp(pszWhat, "session-first") == 0;
    if (bSessionFirst || std::strcmp(pszWhat, "session-again") == 0) {
        if (!QFile::exists(donePath(nNotes)))
            return 1;
        _CDbItem* pDb = openedForSession(nNotes);
        const _CQueryItem q = queryOf(nKind);
        size_t n = 0;
        for (int i = bSessionFirst ? 1 : 0; i < 2; ++i) {
            clearList();
            std::unique_ptr<_CCountedScope> pCount(i == 1 ? new _CCountedScope : nullptr);
            n = pDb->openIndex(true) ? size_t(searchAndList(pDb, q)) : 0;
        }
        std::printf("%s %s %d: %zu rows\n", pszWhat, c_vKinds[nKind], nNotes, n);
        return n > 0 ? 0 : 1;
    }
    // The FTS5 table's first query on a new connection, in a process that queried it once.
    if (std::strcmp(pszWhat, "fts-cold") == 0) {
        if (!QFile::exists(donePath(nNotes)))
            return 1;
        const int nFirst = ftsColdQuery(nNotes, c_vWords[nKind]);
        int n = 0;
        {
            _CCountedScope xCount;
            n = ftsColdQuery(nNotes, c_vWords[nKind]);
        }
        std::printf("%s %s %d: %d rows\n", pszWhat, c_vKinds[nKind], nNotes, n);
        return n == nFirst && n > 0 ? 0 : 1;
    }
    const _CDbItem* pDb = noteDb(nNotes);
    const _CQueryItem q = queryOf(nKind);
    _CQueryResults v;
    if (runQuery(*pDb, q, v, QStringList(), _CQueryResults(), nullptr) != _TQueryRun::Completed)
        std::abort();
    std::function<size_t()> fn;
    std::function<void()> fnBefore = clearList;
    if (std::strcmp(pszWhat, "stage") == 0) {
        fn = [&] { return runIndexStage(pDb, nKind); };
    } else if (std::strcmp(pszWhat, "listing") == 0) {
        fn = [&] { return size_t(listAndPaint(pDb, v)); };
    } else if (std::strcmp(pszWhat, "listed") == 0) {
        fn = [&] { return size_t(searchAndList(pDb, q)); };
    } else if (std::strcmp(pszWhat, "first") == 0) {
        fnBefore = [&] {
            clearList();
            pDb = reopened(nNotes);
        };
        fn = [&] { return size_t(searchAndList(pDb, q)); };
    } else {
        std::fprintf(stderr, "unknown operation: %s\n", pszWhat);
        return 1;
    }
    fnBefore();
    const size_t nFirst = fn();
    fnBefore();
    size_t n = 0;
    {
        _CCountedScope xCount;
        n = fn();
    }
    std::printf("%s %s %d: %zu rows\n", pszWhat, c_vKinds[nKind], nNotes, n);
    return n == nFirst && n == v.size() ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    if (!index_bench::startIndexBench())
        return 1;
    if (argc == 4 && std::strcmp(argv[1], "--child-search") == 0) {
        const int nResult = sessionMain(std::atoi(argv[2]), std::atoi(argv[3]));
        dbs().clear();
        return nResult;
    }
    if (argc == 5 && std::strcmp(argv[1], "--count") == 0) {
        const int nKind = std::atoi(argv[3]);
        const int nResult = nKind >= 0 && nKind <= 2 ? countMain(argv[2], nKind, std::atoi(argv[4])) : 1;
        dbs().clear();
        return nResult;
    }
    benchmark::Initialize(&argc, argv);
    _CRatioReporter xReporter;
    benchmark::RunSpecifiedBenchmarks(&xReporter);
    const bool bOk = xReporter.check();
    benchmark::Shutdown();
    dbs().clear();
    return bOk ? 0 : 2;
}
