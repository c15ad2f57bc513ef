// Search field with a clear button and search-as-you-type delay.
#include "widgets/QLineEditQueryInput.h"

#include "settings/AppSettings.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/UiResources_p.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>

// Turns edits of the field into search requests. Every text change restarts or bypasses the
// single-shot timer according to m_nSearchDelay, and a change, a timeout and Enter each emit
// search with the text as it stands then. A click on the clear button goes to QLineEdit::clear and
// so takes the same textChanged path, delay included, while onClearText suspends the delay. The
// constructor makes both children before it connects textChanged and calls refreshInterface,
// because the slots use them without a null check.
QLineEditQueryInput::QLineEditQueryInput(QWidget* pParent) : QLineEdit(pParent)
{
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    m_pTimerDelay = new QTimer(this);
    m_pTimerDelay->setSingleShot(true);
    connect(m_pTimerDelay, &QTimer::timeout, this, &QLineEditQueryInput::onTimeout);

    m_pBtnClear = new QToolButtonTransparent(this);
    m_pBtnClear->setObjectName(QStringLiteral("ClearText"));
    m_pBtnClear->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pBtnClear->setStatusTip(
        g_xOpt.msgOf(QStringLiteral("Info.Hint.ClearText"), QStringLiteral("Clear text")));
    m_pBtnClear->setMaximumSize(m_pBtnClear->sizeHint().width(), sizeHint().height());
    m_pBtnClear->setCursor(Qt::ArrowCursor);
    m_pBtnClear->hide();
    connect(m_pBtnClear, &QToolButton::clicked, this, &QLineEdit::clear);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(3, 0, 1, 0);
    if (m_pBtnMenu)
        pLayout->addWidget(m_pBtnMenu);
    pLayout->addStretch();
    pLayout->addWidget(m_pBtnClear);
    setLayout(pLayout);

    // Keeps typed text from running under the embedded buttons. The clear button's maximum width,
    // fixed above from its size hint, is usable here although the layout has not yet placed the
    // hidden button.
    setTextMargins(m_pBtnMenu ? m_pBtnMenu->width() : 2, 1, m_pBtnClear->maximumWidth(), 1);

    connect(this, &QLineEdit::textChanged, this, &QLineEditQueryInput::onTextChanged);
    connect(this, &QLineEdit::returnPressed, this, &QLineEditQueryInput::onEnterPressed);
    refreshInterface();
}

void QLineEditQueryInput::refreshInterface()
{
    const int n = g_xOpt.m_nAppUIIconSizeCommon;
    m_pBtnClear->setIcon(widgets_p::iconByKey(QStringLiteral("Btn.Clear.Text"), QSize(n, n)));
}

void QLineEditQueryInput::setClearButtonVisible(bool bVisible)
{
    // The flag is stored because onTextChanged decides the visibility again after each edit; true
    // on an empty field shows nothing until the first character.
    m_bClearButtonVisible = bVisible;
    m_pBtnClear->setVisible(bVisible && !text().isEmpty());
}

void QLineEditQueryInput::setPopMenu(QMenu* pMenu)
{
    if (!pMenu || !m_pBtnMenu)
        return;
    m_pBtnMenu->setFocusPolicy(Qt::ClickFocus);
    m_pBtnMenu->setPopupMode(QToolButton::MenuButtonPopup);
    m_pBtnMenu->setMenu(pMenu);
    connect(m_pBtnMenu, &QToolButton::clicked, m_pBtnMenu, &QToolButton::showMenu);
}

void QLineEditQueryInput::onTextChanged(const QString& sText)
{
    m_pBtnClear->setVisible(!sText.isEmpty() && m_bClearButtonVisible);
    // A pending search is dropped in all three cases, so one started earlier cannot still fire
    // after the delay turned negative. With a delay of 300, changes at 0, 100 and 200 ms give one
    // search at about 500 ms.
    m_pTimerDelay->stop();
    if (m_nSearchDelay > 0)
        m_pTimerDelay->start(m_nSearchDelay);
    else if (m_nSearchDelay == 0)
        emit search(text());
}

void QLineEditQueryInput::onTimeout()
{
    m_pTimerDelay->stop();
    emit search(text());
}

void QLineEditQueryInput::onEnterPressed()
{
    // Without this, Enter during the delay would be followed by a second search for the same text.
    m_pTimerDelay->stop();
    emit search(text());
}

void QLineEditQueryInput::onClearText()
{
    const int nDelay = m_nSearchDelay;
    m_nSearchDelay = 0;
    // clear() emits textChanged before it returns, so onTextChanged sees the zero delay and
    // searches within this call; the owner's delay must be put back only afterwards.
    clear();
    m_nSearchDelay = nDelay;
}
