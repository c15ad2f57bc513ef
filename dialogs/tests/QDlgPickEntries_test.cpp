// The unlink, unlabel and select-attachments pickers over a real database and the real
// panes: their rows, empty and partial choices, and the attachment list following the
// outline.
#include "dialogs/QDlgPickEntries.h"

#include "DialogsTestEnv.h"
#include "panes/QDbAttachmentList.h"
#include "panes/QDbCategoryList.h"
#include "panes/QDbItemLinkList.h"
#include "panes/QDbOutlineView.h"
#include "testsupport/TempDir.h"

#include <QPushButton>

#include <gtest/gtest.h>

using dialogs_test::item;
using dialogs_test::s_sRoot;

namespace {

// Builds a small database for each test and opens the pickers on it. Folder A is linked with B and
// C and carries two labels, X and Y hold files, and Lone has neither links nor labels. The pickers
// show their rows in real panes, so a test selects rows there, calls accept() and reads the chosen
// entries, which are taken from the selection at that moment.
class QDlgPickEntriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        m_pDb = dialogs_test::createDb(QString::fromStdString(m_xDir.file("pick.kvx")));
        ASSERT_TRUE(m_pDb);
        for (const char* psz : {"A/", "B/", "C/", "X/", "Y/", "Lone/"}) {
            ASSERT_TRUE(m_pDb->getFolder(item(psz), true));
            // The hint is the folder name without its trailing slash: "Lone/" becomes "Lone".
            ASSERT_TRUE(m_pDb->setHint(item(psz), QString::fromLatin1(psz).chopped(1)));
        }
        // A is the source of one link and the target of the other, so its unlink list must cover
        // both directions.
        ASSERT_TRUE(m_pDb->makeItemLink(item("A/"), item("B/")));
        ASSERT_TRUE(m_pDb->makeItemLink(item("C/"), item("A/")));
        ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("L1"), -1).isEmpty());
        ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("L2"), -1).isEmpty());
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L1"), item("A/")));
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L2"), item("A/")));
        for (const char* psz : {"X/f1.txt", "X/f2.txt", "Y/g.txt"})
            ASSERT_GE(m_pDb->importFileFromMem(item(psz), "x", 1, false), 0);
    }
    // The row order in the panes is not part of the checks, so results are sorted before they are
    // compared.
    static QStringList sorted(QStringList v)
    {
        v.sort();
        return v;
    }
    static void selectAllRows(QTreeWidget* p, int nFirst = 0)
    {
        for (int i = nFirst; i < p->topLevelItemCount(); ++i)
            p->topLevelItem(i)->setSelected(true);
    }

    // Declared before the database, so the database object is destroyed first and the directory
    // that holds its file afterwards.
    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

TEST_F(QDlgPickEntriesTest, UnlinkAndUnlabelOfferTheRowsAndReportTheSelection)
{
    {
        QDlgUnlinkInfoItem d(nullptr, m_pDb.get(), {item("A/")});
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Unlink info items"));
        ASSERT_EQ(d.listPane()->topLevelItemCount(), 2);
        // Accepting with nothing selected is allowed and gives an empty choice. The same dialog is
        // then accepted again with both rows selected.
        d.accept();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_TRUE(d.chosenEntries().isEmpty());
        selectAllRows(d.listPane());
        d.accept();
        EXPECT_EQ(sorted(d.chosenEntries()), (QStringList{item("B/"), item("C/")}));
        QDlgUnlinkInfoItem dLone(nullptr, m_pDb.get(), {item("Lone/")});
        EXPECT_EQ(dLone.listPane()->topLevelItemCount(), 0);
    }
    // One item with labels is enough: the rows are the labels of A, even though Lone has none.
    QDlgUnlabelInfoItem d(nullptr, m_pDb.get(), {item("A/"), item("Lone/")});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Unlabel info item"));
    ASSERT_EQ(d.listPane()->topLevelItemCount(), 2);
    d.accept();
    EXPECT_TRUE(d.chosenEntries().isEmpty());
    // Starting at row 1 selects just one of the two labels. Which one depends on the row order, so
    // either name is accepted below.
    selectAllRows(d.listPane(), 1);
    d.accept();
    ASSERT_EQ(d.chosenEntries().size(), 1);
    EXPECT_TRUE(QStringList({QStringLiteral("L1"), QStringLiteral("L2")}).contains(d.chosenEntries().at(0)));
    QDlgUnlabelInfoItem dLone(nullptr, m_pDb.get(), {item("Lone/")});
    EXPECT_EQ(dLone.listPane()->topLevelItemCount(), 0);
}

