// The HTML editor road in the view: each kind of file in the real web page, shortcuts to
// a local file and to a page of a local web server, the format picker and a new HTML
// note, the image gallery, saving from the page, and the status text.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/IniValues.h"
#include "core/LocalFile.h"
#include "core/QLibraryEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItems.h"
#include "model/QsfEntryEx.h"
#include "model/tests/DamagedFolderTable.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "testsupport/CraftedImages.h"
#include "testsupport/LogCapture.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/UrlRecorder.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTest>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>

#include <algorithm>
#include <vector>

using namespace dbview_test;

namespace {
QByteArray pngBytes()
{
    QImage xImg(8, 6, QImage::Format_RGB32);
    xImg.fill(Qt::red);
    QByteArray x;
    QBuffer xBuf(&x);
    xBuf.open(QIODevice::WriteOnly);
    xImg.save(&xBuf, "PNG");
    return x;
}

// Waits for the page of the HTML editor to finish loading and its scripts to be set up.
bool pageReady(QHtmlEditQwk* p)
{
    return QTest::qWaitFor([p] { return p->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000);
}

QString js(QHtmlEditQwk* p, const QString& sScript)
{
    return p->page()->mainFrame()->evaluateJavaScript(sScript).toString();
}
} // namespace

TEST_F(ViewTest, HtmlEditorShowsEachTypeAsItShould)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p id='p'>Hello</p></body></html>"));
    const QByteArray xPng = pngBytes();
    ASSERT_GE(m_pDb->importFileFromMem(item("B") + QStringLiteral("/it's.png"), xPng.constData(), xPng.size(),
                                       false),
              0);
    writeNote(item("C"), QStringLiteral("_~_~_notes.qrich"),
              QStringLiteral("<html><body>rich</body></html>"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    ASSERT_NE(pHtml, nullptr);
    EXPECT_EQ(pHtml->objectName(), QStringLiteral("HtmlEdit"));
    QSignalSpy xSpy(m_pView, &QDbView::docOpenedInplace);

    // The default HTML note: in place by its URL, editable, unmodified once loaded.
    ASSERT_TRUE(m_pView->openQsfFileInplace(item("A") + QStringLiteral("/_~_~_notes.html"), 0, QString()));
    EXPECT_EQ(xSpy.count(), 1);
    EXPECT_TRUE(m_pView->isHtmlEditorVisible());
    EXPECT_FALSE(m_pView->isPlainEditorVisible());
    ASSERT_TRUE(pageReady(pHtml));
    EXPECT_EQ(js(pHtml, QStringLiteral("document.getElementById('p').textContent")), QStringLiteral("Hello"));
    EXPECT_FALSE(pHtml->isReadonly());
    EXPECT_FALSE(pHtml->isDirty());
    EXPECT_EQ(m_pView->curDocFile(), item("A") + QStringLiteral("/_~_~_notes.html"));
    EXPECT_TRUE(m_pView->contentEditorStatsMsg().startsWith(QStringLiteral("Html Document (HtmlEdit 1x)  ")))
        << m_pView->contentEditorStatsMsg().toStdString();

    // An image: the centred image page, read-only, its URL kept whole inside the attribute.
    const QString sImage = item("B") + QStringLiteral("/it's.png");
    ASSERT_TRUE(m_pView->openQsfFileInplace(sImage, 0, QString()));
    ASSERT_TRUE(pageReady(pHtml));
    EXPECT_TRUE(pHtml->isReadonly());
    EXPECT_EQ(js(pHtml, QStringLiteral("document.images[0].getAttribute('src')")),
              m_pDb->makeUrlForQsfFileToOpenInplace(sImage).toString(QUrl::FullyEncoded));
    EXPECT_FALSE(pHtml->isDirty());

    // A rich note asked for in the HTML editor is not its default note: read-only while
    // attachments open for viewing.
    ASSERT_TRUE(m_pView->openQsfFileInplace(item("C") + QStringLiteral("/_~_~_notes.qrich"), 1, QString()));
    ASSERT_TRUE(pageReady(pHtml));
    EXPECT_TRUE(pHtml->isReadonly());
    EXPECT_TRUE(
        m_pView->contentEditorStatsMsg().startsWith(QStringLiteral("Rich Text Document (HtmlView 1x)")))
        << m_pView->contentEditorStatsMsg().toStdString();

    // A file of another type: asked first; No and a disabled question refuse.
    writeNote(item("C"), QStringLiteral("data.zz9"), QStringLiteral("x"));
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    EXPECT_FALSE(m_pView->openQsfFileInplace(item("C") + QStringLiteral("/data.zz9"), 1, QString()));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("integarted HTML editor")));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("data.zz9")));
    g_xOpt.m_bAppPromptOnOpenRandomFiles = false;
    EXPECT_FALSE(m_pView->openQsfFileInplace(item("C") + QStringLiteral("/data.zz9"), 1, QString()));
    g_xOpt.m_bAppPromptOnOpenRandomFiles = true;
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    ASSERT_EQ(xSpy.count(), 5);
    EXPECT_FALSE(xSpy.at(3).at(0).toBool());
    EXPECT_FALSE(xSpy.at(4).at(0).toBool());
}

TEST_F(ViewTest, ShortcutsToALocalFileAndToAWebPage)
{
    tarnel_test::TempDir xOut;
    ASSERT_TRUE(tarnel_test::writeFileBytes(xOut.file("local.html"),
                                            "<html><body><p id='p'>local</p></body></html>"));
    const QString sLocal = item("A") + QStringLiteral("/local.html");
    ASSERT_GE(m_pDb->createFileShortcut(sLocal, qs(xOut.file("local.html")), false), 0);
    const QString sWeb = item("A") + QStringLiteral("/web.url");
    const QString sUrl = QStringLiteral("http://127.0.0.1:9/page.html");
    ASSERT_GT(m_pDb->createShortcut(sWeb, sUrl), 0);
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();

    // The local target opens by its own URL.
    ASSERT_TRUE(m_pView->openQsfFileInplace(sLocal, 1, QString()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return js(pHtml, QStringLiteral("document.getElementById('p') ? 'y' : ''")) == QLatin1String("y");
        },
        30000));
    EXPECT_EQ(pHtml->url(), QUrl::fromLocalFile(qs(xOut.file("local.html"))));
    EXPECT_EQ(js(pHtml, QStringLiteral("document.getElementById('p').textContent")), QStringLiteral("local"));

    // The web address: only the HTML editor takes it, by its URL, read-only; the text
    // editors refuse.
    EXPECT_FALSE(m_pView->openQsfFileInplace(sWeb, 2, QString()));
    EXPECT_FALSE(m_pView->openQsfFileInplace(sWeb, 3, QString()));
    ASSERT_TRUE(m_pView->openQsfFileAuto(sWeb, QString()));
    EXPECT_TRUE(m_pView->isHtmlEditorVisible());
    EXPECT_TRUE(pHtml->isReadonly());
    EXPECT_EQ(m_pView->curDocFile(), sWeb);
}

