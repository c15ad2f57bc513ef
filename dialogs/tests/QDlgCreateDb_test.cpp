// Create-database dialog: the OK state, the proposed name on Browse, a cancelled Browse,
// and the results.
#include "dialogs/QDlgCreateDb.h"

#include "DialogsTestEnv.h"
#include "testsupport/TempDir.h"
#include "settings/AppSettings.h"
#include "widgets/QPasswdEdit.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiResponder.h"

#include "widgets/QMsgBox.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using dialogs_test::writeFile;

// The buttons are found by their text and the fields by object name. gtest builds a new fixture
// for each test, so each one starts with its own directory.
class QDlgCreateDbTest : public ::testing::Test
{
protected:
    void SetUp() override { dialogs_test::resetSettings(); }
    static QPushButton* okOf(QDlgCreateDb& d)
    {
        for (auto* p : d.findChildren<QPushButton*>())
            if (p->text() == QLatin1String("OK"))
                return p;
        return nullptr;
    }
    static QPushButton* browseOf(QDlgCreateDb& d)
    {
        // Only the start of the label is compared, so whatever follows "Browse" does not matter.
        // The result is null when no button fits.
        for (auto* p : d.findChildren<QPushButton*>())
            if (p->text().startsWith(QLatin1String("Browse")))
                return p;
        return nullptr;
    }
    tarnel_test::TempDir m_xDir;
    QString dir() const { return QString::fromStdString(m_xDir.path()); }
};

