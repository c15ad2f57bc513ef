// The plug-ins the program ships for its built-in commands, each run by id through the
// plug-in runtime on a real database shown in a real view: defining a relative-path
// variable (also from the hyperlink editor), opening a stored file externally, importing
// files as attachments, copy and paste, and storing web pages dropped by the built
// capture host.
#include "ScriptViewsFixture.h"

#include "dialogs/QDlgEditHyperlink.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/RelaPathVar.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/CraftedImages.h"
#include "testsupport/PngBytes.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/UrlRecorder.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QWebFrame>
#include <QWebPage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace plugins_test {
namespace {

using Answer = _CUiResponder::_CAnswer;

class BuiltinPluginsTest : public ScriptViewsTest
{
protected:
    void SetUp() override
    {
        ScriptViewsTest::SetUp();
        _CPluginItems::s_vItems.clear();
        _CPluginItems::s_vItems._loadEntries(tarnel_test::qBuildPath("PLUGINS_BUILTIN_DIR"));
        m_sDb = makeItemsDb("p.kvx");
        ASSERT_TRUE(m_pWnd->openMountDb(m_sDb, false));
        m_pDb = m_pWnd->m_vViews.at(0)->db();
        ASSERT_TRUE(m_pDb);
    }
    void TearDown() override
    {
        _CPluginItems::s_vItems.clear();
        ScriptViewsTest::TearDown();
    }
    static QString item(const char* psz) { return _CDbLayout::sDataRoot + QLatin1String(psz); }
    // A small HTML note in B/, and the view shown in the active window as the user has it.
    QDbView* showViewWithHtmlNote()
    {
        const QByteArray xHtml("<html><body><p id='p'>x</p></body></html>");
        if (m_pDb->importFileFromMem(item("B/_~_~_notes.html"), xHtml.constData(), xHtml.size(), false) < 0)
            return nullptr;
        QDbView* pView = m_pWnd->m_vViews.at(0);
        pView->resize(900, 600);
        pView->show();
        m_pWnd->show();
        QApplication::setActiveWindow(m_pWnd.get());
        return pView;
    }
    void selectItem(const QString& sPath)
    {
        ASSERT_EQ(eval(QStringLiteral("plugin.selectInfoItem(-1, %1)").arg(quoted(sPath))), "true");
        ASSERT_EQ(eval("plugin.getCurInfoItem(-1)"), sPath);
    }
    // A run by id on an engine of the test's, with an argument made on it; the boxes shown.
    struct _CRun
    {
        bool bRan = false;
        QList<_CUiResponder::_CShown> vBoxes;
        int nUnanswered = 0;
    };
    static _CRun runWith(const QString& sID, const std::function<QJSValue(QJSEngine&)>& fnArg,
                         const QList<Answer>& vAnswers = {})
    {
        _CRun x;
        QJSEngine xEngine;
        const QJSValue vArg = fnArg ? fnArg(xEngine) : QJSValue();
        _CUiResponder::_CScope xUi;
        for (const Answer& a : vAnswers)
            _CUiResponder::push(a);
        x.bRan = _CPluginRun::runPluginScriptByID(xEngine, sID, vArg, false);
        x.vBoxes = _CUiResponder::shown();
        x.nUnanswered = _CUiResponder::unanswered();
        return x;
    }
    QByteArray bytesOf(const QString& sPath) const
    {
        QByteArray x;
        m_pDb->catchFileToMem(sPath, x);
        return x;
    }
    static bool writeLocal(const QString& sPath, const QByteArray& x)
    {
        QDir().mkpath(QFileInfo(sPath).absolutePath());
        QFile f(sPath);
        return f.open(QIODevice::WriteOnly) && f.write(x) == x.size();
    }

    QString lastChild(const QString& sItem) const
    {
        std::vector<_CQsfEntryEx> v;
        m_pDb->listFolders(sItem, v, false);
        return v.empty() ? QString() : sItem + v.back().sName + QLatin1Char('/');
    }

