// The dialog base, the password prompt, the lock screen and the title-bar colour layer.
#include "core/QLibraryEx.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/QDialogEx.h"
#include "widgets/QDlgGetPasswd.h"
#include "widgets/QLockScreen.h"
#include "widgets/QPasswdEdit.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/TitleBarColor.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/TestPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Builds each dialog on the stack, drives it with a scripted answer or a direct click, then reads
// its public fields. An answer must be queued before the exec() or click that uses it, because a
// modal exec() does not return until something closes the dialog. The tests that queue answers
// open a responder scope first. Theme colour and passcode live in the global settings object, so
// the tests that change them put the old value back for those that follow.
TEST(DialogEx, NoIconNoHelpButtonWithOrWithoutThemeColour)
{
    const QColor clrOld = g_xOpt.m_xAppUI.m_clrBackground;
    for (const QColor& clr : {QColor(), QColor(10, 20, 30, 128)}) {
        g_xOpt.m_xAppUI.m_clrBackground = clr;
        // The help-button flag is passed in on purpose: the check below then shows that the
        // constructor removes it, not merely that it never adds it.
        QDialogEx xDlg(nullptr, Qt::WindowContextHelpButtonHint);
        EXPECT_FALSE(xDlg.windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_TRUE(xDlg.windowIcon().isNull());
        adjustTitleBarColor(&xDlg); // no native title bar here: nothing happens
        // Null has to be accepted; there is nothing to compare, the test only has to get past the
        // call.
        adjustTitleBarColor(nullptr);
    }
    g_xOpt.m_xAppUI.m_clrBackground = clrOld;
}

TEST(DlgGetPasswd, AcceptsAnEmptyPasswordAndCancelKeepsFlag)
{
    _CUiResponder::_CScope xResponder;
    {
        QDlgGetPasswd xDlg(nullptr, QStringLiteral("Password of a.kvx:"));
        EXPECT_EQ(xDlg.windowTitle(), QStringLiteral("Enter your password"));
        EXPECT_EQ(xDlg.m_pEditPasswd->echoMode(), QLineEdit::Password);
        EXPECT_EQ(xDlg.m_pEditPasswd->width(), 240);
        // Pushed before exec(), whose event loop runs the lambda with the open dialog. Index 0
        // relies on OK being the first QPushButtonEx found, so a button created ahead of it would
        // take this click.
        _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
            auto* pOk = pDlg->findChildren<QPushButtonEx*>().at(0);
            QTest::mouseClick(pOk, Qt::LeftButton); // OK on an empty field
        }));
        EXPECT_EQ(xDlg.exec(), QDialog::Accepted);
        EXPECT_FALSE(xDlg.m_bCancelled);
        EXPECT_TRUE(xDlg.m_sPasswd.isEmpty());
    }
    {
        QDlgGetPasswd xDlg(nullptr, QStringLiteral("p"));
        _CUiResponder::push(
            _CUiResponder::_CAnswer::accept({{QStringLiteral("Passwd"), QStringLiteral("s3cret")}}));
        EXPECT_EQ(xDlg.exec(), QDialog::Accepted);
        EXPECT_EQ(xDlg.m_sPasswd, QStringLiteral("s3cret"));
    }
    {
        QDlgGetPasswd xDlg(nullptr, QStringLiteral("p"));
        // Text is typed before Escape so that the empty m_sPasswd below proves something: a
        // cancelled dialog must not hand over what stood in the field.
        _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
            QTest::keyClicks(pDlg->findChild<QLineEdit*>(), QStringLiteral("typed"));
            QTest::keyClick(pDlg, Qt::Key_Escape);
        }));
        EXPECT_EQ(xDlg.exec(), QDialog::Rejected);
        EXPECT_TRUE(xDlg.m_bCancelled);
        EXPECT_TRUE(xDlg.m_sPasswd.isEmpty());
    }
}

namespace {

// The text of a visible label when it fits its rectangle whole; empty when any of it is cut.
QString shownWhole(const QLabel* p)
{
    // A label counts as visible only while its dialog is, so this has to be called before the
    // dialog closes.
    if (!p->isVisible() || p->text().isEmpty())
        return QString();
    const QRect rc = p->contentsRect();
    // Measures with the label's own alignment and wrapping. Without the wrap flag a path laid out
    // on two lines would be measured as one long line and reported as cut.
    const int nFlags = int(p->alignment()) | (p->wordWrap() ? int(Qt::TextWordWrap) : 0);
    // The measured rectangle may grow past rc: text needing 260 pixels in a label 200 wide is not
    // contained, and the result is empty.
    return rc.contains(p->fontMetrics().boundingRect(rc, nFlags, p->text())) ? p->text() : QString();
}

} // namespace

