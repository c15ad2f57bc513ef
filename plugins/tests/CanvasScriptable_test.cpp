// The script canvas: pixels after resizing and drawing, the state-stack rules, keyword
// tables, text measuring, output, size limits, and HTML pages rendered into it (content
// and given size, relative links, a time limit on a slow page, Esc).
#include "HttpTestServer.h"
#include "ScriptFixture.h"

#include "plugins/CanvasScriptable.h"
#include "widgets/ProgressHook.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CHttpTestServer;
using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;

namespace {

// The picture of the canvas in the global "c" of the run.
QImage canvasOf(const _CScriptRun& x)
{
    const auto* p =
        qobject_cast<const _CCanvasScriptable*>(x.pEngine->globalObject().property("c").toQObject());
    return p ? p->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

_CScriptRun draw(const QString& sCode)
{
    return _CScriptFixture::evaluate(QStringLiteral("var c=new CCanvas();\n") + sCode);
}

} // namespace

TEST(CanvasObject, PixelsOfResizingLinesPatternsAndAlpha)
{
    {
        const _CScriptRun x = draw("c.setCanvasSize(200, 100); 1");
        const QImage i = canvasOf(x);
        ASSERT_EQ(i.size(), QSize(200, 100));
        EXPECT_EQ(i.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(i.pixel(199, 99), qRgb(255, 255, 255));
    }
    {
        // a dashed red line two units wide: red and white alternate along it; "dotted" is no keyword
        const _CScriptRun x = draw(
            "c.setCanvasSize(200, 20); c.setRenderHint('antialiasing', false);"
            "c.setPen('dash', 2, 0xFF0000); c.setPen('dotted', 9, 0x00FF00); c.drawLine(0, 10, 200, 10); 1");
        const QImage i = canvasOf(x);
        int nRed = 0, nWhite = 0;
        for (int px = 0; px < 200; ++px) {
            nRed += i.pixel(px, 10) == qRgb(255, 0, 0);
            nWhite += i.pixel(px, 10) == qRgb(255, 255, 255);
        }
        EXPECT_GT(nRed, 40);
        EXPECT_GT(nWhite, 20);
        EXPECT_EQ(i.pixel(5, 14), qRgb(255, 255, 255)); // 2 units wide, not 9
        EXPECT_EQ(QColor(i.pixel(1, 10)).green(), 0);
    }
    {
        // patterns keep the colour; a half-transparent green brush over white; invalid components
        const _CScriptRun x =
            draw("c.setCanvasSize(60, 20); c.setRenderHint('ANTIALIASING', false); c.setPenStyle('solid');"
                 "c.setPenWidth(0); c.setPenColor(0xFFFFFF); c.setBrush('cross', 0x0000FF); "
                 "c.setBrushPattern('nope');"
                 "c.drawRect(0, 0, 20, 20); c.clearBrush(); c.setBrushColor(0x00FF00, 128); c.drawRect(20, "
                 "0, 40, 20);"
                 "c.setBrushColor(300, 0, 0); c.drawRect(40, 0, 60, 20); 1");
        const QImage i = canvasOf(x);
        int nBlue = 0, nWhite = 0;
        for (int px = 1; px < 19; ++px)
            for (int py = 1; py < 19; ++py)
                i.pixel(px, py) == qRgb(0, 0, 255) ? ++nBlue
                                                   : (i.pixel(px, py) == qRgb(255, 255, 255) ? ++nWhite : 0);
        EXPECT_GT(nBlue, 10);
        EXPECT_GT(nWhite, 100);
        const QColor g(i.pixel(30, 10));
        EXPECT_NEAR(g.red(), 127, 2);
        EXPECT_EQ(g.green(), 255);
        EXPECT_EQ(QColor(i.pixel(50, 10)), QColor(0, 0, 0)); // the invalid colour paints black
    }
}

TEST(CanvasObject, StateStackTransformsAndKeywords)
{
    const _CScriptRun x =
        draw("c.setCanvasSize(100, 100); c.setRenderHint('antialiasing', false); c.setBrush('solid', "
             "0x000000); c.setPen('solid', 0, 0x000000);"
             "c.saveState(); c.translate(10, 10); c.setRenderHint('TEXT_ANTIALIASING', true); "
             "c.setBrushColor(0xFF0000); c.restoreState();"
             "c.drawRect(0, 0, 5, 5);" // black at the origin: brush and transform are back
             "c.setViewportOrg(10, 10); c.setViewportOrg(10, 10); c.drawRect(0, 0, 5, 5);" // at (20,20)
             "c.setTextColor(0x0000FF); c.moveTo(0, 30); c.saveState(); c.setCanvasSize(120, 120); "
             "c.restoreState();"
             "c.lineTo(30, 30);" // the current point and the transform survive the resize
             "c.restoreState(); c.restoreState(); 1");
    const QImage i = canvasOf(x);
    ASSERT_EQ(i.size(), QSize(120, 120));
    EXPECT_EQ(i.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(i.pixel(12, 12), qRgb(255, 255, 255));
    EXPECT_EQ(i.pixel(22, 22), qRgb(0, 0, 0));
    EXPECT_EQ(i.pixel(35, 50), qRgb(0, 0, 0)); // the line from (20,50) to (50,50)
    EXPECT_EQ(i.pixel(110, 110), qRgb(255, 255, 255));

    // the rhombus of (0,0)-(11,11) has its corners at (0,5), (5,0), (11,5) and (5,11)
    const _CScriptRun r = draw(
        "c.setCanvasSize(12, 12); c.setRenderHint('antialiasing', false); c.setPen('solid', 0, 0x000000);"
        "c.clearBrush(); c.drawRhombus(0, 0, 11, 11); 1");
    const QImage ri = canvasOf(r);
    for (const QPoint& pt : {QPoint(0, 5), QPoint(5, 0), QPoint(11, 5), QPoint(5, 11)})
        EXPECT_EQ(ri.pixel(pt), qRgb(0, 0, 0)) << pt.x() << "," << pt.y();
    EXPECT_EQ(ri.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(ri.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(CanvasObject, TextMeasuringOutputAndLimits)
{
    QTemporaryDir xDir;
    _CScriptFixture::expectResults(
        "var c=new CCanvas(); c.setCanvasSize(300, 100);\n",
        {
            {"var r=c.drawText('Hello', 0, 0, 300, 100, 'calcrect|left'); [r.length, r[0] > 10, r[1] > "
             "5].join()",
             "2,true,true"},
            {"c.drawText('Hello', 0, 0, 300, 100, 'left').length", "0"},
            {"c.setFont({sFontFamily:'DejaVu Sans', nFontSize:'30px'}); var a=c.drawText('Hello', 0, 0, 300, "
             "100, 'CALCRECT')[1];"
             " c.setFont({bBold:true}); var b=c.drawText('Hello', 0, 0, 300, 100, 'CALCRECT')[1]; [a > b, a "
             ">= 30].join()",
             "true,true"},
            {"c.setFont({nFontSize:'40px'}); [c.fontSizeForRect('Hello world', 60, 20) < 20, "
             "c.fontSizeForRect('Hello world', 0, 0)].join()",
             "true,40"},
            {"[JSON.stringify(c.toBase64('')), c.toBase64('png').slice(0, 8)].join()", "\"\",iVBORw0K"},
            {"c.rotateCanvas(90); var i=new CImage(); i.load(new CByteArray(c.toBase64('png'), 'base64')); "
             "[i.width(), i.height()].join()",
             "100,300"},
        });
    // a PNG of the canvas size, written through saveAs and toBase64
    const _CScriptRun x = draw(QStringLiteral("c.setCanvasSize(37, 21); [c.saveAs('%1/a.png'), "
                                              "c.saveAs('%1/b.img', 'png'), c.saveAs('%1/c.zzz')].join()")
                                   .arg(xDir.path()));
    EXPECT_EQ(x.sResult, QStringLiteral("true,true,false"));
    EXPECT_EQ(QImage(xDir.path() + "/b.img", "png").size(), QSize(37, 21));
    const _CScriptRun w = draw("c.setCanvasSize(100000, 5); 1");
    EXPECT_EQ(w.logLines("Canvas size limited: 100000x5 --> 16384x5").size(), 1);
    // sides and area are limited (the height is cut); a rotation beyond them is refused
    _CCanvasScriptable c;
    c.setCanvasSize(100000, 100000);
    EXPECT_EQ(c.pixmap().size(), QSize(16384, 4096));
    c.rotateCanvas(45);
    EXPECT_EQ(c.pixmap().size(), QSize(16384, 4096));
    c.setCanvasSize(0, -5);
    EXPECT_EQ(c.pixmap().size(), QSize(1, 1));
}

TEST(CanvasObject, RendersHtmlPages)
{
    _CHttpTestServer xServer;
    ASSERT_GT(xServer.port(), 0);
    const char* const pszPage = "<html><body style='margin:0'><div "
                                "style='width:300px;height:200px;background:#ff0000'></div></body></html>";
    {
        const _CScriptRun x = draw(QStringLiteral("c.renderHtml(\"%1\"); 1").arg(pszPage));
        const QImage i = canvasOf(x);
        EXPECT_EQ(i.width(), 300);
        EXPECT_GE(i.height(), 200);
        EXPECT_EQ(i.pixel(150, 100), qRgb(255, 0, 0));
        EXPECT_FALSE(x.logLines("Computed content size:").isEmpty());
    }
    {
        const _CScriptRun x = draw(QStringLiteral("c.setCanvasSize(10, 10); c.translate(20, 0); "
                                                  "c.renderHtml({html:\"%1\", w:120, height:80}); 1")
                                       .arg(pszPage));
        const QImage i = canvasOf(x);
        EXPECT_EQ(i.size(), QSize(120, 80));
        EXPECT_EQ(i.pixel(10, 40), qRgb(255, 255, 255)); // shifted by the canvas's transform
        EXPECT_EQ(i.pixel(60, 40), qRgb(255, 0, 0));
        EXPECT_EQ(x.logLines("User-defined content size: 120x80").size(), 1);
    }
    {
        // relative links resolve against the given URL; images load only when asked
        const _CScriptRun x = draw(
            QStringLiteral(
                "c.renderHtml({html:\"<img src='png'><link rel=stylesheet href='sub/s.css'>\", url:'%1/dir/',"
                " bImages:true}); c.renderHtml(\"<img src='%1/text?noimages'>\"); 1")
                .arg(xServer.url("")));
        QStringList vPaths;
        for (const QJsonObject& o : xServer.requests())
            vPaths << o.value("path").toString();
        EXPECT_TRUE(vPaths.contains("/dir/png")) << vPaths.join(' ').toStdString();
        EXPECT_TRUE(vPaths.contains("/dir/sub/s.css")) << vPaths.join(' ').toStdString();
        EXPECT_FALSE(vPaths.contains("/text?noimages"));
    }
    {
        // a page that does not answer: the 1 ms limit stops the wait, and so does Esc
        QElapsedTimer t;
        t.start();
        const _CScriptRun x =
            draw(QStringLiteral("c.renderHtml({url:'%1/slow', nTimeout:1}); 1").arg(xServer.url("")));
        _CProgressHook::_CScope xEsc(1, true);
        const _CScriptRun y =
            draw(QStringLiteral("c.renderHtml({url:'127.0.0.1:%1/slow'}); 1").arg(xServer.port()));
        EXPECT_LT(t.elapsed(), 25000); // the server answers after 30 s
        EXPECT_EQ(x.sResult, "1");
        EXPECT_EQ(y.sResult, "1");
        EXPECT_EQ(
            y.logLines(QStringLiteral("Load page at: http://127.0.0.1:%1/slow").arg(xServer.port())).size(),
            1);
    }
}
