// Entry pages of open databases: stored documents, galleries, the new-note page, the local
// redirect and image conversion.
#include "htmledit/AppWebResource.h"

#include "core/LocalFile.h"

#include "HtmlEditTestEnv.h"
#include "htmledit/QNetAccManEx.h"
#include "settings/AppSettings.h"
#include "testsupport/CraftedImages.h"
#include "testsupport/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

using namespace htmledit_test;

namespace {
class EntryPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xDir.isValid());
        m_pDb = createDb(m_xDir.filePath(QStringLiteral("notes.kvx")));
        ASSERT_TRUE(m_pDb);
        m_sItem = makeItem(*m_pDb, QStringLiteral("item1"), QStringLiteral("My <Item>"));
    }
    void TearDown() override
    {
        m_pDb.reset();
        resetSettings();
    }
    QUrl urlOf(const QString& sPath, const QString& sQuery = QString()) const
    {
        QUrl x = m_pDb->makeUrlForQsfFileToOpenInplace(sPath);
        if (!sQuery.isEmpty())
            x.setQuery(sQuery);
        return x;
    }
    QByteArray get(const QUrl& xUrl, QString* psMime = nullptr) const
    {
        QByteArray x;
        QString sMime = QStringLiteral("application/octet-stream");
        CAppWebResource::handleRequestOfQsfEntry(xUrl, x, sMime, _CWebRequestContext());
        if (psMime)
            *psMime = sMime;
        return x;
    }

    QTemporaryDir m_xDir;
    _CDbPtr m_pDb;
    QString m_sItem;
};
} // namespace

TEST_F(EntryPages, StoredDocumentsAndNotes)
{
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/_~_~_notes.md"), "# Hi"));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/page.html"), "<html><body>p</body></html>"));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/50%41 #x.txt"), "odd name"));
    QString sMime;
    // A default note's title is the item's title.
    const QString sMd = QString::fromUtf8(get(urlOf(m_sItem + QStringLiteral("/_~_~_notes.md")), &sMime));
    EXPECT_TRUE(sMd.contains(QStringLiteral("<title>My &lt;Item&gt;</title>")) ||
                sMd.contains(QStringLiteral("My &lt;Item&gt;")))
        << sMd.left(400).toStdString();
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("html")));
    const QByteArray xPage = get(urlOf(m_sItem + QStringLiteral("/page.html")));
    EXPECT_EQ(xPage, kBom + CAppWebResource::withContentPolicy(
                                QStringLiteral("<html><body style='display: none;'>p</body></html>"))
                                .toUtf8());
    EXPECT_TRUE(xPage.contains("script-src 'none'; object-src 'none'; frame-src 'none'"));
    // A stored "%41" stays "%41": the path is decoded once, as it was encoded.
    EXPECT_EQ(get(urlOf(m_sItem + QStringLiteral("/50%41 #x.txt"))), QByteArray("odd name"));
    // Raw: exactly as stored.
    EXPECT_EQ(get(urlOf(m_sItem + QStringLiteral("/page.html"), QStringLiteral("rawfile=1"))),
              QByteArray("<html><body>p</body></html>"));
    // A missing HTML note gives the new-note page, a missing text note does not.
    const QString sNew = QString::fromUtf8(get(urlOf(m_sItem + QStringLiteral("/_~_~_notes.html"))));
    EXPECT_TRUE(sNew.contains(QStringLiteral("<body"))) << sNew.toStdString();
    tarnel_test::LogCapture xLog;
    EXPECT_TRUE(get(urlOf(m_sItem + QStringLiteral("/_~_~_notes.txt"))).isEmpty());
    EXPECT_TRUE(xLog.contains(QStringLiteral("QSF entry not found:")));
    EXPECT_TRUE(xLog.contains(QStringLiteral("localRedirect:")));
}