// The prompt names the database by its file and its folder, each shown whole: with two
// databases in one folder the file name tells them apart. On a wide screen a path wrapped in
// one label was given one line and showed only the folder (widgets_widescreen_xvfb runs this
// at 1920x1080 too).
TEST(DlgGetPasswdWideScreen, TheFileNameAndItsFolderAreShownWhole)
{
    const QString sFolder = QStringLiteral("/tmp/tarnel-test.12345.67890/home/dbs/");
    _CUiResponder::_CScope xResponder;
    for (const QString& sFile : {QStringLiteral("work-notes.kvx"), QStringLiteral("home-notes.kvx")}) {
        QDlgGetPasswd xDlg(nullptr, sFolder + sFile);
        QStringList vShown;
        // The labels are read inside the lambda, while the dialog is open; after exec() they are
        // hidden and shownWhole() would give only empty strings.
        _CUiResponder::push(_CUiResponder::_CAnswer::interact([&](QDialog* pDlg) {
            for (const QLabel* p : pDlg->findChildren<QLabel*>())
                vShown << shownWhole(p);
            pDlg->reject();
        }));
        xDlg.exec();
        // Two layouts pass: file and folder in labels of their own, or the full path in one.
        EXPECT_TRUE(vShown.contains(sFile) || vShown.contains(sFolder + sFile))
            << qPrintable(vShown.join('|'));
        EXPECT_TRUE(vShown.contains(sFolder) || vShown.contains(sFolder + sFile))
            << qPrintable(vShown.join('|'));
    }
}

namespace {

// Takes the old passcode when constructed, so it must be declared before the first write. The
// destructor restores it even when a failed ASSERT leaves the test early.
struct PasscodeGuard
{
    QString sOld = g_xOpt.m_sAppUIPasscodeToUnlock;
    ~PasscodeGuard() { g_xOpt.m_sAppUIPasscodeToUnlock = sOld; }
};

} // namespace

TEST(LockScreen, WithoutPasscodeUnlocksOnAnEmptyField)
{
    PasscodeGuard xGuard;
    g_xOpt.m_sAppUIPasscodeToUnlock.clear();
    QLockScreen xLock;
    QSignalSpy xUnlock(&xLock, &QLockScreen::unlockScreen);
    EXPECT_TRUE(xLock.m_pBtnUnlock->isEnabled());
    EXPECT_TRUE(xLock.findChild<QWidget*>(QStringLiteral("LockScreen")));
    xLock.m_pBtnUnlock->click();
    EXPECT_EQ(xUnlock.count(), 1);
}

TEST(LockScreen, WithPasscodeReturnAndButtonVerifyAndClearTheField)
{
    PasscodeGuard xGuard;
    // Must come before setScreenLockPasscode(), which needs the library for its digest.
    ASSERT_TRUE(
        g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5"), true)); // digests
    ASSERT_TRUE(g_xOpt.setScreenLockPasscode(QStringLiteral("1234")));
    _CUiResponder::_CScope xResponder;
    QLockScreen xLock;
    QSignalSpy xUnlock(&xLock, &QLockScreen::unlockScreen);
    EXPECT_FALSE(xLock.m_pBtnUnlock->isEnabled());

    // nUnlocks and nBoxes are running totals, not counts for one row. Row three, "99", brings the
    // boxes to 3; row four, "1234", leaves them at 3 and brings the unlocks to 1. An empty field
    // confirmed with Return counts as a wrong passcode too.
    struct
    {
        const char* lpszTyped;
        bool bByReturn;
        int nUnlocks;
        int nBoxes;
    } vCases[] = {{"", true, 0, 1},
                  {"12", true, 0, 2},
                  {"99", false, 0, 3},
                  {"1234", true, 1, 3},
                  {"1234", false, 2, 3}};
    for (const auto& x : vCases) {
        // Queued for each row, though the two rows with the right passcode show no box and leave
        // theirs unused.
        _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
        QTest::keyClicks(xLock.m_pEditPasscode, QString::fromLatin1(x.lpszTyped));
        EXPECT_EQ(xLock.m_pBtnUnlock->isEnabled(), *x.lpszTyped != 0) << x.lpszTyped;
        if (x.bByReturn)
            QTest::keyClick(xLock.m_pEditPasscode, Qt::Key_Return);
        else
            xLock.m_pBtnUnlock->click();
        // The next row depends on this: if "12" stayed in the field, typing "99" would test
        // "1299".
        EXPECT_TRUE(xLock.m_pEditPasscode->text().isEmpty());
        EXPECT_EQ(xUnlock.count(), x.nUnlocks) << x.lpszTyped;
        ASSERT_EQ(_CUiResponder::shown().size(), x.nBoxes) << x.lpszTyped;
    }
    const auto& xShown = _CUiResponder::shown().at(0);
    EXPECT_EQ(xShown.sKind, QStringLiteral("Critical"));
    EXPECT_EQ(xShown.vLines.at(0), QStringLiteral("Wrong passcode."));
    // Left-over text must be gone when the screen is shown again.
    xLock.m_pEditPasscode->setText(QStringLiteral("x"));
    xLock.onShow();
    EXPECT_TRUE(xLock.m_pEditPasscode->text().isEmpty());
    g_xQsfDll.unload();
}
