// The bookmark dialogs over a real database: the add dialog's name, the rows and their
// icons, the enabled buttons, moves, deletion with and without the prompt, and renaming
// in place.
#include "dialogs/QDlgAddBookmark.h"
#include "dialogs/QDlgBrowseBookmark.h"

#include "DialogsTestEnv.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "testsupport/TempDir.h"
#include "widgets/FileIconUtils.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QFileIconProvider>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using dialogs_test::item;
using dialogs_test::s_sRoot;

namespace {

// Runs the bookmark dialogs against a real database and compares three views of the same data: the
// rows on screen, the dialog's answers and the records read back through names(). The fixture
// swaps the application's shared icons, icon provider and icon cache for plain colours, so that a
// row's icon can be recognised by its pixels, and puts them back afterwards. Message boxes are
// answered from a queue that a test fills before the action that opens them. Edits in place finish
// in the event loop, so flush() has to run before their outcome is read.
QIcon solidIcon(const QColor& c)
{
    QPixmap x(16, 16);
    x.fill(c);
    return QIcon(x);
}

// Both sides of a comparison pass through here, because QImage equality also looks at the pixel
// format and not just at the colours.
QImage imageOf(const QIcon& x)
{
    return x.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Gives every file the same grey icon, whatever its type or the desktop theme, so the expected
// type icon is known in advance.
class GreyProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo&) const override { return solidIcon(Qt::gray); }
};

using _CUi = _CUiResponder;

class QDlgBrowseBookmarkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        // A size of 16 matches what imageOf() asks for, and a badge of 10 leaves part of the icon
        // below it visible.
        g_xOpt.m_nAppUIIconSizeListItem = 16;
        g_xOpt.m_nAppUIIconSizeBadge = 10;
        g_xOpt.m_nAppUIIconSizeZoomLevel = 100;
        // The cache is static and may hold icons from an earlier test; a cached one would be used
        // instead of asking the grey provider.
        _CFileIconUtils::g_mFileIconsCache.clear();
        _CFileIconUtils::setIconProvider(&m_xProvider);
        // A copy by value, made before the first assertion: TearDown() also runs when SetUp()
        // stops early and must have the real icons to restore.
        m_xOldIcons = commonIcons();
        // One distinct colour for each role, so a wrong choice of icon shows up as a different
        // image.
        commonIcons().m_icoListBookmark = solidIcon(Qt::red);
        commonIcons().m_icoBadgeShortcut = solidIcon(Qt::blue);
        commonIcons().m_icoOutlineLeaf = solidIcon(Qt::green);
        commonIcons().m_icoOutlineRoot = solidIcon(Qt::black);
        commonIcons().m_icoOutlineBranch = solidIcon(Qt::darkGreen);

        m_pDb = dialogs_test::createDb(QString::fromStdString(m_xDir.file("bm.kvx")));
        ASSERT_TRUE(m_pDb);
        ASSERT_TRUE(m_pDb->getFolder(item("A/"), true));
        ASSERT_TRUE(m_pDb->setHint(item("A/"), QStringLiteral("Alpha")));
        ASSERT_TRUE(m_pDb->getFolder(item("B/"), true));
        ASSERT_TRUE(m_pDb->setHint(item("B/"), QStringLiteral("Beta")));
        ASSERT_GE(m_pDb->importFileFromMem(item("A/f.txt"), "x", 1, false), 0);
        ASSERT_GE(m_pDb->importFileFromMem(item("A/gone.txt"), "x", 1, false), 0);
        ASSERT_GT(m_pDb->createShortcut(item("A/s.url"), QStringLiteral("http://example.org/")), 0);
        // The ids are appended in row order, so m_vIds.at(i) belongs to row i: three bookmarks in
        // A/, "plain" in B/ and five for the default content names, 9 rows in all.
        m_vIds << m_pDb->addBookmark(QStringLiteral("one"), item("A/"), QStringLiteral("f.txt"),
                                     QStringLiteral("x"));
        m_vIds << m_pDb->addBookmark(QStringLiteral("two"), item("A/"), QStringLiteral("s.url"), QString());
        m_vIds << m_pDb->addBookmark(QStringLiteral("three"), item("A/"), QStringLiteral("gone.txt"),
                                     QString());
        m_vIds << m_pDb->addBookmark(QStringLiteral("plain"), item("B/"), QString(), QString());
        for (const char* psz :
             {"_~_~_notes.html", "_~_~_notes.qrich", "_~_~_notes.txt", "_~_~_notes.md", "_~_~_notes.rtf"}) {
            m_vIds << m_pDb->addBookmark(QStringLiteral("def ") + QString::fromLatin1(psz), item("B/"),
                                         QString::fromLatin1(psz), QString());
        }
        // qAsConst keeps the loop from detaching the list; -1 is the id of a failed insertion.
        for (qint64 n : qAsConst(m_vIds))
            ASSERT_NE(n, -1);
        // Removed only after its bookmark exists, which leaves row 2 pointing at an attachment
        // that is gone.
        ASSERT_TRUE(m_pDb->removeFile(item("A/gone.txt"), false));
    }
    void TearDown() override
    {
        commonIcons() = m_xOldIcons;
        // The provider is a member of this fixture, so the global pointer must be dropped before
        // the fixture dies. Clearing the cache then keeps grey icons out of later tests.
        _CFileIconUtils::setIconProvider(nullptr);
        _CFileIconUtils::g_mFileIconsCache.clear();
    }
    // Gives null for a button the dialog does not have, which the manage dialog's test relies on.
    static QPushButton* btn(QDialog& d, const char* psz)
    {
        return d.findChild<QPushButton*>(QString::fromLatin1(psz));
    }
    // Reads the database and not the list, so a change that reached only the screen is noticed.
    // The order is the stored one, which the move tests depend on.
    QStringList names() const
    {
        QList<_CBookmarkItem> v;
        m_pDb->bookmarks(v);
        QStringList vNames;
        for (const _CBookmarkItem& x : v)
            vNames << x.m_sName;
        return vNames;
    }
    // The delegate commits and closes the editor from the event loop, and the dialog takes
    // the closed editor from there too.
    static void flush()
    {
        // One pass may only post the next event, as when the commit leads to the closing and that
        // to the dialog's own handling; hence several rounds.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Opens the name editor of a row, types the text and commits it with Return.
    static void renameRow(QDlgBrowseBookmark& d, int iRow, const QString& sText)
    {
        QTreeWidgetItem* p = d.list()->topLevelItem(iRow);
        d.list()->setCurrentItem(p);
        d.list()->editItem(p, 0);
        // The view creates its editor as a child of the viewport. An editor left from an earlier
        // rename could be found instead, which is why each rename ends with flush().
        auto* pEdit = d.list()->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(pEdit);
        pEdit->setText(sText);
        QTest::keyClick(pEdit, Qt::Key_Return);
        flush();
    }

    GreyProvider m_xProvider;
    _CCommonIcons m_xOldIcons;
    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
    // Bookmark ids by row number, as filled in SetUp().
    QList<qint64> m_vIds;
};

TEST(QDlgAddBookmark, OkFollowsTheFieldAndABlankIsAName)
{
    dialogs_test::resetSettings();
    QDlgAddBookmark d(nullptr, QString());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add to bookmarks"));
    auto* pOk = d.findChild<QPushButton*>(QStringLiteral("OK"));
    EXPECT_FALSE(pOk->isEnabled());
    // A lone blank is enough to enable OK, so the name is neither trimmed for the check nor in the
    // result.
    QTest::keyClick(d.nameField(), Qt::Key_Space);
    EXPECT_TRUE(pOk->isEnabled());
    pOk->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.name(), QStringLiteral(" "));
    QDlgAddBookmark d2(nullptr, QStringLiteral("Proposed"));
    EXPECT_TRUE(d2.findChild<QPushButton*>(QStringLiteral("OK"))->isEnabled());
    // Clearing from code counts as well: OK follows the field's content, not just key presses.
    d2.nameField()->clear();
    EXPECT_FALSE(d2.findChild<QPushButton*>(QStringLiteral("OK"))->isEnabled());
}

