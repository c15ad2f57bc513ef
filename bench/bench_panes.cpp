// Item lists at 1,000 and 10,000 rows: the tag result list listing given items (sorted
// once), the attachment list and the relation list reloading an item with that many files,
// each followed by a sort by size; against a plain QTreeWidget filled with the same texts
// and sorted once. BM_Scaling times every pane at both sizes in one loop and reports the
// ratios (goal: 10x rows at most 12x time) and each pane's time over the plain tree's.
// Runs under the offscreen platform unless another is set.
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "panes/QDbAttachmentList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {
const char* const kExts[] = {"txt", "png", "pdf", "dat", "html", "md", "zip"};

// One database per row count: an item "files" with that many attachments, and that many
// info items under the data root. Closed by main before Qt goes.
struct _CBenchDb
{
    std::unique_ptr<_CDbItem> pDb;
    QString sFilesItem;
    QStringList vItems;
};

std::map<int, _CBenchDb>& benchDbs()
{
    static std::map<int, _CBenchDb> s_m;
    return s_m;
}

_CBenchDb* benchDb(int n)
{
    static QTemporaryDir s_xDir;
    _CBenchDb& x = benchDbs()[n];
    if (x.pDb)
        return &x;
    x.pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!x.pDb->create(s_xDir.filePath(QStringLiteral("panes_%1.kvx").arg(n)), 0, QString(), true, nErr))
        return nullptr;
    const QString sRoot = QStringLiteral("/Viduruvid/data/");
    x.sFilesItem = sRoot + QStringLiteral("files/");
    (void)x.pDb->getFolder(x.sFilesItem, true);
    for (int i = 0; i < n; ++i) {
        const QByteArray xData(1 + (i * 7919) % 4096, 'x');
        const QString sName =
            QStringLiteral("f%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(kExts[i % 7]));
        (void)x.pDb->importFileFromMem(x.sFilesItem + sName, xData.constData(), xData.size(), false);
        const QString sItem = sRoot + QStringLiteral("i%1/").arg(i);
        (void)x.pDb->getFolder(sItem, true);
        (void)x.pDb->setHint(sItem, QStringLiteral("Item %1").arg((i * 7919) % n));
        x.vItems << sItem;
    }
    return &x;
}

void tagResults(_CBenchDb& x)
{
    QDbTagResList xList(nullptr, x.pDb.get(), false);
    xList.loadInfoItems(x.vItems);
    benchmark::DoNotOptimize(xList.topLevelItemCount());
}

void attachmentList(_CBenchDb& x)
{
    QDbAttachmentList xList(nullptr, x.pDb.get(), false, false);
    xList.m_sQsfPath = x.sFilesItem;
    xList.reloadItems(false);
    xList.onHeaderSectionClicked(QDbAttachmentList::ColSize);
    benchmark::DoNotOptimize(xList.topLevelItemCount());
}

void relationList(_CBenchDb& x)
{
    QDbRelationList xList(nullptr, x.pDb.get());
    xList.m_sQsfPath = x.sFilesItem;
    xList.reloadAttachments(false);
    xList.onHeaderSectionClicked(1);
    benchmark::DoNotOptimize(xList.topLevelItemCount());
}

// The same texts in a plain tree, sorted once by the size column.
void plainTree(_CBenchDb& x)
{
    QTreeWidget xTree;
    xTree.setColumnCount(3);
    std::vector<_CQsfEntryEx> v;
    x.pDb->listFiles(x.sFilesItem, v, false);
    QList<QTreeWidgetItem*> vRows;
    for (const _CQsfEntryEx& e : v) {
        auto* p = new QTreeWidgetItem;
        p->setText(0, e.sName);
        p->setText(1, QStringLiteral("1.0 KiB"));
        p->setText(2, QStringLiteral("01/01/24"));
        vRows << p;
    }
    xTree.addTopLevelItems(vRows);
    xTree.setSortingEnabled(true);
    xTree.sortByColumn(1, Qt::AscendingOrder);
    benchmark::DoNotOptimize(xTree.topLevelItemCount());
}

void runBench(benchmark::State& state, const std::function<void(_CBenchDb&)>& fn)
{
    _CBenchDb* p = benchDb(static_cast<int>(state.range(0)));
    if (!p) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state)
        fn(*p);
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_TagResultsLoadInfoItems(benchmark::State& state)
{
    runBench(state, tagResults);
}
BENCHMARK(BM_TagResultsLoadInfoItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AttachmentListReloadAndSort(benchmark::State& state)
{
    runBench(state, attachmentList);
}
BENCHMARK(BM_AttachmentListReloadAndSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RelationListReloadAndSort(benchmark::State& state)
{
    runBench(state, relationList);
}
BENCHMARK(BM_RelationListReloadAndSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainTreeReference(benchmark::State& state)
{
    runBench(state, plainTree);
}
BENCHMARK(BM_PlainTreeReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every pane and the plain tree at both sizes in each iteration, so that a busy machine
// slows all alike. "<pane>_x10": time at 10,000 rows over time at 1,000 (goal: at most 12);
// "<pane>_vs_plain": the pane's time at 10,000 rows over the plain tree's.
void BM_Scaling(benchmark::State& state)
{
    _CBenchDb* pSmall = benchDb(1000);
    _CBenchDb* pLarge = benchDb(10000);
    if (!pSmall || !pLarge) {
        state.SkipWithError("no database");
        return;
    }
    const std::pair<const char*, std::function<void(_CBenchDb&)>> vRuns[] = {{"tags", tagResults},
                                                                             {"attachments", attachmentList},
                                                                             {"relation", relationList},
                                                                             {"plain", plainTree}};
    std::map<std::string, qint64> mSmall, mLarge;
    QElapsedTimer t;
    for (auto _ : state) {
        for (const auto& r : vRuns) {
            t.start();
            r.second(*pSmall);
            mSmall[r.first] += t.nsecsElapsed();
            t.start();
            r.second(*pLarge);
            mLarge[r.first] += t.nsecsElapsed();
        }
    }
    for (const auto& r : vRuns) {
        const std::string s = r.first;
        state.counters[s + "_x10"] = mSmall[s] > 0 ? double(mLarge[s]) / double(mSmall[s]) : 0.0;
        if (s != "plain")
            state.counters[s + "_vs_plain"] =
                mLarge["plain"] > 0 ? double(mLarge[s]) / double(mLarge["plain"]) : 0.0;
    }
}
BENCHMARK(BM_Scaling)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication xApp(argc, argv);
    QFont xFont(QStringLiteral("DejaVu Sans"));
    xFont.setPixelSize(12);
    QApplication::setFont(xFont);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    (void)g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchDbs().clear();
    return 0;
}