    // The file-type lists as a real start makes them (the views ask before opening a note
    // whose type they do not know).
    void validatedSettings()
    {
        m_pRunSettings = std::make_unique<_CRunFolderSettings>();
        g_xOpt._validate_settings();
    }
    // The shown editor of the view, writable and focused.
    static bool editable(QDbView* pView, _CEditInterface* pEditor)
    {
        if (!pEditor || pView->curContentEditor() != pEditor)
            return false;
        if (pEditor->isReadonly()) {
            if (pEditor->isHtmlEdit())
                pView->toggleHtmlEditMode();
            else if (pEditor->isRichEdit())
                pView->toggleRichEditMode();
            else
                pView->togglePlainEditMode();
        }
        return QTest::qWaitFor([pEditor] { return !pEditor->isReadonly(); }, 10000);
    }

    QString m_sDb;
    _CDbItem* m_pDb = nullptr;
    std::unique_ptr<_CRunFolderSettings> m_pRunSettings;
};

TEST_F(BuiltinPluginsTest, DefineRelativePathFromTheHyperlinkEditor)
{
    const QString sDir = path("projects");
    ASSERT_TRUE(QDir().mkpath(sDir));
    {
        QDlgEditHyperlink d(nullptr, QString(), m_pDb, item("A/"));
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(Answer::text(QStringLiteral(" my-proj ")));
        _CUiResponder::push(Answer::files({sDir}));
        d.findChild<QPushButton*>(QStringLiteral("NewVariable"))->click();
        EXPECT_EQ(_CUiResponder::unanswered(), 0);
        EXPECT_TRUE(d.variablesList()->toPlainText().contains(QStringLiteral("${MYPROJ}\t") + sDir))
            << d.variablesList()->toPlainText().toStdString();
    }
    EXPECT_EQ(m_pDb->evalRelativePath(QStringLiteral("${MYPROJ}/x.txt")), sDir + QStringLiteral("/x.txt"));

    // Cancelled, or a name with nothing usable: nothing is defined.
    const int nBefore = m_pDb->listRelativePaths(1).count(QLatin1Char('\n'));
    EXPECT_TRUE(runWith(QStringLiteral("p.DefineRelativePath"), nullptr, {Answer::cancel()}).bRan);
    const _CRun x = runWith(QStringLiteral("p.DefineRelativePath"), nullptr,
                            {Answer::text(QStringLiteral("$%!")), Answer::accept()});
    ASSERT_EQ(x.vBoxes.size(), 2);
    EXPECT_TRUE(x.vBoxes.at(1).text().contains(QStringLiteral("Invalid variable name")));
    EXPECT_EQ(m_pDb->listRelativePaths(1).count(QLatin1Char('\n')), nBefore);
}

TEST_F(BuiltinPluginsTest, OpenExternallyHandsACopyOrTheShortcutTargetToTheSystem)
{
    ASSERT_GE(m_pDb->importFileFromMem(item("A/report.txt"), "report", 6, false), 0);
    ASSERT_GT(m_pDb->createShortcut(item("A/site.url"), QStringLiteral("https://example.org/page")), 0);
    UrlRecorder xUrls({QStringLiteral("file"), QStringLiteral("https")});
    auto arg = [](const QString& s) {
        return [s](QJSEngine& e) {
            QJSValue v = e.newObject();
            v.setProperty(QStringLiteral("sQsfFn"), s);
            return v;
        };
    };
    const QStringList vTempBefore =
        QDir(g_xOpt.getPathToTempFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(runWith(QStringLiteral("p.OpenExternally"), arg(item("A/report.txt"))).bRan);
    ASSERT_EQ(xUrls.m_vUrls.size(), 1);
    const QString sCopy = xUrls.m_vUrls.at(0).toLocalFile();
    EXPECT_EQ(QFileInfo(sCopy).fileName(), QStringLiteral("report.txt"));
    QFile f(sCopy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("report"));
    f.close();
    // The copy is the program's own: in the user's private folder (no folder of its own in
    // the shared temporary folder), recorded with its stored file, and made once.
    EXPECT_EQ(QFileInfo(sCopy).absolutePath(), QDbView::privateCopyFolder());
    EXPECT_EQ(QFileInfo(QDbView::privateCopyFolder()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(m_pDb->m_xExternOpens.peerOf(item("A/report.txt")), sCopy);
    QStringList vTempAfter =
        QDir(g_xOpt.getPathToTempFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    vTempAfter.removeAll(QFileInfo(QDbView::privateCopyFolder()).fileName());
    EXPECT_EQ(vTempAfter, vTempBefore);
    EXPECT_TRUE(runWith(QStringLiteral("p.OpenExternally"), arg(item("A/report.txt"))).bRan);
    ASSERT_EQ(xUrls.m_vUrls.size(), 2);
    EXPECT_EQ(xUrls.m_vUrls.at(1).toLocalFile(), sCopy);
    xUrls.m_vUrls.removeLast();

    runWith(QStringLiteral("p.OpenExternally"), arg(item("A/site.url")));
    ASSERT_EQ(xUrls.m_vUrls.size(), 2);
    EXPECT_EQ(xUrls.m_vUrls.at(1), QUrl(QStringLiteral("https://example.org/page")));
    // A file that is not stored opens nothing.
    runWith(QStringLiteral("p.OpenExternally"), arg(item("A/none.txt")));
    EXPECT_EQ(xUrls.m_vUrls.size(), 2);
    // The copy goes with the view's other temporary copies.
    m_pWnd->m_vViews.at(0)->cleanUpExternalOpens();
    EXPECT_FALSE(QFileInfo::exists(sCopy));
}

TEST_F(BuiltinPluginsTest, ImportFilesAsAttachmentsKeepsExistingOnes)
{
    ASSERT_GE(m_pDb->importFileFromMem(item("A/a.txt"), "old", 3, false), 0);
    const QString sA = path("in/a.txt"), sB = path("in/b.bin");
    ASSERT_TRUE(writeLocal(sA, "new a") && writeLocal(sB, QByteArray("\0\1\2", 3)));
    selectItem(item("A/"));
    const _CRun x = runWith(QStringLiteral("p.ImportFilesAsAttachments"), nullptr, {Answer::files({sA, sB})});
    EXPECT_TRUE(x.bRan);
    EXPECT_EQ(x.nUnanswered, 0);
    EXPECT_EQ(bytesOf(item("A/a.txt")), QByteArray("old"));
    EXPECT_EQ(bytesOf(item("A/a_1.txt")), QByteArray("new a"));
    EXPECT_EQ(bytesOf(item("A/b.bin")), QByteArray("\0\1\2", 3));
    // Cancelled: nothing more.
    runWith(QStringLiteral("p.ImportFilesAsAttachments"), nullptr, {Answer::cancel()});
    EXPECT_FALSE(m_pDb->exists(item("A/a_2.txt")));
}

TEST_F(BuiltinPluginsTest, CopyAndPasteAgreeOnFormats)
{
    selectItem(item("B/"));
    EXPECT_TRUE(runWith(QStringLiteral("p.CopyCurSel"), nullptr).bRan);
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(pData);
    const QString sLink =
        m_pDb->makeHyperlinkOfQsfEntry(QString(), item("B/"), QString(), QStringLiteral("B"), true);
    EXPECT_EQ(pData->text(), QStringLiteral("B\t") + sLink);
    EXPECT_TRUE(pData->html().contains(QStringLiteral(">B</a>")));
    _CDbItem::_CKvxHyperlinkInfo xInfo;
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(sLink, xInfo));
    EXPECT_EQ(xInfo.qsfPath(m_pDb), item("B/"));

    // Pasting into the current item (no editor focused): the HTML as a new attachment,
    // named as answered; text only, unformatted or prompt off; local files imported.
    selectItem(item("A/"));
    auto mime = [](const QString& sHtml, const QString& sText, const QStringList& vUrls, bool bPrompt,
                   bool bUnformatted) {
        return [=](QJSEngine& e) {
            QJSValue v = e.newObject(), x = e.newObject();
            if (!sHtml.isEmpty())
                x.setProperty(QStringLiteral("text/html"), sHtml);
            if (!sText.isEmpty())
                x.setProperty(QStringLiteral("text/plain"), sText);
            if (!vUrls.isEmpty()) {
                QJSValue a = e.newArray(uint(vUrls.size()));
                for (int i = 0; i < vUrls.size(); ++i)
                    a.setProperty(quint32(i), vUrls.at(i));
                x.setProperty(QStringLiteral("text/uri-list"), a);
            }
            v.setProperty(QStringLiteral("xMimeData"), x);
            v.setProperty(QStringLiteral("bPromptOnPasteToNewAttachment"), bPrompt);
            v.setProperty(QStringLiteral("bPasteUnformatted"), bUnformatted);
            return v;
        };
    };
    _CRun x = runWith(QStringLiteral("p.PasteMimeData"),
                      mime(QStringLiteral("<b>x</b>"), QStringLiteral("x"), {}, true, false),
                      {Answer::text(QStringLiteral("../../evil.html"))});
    EXPECT_EQ(x.nUnanswered, 0);
    EXPECT_EQ(bytesOf(item("A/.._.._evil.html")), QByteArray("<b>x</b>"));
    runWith(QStringLiteral("p.PasteMimeData"),
            mime(QStringLiteral("<b>x</b>"), QStringLiteral("plain"), {}, false, true));
    EXPECT_EQ(bytesOf(item("A/clip.txt")), QByteArray("plain"));
    const QString sLocal = path("in/photo.jpg");
    ASSERT_TRUE(writeLocal(sLocal, "jpeg"));
    runWith(QStringLiteral("p.PasteMimeData"),
            mime(QString(), QString(), {QUrl::fromLocalFile(sLocal).toString()}, true, false));
    EXPECT_EQ(bytesOf(item("A/photo.jpg")), QByteArray("jpeg"));
    // Cancelling the name prompt pastes nothing.
    runWith(QStringLiteral("p.PasteMimeData"), mime(QString(), QStringLiteral("t"), {}, true, false),
            {Answer::cancel()});
    EXPECT_FALSE(m_pDb->exists(item("A/clip_1.txt")));
}

// The paste argument from a clipboard's data, as the main window hands it over.
QJSValue pasteArgOf(QJSEngine& e, const QMimeData& xData, bool bUnformatted = false)
{
    QJSValue v = e.newObject();
    v.setProperty(QStringLiteral("bPasteUnformatted"), bUnformatted);
    return _CPluginRun::pasteArgument(e, v, &xData);
}

// In a focused writable editor copy takes its selection and paste replaces it: the plain
// editor text only, the rich editor HTML unless unformatted.
TEST_F(BuiltinPluginsTest, CopyAndPasteInTheFocusedEditor)
{
    _CUiResponder::_CScope xUi; // a box on the way is refused and counted, never waited for
    validatedSettings();
    ASSERT_GE(m_pDb->importFileFromMem(item("A/_~_~_notes.txt"), "one two", 7, false), 0);
    const QByteArray xRich("<html><body><p>rich <b>bold</b></p></body></html>");
    ASSERT_GE(m_pDb->importFileFromMem(item("B/_~_~_notes.qrich"), xRich.constData(), xRich.size(), false),
              0);
    QDbView* pView = m_pWnd->m_vViews.at(0);
    pView->resize(900, 600);
    pView->show();
    m_pWnd->show();
    QApplication::setActiveWindow(m_pWnd.get());
    const auto focus = [](QWidget* p) {
        p->setFocus();
        return QTest::qWaitFor([p] { return p->hasFocus(); }, 5000);
    };
    const auto run = [](const char* pszId, const QMimeData* pData, bool bUnformatted) {
        QJSEngine e;
        const QJSValue v = pData ? pasteArgOf(e, *pData, bUnformatted) : QJSValue();
        return _CPluginRun::runPluginScriptByID(e, QLatin1String(pszId), v, false);
    };
    QMimeData xClip;
    xClip.setHtml(QStringLiteral("<i>it</i>"));
    xClip.setText(QStringLiteral("it"));

    // The plain editor: its selected text only; HTML on the clipboard pastes as text.
    ASSERT_TRUE(pView->setCurInfoItem(item("A/"), QString(), false));
    QPlainTextEditEx* pPlain = pView->plainEdit();
    ASSERT_TRUE(editable(pView, pPlain));
    ASSERT_TRUE(focus(pPlain));
    EXPECT_EQ(eval("plugin.getFocusPane(-1)"), "PlainEdit");
    QTextCursor c = pPlain->textCursor();
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    pPlain->setTextCursor(c);
    ASSERT_TRUE(run("p.CopyCurSel", nullptr, false));
    const QMimeData* pCopied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(pCopied);
    EXPECT_EQ(pCopied->text(), QStringLiteral("two"));
    EXPECT_FALSE(pCopied->hasHtml());
    ASSERT_TRUE(run("p.PasteMimeData", &xClip, false));
    EXPECT_EQ(pPlain->toPlainText(), QStringLiteral("one it"));

    // The rich editor: text and HTML copied; HTML pasted formatted, or as text when unformatted.
    ASSERT_TRUE(pView->setCurInfoItem(item("B/"), QString(), false));
    QRichTextEditEx* pRich = pView->richEdit();
    ASSERT_TRUE(editable(pView, pRich));
    ASSERT_TRUE(focus(pRich));
    EXPECT_EQ(eval("plugin.getFocusPane(-1)"), "RichEdit");
    pRich->selectAll();
    ASSERT_TRUE(run("p.CopyCurSel", nullptr, false));
    pCopied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(pCopied);
    EXPECT_EQ(pCopied->text(), QStringLiteral("rich bold"));
    EXPECT_TRUE(pCopied->html().contains(QStringLiteral("bold"))) << pCopied->html().toStdString();
    EXPECT_TRUE(pCopied->html().contains(QStringLiteral("font-weight"))) << pCopied->html().toStdString();
    pRich->selectAll();
    ASSERT_TRUE(run("p.PasteMimeData", &xClip, false));
    EXPECT_EQ(pRich->toPlainText(), QStringLiteral("it"));
    EXPECT_TRUE(pRich->toHtml().contains(QStringLiteral("font-style:italic")))
        << pRich->toHtml().toStdString();
    QMimeData xTwo;
    xTwo.setHtml(QStringLiteral("<u>from html</u>"));
    xTwo.setText(QStringLiteral("from text"));
    pRich->selectAll();
    ASSERT_TRUE(run("p.PasteMimeData", &xTwo, true));
    EXPECT_EQ(pRich->toPlainText(), QStringLiteral("from text"));
    EXPECT_FALSE(pRich->toHtml().contains(QStringLiteral("underline")));
    // Nothing went into the item as an attachment on the way, and nothing asked.
    EXPECT_FALSE(m_pDb->exists(item("A/clip.html")) || m_pDb->exists(item("B/clip.html")));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

// A clipboard image: a PNG attachment of the current item (named as asked when the prompt
// setting is on), or a picture embedded in the focused HTML editor's page.
TEST_F(BuiltinPluginsTest, PastedImagesBecomeAPngOrAnEmbeddedPicture)
{
    QImage xImage(7, 5, QImage::Format_RGB32);
    xImage.fill(QColor(200, 10, 20));
    QMimeData xClip;
    xClip.setImageData(xImage);
    const bool bPrompt = g_xOpt.m_bAppPromptOnPasteToNewImgFile;
    const auto paste = [&](const QList<Answer>& vAnswers) {
        return runWith(
            QStringLiteral("p.PasteMimeData"), [&](QJSEngine& e) { return pasteArgOf(e, xClip); }, vAnswers);
    };
    const auto imageAt = [&](const QString& sPath) { return QImage::fromData(bytesOf(sPath), "PNG"); };

    selectItem(item("A/"));
    g_xOpt.m_bAppPromptOnPasteToNewImgFile = false;
    EXPECT_EQ(paste({}).vBoxes.size(), 0);
    QImage xStored = imageAt(item("A/image.png"));
    ASSERT_FALSE(xStored.isNull());
    EXPECT_EQ(xStored.size(), QSize(7, 5));
    EXPECT_EQ(xStored.pixelColor(3, 2), QColor(200, 10, 20));
    g_xOpt.m_bAppPromptOnPasteToNewImgFile = true;
    const _CRun x = paste({Answer::text(QStringLiteral("shot.png"))});
    EXPECT_EQ(x.nUnanswered, 0);
    EXPECT_EQ(imageAt(item("A/shot.png")).size(), QSize(7, 5));
    g_xOpt.m_bAppPromptOnPasteToNewImgFile = bPrompt;

    // The HTML editor's page takes the picture as a data URL.
    _CUiResponder::_CScope xUi;
    validatedSettings();
    QDbView* pView = showViewWithHtmlNote();
    ASSERT_TRUE(pView);
    ASSERT_TRUE(pView->setCurInfoItem(item("B/"), QString(), false));
    QHtmlEditQwk* pHtml = pView->htmlEdit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pHtml->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000));
    ASSERT_TRUE(editable(pView, pHtml));
    pHtml->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->hasFocus(); }, 5000));
    EXPECT_EQ(eval("plugin.getFocusPane(-1)"), "HtmlEdit");
    const auto js = [&](const QString& s) { return pHtml->page()->mainFrame()->evaluateJavaScript(s); };
    js(QStringLiteral(
        "(function(){var r=document.createRange();r.selectNodeContents(document.getElementById('p'));"
        "r.collapse(false);var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    EXPECT_TRUE(paste({}).bRan);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return js(QStringLiteral("document.images.length")).toInt() == 1; }, 10000));
    const QString sSrc = js(QStringLiteral("document.images[0].getAttribute('src')")).toString();
    ASSERT_TRUE(sSrc.startsWith(QStringLiteral("data:image/png;base64,"))) << sSrc.left(60).toStdString();
    const QImage xShown =
        QImage::fromData(QByteArray::fromBase64(sSrc.mid(sSrc.indexOf(',') + 1).toLatin1()), "PNG");
    EXPECT_EQ(xShown.size(), QSize(7, 5));
    EXPECT_FALSE(m_pDb->exists(item("B/image.png")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Pictures another program offers on the clipboard, under a real X server: xclip offers a
// file's bytes as "image/png", as a browser or an image viewer does.
class ClipboardX11Paste : public BuiltinPluginsTest
{
protected:
    void TearDown() override
    {
        stopOffer();
        BuiltinPluginsTest::TearDown();
    }
    // Offers the file until stopOffer; whether this program sees the offer.
    bool offer(const QString& sFile)
    {
        stopOffer();
        m_pOffer = std::make_unique<QProcess>();
        m_pOffer->start(QStringLiteral("xclip"),
                        {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", sFile});
        if (!m_pOffer->waitForStarted())
            return false;
        return QTest::qWaitFor(
            [] {
                const QMimeData* p = QGuiApplication::clipboard()->mimeData();
                return p && p->formats().contains(QStringLiteral("image/png"));
            },
            20000);
    }
    void stopOffer()
    {
        if (!m_pOffer)
            return;
        m_pOffer->kill();
        m_pOffer->waitForFinished();
        m_pOffer.reset();
    }

    std::unique_ptr<QProcess> m_pOffer;
};

// Ctrl+V in an HTML note embeds the offered picture and the paste command in the outline
// stores it as an attachment; a 389 KB PNG declaring 20000 x 20000 is decoded by neither
// (1.6 GB and seconds to decode, more to encode again) and nothing is pasted.
TEST_F(ClipboardX11Paste, PicturesFromAnotherProgramArePastedWithinBoundsOnly)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const QString sSmall = path("in/small.png");
    const QString sBomb = path("in/bomb.png");
    ASSERT_TRUE(writeLocal(sSmall, tarnel_test::pngBytes(37, 11)));
    const std::string sBombBytes = tarnel_test::pngOfZeros(20000, 20000);
    ASSERT_TRUE(writeLocal(sBomb, QByteArray(sBombBytes.data(), int(sBombBytes.size()))));

    _CUiResponder::_CScope xUi;
    validatedSettings();
    const bool bPrompt = g_xOpt.m_bAppPromptOnPasteToNewImgFile;
    g_xOpt.m_bAppPromptOnPasteToNewImgFile = false;
    QDbView* pView = showViewWithHtmlNote();
    ASSERT_TRUE(pView);

    // The size of what the paste left: the picture in the note, or the attachment.
    const auto pasteInNote = [&]() -> QSize {
        EXPECT_TRUE(pView->setCurInfoItem(item("B/"), QString(), false));
        QHtmlEditQwk* pHtml = pView->htmlEdit();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return pHtml->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000));
        EXPECT_TRUE(editable(pView, pHtml));
        pHtml->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pHtml->hasFocus(); }, 5000));
        const auto js = [&](const QString& s) { return pHtml->page()->mainFrame()->evaluateJavaScript(s); };
        js(QStringLiteral(
            "document.body.innerHTML=\"<p id='p'>x</p>\";"
            "(function(){var r=document.createRange();r.selectNodeContents(document.getElementById('p'));"
            "r.collapse(false);var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
        QTest::keyClick(pHtml, Qt::Key_V, Qt::ControlModifier); // the paste runs before this returns
        if (js(QStringLiteral("document.images.length")).toInt() != 1)
            return QSize();
        const QString sSrc = js(QStringLiteral("document.images[0].getAttribute('src')")).toString();
        return QImage::fromData(QByteArray::fromBase64(sSrc.mid(sSrc.indexOf(',') + 1).toLatin1()), "PNG")
            .size();
    };
    const auto pasteInOutline = [&]() -> QSize {
        selectItem(item("A/"));
        pView->outlineView()->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pView->outlineView()->hasFocus(); }, 5000));
        pView->execCommand(15); // Edit, Paste
        if (!m_pDb->exists(item("A/image.png")))
            return QSize();
        const QSize x = QImage::fromData(bytesOf(item("A/image.png")), "PNG").size();
        EXPECT_TRUE(m_pDb->removeFile(item("A/image.png"), false));
        return x;
    };
    const struct
    {
        const char* pszName;
        QString sFile;
        bool bInNote;
        QSize xPasted; // invalid: nothing pasted
    } vCases[] = {
        {"small picture in the note", sSmall, true, QSize(37, 11)},
        {"bomb in the note", sBomb, true, QSize()},
        {"small picture in the outline", sSmall, false, QSize(37, 11)},
        {"bomb in the outline", sBomb, false, QSize()},
    };
    for (const auto& c : vCases) {
        ASSERT_TRUE(offer(c.sFile)) << c.pszName;
        EXPECT_EQ(c.bInNote ? pasteInNote() : pasteInOutline(), c.xPasted) << c.pszName;
    }
    g_xOpt.m_bAppPromptOnPasteToNewImgFile = bPrompt;
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// One run of the built capture host with the message on its standard input and HOME
// pointing at the test's folder; the capture folder.
QString runCaptureHost(const QString& sHome, const QByteArray& xMessage)
{
    QProcess p;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("HOME"), sHome);
    p.setProcessEnvironment(xEnv);
    p.start(tarnel_test::qBuildPath("PLUGINS_CLIPNEST_HOST"), QStringList());
    if (!p.waitForStarted())
        return QString();
    QByteArray xLen(4, '\0');
    qToLittleEndian<qint32>(xMessage.size(), xLen.data());
    p.write(xLen + xMessage);
    p.closeWriteChannel();
    p.waitForFinished();
    EXPECT_TRUE(p.readAllStandardError().contains("{'err': 'OK'}"));
    return sHome + QStringLiteral("/.clipnest");
}