TEST_F(QDlgCreateDbTest, OkNeedsEqualPasswordsAndAValidPath)
{
    QDlgCreateDb d(nullptr, QStringLiteral("Create new database"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Create new database"));
    QPushButton* pOk = okOf(d);
    ASSERT_TRUE(pOk);
    auto* pPath = d.findChild<QLineEdit*>(QStringLiteral("DbPath"));
    auto* p1 = d.findChild<QPasswdEdit*>(QStringLiteral("Passwd1"));
    auto* p2 = d.findChild<QPasswdEdit*>(QStringLiteral("Passwd2"));
    EXPECT_FALSE(pPath->isReadOnly());
    EXPECT_EQ(p1->echoMode(), QLineEdit::Password);
    // Two empty passwords are already equal here, so it is the missing path that keeps OK off.
    EXPECT_FALSE(pOk->isEnabled());
    p1->setText(QStringLiteral("secret"));
    p2->setText(QStringLiteral("secret"));
    EXPECT_FALSE(pOk->isEnabled()); // no path yet
    pPath->setText(dir() + QStringLiteral("/new.kvx"));
    EXPECT_TRUE(pOk->isEnabled());
    // The path is still valid, so this change shows the password comparison on its own; the next
    // one restores the match before the path is varied.
    p2->setText(QStringLiteral("secret!"));
    EXPECT_FALSE(pOk->isEnabled());
    p2->setText(QStringLiteral("secret"));
    pPath->setText(dir() + QStringLiteral("/missing/new.kvx"));
    EXPECT_FALSE(pOk->isEnabled());
    pPath->setText(dir() + QStringLiteral("/"));
    EXPECT_FALSE(pOk->isEnabled()); // no file name
    // No password at all: allowed, the database gets none.
    pPath->setText(dir() + QStringLiteral("/new.kvx"));
    p1->clear();
    p2->clear();
    EXPECT_TRUE(pOk->isEnabled());
    // click() does nothing on a disabled button, so the accepted result also confirms that OK was
    // on.
    pOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.dbFn(), dir() + QStringLiteral("/new.kvx"));
    EXPECT_TRUE(d.passwd().isEmpty());
    EXPECT_TRUE(d.isUtf8());
}

// File > New database: a path typed or pasted into the field is taken and checked as a
// browsed one is. A missing folder or a folder's path is told under the field and keeps OK
// off; a file already there is replaced only when the user says so (Browse's save-file
// dialog asked already about the path it gave).
TEST_F(QDlgCreateDbTest, ATypedOrPastedPathIsTakenAndChecked)
{
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("/there.kvx"), "old"));
    // Has to live as long as the dialogs are used: the boxes they open take their answers from its
    // queue instead of waiting for a user.
    const _CUiResponder::_CScope xResponder;
    // vAnswers has a second use: its length is the number of boxes the click on OK is expected to
    // open, so an empty list means that no question may appear.
    struct Case
    {
        const char* pszName;
        QString sTyped;
        bool bPaste;
        const char* pszProblem; // null: OK is on and no words show
        QList<int> vAnswers;    // the answers to the question about a file there
        bool bAccepted;
    };
    const Case vCases[] = {
        {"typed", dir() + QStringLiteral("/typed.kvx"), false, nullptr, {}, true},
        {"pasted", dir() + QStringLiteral("/pasted.kvx"), true, nullptr, {}, true},
        {"blanks around it",
         QStringLiteral("  ") + dir() + QStringLiteral("/blanks.kvx "),
         false,
         nullptr,
         {},
         true},
        {"a file manager's URL pasted",
         QUrl::fromLocalFile(dir() + QStringLiteral("/url.kvx")).toString(),
         true,
         nullptr,
         {},
         true},
        {"no such folder", dir() + QStringLiteral("/none/x.kvx"), false, "does not exist", {}, false},
        {"a folder", dir(), false, "This is a folder", {}, false},
        {"a file there, kept", dir() + QStringLiteral("/there.kvx"), false, nullptr, {QMsgBox::BtnNo}, false},
        {"a file there, replaced",
         dir() + QStringLiteral("/there.kvx"),
         false,
         nullptr,
         {QMsgBox::BtnYes},
         true},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        QDlgCreateDb d(nullptr, QString());
        // The dialog is shown because isVisible() on the problem label, and on the dialog itself
        // at the end, is true only inside a shown window.
        d.show();
        auto* pPath = d.findChild<QLineEdit*>(QStringLiteral("DbPath"));
        auto* pProblem = d.findChild<QLabel*>(QStringLiteral("PathProblem"));
        ASSERT_TRUE(pPath && pProblem);
        pPath->setFocus();
        if (c.bPaste) {
            // A paste arrives as one change of the text, while keyClicks() changes it once for
            // each character; the path has to be checked either way.
            QGuiApplication::clipboard()->setText(c.sTyped);
            QTest::keyClick(pPath, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(pPath, c.sTyped);
        }
        // The field keeps exactly what was entered, blanks and "file:" URL included; only dbFn()
        // gives the cleaned path.
        EXPECT_EQ(pPath->text(), c.sTyped);
        EXPECT_EQ(okOf(d)->isEnabled(), !c.pszProblem);
        EXPECT_EQ(pProblem->isVisible(), bool(c.pszProblem));
        if (c.pszProblem) {
            EXPECT_TRUE(pProblem->text().contains(QLatin1String(c.pszProblem)))
                << qPrintable(pProblem->text());
            // With a problem shown OK is off, so there is nothing to press and no result to check.
            continue;
        }
        // The list of shown boxes grows over all the cases, because the responder outlives the
        // loop; only the difference counts for this one.
        const int nShown = _CUiResponder::shown().size();
        // Answers are queued before the click, since the box opens and is answered while the click
        // is still being handled.
        for (int nAnswer : c.vAnswers)
            _CUiResponder::push(_CUiResponder::_CAnswer::button(nAnswer));
        QTest::mouseClick(okOf(d), Qt::LeftButton);
        EXPECT_EQ(_CUiResponder::shown().size(), nShown + c.vAnswers.size());
        if (!c.vAnswers.isEmpty())
            EXPECT_TRUE(_CUiResponder::shown().last().text().contains(QStringLiteral("exists already")));
        // Answering No leaves the dialog open for another path; it closes only when accepted.
        EXPECT_EQ(d.result() == QDialog::Accepted, c.bAccepted);
        EXPECT_EQ(d.isVisible(), !c.bAccepted);
        // A "file:" URL is turned into a local path, anything else is trimmed: "  /dir/blanks.kvx
        // " gives "/dir/blanks.kvx".
        if (c.bAccepted)
            EXPECT_EQ(d.dbFn(), c.sTyped.startsWith(QLatin1String("file:")) ? QUrl(c.sTyped).toLocalFile()
                                                                            : c.sTyped.trimmed());
    }

    // Browsed to the file there: its save-file dialog asked, so OK does not ask again.
    QDlgCreateDb d(nullptr, QString());
    _CUiResponder::push(_CUiResponder::_CAnswer::files({dir() + QStringLiteral("/there.kvx")}));
    browseOf(d)->click();
    // Counted after Browse, so that its own file dialog is not taken for a question from OK.
    const int nShown = _CUiResponder::shown().size();
    QTest::mouseClick(okOf(d), Qt::LeftButton);
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // No answer is left in the queue, so each one pushed was asked for.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A folder that goes away between the last key and OK: told in a box, and the dialog stays.
TEST_F(QDlgCreateDbTest, AFolderGoneBeforeOkIsToldAndTheDialogStays)
{
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("sub")));
    const _CUiResponder::_CScope xResponder;
    QDlgCreateDb d(nullptr, QString());
    d.show();
    auto* pPath = d.findChild<QLineEdit*>(QStringLiteral("DbPath"));
    QTest::keyClicks(pPath, dir() + QStringLiteral("/sub/new.kvx"));
    ASSERT_TRUE(okOf(d)->isEnabled());
    // Nothing is typed after this, so the field is not checked again and OK stays on from the last
    // key. The click has to find the missing folder by itself.
    ASSERT_TRUE(QDir(dir()).rmdir(QStringLiteral("sub")));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    QTest::mouseClick(okOf(d), Qt::LeftButton);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().last().text().contains(QStringLiteral("does not exist")));
    EXPECT_NE(d.result(), QDialog::Accepted);
    // The failed attempt also brings the button up to date, so OK is now off until the path
    // changes.
    EXPECT_FALSE(okOf(d)->isEnabled());
}

