// The find/replace bar: controls, search requests, highlighting, error colours, options
// menu and keys.
#include "editors/QPanelFindReplace.h"

#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

namespace {

// Turns typing, clicks and keys into signals that carry the find phrase and freshly built find
// options; the text itself is searched by whoever receives them. The constructor wires the
// controls to the slots, an edit of the find text passes through onFindTextChanged, and both
// search directions pass through searchOnce. The receiver reports a result back through setFound,
// which colours the input until the next edit. Case sensitivity and highlight-all live in the
// global settings rather than in the bar, so options are read anew for each request.
QToolButtonTransparent* makeButton(QWidget* pParent, const char* pszKey, const char* pszDef, bool bEnabled)
{
    auto* pBtn = new QToolButtonTransparent(pParent);
    appActions().setButtonDispInfo(QLatin1String(pszKey), QLatin1String(pszDef), pBtn);
    pBtn->setEnabled(bEnabled);
    return pBtn;
}

// Extends the tool tip already on the button, so it must run after makeButton has set the caption
// and tip. Where the platform's first key for the action is F3, " (F3)" is added.
void appendShortcutHint(QToolButtonTransparent* pBtn, QKeySequence::StandardKey nKey)
{
    pBtn->setToolTip(pBtn->toolTip() + QStringLiteral(" (") +
                     QKeySequence(nKey).toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

} // namespace

QPanelFindReplace::QPanelFindReplace(QWidget* pParent) : QWidget(pParent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_pBtnOptions = makeButton(this, "Info.TextFind.Caption", "Find", true);
    m_pBtnOptions->setObjectName(QStringLiteral("FindOptions"));
    m_pBtnOptions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // In this mode only the arrow part opens the menu by itself; a click on the caption just emits
    // clicked, which showOptions connects to open the same menu.
    m_pBtnOptions->setPopupMode(QToolButton::MenuButtonPopup);
    m_pFindInput = new QLineEditQueryInput(this);
    m_pFindInput->setObjectName(QStringLiteral("FindInput"));
    m_pBtnFindPrevious = makeButton(this, "Info.TextFind.FindPrevious", "|Find previous", false);
    m_pBtnFindPrevious->setObjectName(QStringLiteral("FindPrevious"));
    m_pBtnFindNext = makeButton(this, "Info.TextFind.FindNext", "|Find next", false);
    m_pBtnFindNext->setObjectName(QStringLiteral("FindNext"));
    m_pReplaceInput = new QLineEditQueryInput(this);
    m_pReplaceInput->setObjectName(QStringLiteral("ReplaceInput"));
    m_pBtnReplace = makeButton(this, "Info.TextFind.Replace", "Replace|Replace current match", false);
    m_pBtnReplace->setObjectName(QStringLiteral("Replace"));
    m_pBtnReplaceAll = makeButton(this, "Info.TextFind.ReplaceAll", "Replace All|Replace all matches", false);
    m_pBtnReplaceAll->setObjectName(QStringLiteral("ReplaceAll"));
    m_pBtnClose = makeButton(this, "Info.TextFind.Close", "|Close", true);
    m_pBtnClose->setObjectName(QStringLiteral("Close"));
    appendShortcutHint(m_pBtnFindPrevious, QKeySequence::FindPrevious);
    appendShortcutHint(m_pBtnFindNext, QKeySequence::FindNext);
    m_pReplaceInput->setPlaceholderText(
        g_xOpt.msgOf(QStringLiteral("Info.TextFind.TextToReplace"), QStringLiteral("Replace with ...")));
    // Keeps macOS from drawing its native focus ring around the inputs of this narrow bar.
    m_pFindInput->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pReplaceInput->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The widgets that enableReplace shows and hides together; a new replace control has to be
    // added here as well as to the layout.
    m_vReplaceWidgets << m_pReplaceInput << m_pBtnReplace << m_pBtnReplaceAll;
    // Sets icons on the buttons and refreshes both inputs through their pointers, so it can only
    // run once all of them exist.
    refreshInterface();

    // The timer is created only if the delay is positive at construction. A delay raised from 0
    // later does not reach an existing bar, while one lowered to 0 does, because onFindTextChanged
    // tests both the pointer and the setting.
    if (g_xOpt.m_nAppTweakDelayHighlightAsType > 0) {
        m_pTimerHighlight = new QTimer(this);
        m_pTimerHighlight->setSingleShot(true);
        connect(m_pTimerHighlight, &QTimer::timeout, this, [this]() {
            m_pTimerHighlight->stop();
            // Text and setting are read when the timer fires, not when it starts, so a phrase
            // emptied or a setting switched off in the meantime ends in removing the highlights.
            highlight(!m_pFindInput->text().isEmpty() && g_xOpt.m_bFindTextHighlightAll);
        });
    }

    connect(m_pFindInput, &QLineEdit::textChanged, this, &QPanelFindReplace::onFindTextChanged);
    m_pFindInput->installEventFilter(this); // Return searches, Shift+Return backward
    connect(m_pBtnFindPrevious, &QToolButton::clicked, this, &QPanelFindReplace::onFindPrevious);
    connect(m_pBtnFindNext, &QToolButton::clicked, this, &QPanelFindReplace::onFindNext);
    connect(m_pReplaceInput, &QLineEdit::textChanged, this, &QPanelFindReplace::onReplaceTextChanged);
    connect(m_pReplaceInput, &QLineEdit::returnPressed, this, &QPanelFindReplace::onReplace);
    connect(m_pBtnReplace, &QToolButton::clicked, this, &QPanelFindReplace::onReplace);
    connect(m_pBtnReplaceAll, &QToolButton::clicked, this, &QPanelFindReplace::onReplaceAll);
    connect(m_pBtnClose, &QToolButton::clicked, this, &QPanelFindReplace::onHide);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(2, 2, 0, 2);
    pLayout->addWidget(m_pBtnOptions);
    pLayout->addWidget(m_pFindInput);
    pLayout->addWidget(m_pBtnFindPrevious);
    pLayout->addWidget(m_pBtnFindNext);
    pLayout->addWidget(m_pReplaceInput);
    pLayout->addWidget(m_pBtnReplace);
    pLayout->addWidget(m_pBtnReplaceAll);
    pLayout->addWidget(m_pBtnClose);
    // Explicitly hidden children stay hidden when the bar is shown; without this they would appear
    // with it, although m_bReplaceEnabled starts as false.
    for (QWidget* p : qAsConst(m_vReplaceWidgets))
        p->setVisible(false);
}

void QPanelFindReplace::refreshInterface()
{
    const _CCommonIcons& xIcons = commonIcons();
    m_pBtnFindPrevious->setIcon(xIcons.m_icoArrowLeft);
    m_pBtnFindNext->setIcon(xIcons.m_icoArrowRight);
    m_pBtnClose->setIcon(xIcons.m_icoClosePane);
    m_pFindInput->refreshInterface();
    m_pReplaceInput->refreshInterface(); // its clear button: "Btn.Clear.Text", common icon size
}

// Selecting the old phrase lets the next typed character replace it.
void QPanelFindReplace::setFocusOnFindInput()
{
    m_pFindInput->setFocus();
    m_pFindInput->selectAll();
}

void QPanelFindReplace::selectAll()
{
    m_pFindInput->selectAll();
}

void QPanelFindReplace::setFocusOnReplaceInput()
{
    if (!m_bReplaceEnabled)
        return;
    m_pReplaceInput->setFocus();
    m_pReplaceInput->selectAll();
}

// Style sheet shared by both inputs for their error state. A blank colour setting falls back by
// theme: orange on dark, red on light, giving for example "QLineEdit{color: red;}".
QString QPanelFindReplace::errorStyle() const
{
    QString sColor = g_xOpt.m_sAppUIErrMsgColor.trimmed();
    if (sColor.isEmpty())
        sColor = g_xOpt.isDarkMode() ? QStringLiteral("orange") : QStringLiteral("red");
    return QStringLiteral("QLineEdit{color: %1;}").arg(sColor);
}

void QPanelFindReplace::setFound(bool bFound)
{
    // An empty style sheet returns the input to its normal colour. Empty text is never shown as an
    // error, whatever the search reported.
    m_pFindInput->setStyleSheet(bFound || m_pFindInput->text().isEmpty() ? QString() : errorStyle());
}

// The flag also decides whether setFocusOnReplaceInput does anything. The replace slots do not
// look at it; they test only the phrase.
void QPanelFindReplace::enableReplace(bool bEnable)
{
    m_bReplaceEnabled = bEnable;
    for (QWidget* p : qAsConst(m_vReplaceWidgets))
        p->setVisible(bEnable);
}

// The button's menu pointer is the state: repeated calls with the same value do nothing, so the
// menu and its click connection exist at most once.
void QPanelFindReplace::showOptions(bool bShow)
{
    QMenu* pMenu = m_pBtnOptions->menu();
    if (bShow && !pMenu) {
        pMenu = new QMenu(this);
        pMenu->setObjectName(QStringLiteral("FindOptionsMenu"));
        m_pBtnOptions->setMenu(pMenu);
        // The menu is created empty and filled each time it is about to open.
        connect(pMenu, &QMenu::aboutToShow, this, &QPanelFindReplace::onPrepareOptionsMenu);
        m_xMenuClick = connect(m_pBtnOptions, &QToolButton::clicked, this, [this]() {
            if (QMenu* p = m_pBtnOptions->menu())
                _CUiChoices::execMenu(p, m_pBtnOptions->mapToGlobal(m_pBtnOptions->rect().bottomLeft()));
        });
    } else if (!bShow && pMenu) {
        // Detaching first makes menu() null at once, so a later showOptions(true) builds a new
        // menu. Only the stored click connection is cut, and deleteLater keeps the old menu alive
        // until control returns to the event loop, in case it is still handling an event.
        m_pBtnOptions->setMenu(nullptr);
        disconnect(m_xMenuClick);
        pMenu->deleteLater();
    }
}

void QPanelFindReplace::showCloseButton(bool bShow)
{
    m_pBtnClose->setVisible(bShow);
}

QString QPanelFindReplace::pattern() const
{
    return m_pFindInput->text();
}

// A text that differs from the present one emits textChanged, so the buttons, error colour and
// highlight timer follow as if the user had typed it. Setting the same text again triggers
// nothing.
void QPanelFindReplace::setPattern(const QString& sPattern)
{
    m_pFindInput->setText(sPattern);
}

void QPanelFindReplace::setFindPrhase(const QString& sPhrase)
{
    m_pFindInput->setText(sPhrase.left(512));
}

// Unlike searchOpts, this leaves direction and wrap-around at their defaults and fills in the
// all-occurrences choice.
_CFindOptions QPanelFindReplace::getFindOpts() const
{
    _CFindOptions x;
    x.bCaseSensitive = g_xOpt.m_bFindTextCaseSensitive;
    x.bAllOccurrences = g_xOpt.m_bFindTextHighlightAll;
    return x;
}

bool QPanelFindReplace::isFindEnabled() const
{
    return !m_pFindInput->text().isEmpty();
}

void QPanelFindReplace::highlight(bool bOn)
{
    if (bOn) {
        _CFindOptions x;
        x.bCaseSensitive = g_xOpt.m_bFindTextCaseSensitive;
        x.bAllOccurrences = g_xOpt.m_bFindTextHighlightAll;
        emit highlightMatchOccurrences(m_pFindInput->text(), x);
    } else {
        // An empty phrase with default options is the request to remove the highlights.
        emit highlightMatchOccurrences(QString(), _CFindOptions());
    }
}

// Compares isVisible() before and after, since a widget inside a hidden parent stays invisible
// even after setVisible(true). In that case both values are false, highlights are removed and no
// visibilityChanged is sent. The highlight request goes out on every call, changed or not, and
// before the visibility signal.
void QPanelFindReplace::setVisible(bool bVisible)
{
    const bool bWasVisible = isVisible();
    QWidget::setVisible(bVisible);
    const bool bNowVisible = isVisible();
    highlight(bNowVisible && g_xOpt.m_bFindTextHighlightAll);
    if (bNowVisible != bWasVisible)
        emit visibilityChanged(bNowVisible);
}

// Options for stepping and replacing: searches always wrap around at the end of the text, and only
// the direction varies.
_CFindOptions QPanelFindReplace::searchOpts(bool bBackward) const
{
    _CFindOptions x;
    x.bCaseSensitive = g_xOpt.m_bFindTextCaseSensitive;
    x.bBackward = bBackward;
    x.bWrapAround = true;
    return x;
}

// With a directly connected receiver the whole search runs inside the emit, so the disabled
// buttons refuse further clicks until it is done. The early return for an empty phrase leaves the
// buttons as onFindTextChanged set them.
void QPanelFindReplace::searchOnce(bool bBackward)
{
    const QString sPhrase = m_pFindInput->text();
    if (sPhrase.isEmpty())
        return;
    m_pBtnFindPrevious->setEnabled(false);
    m_pBtnFindNext->setEnabled(false);
    emit findNext(sPhrase, searchOpts(bBackward));
    m_pBtnFindPrevious->setEnabled(true);
    m_pBtnFindNext->setEnabled(true);
}

void QPanelFindReplace::onFindNext()
{
    searchOnce(false);
}

void QPanelFindReplace::onFindPrevious()
{
    searchOnce(true);
}

// Return in the replace input comes here too, without regard to whether the button is enabled,
// hence the separate check for an empty phrase. An empty replacement is passed on as it is.
void QPanelFindReplace::onReplace()
{
    const QString sPhrase = m_pFindInput->text();
    if (!sPhrase.isEmpty())
        emit replace(sPhrase, m_pReplaceInput->text(), searchOpts(false));
}

void QPanelFindReplace::onReplaceAll()
{
    const QString sPhrase = m_pFindInput->text();
    if (!sPhrase.isEmpty())
        emit replaceAll(sPhrase, m_pReplaceInput->text(), searchOpts(false));
}

void QPanelFindReplace::onFindTextChanged()
{
    const bool bHasText = !m_pFindInput->text().isEmpty();
    for (QToolButtonTransparent* p : {m_pBtnFindPrevious, m_pBtnFindNext, m_pBtnReplace, m_pBtnReplaceAll})
        p->setEnabled(bHasText);
    // The error colour belonged to the previous phrase, so it goes until a new search reports
    // back.
    setFound(true);
    // The replace input is judged against the find text, so it has to be judged again here.
    onReplaceTextChanged();
    // Starting a running timer restarts it, so highlighting waits for a pause: with a delay of 300
    // ms and keys at 0 and 200 ms, it fires at 500 ms. Without a delay, highlights of the old
    // phrase are removed and not rebuilt while typing.
    if (m_pTimerHighlight && g_xOpt.m_nAppTweakDelayHighlightAsType > 0)
        m_pTimerHighlight->start(g_xOpt.m_nAppTweakDelayHighlightAsType);
    else
        highlight(false);
}

// Marks a replacement equal to the find text, by the current case rule: "Foo" against "foo" is
// marked only while case is ignored. This is a colour only; onReplace and onReplaceAll still send
// the request.
void QPanelFindReplace::onReplaceTextChanged()
{
    const QString sReplace = m_pReplaceInput->text();
    const Qt::CaseSensitivity nCase =
        g_xOpt.m_bFindTextCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool bError = !sReplace.isEmpty() && sReplace.compare(m_pFindInput->text(), nCase) == 0;
    m_pReplaceInput->setStyleSheet(bError ? errorStyle() : QString());
}

void QPanelFindReplace::onPrepareOptionsMenu()
{
    // The menu is found through sender(), so a direct call, which has no sender, does nothing.
    auto* pMenu = qobject_cast<QMenu*>(sender());
    if (!pMenu)
        return;
    // Rebuilding at each opening makes the check mark show the present setting, and clearing first
    // keeps entries from piling up.
    pMenu->clear();
    QAction* pAction = appActions().createActionForPopup(QStringLiteral("Info.TextFind.MatchCase"),
                                                         QStringLiteral("Match case"), true, pMenu);
    pAction->setChecked(g_xOpt.m_bFindTextCaseSensitive);
    connect(pAction, &QAction::triggered, this, &QPanelFindReplace::onToggleCaseSentitive);
    pMenu->addAction(pAction);
}

void QPanelFindReplace::onToggleCaseSentitive()
{
    // A checkable action has already flipped when triggered arrives, so isChecked() is the new
    // choice.
    if (auto* pAction = qobject_cast<QAction*>(sender()))
        g_xOpt.m_bFindTextCaseSensitive = pAction->isChecked();
    // Which matches count, and whether the replacement equals the phrase, both depend on case, so
    // both are worked out again.
    highlight(g_xOpt.m_bFindTextHighlightAll);
    onReplaceTextChanged();
}

// Flips the setting first and then acts at once, without the typing delay.
void QPanelFindReplace::onToggleHiliteMatches()
{
    g_xOpt.m_bFindTextHighlightAll = !g_xOpt.m_bFindTextHighlightAll;
    if (g_xOpt.m_bFindTextHighlightAll) {
        _CFindOptions x;
        x.bCaseSensitive = g_xOpt.m_bFindTextCaseSensitive;
        x.bAllOccurrences = true;
        emit highlightMatchOccurrences(m_pFindInput->text(), x);
    } else {
        emit highlightMatchOccurrences(QString(), _CFindOptions());
    }
}

void QPanelFindReplace::onHide()
{
    // Going through the override also removes the highlights and tells the owner by
    // visibilityChanged.
    setVisible(false);
}

// A plain QWidget subclass ignores style sheet backgrounds and borders unless it draws PE_Widget
// itself.
void QPanelFindReplace::paintEvent(QPaintEvent*)
{
    QStyleOption xOpt;
    xOpt.initFrom(this);
    QPainter xPainter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, this);
}

// Gets the key presses that the focused child leaves unhandled, since Qt passes those on to the
// parent.
bool QPanelFindReplace::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Keypad keys carry a modifier of their own; masking it makes the keypad's Enter count as
        // a plain one.
        const Qt::KeyboardModifiers nMods = pKey->modifiers() & ~Qt::KeypadModifier;
        if (pKey->key() == Qt::Key_F && nMods == Qt::ControlModifier) {
            setFocusOnFindInput();
            return true;
        }
        if (pKey->matches(QKeySequence::FindPrevious)) {
            onFindPrevious();
            return true;
        }
        if (pKey->matches(QKeySequence::FindNext)) {
            onFindNext();
            return true;
        }
        // Return or Shift+Return with the find input focused ends here, so it cannot travel on to
        // a parent, such as a dialog that would press its default button.
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) && m_pFindInput->hasFocus() &&
            (nMods & ~Qt::ShiftModifier) == Qt::NoModifier)
            return true;
    }
    return QWidget::event(pEvent);
}

// Sees Return before the line edit does and consumes it, so each press makes one search. Only
// Shift matters: Ctrl+Return also searches forward. Other keys and other objects go to the base
// class.
bool QPanelFindReplace::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pFindInput && pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) {
            if (pKey->modifiers() & Qt::ShiftModifier)
                onFindPrevious();
            else
                onFindNext();
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
