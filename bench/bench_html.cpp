// HTML-to-text on a 20 MB page full of script elements (must stay linear), and the named
// reference decoding that callers run on the extracted text.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "core/Html2Text.h"
#include "core/HtmlUtils.h"
#include "testsupport/BuildPaths.h"

namespace {

// About nMegabytes of markup: paragraphs, links, tables, scripts, styles and comments.
QByteArray makePage(int nMegabytes)
{
    const QByteArray sBlock =
        "<div class='post'><h2 title='Heading'>Title &amp; more</h2>\n"
        "<p>Some   text with <a href='http://example.org/a%20b?x=1' title='Link'>a link</a> and\n"
        "<b>bold</b> words &eacute;t&eacute; &#x20AC; 12.</p>\n"
        "<script type='text/javascript'>var s = '<p>' + (a < b) + '</p>'; f(s);</script>\n"
        "<table><tr><td>cell</td><td>cell</td></tr></table><!-- comment <p> -->\n"
        "<STYLE>p { color: red }</Style><SCRIPT>g()</SCRIPT></div>\n";
    QByteArray sPage = "<html><head><title>Bench</title></head><body>\n";
    const int nTarget = nMegabytes * 1024 * 1024;
    sPage.reserve(nTarget + sBlock.size());
    while (sPage.size() < nTarget)
        sPage += sBlock;
    sPage += "</body></html>";
    return sPage;
}

void BM_Html2Text(benchmark::State& state)
{
    const QByteArray sPage = makePage(int(state.range(0)));
    const int nFlags = int(state.range(1));
    for (auto _ : state) {
        QByteArray sText = html2Text(sPage, nFlags);
        benchmark::DoNotOptimize(sText.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * sPage.size());
}
BENCHMARK(BM_Html2Text)
    ->Args({20, 1})
    ->Args({20, 7})
    ->Args({20, 15})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond);

// One text of the given kilobytes through the whole named-reference table.
void BM_HtmlDecode(benchmark::State& state)
{
    _CHtmlUtils::setEntitiesFilePath(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
    const QByteArray sPage = makePage(1).left(int(state.range(0)) * 1024);
    const QString sText = QString::fromUtf8(html2Text(sPage, 7));
    for (auto _ : state) {
        QString s = _CHtmlUtils::decode(sText);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * sText.size() * 2);
}
BENCHMARK(BM_HtmlDecode)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
