// The HTML editor and its web resources: opening a stored 1 MB HTML note in the editor by
// its entry URL until post-initialisation (page scripts run, body shown), beside setHtml of
// the same text into a bare page (at most half again as much); opening and editing it (type,
// bold, find, saved form) under the page's content policy; notes with 20 and 200 image
// attachments opened in the editor until every image has arrived (ten times the images
// within twelve times the time), and a note of a dozen photos until they are shown. The plain
// page-load road through the network access manager is measured beside them, and a Markdown
// note with formulas opened in the editor.
#include <benchmark/benchmark.h>

#include "core/QLibraryEx.h"
#include "editors/QMarkdownRenderer.h"
#include "htmledit/QHtmlEditQwk.h"
#include "htmledit/QNetAccManEx.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <memory>

namespace {

QTemporaryDir* s_pDir = nullptr;

_CDbItem* openBenchDb()
{
    static _CDbItem* s_pDb = nullptr;
    if (s_pDb)
        return s_pDb;
    s_pDb = new _CDbItem();
    int nErr = 0;
    if (!s_pDb->create(s_pDir->filePath(QStringLiteral("bench.kvx")), 0, QString(), true, nErr))
        return nullptr;
    g_vDbItems.append(s_pDb);
    return s_pDb;
}

QString bigNote()
{
    QString s = QStringLiteral("<html><head><title>Big</title></head><body>");
    int i = 0;
    while (s.size() < 1000 * 1000)
        s += QStringLiteral(
                 "<p>Paragraph %1 with <b>bold</b>, <i>italic</i> and a <a href='#x'>link</a>.</p>\n")
                 .arg(i++);
    return s + QStringLiteral("</body></html>");
}

bool loadInto(QWebPage& xPage, const QUrl& xUrl)
{
    QSignalSpy xSpy(&xPage, &QWebPage::loadFinished);
    xPage.setProperty(QNetAccManEx::s_pszPropNavUrl, xUrl);
    xPage.mainFrame()->load(xUrl);
    return xSpy.wait(30000);
}

QUrl storeNote(_CDbItem& xDb, const QString& sItem, const QString& sHtml)
{
    const QString sPath = _CDbLayout::sDataRoot + sItem;
    xDb.getFolder(sPath, false);
    const QByteArray x = sHtml.toUtf8();
    xDb.importFileFromMem(sPath + QStringLiteral("/_~_~_notes.html"), x.constData(), x.size(), false);
    return xDb.makeUrlForQsfFileToOpenInplace(sPath + QStringLiteral("/_~_~_notes.html"));
}

void BM_OpenStoredNote1MB(benchmark::State& state)
{
    _CDbItem* pDb = openBenchDb();
    const QUrl xUrl = storeNote(*pDb, QStringLiteral("big"), bigNote());
    for (auto _ : state) {
        QWebPage xPage;
        xPage.setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());
        if (!loadInto(xPage, xUrl))
            state.SkipWithError("load timed out");
    }
}
BENCHMARK(BM_OpenStoredNote1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetHtmlBarePage1MB(benchmark::State& state)
{
    const QString sHtml = bigNote();
    for (auto _ : state) {
        QWebPage xPage;
        QSignalSpy xSpy(&xPage, &QWebPage::loadFinished);
        xPage.mainFrame()->setHtml(sHtml);
        if (xSpy.isEmpty() && !xSpy.wait(30000))
            state.SkipWithError("load timed out");
    }
}
BENCHMARK(BM_SetHtmlBarePage1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opens the note in a fresh editor until post-initialisation and until every image is in;
// with bPaint, then paints the editor as the screen shows it (which decodes the pictures on it).
bool openInEditor(_CDbItem& xDb, const QUrl& xUrl, int nImages, bool bPaint = false)
{
    QHtmlEditQwk xEdit(nullptr, &xDb, _CEditInterface::HtmlEdit);
    xEdit.resize(1024, 768);
    xEdit.show();
    xEdit.loadUrl(xUrl);
    if (!QTest::qWaitFor([&]() { return xEdit._property(QStringLiteral("bInitCompleted")).toBool(); }, 30000))
        return false;
    if (nImages == 0)
        return true;
    const bool bIn = QTest::qWaitFor(
        [&]() {
            return xEdit.page()
                       ->mainFrame()
                       ->evaluateJavaScript(QStringLiteral("Array.prototype.filter.call(document.images, "
                                                           "function(i){return i.naturalWidth > 0;}).length"))
                       .toInt() == nImages;
        },
        30000);
    if (bIn && bPaint)
        benchmark::DoNotOptimize(xEdit.grab());
    return bIn;
}

void BM_EditorOpensStoredNote1MB(benchmark::State& state)
{
    _CDbItem* pDb = openBenchDb();
    const QUrl xUrl = storeNote(*pDb, QStringLiteral("bigEd"), bigNote());
    for (auto _ : state)
        if (!openInEditor(*pDb, xUrl, 0))
            state.SkipWithError("post-initialisation timed out");
}
BENCHMARK(BM_EditorOpensStoredNote1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 1 MB note as a saved web page has it: a document type, the word "data" and character
// references in its text, and small pictures inlined as data URLs (each read for its size).
QString bigSavedPage()
{
    QImage xImg(16, 16, QImage::Format_ARGB32);
    xImg.fill(Qt::red);
    QByteArray xPng;
    QBuffer xBuf(&xPng);
    xBuf.open(QIODevice::WriteOnly);
    xImg.save(&xBuf, "PNG");
    const QString sImg =
        QStringLiteral("<img src='data:image/png;base64,%1'>").arg(QString::fromLatin1(xPng.toBase64()));
    QString s = QStringLiteral("<!DOCTYPE html>\n<html><head><title>Saved</title></head><body>");
    for (int i = 0; s.size() < 1000 * 1000; ++i)
        s +=
            QStringLiteral(
                "<p>Paragraph %1 of data &copy; &#169; with <b>bold</b> and a <a href='#x'>link</a>.%2</p>\n")
                .arg(i)
                .arg(i % 50 == 0 ? sImg : QString());
    return s + QStringLiteral("</body></html>");
}

// Opening the 1 MB note in a fresh editor and editing it as a user does: a word typed
// into the first paragraph, a paragraph made bold, a find, and the saved form taken.
// Arg 0: the plain note; 1: the saved web page.
void BM_EditorOpensAndEditsStoredNote1MB(benchmark::State& state)
{
    _CDbItem* pDb = openBenchDb();
    const QUrl xUrl = state.range(0) == 0 ? storeNote(*pDb, QStringLiteral("bigEdit"), bigNote())
                                          : storeNote(*pDb, QStringLiteral("bigSaved"), bigSavedPage());
    for (auto _ : state) {
        QHtmlEditQwk xEdit(nullptr, pDb, _CEditInterface::HtmlEdit);
        xEdit.resize(1024, 768);
        xEdit.show();
        xEdit.loadUrl(xUrl);
        if (!QTest::qWaitFor([&]() { return xEdit._property(QStringLiteral("bInitCompleted")).toBool(); },
                             30000)) {
            state.SkipWithError("post-initialisation timed out");
            break;
        }
        xEdit.page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "(function(){var r=document.createRange();r.selectNodeContents(document.querySelector('p'));"
            "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
        xEdit.setBold(true);
        xEdit.moveToStartOfDoc();
        xEdit.insertPlainText(QStringLiteral("Typed "));
        xEdit.findText(QStringLiteral("Paragraph 4000 "), _CFindOptions());
        if (!xEdit.toHtmlText().contains(QStringLiteral("Typed ")))
            state.SkipWithError("the edit is not in the saved form");
    }
}
BENCHMARK(BM_EditorOpensAndEditsStoredNote1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A note in the item sItem of nImages attachments "pic<n>" of the picture in the format, each
// shown in a paragraph of its own with the style.
QUrl storePictureNote(_CDbItem& xDb, const QString& sItem, int nImages, const QImage& xImg,
                      const char* pszFormat, const QString& sStyle = QString())
{
    const QString sPath = _CDbLayout::sDataRoot + sItem;
    xDb.getFolder(sPath, false);
    QByteArray xData;
    QBuffer xBuf(&xData);
    xBuf.open(QIODevice::WriteOnly);
    xImg.save(&xBuf, pszFormat);
    QString sHtml = QStringLiteral("<html><body>");
    for (int i = 0; i < nImages; ++i) {
        const QString sName = QStringLiteral("pic%1.%2").arg(i).arg(QString::fromLatin1(pszFormat).toLower());
        xDb.importFileFromMem(sPath + QLatin1Char('/') + sName, xData.constData(), xData.size(), false);
        sHtml += QStringLiteral("<p><img style='%1' src='%2'></p>").arg(sStyle, sName);
    }
    return storeNote(xDb, sItem, sHtml + QStringLiteral("</body></html>"));
}

// A note of nImages small PNG attachments in the item sPrefix + nImages.
QUrl storeImageNote(_CDbItem& xDb, const QString& sPrefix, int nImages)
{
    QImage xImg(64, 48, QImage::Format_RGB32);
    xImg.fill(Qt::blue);
    return storePictureNote(xDb, sPrefix + QString::number(nImages), nImages, xImg, "PNG");
}

void BM_EditorOpensNoteWithImages(benchmark::State& state)
{
    _CDbItem* pDb = openBenchDb();
    const int nImages = int(state.range(0));
    const QUrl xUrl = storeImageNote(*pDb, QStringLiteral("edimg"), nImages);
    for (auto _ : state) {
        // Each round fetches the images again (the engine's memory cache would serve them).
        state.PauseTiming();
        QWebSettings::clearMemoryCaches();
        state.ResumeTiming();
        if (!openInEditor(*pDb, xUrl, nImages))
            state.SkipWithError("images did not arrive");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * nImages);
}
BENCHMARK(BM_EditorOpensNoteWithImages)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A note of photos as attachments: JPEG files of 12 megapixels (4032 x 3024) holding a
// gradient, shown 320 pixels wide.
QUrl storePhotoNote(_CDbItem& xDb, int nPhotos)
{
    QImage xImg(4032, 3024, QImage::Format_RGB32);
    for (int y = 0; y < xImg.height(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(xImg.scanLine(y));
        for (int x = 0; x < xImg.width(); ++x)
            pLine[x] = qRgb(x * 255 / xImg.width(), y * 255 / xImg.height(), (x ^ y) & 0xFF);
    }
    return storePictureNote(xDb, QStringLiteral("photos%1").arg(nPhotos), nPhotos, xImg, "JPEG",
                            QStringLiteral("width:320px"));
}

// Opening the note of photos in a fresh editor until every photo has arrived and the editor
// is painted with those on screen (which decodes them).
void BM_EditorOpensNoteWithPhotos(benchmark::State& state)
{
    _CDbItem* pDb = openBenchDb();
    const int nPhotos = int(state.range(0));
    const QUrl xUrl = storePhotoNote(*pDb, nPhotos);
    for (auto _ : state) {
        state.PauseTiming();
        QWebSettings::clearMemoryCaches();
        state.ResumeTiming();
        if (!openInEditor(*pDb, xUrl, nPhotos, true)) {
            state.SkipWithError("the photos did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * nPhotos);
}
BENCHMARK(BM_EditorOpensNoteWithPhotos)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoteWithImageAttachments(benchmark::State& state)
{
    _CDbItem* pDb = openBenchDb();
    const int nImages = int(state.range(0));
    const QUrl xUrl = storeImageNote(*pDb, QStringLiteral("img"), nImages);
    for (auto _ : state) {
        state.PauseTiming();
        QWebSettings::clearMemoryCaches();
        state.ResumeTiming();
        QWebPage xPage;
        xPage.setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());
        if (!loadInto(xPage, xUrl))
            state.SkipWithError("load timed out");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * nImages);
}
BENCHMARK(BM_NoteWithImageAttachments)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Markdown note of about 200 KB with 100 formulas, headings, code and raw HTML that names
// its anchors, opened in a fresh editor by its entry URL (rendered with the page template).
// Arg 0: until post-initialisation and the page's body shows; 1: also until every formula
// is typeset.
QString markdownWithFormulas()
{
    QString s = QStringLiteral("[TOC]\n\n");
    for (int i = 0; s.size() < 200 * 1000; ++i) {
        s += QStringLiteral("## Section %1\n\nText of section %1 with *emphasis*, `code` and "
                            "<a name=\"s%1\" id=\"a%1\">an anchor</a>; the sum $x_%2 + y^2$ ")
                 .arg(i)
                 .arg(i % 10);
        if (i < 100)
            s += QStringLiteral("and $$\\frac{a_%1}{b}$$ ").arg(i);
        s += QStringLiteral("[back](#s0).\n\n```cpp\nint f%1() { return %1; }\n```\n\n").arg(i);
    }
    return s;
}

void BM_EditorOpensMarkdownNoteWithFormulas(benchmark::State& state)
{
    _CDbItem* pDb = openBenchDb();
    const QString sPath = _CDbLayout::sDataRoot + QStringLiteral("md");
    pDb->getFolder(sPath, false);
    const QByteArray x = markdownWithFormulas().toUtf8();
    pDb->importFileFromMem(sPath + QStringLiteral("/_~_~_notes.md"), x.constData(), x.size(), false);
    const QUrl xUrl = pDb->makeUrlForQsfFileToOpenInplace(sPath + QStringLiteral("/_~_~_notes.md"));
    const bool bTypeset = state.range(0) == 1;
    for (auto _ : state) {
        QHtmlEditQwk xEdit(nullptr, pDb, _CEditInterface::HtmlEdit);
        xEdit.resize(1024, 768);
        xEdit.show();
        xEdit.loadUrl(xUrl);
        const auto eval = [&](const char* psz) {
            return xEdit.page()->mainFrame()->evaluateJavaScript(QLatin1String(psz));
        };
        if (!QTest::qWaitFor(
                [&]() {
                    return xEdit._property(QStringLiteral("bInitCompleted")).toBool() &&
                           eval("document.documentElement.querySelector('body').style.display === ''")
                               .toBool();
                },
                60000)) {
            state.SkipWithError("the page did not show");
            break;
        }
        if (bTypeset &&
            !QTest::qWaitFor(
                [&]() {
                    return eval("document.documentElement.querySelectorAll('.MathJax_CHTML').length")
                               .toInt() >= 200;
                },
                60000)) {
            state.SkipWithError("the formulas were not typeset");
            break;
        }
    }
}
BENCHMARK(BM_EditorOpensMarkdownNoteWithFormulas)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The renderer alone: the Markdown note above into its page.
void BM_RenderMarkdownPage(benchmark::State& state)
{
    const QString sMd = markdownWithFormulas();
    for (auto _ : state)
        if (QMarkdownRenderer(sMd).toHtmlText(false, QStringLiteral("md"), true).isEmpty())
            state.SkipWithError("nothing rendered");
}
BENCHMARK(BM_RenderMarkdownPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page's names prefixed (each start tag read as the engine reads it): the rendered note
// above (Arg 0), and as many characters of "<a" inside one quoted value (Arg 1), where every
// one is a tag start to be read; the work stays linear.
void BM_PrefixNamesOfARenderedPage(benchmark::State& state)
{
    const QString sHtml = state.range(0) == 0
                              ? QMarkdownRenderer(markdownWithFormulas()).toHtmlText(true, QString(), true)
                              : QStringLiteral("<b title=\"") +
                                    QString(QStringLiteral("<a")).repeated(170 * 1000) +
                                    QStringLiteral("\" id=x>");
    for (auto _ : state)
        benchmark::DoNotOptimize(QMarkdownRenderer::asPageContent(sHtml));
    state.SetBytesProcessed(int64_t(state.iterations()) * sHtml.size() * 2);
}
BENCHMARK(BM_PrefixNamesOfARenderedPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    QTemporaryDir xDir;
    s_pDir = &xDir;
    const QString sRun = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    const QString sIni = xDir.filePath(QStringLiteral("bench.ini"));
    QFile f(sIni);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QStringLiteral(
                    "App.Path.Specs=%1/specs/\nApp.Path.Scripts=%1/scripts/\nApp.Path.Themes=%1/themes/\n"
                    "App.Path.NewFiles=%1/newfiles/\nApp.UI.CurTheme=light\nApp.UI.BaseTheme=common\n")
                    .arg(sRun)
                    .toUtf8());
        f.close();
    }
    g_xOpt.loadAppSettings(sIni);
    if (!g_xQsfDll.setLibrary(sRun + QStringLiteral("/qsf5.so"), true))
        return 1;
    // Quiet: the request log would dominate the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_vDbItems.clear();
    return 0;
}