TEST_F(QDlgCreateDbTest, BareNameGoesIntoTheHomeFolder)
{
    QDlgCreateDb d(nullptr, QString());
    // A name without a folder is completed with the home folder, not with the process's current
    // directory.
    d.findChild<QLineEdit*>(QStringLiteral("DbPath"))->setText(QStringLiteral("plain.kvx"));
    d.findChild<QPasswdEdit*>(QStringLiteral("Passwd1"))->setText(QStringLiteral("pw"));
    d.findChild<QPasswdEdit*>(QStringLiteral("Passwd2"))->setText(QStringLiteral("pw"));
    d.accept();
    EXPECT_EQ(d.dbFn(), QDir::homePath() + QStringLiteral("/plain.kvx"));
    EXPECT_EQ(d.passwd(), QStringLiteral("pw"));
    EXPECT_TRUE(d.isUtf8());
}

TEST_F(QDlgCreateDbTest, BrowseProposesTheFirstFreeNameAndKeepsTheChoice)
{
    // Numbers 1 and 2 are taken, so the first free name is tarnel_3.kvx.
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("/tarnel_1.kvx"), "x"));
    ASSERT_TRUE(writeFile(dir() + QStringLiteral("/tarnel_2.kvx"), "x"));
    g_xOpt.m_sAppPathDbFiles = dir();
    const _CUiResponder::_CScope xResponder;
    QDlgCreateDb d(nullptr, QString());
    auto* pPath = d.findChild<QLineEdit*>(QStringLiteral("DbPath"));

    // Cancelled: neither the field nor the setting change.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    browseOf(d)->click();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().last().sTitle, QStringLiteral("Create new database"));
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(0), dir() + QStringLiteral("/tarnel_3.kvx"));
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(1),
              QStringLiteral("Tarnel databases (*.kvx);;All files (*)"));
    EXPECT_TRUE(pPath->text().isEmpty());
    EXPECT_EQ(g_xOpt.m_sAppPathDbFiles, dir());

    // Chosen elsewhere: the field takes the path, the setting its folder, OK follows.
    QDir(dir()).mkdir(QStringLiteral("other"));
    const QString sChosen = dir() + QStringLiteral("/other/mine.kvx");
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sChosen}));
    browseOf(d)->click();
    EXPECT_EQ(pPath->text(), sChosen);
    // Only the folder goes into the setting, so a later proposal for a free name is made there.
    EXPECT_EQ(g_xOpt.m_sAppPathDbFiles, dir() + QStringLiteral("/other"));
    EXPECT_TRUE(okOf(d)->isEnabled());
    // With a path in the field, Browse starts there.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    browseOf(d)->click();
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(0), sChosen);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(QDlgCreateDbTest, AFolderOfTheProposedNameDoesNotCount)
{
    // A folder holds the name tarnel_1.kvx. The search for a free number looks at files only, so
    // number 1 is still proposed.
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("tarnel_1.kvx")));
    g_xOpt.m_sAppPathDbFiles = dir();
    const _CUiResponder::_CScope xResponder;
    QDlgCreateDb d(nullptr, QString());
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    browseOf(d)->click();
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(0), dir() + QStringLiteral("/tarnel_1.kvx"));
}

TEST_F(QDlgCreateDbTest, GroupTitleFollowsTheEncryptionFlag)
{
    for (bool bEncrypt : {false, true}) {
        // Set before the dialog is built, with a new dialog for each value, because the titles are
        // read straight after construction.
        g_xOpt.m_bStorageCanEncrypt = bEncrypt;
        QDlgCreateDb d(nullptr, QString());
        QStringList vTitles;
        for (auto* p : d.findChildren<QGroupBox*>())
            vTitles << p->title();
        EXPECT_TRUE(
            vTitles.contains(bEncrypt ? QStringLiteral("Security") : QStringLiteral("Authentication")));
    }
}

} // namespace
