// Opening attachments: the locked view's refusal, the open-with menu and the gallery
// command.
#include "dbview/tests/DbViewTestEnv.h"

#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QMenu>

using namespace dbview_test;

// The four attachments are stored before reopen(true), since the database comes back read-only. An
// editor in the view can show three of them; tool.zz9 would need an outside program, which the
// locked view refuses with a box and without a plugin run.
TEST_F(ViewTest, LockedViewOpensOnlyWhatShowsInside)
{
    writeNote(item("A"), QStringLiteral("tool.zz9"), QStringLiteral("x"));
    writeNote(item("A"), QStringLiteral("letter.rtf"), QStringLiteral("{\\rtf1 Hello}"));
    writeNote(item("A"), QStringLiteral("page.qrich"), QStringLiteral("<html><body>rich</body></html>"));
    writeNote(item("A"), QStringLiteral("notes.md"), QStringLiteral("# md"));
    makeView();
    reopen(true);
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    emit m_pView->relationList()->attachmentDoubleClicked(item("A") + QStringLiteral("/tool.zz9"));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("locked as readonly")));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("tool.zz9")));
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.isEmpty());
    for (const char* psz : {"letter.rtf", "page.qrich", "notes.md"}) {
        const QString sDoc = item("A") + QLatin1Char('/') + QLatin1String(psz);
        emit m_pView->relationList()->attachmentDoubleClicked(sDoc);
        EXPECT_EQ(m_pView->curDocFile(), sDoc) << psz;
    }
    // The single OK was used up by the refusal of tool.zz9. A count still at 1 shows that none of
    // the three documents after it raised a box.
    EXPECT_EQ(_CUiResponder::shown().size(), 1) << _CUiResponder::shown().back().text().toStdString();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(ViewTest, OpenWithMenuEntriesAndTheirEnableRule)
{
    writeNote(item("A"), QStringLiteral("one.zz9"), QStringLiteral("1"));
    writeNote(item("A"), QStringLiteral("two.zz9"), QStringLiteral("2"));
    makeView();
    // The program list is a global setting that outlives the test, so it is kept here and written
    // back on the last line.
    const QStringList vKeep = g_xOpt.m_vRelationAttachmentOpenWithPrograms;
    g_xOpt.m_vRelationAttachmentOpenWithPrograms.clear();
    {
        QMenu xMenu;
        // The return value counts programs, not menu entries: an empty list gives 0 although the
        // menu holds one disabled placeholder.
        EXPECT_EQ(m_pView->prepareOpenWithMenu(&xMenu), 0);
        ASSERT_EQ(xMenu.actions().size(), 1);
        EXPECT_EQ(xMenu.actions().at(0)->text(), QStringLiteral("( Empty )"));
        EXPECT_FALSE(xMenu.actions().at(0)->isEnabled());
    }
    g_xOpt.m_vRelationAttachmentOpenWithPrograms =
        QStringList{QStringLiteral("/opt/tools/Cut&Paste.sh"), QStringLiteral("/usr/bin/ed")};
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    m_pView->relationList()->highlightFile(QStringLiteral("one.zz9"));
    // Each call fills a new menu, so the entries reflect the state of that moment: on with one
    // attachment selected, off while the window is busy, off again with both selected. The label
    // drops folder and extension, and its & is doubled because Qt reads a single one as a shortcut
    // mark; the status tip keeps it single.
    const auto fnEnabled = [&] {
        QMenu xMenu;
        EXPECT_EQ(m_pView->prepareOpenWithMenu(&xMenu), 2);
        EXPECT_EQ(xMenu.actions().at(0)->text(), QStringLiteral("Cut&&Paste"));
        EXPECT_EQ(xMenu.actions().at(0)->statusTip(),
                  QStringLiteral("Open attachment with: Cut&Paste (/opt/tools/Cut&Paste.sh)"));
        EXPECT_EQ(xMenu.actions().at(1)->data().toString(), QStringLiteral("/usr/bin/ed"));
        return xMenu.actions().at(0)->isEnabled() && xMenu.actions().at(1)->isEnabled();
    };
    EXPECT_TRUE(fnEnabled());
    m_pWnd->setBusy(true);
    EXPECT_FALSE(fnEnabled());
    m_pWnd->setBusy(false);
    m_pView->relationList()->selectAllItems();
    EXPECT_FALSE(fnEnabled());
    g_xOpt.m_vRelationAttachmentOpenWithPrograms = vKeep;
}

TEST_F(ViewTest, GalleryCommandWarnsWithoutImagesButReportsTrue)
{
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    // The command counts as handled even with nothing to show: the result is true, and only the
    // warning tells the user.
    EXPECT_TRUE(m_pView->openImageGallery(QString()));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("No image files available")));
}
