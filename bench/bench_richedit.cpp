// Rich-text editor: loading and exporting a 1 MB note beside a bare QTextDocument doing
// setHtml/toHtml of the same text (within 1.5 times); zoom-in over 2,000 and 20,000
// fragments (ten times the fragments within twelve times the time).
#include <benchmark/benchmark.h>

#include "core/KeyValEntries.h"
#include "editors/QRichTextEditEx.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QTextDocument>

namespace {

// Paragraphs of mixed formats and links until the text reaches nBytes.
QString noteHtml(int nBytes)
{
    QString s = QStringLiteral("<html><body>");
    int i = 0;
    // The size counts UTF-16 units, which equal bytes for this ASCII text. It is tested before
    // each paragraph is added, so the body ends at or just past nBytes. The single arg call fills
    // all three %1 markers with the same number.
    while (s.size() < nBytes) {
        s += QStringLiteral(
                 "<p>Paragraph %1 with <b>bold</b>, <i>italic</i>, <span style=\"color:#aa0000\">red</span> "
                 "and a <a href=\"https://example.org/%1\">link %1</a> in the running text.</p>")
                 .arg(i++);
    }
    return s + QStringLiteral("</body></html>");
}

// nFragments runs of alternating sizes.
QString fragmentsHtml(int nFragments)
{
    QString s = QStringLiteral("<p>");
    for (int i = 0; i < nFragments; ++i) {
        // Sizes alternate between 10 and 11 pt, so neighbouring runs differ in format and cannot
        // merge into one fragment.
        s += QStringLiteral("<span style=\"font-size:%1pt\">w%2 </span>").arg(10 + i % 2).arg(i);
        // A paragraph ends after every 50 runs: 2,000 runs make 40 breaks, the last one leaving an
        // empty paragraph.
        if (i % 50 == 49)
            s += QStringLiteral("</p><p>");
    }
    return s + QStringLiteral("</p>");
}

void BM_EditorLoadAndExport(benchmark::State& state)
{
    // The text and the editor are made before the loop and stay out of the timing; each pass loads
    // over the previous pass's document.
    const QString sHtml = noteHtml(1 << 20);
    QRichTextEditEx xEdit(nullptr, nullptr, 2);
    for (auto _ : state) {
        xEdit.setHtmlText(sHtml, QUrl(QStringLiteral("kvx://1.dbptr/d/a/_~_~_notes.qrich")));
        benchmark::DoNotOptimize(xEdit.toHtmlText().size());
    }
}
BENCHMARK(BM_EditorLoadAndExport)->Unit(benchmark::kMillisecond);

// The baseline for the editor's figure: the same generated text, with one document reused in the
// same way.
void BM_BareDocumentLoadAndExport(benchmark::State& state)
{
    const QString sHtml = noteHtml(1 << 20);
    QTextDocument xDoc;
    for (auto _ : state) {
        xDoc.setHtml(sHtml);
        benchmark::DoNotOptimize(xDoc.toHtml("UTF-8").size());
    }
}
BENCHMARK(BM_BareDocumentLoadAndExport)->Unit(benchmark::kMillisecond);

void BM_ZoomIn(benchmark::State& state)
{
    const QString sHtml = fragmentsHtml(int(state.range(0)));
    QRichTextEditEx xEdit(nullptr, nullptr, 2);
    xEdit.setHtmlText(sHtml, QUrl());
    for (auto _ : state) {
        xEdit.zoomIn();
        // Stepping back out with the clock stopped keeps the zoom from building up over the
        // iterations and leaves only zoomIn in the figure.
        state.PauseTiming();
        xEdit.zoomOut();
        state.ResumeTiming();
    }
    // Reports fragments per second. Twelve times the time for ten times the fragments would show
    // as a rate of about 0.83 of the smaller case.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZoomIn)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) {}); // keep the output readable
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt._ddx_uitheme_settings(xNone, true);
    // Assigned after the two settings calls, so these values stand whatever those calls wrote, and
    // before the macros are updated from g_xOpt.
    g_xOpt.m_sAppPathScripts = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts");
    g_xOpt.m_sAppPathThemes = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes");
    g_xOpt.m_sAppUICurTheme = QStringLiteral("light");
    g_xOpt.m_sAppUIBaseTheme = QStringLiteral("common");
    uiMacros().update(g_xOpt);
    benchmark::Initialize(&argc, argv);
    // The benchmarks build their editors here, so the application, settings and macros must be
    // ready by now.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
