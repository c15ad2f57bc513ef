// Outline pane benchmarks over databases of 1,000 and 10,000 items made by code: a root
// load with everything expanded, selecting all rows (also at both sizes in one loop),
// moving 100 selected items into another item, and finding the last row of a collapsed
// tree. The reference, measured in the same run, walks the same tree with listFolders and
// getHint. At the end each operation's time at 10,000 items is printed against its time
// at 1,000 (the aim is at most 12 times), and the expand-all time against the reference
// walk.
// "--count CASE ITEMS" (CASE: expand-all, select-all, move-100, find-last) sets up as the
// benchmark does, runs the operation once inside the counted scope and exits: for
// instruction counts under callgrind (bench/count-ratio.sh).
#include "bench/InstrCount.h"
#include "bench/PaneBenchMain.h"
#include "editors/FindOptions.h"
#include "model/DbItem.h"
#include "panes/QDbOutlineView.h"
#include "testsupport/BuildPaths.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <unistd.h>

namespace {
const QString kRoot = QStringLiteral("/Viduruvid/data/");

QString scratchDir()
{
    static QString s;
    if (s.isEmpty()) {
        char aTemplate[] = "/tmp/bench_outline.XXXXXX";
        s = QString::fromLocal8Bit(mkdtemp(aTemplate));
    }
    return s;
}

// The shape: n / 100 top-level items, each with 10 children of 9 leaves (n + n / 100
// items in all); the last leaf in display order is titled "the very last".
QString templateDb(int nItems)
{
    const QString sPath = scratchDir() + QStringLiteral("/t%1.kvx").arg(nItems);
    if (QFile::exists(sPath))
        return sPath;
    _CDbItem xDb;
    int nErr = 0;
    if (!xDb.create(sPath, 0, QString(), true, nErr))
        std::abort();
    const int nTop = nItems / 100;
    for (int t = 0; t < nTop; ++t) {
        const QString sTop = kRoot + QStringLiteral("t%1/").arg(t);
        xDb.getFolder(sTop, true);
        xDb.setHint(sTop, QStringLiteral("Topic %1").arg(t));
        for (int c = 0; c < 10; ++c) {
            const QString sChild = sTop + QStringLiteral("c%1/").arg(c);
            xDb.getFolder(sChild, true);
            xDb.setHint(sChild, QStringLiteral("Chapter %1.%2").arg(t).arg(c));
            for (int l = 0; l < 9; ++l) {
                const QString sLeaf = sChild + QStringLiteral("l%1/").arg(l);
                xDb.getFolder(sLeaf, true);
                const bool bLast = t == nTop - 1 && c == 9 && l == 8;
                xDb.setHint(sLeaf,
                            bLast ? QStringLiteral("the very last") : QStringLiteral("Note %1").arg(l));
            }
        }
    }
    if (!xDb.commitChanges(nErr))
        std::abort();
    return sPath;
}

// A fresh copy of the template, opened (one copy per size, so both sizes can be open).
std::unique_ptr<_CDbItem> openCopy(int nItems)
{
    const QString sCopy = scratchDir() + QStringLiteral("/work%1.kvx").arg(nItems);
    QFile::remove(sCopy);
    QFile::copy(templateDb(nItems), sCopy);
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->open(sCopy, false, 0, QString(), nErr))
        std::abort();
    return p;
}

void walk(const _CDbItem& xDb, const QString& sFolder, int& nCount)
{
    std::vector<_CQsfEntryEx> v;
    xDb.listFolders(sFolder, v, false);
    for (const _CQsfEntryEx& x : v) {
        const QString sChild = sFolder + x.sName + QLatin1Char('/');
        benchmark::DoNotOptimize(xDb.getHint(sChild));
        ++nCount;
        walk(xDb, sChild, nCount);
    }
}

void BM_ReferenceWalk(benchmark::State& state)
{
    auto pDb = openCopy(int(state.range(0)));
    for (auto _ : state) {
        int n = 0;
        walk(*pDb, kRoot, n);
        benchmark::DoNotOptimize(n);
    }
}

