// Rendering an HTML page into the canvas through an off-screen web page. The wait runs the
// event loop through the progress indicator until the page has loaded, the time limit has
// passed or the user cancelled with Esc.
#include "plugins/CanvasScriptable.h"

#include "core/StrUtils.h"
#include "htmledit/QNetAccManEx.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <memory>

void _CCanvasScriptable::renderHtml(const QJSValue& xArg)
{
    QString sHtml, sUrl;
    int nWidth = 0, nHeight = 0, nTimeout = 0;
    const _CJSValue x(xArg);
    const bool bObject = xArg.isObject() && !xArg.isString();
    const auto flag = [&](const char* pszNames) {
        return bObject && x.property(QLatin1String(pszNames)).toBool();
    };
    if (xArg.isString()) {
        sHtml = xArg.toString();
    } else if (bObject) {
        const QJSValue vHtml = x.property(QStringLiteral("sHtml;html;htm"));
        const QJSValue vUrl = x.property(QStringLiteral("sUri;sUrl;uri;url"));
        sHtml = vHtml.isUndefined() ? QString() : vHtml.toString();
        sUrl = vUrl.isUndefined() ? QString() : vUrl.toString();
        nWidth = x.property(QStringLiteral("width;w")).toInt();
        nHeight = x.property(QStringLiteral("height;h")).toInt();
        nTimeout = x.property(QStringLiteral("nTimeout;nMsecTimeout;timeout")).toInt();
    }
    if (!sUrl.isEmpty() && sUrl.indexOf(QLatin1String("://"), 1) < 0)
        sUrl = QStringLiteral("http://") + sUrl;

    static const QRegularExpression s_reBlanks(QStringLiteral("[\\r\\n\\s]+"));
    const QString sLabel = !sHtml.isEmpty()
                               ? _CStrUtils::ellipsis(sHtml, 128).replace(s_reBlanks, QStringLiteral(" "))
                               : (!sUrl.isEmpty() ? sUrl : QStringLiteral("?"));

    std::unique_ptr<QWebPage> pPage(new QWebPage(QMainWndBase::s_pMainWnd));
    QWebSettings* pSet = pPage->settings();
    pSet->setAttribute(QWebSettings::AutoLoadImages,
                       flag("bImages;bLoadImages;bAutoImages;bAutoLoadImages;AutoLoadImages"));
    pSet->setAttribute(QWebSettings::JavascriptEnabled,
                       flag("bJavascript;bJavascriptEnabled;allowJS;js;JavascriptEnabled"));
    pSet->setAttribute(QWebSettings::JavaEnabled, flag("bJava;bJavaEnabled;allowJava;java;JavaEnabled"));
    pSet->setAttribute(QWebSettings::PluginsEnabled, false);
    pSet->setAttribute(QWebSettings::PrivateBrowsingEnabled, true);
    pSet->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    pSet->setAttribute(QWebSettings::JavascriptCanCloseWindows, false);
    pSet->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    pSet->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    pSet->setAttribute(QWebSettings::SpatialNavigationEnabled, false);
    pSet->setAttribute(QWebSettings::LinksIncludedInFocusChain, false);
    pSet->setAttribute(QWebSettings::ZoomTextOnly, flag("bZoomTextOnly;ZoomTextOnly"));
    pSet->setAttribute(QWebSettings::PrintElementBackgrounds,
                       flag("bPrintBackgrounds;bBackgrounds;printBackgrounds;PrintElementBackgrounds"));
    pSet->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    pSet->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    pSet->setAttribute(QWebSettings::LocalStorageEnabled, true);
    pSet->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls,
                       flag("bLocalContentCanAccessRemoteUrls;LocalContentCanAccessRemoteUrls"));
    pSet->setAttribute(QWebSettings::LocalContentCanAccessFileUrls,
                       flag("bLocalContentCanAccessFileUrls;LocalContentCanAccessFileUrls"));
    pSet->setAttribute(QWebSettings::XSSAuditingEnabled, false);
    pSet->setAttribute(QWebSettings::AcceleratedCompositingEnabled, true);
    pSet->setAttribute(QWebSettings::TiledBackingStoreEnabled, false);
    pSet->setAttribute(QWebSettings::FrameFlatteningEnabled, false);
    pSet->setAttribute(QWebSettings::SiteSpecificQuirksEnabled,
                       flag("bSiteSpecificQuirks;bSiteSpecificQuirksEnabled;SiteSpecificQuirks"));
    pSet->setDefaultTextEncoding(g_xOpt.m_sAppTweakCharset.trimmed());
    pPage->setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());

    connect(pPage.get(), &QWebPage::loadProgress, this, [&sLabel](int n) {
        qDebug().noquote() << "Loading:" << sLabel << QStringLiteral("progress=%1").arg(n);
    });
    connect(pPage.get(), &QWebPage::loadFinished, this, [this, &sLabel](bool) {
        m_bPageLoaded = true;
        qDebug().noquote() << "Loaded:" << sLabel;
    });

    auto pProgress = std::make_unique<_CProgressIndicator>(QStringLiteral("Render web contents"), -1);
    m_bPageLoaded = false;
    QWebFrame* pFrame = pPage->mainFrame();
    if (!sHtml.isEmpty()) {
        qDebug().noquote() << "Load html content:" << sLabel;
        pFrame->setHtml(sHtml, QUrl(sUrl, QUrl::TolerantMode));
    } else {
        qDebug().noquote() << "Load page at:" << sLabel;
        pFrame->load(QUrl(sUrl, QUrl::TolerantMode));
    }

    QElapsedTimer t;
    t.start();
    while (!m_bPageLoaded) {
        if (nTimeout > 0 && t.elapsed() >= nTimeout) {
            pPage->triggerAction(QWebPage::Stop);
            break;
        }
        if (!pProgress->stepIt(QString(), true))
            break;
    }

    QSize xSize(nWidth, nHeight);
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
    pPage->setViewportSize(xCanvas);
    setCanvasSize(xCanvas.width(), xCanvas.height());
    pFrame->render(&m_xPainter, QWebFrame::AllLayers);

    pProgress.reset();
    // disconnect before the page goes: its last signals must not reach the label
    disconnect(pPage.get(), nullptr, this, nullptr);
    pPage.reset();
}
