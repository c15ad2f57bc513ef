// Rendering an HTML page into the canvas through an off-screen web page, painted once the
// page has loaded, the time limit has passed or the user cancelled with Esc.
#include "plugins/CanvasScriptable.h"

#include "htmledit/QNetAccManEx.h"
#include "plugins/OffscreenPage.h"
#include "widgets/JSValue.h"
#include "widgets/ProgressIndicator.h"

#include <QDebug>
#include <QWebFrame>
#include <QWebPage>

#include <memory>

// Loads HTML text or an address into an off-screen page, waits for it under a progress display and
// paints the result over the canvas. A string argument is taken as HTML; an object can also give
// an address, a size and a time limit. The size is settled after the wait, because the page's own
// measure depends on what has loaded.
void _CCanvasScriptable::renderHtml(const QJSValue& xArg)
{
    QString sHtml, sUrl;
    int nWidth = 0, nHeight = 0, nTimeout = 0;
    const _CJSValue x(xArg);
    if (xArg.isString()) {
        sHtml = xArg.toString();
    } else if (xArg.isObject()) {
        const QJSValue vHtml = x.property(QStringLiteral("sHtml;html;htm"));
        const QJSValue vUrl = x.property(QStringLiteral("sUri;sUrl;uri;url"));
        // toString() on undefined would yield the word "undefined" and render it as content.
        sHtml = vHtml.isUndefined() ? QString() : vHtml.toString();
        sUrl = vUrl.isUndefined() ? QString() : vUrl.toString();
        nWidth = x.property(QStringLiteral("width;w")).toInt();
        nHeight = x.property(QStringLiteral("height;h")).toInt();
        nTimeout = x.property(QStringLiteral("nTimeout;nMsecTimeout;timeout")).toInt();
    }
    sUrl = _COffscreenPage::withScheme(sUrl);

    _COffscreenPage xPage(xArg, QNetAccManEx::getNetAccManCustom(), m_bPageLoaded);
    auto pProgress = std::make_unique<_CProgressIndicator>(QStringLiteral("Render web contents"), -1);
    xPage.load(sHtml, sUrl);
    // The page is painted however the wait ended: loaded, stopped at the limit or cancelled.
    (void)xPage.wait(nTimeout, *pProgress);

    QWebFrame* pFrame = xPage.page().mainFrame();
    QSize xSize(nWidth, nHeight);
    // Both sides must be given; 800 x 0 falls back to the page's measured size for both.
    if (nWidth >= 1 && nHeight >= 1) {
        qDebug().noquote() << "User-defined content size:"
                           << QStringLiteral("%1x%2").arg(nWidth).arg(nHeight);
    } else {
        xSize = pFrame->contentsSize();
        qDebug().noquote() << "Computed content size:"
                           << QStringLiteral("%1x%2").arg(xSize.width()).arg(xSize.height());
    }
    (void)pProgress->stepIt(QStringLiteral("Rendering within memory canvas"), false);

    pFrame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    pFrame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    const QSize xCanvas = clampedSize(xSize.width(), xSize.height());
    xPage.page().setViewportSize(xCanvas);
    // Must come before render(), as it moves the painter to a new pixmap. The viewport has the
    // same clamped size, so a page of 1,000 x 100,000 is cut to 1,000 x 16,384.
    setCanvasSize(xCanvas.width(), xCanvas.height());
    pFrame->render(&m_xPainter, QWebFrame::AllLayers);
    pProgress.reset();
}
