// Routing of the program's network access manager, its local replies, and a real web page
// fed through it.
#include "htmledit/QNetAccManEx.h"

#include "HtmlEditTestEnv.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/QNetReplyEx.h"
#include "settings/AppSettings.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <gtest/gtest.h>

using namespace htmledit_test;

namespace {
// Exercises the network access managers at two levels: routeOf() alone, which turns a URL into a
// route name, and real requests through get() or a QWebPage, where the chosen route shows in the
// reply class, its headers and what the page displays. The option object g_xOpt, the website host
// pattern and the managers handed out by the static getters outlive a single test, so what one
// test sets there can reach the next. Each test therefore sets the options it depends on first,
// and the fixture calls resetSettings() afterwards. Replies are asynchronous, so handlers are
// connected after get() and the event loop is then run until the expected signal arrives.
class NetAccMan : public ::testing::Test
{
protected:
    // Google Test calls this also when an ASSERT or a skip ends the test early, so the reset does
    // not depend on reaching the last line of a test body.
    void TearDown() override { resetSettings(); }
};
} // namespace

TEST_F(NetAccMan, RoutingRules)
{
    // Declared before the database pointer: locals are destroyed in reverse order, so the pointer
    // is released before the folder is removed.
    QTemporaryDir xDir;
    _CDbPtr pDb = createDb(xDir.filePath(QStringLiteral("r.kvx")));
    ASSERT_TRUE(pDb);
    g_xOpt.m_bHtmlEditEnableOnlineContents = false;
    QNetAccManEx::websiteHostPattern() = QStringLiteral("^(www\\.)?tarnel\\.example$");
    // This test stores no file under that path; only the form of the URL matters for the route.
    const QString sEntry =
        pDb->makeUrlForQsfFileToOpenInplace(QStringLiteral("/Viduruvid/data/x/a.png")).toString();
    // Each row holds a URL and the route expected from the custom and from the website manager.
    // The columns differ only in the last two rows: with online contents off the custom manager
    // refuses, while the website manager still goes online. The two MathJax rows share host and
    // folder, so the file name decides whether the local copy is used.
    const struct
    {
        QString sUrl;
        const char* pszCustom;
        const char* pszWebsite;
    } vCases[] = {
        {QStringLiteral("kvx://appres?id=x"), "appRes", "appRes"},
        {QStringLiteral("file://appres?id=x"), "appRes", "appRes"},
        {QStringLiteral("qsf://AppRes?id=x"), "appRes", "appRes"},
        {sEntry, "qsfFile", "qsfFile"},
        {QStringLiteral("qsf://123.dbptr/Viduruvid/data/x"), "localFile", "localFile"},
        {QStringLiteral("file:///tmp/a.css"), "localFile", "localFile"},
        {QStringLiteral("kvx://internal-command?cmd=x"), "localFile", "localFile"},
        {QStringLiteral("data:text/plain,hi"), "dataUrl", "dataUrl"},
        {QStringLiteral("c:/x/y.png"), "winFile", "winFile"},
        {QStringLiteral("https://www.tarnel.example/news"), "website", "website"},
        {QStringLiteral("https://cdn.example.org/mathjax/2.7.9/MathJax.js"), "localMathjax", "localMathjax"},
        {QStringLiteral("https://cdn.example.org/mathjax/2.7.9/nothere.js"), "offline/disabled", "online"},
        {QStringLiteral("http://img.example.org/a.png"), "offline/disabled", "online"},
    };
    QNetAccManEx* pCustom = QNetAccManEx::getNetAccManCustom();
    QNetAccManEx* pWebsite = QNetAccManEx::getNetAccManWebsite();
    for (const auto& c : vCases) {
        // EXPECT rather than ASSERT, so one wrong row does not hide the others; the URL is printed
        // to identify it.
        EXPECT_EQ(pCustom->routeOf(QUrl(c.sUrl)), QLatin1String(c.pszCustom)) << c.sUrl.toStdString();
        EXPECT_EQ(pWebsite->routeOf(QUrl(c.sUrl)), QLatin1String(c.pszWebsite)) << c.sUrl.toStdString();
    }
    // The manager was fetched while the option was off. The changed answer shows that routeOf()
    // reads the option at each call.
    g_xOpt.m_bHtmlEditEnableOnlineContents = true;
    EXPECT_EQ(pCustom->routeOf(QUrl(QStringLiteral("http://img.example.org/a.png"))),
              QStringLiteral("online"));
    // The default pattern names no host.
    QNetAccManEx::websiteHostPattern().clear();
    // The same host gave "website" while the pattern was set. An empty regular expression would
    // match every host, so an empty pattern has to count as no match.
    EXPECT_EQ(pCustom->routeOf(QUrl(QStringLiteral("https://www.tarnel.example/"))),
              QStringLiteral("online"));
    EXPECT_EQ(QNetAccManEx::getNetAccManDefault(), QNetAccManEx::getNetAccManDefault());
}