TEST_F(EntryPages, GalleryOfAFolder)
{
    // No images: the list page with one empty item.
    // Served as the program's page under the policy.
    const QString sList = QString::fromUtf8(get(urlOf(m_sItem)));
    EXPECT_TRUE(sList.startsWith(QStringLiteral("<meta http-equiv=\"Content-Security-Policy\"")))
        << sList.toStdString();
    EXPECT_EQ(
        CAppWebResource::withoutContentPolicy(sList),
        QStringLiteral(
            "<html><body><h3>Could not find the following image files</h3><ul><li></li></ul></body></html>"));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/a'b.png"), QByteArray(10, 'x')));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/empty.jpg"), QByteArray()));
    m_pDb->setHint(m_sItem + QStringLiteral("/a'b.png"), QStringLiteral("hint\twith|bars\\'"));
    const QString sPage = QString::fromUtf8(get(urlOf(m_sItem)));
    EXPECT_TRUE(sPage.contains(
        QStringLiteral("[{sFn: 'a\\'b.png', sHint: 'hint_with_bars\\\\\\'', nSize: 10, sSize: '10 Bytes'")))
        << sPage.toStdString();
    EXPECT_FALSE(sPage.contains(QStringLiteral("empty.jpg")));
    // Only empty images: their names, HTML-encoded, on the list page.
    QString sEmpty = CAppWebResource::composeImageGalleryHtml(m_pDb.get(), m_sItem + QStringLiteral("/none"));
    const QString sItem2 = makeItem(*m_pDb, QStringLiteral("item2"), QString());
    ASSERT_TRUE(putFile(*m_pDb, sItem2 + QStringLiteral("/a&b.png"), QByteArray()));
    sEmpty = CAppWebResource::composeImageGalleryHtml(m_pDb.get(), sItem2);
    EXPECT_TRUE(sEmpty.contains(QStringLiteral("<li>a&amp;b.png</li>"))) << sEmpty.toStdString();
    // A missing template: empty page, empty reply.
    g_xOpt.m_sAppPathScripts = m_xDir.filePath(QStringLiteral("noscripts"));
    tarnel_test::LogCapture xLog;
    EXPECT_TRUE(get(urlOf(m_sItem)).isEmpty());
    EXPECT_TRUE(xLog.contains(QStringLiteral("QSF entry not found:")));
}

// A comment of a stored image lands in a string of the gallery's script block: whatever
// it holds stays a string there, shown as text, and never ends the block or adds markup.
TEST_F(EntryPages, GalleryCommentsCannotLeaveTheScriptBlock)
{
    const QString vHints[] = {
        QStringLiteral("</script><script>window.bInjected = 1;</script><p id='x'>"),
        QStringLiteral("</SCRIPT ><img src=x onerror='window.bInjected=1'>"),
        QStringLiteral("<!--<script>window.bInjected = 1;//"),
        QStringLiteral("a & b > c ]]> \\u003c"),
    };
    const QRegularExpression reEnd(QStringLiteral("</script"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& sHint : vHints) {
        const QString sItem = makeItem(*m_pDb, QStringLiteral("g%1").arg(qHash(sHint)), QString());
        ASSERT_TRUE(putFile(*m_pDb, sItem + QStringLiteral("/pic.png"), imageBytes(8, 8)));
        m_pDb->setHint(sItem + QStringLiteral("/pic.png"), sHint);
        const QString sPage = CAppWebResource::withoutContentPolicy(QString::fromUtf8(get(urlOf(sItem))));
        // Only the template's own end of the block, no comment opened inside it.
        EXPECT_EQ(sPage.count(reEnd), 1) << sHint.toStdString();
        EXPECT_FALSE(sPage.contains(QLatin1String("<!--"))) << sHint.toStdString();

        // The page as a web view shows it: the script ran, nothing of the comment did.
        QWebPage xPage;
        xPage.setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());
        const QUrl xUrl = m_pDb->makeUrlForQsfFileToOpenInplace(sItem + QLatin1Char('/'));
        xPage.setProperty(QNetAccManEx::s_pszPropNavUrl, xUrl);
        QSignalSpy xLoaded(&xPage, &QWebPage::loadFinished);
        xPage.mainFrame()->load(xUrl);
        ASSERT_TRUE(xLoaded.wait(30000)) << sHint.toStdString();
        QWebFrame* pFrame = xPage.mainFrame();
        EXPECT_EQ(pFrame->evaluateJavaScript(QStringLiteral("typeof window.bInjected")).toString(),
                  QStringLiteral("undefined"))
            << sHint.toStdString();
        EXPECT_EQ(
            pFrame->evaluateJavaScript(QStringLiteral("document.querySelectorAll('.cell').length")).toInt(),
            1)
            << sHint.toStdString();
        EXPECT_EQ(
            pFrame->evaluateJavaScript(QStringLiteral("document.querySelector('.cell .name').textContent"))
                .toString(),
            sHint);
        EXPECT_EQ(pFrame
                      ->evaluateJavaScript(QStringLiteral(
                          "document.querySelectorAll('script:not([data-kvx-temp]), #x').length"))
                      .toInt(),
                  1)
            << sHint.toStdString();
    }
}