TEST_F(ViewTest, FormatPickerAndANewHtmlNote)
{
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    const QString sKeep = g_xOpt.m_sContentDefContentType;
    g_xOpt.m_sContentDefContentType.clear();
    ASSERT_TRUE(m_pView->openDefNote(item("A")));
    EXPECT_TRUE(m_pView->isHtmlEditorVisible());
    EXPECT_EQ(m_pView->curContentEditor(), static_cast<_CEditInterface*>(pHtml));
    EXPECT_TRUE(pHtml->isReadonly());
    EXPECT_TRUE(m_pView->curDocFile().isEmpty());

    // "html": the new-note page for the item's future default note, editable, not stored.
    ASSERT_TRUE(m_pView->prepareForNewItemContent(item("B"), QStringLiteral("html")));
    ASSERT_TRUE(pageReady(pHtml));
    EXPECT_EQ(m_pView->curDocFile(), item("B") + QStringLiteral("/_~_~_notes.html"));
    EXPECT_FALSE(pHtml->isReadonly());
    EXPECT_FALSE(pHtml->isDirty());
    EXPECT_FALSE(m_pDb->exists(item("B") + QStringLiteral("/_~_~_notes.html")));
    g_xOpt.m_sContentDefContentType = sKeep;
}

// The first note of an item: each choice of the picker, clicked as the user clicks it, makes
// a note of that kind (the page is shown under the "file" scheme, the link names "kvx").
TEST_F(ViewTest, FormatPickerClicksMakeANoteOfEachKind)
{
    // The view tests run without the MIME table; the engine needs the picker page's type.
    const _CKeyValEntries xKeepMime = g_xOpt.m_xMimeTypeEntries;
    iniPut(g_xOpt.m_xMimeTypeEntries, QStringLiteral("html"), QStringLiteral("text/html"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    const QString sKeep = g_xOpt.m_sContentDefContentType;
    const struct
    {
        const char* pszItem;
        int nChoice; // HTML, RICH, PLAIN, MD
        const char* pszExt;
    } vCases[] = {{"A", 0, "html"}, {"B", 1, "qrich"}, {"C", 2, "txt"}, {"A", 3, "md"}};
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszExt);
        g_xOpt.m_sContentDefContentType.clear();
        ASSERT_TRUE(m_pView->setCurInfoItem(item(QLatin1String(c.pszItem)), QString(), true));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return js(pHtml, QStringLiteral("String(document.querySelectorAll('a.fmt').length)")) ==
                       QLatin1String("4");
            },
            30000));
        ASSERT_TRUE(m_pView->curDocFile().isEmpty());
        const QWebElement x =
            pHtml->page()->mainFrame()->findAllElements(QStringLiteral("a.fmt")).at(c.nChoice);
        QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, x.geometry().center());
        const QString sDoc =
            item(QLatin1String(c.pszItem)) + QLatin1Char('/') + g_xOpt.getDefNoteFn(QLatin1String(c.pszExt));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_pView->curDocFile() == sDoc; }, 5000))
            << m_pView->curDocFile().toStdString();
        _CEditInterface* E = m_pView->curContentEditor();
        ASSERT_NE(E, nullptr);
        EXPECT_TRUE(c.nChoice == 0 ? E->isHtmlEdit() : c.nChoice == 1 ? E->isRichEdit() : E->isPlainEdit());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !E->isReadonly(); }, 30000)); // once its page is ready
    }
    EXPECT_TRUE(g_xOpt.m_sContentDefContentType.isEmpty()); // "save as default" was not ticked
    g_xOpt.m_sContentDefContentType = sKeep;
    g_xOpt.m_xMimeTypeEntries = xKeepMime;
}

// The user types a line in a note being edited and presses Enter; a script of the page
// (one that somehow ran) clicks a file link and a web link and names a file as "the link
// at the cursor": nothing opens. Enter with the caret in a link is good for that link only;
// the user's right click on a link and "open link" still open it, and the command opens
// nothing the page named.
TEST_F(ViewTest, AnEnterFollowsOnlyTheLinkAtTheCaret)
{
    UrlRecorder xUrls({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")});
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p><a id='f' href='file:///etc/passwd'>file</a> "
                             "<a id='w' href='http://127.0.0.1:9/web'>web</a></p><p id='t'>type here</p>"
                             "<p><a id='u' href='http://127.0.0.1:9/user'>user link</a></p></body></html>"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(pageReady(pHtml));
    ASSERT_FALSE(pHtml->isReadonly());
    js(pHtml, QStringLiteral("document.addEventListener('keydown', function (e) {"
                             " if (e.keyCode !== 13) return;"
                             " kvx.setProperty('sLinkInContext', 'file:///etc/passwd');"
                             " kvx.setProperty('sLinkInSelection', 'file:///etc/passwd');"
                             " (window.g_vClick || ['f', 'w']).forEach(function (s) {"
                             "  document.getElementById(s).click(); }); }, true);"));
    const auto centreOf = [&](const char* pszId) {
        return pHtml->page()->mainFrame()->findFirstElement(QLatin1String(pszId)).geometry().center();
    };
    QSignalSpy xLinks(pHtml->page(), &QWebPage::linkClicked);
    tarnel_test::LogCapture xLog;
    pHtml->activateWindow();
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, centreOf("#t"));
    QTest::keyClicks(pHtml, QStringLiteral("Hello"));
    QTest::keyClick(pHtml, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return xLinks.count() == 2; }, 5000));
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty()) << xUrls.m_vUrls.value(0).toString().toStdString();
    // Refused by the gesture check itself, before anything else looks at the link.
    EXPECT_EQ(xLog.count(QStringLiteral("Link ignored without the user's click or key:")), 2);
    // The command "open link" at the cursor reads the page itself: no link there.
    EXPECT_TRUE(pHtml->getCurrentHyperlink(true).isEmpty());
    m_pView->execCommand(27);
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty()) << xUrls.m_vUrls.value(0).toString().toStdString();

    // The caret in the link, Enter: that link, and only it, counts.
    js(pHtml, QStringLiteral("window.g_vClick = ['u'];"
                             "(function(){var r=document.createRange();"
                             "r.setStart(document.getElementById('u').firstChild,4);"
                             "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    QTest::keyClick(pHtml, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xUrls.m_vUrls.size() == 1; }, 5000));
    EXPECT_EQ(xUrls.m_vUrls.value(0), QUrl(QStringLiteral("http://127.0.0.1:9/user")));

    // The user's right click on the web link and "open link" from the menu.
    pHtml->setReadonly(true);
    js(pHtml, QStringLiteral("getSelection().removeAllRanges(); window.g_vClick = [];"));
    auto xConn = QObject::connect(m_pView, &QDbView::editContextMenu, m_pView,
                                  [&](QPoint, _CContextMenuData) { m_pView->execCommand(27); });
    const QPoint ptWeb = centreOf("#w");
    QContextMenuEvent xMenu(QContextMenuEvent::Mouse, ptWeb, pHtml->mapToGlobal(ptWeb));
    QApplication::sendEvent(pHtml, &xMenu);
    QObject::disconnect(xConn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xUrls.m_vUrls.size() == 2; }, 5000));
    EXPECT_EQ(xUrls.m_vUrls.value(1), QUrl(QStringLiteral("http://127.0.0.1:9/web")));
}

