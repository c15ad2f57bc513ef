// Set-password and comment dialogs: the OK state in both storage modes, the result, the
// comment label and the untrimmed comment.
#include "dialogs/QDlgComment.h"
#include "dialogs/QDlgSetPasswd.h"

#include "DialogsTestEnv.h"
#include "settings/AppSettings.h"
#include "widgets/QPasswdEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives the password and comment dialogs through their widgets and checks when OK is enabled and
// what the dialog then returns. Fields are looked up by object name, buttons by caption through
// buttonOf, which returns null when nothing matches. The two dialogs differ in one rule: a
// password must be non-empty and entered twice alike, while a comment may be empty.
QPushButton* buttonOf(QWidget& d, const char* pszText)
{
    for (auto* p : d.findChildren<QPushButton*>())
        if (p->text() == QLatin1String(pszText))
            return p;
    return nullptr;
}

TEST(QDlgSetPasswdTest, OkNeedsEqualNonEmptyPasswordsInBothModes)
{
    dialogs_test::resetSettings();
    // Each row holds both entries and the expected OK state. "Secret" against "secret" shows that
    // the comparison is case-sensitive, and the pair of single blanks shows that a blank counts as
    // a password.
    struct
    {
        const char* psz1;
        const char* psz2;
        bool bOk;
    } const vCases[] = {
        {"", "", false},        {"abc", "", false}, {"abc", "abc", true}, {"Secret", "secret", false},
        {"abc", "abcd", false}, {" ", " ", true},
    };
    for (bool bEncrypt : {false, true}) {
        // The flag is set before the dialog is constructed, so a value read in the constructor is
        // covered as well.
        g_xOpt.m_bStorageCanEncrypt = bEncrypt;
        QDlgSetPasswd d(nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set database password"));
        QPushButton* pOk = buttonOf(d, "OK");
        ASSERT_TRUE(pOk);
        EXPECT_FALSE(pOk->isEnabled());
        for (const auto& c : vCases) {
            d.findChild<QPasswdEdit*>(QStringLiteral("Passwd1"))->setText(QString::fromLatin1(c.psz1));
            d.findChild<QPasswdEdit*>(QStringLiteral("Passwd2"))->setText(QString::fromLatin1(c.psz2));
            EXPECT_EQ(pOk->isEnabled(), c.bOk) << c.psz1 << "/" << c.psz2 << " encrypt " << bEncrypt;
        }
        d.findChild<QPasswdEdit*>(QStringLiteral("Passwd1"))->setText(QStringLiteral("pa ss"));
        d.findChild<QPasswdEdit*>(QStringLiteral("Passwd2"))->setText(QStringLiteral("pa ss"));
        // Matching fields alone do not set the result: passwd() stays empty until OK is clicked,
        // and then keeps the inner blank.
        EXPECT_TRUE(d.passwd().isEmpty());
        pOk->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.passwd(), QStringLiteral("pa ss"));
    }
    // The option object is global, so the flag is put back for tests that run later.
    g_xOpt.m_bStorageCanEncrypt = false;
}

TEST(QDlgCommentTest, LabelFieldAndUntrimmedResult)
{
    dialogs_test::resetSettings();
    QDlgComment d(nullptr, QStringLiteral("report.pdf"), QStringLiteral("old note"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Comment on attachment"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Descr"))->text(),
              QStringLiteral("Comment on [ report.pdf ]"));
    auto* pField = d.findChild<QLineEdit*>(QStringLiteral("Comment"));
    EXPECT_EQ(pField->text(), QStringLiteral("old note"));
    QPushButton* pOk = buttonOf(d, "OK");
    // Clearing the field leaves OK enabled, since an empty comment is a valid answer.
    pField->clear();
    EXPECT_TRUE(pOk->isEnabled());
    pField->setText(QStringLiteral("  spaced  "));
    pOk->click();
    EXPECT_EQ(d.comment(), QStringLiteral("  spaced  "));

    QDlgComment d2(nullptr, QStringLiteral("a.txt"), QStringLiteral("keep"));
    d2.findChild<QLineEdit*>(QStringLiteral("Comment"))->clear();
    // Accepting directly, without the button, must also take over the field, so the empty text
    // replaces the initial "keep".
    d2.accept();
    EXPECT_TRUE(d2.comment().isEmpty());
}

} // namespace