TEST_F(EntryPages, ImageConversion)
{
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/p.jpg"), imageBytes(400, 100, "JPG")));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/p.webp"), imageBytes(30, 20, "WEBP")));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/p.svg"),
                        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='10'><rect width='40' "
                        "height='10'/></svg>"));
    const struct
    {
        const char* pszName;
        const char* pszQuery;
        int nW, nH; // 0: not converted
    } vCases[] = {
        {"p.jpg", "width=200", 200, 50},
        {"p.jpg", "height=50", 200, 50},
        {"p.jpg", "width=200&height=100", 400, 100},
        {"p.jpg", "", 0, 0},
        {"p.webp", "", 30, 20},
        {"p.svg", "", 40, 10},
        {"p.jpg", "width=200&rawfile=1", 0, 0},
        {"p.jpg", "width=100000", 0, 0}, // refused: too large
    };
    for (const auto& c : vCases) {
        QString sMime;
        const QByteArray x = get(
            urlOf(m_sItem + QLatin1Char('/') + QLatin1String(c.pszName), QLatin1String(c.pszQuery)), &sMime);
        const QImage xImg = QImage::fromData(x);
        if (c.nW) {
            EXPECT_TRUE(x.startsWith("\x89PNG")) << c.pszName << "?" << c.pszQuery;
            EXPECT_EQ(xImg.size(), QSize(c.nW, c.nH)) << c.pszName << "?" << c.pszQuery;
            EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("png")));
        } else {
            EXPECT_FALSE(x.startsWith("\x89PNG")) << c.pszName << "?" << c.pszQuery;
            EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("jpg")));
        }
    }
}

TEST_F(EntryPages, LocalRedirectBesideTheDatabase)
{
    // The database's folder (often the home folder) grants nothing: a missing entry is not
    // read from beside the database file.
    writeBytes(m_xDir.filePath(QStringLiteral("beside.png")), imageBytes(100, 50));
    QString sMime;
    tarnel_test::LogCapture xRedirect;
    const QByteArray x =
        get(urlOf(m_sItem + QStringLiteral("/beside.png"), QStringLiteral("width=50&rawfile=1")), &sMime);
    EXPECT_TRUE(x.isEmpty());
    EXPECT_TRUE(xRedirect.contains(QStringLiteral("[Not found]")));
    // A path cannot climb out of the database's folder.
    QTemporaryDir xOther;
    writeBytes(xOther.filePath(QStringLiteral("secret.txt")), "secret");
    const QString sRel = QDir(m_xDir.path()).relativeFilePath(xOther.filePath(QStringLiteral("secret.txt")));
    EXPECT_TRUE(get(urlOf(m_sItem + QStringLiteral("/../../../") + sRel)).isEmpty());
    EXPECT_TRUE(get(urlOf(QStringLiteral("/") + sRel)).isEmpty());
}

