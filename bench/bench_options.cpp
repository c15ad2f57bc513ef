// The options dialog with 300 and 3,000 registered commands: building it (every page, the
// keyboard page's list included) and typing a five-letter filter on the keyboard page, one
// letter at a time. Ten times the commands should cost at most about ten times as much.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QWidget>

#include "core/KeyValEntries.h"
#include "dialogs/QDlgOptions.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/QLineEditQueryInput.h"

#include <memory>

namespace {

// nActions registered commands with texts and tips of a few words; some have shortcuts.
std::unique_ptr<QWidget> registerActions(int nActions)
{
    static const char* const c_vWords[] = {"open",  "close",  "print",  "export",
                                           "label", "search", "insert", "table"};
    appActions().resizeDynamicActions(QString(), 0);
    auto pOwner = std::make_unique<QWidget>();
    for (int i = 1; i <= nActions; ++i) {
        QAction* p = appActions().createActionSimply(
            QStringLiteral("Menu.Bench.%1").arg(i),
            QStringLiteral("%1 item %2").arg(QLatin1String(c_vWords[i % 8])).arg(i),
            QStringLiteral("Run the %1 command number %2").arg(QLatin1String(c_vWords[(i / 8) % 8])).arg(i),
            pOwner.get(), true);
        if (i % 5 == 0)
            p->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | (Qt::Key_A + i % 26)));
    }
    return pOwner;
}

void BM_OptionsBuildAndFilter(benchmark::State& state)
{
    const int nActions = int(state.range(0));
    const auto pOwner = registerActions(nActions);
    for (auto _ : state) {
        QDlgOptions xDlg(nullptr);
        auto* pFilter = xDlg.findChild<QLineEditQueryInput*>(QStringLiteral("Dlg.Options.Keyboard.Filter"));
        const QString sTyped = QStringLiteral("print");
        for (int n = 1; n <= sTyped.size(); ++n)
            pFilter->setText(sTyped.left(n)); // each change filters the list at once
        benchmark::DoNotOptimize(pFilter);
    }
    state.SetComplexityN(nActions);
}
BENCHMARK(BM_OptionsBuildAndFilter)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The filter alone, on one dialog: five letters typed, then the field cleared again.
void BM_OptionsFilterOnly(benchmark::State& state)
{
    const int nActions = int(state.range(0));
    const auto pOwner = registerActions(nActions);
    QDlgOptions xDlg(nullptr);
    auto* pFilter = xDlg.findChild<QLineEditQueryInput*>(QStringLiteral("Dlg.Options.Keyboard.Filter"));
    const QString sTyped = QStringLiteral("print");
    for (auto _ : state) {
        for (int n = 1; n <= sTyped.size(); ++n)
            pFilter->setText(sTyped.left(n));
        pFilter->clear();
    }
    state.SetComplexityN(nActions);
}
BENCHMARK(BM_OptionsFilterOnly)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
