// Opening an item and loading its document: the editor each file gets, the one-shot
// request, the loader's notice, and the status text of the shown document.
#include "dbview/tests/DbViewTestEnv.h"

#include "editors/QPlainTextEditEx.h"
#include "settings/AppSettings.h"
#include "testsupport/LiveObjects.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

using namespace dbview_test;

// Each row gives a file name, the three settings that can matter and the editor kind expected,
// where 3 is the plain editor and 0 stands for a suffix without an editor.
TEST_F(ViewTest, EditorKindByNameAndSettings)
{
    makeView();
    struct Case
    {
        const char* pszName;
        int nHtmlViewer, nMdViewer;
        bool bMdEdit;
        int nKind;
    };
    // HTML follows its viewer setting. Markdown follows its own, unless edit mode is on, which
    // gives 3. A .qrich file gives 2 in both rows although the viewers are set to 1. PNG and MD
    // show that the case of the suffix does not matter.
    const Case vCases[] = {
        {"_~_~_notes.html", 1, 1, false, 1}, {"_~_~_notes.html", 2, 1, false, 2},
        {"_~_~_notes.rtf", 3, 1, false, 3},  {"_~_~_notes.qrich", 1, 1, false, 2},
        {"_~_~_notes.txt", 1, 1, false, 3},  {"_~_~_notes.md", 1, 1, false, 1},
        {"_~_~_notes.md", 1, 1, true, 3},    {"_~_~_notes.md", 1, 2, false, 2},
        {"photo.PNG", 1, 1, false, 1},       {"doc.qrich", 1, 1, false, 2},
        {"page.htm", 2, 1, false, 2},        {"readme.txt", 1, 1, false, 3},
        {"notes.MD", 1, 1, true, 3},         {"archive.zz9", 1, 1, false, 0},
    };
    // The settings are global and are set again for each row, so no row depends on the one before
    // it.
    for (const Case& c : vCases) {
        g_xOpt.m_nContentDefViewerForHtml = c.nHtmlViewer;
        g_xOpt.m_nContentDefViewerForMarkdown = c.nMdViewer;
        g_xOpt.m_bContentOpenInEditModeMarkdownDocs = c.bMdEdit;
        EXPECT_EQ(m_pView->editorKindOf(item("A") + QLatin1Char('/') + QLatin1String(c.pszName)), c.nKind)
            << c.pszName << " html " << c.nHtmlViewer << " md " << c.nMdViewer << " " << c.bMdEdit;
    }
    // This test has no guard object for the settings, so it puts them back by hand.
    g_xOpt.m_nContentDefViewerForHtml = 1;
    g_xOpt.m_nContentDefViewerForMarkdown = 1;
    // Markdown source opens in the plain editor only while the view is writable.
    g_xOpt.m_bContentOpenInEditModeMarkdownDocs = true;
    reopen(true);
    // Edit mode is still on, yet the result is the viewer kind 1 and not 3.
    EXPECT_EQ(m_pView->editorKindOf(item("A") + QStringLiteral("/_~_~_notes.md")), 1);
    g_xOpt.m_bContentOpenInEditModeMarkdownDocs = false;
}

TEST_F(ViewTest, LoadingNotifiesOnceAndLeavesNothingModified)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.md"), QStringLiteral("# Title"));
    writeNote(item("B"), QStringLiteral("plan.txt"), QStringLiteral("line1\nline2"));
    g_xOpt.m_bContentOpenInEditModeMarkdownDocs = true;
    makeView();
    // Connected before the first item is opened, otherwise that signal would be missed and the
    // counts would be one short.
    QSignalSpy xSpy(m_pView, &QDbView::docOpenedInplace);
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    EXPECT_EQ(xSpy.count(), 1);
    EXPECT_TRUE(xSpy.at(0).at(0).toBool());
    // The Markdown note opens for editing because of the setting above; the attachment further
    // down opens read-only.
    EXPECT_FALSE(m_pView->plainEdit()->isReadonly());
    EXPECT_FALSE(m_pView->plainEdit()->isDirty());
    // An attachment opens for viewing by default; its status text names the file.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    // The spy keeps counting, so 2 means one signal for each of the two loads.
    EXPECT_EQ(xSpy.count(), 2);
    EXPECT_EQ(m_pView->curDocFile(), item("B") + QStringLiteral("/plan.txt"));
    EXPECT_TRUE(m_pView->plainEdit()->isReadonly());
    EXPECT_FALSE(m_pView->plainEdit()->isDirty());
    EXPECT_TRUE(m_pView->contentEditorStatsMsg().startsWith(QStringLiteral("plan.txt (PlainEdit: 1, 1)  ")))
        << qPrintable(m_pView->contentEditorStatsMsg());
    g_xOpt.m_bContentOpenInEditModeMarkdownDocs = false;
}