// The same command link in a stored note is refused even when the user clicks it; and a
// link the page clicks by itself (a script, a frame) is not followed at all.
TEST_F(ViewTest, CommandAndScriptLinksOfANoteAreNotFollowed)
{
    UrlRecorder xUrls({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")});
    writeNote(
        item("A"), QStringLiteral("_~_~_notes.html"),
        QStringLiteral(
            "<html><body><p><a id='c' href='kvx://internal-command?cmd=newnote&amp;ext=qrich&amp;def=1'>"
            "new</a></p><p><a id='w' href='http://127.0.0.1:9/web'>web</a></p></body></html>"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    const QString sKeep = g_xOpt.m_sContentDefContentType;
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(pageReady(pHtml));
    pHtml->setReadonly(true); // links are followed from a page being viewed
    const QString sNote = m_pView->curDocFile();
    const auto centreOf = [&](const char* pszId) {
        return pHtml->page()->mainFrame()->findFirstElement(QLatin1String(pszId)).geometry().center();
    };
    QSignalSpy xLinks(pHtml->page(), &QWebPage::linkClicked);
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, centreOf("#c"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xLinks.count() == 1; }, 5000));
    EXPECT_EQ(m_pView->curDocFile(), sNote);
    EXPECT_EQ(g_xOpt.m_sContentDefContentType, sKeep);

    // A script's click right after the user's (whose click went to the first link): the page
    // reports the link, the view does not open it.
    tarnel_test::LogCapture xLog;
    js(pHtml, QStringLiteral("document.getElementById('w').click();"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xLinks.count() == 2; }, 5000));
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty());
    // A click elsewhere, then the script's: one click is good for one link only if it made it.
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, QPoint(pHtml->width() - 5, pHtml->height() - 5));
    js(pHtml, QStringLiteral("setTimeout(function(){document.getElementById('w').click();}, 0);"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xLinks.count() == 3; }, 5000));
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty());
    EXPECT_EQ(xLog.count(QStringLiteral("Link ignored without the user's click or key:")), 2);
    // The user's own click opens it.
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, centreOf("#w"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return xUrls.m_vUrls.size() == 1; }, 5000));
    EXPECT_EQ(xUrls.m_vUrls.value(0), QUrl(QStringLiteral("http://127.0.0.1:9/web")));
}