TEST_F(NetAccMan, LocalReplyHeadersSignalsAndReading)
{
    QTemporaryDir xDir;
    _CDbPtr pDb = createDb(xDir.filePath(QStringLiteral("h.kvx")));
    ASSERT_TRUE(pDb);
    const QString sItem = makeItem(*pDb, QStringLiteral("i"), QString());
    QByteArray xBig;
    // Gives 20 + 270 + 3600 + 10000 = 13890 bytes of running numbers, so a lost, repeated or
    // swapped chunk changes the content.
    for (int i = 0; i < 3000; ++i)
        xBig += QByteArray::number(i) + ',';
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/data.zzz"), xBig));

    QNetAccManEx* pMan = QNetAccManEx::getNetAccManCustom();
    QNetworkReply* pReply =
        pMan->get(QNetworkRequest(pDb->makeUrlForQsfFileToOpenInplace(sItem + QStringLiteral("/data.zzz"))));
    ASSERT_TRUE(qobject_cast<QNetReplyQsfKvx*>(pReply));
    // Signals arrive after get() returned, in order.
    QStringList vOrder;
    QObject::connect(pReply, &QNetworkReply::metaDataChanged, [&] { vOrder << QStringLiteral("meta"); });
    // One report for the whole file is expected, here "progress 13890/13890".
    QObject::connect(pReply, &QNetworkReply::downloadProgress,
                     [&](qint64 a, qint64 b) { vOrder << QStringLiteral("progress %1/%2").arg(a).arg(b); });
    QObject::connect(pReply, &QNetworkReply::readyRead, [&] { vOrder << QStringLiteral("ready"); });
    // The reply lives until the event loop runs after finished: read it there.
    QVariant vType, vLength, vModified, vStatus;
    QByteArray xCache, xPragma, xExpires, xRead;
    // Starts at a value other than the expected -1, so the check below fails if the handler never
    // ran.
    qint64 nAfter = 0;
    QObject::connect(pReply, &QNetworkReply::finished, [&] {
        vOrder << QStringLiteral("finished");
        vType = pReply->header(QNetworkRequest::ContentTypeHeader);
        vLength = pReply->header(QNetworkRequest::ContentLengthHeader);
        vModified = pReply->header(QNetworkRequest::LastModifiedHeader);
        vStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        xCache = pReply->rawHeader("Cache-Control");
        xPragma = pReply->rawHeader("Pragma");
        xExpires = pReply->rawHeader("Expires");
        char buf[1000];
        qint64 n = 0;
        // With 13890 bytes this makes 13 full reads and one of 890. The loop ends on 0 as well as
        // on -1, hence the separate read after it to tell the two apart.
        while ((n = pReply->read(buf, sizeof(buf))) > 0)
            xRead.append(buf, int(n));
        nAfter = pReply->read(buf, sizeof(buf));
    });
    // Taken before the event loop runs, while the reply surely exists; it turns null when the
    // reply is deleted.
    QPointer<QNetworkReply> xGuard(pReply);
    EXPECT_TRUE(QTest::qWaitFor([&] { return vOrder.contains(QStringLiteral("finished")); }, 5000));
    const QString sN = QString::number(xBig.size());
    EXPECT_EQ(vOrder,
              (QStringList{QStringLiteral("meta"), QStringLiteral("progress ") + sN + QLatin1Char('/') + sN,
                           QStringLiteral("ready"), QStringLiteral("finished")}));
    // Headers: no content type for an unknown extension, the rest always.
    EXPECT_FALSE(vType.isValid());
    EXPECT_EQ(vLength.toLongLong(), xBig.size());
    EXPECT_TRUE(vModified.toDateTime().isValid());
    EXPECT_EQ(vStatus.toInt(), 200);
    EXPECT_EQ(xCache, QByteArray("no-cache, no-store, must-revalidate"));
    EXPECT_EQ(xPragma, QByteArray("no-cache"));
    EXPECT_EQ(xExpires, QByteArray("0"));
    // Chunked reads return the bytes in order, then -1.
    EXPECT_EQ(xRead, xBig);
    EXPECT_EQ(nAfter, -1);
    // Our reply is deleted once the event loop runs after finished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return xGuard.isNull(); }, 5000));
}