TEST_F(ViewTest, StatusTexts)
{
    makeView();
    // No item has been opened yet, so there is no document to describe.
    EXPECT_EQ(m_pView->contentEditorStatsMsg(), QStringLiteral("N/A"));
    // Decides the kind of note offered for an item that has none, here C.
    g_xOpt.m_sContentDefContentType = QStringLiteral("txt");
    ASSERT_TRUE(m_pView->setCurInfoItem(item("C"), QString(), false));
    // A default note not stored yet: its caption, no time.
    EXPECT_EQ(m_pView->contentEditorStatsMsg(), QStringLiteral("Plain Text Document (PlainEdit: 1, 1)"));
    m_pView->plainEdit()->setPlainText(QStringLiteral("0123456789"), QUrl());
    QTextCursor c = m_pView->plainEdit()->textCursor();
    // Sets the anchor at 8 and moves the caret back to 3: a backward selection of 5 characters,
    // which the text shows as 8-5.
    c.setPosition(8);
    c.setPosition(3, QTextCursor::KeepAnchor);
    m_pView->plainEdit()->setTextCursor(c);
    EXPECT_EQ(m_pView->contentEditorStatsMsg(), QStringLiteral("Plain Text Document (PlainEdit: 8-5)"));
    g_xOpt.m_sContentDefContentType.clear();
}

// Opening B first has to save the changed note of A. When that fails the view must stay where it
// is and keep the requested file name for a later try.
TEST_F(ViewTest, RefusedSaveKeepsTheOneShotRequest)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("a"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    m_pView->plainEdit()->insertPlainText(QStringLiteral("edit"));
    // Removes the folder behind the view's back, so that the pending edit has no place to be
    // saved.
    ASSERT_TRUE(m_pDb->removeFolder(item("A") + QLatin1Char('/'), false));
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    // Set after the first item is open, so that opening A cannot use up the request.
    m_pView->m_sFileToOpen = QStringLiteral("wanted.txt");
    EXPECT_FALSE(m_pView->openInfoItemSmart(item("B")));
    EXPECT_EQ(m_pView->m_sFileToOpen, QStringLiteral("wanted.txt"));
    EXPECT_EQ(m_pView->curDocFile(), item("A") + QStringLiteral("/_~_~_notes.txt"));
}

// Positions are kept for each pair of editor kind and document path, and the top of a document is
// not worth an entry.
TEST_F(ViewTest, ScrollPositionsPerKindAndPathForgottenAtTop)
{
    QString sLong;
    // 400 lines make the document long enough to scroll to 120; a short one would limit the bar to
    // a smaller value.
    for (int i = 0; i < 400; ++i)
        sLong += QStringLiteral("line %1\n").arg(i);
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), sLong);
    makeView();
    const QString sDoc = item("A") + QStringLiteral("/_~_~_notes.txt");
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    m_pView->plainEdit()->verticalScrollBar()->setValue(120);
    m_pView->saveScrollBarValue();
    EXPECT_EQ(m_pView->scrollBarValueOf(sDoc, 3).second, 120);
    // The same path under another kind has no entry and gives 0.
    EXPECT_EQ(m_pView->scrollBarValueOf(sDoc, 1).second, 0);
    m_pView->plainEdit()->verticalScrollBar()->setValue(0);
    m_pView->saveScrollBarValue();
    // Saving at 0 removes the earlier entry for 120 and does not store a zero.
    EXPECT_TRUE(m_pView->scrollPositions().empty());
}

// A view opened and closed leaves no object behind: after a few rounds that fill what is
// shared between views, fifty more end with as many live QObjects as they started with.
TEST_F(ViewTest, AViewOpenedAndClosedLeavesNoObjectBehind)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("a note"));
    // One full life of a view: create, open a note, delete, and let the pending deletions happen.
    auto fnRound = [this] {
        makeView();
        ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
        QCoreApplication::processEvents();
        delete m_pView;
        // The member would otherwise keep pointing to the deleted view.
        m_pView = nullptr;
        m_pWnd->setCentralWidget(new QWidget);
        for (int i = 0; i < 3; ++i) {
            // Deletions asked for with deleteLater are posted as events that processEvents may
            // leave waiting, so they are sent by name. Three passes, because destroying one object
            // can schedule the next.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    for (int i = 0; i < 3; ++i)
        fnRound();
    // Starts counting after three rounds, when objects shared between views already exist and
    // would not be taken for leftovers.
    tarnel_test::LiveObjects xLive;
    for (int i = 0; i < 50; ++i)
        fnRound();
    // Short timers of the last views may still be running: they end on their own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return xLive.count() <= 0; }, 5000))
        << "left behind by 50 views: " << xLive.survivors().toStdString();
}
