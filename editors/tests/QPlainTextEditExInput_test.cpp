// The plain-text editor's input: shortcuts handed to the view, Tab and Backtab, the thread
// chooser after "[[", context requests, hover tracking, Ctrl+wheel and Markdown drops.
#include "EditorsTestEnv.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "settings/AppSettings.h"

#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Sends synthetic key, mouse and wheel events to one plain-text editor and checks its text, caret,
// font size and signals. load() gives the editor a document whose file extension decides which
// features apply, and pointAt() turns a text position into a mouse target. Options live in the
// global g_xOpt and override cursors in the application, so both are put back after a test. Drops
// and the Alt keys are tested outside the fixture, because they need a database or a second kind
// of editor.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The spies below record arguments of these types, which must be known to the meta-type
        // system before a spy is constructed.
        qRegisterMetaType<_CContextMenuData>();
        qRegisterMetaType<Qt::KeyboardModifiers>();
        // No patterns are loaded here: the first click or move over a thread or a URL
        // loads them, as in the program.
        editors_test::resetSettings();
        m_xEdit.resize(500, 300);
    }
    void TearDown() override
    {
        // Override cursors form a stack shared by the application, so they are popped until none
        // is left; one restore would remove just the top one.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        editors_test::resetSettings();
    }
    // Replaces the document and makes it writable, so a test that wants read-only mode has to set
    // it after this call. The name in sFile matters: "n.md" and "n.txt" allow thread tags, "n.cpp"
    // does not.
    void load(const QString& sText, const QString& sFile)
    {
        m_xEdit.setCurDocFile(QStringLiteral("/Viduruvid/data/a1/") + sFile);
        m_xEdit.setPlainText(sText, QUrl(QStringLiteral("kvx://1a.dbptr/Viduruvid/data/a1/") + sFile));
        m_xEdit.setReadOnly(false);
    }
    // The viewport point over the character at the position.
    QPoint pointAt(int nPos)
    {
        QTextCursor c(m_xEdit.document());
        c.setPosition(nPos);
        // The rectangle is that of the caret in front of the character, in viewport coordinates.
        // Two pixels to its right lies within the character itself.
        QRect r = m_xEdit.cursorRect(c);
        return QPoint(r.right() + 2, r.center().y());
    }

    // Constructed with the fixture object, thus before SetUp resets the settings. GoogleTest makes
    // a new fixture for each test, so text and caret do not carry over.
    QPlainTextEditEx m_xEdit{nullptr, nullptr, 3};
};