TEST_F(NetAccMan, OfflineInvalidAndNetworkReplies)
{
    g_xOpt.m_bHtmlEditEnableOnlineContents = false;
    QNetAccManEx* pMan = QNetAccManEx::getNetAccManCustom();
    QNetworkReply* pOff = pMan->get(QNetworkRequest(QUrl(QStringLiteral("http://img.example.org/a.png"))));
    // Disabled online contents give a successful reply with an empty text body, not a network
    // error.
    ASSERT_TRUE(qobject_cast<QNetReplyWebOffline*>(pOff));
    EXPECT_TRUE(readAll(pOff).isEmpty());
    EXPECT_EQ(pOff->header(QNetworkRequest::ContentTypeHeader).toString(),
              QStringLiteral("text/plain; charset=UTF-8"));
    EXPECT_EQ(pOff->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    QNetworkReply* pBad = pMan->get(QNetworkRequest(QUrl(QStringLiteral("http://[bad"))));
    ASSERT_TRUE(pBad);
    // The unclosed bracket makes the URL invalid, yet get() still returns a reply. The error is
    // emitted later from the event loop, which is why a spy attached only now can catch it.
    QSignalSpy xErr(pBad, &QNetworkReply::errorOccurred);
    EXPECT_TRUE(xErr.wait(5000));
    EXPECT_EQ(pBad->error(), QNetworkReply::ProtocolUnknownError);

    // A reply of the standard handling belongs to the requester: still there after finished.
    QNetworkReply* pData = pMan->get(QNetworkRequest(QUrl(QStringLiteral("data:text/plain,hello"))));
    ASSERT_FALSE(qobject_cast<QNetReplyEx*>(pData));
    QPointer<QNetworkReply> xGuard(pData);
    EXPECT_EQ(readAll(pData), QByteArray("hello"));
    // Whatever the finished reply queued has run; nothing deleted it.
    QCoreApplication::processEvents();
    // processEvents() alone does not carry out a pending deleteLater(), so deferred deletions are
    // flushed explicitly. Without this the guard could be non-null merely because the deletion was
    // still waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(xGuard.isNull());
    delete pData;
}

// A real page asking a web server on the loopback address for its main document: with
// online contents off (the default) the manager answers locally and nothing reaches the
// server; switched on, the request goes out and the page shows the server's text. So the
// offscreen platform does reach the network; staying local is the routing rule.
TEST_F(NetAccMan, WebPagesReachTheNetworkOnlyWithOnlineContentsOn)
{
    int nConnections = 0;
    QTcpServer xServer;
    // No port is given, so the system picks a free one; serverPort() puts it into the URL below.
    ASSERT_TRUE(xServer.listen(QHostAddress::LocalHost));
    QObject::connect(&xServer, &QTcpServer::newConnection, [&]() {
        ++nConnections;
        QTcpSocket* pSock = xServer.nextPendingConnection();
        QObject::connect(pSock, &QTcpSocket::readyRead, pSock, [pSock]() {
            pSock->readAll();
            // Content-Length must equal the body's size: 32 characters of markup plus the newline
            // make 33. Change both together.
            pSock->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 33\r\n\r\n"
                         "<html><body>served</body></html>\n");
            // Closes only after the pending bytes are written, so the answer is not cut off.
            pSock->disconnectFromHost();
        });
    });
    const QUrl xUrl(QStringLiteral("http://127.0.0.1:%1/page.html").arg(xServer.serverPort()));
    for (const bool bOnline : {false, true}) {
        SCOPED_TRACE(bOnline);
        g_xOpt.m_bHtmlEditEnableOnlineContents = bOnline;
        nConnections = 0;
        // A new page for each round, so nothing shown in the offline round can carry over.
        QWebPage xPage;
        xPage.setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());
        QSignalSpy xDone(&xPage, &QWebPage::loadFinished);
        xPage.mainFrame()->load(xUrl);
        // Both rounds must finish loading; the success flag of the signal is not examined, only
        // what arrived.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !xDone.isEmpty(); }, 10000));
        EXPECT_EQ(nConnections, bOnline ? 1 : 0);
        EXPECT_EQ(xPage.mainFrame()->toPlainText().trimmed(), bOnline ? QStringLiteral("served") : QString());
    }
}