void BM_RootLoadAndExpandAll(benchmark::State& state)
{
    auto pDb = openCopy(int(state.range(0)));
    for (auto _ : state) {
        QDbOutlineView xView(nullptr, pDb.get(), false);
        xView.ensureChildItems(nullptr, false);
        xView.expandItem(nullptr, true, true);
        state.PauseTiming();
        xView.clear();
        state.ResumeTiming();
    }
}

void BM_SelectAll(benchmark::State& state)
{
    auto pDb = openCopy(int(state.range(0)));
    QDbOutlineView xView(nullptr, pDb.get(), false);
    xView.setSelectionMode(QAbstractItemView::ExtendedSelection);
    xView.ensureChildItems(nullptr, false);
    xView.expandItem(nullptr, true, true);
    for (auto _ : state) {
        xView.selectAll();
        QStringList v;
        benchmark::DoNotOptimize(xView.selectedInfoItems(v));
        state.PauseTiming();
        xView.clearSelection();
        state.ResumeTiming();
    }
}

// Select all at both sizes in every iteration, so that a busy machine slows both alike;
// the counter "x10" is the time at 10,000 items over the time at 1,000.
void BM_SelectAllBothSizes(benchmark::State& state)
{
    struct _CSide
    {
        std::unique_ptr<_CDbItem> pDb;
        std::unique_ptr<QDbOutlineView> pView;
        qint64 nNsecs = 0;
    };
    _CSide aSides[2];
    const int aItems[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        aSides[i].pDb = openCopy(aItems[i]);
        aSides[i].pView = std::make_unique<QDbOutlineView>(nullptr, aSides[i].pDb.get(), false);
        aSides[i].pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        aSides[i].pView->ensureChildItems(nullptr, false);
        aSides[i].pView->expandItem(nullptr, true, true);
    }
    QElapsedTimer t;
    for (auto _ : state) {
        for (_CSide& x : aSides) {
            t.start();
            x.pView->selectAll();
            QStringList v;
            benchmark::DoNotOptimize(x.pView->selectedInfoItems(v));
            x.nNsecs += t.nsecsElapsed();
            x.pView->clearSelection();
        }
    }
    const double n = double(state.iterations());
    state.counters["ms_1000"] = double(aSides[0].nNsecs) / n / 1e6;
    state.counters["ms_10000"] = double(aSides[1].nNsecs) / n / 1e6;
    state.counters["x10"] = aSides[0].nNsecs > 0 ? double(aSides[1].nNsecs) / double(aSides[0].nNsecs) : 0.0;
}

void BM_Move100IntoAnotherItem(benchmark::State& state)
{
    const int nItems = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto pDb = openCopy(nItems);
        auto pView = std::make_unique<QDbOutlineView>(nullptr, pDb.get(), false);
        pView->ensureChildItems(nullptr, false);
        // Leaves spread over the tree, into the first topic (none lies directly in it).
        QStringList vPaths;
        const int nTop = nItems / 100;
        for (int i = 0; i < 100; ++i)
            vPaths << kRoot + QStringLiteral("t%1/c%2/l%3/").arg((i * 7) % nTop).arg(i % 10).arg(i % 9);
        vPaths.removeDuplicates();
        for (const QString& s : qAsConst(vPaths))
            pView->itemOf(s, true);
        state.ResumeTiming();
        pView->moveItemsTo(vPaths, kRoot + QStringLiteral("t0/"));
        state.PauseTiming();
        if (pView->itemOf(kRoot + QStringLiteral("t0/"), false)->childCount() != 10 + vPaths.size())
            state.SkipWithError("the items were not moved");
        pView.reset();
        pDb.reset();
        state.ResumeTiming();
    }
}