TEST_F(BuiltinPluginsTest, CaptureWebpagesStoresTheDroppedPage)
{
    const QString sHome = path("home");
    ASSERT_TRUE(QDir().mkpath(sHome));
    selectItem(item("B/"));
    const QString sDir = runCaptureHost(
        sHome, QByteArrayLiteral("{\"title\": \"Caf\\u00e9 page\", \"url\": \"https://example.org/\", "
                                 "\"html\": \"<html><body><p>Hello</p></body></html>\"}"));
    ASSERT_FALSE(sDir.isEmpty());
    ASSERT_EQ(QDir(sDir).entryList(QDir::Files).size(), 2);
    const int nBefore = int(m_pDb->getFolderCount(item("B/")));
    EXPECT_TRUE(_CScriptFixture::runById(QStringLiteral("p.CaptureWebpages"), QJSValue(sDir)).bRan);
    ASSERT_EQ(int(m_pDb->getFolderCount(item("B/"))), nBefore + 1);
    const QString sNew = lastChild(item("B/"));
    EXPECT_EQ(m_pDb->getHint(sNew), QString::fromUtf8("Caf\xC3\xA9 page"));
    EXPECT_EQ(bytesOf(sNew + QStringLiteral("_~_~_notes.html")),
              QByteArray("<html><body><p>Hello</p></body></html>"));
    EXPECT_TRUE(QDir(sDir).entryList(QDir::Files).isEmpty()); // message and marker removed

    // No title: the URL titles it. A damaged message stays, with its marker, and makes nothing.
    runCaptureHost(sHome, QByteArrayLiteral("{\"url\": \"https://example.org/x\", \"html\": \"<p>x</p>\"}"));
    _CScriptFixture::runById(QStringLiteral("p.CaptureWebpages"), QJSValue(sDir));
    ASSERT_EQ(int(m_pDb->getFolderCount(item("B/"))), nBefore + 2);
    EXPECT_EQ(m_pDb->getHint(lastChild(item("B/"))), QStringLiteral("https://example.org/x"));
    runCaptureHost(sHome, QByteArrayLiteral("{\"title\": \"cut"));
    const _CScriptRun x = _CScriptFixture::runById(QStringLiteral("p.CaptureWebpages"), QJSValue(sDir));
    EXPECT_FALSE(x.logLines(QStringLiteral("damaged message")).isEmpty());
    EXPECT_EQ(QDir(sDir).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(int(m_pDb->getFolderCount(item("B/"))), nBefore + 2);
}

// Captures that waited while nothing took them: every message of the folder is taken, the
// marker's and those it does not name, oldest first by the time in the name, each once.
TEST_F(BuiltinPluginsTest, CaptureWebpagesTakesEveryWaitingMessageOldestFirstOnce)
{
    const QString sDir = path("waiting/.clipnest");
    ASSERT_TRUE(QDir().mkpath(sDir));
    const auto name = [](const char* pszHex) {
        return QStringLiteral("__kestrow_clipnest_chrome_%1.json").arg(QLatin1String(pszHex));
    };
    const auto put = [&](const QString& sName, const QByteArray& x) {
        QFile f(sDir + QLatin1Char('/') + sName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(x);
    };
    put(name("00000030"), R"({"title": "Third", "html": "<p>3</p>"})");
    put(name("0000000f"), R"({"title": "First", "html": "<p>1</p>"})");
    put(name("00000020"), R"({"title": "Second", "html": "<p>2</p>"})"); // not in the marker
    put(QStringLiteral("__kestrow_clipnest.ready"),
        (QStringLiteral("Fn[0]=%1\nFn[1]=%2\nFn[2]=%3\nFn.Count=3")
             .arg(name("00000030"), name("0000000f"), name("00000010")))
            .toUtf8()); // the last one was taken already
    selectItem(item("B/"));
    const int nBefore = int(m_pDb->getFolderCount(item("B/")));
    const _CScriptRun x = _CScriptFixture::runById(QStringLiteral("p.CaptureWebpages"), QJSValue(sDir));
    EXPECT_TRUE(x.bRan);
    std::vector<_CQsfEntryEx> v;
    m_pDb->listFolders(item("B/"), v, false);
    ASSERT_EQ(int(v.size()), nBefore + 3);
    QStringList vTitles;
    for (std::size_t i = v.size() - 3; i < v.size(); ++i)
        vTitles << m_pDb->getHint(item("B/") + v[i].sName + QLatin1Char('/'));
    EXPECT_EQ(vTitles, (QStringList{"First", "Second", "Third"}));
    EXPECT_TRUE(QDir(sDir).entryList(QDir::Files).isEmpty());

    // Taken once: another run (the folder changed again) makes nothing.
    _CScriptFixture::runById(QStringLiteral("p.CaptureWebpages"), QJSValue(sDir));
    EXPECT_EQ(int(m_pDb->getFolderCount(item("B/"))), nBefore + 3);
}

} // namespace
} // namespace plugins_test