TEST_F(NetAccMan, ProxySettingNoneKeepsTheManagersProxy)
{
    g_xOpt.m_sAppNetworkProxyType = QStringLiteral("http");
    g_xOpt.m_sAppNetworkProxyHostname = QStringLiteral("127.0.0.1");
    g_xOpt.m_nAppNetworkProxyPort = 3128;
    // Tests whether the three values above produce a proxy at all; otherwise the port checks would
    // say nothing about the manager.
    if (g_xOpt.networkProxy().type() == QNetworkProxy::NoProxy)
        GTEST_SKIP() << "the proxy settings are named otherwise";
    EXPECT_EQ(QNetAccManEx::getNetAccManWebsite()->proxy().port(), 3128);
    g_xOpt.m_sAppNetworkProxyType = QStringLiteral("none");
    // "none" leaves the proxy set earlier in place instead of switching to a direct connection.
    EXPECT_EQ(QNetAccManEx::getNetAccManWebsite()->proxy().port(), 3128);
    // The manager is shared and "none" does not remove its proxy, so it is cleared here by hand;
    // otherwise later requests would still be sent to port 3128.
    QNetAccManEx::getNetAccManWebsite()->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

TEST_F(NetAccMan, RealPageLoadsItsNoteAndOnlyItsOwnFiles)
{
    QTemporaryDir xDir;
    _CDbPtr pDb = createDb(xDir.filePath(QStringLiteral("p.kvx")));
    _CDbPtr pOther = createDb(xDir.filePath(QStringLiteral("o.kvx")));
    ASSERT_TRUE(pDb && pOther);
    const QString sItem = makeItem(*pDb, QStringLiteral("i"), QStringLiteral("Title"));
    const QString sOther = makeItem(*pOther, QStringLiteral("j"), QString());
    // Every image has its own width (37, 21, 9, 13), so a natural width tells which file was
    // shown. The three that must be refused really exist, so a width of 0 is not due to a missing
    // file.
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/pic.png"), imageBytes(37, 11)));
    ASSERT_TRUE(putFile(*pOther, sOther + QStringLiteral("/theirs.png"), imageBytes(21, 5)));
    writeBytes(xDir.filePath(QStringLiteral("beside.png")), imageBytes(9, 3));
    QTemporaryDir xOutside;
    writeBytes(xOutside.filePath(QStringLiteral("out.png")), imageBytes(13, 3));
    const QString sTheirs =
        pOther->makeUrlForQsfFileToOpenInplace(sOther + QStringLiteral("/theirs.png")).toString();
    // The relative names of images a and d resolve against the note's entry URL, while b and c are
    // absolute.
    const QString sHtml =
        QStringLiteral("<html><body><img id='a' src='pic.png'><img id='b' src='%1'>"
                       "<img id='c' src='%2'><img id='d' src='beside.png'></body></html>")
            .arg(sTheirs, QUrl::fromLocalFile(xOutside.filePath(QStringLiteral("out.png"))).toString());
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/_~_~_notes.html"), sHtml.toUtf8()));

    QWebPage xPage;
    xPage.setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());
    xPage.settings()->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    xPage.settings()->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, true);
    const QUrl xUrl = pDb->makeUrlForQsfFileToOpenInplace(sItem + QStringLiteral("/_~_~_notes.html"));
    // Set before load(), so the property is in place when the page makes its first request.
    xPage.setProperty(QNetAccManEx::s_pszPropNavUrl, xUrl);
    QSignalSpy xLoaded(&xPage, &QWebPage::loadFinished);
    xPage.mainFrame()->load(xUrl);
    ASSERT_TRUE(xLoaded.wait(30000));
    // An image that failed to load has a natural width of 0, but so does a script that returned
    // nothing. The 37 expected for image a proves that the lookup itself works.
    auto width = [&](const char* pszId) {
        return xPage.mainFrame()
            ->evaluateJavaScript(
                QStringLiteral("document.getElementById('%1').naturalWidth").arg(QLatin1String(pszId)))
            .toInt();
    };
    EXPECT_EQ(width("a"), 37);
    EXPECT_EQ(width("b"), 0); // another database's entry
    EXPECT_EQ(width("c"), 0); // a file outside the allowed folders
    EXPECT_EQ(width("d"), 0); // beside the database file: its folder grants nothing
    // Served hidden; showing it is the page scripts' part.
    EXPECT_EQ(xPage.mainFrame()->evaluateJavaScript(QStringLiteral("document.body.style.display")).toString(),
              QStringLiteral("none"));
}
