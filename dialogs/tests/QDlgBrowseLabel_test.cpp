// The least label browser: one check box per label path, the initial checks, and the
// checked paths after OK (answered through the UI responder) or none after Cancel.
#include "dialogs/QDlgBrowseLabel.h"

#include "DialogsTestEnv.h"
#include "testsupport/TempDir.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class QDlgBrowseLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        m_pDb = dialogs_test::createDb(QString::fromStdString(m_xDir.file("labels.kvx")));
        ASSERT_TRUE(m_pDb);
        ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Work"), -1).isEmpty());
        ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("Work"), QStringLiteral("Plans"), -1).isEmpty());
        ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Home"), -1).isEmpty());
    }

    QStringList boxes(QDlgBrowseLabel& d)
    {
        QStringList v;
        for (QCheckBox* p : d.findChildren<QCheckBox*>())
            v << p->objectName() + (p->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0"));
        return v;
    }

    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

TEST_F(QDlgBrowseLabelTest, CheckBoxesOverThePaths)
{
    QDlgBrowseLabel d(nullptr, m_pDb.get(), QStringLiteral("Dlg.BrowseLabel.ForQuery"), false, true,
                      QStringLiteral("Pick"), QStringLiteral("Please pick"), QString(),
                      QStringList{QStringLiteral("Work/Plans"), QStringLiteral("Gone")}, false, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pick"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Descr"))->text(), QStringLiteral("Please pick"));
    EXPECT_EQ(boxes(d), (QStringList{QStringLiteral("Work=0"), QStringLiteral("Work/Plans=1"), QStringLiteral("Home=0")}));
    EXPECT_TRUE(d.checkedLabels().isEmpty());

    QDlgBrowseLabel dNone(nullptr, nullptr, QString(), false, true, QString(), QString(), QString(), QStringList(),
                          false, false);
    EXPECT_TRUE(boxes(dNone).isEmpty());
}

TEST_F(QDlgBrowseLabelTest, AcceptAndCancelThroughTheResponder)
{
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::accept({{QStringLiteral("Home"), true}, {QStringLiteral("Work/Plans"), false}}));
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());

    QDlgBrowseLabel d(nullptr, m_pDb.get(), QString(), false, true, QString(), QString(), QString(),
                      QStringList{QStringLiteral("Work/Plans"), QStringLiteral("Work")}, false, false);
    EXPECT_NE(d.exec(), 0);
    EXPECT_EQ(d.checkedLabels(), (QStringList{QStringLiteral("Work"), QStringLiteral("Home")}));

    QDlgBrowseLabel d2(nullptr, m_pDb.get(), QString(), false, true, QString(), QString(), QString(),
                       QStringList{QStringLiteral("Work")}, false, false);
    EXPECT_EQ(d2.exec(), 0);
    EXPECT_TRUE(d2.checkedLabels().isEmpty());
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown().at(0).sClass, QStringLiteral("QDlgBrowseLabel"));
}

} // namespace