// A received note's links, clicked by the user while viewing: a local file (a full-page
// link turns any click on the note into one), a file named through the database's
// variables, a network share, another program's scheme, or a shortcut attachment's target
// goes to the system only after the question that shows where it leads, asked at each
// click; "no" opens nothing and reports no failure. Web and mail links go as before, but a
// mail link naming a file to attach is asked for too. A bare name is the item's own
// attachment (also through the "open link" command, which reads the name as written), never
// a web host, and goes to its outside program only after the same question, which names the
// file and its type.
TEST_F(ViewTest, ANotesLinkAsksBeforeALocalFileOrAnotherSchemeGoesOut)
{
    UrlRecorder xUrls({"http", "https", "mailto", "file", "smb", "sftp", "x-desktop-handler"});
    const QString sFolder = qs(m_xDir.path());
    ASSERT_TRUE(m_pDb->setRelaPathVar(QStringLiteral("MYDOCS"), sFolder, QString()));
    ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("target.txt"), "target"));
    ASSERT_GE(m_pDb->createFileShortcut(item("B") + QStringLiteral("/share.lnk"),
                                        qs(m_xDir.file("target.txt")), false),
              0);
    ASSERT_GE(m_pDb->importFileFromMem(item("B") + QStringLiteral("/evil.sh"), "echo", 4, false), 0);
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><a href='file:///etc/passwd' style='position:fixed;left:0;top:0;"
                             "width:100%;height:100%;display:block'></a><p id='t'>Just a note</p>"
                             "</body></html>"));
    writeNote(item("B"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p><a id='v' href='file:///${MYDOCS}/x.sh'>v</a></p>"
                             "<p><a id='s' href='smb://host/share/x.doc'>s</a></p>"
                             "<p><a id='f' href='sftp://host/x'>f</a></p>"
                             "<p><a id='h' href='x-desktop-handler:run?x=1'>h</a></p>"
                             "<p><a id='k' href='share.lnk'>k</a></p>"
                             "<p><a id='w' href='https://127.0.0.1:9/w'>w</a></p>"
                             "<p><a id='m' href='mailto:a@example.org'>m</a></p>"
                             "<p><a id='a' href='mailto:a@example.org?Attachment=/etc/passwd'>a</a></p>"
                             "<p><a id='e' href='evil.sh'>e</a></p></body></html>"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    const auto centreOf = [&](const char* pszId) {
        return pHtml->page()->mainFrame()->findFirstElement(QLatin1String(pszId)).geometry().center();
    };
    _CUiResponder::_CScope xScope;
    const auto shown = [] { return _CUiResponder::shown().size(); };

    // One click anywhere on the first note: asked, "no" opens nothing, "yes" opens it.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(pageReady(pHtml));
    pHtml->setReadonly(true);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, centreOf("#t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == 1; }, 5000));
    EXPECT_TRUE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("-> /etc/passwd")))
        << _CUiResponder::shown().at(0).text().toStdString();
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, centreOf("#t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xUrls.m_vUrls.size() == 1; }, 5000));
    EXPECT_EQ(xUrls.m_vUrls.at(0), QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(shown(), 2);

    // Each link of the second note, answered "no" where asked.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    ASSERT_TRUE(pageReady(pHtml));
    pHtml->setReadonly(true);
    const struct
    {
        const char* pszId;
        QString sTarget; // the question's target line; empty: not asked
        QString sOpened; // the URL handed to the system, or the plug-in run
    } vCases[] = {
        {"#v", QStringLiteral("-> ") + sFolder + QStringLiteral("/x.sh"), QString()},
        {"#s", QStringLiteral("smb://host/share/x.doc"), QString()},
        {"#f", QStringLiteral("sftp://host/x"), QString()},
        {"#h", QStringLiteral("x-desktop-handler:run?x=1"), QString()},
        {"#k", QStringLiteral("-> ") + qs(m_xDir.file("target.txt")), QString()},
        {"#w", QString(), QStringLiteral("https://127.0.0.1:9/w")},
        {"#m", QString(), QStringLiteral("mailto:a@example.org")},
        {"#a", QStringLiteral("mailto:a@example.org?Attachment=/etc/passwd"), QString()},
        {"#e", QStringLiteral("evil.sh"), QString()},
    };
    for (const auto& c : vCases) {
        xUrls.m_vUrls.clear();
        m_pWnd->m_vPluginRuns.clear();
        const int n = shown();
        if (!c.sTarget.isEmpty())
            _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
        QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, centreOf(c.pszId));
        if (c.sTarget.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return xUrls.m_vUrls.size() + m_pWnd->m_vPluginRuns.size() == 1; }, 5000))
                << c.pszId;
            EXPECT_EQ(xUrls.m_vUrls.isEmpty() ? m_pWnd->m_vPluginRuns.at(0) : xUrls.m_vUrls.at(0).toString(),
                      c.sOpened)
                << c.pszId;
            EXPECT_EQ(shown(), n) << c.pszId;
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == n + 1; }, 5000)) << c.pszId;
            EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(c.sTarget))
                << c.pszId << ": " << _CUiResponder::shown().back().text().toStdString();
            EXPECT_TRUE(xUrls.m_vUrls.isEmpty()) << c.pszId;
            EXPECT_TRUE(m_pWnd->m_vPluginRuns.isEmpty()) << c.pszId;
        }
    }
    // The shortcut's target after "yes": the plug-in opens it.
    m_pWnd->m_vPluginRuns.clear();
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, centreOf("#k"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pWnd->m_vPluginRuns.size() == 1; }, 5000));
    EXPECT_EQ(m_pWnd->m_vPluginRuns.at(0),
              QStringLiteral("p.OpenExternally ") + item("B") + QStringLiteral("/share.lnk"));

    // Editing, the caret in the bare name, "open link": the item's attachment again.
    pHtml->setReadonly(false);
    m_pWnd->m_vPluginRuns.clear();
    xUrls.m_vUrls.clear();
    js(pHtml, QStringLiteral("(function(){var r=document.createRange();"
                             "r.setStart(document.getElementById('e').firstChild,0);"
                             "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    ASSERT_EQ(pHtml->getCurrentHyperlink(true), QStringLiteral("evil.sh"));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    m_pView->execCommand(27);
    EXPECT_EQ(m_pWnd->m_vPluginRuns,
              QStringList{QStringLiteral("p.OpenExternally ") + item("B") + QStringLiteral("/evil.sh")});
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(
        QStringLiteral("Type: shell script (application/x-shellscript)")))
        << _CUiResponder::shown().back().text().toStdString();
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty());
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A received note's mail links, clicked by the user. Mail programs split a link at "?",
// "&" and ";", skip "amp;", read past "#", decode it, and attach the local file a key
// "attach" names: every link that names one in any of these forms is asked for ("no" hands
// nothing over), and what the mail program gets is the address and the query items the
// check saw (no fragment, no separator inside a key or a value). Ordinary mail links go as
// they are written.
TEST_F(ViewTest, WhatGoesToTheMailProgramIsWhatWasChecked)
{
    UrlRecorder xUrls({"mailto", "http", "https", "file"});
    const struct
    {
        const char* pszLink;
        const char* pszOut; // what the mail program gets; null: asked, answered "no"
    } vCases[] = {
        {"mailto:a@example.org?subject=x#&attach=/etc/passwd", "mailto:a@example.org?subject=x"},
        {"mailto:a@example.org?subject=x#attach=/etc/passwd", "mailto:a@example.org?subject=x"},
        {"mailto:a@example.org?subject=x&amp;attach=/etc/passwd", nullptr},
        {"mailto:a@example.org?subject=x;attach=/etc/passwd", nullptr},
        {"mailto:a@example.org??attach=/etc/passwd", nullptr},
        {"mailto:a@example.org?body=x&+attach=/etc/passwd", nullptr},
        {"mailto:a@example.org?body=x& attach=/etc/passwd", nullptr},
        {"mailto:a@example.org?Attachment=/etc/passwd", nullptr},
        {"mailto:a@example.org?subject=x&ATTACH=%2Fetc%2Fpasswd", nullptr},
        {"mailto:a@example.org?subject=x&att%61ch=/etc/passwd", nullptr},
        {"mailto:a@example.org?subject=x&att%2561ch=/etc/passwd", nullptr},
        {"mailto:a@example.org%3Fattach=/etc/passwd", nullptr},
        {"mailto:a@example.org;attach=/etc/passwd", nullptr},
        {"mailto:a@example.org&attach=/etc/passwd", nullptr},
        {"mailto:a@example.org", "mailto:a@example.org"},
        {"mailto:a@example.org,b@example.org?cc=c@example.org&subject=A+B",
         "mailto:a@example.org,b@example.org?cc=c@example.org&subject=A+B"},
        {"mailto:a@example.org?subject=Hello%20there&body=Line%201%0D%0ALine%202%20%E2%82%AC",
         "mailto:a@example.org?subject=Hello%20there&body=Line%201%0D%0ALine%202%20%E2%82%AC"},
        {"mailto:?to=a@example.org&subject=x", "mailto:?to=a@example.org&subject=x"},
    };
    QString sHtml = QStringLiteral("<html><body>");
    int i = 0;
    for (const auto& c : vCases)
        sHtml += QStringLiteral("<p><a id='m%1' href=\"%2\">mail %1</a></p>")
                     .arg(i++)
                     .arg(QString::fromLatin1(c.pszLink).toHtmlEscaped());
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"), sHtml + QStringLiteral("</body></html>"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(pageReady(pHtml));
    pHtml->setReadonly(true);
    _CUiResponder::_CScope xScope;
    i = 0;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszLink);
        QWebElement e = pHtml->page()->mainFrame()->findFirstElement(QStringLiteral("#m%1").arg(i++));
        e.evaluateJavaScript(QStringLiteral("this.scrollIntoView()"));
        ASSERT_FALSE(e.geometry().isEmpty());
        xUrls.m_vUrls.clear();
        const int nShown = _CUiResponder::shown().size();
        if (!c.pszOut)
            _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
        const QPoint pt = e.geometry().center() - pHtml->page()->mainFrame()->scrollPosition();
        QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, pt);
        if (c.pszOut) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !xUrls.m_vUrls.isEmpty(); }, 5000));
            EXPECT_EQ(xUrls.m_vUrls.at(0).toEncoded().toStdString(), c.pszOut);
            EXPECT_EQ(_CUiResponder::shown().size(), nShown);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return _CUiResponder::shown().size() == nShown + 1; }, 5000));
            EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("Proceed?")));
            EXPECT_TRUE(xUrls.m_vUrls.isEmpty()) << xUrls.m_vUrls.value(0).toString().toStdString();
        }
    }
    // Said "yes" to, the link goes out as it was checked: the separator stays in the value.
    QWebElement e = pHtml->page()->mainFrame()->findFirstElement(QStringLiteral("#m3"));
    e.evaluateJavaScript(QStringLiteral("this.scrollIntoView()"));
    xUrls.m_vUrls.clear();
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier,
                      e.geometry().center() - pHtml->page()->mainFrame()->scrollPosition());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !xUrls.m_vUrls.isEmpty(); }, 5000));
    EXPECT_EQ(xUrls.m_vUrls.at(0).toEncoded().toStdString(),
              "mailto:a@example.org?subject=x%3Battach%3D/etc/passwd");
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A received RTF note holds a picture declaring 20000 x 20000 pixels and two fields, a
// script link and a local file link. Rendered in the HTML editor and converted in the rich
// editor alike, the picture is never decoded (the empty picture in the page, a missing one
// in the rich text), the script field is no link, and the file link goes out only after
// the question, answered "no" here.
TEST_F(ViewTest, AReceivedRtfNotesPictureAndFieldsStayHarmless)
{
    UrlRecorder xUrls({"http", "https", "file", "javascript"});
    const std::string sBomb = tarnel_test::pngDeclaring(20000, 20000);
    const QByteArray xHex = QByteArray(sBomb.data(), int(sBomb.size())).toHex();
    const QByteArray xRtf =
        "{\\rtf1\\ansi {\\pict\\pngblip " + xHex +
        "}\\par {\\field{\\*\\fldinst{HYPERLINK \"javascript:alert(1)\"}}{\\fldrslt scripted}}"
        "\\par {\\field{\\*\\fldinst{HYPERLINK \"file:///etc/passwd\"}}{\\fldrslt passwd}}\\par}";
    ASSERT_GE(m_pDb->importFileFromMem(item("A") + QStringLiteral("/_~_~_notes.rtf"), xRtf.constData(),
                                       xRtf.size(), false),
              0);
    makeView();
    _CUiResponder::_CScope xScope;
    const QString sNote = item("A") + QStringLiteral("/_~_~_notes.rtf");
    // The rendered page goes out as HTML (the program reads the type from its table).
    const _CKeyValEntries xKeepMime = g_xOpt.m_xMimeTypeEntries;
    iniPut(g_xOpt.m_xMimeTypeEntries, QStringLiteral("html"), QStringLiteral("text/html"));
    const auto xRestore = qScopeGuard([&] { g_xOpt.m_xMimeTypeEntries = xKeepMime; });

    // The HTML editor renders it.
    ASSERT_TRUE(m_pView->openQsfFileInplace(sNote, 1, QString()));
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    ASSERT_TRUE(pageReady(pHtml));
    ASSERT_TRUE(pHtml->isReadonly());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return js(pHtml, QStringLiteral("document.images[0].complete")) == "true"; }));
    EXPECT_EQ(js(pHtml, QStringLiteral("document.images[0].naturalWidth")), QStringLiteral("1"));
    EXPECT_EQ(js(pHtml, QStringLiteral("document.querySelectorAll('a[href]').length")), QStringLiteral("1"));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    const QPoint ptLink =
        pHtml->page()->mainFrame()->findFirstElement(QStringLiteral("a[href]")).geometry().center();
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, ptLink);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _CUiResponder::shown().size() == 1; }, 5000));
    EXPECT_TRUE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("-> /etc/passwd")));

    // The rich editor converts it.
    ASSERT_TRUE(m_pView->openQsfFileInplace(sNote, 2, QString()));
    QRichTextEditEx* pRich = m_pView->richEdit();
    QTextDocument* pDoc = pRich->document();
    pDoc->documentLayout()->blockBoundingRect(pDoc->lastBlock());
    int nImages = 0, nAnchors = 0;
    QTextCursor xPasswd;
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                ++nImages;
                EXPECT_TRUE(qvariant_cast<QPixmap>(
                                pDoc->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())))
                                .isNull());
            }
            if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                ++nAnchors;
                EXPECT_EQ(f.anchorHref(), QStringLiteral("file:///etc/passwd"));
                xPasswd = QTextCursor(pDoc);
                xPasswd.setPosition(it.fragment().position() + 1);
            }
        }
    EXPECT_EQ(nImages, 1);
    ASSERT_EQ(nAnchors, 1);
    pRich->setTextCursor(xPasswd);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    QTest::mouseClick(pRich->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pRich->cursorRect(xPasswd).center() + QPoint(2, 0));
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(_CUiResponder::shown().at(1).vLines.contains(QStringLiteral("-> /etc/passwd")));
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty());
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(ViewTest, ImageGalleryForAnItemOfImagesOnly)
{
    const QByteArray xPng = pngBytes();
    for (const char* psz : {"/one.png", "/two.png"})
        ASSERT_GE(
            m_pDb->importFileFromMem(item("A") + QLatin1String(psz), xPng.constData(), xPng.size(), false),
            0);
    ASSERT_GE(m_pDb->importFileFromMem(item("B") + QStringLiteral("/one.png"), xPng.constData(), xPng.size(),
                                       false),
              0);
    writeNote(item("B"), QStringLiteral("plan.txt"), QStringLiteral("plan"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();

    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    EXPECT_TRUE(m_pView->isHtmlEditorVisible());
    EXPECT_EQ(m_pView->curDocPath(), item("A") + QLatin1Char('/'));
    EXPECT_TRUE(m_pView->curDocName().isEmpty());
    EXPECT_TRUE(pHtml->isReadonly());
    EXPECT_EQ(m_pView->contentEditorStatsMsg(), QStringLiteral("Image gallery"));
    EXPECT_FALSE(m_pView->isRelationPaneVisible());

    // An image beside a text file: the text is the preferred document; the gallery only on request.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    EXPECT_TRUE(m_pView->isPlainEditorVisible());
    EXPECT_EQ(m_pView->curDocName(), QStringLiteral("plan.txt"));
    EXPECT_FALSE(m_pView->openImageGallery(item("B"), true));
    EXPECT_TRUE(m_pView->openImageGallery(item("B"), false));
    EXPECT_FALSE(m_pView->openImageGallery(item("C"), false));
}

TEST_F(ViewTest, SavingFromTheHtmlEditor)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p id='p'>Hello</p></body></html>"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(pageReady(pHtml));
    pHtml->setFocus();
    js(pHtml,
       QStringLiteral(
           "(function(){var r=document.createRange();r.selectNodeContents(document.getElementById('p'));"
           "r.collapse(false);var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    ASSERT_TRUE(pHtml->insertPlainText(QStringLiteral(" world")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->isDirty(); }));
    EXPECT_TRUE(m_pView->isDirty());
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    EXPECT_FALSE(pHtml->isDirty());
    EXPECT_FALSE(pHtml->canUndo());
    const QByteArray x = stored(*m_pDb, item("A") + QStringLiteral("/_~_~_notes.html"));
    EXPECT_TRUE(x.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(x.contains("Hello world")) << x.toStdString();
}

// A long session of typing into a note and saving it grew the program's memory with every
// save: each save fetched and decoded every picture of the note again (the copy it writes
// out was made in the page's own document), and the engine's own record of the typing run,
// which nothing undoes by, took in every key of the session. A save now fetches nothing, the
// letters typed after it start a step of the engine's own, and a format chosen at the caret
// before the save still holds for them; the page's undo works as before.
TEST_F(ViewTest, TypingAndSavingANoteWithAPictureKeepsNoRecordOfEarlierSaves)
{
    const QByteArray xPng = pngBytes();
    for (const char* psz : {"/pic.png", "/mark.png"})
        ASSERT_GE(
            m_pDb->importFileFromMem(item("A") + QLatin1String(psz), xPng.constData(), xPng.size(), false),
            0);
    writeNote(
        item("A"), QStringLiteral("_~_~_notes.html"),
        QStringLiteral("<html><body><p id='p'>Hello</p><p><img id='i' src='pic.png'></p></body></html>"));
    // The engine keeps nothing it loaded once no page holds it, as the program's start-up
    // sets it (so every picture a save asks for is fetched).
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(pageReady(pHtml));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return js(pHtml, QStringLiteral("document.getElementById('i').naturalWidth")) == "8"; }));
    const auto fnFetches = [&](const char* pszName) {
        return xLog.containing(QStringLiteral("requestUri:")).filter(QLatin1String(pszName)).size();
    };
    ASSERT_EQ(fnFetches("pic.png"), 1);
    QUndoStack* pEngineUndo = pHtml->page()->undoStack();
    ASSERT_TRUE(pEngineUndo);

    // Into the text after "Hello", as a click there puts the caret.
    const QRect rText = pHtml->page()->mainFrame()->findFirstElement(QStringLiteral("#p")).geometry();
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, QPoint(rText.right() - 1, rText.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->hasFocus(); }));
    for (const char* psz : {" one", " two", " three"}) {
        SCOPED_TRACE(psz);
        QTest::keyClicks(pHtml, QLatin1String(psz));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->isDirty(); }));
        EXPECT_EQ(pEngineUndo->count(), 1) << "the letters since the save are a step of their own";
        ASSERT_TRUE(m_pView->saveCurrentChanges());
        EXPECT_EQ(pEngineUndo->count(), 0);
    }
    EXPECT_TRUE(
        stored(*m_pDb, item("A") + QStringLiteral("/_~_~_notes.html")).contains("Hello one two three"));
    // Another picture fetched now comes after any the saves asked for.
    js(pHtml, QStringLiteral("new Image().src = 'mark.png';"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fnFetches("mark.png") == 1; }));
    EXPECT_EQ(fnFetches("pic.png"), 1) << "the saves fetched the picture again";

    // Bold chosen at the caret, then a save: the next letter is bold. Of the steps made
    // between two saves, the engine keeps the newest.
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, QPoint(rText.left() + 1, rText.center().y()));
    QTest::keyClicks(pHtml, QStringLiteral("A"));
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, QPoint(rText.right() - 1, rText.center().y()));
    QTest::keyClicks(pHtml, QStringLiteral(" x"));
    EXPECT_EQ(pEngineUndo->count(), 1);
    pHtml->toggleBold();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->isBold(); }));
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    QCoreApplication::processEvents();
    EXPECT_FALSE(pHtml->isDirty()) << "choosing the format again is no change of the note";
    QTest::keyClicks(pHtml, QStringLiteral("y"));
    const QString sLast = js(pHtml, QStringLiteral("var n = document.getElementById('p').lastChild; "
                                                   "n.textContent + ' ' + getComputedStyle(n).fontWeight"));
    EXPECT_TRUE(sLast == QLatin1String("y bold") || sLast == QLatin1String("y 700")) << sLast.toStdString();

    // The page's undo takes back what was typed since the last save, and no more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->canUndo(); }));
    pHtml->_undo();
    EXPECT_EQ(js(pHtml, QStringLiteral("document.getElementById('p').textContent")),
              QStringLiteral("AHello one two three x"));
    EXPECT_FALSE(pHtml->canUndo());
}

