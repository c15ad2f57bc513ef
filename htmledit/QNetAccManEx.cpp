// Routing of the requests of the program's web views and scripts.
#include "htmledit/QNetAccManEx.h"

#include "core/StrUtils.h"
#include "core/Url.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/PagePictureBudget.h"
#include "htmledit/QNetReplyEx.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QAuthenticator>
#include <QDebug>
#include <QSslError>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebPage>

// Names of dynamic properties on a QWebPage, which contextOf() reads to learn what the program is
// loading into that page.
const char* const QNetAccManEx::s_pszPropNavUrl = "kvxNavUrl";
const char* const QNetAccManEx::s_pszPropNavRequested = "kvxNavRequested";
const char* const QNetAccManEx::s_pszPropPageFolder = "kvxPageFolder";

namespace {
// One manager per kind, created at first use and owned by the application object.
QNetAccManEx* s_pNetAccManDefault = nullptr;
QNetAccManEx* s_pNetAccManCustom = nullptr;
QNetAccManEx* s_pNetAccManWebsite = nullptr;

// p refers to one of the static pointers, so the first call stores the new manager there. The
// application object must exist by then. The proxy setting is read at each call, so a proxy chosen
// later reaches a manager that already exists.
QNetAccManEx* shared(QNetAccManEx*& p, bool bWebsite, bool bProxy)
{
    if (!p)
        p = new QNetAccManEx(QCoreApplication::instance(), bWebsite);
    if (bProxy) {
        const QNetworkProxy xProxy = g_xOpt.networkProxy();
        if (xProxy.type() != QNetworkProxy::NoProxy)
            p->setProxy(xProxy);
    }
    return p;
}

// The requester: the page of the originating frame, its main-frame URL (or the program's
// navigation target while the main frame loads it) and that page's database.
_CWebRequestContext contextOf(const QNetworkRequest& xReq)
{
    // A request not made by a web frame, such as a download started by the program, has no page
    // behind it.
    QWebFrame* pFrame = qobject_cast<QWebFrame*>(xReq.originatingObject());
    if (!pFrame || !pFrame->page())
        return _CWebRequestContext::noPage();
    _CWebRequestContext x;
    x.m_bFromPage = true;
    QWebPage* pPage = pFrame->page();
    QWebFrame* pMain = pPage->mainFrame();
    x.m_xPageUrl = pMain->url();
    // While a new document loads, the main frame still reports the old address, so the request is
    // matched against the navigation target. Fragments are ignored: a target ending in "#part"
    // still matches the request for the same address without it. Subframes keep the main frame's
    // address.
    const QUrl xNav = pPage->property(QNetAccManEx::s_pszPropNavUrl).toUrl();
    if (pFrame == pMain && xNav.isValid() &&
        xNav.adjusted(QUrl::RemoveFragment) == xReq.url().adjusted(QUrl::RemoveFragment)) {
        x.m_xPageUrl = xNav;
        x.m_bMainDocument = pPage->property(QNetAccManEx::s_pszPropNavRequested).toBool();
    } else if (pFrame == pMain &&
               (x.m_xPageUrl.isEmpty() || x.m_xPageUrl == QUrl(QStringLiteral("about:blank"))))
        x.m_xPageUrl = xReq.url(); // a fresh page: only the program loads into it
    x.m_sPageFolder = pPage->property(QNetAccManEx::s_pszPropPageFolder).toString();
    x.m_pPictures = _CPagePictureBudget::of(pPage);
    QPair<_CDbItem*, QString> xRef;
    QPair<QString, QString> xForm;
    // The form with two strings has to accept the address before the one that yields the database
    // is asked; otherwise m_pDb keeps its default.
    if (_CDbItem::parseQsfFileUrl(x.m_xPageUrl, xForm) && _CDbItem::parseQsfFileUrl(x.m_xPageUrl, xRef))
        x.m_pDb = xRef.first;
    return x;
}
} // namespace

QNetAccManEx::QNetAccManEx(QObject* pParent, bool bWebsite)
    : QNetworkAccessManager(pParent), m_bWebsite(bWebsite)
{
    qRegisterMetaType<QNetworkReply::NetworkError>();
    connect(this, &QNetworkAccessManager::encrypted, this, [](QNetworkReply*) {});
    // The authenticator is left unfilled, so the request fails with an authentication error after
    // this line is logged.
    connect(this, &QNetworkAccessManager::authenticationRequired, this,
            [](QNetworkReply* pReply, QAuthenticator*) {
                qDebug() << "QNetAccManEx:::authenticationRequired:"
                         << CAppWebResource::urlForLog(pReply->url());
            });
    // The errors are logged and not ignored, so Qt ends the request.
    connect(this, &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply* pReply, const QList<QSslError>& vErrors) {
                qDebug() << "QNetAccManEx:::sslErrors:" << CAppWebResource::urlForLog(pReply->url())
                         << vErrors;
            });
    // Only our own replies are deleted here; a network reply belongs to its requester,
    // which may still read it after finished.
    connect(this, &QNetworkAccessManager::finished, this, [](QNetworkReply* pReply) {
        // With the auto-delete attribute set, Qt disposes of the reply itself.
        if (qobject_cast<QNetReplyEx*>(pReply) &&
            !pReply->request().attribute(QNetworkRequest::AutoDeleteReplyOnFinishAttribute).toBool())
            pReply->deleteLater();
    });
}

