// Standalone dialogs: the custom icon dialog on databases of 100 and 1,000 icons, and the
// insert-symbol dialog's construction against painting its 244 pixmaps alone (the records
// of the 122 symbols), measured in the same run. Runs under the offscreen platform unless
// another is set.
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "dialogs/QDlgCustomIcon.h"
#include "dialogs/QDlgInsSymbol.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
// The 244 pixmaps alone: the records of the 122 symbols, each painting its two.
void paintAllSymbols()
{
    int n = 0;
    const QDlgInsSymbol::_CSymbolDef* p = QDlgInsSymbol::symbolTable(&n);
    for (int i = 0; i < n; ++i) {
        const QString sName = QString::fromLatin1(p[i].pszName);
        QDlgInsSymbol::_CSymbol x(p[i].nCode, QLatin1Char('&') + sName + QLatin1Char(';'), sName,
                                  QString::fromLatin1(p[i].pszDescr),
                                  static_cast<QDlgInsSymbol::SymbolFilter>(p[i].nGroup));
        benchmark::DoNotOptimize(x.m_xPreview);
    }
}

void BM_InsSymbolPixmapsOnly(benchmark::State& state)
{
    for (auto _ : state)
        paintAllSymbols();
    state.counters["pixmaps"] = 244;
}
BENCHMARK(BM_InsSymbolPixmapsOnly)->Unit(benchmark::kMillisecond);

// One scratch database per icon count, filled once; closed by main before Qt goes.
std::map<int, std::unique_ptr<_CDbItem>>& iconDbs()
{
    static std::map<int, std::unique_ptr<_CDbItem>> s_mDbs;
    return s_mDbs;
}

_CDbItem* iconDb(int nIcons)
{
    static QTemporaryDir s_xDir;
    auto& p = iconDbs()[nIcons];
    if (!p) {
        p = std::make_unique<_CDbItem>();
        int nErr = 0;
        if (!p->create(s_xDir.filePath(QStringLiteral("icons_%1.kvx").arg(nIcons)), 0, QString(), true, nErr))
            return nullptr;
        const QString sImg = s_xDir.filePath(QStringLiteral("icon.png"));
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(Qt::darkCyan);
        img.save(sImg, "PNG");
        for (int i = 0; i < nIcons; ++i)
            (void)p->replaceCustomIcon(-1, sImg);
    }
    return p.get();
}

// Builds the dialog, which lists every icon with its caption and (cached) image.
void BM_CustomIconDialog(benchmark::State& state)
{
    _CDbItem* pDb = iconDb(static_cast<int>(state.range(0)));
    if (!pDb) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        QDlgCustomIcon d(nullptr, pDb);
        benchmark::DoNotOptimize(d.selectedIconID());
    }
    state.counters["icons"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CustomIconDialog)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_InsSymbolDialog(benchmark::State& state)
{
    for (auto _ : state) {
        QDlgInsSymbol d(nullptr);
        benchmark::DoNotOptimize(d.selectedEntity());
    }
}
BENCHMARK(BM_InsSymbolDialog)->Unit(benchmark::kMillisecond);

// Both in every iteration, so that a busy machine slows both alike; "ratio" is the
// dialog's total time over the pixmaps' (the goal: at most 2).
void BM_InsSymbolRatio(benchmark::State& state)
{
    qint64 nPixmaps = 0, nDialog = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        paintAllSymbols();
        nPixmaps += t.nsecsElapsed();
        t.start();
        {
            QDlgInsSymbol d(nullptr);
            benchmark::DoNotOptimize(d.selectedEntity());
        }
        nDialog += t.nsecsElapsed();
    }
    state.counters["ratio"] = nPixmaps > 0 ? double(nDialog) / double(nPixmaps) : 0.0;
}
BENCHMARK(BM_InsSymbolRatio)->Unit(benchmark::kMillisecond);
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
    iconDbs().clear();
    return 0;
}
