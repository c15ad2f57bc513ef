// Editors: re-highlighting C++ text of 2,000 and 20,000 lines beside laying out the same
// text unhighlighted (both must grow linearly: ten times the lines within twelve times
// the time); Markdown rendering of 200 KB beside marked alone in an engine that already
// holds it; replacing 1,000 and 10,000 matches in the plain-text editor.
#include <benchmark/benchmark.h>

#include "core/KeyValEntries.h"
#include "core/TextFile.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "editors/QMarkdownRenderer.h"
#include "editors/QPlainTextEditEx.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"
#include "testsupport/BuildPaths.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QJSEngine>
#include <QTextDocument>

namespace {

// Repeats a fixed block of ten lines, so every line costs the same on average at both sizes. The
// block comment opens on one line and closes on the next, which makes a highlighter carry state
// across a line break. Use multiples of ten: 2,002 lines would stop right after the opening and
// leave the comment unclosed.
QString cppText(int nLines)
{
    static const QStringList s_vLines = {
        QStringLiteral("#include <vector> // containers"),
        QStringLiteral("/* A block comment"),
        QStringLiteral("   over two lines */"),
        QStringLiteral("static int sum(const std::vector<int>& v) {"),
        QStringLiteral("    int n = 0x1f; // start"),
        QStringLiteral("    for (int x : v) n += x * 2;"),
        QStringLiteral("    const char* s = \"a \\\"quoted\\\" text\";"),
        QStringLiteral("    return n > 10 ? n : -1;"),
        QStringLiteral("}"),
        QString(),
    };
    QStringList v;
    for (int i = 0; i < nLines; ++i)
        v << s_vLines.at(i % s_vLines.size());
    // Newlines go only between lines, so 2,000 entries give exactly 2,000 text blocks, the last
    // one empty.
    return v.join(QLatin1Char('\n'));
}

void BM_RehighlightCpp(benchmark::State& state)
{
    QTextDocument xDoc;
    xDoc.setPlainText(cppText(int(state.range(0))));
    // Filling the document and attaching the highlighter stay outside the loop, so just the
    // repeated pass is timed. Declared after the document, the highlighter is destroyed before it.
    QCodeSyntaxHighlighter xH(&xDoc, QStringList{QStringLiteral("cpp")});
    for (auto _ : state)
        xH.rehighlight();
    // An item is a line, so linear growth shows as the same items per second at both sizes.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RehighlightCpp)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LayoutUnhighlighted(benchmark::State& state)
{
    const QString sText = cppText(int(state.range(0)));
    for (auto _ : state) {
        // A document keeps its finished layout, so each iteration needs a new one; building and
        // filling it is therefore timed too.
        QTextDocument xDoc;
        xDoc.setPlainText(sText);
        xDoc.setTextWidth(800);
        // Qt lays text out lazily; asking for the full size forces the layout to run to the end.
        benchmark::DoNotOptimize(xDoc.documentLayout()->documentSize());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LayoutUnhighlighted)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

QString markdownText(int nKilobytes)
{
    const QString sBlock = QStringLiteral(
        "## Section\n\nSome *emphasis*, **strong** text, `code` and a [link](http://example.org/a).\n\n"
        "- item one\n- item two with $x_1$\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```cpp\nint x = "
        "1;\n```\n\n");
    QString s;
    // Appends whole blocks until 204,800 characters are reached for 200, so the text may overshoot
    // by less than one block but never ends inside a table or code fence.
    while (s.size() < nKilobytes * 1024)
        s += sBlock;
    return s;
}

void BM_MarkdownToHtml(benchmark::State& state)
{
    const QString sText = markdownText(200);
    for (auto _ : state) {
        if (QMarkdownRenderer(sText).toHtmlText(false, QStringLiteral("Bench")).isEmpty())
            state.SkipWithError("rendering failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * sText.size());
}
BENCHMARK(BM_MarkdownToHtml)->Unit(benchmark::kMillisecond);

void BM_MarkedParseOnly(benchmark::State& state)
{
    const QString sText = markdownText(200);
    QJSEngine xEngine;
    xEngine.evaluate(
        _CTextFile::load(g_xOpt.getScriptFilePath(QStringLiteral("marked/marked.js")), QString()));
    // The library calls the older trim names, which the engine lacks (the tweaks add them).
    xEngine.evaluate(QStringLiteral(
        "String.prototype.trimRight = function () { return String(this).replace(/\\s+$/, ''); };"
        "String.prototype.trimLeft = function () { return String(this).replace(/^\\s+/, ''); };"));
    // If the script did not load, these lookups yield undefined rather than failing, and the
    // callable test below ends the benchmark before its loop.
    QJSValue vParse =
        xEngine.globalObject().property(QStringLiteral("marked")).property(QStringLiteral("parse"));
    if (!vParse.isCallable()) {
        state.SkipWithError("marked.parse is missing");
        return;
    }
    for (auto _ : state) {
        const QJSValue v = vParse.call({QJSValue(sText)});
        if (v.isError())
            state.SkipWithError("marked.parse failed");
        // Converting the result to a QString is part of the timed work.
        benchmark::DoNotOptimize(v.toString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * sText.size());
}
BENCHMARK(BM_MarkedParseOnly)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state)
{
    const int nMatches = int(state.range(0));
    QString sText;
    for (int i = 0; i < nMatches; ++i)
        sText += QStringLiteral("alpha needle beta\n");
    QPlainTextEditEx xEdit(nullptr, nullptr, 3);
    _CFindOptions xOpts;
    for (auto _ : state) {
        state.PauseTiming();
        // A replacement uses up the matches, so the text is restored, untimed, before each pass;
        // otherwise the second pass would find none and the count check would fail.
        xEdit.setPlainText(sText, QUrl());
        xEdit.setReadOnly(false);
        state.ResumeTiming();
        if (xEdit.replaceAll(QStringLiteral("needle"), QStringLiteral("pin"), xOpts) != nMatches)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * nMatches);
}
BENCHMARK(BM_ReplaceAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plug-in on construction. Any value
    // already in the environment is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) {}); // keep the output readable
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt._ddx_uitheme_settings(xNone, true);
    // Assigned after both settings calls, so these paths and theme names stand whatever those
    // calls stored.
    g_xOpt.m_sAppPathScripts = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts");
    g_xOpt.m_sAppPathThemes = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes");
    g_xOpt.m_sAppUICurTheme = QStringLiteral("light");
    g_xOpt.m_sAppUIBaseTheme = QStringLiteral("common");
    // Takes its values from g_xOpt, so it has to follow the assignments above.
    uiMacros().update(g_xOpt);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