// A reference to the setting itself: assigning to it changes the pattern for the next call of
// routeOf().
QString& QNetAccManEx::websiteHostPattern()
{
    return g_xOpt.m_sHtmlEditWebsiteHostPattern;
}

// Works without the proxy setting, which the other two managers apply.
QNetAccManEx* QNetAccManEx::getNetAccManDefault()
{
    return shared(s_pNetAccManDefault, false, false);
}

QNetAccManEx* QNetAccManEx::getNetAccManCustom()
{
    return shared(s_pNetAccManCustom, false, true);
}

// The one manager with m_bWebsite set: it goes online even with online contents switched off, and
// its replies are not wrapped in QNetReplyBounded.
QNetAccManEx* QNetAccManEx::getNetAccManWebsite()
{
    return shared(s_pNetAccManWebsite, true, true);
}

// Names the route by which createRequest picks the reply. The order decides: local schemes come
// first, then data URLs, drive letters, the website pattern and local MathJax, and the online
// setting last.
QString QNetAccManEx::routeOf(const QUrl& xUrl) const
{
    static const QRegularExpression reLocal(QStringLiteral("^(%1)$").arg(QStringList{
        CAppWebResource::s_sFileScheme, CAppWebResource::s_sKvxScheme, CAppWebResource::s_sQsfScheme}
                                                                             .join(QLatin1Char('|'))));
    static const QRegularExpression reDrive(QStringLiteral("^[A-Z]$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString sScheme = xUrl.scheme();
    QString sHost = xUrl.host().toLower();
    // An address without a host counts as one of the local host, for the comparisons below as
    // well.
    if (sHost.isEmpty())
        sHost = CAppWebResource::s_sLocalHost;
    if (reLocal.match(sScheme).hasMatch()) {
        if (sHost == CAppWebResource::s_sAppRes)
            return QStringLiteral("appRes");
        QPair<QString, QString> xForm;
        if (_CDbItem::parseQsfFileUrl(xUrl, xForm))
            return QStringLiteral("qsfFile");
        return QStringLiteral("localFile");
    }
    if (sScheme == QLatin1String("data"))
        return QStringLiteral("dataUrl");
    // A Windows path such as C:/x.png parses as a URL whose scheme is the drive letter.
    if (reDrive.match(sScheme).hasMatch())
        return QStringLiteral("winFile");
    const QString sPattern = QNetAccManEx::websiteHostPattern().trimmed();
    // An empty pattern would match every host, so it is skipped, as is an invalid one. The match
    // is not anchored: "wiki" also takes the host "mywiki".
    if (!sPattern.isEmpty()) {
        const QRegularExpression reSite(sPattern, QRegularExpression::CaseInsensitiveOption);
        if (reSite.isValid() && reSite.match(sHost).hasMatch())
            return QStringLiteral("website");
    }
    // Tested before the online setting, so MathJax comes from the local copy with online contents
    // on or off.
    if (!CAppWebResource::localFileOfMathjax(xUrl.toString()).isEmpty())
        return QStringLiteral("localMathjax");
    if (g_xOpt.m_bHtmlEditEnableOnlineContents || m_bWebsite)
        return QStringLiteral("online");
    return QStringLiteral("offline/disabled");
}

// Local routes get a reply class of their own. For "dataUrl", "website" and "online" pReply stays
// null and Qt's own manager does the work.
QNetworkReply* QNetAccManEx::createRequest(Operation nOp, const QNetworkRequest& xReq, QIODevice* pData)
{
    const QUrl xUrl = xReq.url();
    QNetReplyEx* pReply = nullptr;
    QString sRoute;
    if (!xUrl.isValid()) {
        // Never none: an empty local reply carrying ProtocolUnknownError.
        pReply = new QNetReplyEx(this);
        sRoute = QStringLiteral("invalid");
    } else {
        sRoute = routeOf(xUrl);
        if (sRoute == QLatin1String("appRes"))
            pReply = new QNetReplyAppWebRes(this);
        else if (sRoute == QLatin1String("qsfFile"))
            pReply = new QNetReplyQsfKvx(this);
        else if (sRoute == QLatin1String("localFile") || sRoute == QLatin1String("winFile") ||
                 sRoute == QLatin1String("localMathjax"))
            pReply = new QNetReplyLocalFile(this);
        else if (sRoute == QLatin1String("offline/disabled"))
            pReply = new QNetReplyWebOffline(this);
    }
    if (sRoute != QLatin1String("website")) {
        qDebug() << "requestUri:"
                 << _CStrUtils::ellipsis(_CUrl::unescape(CAppWebResource::urlForLog(xUrl)), 200)
                 << QStringLiteral("[%1]").arg(sRoute);
    }
    if (!pReply) {
        QNetworkReply* pNet = QNetworkAccessManager::createRequest(nOp, xReq, pData);
        // What the web views and the program's downloads get from the network or a data URL
        // passes the picture bounds on its way (a script's request of the website manager
        // gets its bytes as sent).
        if (m_bWebsite || !pNet)
            return pNet;
        return new QNetReplyBounded(pNet, nullptr, contextOf(xReq));
    }
    // Set before run(), so that the reply knows its requester when it starts to answer.
    pReply->m_xCtx = contextOf(xReq);
    pReply->run(xReq, nOp);
    return pReply;
}