TEST_F(QDlgPickEntriesTest, AttachmentsFollowTheOutlineAndOkNeedsOneItemAndAFile)
{
    QDlgSelectAttachments d(nullptr, m_pDb.get(), QString(), QString(), QStringLiteral("Pick"), item("X/"),
                            true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select attachment(s)"));
    auto* pOk = d.findChild<QPushButton*>(QStringLiteral("OK"));
    EXPECT_EQ(d.outline()->curPath(), item("X/"));
    EXPECT_EQ(d.attachmentList()->topLevelItemCount(), 2);
    // The outline already stands on X and its two files are listed, but OK waits until an
    // attachment is chosen.
    EXPECT_FALSE(pOk->isEnabled());
    d.attachmentList()->setCurrentItem(d.attachmentList()->itemOf(QStringLiteral("f1.txt")));
    EXPECT_TRUE(pOk->isEnabled());
    selectAllRows(d.attachmentList());
    d.accept();
    EXPECT_EQ(sorted(d.chosenAttachments()), (QStringList{item("X/f1.txt"), item("X/f2.txt")}));

    // Two outline rows selected: OK off.
    d.outline()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The selection mode set above is what lets Y be selected next to X. The button state is then
    // refreshed by a direct call.
    d.outline()->itemOf(item("Y/"), true)->setSelected(true);
    d.onUpdateButtons();
    EXPECT_FALSE(pOk->isEnabled());

    // A folder that vanished keeps the list as it was.
    ASSERT_TRUE(m_pDb->trashFolder(item("Y/"), false));
    d.outline()->setCurItem(d.outline()->itemOf(item("Y/"), true), true);
    // The list still belongs to X and shows its two files, as Y can no longer be loaded.
    EXPECT_EQ(d.attachmentList()->m_sQsfPath, item("X/"));
    EXPECT_EQ(d.attachmentList()->topLevelItemCount(), 2);
}

TEST_F(QDlgPickEntriesTest, SingleSelectionAndAFirstItemThatIsNotFound)
{
    QDlgSelectAttachments d(nullptr, m_pDb.get(), QString(), QStringLiteral("Hyperlink to ..."), QString(),
                            item("X/"), false);
    EXPECT_EQ(d.attachmentList()->selectionMode(), QAbstractItemView::SingleSelection);
    d.attachmentList()->setCurrentItem(d.attachmentList()->itemOf(QStringLiteral("f2.txt")));
    // Emitting the pane's signal stands in for a mouse double click and must accept the dialog
    // without OK.
    emit d.attachmentList()->itemDoubleClicked(item("X/f2.txt"));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.chosenAttachments(), QStringList{item("X/f2.txt")});

    // An initial folder that does not exist leaves the outline without a current item, the list
    // empty and OK disabled.
    QDlgSelectAttachments dGone(nullptr, m_pDb.get(), QString(), QString(), QString(), item("Gone/"), true);
    EXPECT_TRUE(dGone.outline()->curPath().isEmpty());
    EXPECT_EQ(dGone.attachmentList()->topLevelItemCount(), 0);
    EXPECT_FALSE(dGone.findChild<QPushButton*>(QStringLiteral("OK"))->isEnabled());
}

} // namespace