TEST_F(EntryPages, PagesReadOnlyTheirOwnDatabase)
{
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/a.txt"), "mine"));
    _CDbPtr pOther = createDb(m_xDir.filePath(QStringLiteral("other.kvx")));
    ASSERT_TRUE(pOther);
    const QString sOtherItem = makeItem(*pOther, QStringLiteral("x"), QString());
    ASSERT_TRUE(putFile(*pOther, sOtherItem + QStringLiteral("/b.txt"), "theirs"));

    _CWebRequestContext xCtx;
    xCtx.m_bFromPage = true;
    xCtx.m_xPageUrl = urlOf(m_sItem + QStringLiteral("/_~_~_notes.html"));
    auto fetch = [&](const QUrl& xUrl) {
        QByteArray x;
        QString sMime;
        CAppWebResource::handleRequestOfQsfEntry(xUrl, x, sMime, xCtx);
        return x;
    };
    EXPECT_EQ(fetch(urlOf(m_sItem + QStringLiteral("/a.txt"))), QByteArray("mine"));
    EXPECT_TRUE(
        fetch(pOther->makeUrlForQsfFileToOpenInplace(sOtherItem + QStringLiteral("/b.txt"))).isEmpty());
    xCtx.m_xPageUrl = QUrl(QStringLiteral("kvx://appres?id=document-format-picker"));
    EXPECT_EQ(fetch(pOther->makeUrlForQsfFileToOpenInplace(sOtherItem + QStringLiteral("/b.txt"))),
              QByteArray("theirs"));
    // A token of no open database.
    tarnel_test::LogCapture xLog;
    EXPECT_TRUE(fetch(QUrl(QStringLiteral("kvx://123abc.dbptr/Viduruvid/data/x/a.txt"))).isEmpty());
    EXPECT_TRUE(xLog.contains(QStringLiteral("Invalid DB reference:")));
}

// Attachments that declare a huge picture (a 1.5 MB PNG declaring 20000x20000 took 3 GB) are
// not served to a page, by either road; ordinary images are.
TEST_F(EntryPages, ImagesPastThePixelLimitAreRefused)
{
    const auto bytes = [](const std::string& s) { return QByteArray(s.data(), int(s.size())); };
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/bomb.png"),
                        bytes(tarnel_test::pngDeclaring(20000, 20000))));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/bomb.bmp"),
                        bytes(tarnel_test::bmpDeclaring(12000, 12000))));
    ASSERT_TRUE(
        putFile(*m_pDb, m_sItem + QStringLiteral("/tall.png"), bytes(tarnel_test::pngDeclaring(10, 20000))));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/ok.png"), imageBytes(30, 20)));
    // The engine decodes a picture whatever its name: the same bytes under other names.
    for (const char* psz : {"/bomb.bin", "/bomb.txt", "/bomb.html"})
        ASSERT_TRUE(
            putFile(*m_pDb, m_sItem + QLatin1String(psz), bytes(tarnel_test::pngDeclaring(20000, 20000))));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/icon.dat"),
                        bytes(tarnel_test::icoHolding(tarnel_test::pngDeclaring(20000, 20000)))));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/note.txt"), "P6 is no picture"));
    QTemporaryDir xPageDir;
    writeBytes(xPageDir.filePath(QStringLiteral("bomb.png")), bytes(tarnel_test::pngDeclaring(20000, 20000)));
    const struct
    {
        const char* pszName;
        const char* pszQuery;
        bool bServed;
    } vCases[] = {
        {"bomb.png", "", false}, {"bomb.png", "rawfile=1", false}, {"bomb.png", "width=10", false},
        {"bomb.bmp", "", false}, {"tall.png", "", false},          {"ok.png", "", true},
        {"bomb.bin", "", false}, {"bomb.txt", "", false},          {"bomb.html", "", false},
        {"icon.dat", "", false}, {"note.txt", "", true},
    };
    for (const auto& c : vCases) {
        tarnel_test::LogCapture xLog;
        const QByteArray x =
            get(urlOf(m_sItem + QLatin1Char('/') + QLatin1String(c.pszName), QLatin1String(c.pszQuery)));
        EXPECT_EQ(!x.isEmpty(), c.bServed) << c.pszName << "?" << c.pszQuery;
        EXPECT_EQ(xLog.contains(QStringLiteral("Image refused, its declared size is past the limit:")),
                  !c.bServed)
            << c.pszName;
    }
    _CWebRequestContext xCtx;
    xCtx.m_bFromPage = true;
    xCtx.m_sPageFolder = xPageDir.path();
    QByteArray x;
    QString sMime;
    tarnel_test::LogCapture xLog;
    CAppWebResource::handleRequestOfLocalFile(
        QUrl::fromLocalFile(xPageDir.filePath(QStringLiteral("bomb.png"))), x, sMime, xCtx);
    EXPECT_TRUE(x.isEmpty());
    EXPECT_TRUE(xLog.contains(QStringLiteral("Image refused")));
    writeBytes(xPageDir.filePath(QStringLiteral("bomb.dat")), bytes(tarnel_test::pngDeclaring(20000, 20000)));
    CAppWebResource::handleRequestOfLocalFile(
        QUrl::fromLocalFile(xPageDir.filePath(QStringLiteral("bomb.dat"))), x, sMime, xCtx);
    EXPECT_TRUE(x.isEmpty());
}

