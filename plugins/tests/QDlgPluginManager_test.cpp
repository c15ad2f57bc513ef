// The plug-in manager: rows of the catalogued plug-ins with actions, numbered without gaps,
// sorting by caption in byte order and by number numerically, the detail columns and their
// remembered state, and the read-only source view.
#include "plugins/PluginItems.h"
#include "plugins/QDlgPluginManager.h"
#include "plugins/QDlgTextBox.h"
#include "settings/AppSettings.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using _CAnswer = _CUiResponder::_CAnswer;

namespace {
// Gives each test a known plug-in list in place of the global one and puts that list and the
// details option back afterwards, so no test sees another's changes. A dialog takes up both when
// it is built, so a test has to set them before making one.
class PluginManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_vSaved = _CPluginItems::s_vItems;
        _CPluginItems::s_vItems.clear();
        m_bDetails = g_xOpt.m_bDlgPluginListShowDetails;
        // Twelve plug-ins with actions, one without (no category) in the middle.
        for (int i = 0; i < 13; ++i) {
            _CPluginItem x;
            // Padding to two digits gives p00.js to p12.js, so a row's file name tells which index
            // it came from.
            x.m_sFilePath = m_xDir.filePath(QStringLiteral("p%1.js").arg(i, 2, 10, QLatin1Char('0')));
            x.m_sID = QStringLiteral("id%1").arg(i);
            x.m_sAppVerMin = QStringLiteral("4.0");
            if (i != 5) {
                const QString sCaption = i == 1   ? QStringLiteral("alpha")
                                         : i == 2 ? QStringLiteral("Zeta")
                                                  : QStringLiteral("m%1").arg(i);
                // m_xOwner deletes the actions when the fixture is destroyed. TearDown runs before
                // that and has by then taken the items that point to them out of the global list.
                x.m_pAction = new QAction(sCaption, &m_xOwner);
                x.m_pAction->setStatusTip(QStringLiteral("Does %1 (Plugin)").arg(i));
                x.m_vCategories << QStringLiteral("MainMenu.Tools");
            }
            _CPluginItems::s_vItems.push_back(x);
        }
        // Only p00.js gets a file on disk. The other rows name files that do not exist, which the
        // source view test relies on.
        QFile f(_CPluginItems::s_vItems[0].m_sFilePath);
        f.open(QIODevice::WriteOnly);
        f.write("//sValidation=kvxjs\nalert('hi');\n");
    }
    void TearDown() override
    {
        _CPluginItems::s_vItems = m_vSaved;
        g_xOpt.m_bDlgPluginListShowDetails = m_bDetails;
    }
    static QStringList column(QTreeWidget* p, int c)
    {
        QStringList v;
        for (int i = 0; i < p->topLevelItemCount(); ++i)
            v << p->topLevelItem(i)->text(c);
        return v;
    }
    QTemporaryDir m_xDir;
    QObject m_xOwner;
    _CPluginItems m_vSaved;
    bool m_bDetails = false;
};
} // namespace

TEST_F(PluginManager, RowsSortingAndDetailColumns)
{
    g_xOpt.m_bDlgPluginListShowDetails = false;
    QDlgPluginsManage xDlg(nullptr);
    QTreeWidgetEx* pList = xDlg.pluginList();
    ASSERT_EQ(pList->topLevelItemCount(), 12);
    QStringList vNo;
    for (int i = 1; i <= 12; ++i)
        vNo << QString::number(i);
    EXPECT_EQ(column(pList, 0), vNo);
    EXPECT_EQ(pList->topLevelItem(5)->text(1), QStringLiteral("p06.js")); // p05 has no action
    // The status tip was "Does 0 (Plugin)"; the column shows it without the suffix.
    EXPECT_EQ(pList->topLevelItem(0)->text(4), QStringLiteral("Does 0"));
    // No highest version was set, so the range stays open on the right.
    EXPECT_EQ(pList->topLevelItem(0)->text(6), QStringLiteral("Ver [4.0 - ]"));
    EXPECT_EQ(pList->topLevelItem(0)->text(7), m_xDir.path() + QLatin1Char('/'));

    // In byte order "Z" (0x5A) comes before "a" (0x61). An order that ignores case would put alpha
    // first.
    pList->sortByColumn(3, Qt::AscendingOrder);
    const QStringList vCaptions = column(pList, 3);
    EXPECT_LT(vCaptions.indexOf(QStringLiteral("Zeta")), vCaptions.indexOf(QStringLiteral("alpha")));
    // Sorted as text, the numbers would run 1, 10, 11, 12, 2.
    pList->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(column(pList, 0), vNo); // 10 after 9

    for (int c : {5, 8, 9, 10, 11, 12})
        EXPECT_TRUE(pList->isColumnHidden(c)) << c;
    for (int c : {0, 1, 2, 3, 4, 6, 7, 13})
        EXPECT_FALSE(pList->isColumnHidden(c)) << c;
    // The columns follow the box at once, but the option is checked only after the dialog has
    // closed.
    xDlg.detailsCheckBox()->setChecked(true);
    EXPECT_FALSE(pList->isColumnHidden(9));
    // Esc ends in reject, which remembers the choice.
    QTest::keyClick(&xDlg, Qt::Key_Escape);
    EXPECT_TRUE(g_xOpt.m_bDlgPluginListShowDetails);
    QDlgPluginsManage xAgain(nullptr);
    EXPECT_TRUE(xAgain.detailsCheckBox()->isChecked());
    EXPECT_FALSE(xAgain.pluginList()->isColumnHidden(12));
}

TEST_F(PluginManager, ViewSourceShowsTheFileReadOnly)
{
    QDlgPluginsManage xDlg(nullptr);
    QTreeWidgetEx* pList = xDlg.pluginList();
    EXPECT_FALSE(xDlg.viewSourceButton()->isEnabled());
    _CUiResponder::_CScope xUi;
    // A row whose file is gone: nothing opens.
    pList->setCurrentItem(pList->topLevelItem(1));
    // The button needs only a current row; whether the file exists matters when the source is
    // asked for.
    EXPECT_TRUE(xDlg.viewSourceButton()->isEnabled());
    xDlg.onViewSourceCode();
    EXPECT_TRUE(_CUiResponder::shown().empty());

    pList->setCurrentItem(pList->topLevelItem(0));
    QString sText;
    bool bReadOnly = false;
    // The answer is queued before the call that opens the box. It copies what it sees into locals,
    // as the checks run after the box has closed. Without an editor in the box, both locals keep
    // their start values and the checks below fail.
    _CUiResponder::push(_CAnswer::interact([&](QDialog* p) {
        if (auto* pEdit = p->findChild<QPlainTextEdit*>()) {
            sText = pEdit->toPlainText();
            bReadOnly = pEdit->isReadOnly();
        }
        p->reject();
    }));
    xDlg.onViewSourceCode();
    ASSERT_EQ(_CUiResponder::shown().size(), 1u);
    EXPECT_EQ(_CUiResponder::shown()[0].sTitle, QStringLiteral("View source code"));
    EXPECT_TRUE(sText.contains(QStringLiteral("alert('hi');")));
    EXPECT_TRUE(bReadOnly);
}