TEST_F(InputTest, EditingShortcutsGoToTheView)
{
    load(QStringLiteral("text"), QStringLiteral("n.txt"));
    QSignalSpy xSpy(&m_xEdit, &QPlainTextEditEx::editorHotkeyPressed);
    for (Qt::Key nKey : {Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z})
        QTest::keyClick(&m_xEdit, nKey, Qt::ControlModifier);
    // The fifth request, index 4 in the spy: Shift is passed on, so the receiver can tell it from
    // plain Ctrl+Z.
    QTest::keyClick(&m_xEdit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("text")); // the widget did not cut or undo
    // With Alt added the key is no editing shortcut and sends nothing, so the six signals are four
    // plain ones, Ctrl+Shift+Z and the keypad Ctrl+C.
    QTest::keyClick(&m_xEdit, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&m_xEdit, Qt::Key_C, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_EQ(xSpy.count(), 6);
    EXPECT_EQ(xSpy.at(4).at(0).toInt(), int(Qt::Key_Z));
    EXPECT_EQ(qvariant_cast<Qt::KeyboardModifiers>(xSpy.at(4).at(1)),
              Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(xSpy.at(5).at(0).toInt(), int(Qt::Key_C)); // the keypad flag is ignored
}

TEST_F(InputTest, TabAndBacktab)
{
    load(QString(), QStringLiteral("n.txt"));
    QSignalSpy xBack(&m_xEdit, &QPlainTextEditEx::setFocusForBackTab);
    QTest::keyClick(&m_xEdit, Qt::Key_Tab);
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("\t"));
    // Backtab asks for a focus change through the signal and leaves the tab character in place.
    QTest::keyClick(&m_xEdit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(xBack.count(), 1);
    // Ctrl+Tab must not be taken for Backtab: the count stays at 1.
    QTest::keyClick(&m_xEdit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(xBack.count(), 1);
    m_xEdit.setReadOnly(true);
    // Created right before the key press, so the single message found belongs to the refused Tab.
    tarnel_test::LogCapture xLog;
    QTest::keyClick(&m_xEdit, Qt::Key_Tab);
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("\t"));
    EXPECT_EQ(xLog.containing(QStringLiteral("Cannot modify the document opened in readonly mode.")).size(),
              1);
}

TEST_F(InputTest, TwoBracketsAskForAThread)
{
    load(QString(), QStringLiteral("n.md"));
    // The lambda reads this variable by reference, so clearing it later plays a user who cancels
    // the chooser.
    QString sAnswer = QStringLiteral("Plan A");
    int nAsked = 0;
    QSignalSpy xFocusOut(&m_xEdit, &QPlainTextEditEx::focusOut);
    // The receiver returns its choice by writing to the reference argument. The connection has to
    // be direct, since the editor needs the value as soon as the emission returns.
    QObject::connect(
        &m_xEdit, &QPlainTextEditEx::aboutToThread, &m_xEdit,
        [&](QString& sThread, const QPoint&) {
            ++nAsked;
            sThread = sAnswer;
        },
        Qt::DirectConnection);
    // The second bracket triggers the question. The answer is completed to a whole tag with inner
    // blanks, closing brackets and a trailing blank.
    QTest::keyClicks(&m_xEdit, QStringLiteral("[["));
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("[[ Plan A ]] "));
    EXPECT_GE(xFocusOut.count(), 1);

    // Cancelled: the brackets stay.
    sAnswer.clear();
    QTest::keyClicks(&m_xEdit, QStringLiteral("[["));
    EXPECT_EQ(nAsked, 2);
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("[[ Plan A ]] [["));

    // After another character, or with Alt held, nothing is asked.
    load(QString(), QStringLiteral("n.txt"));
    // Leaves "x[" with a single bracket, so the Alt key press that follows has a bracket before it
    // and is held back by the modifier alone. The last bracket then comes after "a" and is no pair
    // either.
    QTest::keyClicks(&m_xEdit, QStringLiteral("x["));
    QTest::keyClick(&m_xEdit, Qt::Key_BracketLeft, Qt::AltModifier, '[');
    QTest::keyClicks(&m_xEdit, QStringLiteral("a"));
    QTest::keyClick(&m_xEdit, Qt::Key_BracketLeft, Qt::NoModifier, '[');
    EXPECT_EQ(nAsked, 2);
}