// Pictures inlined as data URLs are checked by their header before the page gets them,
// however the URL is written; one past the limit becomes an empty picture, the rest of the
// page stays as it was.
TEST_F(EntryPages, InlinedPicturesPastThePixelLimitBecomeEmpty)
{
    const auto b64 = [](const std::string& s) {
        return QString::fromLatin1(QByteArray(s.data(), int(s.size())).toBase64());
    };
    const QString sBomb = b64(tarnel_test::pngDeclaring(20000, 20000));
    const QString sOk = QString::fromLatin1(imageBytes(3, 2).toBase64());
    QString sBroken = sBomb;
    sBroken.insert(12, QStringLiteral("\n  ")).insert(4, QStringLiteral("&#10;"));
    QString sEntities;
    for (const QChar c : QStringLiteral("data:image/png;base64,"))
        sEntities += QStringLiteral("&#%1;").arg(c.unicode());
    const QString sEmpty = QLatin1String(CAppWebResource::s_pszEmptyImageDataUrl);
    const struct
    {
        const char* pszName;
        QString sIn;
        QString sOut;
    } vCases[] = {
        {"img", "<img src='data:image/png;base64," + sBomb + "'>", "<img src='" + sEmpty + "'>"},
        {"any type", "<img src=\"data:application/octet-stream;base64," + sBomb + "\">",
         "<img src=\"" + sEmpty + "\">"},
        {"capitals, breaks", "<img src='DATA:image/PNG;BASE64," + sBroken + "'>",
         "<img src='" + sEmpty + "'>"},
        {"references", "<img src='" + sEntities + sBomb + "'>", "<img src='" + sEmpty + "'>"},
        {"named reference", "<img src='data&colon;image/png;base64," + sBomb + "'>",
         "<img src='" + sEmpty + "'>"},
        {"css escape", "<div style='background:url(d\\61 ta:image/png;base64," + sBomb + ")'>",
         "<div style='background:url(" + sEmpty + ")'>"},
        {"percent-encoded",
         "<img src='data:image/png," +
             QString::fromLatin1(QByteArray::fromBase64(sBomb.toLatin1()).toPercentEncoding()) + "'>",
         "<img src='" + sEmpty + "'>"},
        {"two in a srcset",
         "<img srcset='data:image/png;base64," + sOk + " 1x, data:image/png;base64," + sBomb + " 2x'>",
         "<img srcset='data:image/png;base64," + sOk + " 1x, " + sEmpty + " 2x'>"},
        {"within the limit", "<img src='data:image/png;base64," + sOk + "'>",
         "<img src='data:image/png;base64," + sOk + "'>"},
        {"no picture", "<a href='data:text/plain,hello'>data: x</a>",
         "<a href='data:text/plain,hello'>data: x</a>"},
    };
    for (const auto& c : vCases) {
        int nRefused = -1;
        EXPECT_EQ(CAppWebResource::withServableDataImages(c.sIn, &nRefused).toStdString(),
                  c.sOut.toStdString())
            << c.pszName;
        EXPECT_EQ(nRefused, c.sIn == c.sOut ? 0 : 1) << c.pszName;
    }
    // A served note and a rendered Markdown note get the check.
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/i.html"),
                        ("<p><img src='data:image/png;base64," + sBomb + "'></p>").toUtf8()));
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/i.md"),
                        ("![x](data:image/png;base64," + sBomb + ")\n").toUtf8()));
    for (const char* psz : {"/i.html", "/i.md"}) {
        const QString sPage = QString::fromUtf8(get(urlOf(m_sItem + QLatin1String(psz))));
        EXPECT_TRUE(sPage.contains(sEmpty)) << psz;
        EXPECT_FALSE(sPage.contains(sBomb.left(40))) << psz;
    }
}