TEST_F(QDlgBrowseBookmarkTest, RowsTextsAndIcons)
{
    QDlgBrowseBookmark d(nullptr, m_pDb.get(), QStringLiteral("Pick one"), true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pick one"));
    QTreeWidgetEx* pList = d.list();
    ASSERT_EQ(pList->topLevelItemCount(), 9);
    EXPECT_EQ(pList->columnCount(), 4);
    EXPECT_EQ(pList->headerItem()->text(3), QStringLiteral("Anchor Name"));
    EXPECT_EQ(pList->currentItem(), nullptr);
    QTreeWidgetItem* p0 = pList->topLevelItem(0);
    EXPECT_EQ(p0->text(0), QStringLiteral("one"));
    EXPECT_EQ(p0->text(1), QStringLiteral("Alpha"));
    EXPECT_EQ(p0->text(2), QStringLiteral("f.txt"));
    EXPECT_EQ(p0->text(3), QStringLiteral("x"));
    EXPECT_EQ(p0->data(0, Qt::UserRole).toLongLong(), m_vIds.at(0));
    EXPECT_TRUE(p0->flags() & Qt::ItemIsEditable);
    // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128).
    EXPECT_EQ(p0->textAlignment(2), 129);

    const QImage xGrey = imageOf(solidIcon(Qt::gray));
    const QImage xBookmark = imageOf(commonIcons().m_icoListBookmark);
    EXPECT_EQ(imageOf(p0->icon(0)), xGrey); // the file's type icon
    const QImage xShortcut = imageOf(pList->topLevelItem(1)->icon(0));
    EXPECT_NE(xShortcut, xGrey); // badged
    // The badge sits in the lower left corner: pixel (1, 14) is blue there, while (14, 1) at the
    // upper right still shows the grey type icon.
    EXPECT_EQ(xShortcut.pixelColor(1, 14), QColor(Qt::blue));
    EXPECT_EQ(xShortcut.pixelColor(14, 1), QColor(Qt::gray));
    EXPECT_EQ(imageOf(pList->topLevelItem(2)->icon(0)), xBookmark); // a removed attachment
    const QImage xItemIcon = imageOf(m_pDb->getItemIconSmart(item("B/"), true, false, false));
    // Without this check the loop below could pass with the plain bookmark icon on both sides.
    EXPECT_NE(xItemIcon, xBookmark);
    // Rows 3 to 8 are "plain", with no file name, and the five default content names; both kinds
    // must look the same.
    for (int i = 3; i < 9; ++i) {
        QTreeWidgetItem* p = pList->topLevelItem(i);
        EXPECT_EQ(p->text(1), QStringLiteral("Beta")) << i;
        EXPECT_EQ(p->text(2), QStringLiteral("<Default content>")) << i;
        EXPECT_EQ(imageOf(p->icon(0)), xItemIcon) << i;
    }

    // The chosen id: the current row's, -1 with none.
    d.accept();
    EXPECT_EQ(d.chosenBookmarkId(), -1);
    pList->setCurrentItem(pList->topLevelItem(3));
    d.accept();
    EXPECT_EQ(d.chosenBookmarkId(), m_vIds.at(3));
    EXPECT_EQ(d.curBookmarkItem().m_sName, QStringLiteral("plain"));
    // A row whose bookmark has gone gives the empty record.
    ASSERT_TRUE(m_pDb->removeBookmark(m_vIds.at(3)));
    // The row is still in the list, but its id no longer leads to a record, so accepting again
    // must replace the earlier choice with -1.
    d.accept();
    EXPECT_EQ(d.chosenBookmarkId(), -1);

    QDlgBookmarkManage dManage(nullptr, m_pDb.get());
    EXPECT_EQ(dManage.windowTitle(), QStringLiteral("Manage bookmarks"));
    EXPECT_EQ(btn(dManage, "OK"), nullptr);
    EXPECT_NE(btn(dManage, "Close"), nullptr);
    // Holds only while the subclass has its own Q_OBJECT; without it the meta object would report
    // the base class.
    EXPECT_STREQ(dManage.metaObject()->className(), "QDlgBookmarkManage");
}

TEST_F(QDlgBrowseBookmarkTest, ButtonsFollowTheSelectionAndMovesGoToTheDatabase)
{
    QDlgBrowseBookmark d(nullptr, m_pDb.get(), QString(), true);
    QTreeWidgetEx* pList = d.list();
    // Five digits, 1 for enabled, in the order up, down, delete, rename, OK. "01111" is the first
    // row, which cannot move up.
    auto state = [&]() {
        return QString::fromLatin1("%1%2%3%4%5")
            .arg(int(btn(d, "MoveUp")->isEnabled()))
            .arg(int(btn(d, "MoveDown")->isEnabled()))
            .arg(int(btn(d, "Delete")->isEnabled()))
            .arg(int(btn(d, "Rename")->isEnabled()))
            .arg(int(btn(d, "OK")->isEnabled()));
    };
    EXPECT_EQ(state(), QStringLiteral("00000"));
    pList->setCurrentItem(pList->topLevelItem(0));
    EXPECT_EQ(state(), QStringLiteral("01111"));
    pList->setCurrentItem(pList->topLevelItem(8));
    EXPECT_EQ(state(), QStringLiteral("10111"));
    pList->setCurrentItem(pList->topLevelItem(4));
    EXPECT_EQ(state(), QStringLiteral("11111"));
    // Adds a second row to the selection. Moving, renaming and OK need exactly one row, so only
    // delete stays on: "00100".
    pList->topLevelItem(5)->setSelected(true);
    EXPECT_EQ(state(), QStringLiteral("00100"));

    // Reduces the selection to one row again; with two selected the move buttons would be disabled
    // and the click would do nothing.
    pList->setCurrentItem(pList->topLevelItem(0));
    btn(d, "MoveDown")->click();
    EXPECT_EQ(names().mid(0, 2), (QStringList{QStringLiteral("two"), QStringLiteral("one")}));
    // The moved row stays current, so the following click on MoveUp acts on the same bookmark and
    // undoes the move.
    EXPECT_EQ(pList->currentItem()->text(0), QStringLiteral("one"));
    EXPECT_EQ(pList->topLevelItem(0)->text(0), QStringLiteral("two"));
    btn(d, "MoveUp")->click();
    EXPECT_EQ(names().first(), QStringLiteral("one"));
    EXPECT_EQ(pList->currentItem(), pList->topLevelItem(0));
    EXPECT_EQ(state(), QStringLiteral("01111"));
}

TEST_F(QDlgBrowseBookmarkTest, DeleteWithAndWithoutThePrompt)
{
    QDlgBookmarkManage d(nullptr, m_pDb.get());
    QTreeWidgetEx* pList = d.list();
    _CUi::_CScope xUi;
    g_xOpt.m_bAppPromptOnBookmarkDeletion = false;
    pList->setCurrentItem(pList->topLevelItem(0));
    // Rows 0 and 1 go together: 9 bookmarks become 7 and "three" moves to the top.
    pList->topLevelItem(1)->setSelected(true);
    btn(d, "Delete")->click();
    EXPECT_TRUE(_CUi::shown().isEmpty());
    EXPECT_EQ(names().size(), 7);
    EXPECT_EQ(pList->topLevelItemCount(), 7);
    EXPECT_EQ(pList->topLevelItem(0)->text(0), QStringLiteral("three"));

    g_xOpt.m_bAppPromptOnBookmarkDeletion = true;
    pList->setCurrentItem(pList->topLevelItem(0));
    // The box would block inside click(), so its answer has to be waiting.
    _CUi::push(_CUi::_CAnswer::button(QMsgBox::BtnNo));
    btn(d, "Delete")->click();
    ASSERT_EQ(_CUi::shown().size(), 1);
    EXPECT_EQ(_CUi::shown().at(0).vLines.value(0),
              QStringLiteral("Deleting the selected bookmark(s); Proceed?"));
    EXPECT_EQ(names().size(), 7);
    // Dismissing the box counts as No. The selection survives both refusals, so the later Yes
    // deletes "three", leaving 6.
    _CUi::push(_CUi::_CAnswer::cancel());
    btn(d, "Delete")->click();
    EXPECT_EQ(names().size(), 7);
    _CUi::push(_CUi::_CAnswer::button(QMsgBox::BtnYes));
    btn(d, "Delete")->click();
    EXPECT_EQ(names().size(), 6);
    EXPECT_FALSE(names().contains(QStringLiteral("three")));
    // An answer left over would mean that an expected box never opened.
    EXPECT_EQ(_CUi::unanswered(), 0);
}

TEST_F(QDlgBrowseBookmarkTest, RenameInPlaceByTheSecondClick)
{
    QDlgBookmarkManage d(nullptr, m_pDb.get());
    // The window has to be on screen: the clicks need laid-out rows, and isVisible() is false for
    // an editor inside a hidden dialog.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTreeWidgetEx* pList = d.list();
    _CUi::_CScope xUi;

    // A first click selects; the second on the same row opens the editor.
    auto click = [&](int iRow) {
        QTreeWidgetItem* p = pList->topLevelItem(iRow);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pList->visualItemRect(p).center());
    };
    // A closed editor can linger as a hidden child until the event loop deletes it, so finding one
    // is not enough.
    auto editing = [&]() {
        return pList->viewport()->findChild<QLineEdit*>() != nullptr &&
               pList->viewport()->findChild<QLineEdit*>()->isVisible();
    };
    click(0);
    EXPECT_FALSE(editing());
    click(1);
    // Row 0 was clicked before, but row 1 came in between, so this counts as a first click again.
    click(0);
    EXPECT_FALSE(editing());
    // With the selection gone, the next click on row 0 only selects it, although it was also the
    // last row clicked.
    pList->clearSelection();
    QCoreApplication::processEvents();
    click(0);
    EXPECT_FALSE(editing());
    click(0);
    ASSERT_TRUE(editing());
    auto* pEdit = pList->viewport()->findChild<QLineEdit*>();
    pEdit->setText(QStringLiteral("uno"));
    QTest::keyClick(pEdit, Qt::Key_Return);
    // The rename reaches the database from the event loop; reading names() earlier could still
    // give "one".
    flush();
    EXPECT_EQ(names().first(), QStringLiteral("uno"));
    EXPECT_EQ(pList->topLevelItem(0)->text(0), QStringLiteral("uno"));

    // A taken name warns and reverts; an empty or equal one is silent.
    _CUi::push(_CUi::_CAnswer::button(QMsgBox::BtnOK));
    renameRow(d, 0, QStringLiteral("two"));
    ASSERT_EQ(_CUi::shown().size(), 1);
    EXPECT_EQ(_CUi::shown().at(0).sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(_CUi::shown().at(0).vLines.contains(QStringLiteral("The bookmark name already exists.")));
    EXPECT_TRUE(_CUi::shown().at(0).vLines.contains(QStringLiteral("two")));
    EXPECT_EQ(pList->topLevelItem(0)->text(0), QStringLiteral("uno"));
    EXPECT_EQ(names().mid(0, 2), (QStringList{QStringLiteral("uno"), QStringLiteral("two")}));
    renameRow(d, 0, QString());
    renameRow(d, 0, QStringLiteral("uno"));
    // The count is still the 1 from the taken name, so neither the empty nor the unchanged name
    // opened a box.
    EXPECT_EQ(_CUi::shown().size(), 1);
    EXPECT_EQ(pList->topLevelItem(0)->text(0), QStringLiteral("uno"));
    EXPECT_EQ(names().first(), QStringLiteral("uno"));
    EXPECT_EQ(_CUi::unanswered(), 0);
}

} // namespace