TEST_F(InputTest, RightClickSendsTheThreadOrUrl)
{
    QSignalSpy xSpy(&m_xEdit, &QPlainTextEditEx::contextMenuRequest);
    m_xEdit.show();
    // The mouse targets are computed from the laid-out text, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_xEdit));
    const QString sText = QStringLiteral("go [[ My  Plan ]] or http://a.example/x");
    load(sText, QStringLiteral("n.txt"));
    // Position 8 is the first of the two blanks inside "My  Plan", so a click between the words
    // still finds the whole name.
    QTest::mouseClick(m_xEdit.viewport(), Qt::RightButton, Qt::NoModifier, pointAt(8));
    ASSERT_EQ(xSpy.count(), 1);
    auto xData = qvariant_cast<_CContextMenuData>(xSpy.at(0).at(1));
    // Runs of blanks in the name are reduced to one for the request, while the selection in the
    // document keeps both.
    EXPECT_EQ(xData.sThreadInContext, QStringLiteral("My Plan"));
    EXPECT_TRUE(xData.sLinkInContext.isEmpty());
    EXPECT_FALSE(xData.bReadonly);
    EXPECT_EQ(m_xEdit.textCursor().selectedText(), QStringLiteral("My  Plan"));

    QTest::mouseClick(m_xEdit.viewport(), Qt::RightButton, Qt::NoModifier, pointAt(28));
    xData = qvariant_cast<_CContextMenuData>(xSpy.at(1).at(1));
    EXPECT_EQ(xData.sLinkInContext, QStringLiteral("http://a.example/x"));
    EXPECT_TRUE(xData.sThreadInContext.isEmpty());

    // No thread tags outside txt and md documents.
    load(sText, QStringLiteral("n.cpp"));
    // Has to follow load(), which makes the document writable again.
    m_xEdit.setReadOnly(true);
    QTest::mouseClick(m_xEdit.viewport(), Qt::RightButton, Qt::NoModifier, pointAt(8));
    xData = qvariant_cast<_CContextMenuData>(xSpy.at(2).at(1));
    EXPECT_TRUE(xData.sThreadInContext.isEmpty());
    EXPECT_TRUE(xData.bReadonly);
    // Without a recognised tag the right click selects nothing either.
    EXPECT_FALSE(m_xEdit.hasSelection());

    // A left click on a URL only moves the caret.
    QTest::mouseClick(m_xEdit.viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(28));
    // The three requests are those of the right clicks above.
    EXPECT_EQ(xSpy.count(), 3);
}

TEST_F(InputTest, HoverTracksUrlsAndThreads)
{
    m_xEdit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_xEdit));
    load(QStringLiteral("see www.example.org and [[T]] end"), QStringLiteral("n.md"));
    QSignalSpy xHover(&m_xEdit, &QPlainTextEditEx::linkHover);
    QSignalSpy xLeave(&m_xEdit, &QPlainTextEditEx::linkLeave);
    // Position 8 is the first letter of "example", inside the link that starts at 4. The address
    // is reported as written, with no scheme added.
    QTest::mouseMove(m_xEdit.viewport(), pointAt(8));
    ASSERT_EQ(xHover.count(), 1);
    EXPECT_EQ(xHover.at(0).at(0).toUrl().toString(), QStringLiteral("www.example.org"));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    // Position 26 is the "T" between the brackets. Going straight from the link to the tag gives a
    // second hover signal.
    QTest::mouseMove(m_xEdit.viewport(), pointAt(26));
    ASSERT_EQ(xHover.count(), 2);
    EXPECT_TRUE(xHover.at(1).at(0).toUrl().toString().contains(QStringLiteral("T"), Qt::CaseSensitive));

    // Leaving pops every override cursor, also one pushed elsewhere.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Position 1 is in the word "see", away from both the link and the tag.
    QTest::mouseMove(m_xEdit.viewport(), pointAt(1));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_GE(xLeave.count(), 1);

    // URL tracking follows the settings.
    g_xOpt.m_bPlainEditTrackUrls = false;
    const int nHover = xHover.count();
    // Position 9 is still inside the address, so the setting alone keeps the hover signal away.
    QTest::mouseMove(m_xEdit.viewport(), pointAt(9));
    EXPECT_EQ(xHover.count(), nHover);
}

