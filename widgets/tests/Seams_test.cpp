// The test seams themselves: clock, modifiers, UI responder, outside applications.
#include "core/Clock.h"
#include "core/KeyModifiers.h"
#include "widgets/QDlgGetPasswd.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/TestPrinters.h"
#include "widgets/tests/UrlRecorder.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Checks the replaceable sources of time, modifier keys, dialog answers and URL opening. The
// clock, the modifiers and the responder are switched by scope guards, so the tests read the
// static state inside a block and again after it. With a responder scope alive, exec() returns
// without a user: it takes the next queued answer and adds an entry to the record of shown
// dialogs. Answers therefore have to be pushed before the dialog runs.
TEST(ClockSeam, FixedAdvancesAndReturnsToSystem)
{
    // Half a second before midnight on a leap day: adding 600 ms gives 00:00:00.100 on 1 March, so
    // one step crosses the second, the day and the month.
    const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59, 500));
    {
        _CClock::_CFixed xGuard(t);
        EXPECT_EQ(_CClock::now(), t);
        _CClock::advance(600);
        EXPECT_EQ(_CClock::currentDate(), QDate(2024, 3, 1));
        EXPECT_EQ(_CClock::currentTime(), QTime(0, 0, 0, 100));
    }
    EXPECT_FALSE(_CClock::isFixed());
    // Two separate clock readings are compared, so a few seconds of slack are allowed.
    EXPECT_LE(qAbs(_CClock::now().secsTo(QDateTime::currentDateTime())), 5);
    _CClock::advance(1000); // nothing to move while the system clock is used
    EXPECT_FALSE(_CClock::isFixed());
}

TEST(ModifierSeam, HeldOverridesAndClears)
{
    // Read beforehand instead of assuming no modifier, so a key really held down during the run
    // does not fail the last check.
    const Qt::KeyboardModifiers nReal = _CKeyModifiers::current();
    {
        _CKeyModifiers::_CHeld xHeld(Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(_CKeyModifiers::current(), Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(_CKeyModifiers::current(), nReal);
}

namespace {

// A small dialog with named fields, for the responder's field values.
class TestFormDialog : public QDialogEx
{
public:
    TestFormDialog()
    {
        auto* pLayout = new QVBoxLayout(this);
        m_pName = new QLineEdit(this);
        // The object name is the key under which a queued answer addresses this field.
        m_pName->setObjectName(QStringLiteral("Name"));
        m_pFlag = new QCheckBox(this);
        m_pFlag->setObjectName(QStringLiteral("Flag"));
        pLayout->addWidget(m_pName);
        pLayout->addWidget(m_pFlag);
        setWindowTitle(QStringLiteral("Form"));
    }
    QLineEdit* m_pName;
    QCheckBox* m_pFlag;
};

} // namespace

TEST(UiResponder, InactiveChangesNothing)
{
    EXPECT_FALSE(_CUiResponder::isActive());
    TestFormDialog xDlg;
    // Neither Rejected (0) nor Accepted (1), so a write to the result would show.
    int nResult = -1;
    EXPECT_FALSE(_CUiResponder::respond(&xDlg, _CUiResponder::_CShown(), nResult));
    EXPECT_EQ(nResult, -1);
}

TEST(UiResponder, AnswersFromQueueAndRecords)
{
    _CUiResponder::_CScope xScope;
    // Answers are used in the order they are pushed: this one for the form, then the cancel for
    // the password dialog, then No for the message box.
    _CUiResponder::push(_CUiResponder::_CAnswer::accept(
        {{QStringLiteral("Name"), QStringLiteral("abc")}, {QStringLiteral("Flag"), true}}));
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));

    TestFormDialog xDlg;
    EXPECT_EQ(xDlg.exec(), QDialog::Accepted);
    EXPECT_EQ(xDlg.m_pName->text(), QStringLiteral("abc"));
    EXPECT_TRUE(xDlg.m_pFlag->isChecked());

    QDlgGetPasswd xPasswd(nullptr, QStringLiteral("Password of x.kvx"));
    EXPECT_EQ(xPasswd.exec(), QDialog::Rejected);
    EXPECT_TRUE(xPasswd.m_bCancelled);

    // The literal holds a backslash followed by an n, not a line break. The record below shows it
    // split into two lines at that point.
    QMsgBox xBox(QStringLiteral("Delete it?\\nReally?"));
    EXPECT_EQ(xBox.confirm(), int(QMsgBox::BtnNo));

    // Queue empty: the next dialog is rejected at once and counted.
    TestFormDialog xDlg2;
    EXPECT_EQ(xDlg2.exec(), QDialog::Rejected);

    const QList<_CUiResponder::_CShown>& v = _CUiResponder::shown();
    // Four dialogs ran, in this order: form, password, message box, second form. The last found no
    // answer left, hence the one unanswered entry.
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v[0].sTitle, QStringLiteral("Form"));
    EXPECT_EQ(v[0].nResult, 1);
    EXPECT_EQ(v[1].sClass, QStringLiteral("QDlgGetPasswd"));
    EXPECT_EQ(v[2].sClass, QStringLiteral("QMsgBox"));
    EXPECT_EQ(v[2].sKind, QStringLiteral("Question"));
    EXPECT_EQ(v[2].vLines, (QStringList{QStringLiteral("Delete it?"), QStringLiteral("Really?"), QString()}));
    EXPECT_EQ(v[2].vBtnIds, (QList<int>{QMsgBox::BtnYes, QMsgBox::BtnNo, QMsgBox::BtnCancel}));
    EXPECT_FALSE(v[3].bAnswered);
    EXPECT_EQ(_CUiResponder::unanswered(), 1);
}

// A guard inside another (a test helper's inside a test's) answers from its own queue, and
// when it ends the outer one answers again from what it had queued, with its record.
TEST(UiResponder, AnInnerGuardGivesTheOuterOneBackWhenItEnds)
{
    _CUiResponder::_CScope xOuter;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    {
        _CUiResponder::_CScope xInner;
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
        QMsgBox xBox(QStringLiteral("Inner?"));
        // The outer queue holds No, so Yes can only come from the inner queue. The No received
        // further down shows that the outer answer was not used up here.
        EXPECT_EQ(xBox.confirm(), int(QMsgBox::BtnYes));
        EXPECT_EQ(_CUiResponder::shown().size(), 1);
    }
    ASSERT_TRUE(_CUiResponder::isActive());
    EXPECT_TRUE(_CUiResponder::shown().isEmpty()) << "the outer record, as it was";
    QMsgBox xBox(QStringLiteral("Outer?"));
    EXPECT_EQ(xBox.confirm(), int(QMsgBox::BtnNo));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST(UrlSeam, RecorderReceivesOpenedUrls)
{
    UrlRecorder xRec({QStringLiteral("file"), QStringLiteral("https")});
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl(QStringLiteral("https://example.org/a"))));
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))));
    // URLs are kept in the order they were opened, so index 1 is the local file.
    ASSERT_EQ(xRec.m_vUrls.size(), 2);
    EXPECT_EQ(xRec.m_vUrls[1].toLocalFile(), QStringLiteral("/tmp/x.txt"));
}