void BM_FindLastRowOfCollapsedTree(benchmark::State& state)
{
    auto pDb = openCopy(int(state.range(0)));
    _CFindOptions xOptions;
    for (auto _ : state) {
        state.PauseTiming();
        auto pView = std::make_unique<QDbOutlineView>(nullptr, pDb.get(), false);
        pView->ensureChildItems(nullptr, false);
        state.ResumeTiming();
        pView->seekToNextMatch(QStringLiteral("the very last"), xOptions);
        state.PauseTiming();
        if (pView->curTitle() != QStringLiteral("the very last"))
            state.SkipWithError("the last row was not found");
        pView.reset();
        state.ResumeTiming();
    }
}

// One operation counted (see the head of the file); 0 when it ran as it should.
int countOnce(const std::string& sCase, int nItems)
{
    auto pDb = openCopy(nItems);
    auto pView = std::make_unique<QDbOutlineView>(nullptr, pDb.get(), false);
    pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (sCase == "expand-all") {
        _CCountedScope xCount;
        pView->ensureChildItems(nullptr, false);
        pView->expandItem(nullptr, true, true);
        return 0;
    }
    pView->ensureChildItems(nullptr, false);
    if (sCase == "select-all") {
        pView->expandItem(nullptr, true, true);
        pView->selectAll(); // once uncounted: Qt's first layout of the selection
        pView->clearSelection();
        QStringList v;
        {
            _CCountedScope xCount;
            pView->selectAll();
            benchmark::DoNotOptimize(pView->selectedInfoItems(v));
        }
        return v.size() == nItems + nItems / 100 ? 0 : 1;
    }
    if (sCase == "move-100") {
        QStringList vPaths;
        const int nTop = nItems / 100;
        for (int i = 0; i < 100; ++i)
            vPaths << kRoot + QStringLiteral("t%1/c%2/l%3/").arg((i * 7) % nTop).arg(i % 10).arg(i % 9);
        vPaths.removeDuplicates();
        for (const QString& s : qAsConst(vPaths))
            pView->itemOf(s, true);
        {
            _CCountedScope xCount;
            pView->moveItemsTo(vPaths, kRoot + QStringLiteral("t0/"));
        }
        return pView->itemOf(kRoot + QStringLiteral("t0/"), false)->childCount() == 10 + vPaths.size() ? 0
                                                                                                       : 1;
    }
    if (sCase == "find-last") {
        _CFindOptions xOptions;
        {
            _CCountedScope xCount;
            pView->seekToNextMatch(QStringLiteral("the very last"), xOptions);
        }
        return pView->curTitle() == QStringLiteral("the very last") ? 0 : 1;
    }
    return 2;
}

BENCHMARK(BM_ReferenceWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RootLoadAndExpandAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllBothSizes)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Move100IntoAnotherItem)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindLastRowOfCollapsedTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--count") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication xApp(argc, argv);
        _CKeyValEntries xNone;
        g_xOpt._ddx_settings(xNone, true);
        if (!g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true))
            return 2;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return countOnce(argv[2], std::atoi(argv[3]));
    }
    _CTimesReporter xReporter;
    return runPaneBenchmarks(argc, argv, xReporter, [&] {
        std::printf("\n10,000 against 1,000 items (aim: at most 12x):\n");
        for (const char* psz : {"BM_ReferenceWalk", "BM_RootLoadAndExpandAll", "BM_SelectAll",
                                "BM_Move100IntoAnotherItem", "BM_FindLastRowOfCollapsedTree"})
            xReporter.printRatio(psz, "1000", "10000");
        // Run apart, the small tree stays in the caches through thousands of iterations and the
        // large one cannot; in one loop both meet the same cache state, which is the fair ratio.
        if (const double x = xReporter.counter("BM_SelectAllBothSizes", "x10"))
            std::printf("  %-32s 1000 -> 10000: %6.2fx (both sizes in one loop)\n", "BM_SelectAll", x);
        for (const char* pszN : {"1000", "10000"}) {
            const double r = xReporter.time("BM_ReferenceWalk", pszN);
            const double e = xReporter.time("BM_RootLoadAndExpandAll", pszN);
            if (r > 0)
                std::printf("expand all against the reference walk at %s items: %.1fx\n", pszN, e / r);
        }
    });
}
