// The off-screen page of the canvas pictures and the PDF output.
#include "plugins/OffscreenPage.h"

#include "core/NamedVar.h"
#include "core/StrUtils.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJSValue>
#include <QRegularExpression>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

// Loads HTML text or a URL into a QWebPage that no view shows, and waits for the end of the load
// in a polling loop. The constructor fixes the web settings and connects the page's signals.
// load() clears the finished flag, the loadFinished handler sets it while events are processed,
// and wait() reads it between progress steps. So load() has to come before wait(): a flag still
// true from an earlier load would end the wait at once. The flag is a reference to the caller's
// variable, so the caller sees each change too.
_COffscreenPage::_COffscreenPage(const QJSValue& xOpt, QNetworkAccessManager* pNet, bool& bFinished)
    : m_pPage(std::make_unique<QWebPage>(QMainWndBase::s_pMainWnd)), m_bFinished(bFinished)
{
    // When this is false the lambda stops before it wraps xOpt, and images, JavaScript and Java
    // are then switched off explicitly instead of keeping the library's defaults.
    const bool bObject = xOpt.isObject() && !xOpt.isString();
    const auto flag = [&](const char* pszAliases) {
        return bObject && _CJSValue(xOpt).property(QLatin1String(pszAliases)).toBool();
    };
    QWebSettings* pSet = m_pPage->settings();
    pSet->setAttribute(QWebSettings::AutoLoadImages,
                       flag("bImages;bLoadImages;bAutoImages;bAutoLoadImages;AutoLoadImages"));
    pSet->setAttribute(QWebSettings::JavascriptEnabled,
                       flag("bJavascript;bJavascriptEnabled;allowJS;js;JavascriptEnabled"));
    pSet->setAttribute(QWebSettings::JavaEnabled, flag("bJava;bJavaEnabled;allowJava;java;JavaEnabled"));
    // Settings given a literal here are out of reach of xOpt; a script can change only those that
    // go through flag().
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
    // Has to happen before the first load, because QWebPage does not support changing the manager
    // once it has used one.
    m_pPage->setNetworkAccessManager(pNet);

    // The page is the connections' context: signals it sends while it goes reach nothing.
    QObject::connect(m_pPage.get(), &QWebPage::loadProgress, m_pPage.get(), [this](int n) {
        qDebug().noquote() << "Loading:" << m_sLabel << _CNamedVar<int>("progress", n);
    });
    // The success argument is dropped, so the flag says only that loading ended. The handlers hold
    // this, which stays valid because the object can be neither copied nor moved.
    QObject::connect(m_pPage.get(), &QWebPage::loadFinished, m_pPage.get(), [this](bool) {
        m_bFinished = true;
        qDebug().noquote() << "Loaded:" << m_sLabel;
    });
}

// Members are destroyed in reverse order of declaration, so without the explicit reset m_sLabel
// would be gone before the page whose handlers read it.
_COffscreenPage::~_COffscreenPage()
{
    // Before the label and the flag's owner go.
    m_pPage.reset();
}

QString _COffscreenPage::withScheme(const QString& sUrl)
{
    if (!sUrl.isEmpty() && sUrl.indexOf(QLatin1String("://"), 1) < 0)
        return QStringLiteral("http://") + sUrl;
    return sUrl;
}

QString _COffscreenPage::logLabel(const QString& sHtml, const QString& sUrl)
{
    static const QRegularExpression s_reBlanks(QStringLiteral("[\\r\\n\\s]+"));
    // Shortening comes first, so the expression runs over a short text and not a whole document;
    // the label can end up shorter still once blanks are merged.
    if (!sHtml.isEmpty())
        return _CStrUtils::ellipsis(sHtml, 128).replace(s_reBlanks, QStringLiteral(" "));
    return !sUrl.isEmpty() ? sUrl : QStringLiteral("?");
}

void _COffscreenPage::load(const QString& sHtml, const QString& sUrl)
{
    m_sLabel = logLabel(sHtml, sUrl);
    // Cleared before the load starts, since a finish reported during setHtml() or load() would
    // otherwise be wiped out and wait() would miss it.
    m_bFinished = false;
    QWebFrame* pFrame = m_pPage->mainFrame();
    if (!sHtml.isEmpty()) {
        qDebug().noquote() << "Load html content:" << m_sLabel;
        pFrame->setHtml(sHtml, QUrl(sUrl, QUrl::TolerantMode));
    } else {
        qDebug().noquote() << "Load page at:" << m_sLabel;
        pFrame->load(QUrl(sUrl, QUrl::TolerantMode));
    }
}

_COffscreenPage::_TWait _COffscreenPage::wait(int nTimeout, _CProgressIndicator& xProgress)
{
    QElapsedTimer t;
    t.start();
    // A flag that is already set gives Finished without a single step, whatever the limit.
    while (!m_bFinished) {
        // The limit is checked only between steps, so a slow step overruns it: with nTimeout 5000
        // and steps ending at 4990 and 5040 ms, the load is stopped at 5040.
        if (nTimeout > 0 && t.elapsed() >= nTimeout) {
            // Stopping may report the load as finished; the wait still ended by the limit.
            m_pPage->triggerAction(QWebPage::Stop);
            return _TWait::TimedOut;
        }
        // The page loads while the step processes the pending events.
        if (!xProgress.stepIt(QString(), true))
            return m_bFinished ? _TWait::Finished : _TWait::Cancelled;
    }
    return _TWait::Finished;
}