TEST_F(InputTest, CtrlWheelZooms)
{
    // 200 empty lines make the document taller than the viewport, so scrolling can be observed.
    load(QString(200, QLatin1Char('\n')), QStringLiteral("n.txt"));
    m_xEdit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_xEdit));
    // Qt reports 120 for one notch of a common wheel, positive when turned away from the user. The
    // event goes to the viewport, where a scroll area receives its wheel input.
    auto wheel = [&](int nDelta, Qt::KeyboardModifiers nMods) {
        const QPoint pt(20, 20);
        QWheelEvent xEvent(pt, m_xEdit.viewport()->mapToGlobal(pt), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                           nMods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_xEdit.viewport(), &xEvent);
    };
    m_xEdit.setFontSize(12);
    g_xOpt.m_bContentCtrlWheelToZoom = false;
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(m_xEdit.fontSize(), 12.0);
    g_xOpt.m_bContentCtrlWheelToZoom = true;
    // One notch with Ctrl changes the size by one point: 12 to 13, then back to 12.
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(m_xEdit.fontSize(), 13.0);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(m_xEdit.fontSize(), 12.0);
    m_xEdit.setFontSize(288);
    // Read after the font change, because a larger font can alter the scroll geometry.
    const int nScroll = m_xEdit.verticalScrollBar()->value();
    wheel(-120 * 3, Qt::NoModifier); // a plain wheel scrolls
    EXPECT_NE(m_xEdit.verticalScrollBar()->value(), nScroll);
    const int nAfter = m_xEdit.verticalScrollBar()->value();
    // 288 is the largest size, so zooming in has no effect, but the event is still used up: the
    // view must not scroll instead.
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(m_xEdit.fontSize(), 288.0);
    EXPECT_EQ(m_xEdit.verticalScrollBar()->value(), nAfter);
}

// Drag enter, move and drop of the data at the viewport point.
void dropOn(QPlainTextEditEx& xEdit, QMimeData* pData, const QPoint& pt)
{
    // The three events are sent in the order of a real drag. They keep just a pointer to the data,
    // so it stays the caller's and can be dropped again.
    QDragEnterEvent xEnter(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(xEdit.viewport(), &xEnter);
    QDragMoveEvent xMove(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(xEdit.viewport(), &xMove);
    QDropEvent xDrop(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(xEdit.viewport(), &xDrop);
}

TEST(InputDrops, MarkdownDocumentsTakeDropsAsLinks)
{
    editors_test::resetSettings();
    // The order of these locals matters: they are destroyed in reverse, so the editor goes before
    // the database it points to, and the database before the directory holding its file.
    tarnel_test::TempDir xTmp;
    auto pDb = editors_test::createDb(QString::fromStdString(xTmp.file("drop.kvx")));
    ASSERT_TRUE(pDb);
    ASSERT_TRUE(pDb->getFolder(QStringLiteral("/Viduruvid/data/a1"), true));
    QPlainTextEditEx xEdit(nullptr, pDb.get(), 3);
    xEdit.resize(400, 200);
    xEdit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xEdit));
    auto load = [&](const QString& sFile) {
        xEdit.setCurDocFile(QStringLiteral("/Viduruvid/data/a1/") + sFile);
        xEdit.setPlainText(QStringLiteral("start "), QUrl());
        xEdit.setReadOnly(false);
        xEdit.moveToEndOfDoc();
    };
    // Measured once while the document is empty, 100 pixels right of the caret on the first line,
    // and reused for the drops below. The expected texts need it to lie beyond the end of the
    // line.
    const QPoint ptEnd = xEdit.cursorRect().center() + QPoint(100, 0);

    // Two image attachments: two image links.
    load(QStringLiteral("doc.md"));
    QMimeData xImages;
    // The data is a list of paths, one per line; the blank line between them yields no link. The
    // second name shows that an upper-case extension still counts as an image and that blanks and
    // brackets are escaped in the address but kept in label and title.
    xImages.setData(QStringLiteral("application/kvx-attachments"),
                    QByteArray("/Viduruvid/data/a1/one.png\n\n/Viduruvid/data/a1/two (b).JPG"));
    dropOn(xEdit, &xImages, ptEnd);
    EXPECT_EQ(xEdit.toPlainText(), QStringLiteral("start ![one.png](one.png \"one.png\")<br>\n"
                                                  "![two (b).JPG](two%20%28b%29.JPG \"two (b).JPG\")"));
    // The same drop into a text document: only what the widget itself takes (nothing).
    load(QStringLiteral("doc.txt"));
    dropOn(xEdit, &xImages, ptEnd);
    EXPECT_EQ(xEdit.toPlainText(), QStringLiteral("start "));

    // Another attachment becomes a database hyperlink labelled with its name.
    load(QStringLiteral("doc.md"));
    QMimeData xFile;
    xFile.setData(QStringLiteral("application/kvx-attachments"), QByteArray("/Viduruvid/data/a1/report.pdf"));
    dropOn(xEdit, &xFile, ptEnd);
    // Just the two ends are compared, as the address in between depends on the database.
    const QString sLink = xEdit.toPlainText();
    EXPECT_TRUE(sLink.startsWith(QStringLiteral("start [report.pdf](kvx://"))) << qPrintable(sLink);
    EXPECT_TRUE(sLink.endsWith(QStringLiteral(" \"report.pdf\")"))) << qPrintable(sLink);

    // URLs: the widget inserts their text first; only that step is taken back.
    load(QStringLiteral("doc.md"));
    // Typed through key events so that it lands on the undo stack, where taking back too much
    // would remove it.
    QTest::keyClicks(&xEdit, QStringLiteral("typed "));
    const QString sKvx =
        pDb->makeHyperlinkOfQsfEntry(pDb->dbFilePath(), QStringLiteral("/Viduruvid/data/a1/"),
                                     QStringLiteral("report.pdf"), QString(), true);
    ASSERT_FALSE(sKvx.isEmpty());
    QMimeData xUrls;
    // Three kinds of URL: a local image becomes an image link labelled with its file name, a web
    // address is its own label, and a database link is labelled with the entry's name. The last
    // two have an empty title.
    xUrls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png")),
                   QUrl(QStringLiteral("https://e.org/p")), QUrl(sKvx)});
    dropOn(xEdit, &xUrls, ptEnd);
    EXPECT_EQ(xEdit.toPlainText(),
              QStringLiteral("start typed ![a b.png](file:///tmp/a%20b.png \"a b.png\")<br>\n"
                             "[https://e.org/p](https://e.org/p \"\")<br>\n"
                             "[report.pdf](") +
                  QString(sKvx).replace(QLatin1Char(' '), QStringLiteral("%20")) + QStringLiteral(" \"\")"))
        << qPrintable(xEdit.toPlainText());
    // One undo step removes the three links together.
    xEdit._undo(); // the links; the typed text was never taken back
    EXPECT_EQ(xEdit.toPlainText(), QStringLiteral("start typed "));
}

} // namespace

