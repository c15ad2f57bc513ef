// The lock screen page and its passcode check.
#include "widgets/QLockScreen.h"

#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

// Builds a centred passcode form and turns a correct entry into the unlockScreen signal. The
// button and Enter both lead to onUnlock, which checks the entry through g_xOpt and either emits
// the signal or shows an error; the page does not hide itself. onPasscodeChanged keeps the
// button's enabled state in step with the field, and is called once by hand at the end of
// construction because no text change has happened by then. onShow prepares the field for a new
// attempt and is not called from within the class.
QLockScreen::QLockScreen(QWidget* pParent) : QWidget(pParent)
{
    auto* pInner = new QWidget(this);
    pInner->setObjectName(QStringLiteral("LockScreen"));

    auto* pLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Info.LockScreen.EnterPasscode"),
                                QStringLiteral("Please enter your passcode to unlock the screen.")),
                   pInner);
    pLabel->setMinimumWidth(200);
    pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    m_pEditPasscode = new QLineEdit(pInner);
    m_pEditPasscode->setObjectName(QStringLiteral("Passcode"));
    m_pEditPasscode->setEchoMode(QLineEdit::Password);
    m_pEditPasscode->setPlaceholderText(QString());
    m_pEditPasscode->setMinimumWidth(200);
    m_pEditPasscode->setFocusPolicy(Qt::WheelFocus);

    m_pBtnUnlock = new QPushButtonEx(QStringLiteral("Info.LockScreen.Unlock"),
                                     QStringLiteral("Unlock|Unlock main window"), pInner, false);
    m_pBtnUnlock->setObjectName(QStringLiteral("Unlock"));
    m_pBtnUnlock->setMinimumWidth(100);
    m_pBtnUnlock->setEnabled(false);
    m_pBtnUnlock->setFocusPolicy(Qt::StrongFocus);
    m_pBtnUnlock->setDefault(true);

    auto* pColumn = new QVBoxLayout();
    pColumn->addStretch();
    pColumn->addWidget(pLabel, 0, Qt::AlignHCenter);
    pColumn->addWidget(m_pEditPasscode, 0, Qt::AlignHCenter);
    pColumn->addWidget(m_pBtnUnlock, 0, Qt::AlignHCenter);
    pColumn->addStretch();

    auto* pRow = new QHBoxLayout(pInner);
    pRow->setAlignment(Qt::AlignVCenter);
    pRow->addStretch();
    pRow->addLayout(pColumn);
    pRow->addStretch();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pInner);

    connect(m_pBtnUnlock, &QPushButton::clicked, this, &QLockScreen::onUnlock);
    connect(m_pEditPasscode, &QLineEdit::returnPressed, this, &QLockScreen::onUnlock);
    connect(m_pEditPasscode, &QLineEdit::textChanged, this, &QLockScreen::onPasscodeChanged);
    onPasscodeChanged(QString());
}

void QLockScreen::onPasscodeChanged(const QString& sText)
{
    // The empty passcode is tried only when the field is empty. If the settings accept it, the
    // button must be usable without typing, otherwise it stays disabled until there is text.
    m_pBtnUnlock->setEnabled(!sText.isEmpty() || g_xOpt.verifyScreenLockPasscode(QString()));
}

void QLockScreen::onUnlock()
{
    // The copy has to be taken before the field is cleared. Clearing happens whatever the result,
    // so a failed attempt starts again from an empty field; it also runs onPasscodeChanged. Enter
    // gets here even while the button is disabled, so an empty entry is checked like any other.
    const QString sPasscode = m_pEditPasscode->text();
    m_pEditPasscode->clear();
    if (g_xOpt.verifyScreenLockPasscode(sPasscode)) {
        emit unlockScreen();
        return;
    }
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Info.LockScreen.WrongPasscode"), QStringLiteral("Wrong passcode.")),
        QString(), false, 0, QMainWndBase::s_pMainWnd);
    xBox.critical();
}

void QLockScreen::onShow()
{
    // Text left over from an abandoned attempt must not be there when the page appears again.
    m_pEditPasscode->clear();
    m_pEditPasscode->setFocus(Qt::OtherFocusReason);
}

void QLockScreen::paintEvent(QPaintEvent*)
{
    // Qt style sheets give a QWidget subclass its background and border only when its paintEvent
    // draws PE_Widget; without this, such rules for the page would have no visible effect.
    QStyleOption xOpt;
    xOpt.initFrom(this);
    QPainter xPainter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, this);
}