// The main frame gets an HTML page only as the program renders it under the policy; any
// other type (XHTML, SVG, XML, unknown) comes as text, so no script of it runs. Below the
// main frame the types stay.
TEST_F(EntryPages, TheMainFrameGetsOtherTypesAsText)
{
    const QByteArray xScript =
        "<html xmlns='http://www.w3.org/1999/xhtml'><body><script>x()</script></body></html>";
    const struct
    {
        const char* pszName;
        bool bPage; // an HTML page under the policy
    } vCases[] = {
        {"a.xhtml", false}, {"a.xht", false},  {"a.svg", false}, {"a.bin", false},
        {"a.html", true},   {"a.qrich", true}, {"a.md", true},   {"a.xml", true}, // highlighted
    };
    const QString sText = g_xOpt.mimeTypeOf(QStringLiteral("txt"));
    for (const auto& c : vCases) {
        const QString sPath = m_sItem + QLatin1Char('/') + QLatin1String(c.pszName);
        ASSERT_TRUE(putFile(*m_pDb, sPath, xScript));
        _CWebRequestContext xCtx;
        xCtx.m_bFromPage = true;
        xCtx.m_xPageUrl = urlOf(sPath);
        xCtx.m_bMainDocument = true;
        QByteArray x;
        QString sMime;
        CAppWebResource::handleRequestOfQsfEntry(urlOf(sPath), x, sMime, xCtx);
        EXPECT_EQ(sMime == sText, !c.bPage) << c.pszName << " " << sMime.toStdString();
        EXPECT_EQ(x.contains("Content-Security-Policy"), c.bPage) << c.pszName;
        EXPECT_EQ(CAppWebResource::isServedUnderPolicy(sPath), c.bPage) << c.pszName;
        xCtx.m_bMainDocument = false;
        CAppWebResource::handleRequestOfQsfEntry(urlOf(sPath), x, sMime, xCtx);
        if (!c.bPage) {
            EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(_CLocalFile::extOf(sPath))) << c.pszName;
        }
    }
}