// Alt with a letter is a menu key: it never puts its letter into the text, in the plain
// or the rich editor, while the plain letter still types.
TEST(AltKeys, AltWithALetterNeverTypesIntoTheEditors)
{
    editors_test::resetSettings();
    QPlainTextEditEx xPlain(nullptr, nullptr, 3);
    QRichTextEditEx xRich(nullptr, nullptr, 2);
    QWidget* vEdits[] = {&xPlain, &xRich};
    for (QWidget* p : vEdits) {
        SCOPED_TRACE(p->metaObject()->className());
        p->resize(300, 200);
        p->show();
        QApplication::setActiveWindow(p);
        ASSERT_TRUE(QTest::qWaitForWindowActive(p));
        p->setFocus();
        auto fnText = [p] {
            // The two editors share no base class that offers toPlainText, so the widget is cast.
            // Whatever is not a QPlainTextEdit is taken as a QTextEdit, which a new entry in
            // vEdits has to respect.
            if (auto* e = qobject_cast<QPlainTextEdit*>(p))
                return e->toPlainText();
            return static_cast<QTextEdit*>(p)->toPlainText();
        };
        // Shows first that the editor accepts typing at all; otherwise the unchanged text after
        // the Alt keys would prove nothing.
        QTest::keyClick(p, Qt::Key_A);
        EXPECT_EQ(fnText(), QStringLiteral("a"));
        for (Qt::Key k : {Qt::Key_F, Qt::Key_Q, Qt::Key_2})
            QTest::keyClick(p, k, Qt::AltModifier);
        EXPECT_EQ(fnText(), QStringLiteral("a"));
        // The editor must still take plain letters after the Alt keys, so "c" follows "a"
        // directly.
        QTest::keyClick(p, Qt::Key_C);
        EXPECT_EQ(fnText(), QStringLiteral("ac"));
        p->hide();
    }
}