// A script in the Markdown view called the bridge's notifyDomDirty(true); when the user went
// on to another item, the program stored the view's rendered text over "_~_~_notes.md". Now
// the call changes nothing while the page is viewed, and no view of a document is stored
// over it by any road to a dirty editor: Markdown, RTF and source code shown in the HTML
// editor, RTF in the rich-text editor. The stored files stay as they were.
TEST_F(ViewTest, AViewIsNeverSavedOverItsSource)
{
    const QString sMd =
        QStringLiteral("# Title\n\nSome *marked* text with `code` and [a link](http://e.org).\n");
    writeNote(item("A"), QStringLiteral("_~_~_notes.md"), sMd);
    writeNote(item("B"), QStringLiteral("_~_~_notes.rtf"), QStringLiteral("{\\rtf1\\ansi Hello {\\b RTF}}"));
    writeNote(item("B"), QStringLiteral("main.cpp"), QStringLiteral("int main() { return 0; }\n"));
    writeNote(item("C"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p>c</p></body></html>"));
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    const auto fnClick = [this](const QString& sItem) {
        QDbOutlineView* pTree = m_pView->outlineView();
        QTreeWidgetItem* p = pTree->itemOf(sItem + QLatin1Char('/'), true);
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pTree->visualItemRect(p).center());
    };
    const QStringList vFiles{item("A") + QStringLiteral("/_~_~_notes.md"),
                             item("B") + QStringLiteral("/_~_~_notes.rtf"),
                             item("B") + QStringLiteral("/main.cpp")};
    QList<QByteArray> vBefore;
    for (const QString& s : vFiles)
        vBefore << stored(*m_pDb, s);

    // As it was met: the page's script, then the user leaves the item.
    fnClick(item("A"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->curDocFile() == vFiles[0]; }, 10000));
    ASSERT_TRUE(pageReady(pHtml));
    ASSERT_TRUE(pHtml->isReadonly());
    pHtml->jsEval(QStringLiteral("kvx.notifyDomDirty(true); kvx.setProperty('bDomDirty', true);"
                                 "kvx.setProperty('bDomEmpty', true); kvx.notifyDomEmpty(true);"));
    EXPECT_FALSE(pHtml->isDirty());
    EXPECT_FALSE(m_pView->isDirty());
    fnClick(item("C"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_pView->curDocFile().endsWith(QStringLiteral("_~_~_notes.html")); }, 10000));

    // Any other road to a dirty view: still nothing is stored.
    const struct
    {
        int nFile;
        int nKind;
    } vViews[] = {{0, 1}, {1, 1}, {2, 1}, {1, 2}};
    for (const auto& v : vViews) {
        SCOPED_TRACE(vFiles[v.nFile].toStdString() + " in editor " + std::to_string(v.nKind));
        const QString sItem = _CLocalFile::dirOf(vFiles[v.nFile]);
        fnClick(sItem);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->curDocFile().startsWith(sItem); }, 10000));
        ASSERT_TRUE(m_pView->openQsfFileInplace(vFiles[v.nFile], v.nKind, QString()));
        if (v.nKind == 1)
            ASSERT_TRUE(pageReady(pHtml));
        _CEditInterface* pEdit = m_pView->curContentEditor();
        ASSERT_NE(pEdit, nullptr);
        pEdit->setDirty(true);
        fnClick(item("C"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_pView->curDocFile().endsWith(QStringLiteral("_~_~_notes.html")); }, 10000));
        EXPECT_FALSE(pEdit->isDirty());
    }
    ASSERT_TRUE(m_pView->commitChanges());
    for (int i = 0; i < vFiles.size(); ++i)
        EXPECT_EQ(stored(*m_pDb, vFiles[i]), vBefore[i]) << vFiles[i].toStdString();
}