// A shortcut attachment names its target in the database, which may be someone else's: one
// naming ~/.ssh/id_rsa made any page of that database read the file. A page gets a target
// only where it could read the file itself; the program's own requests still get it.
TEST_F(EntryPages, AShortcutsTargetReachesAPageOnlyFromAnAllowedFolder)
{
    const QString sAllowed = m_xDir.filePath(QStringLiteral("allowed"));
    const QString sOutside = m_xDir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeBytes(sOutside + QStringLiteral("/id_rsa.txt"), "secret key"));
    ASSERT_TRUE(writeBytes(sOutside + QStringLiteral("/private.png"), imageBytes(20, 10)));
    ASSERT_TRUE(writeBytes(sAllowed + QStringLiteral("/mine.txt"), "my text"));
    ASSERT_TRUE(writeBytes(sAllowed + QStringLiteral("/mine.png"), imageBytes(30, 20)));
    g_xOpt.m_sAppPathNewFiles = sAllowed; // one of the folders a page may read
    const struct
    {
        const char* pszName;
        QString sTarget;
        QByteArray xToPage; // empty: refused to a page
    } vCases[] = {
        {"leak.txt", sOutside + QStringLiteral("/id_rsa.txt"), QByteArray()},
        {"climb.txt", sAllowed + QStringLiteral("/../outside/id_rsa.txt"), QByteArray()},
        {"mine.txt", sAllowed + QStringLiteral("/mine.txt"), "my text"},
    };
    // The note's page asks for its neighbours by name, as an <img> or a link of it would.
    const QUrl xNote = urlOf(m_sItem + QStringLiteral("/_~_~_notes.html"));
    _CWebRequestContext xPage;
    xPage.m_bFromPage = true;
    xPage.m_xPageUrl = xNote;
    for (const auto& c : vCases) {
        const QString sName = QLatin1String(c.pszName);
        ASSERT_GT(m_pDb->createFileShortcut(m_sItem + QLatin1Char('/') + sName, c.sTarget, false), 0);
        const QUrl xUrl = xNote.resolved(QUrl(sName));
        ASSERT_TRUE(xUrl.toString().contains(QLatin1String(".dbptr/"))) << xUrl.toString().toStdString();
        tarnel_test::LogCapture xLog;
        QByteArray x;
        QString sMime;
        CAppWebResource::handleRequestOfQsfEntry(xUrl, x, sMime, xPage);
        EXPECT_EQ(x, c.xToPage) << c.pszName;
        EXPECT_EQ(xLog.contains(QStringLiteral("Shortcut target refused to a page:")), c.xToPage.isEmpty())
            << c.pszName;
        // Without a page (the program's own request) the target is read as before.
        QFile xTarget(c.sTarget);
        ASSERT_TRUE(xTarget.open(QIODevice::ReadOnly));
        EXPECT_EQ(get(xUrl), xTarget.readAll()) << c.pszName;
    }

    // In a real page: the note shows the image it may show and not the other.
    ASSERT_GT(m_pDb->createFileShortcut(m_sItem + QStringLiteral("/private.png"),
                                        sOutside + QStringLiteral("/private.png"), false),
              0);
    ASSERT_GT(m_pDb->createFileShortcut(m_sItem + QStringLiteral("/mine.png"),
                                        sAllowed + QStringLiteral("/mine.png"), false),
              0);
    ASSERT_TRUE(putFile(*m_pDb, m_sItem + QStringLiteral("/_~_~_notes.html"),
                        "<html><body><img id='a' src='private.png'><img id='b' src='mine.png'>"
                        "<link rel='stylesheet' href='leak.txt'></body></html>"));
    const auto load = [](QWebPage& xWeb, const QUrl& xUrl) {
        xWeb.setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());
        xWeb.setProperty(QNetAccManEx::s_pszPropNavUrl, xUrl);
        QSignalSpy xLoaded(&xWeb, &QWebPage::loadFinished);
        xWeb.mainFrame()->load(xUrl);
        return xLoaded.wait(30000);
    };
    {
        tarnel_test::LogCapture xLog;
        QWebPage xWeb;
        ASSERT_TRUE(load(xWeb, xNote));
        QWebFrame* pFrame = xWeb.mainFrame();
        EXPECT_EQ(
            pFrame->evaluateJavaScript(QStringLiteral("document.getElementById('b').naturalWidth")).toInt(),
            30);
        EXPECT_EQ(
            pFrame->evaluateJavaScript(QStringLiteral("document.getElementById('a').naturalWidth")).toInt(),
            0);
        EXPECT_TRUE(xLog.contains(QStringLiteral("Shortcut target refused to a page:")));
    }

    // The gallery of the item: the allowed image is a cell; of the other the page gets
    // neither a cell nor its size.
    {
        QWebPage xWeb;
        const QUrl xGallery = m_pDb->makeUrlForQsfFileToOpenInplace(m_sItem + QLatin1Char('/'));
        ASSERT_TRUE(load(xWeb, xGallery));
        QWebFrame* pFrame = xWeb.mainFrame();
        EXPECT_EQ(
            pFrame->evaluateJavaScript(QStringLiteral("document.querySelectorAll('.cell').length")).toInt(),
            1);
        EXPECT_FALSE(pFrame->toHtml().contains(QLatin1String("private.png")));
        EXPECT_TRUE(pFrame->toHtml().contains(QLatin1String("mine.png")));
        // The program's own gallery still lists both.
        const QString sOwn = CAppWebResource::composeImageGalleryHtml(m_pDb.get(), m_sItem);
        EXPECT_TRUE(sOwn.contains(QLatin1String("private.png")) && sOwn.contains(QLatin1String("mine.png")));
    }
}
