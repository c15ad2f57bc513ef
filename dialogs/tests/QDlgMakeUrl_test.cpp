// The make-URL dialog: the scheme list from the setting, and the composed URL for a table
// of typed addresses.
#include "dialogs/QDlgMakeUrl.h"

#include "DialogsTestEnv.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Checks how the scheme setting turns into combo box entries and how a scheme and a typed address
// make a URL. The static composeUrl() is tried first on a table, then the same rule through a
// dialog, where url() is read after each accept(). The setting is global and is changed between
// two dialogs, so the second one shows the new list.
TEST(QDlgMakeUrl, SchemesSplitFromTheSettingAndTheComposedUrl)
{
    dialogs_test::resetSettings();
    {
        QDlgMakeUrl d(nullptr);
        auto* pSchemes = d.findChild<QComboBox*>(QStringLiteral("Schemes"));
        EXPECT_EQ(pSchemes->count(), 12);
        EXPECT_EQ(pSchemes->currentText(), QStringLiteral("http://"));
        EXPECT_EQ(pSchemes->itemText(6), QStringLiteral("mms://"));
    }
    g_xOpt.m_sAppTweakUriSchemes = QStringLiteral("  ab:// ;;; *cd:  ");
    QDlgMakeUrl d(nullptr);
    auto* pSchemes = d.findChild<QComboBox*>(QStringLiteral("Schemes"));
    ASSERT_EQ(pSchemes->count(), 2);
    EXPECT_EQ(pSchemes->itemText(1), QStringLiteral("cd:"));

    const struct
    {
        const char *pszScheme, *pszTyped, *pszUrl;
    } vCases[] = {
        {"http://", "  example.org/a  ", "http://example.org/a"},
        {"http://", "HTTPS://x", "HTTPS://x"},
        {"https://", "MailTo:x", "MailTo:x"},
        {"http://", "sftp://h/p", "sftp://h/p"},
        {"ftp://", "mms://x", "ftp://mms://x"},
        {"http://", "   ", ""},
        {"http://", "", ""},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(QDlgMakeUrl::composeUrl(QString::fromLatin1(c.pszScheme), QString::fromLatin1(c.pszTyped)),
                  QString::fromLatin1(c.pszUrl))
            << c.pszTyped;
    }
    // Through the dialog: the current scheme, and OK also for a blank address.
    pSchemes->setCurrentIndex(1);
    d.findChild<QLineEdit*>(QStringLiteral("Address"))->setText(QStringLiteral(" mms://x "));
    d.accept();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.url(), QStringLiteral("cd:mms://x"));
    d.findChild<QLineEdit*>(QStringLiteral("Address"))->setText(QStringLiteral("  "));
    // A second accept() replaces the earlier URL, here with an empty one.
    d.accept();
    EXPECT_TRUE(d.url().isEmpty());
}

} // namespace