// The editors show a shortcut's local target by the target's own type. A shortcut named as
// an HTML note that leads to a Markdown file shows the Markdown rendered: the edit command
// made that view editable (the name said HTML), and what the user typed was then dropped
// without a word when the view was left. Now the command refuses, naming the target, and no
// road to a dirty editor stores the view over the target. One whose target is HTML, whatever
// its own name, is edited and stored as before.
TEST_F(ViewTest, AShortcutIsEditedAsItsTargetIsShown)
{
    tarnel_test::TempDir xOut;
    ASSERT_TRUE(
        tarnel_test::writeFileBytes(xOut.file("b.html"), "<html><body><p>Target text</p></body></html>"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(xOut.file("b.md"), "# Target\n\nSome *marked* text\n"));
    const struct
    {
        const char* pszName;
        const char* pszTarget;
        bool bView;
    } vCases[] = {
        {"a.html", "b.md", true},
        {"a.txt", "b.html", false},
    };
    for (const auto& c : vCases)
        ASSERT_GE(m_pDb->createFileShortcut(item("A") + QLatin1Char('/') + QLatin1String(c.pszName),
                                            qs(xOut.file(c.pszTarget)), false),
                  0);
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    _CUiResponder::_CScope xScope;
    for (const auto& c : vCases) {
        SCOPED_TRACE(std::string(c.pszName) + " -> " + c.pszTarget);
        const QString sDoc = item("A") + QLatin1Char('/') + QLatin1String(c.pszName);
        const std::string xBefore = tarnel_test::readFileBytes(xOut.file(c.pszTarget));
        ASSERT_TRUE(m_pView->openQsfFileInplace(sDoc, 1, QString()));
        ASSERT_TRUE(pageReady(pHtml));
        ASSERT_TRUE(pHtml->isReadonly());
        const int nShown = _CUiResponder::shown().size();
        if (c.bView)
            _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        m_pView->toggleHtmlEditMode();
        EXPECT_EQ(pHtml->isReadonly(), c.bView);
        ASSERT_EQ(_CUiResponder::shown().size(), nShown + (c.bView ? 1 : 0));
        if (c.bView) {
            const _CUiResponder::_CShown& x = _CUiResponder::shown().last();
            EXPECT_TRUE(x.text().contains(QStringLiteral("Editing not supported"))) << x.text().toStdString();
            EXPECT_TRUE(x.text().contains(QStringLiteral("b.md"))) << x.text().toStdString();
        }
        if (c.bView) {
            pHtml->setFocus();
            QTest::keyClicks(pHtml, QStringLiteral(" Typed"));
            EXPECT_FALSE(pHtml->isDirty());
            pHtml->setDirty(true); // any other road to a dirty editor
        } else {
            // The user clicks at the end of the text and types.
            const QStringList vAt =
                js(pHtml,
                   QStringLiteral("(function(){var r=document.querySelector('p').getBoundingClientRect();"
                                  "return Math.round(r.right-2)+','+Math.round((r.top+r.bottom)/2);})()"))
                    .split(QLatin1Char(','));
            ASSERT_EQ(vAt.size(), 2);
            QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, QPoint(vAt[0].toInt(), vAt[1].toInt()));
            QTest::keyClick(pHtml, Qt::Key_End);
            QTest::keyClicks(pHtml, QStringLiteral(" Typed"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->isDirty(); }));
            _CUiResponder::push(
                _CUiResponder::_CAnswer::button(QMsgBox::BtnYes)); // "Saving changes to the original"
        }
        EXPECT_TRUE(m_pView->saveCurrentChanges());
        EXPECT_FALSE(pHtml->isDirty());
        const std::string xAfter = tarnel_test::readFileBytes(xOut.file(c.pszTarget));
        if (c.bView)
            EXPECT_EQ(xAfter, xBefore);
        else
            EXPECT_NE(xAfter.find("Typed"), std::string::npos) << xAfter;
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Printing from the dark theme puts the document's own colours on white paper: the text
// comes out black, as from the light theme, while the screen keeps the theme.
TEST_F(ViewTest, PrintingFromTheDarkThemeUsesTheDocumentsColours)
{
    const QString sDark =
        _CLocalFile::concatenate(g_xOpt.getPathToUIThemes(), QStringLiteral("dark/appui.ini"));
    ASSERT_TRUE(QFileInfo(sDark).isFile()) << sDark.toStdString();
    const _CWidgetDispAttr xKeepUi = g_xOpt.m_xAppUI;
    const QString sKeepTheme = g_xOpt.m_sAppUICurTheme, sKeepBase = g_xOpt.m_sAppUIBaseTheme;
    g_xOpt.injectUIThemeSettings(sDark);
    g_xOpt.switchToUiTheme(QStringLiteral("dark"));
    g_xOpt.updateAppUiMacros();
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p style='font-size:48pt'>XXXX</p></body></html>"));
    makeView();
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    ASSERT_TRUE(m_pView->openQsfFileInplace(item("A") + QStringLiteral("/_~_~_notes.html"), 0, QString()));
    ASSERT_TRUE(pageReady(pHtml));
    // The theme's sheets load after the page.
    const auto fnColor = [pHtml] {
        return js(pHtml, QStringLiteral("getComputedStyle(document.body).color"));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return fnColor() != QStringLiteral("rgb(0, 0, 0)"); }, 10000));
    const QString sScreen = fnColor();

    const QString sPdf = qs(m_xDir.file("out.pdf"));
    QPrinter xPrinter(QPrinter::HighResolution);
    xPrinter.setOutputFormat(QPrinter::PdfFormat);
    xPrinter.setOutputFileName(sPdf);
    ASSERT_TRUE(m_pView->print(&xPrinter));
    QProcess xRaster;
    xRaster.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), sPdf, qs(m_xDir.file("page"))});
    ASSERT_TRUE(xRaster.waitForFinished(60000) && xRaster.exitCode() == 0)
        << xRaster.readAllStandardError().toStdString();
    const QImage xPage(qs(m_xDir.file("page.png")));
    ASSERT_FALSE(xPage.isNull());
    // Black letters on white paper: the darkest pixel is black, and dark pixels are few
    // (a dark page background would cover it).
    int nDarkest = 255, nDark = 0;
    for (int y = 0; y < xPage.height(); ++y)
        for (int x = 0; x < xPage.width(); ++x) {
            const int n = qGray(xPage.pixel(x, y));
            nDarkest = std::min(nDarkest, n);
            nDark += n < 128 ? 1 : 0;
        }
    EXPECT_LT(nDarkest, 40);
    EXPECT_GT(nDark, 0);
    EXPECT_LT(nDark, xPage.width() * xPage.height() / 20);
    // The screen keeps the theme, and the document gained nothing.
    EXPECT_EQ(fnColor(), sScreen);
    EXPECT_EQ(js(pHtml, QStringLiteral("String(document.getElementById('ID_KVX_PRINT_CSS'))")),
              QStringLiteral("null"));
    EXPECT_FALSE(pHtml->isDirty());

    g_xOpt.m_xAppUI = xKeepUi;
    g_xOpt.m_sAppUICurTheme = sKeepTheme;
    g_xOpt.m_sAppUIBaseTheme = sKeepBase;
}

