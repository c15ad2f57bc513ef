// Open-with dialog: rows from the setting, Browse adding a program (twice) but not a
// folder, Remove taking every equal entry, LastInvoked following the current row, and
// the OK state.
#include "dialogs/QDlgOpenAttachWith.h"

#include "DialogsTestEnv.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Clicks the dialog's real buttons while _CUiResponder supplies the answers for the file picker
// and the message box. An answer has to be pushed before the click that uses it. The program list
// and the last invoked program live in g_xOpt and change as soon as the user acts, not on OK, so
// the tests compare the tree rows with the setting after each step.
class QDlgOpenAttachWithTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        m_sDir = QString::fromStdString(m_xDir.path());
        m_sVim = m_sDir + QStringLiteral("/vim");
        // The picker answer has to name an existing file, as Browse takes this path but refuses
        // the folder around it.
        ASSERT_TRUE(dialogs_test::writeFile(m_sVim, "#!/bin/sh\n"));
    }
    // Returns the first button whose text begins with the prefix, so a caption may go on after it.
    // The result is null if none matches, and callers use it unchecked.
    static QPushButton* button(QDlgOpenAttachWith& d, const QString& sPrefix)
    {
        for (auto* p : d.findChildren<QPushButton*>())
            if (p->text().startsWith(sPrefix))
                return p;
        return nullptr;
    }
    tarnel_test::TempDir m_xDir;
    QString m_sDir;
    QString m_sVim;
};

TEST_F(QDlgOpenAttachWithTest, BrowseAddsProgramsButNotFolders)
{
    // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
    const _CUiResponder::_CScope xResponder;
    QDlgOpenAttachWith d(nullptr);
    auto* pList = d.findChild<QTreeWidgetEx*>(QStringLiteral("Programs"));
    auto* pProgram = d.findChild<QLineEdit*>(QStringLiteral("Program"));
    EXPECT_EQ(pList->columnCount(), 2);
    EXPECT_EQ(pList->headerItem()->text(1), QStringLiteral("Location"));
    EXPECT_EQ(pList->iconSize(), QSize(16, 16));
    EXPECT_EQ(pList->topLevelItemCount(), 0);
    QPushButton* pOk = button(d, QStringLiteral("OK"));
    // With no program entered there is nothing to run, so OK starts disabled.
    EXPECT_FALSE(pOk->isEnabled());
    EXPECT_FALSE(button(d, QStringLiteral("Remove"))->isEnabled());

    // The same file is picked twice on purpose: duplicates are kept, as two rows and two entries
    // in the setting.
    for (int i = 0; i < 2; ++i) {
        _CUiResponder::push(_CUiResponder::_CAnswer::files({m_sVim}));
        button(d, QStringLiteral("Browse"))->click();
    }
    // The last recorded prompt is the second picker, which opens in the folder of the program
    // chosen by the first.
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(0), m_sDir); // the program's folder
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(1), QStringLiteral("Programs (*)"));
    ASSERT_EQ(pList->topLevelItemCount(), 2);
    EXPECT_EQ(pList->topLevelItem(1)->text(0), QStringLiteral("vim"));
    EXPECT_EQ(pList->topLevelItem(1)->text(1), m_sVim);
    EXPECT_EQ(g_xOpt.m_vRelationAttachmentOpenWithPrograms, QStringList({m_sVim, m_sVim}));
    EXPECT_EQ(pProgram->text(), m_sVim);
    EXPECT_TRUE(pOk->isEnabled());

    _CUiResponder::push(_CUiResponder::_CAnswer::files({m_sDir}));
    button(d, QStringLiteral("Browse"))->click();
    // A folder leaves both the tree and the setting at two entries.
    EXPECT_EQ(pList->topLevelItemCount(), 2);
    EXPECT_EQ(g_xOpt.m_vRelationAttachmentOpenWithPrograms.size(), 2);
}

TEST_F(QDlgOpenAttachWithTest, RemoveAndLastInvoked)
{
    const QString sOther = QStringLiteral("/usr/bin/other");
    // The same path stands at both ends, so removing row 2 shows what happens to its equal at row
    // 0.
    g_xOpt.m_vRelationAttachmentOpenWithPrograms = QStringList{m_sVim, sOther, m_sVim};
    g_xOpt.m_sRelationAttachmentOpenWithLastInvoked = sOther;
    const _CUiResponder::_CScope xResponder;
    {
        QDlgOpenAttachWith d(nullptr);
        auto* pList = d.findChild<QTreeWidgetEx*>(QStringLiteral("Programs"));
        auto* pProgram = d.findChild<QLineEdit*>(QStringLiteral("Program"));
        ASSERT_EQ(pList->topLevelItemCount(), 3);
        // The edit field starts with the last invoked program and not with the first row.
        EXPECT_EQ(pProgram->text(), sOther);
        EXPECT_TRUE(button(d, QStringLiteral("OK"))->isEnabled());

        pList->setCurrentItem(pList->topLevelItem(2));
        EXPECT_EQ(pProgram->text(), m_sVim);
        // Moving to another row writes the setting at once, before any OK.
        EXPECT_EQ(g_xOpt.m_sRelationAttachmentOpenWithLastInvoked, m_sVim);
        QPushButton* pRemove = button(d, QStringLiteral("Remove"));
        EXPECT_TRUE(pRemove->isEnabled());

        // Answering No must leave the three rows and the three entries alone.
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
        pRemove->click();
        EXPECT_EQ(_CUiResponder::shown().last().vBtnIds, QList<int>({QMsgBox::BtnYes, QMsgBox::BtnNo}));
        EXPECT_EQ(pList->topLevelItemCount(), 3);
        EXPECT_EQ(g_xOpt.m_vRelationAttachmentOpenWithPrograms.size(), 3);

        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
        pRemove->click();
        EXPECT_EQ(pList->topLevelItemCount(), 2);
        // The setting drops each entry equal to the removed path, going from 3 to 1, while the
        // tree loses a single row, going from 3 to 2.
        EXPECT_EQ(g_xOpt.m_vRelationAttachmentOpenWithPrograms, QStringList({sOther}));
        d.reject();
    }
    // The setting stays after Cancel; the typed text is returned unchanged on OK.
    EXPECT_FALSE(g_xOpt.m_sRelationAttachmentOpenWithLastInvoked.isEmpty());
    QDlgOpenAttachWith d(nullptr);
    d.findChild<QLineEdit*>(QStringLiteral("Program"))->setText(QStringLiteral(" typed path "));
    d.accept();
    EXPECT_EQ(d.programPath(), QStringLiteral(" typed path "));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

} // namespace