// Notes whose stored data were zeroed on the disk cannot be read. Clicking such an item says
// so, once for the database, naming the database and the note; the empty editor that shows
// it (the HTML or the plain-text one) is not stored over the note when the user goes on to
// other items, nor at the commit.
TEST_F(ViewTest, ADamagedNoteIsToldOnceAndNotStoredOver)
{
    const QString sA = item("A") + QStringLiteral("/_~_~_notes.html");
    const QStringList vDamaged{item("B") + QStringLiteral("/_~_~_notes.html"),
                               item("C") + QStringLiteral("/_~_~_notes.txt")};
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p id='p'>sound</p></body></html>"));
    // One for the HTML editor, one for the plain-text editor.
    writeNote(item("B"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p>%1</p></body></html>").arg(QString(200, QLatin1Char('w'))));
    writeNote(item("C"), QStringLiteral("_~_~_notes.txt"), QString(200, QLatin1Char('t')));
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    std::vector<std::pair<long long, int>> vExtents;
    QList<qint64> vSizes;
    for (const QString& s : vDamaged) {
        const _CDbEntry h = m_pDb->getFile(s, false);
        ASSERT_NE(h, nullptr);
        const auto vOf = tarnel_test::extentsOf(h);
        vExtents.insert(vExtents.end(), vOf.begin(), vOf.end());
        vSizes << m_pDb->getFileSize(s);
    }
    ASSERT_FALSE(vExtents.empty());
    (void)g_vDbItems.take(m_pDb.get());
    m_pDb.reset();
    ASSERT_TRUE(tarnel_test::zeroExtents(dbPath(), vExtents));
    m_pDb = std::make_unique<_CDbItem>();
    ASSERT_TRUE(m_pDb->open(dbPath(), false, 0, QString(), nErr)) << nErr;
    g_vDbItems.append(m_pDb.get());
    makeView();

    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    auto fnClick = [this](const QString& sItem) {
        QDbOutlineView* pTree = m_pView->outlineView();
        QTreeWidgetItem* p = pTree->itemOf(sItem + QLatin1Char('/'), true);
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pTree->visualItemRect(p).center());
    };
    fnClick(item("B"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !_CUiResponder::shown().isEmpty(); }, 10000));
    const _CUiResponder::_CShown x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("stored data of a note or attachment cannot be read")))
        << x.text().toStdString();
    EXPECT_TRUE(x.vLines.contains(dbPath()));
    EXPECT_TRUE(x.vLines.contains(QStringLiteral("B (%1)").arg(vDamaged[0]))) << x.text().toStdString();
    EXPECT_EQ(m_pView->curDocFile(), vDamaged[0]);

    // The other damaged note, then the sound one: nothing more is told.
    fnClick(item("C"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->curDocFile() == vDamaged[1]; }, 10000));
    fnClick(item("A"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->curDocFile() == sA; }, 10000));
    ASSERT_TRUE(pageReady(m_pView->htmlEdit()));
    EXPECT_EQ(js(m_pView->htmlEdit(), QStringLiteral("document.getElementById('p').textContent")),
              QStringLiteral("sound"));
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(m_pDb->damagedEntries(), vDamaged);

    ASSERT_TRUE(m_pView->commitChanges());
    for (int i = 0; i < vDamaged.size(); ++i) {
        const QString& s = vDamaged[i];
        EXPECT_EQ(m_pDb->getFileSize(s), vSizes[i]) << s.toStdString();
        std::vector<_CQsfEntryEx> v;
        m_pDb->listFiles(_CLocalFile::dirOf(s), v, true);
        for (const _CQsfEntryEx& e : v)
            EXPECT_FALSE(e.sName.startsWith(_CLocalFile::leafOf(s) + QStringLiteral(".~.")))
                << s.toStdString();
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A chain nested deeper than the outline is wide: its top row clicked, "*" opens every level and
// End goes to the deepest item, whose note then shows in the HTML editor as any other item's.
TEST_F(ViewTest, TheDeepestItemOfALongChainShowsItsNoteAfterStarAndEnd)
{
    for (const int nLevels : {60, 10000}) {
        SCOPED_TRACE(nLevels);
        const QString sTop = root() + QStringLiteral("Z%1/").arg(nLevels);
        ASSERT_TRUE(m_pDb->getFolder(sTop, true));
        m_pDb->setHint(sTop, QStringLiteral("Chain %1").arg(nLevels));
        QString sDeepest = sTop;
        for (int i = 1; i <= nLevels; ++i) {
            sDeepest += QStringLiteral("L%1/").arg(i);
            ASSERT_TRUE(m_pDb->getFolder(sDeepest, true));
            m_pDb->setHint(sDeepest, QStringLiteral("Level %1").arg(i));
        }
        const QString sText = QStringLiteral("at the bottom %1").arg(nLevels);
        writeNote(sDeepest.chopped(1), QStringLiteral("_~_~_notes.html"),
                  QStringLiteral("<html><body><p id='p'>%1</p></body></html>").arg(sText));
        makeView();
        QDbOutlineView* pTree = m_pView->outlineView();
        QHtmlEditQwk* pHtml = m_pView->htmlEdit();
        QTreeWidgetItem* pTop = pTree->itemOf(sTop, true);
        ASSERT_NE(pTop, nullptr);
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pTree->visualItemRect(pTop).center());
        ASSERT_EQ(pTree->curPath(), sTop);
        QTest::keyClick(pTree, Qt::Key_Asterisk);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pTree->itemOf(sDeepest, false) != nullptr; }, 60000));
        QTreeWidgetItem* pDeepest = pTree->itemOf(sDeepest, false);
        EXPECT_GT(pTree->indentationOfItem(pDeepest), pTree->header()->length());

        QTest::keyClick(pTree, Qt::Key_End);
        EXPECT_EQ(pTree->currentItem(), pDeepest);
        EXPECT_EQ(pTree->curPath(), sDeepest);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_pView->curDocFile() == sDeepest + QStringLiteral("_~_~_notes.html"); }, 30000))
            << m_pView->curDocFile().right(60).toStdString();
        EXPECT_TRUE(m_pView->isHtmlEditorVisible());
        ASSERT_TRUE(pageReady(pHtml));
        EXPECT_EQ(js(pHtml, QStringLiteral("document.getElementById('p').textContent")), sText);
    }
}
