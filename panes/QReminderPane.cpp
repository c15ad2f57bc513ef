/*
 * Shows due reminders as rows in a tool box with one page per database, and offers to open,
 * dismiss or postpone them. addReminder makes the page and the row; m_mPages maps the database
 * path to its page and has to stay in step with the tool box. Rows report clicks, opening and
 * dismissal to the pane by signals, and a page goes through closeDatabase once its last row is
 * dismissed. Postponing hides the pane and may start a timer that shows it again.
 * reminderItemsCountChanged reports the total, and a separate button class can draw such a number
 * as a badge on its action's icon.
 */
#include "panes/QReminderPane.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/UiIcons.h"
#include "widgets/FileIconUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QStyleOption>
#include <QTimer>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// The zoom level is a percentage and the result is cut to a whole number: 16 at 150 gives 24, 15
// at 150 gives 22.
int listIconSide()
{
    return static_cast<int>(g_xOpt.m_nAppUIIconSizeListItem * (g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0));
}
} // namespace

// ---- one reminder ----

QReminderItem::QReminderItem(QWidget* pParent, _CDbItem* pDb) : QWidget(pParent), m_pDb(pDb)
{
    setObjectName(QStringLiteral("DueItem"));
    // The fixed height leaves spare room on a page to the stretch at its end, so rows stay packed
    // at the top.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("ItemTitle"));
    // An explicit minimum overrides the label's own, which follows the text, so a long title
    // cannot force the pane wide.
    m_pTitle->setMinimumWidth(20);
    // Titles are the user's text, never markup.
    m_pTitle->setTextFormat(Qt::PlainText);
    m_pIcon = new QLabel(this);
    m_pDueDate = new QLabel(this);
    m_pDueDate->setObjectName(QStringLiteral("DueDate"));
    m_pDueDate->setMinimumWidth(20);
    m_pDueDate->setTextFormat(Qt::PlainText);
    m_pBtnOpen = new QToolButtonWhite(this);
    g_xOpt.setButtonDispInfo(QStringLiteral("Info.Reminder.Open"), QStringLiteral("Open"), m_pBtnOpen);
    m_pBtnDismiss = new QToolButtonWhite(this);
    g_xOpt.setButtonDispInfo(QStringLiteral("Info.Reminder.Dismiss"), QStringLiteral("Dismiss"),
                             m_pBtnDismiss);

    auto* pRow1 = new QHBoxLayout;
    pRow1->addWidget(m_pIcon);
    pRow1->addWidget(m_pTitle);
    pRow1->addStretch();
    auto* pRow2 = new QHBoxLayout;
    pRow2->addWidget(m_pDueDate);
    pRow2->addStretch();
    pRow2->addWidget(m_pBtnOpen);
    pRow2->addWidget(m_pBtnDismiss);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(10, 3, 10, 3);
    pLayout->addLayout(pRow1);
    pLayout->addLayout(pRow2);

    connect(m_pBtnOpen, &QToolButton::clicked, this, &QReminderItem::onOpen);
    connect(m_pBtnDismiss, &QToolButton::clicked, this, &QReminderItem::onDismiss);
}

QString QReminderItem::dbPath() const
{
    return m_pDb ? m_pDb->dbFilePath() : QString();
}

// The path is kept even without a database, but title and icon then stay blank. An item without a
// hint shows four dots.
void QReminderItem::setQsfPath(const QString& sQsfPath)
{
    m_sQsfPath = sQsfPath;
    if (!m_pDb)
        return;
    const QString sTitle = m_pDb->getHint(sQsfPath, QStringLiteral("...."));
    m_pTitle->setText(sTitle);
    // A tool tip guesses its format from the text, so the title is escaped to keep angle brackets
    // in it from being read as markup.
    m_pTitle->setToolTip(sTitle.toHtmlEscaped());
    const QIcon xIcon = m_pDb->getItemIconSmart(sQsfPath, true, g_xOpt.m_bNavOutlineIndicateNewItems, false);
    if (!xIcon.isNull()) {
        const int s = listIconSide();
        // actualSize does not exceed the size asked for, so a small icon is shown at its own size
        // rather than enlarged.
        m_pIcon->setPixmap(xIcon.pixmap(xIcon.actualSize(QSize(s, s)), QIcon::Normal, QIcon::Off));
    }
}

void QReminderItem::setSubTitle(const QString& sText)
{
    m_pDueDate->setText(sText);
}

// A collapsed row keeps its icon and title; the date and both buttons share the second line and go
// together.
void QReminderItem::setExpanded(bool bExpanded)
{
    m_bExpanded = bExpanded;
    for (QWidget* p : std::initializer_list<QWidget*>{m_pDueDate, m_pBtnOpen, m_pBtnDismiss})
        p->setVisible(bExpanded);
}

// The pane must hear of it first, because its slot takes the row out of the layout and forgets it
// as the current row while the object is still whole.
void QReminderItem::dismiss()
{
    // The pane takes the item off its page first (direct connection).
    emit dismissReminder(dbPath(), qsfPath());
    // A read-only database records nothing (the database refuses the change itself).
    if (m_pDb)
        m_pDb->setReminded(m_sQsfPath);
    // The row vanishes at once, but its deletion waits for the event loop: this may run inside the
    // clicked signal of the row's own Dismiss button, which deleting the row here would destroy.
    hide();
    deleteLater();
}

void QReminderItem::onOpen()
{
    emit openItem(dbPath(), qsfPath());
}

void QReminderItem::onDismiss()
{
    dismiss();
}

// Replaces the base handler, so the release is not passed on to the parent widget. The mouse
// button used makes no difference.
void QReminderItem::mouseReleaseEvent(QMouseEvent*)
{
    emit clicked();
}

// A double click also brings releases, so clicked is sent as well; onReminderClicked ignores the
// repeat because the row is then already the current one.
void QReminderItem::mouseDoubleClickEvent(QMouseEvent*)
{
    emit openItem(dbPath(), qsfPath());
}

void QReminderItem::paintEvent(QPaintEvent*)
{
    // Style-sheet backgrounds apply to a plain widget only through the style.
    QStyleOption xOpt;
    xOpt.initFrom(this);
    QPainter xPainter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, this);
}

// ---- the pane ----

QReminderPane::QReminderPane(QWidget* pParent) : QFrame(pParent)
{
    // 1.
    setFocusPolicy(Qt::WheelFocus);
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFrameShape(QFrame::StyledPanel);
    // 2. Not single-shot: the timeout stops it.
    m_pTimerPostpone = new QTimer(this);
    connect(m_pTimerPostpone, &QTimer::timeout, this, &QReminderPane::onPostponeTimeout);
    // 3.
    m_pLabelCaption =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Info.Reminder.Caption"), QStringLiteral("Reminder")), this);
    m_pLabelIcon = new QLabel(this);
    m_pBtnDismissAll = new QToolButtonWhite(this);
    g_xOpt.setButtonDispInfo(QStringLiteral("Info.Reminder.DismissAll"), QStringLiteral("Dismiss all"),
                             m_pBtnDismissAll);
    connect(m_pBtnDismissAll, &QToolButton::clicked, this, &QReminderPane::onDismissAll);
    m_pBtnRefresh = new QToolButtonWhite(this);
    g_xOpt.setButtonDispInfo(QStringLiteral("Info.Reminder.Refresh"), QStringLiteral("Refresh"),
                             m_pBtnRefresh);
    connect(m_pBtnRefresh, &QToolButton::clicked, this, &QReminderPane::onRefresh);
    // 4. One entry per text, in table order; a repeated text keeps the later interval.
    m_pBtnPostpone = new QPushButtonWhite(
        g_xOpt.msgOf(QStringLiteral("Info.Reminder.Postpone"), QStringLiteral("Remind me")), this);
    m_pBtnPostpone->setAutoDefault(false);
    static const std::pair<const char*, const char*> s_vPostpone[] = {
        {"Info.Reminder.Postpone.NextOpen", "At next open"},
        {"Info.Reminder.Postpone.5Min", "5 minutes later"},
        {"Info.Reminder.Postpone.10Min", "10 minutes later"},
        {"Info.Reminder.Postpone.15Min", "15 minutes later"},
        {"Info.Reminder.Postpone.30Min", "30 minutes later"},
        {"Info.Reminder.Postpone.60Min", "1 hour later"},
        {"Info.Reminder.Postpone.120Min", "2 hours later"}};
    // Milliseconds, matched by index with s_vPostpone, so an entry added to one table needs its
    // partner in the other. 300000 is 5 minutes; 0 hides the pane without starting the timer.
    static const uint s_vMsecs[] = {0, 300000, 600000, 900000, 1800000, 3600000, 7200000};
    std::vector<std::pair<QString, uint>> vEntries;
    for (size_t i = 0; i < std::size(s_vPostpone); ++i) {
        const QString sText =
            g_xOpt.msgOf(QLatin1String(s_vPostpone[i].first), QLatin1String(s_vPostpone[i].second));
        // If the configured texts for 5 and 10 minutes were the same, one entry would remain, in
        // the first one's place but with 600000.
        auto it =
            std::find_if(vEntries.begin(), vEntries.end(), [&](const auto& x) { return x.first == sText; });
        if (it != vEntries.end())
            it->second = s_vMsecs[i];
        else
            vEntries.emplace_back(sText, s_vMsecs[i]);
    }
    m_pMenuPostpone = new QMenu(this);
    for (const auto& x : vEntries) {
        auto* pAct = new QAction(x.first, this);
        // onPostponeRemind reads this back as int; the largest interval, 7200000, fits easily.
        pAct->setData(x.second);
        connect(pAct, &QAction::triggered, this, &QReminderPane::onPostponeRemind);
        m_pMenuPostpone->addAction(pAct);
    }
    m_pBtnPostpone->setMenu(m_pMenuPostpone);
    // 5.
    m_pBtnClose = new QToolButtonTransparent(this);
    m_pBtnClose->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pBtnClose->setAutoRaise(true);
    g_xOpt.setButtonDispInfo(QStringLiteral("Info.Reminder.Close"), QStringLiteral("|Close"), m_pBtnClose);
    connect(m_pBtnClose, &QToolButton::clicked, this, &QReminderPane::onCollapse);
    // 6.
    m_pToolBox = new QToolBox(this);
    m_pLabelNone = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Info.Reminder.None"), QStringLiteral("No items scheduled for today")),
        this);
    m_pLabelNone->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLabelNone->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pLabelNone->setWordWrap(true);
    // 7.
    m_pBody = new QStackedLayout;
    m_pBody->setContentsMargins(0, 0, 0, 0);
    // The order fixes the indices: 0 is the tool box, 1 the empty notice. updateUI and
    // isEmptyStateShown depend on it.
    m_pBody->addWidget(m_pToolBox);
    m_pBody->addWidget(m_pLabelNone);
    m_pBody->setCurrentIndex(0);
    // 8.
    auto* pHeader = new QHBoxLayout;
    pHeader->setContentsMargins(5, 3, 5, 3);
    pHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pHeader->addWidget(m_pLabelIcon);
    pHeader->addWidget(m_pLabelCaption);
    pHeader->addStretch();
    pHeader->addWidget(m_pBtnRefresh);
    pHeader->addWidget(m_pBtnDismissAll);
    pHeader->addSpacing(5);
    pHeader->addWidget(m_pBtnPostpone);
    pHeader->addWidget(m_pBtnClose);
    // 9.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addLayout(pHeader);
    pLayout->addLayout(m_pBody);
    // 10.
    refreshInterface();
    updateUI();
}

QReminderPane::~QReminderPane()
{
    m_pTimerPostpone->stop();
}

QAbstractButton* QReminderPane::postponeButton() const
{
    return m_pBtnPostpone;
}

bool QReminderPane::isEmptyStateShown() const
{
    return m_pBody->currentIndex() == 1;
}

// Returns the rows of one page in display order, or an empty list for an unknown path. The stretch
// at the end has no widget and drops out at the cast. The list is a copy, so a caller may dismiss
// rows while walking it.
QList<QReminderItem*> QReminderPane::items(const QString& sDbPath) const
{
    QList<QReminderItem*> v;
    QWidget* pPage = m_mPages.value(sDbPath);
    QLayout* pLayout = pPage ? pPage->layout() : nullptr;
    for (int i = 0; pLayout && i < pLayout->count(); ++i) {
        if (auto* p = qobject_cast<QReminderItem*>(pLayout->itemAt(i)->widget()))
            v << p;
    }
    return v;
}

// Three days ahead gives n = 3 and, with the default texts, "3d later"; two days past gives n = -2
// and "2d ago", the sign being turned for display. The number replaces a named placeholder, so a
// translation can put it where it likes.
QString QReminderPane::dueDateText(const QDate& dDue, const QDate& dToday)
{
    const qint64 n = dToday.daysTo(dDue);
    QString sDay;
    if (n == 0) {
        sDay = g_xOpt.msgOf(QStringLiteral("Info.Reminder.Today"), QStringLiteral("Today"));
    } else if (n > 0) {
        sDay = g_xOpt.msgOf(QStringLiteral("Info.Reminder.Upcoming"), QStringLiteral("%nDays%d later"));
        sDay.replace(QStringLiteral("%nDays%"), QString::number(n));
    } else {
        sDay = g_xOpt.msgOf(QStringLiteral("Info.Reminder.Past"), QStringLiteral("%nDays%d ago"));
        sDay.replace(QStringLiteral("%nDays%"), QString::number(-n));
    }
    // Both values go in through one arg call, so a percent sign in the day text is not taken for a
    // placeholder.
    return g_xOpt.msgOf(QStringLiteral("Info.Reminder.DueDate"), QStringLiteral("Due Date")) +
           QStringLiteral(": %1 (%2)").arg(QLocale().toString(dDue, QLocale::ShortFormat), sDay);
}

// Adds a collapsed row for an item. A null database or an item already listed is ignored, so
// repeated calls for the same entry do no harm. Rows keep the raw database pointer, so the
// database has to outlive them.
void QReminderPane::addReminder(_CDbItem* pDb, const _CAlarmEntry& xEntry)
{
    if (!pDb)
        return;
    const QString sDbPath = pDb->dbFilePath();
    if (hasReminder(sDbPath, xEntry.m_sItemPath))
        return;
    auto it = m_mPages.find(sDbPath);
    if (it == m_mPages.end()) {
        auto* pPage = new QWidget(this);
        it = m_mPages.insert(sDbPath, pPage);
        auto* pLayout = new QVBoxLayout(pPage);
        pLayout->setSpacing(1);
        pLayout->setContentsMargins(3, 3, 3, 3);
        // The stretch stays the last entry of the page's layout. Three places count on it: the
        // insertion below, count(), and the test for an empty page in onDismissReminder.
        pLayout->addStretch();
        // The page gets an icon at zoom levels below 120: at 100 it has one, at 150 it does not.
        const QIcon xIcon =
            g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0 < 1.2 ? commonIcons().m_icoListKvxDb : QIcon();
        // The page is titled with the file name up to its first dot, so "my.notes.db" reads "my".
        m_pToolBox->addItem(pPage, xIcon, QFileInfo(sDbPath).baseName());
    }
    if (QWidget* pPage = it.value()) {
        auto* pItem = new QReminderItem(this, pDb);
        pItem->setQsfPath(xEntry.m_sItemPath);
        // The wording is fixed when the row is made; a row kept past midnight still says what it
        // said then, until a refresh builds it anew.
        pItem->setSubTitle(dueDateText(xEntry.m_dDue, _CClock::currentDate()));
        pItem->setExpanded(false);
        connect(pItem, &QReminderItem::clicked, this, &QReminderPane::onReminderClicked);
        connect(pItem, &QReminderItem::openItem, this, &QReminderPane::onOpenReminder);
        connect(pItem, &QReminderItem::dismissReminder, this, &QReminderPane::onDismissReminder);
        auto* pLayout = static_cast<QVBoxLayout*>(pPage->layout());
        // Goes in just before the stretch: with two rows and the stretch the count is 3, so the
        // new row takes index 2.
        pLayout->insertWidget(pLayout->count() - 1, pItem);
        // Sent after the insertion so that count() includes the new row.
        emit reminderItemsCountChanged(count());
    }
    updateUI();
}

// Item paths are compared with isEquivalent, while the database path has to match its map key
// exactly.
bool QReminderPane::hasReminder(const QString& sDbPath, const QString& sQsfPath) const
{
    for (QReminderItem* p : items(sDbPath)) {
        if (_CLocalFile::isEquivalent(p->qsfPath(), sQsfPath))
            return true;
    }
    return false;
}

// An empty path counts the rows of the whole pane. Each page has one layout entry too many, the
// stretch: pages with 3 and 4 entries give 2 + 3 = 5 rows.
int QReminderPane::count(const QString& sDbPath) const
{
    int n = 0;
    for (auto it = m_mPages.cbegin(); it != m_mPages.cend(); ++it) {
        if (!sDbPath.isEmpty() && it.key() != sDbPath)
            continue;
        if (it.value() && it.value()->layout())
            n += it.value()->layout()->count() - 1;
    }
    return n;
}

// Drops a database's page with its rows. A path without an entry changes nothing and sends no
// signal, so a second call for the same path is harmless.
void QReminderPane::closeDatabase(const QString& sDbPath)
{
    auto it = m_mPages.find(sDbPath);
    if (it == m_mPages.end())
        return;
    // The entry goes whatever its page, so that no loop over the map meets it again.
    QWidget* pPage = it.value();
    m_mPages.erase(it);
    if (!pPage) {
        updateUI();
        return;
    }
    // removeItem takes the page out of the tool box without deleting it, which is why it is
    // deleted separately below.
    m_pToolBox->removeItem(m_pToolBox->indexOf(pPage));
    // The current row would die with its page, so the pointer is cleared first. dbPath() asks the
    // database object, which therefore has to be alive when this is called.
    if (m_pCurItem && _CLocalFile::isEquivalent(m_pCurItem->dbPath(), sDbPath))
        m_pCurItem = nullptr;
    // Deletion is deferred because the call may come from a row on this very page that is still in
    // the middle of dismiss().
    pPage->deleteLater();
    // With nothing left to remind of, the pane hides and a pending postponement is dropped, or the
    // timer would bring up an empty pane. onRefresh turns this off while it rebuilds.
    if (m_pToolBox->count() == 0 && m_bAutoHide) {
        setVisible(false);
        m_pTimerPostpone->stop();
    }
    emit reminderItemsCountChanged(count());
    updateUI();
}

void QReminderPane::closeDatabase(_CDbItem* pDb)
{
    if (pDb)
        closeDatabase(pDb->dbFilePath());
}

// Fetches the icons again and sets them, on existing pages too; the constructor calls it for the
// first set.
void QReminderPane::refreshInterface()
{
    m_pLabelIcon->setPixmap(
        _CUiIcons::pixmapByKey(g_xOpt, QStringLiteral("Menu.View.ReminderPane"), QSize(-1, -1)));
    m_pBtnClose->setIcon(commonIcons().m_icoClosePane);
    for (int i = 0; i < m_pToolBox->count(); ++i)
        m_pToolBox->setItemIcon(i, commonIcons().m_icoListKvxDb);
}

// Brings buttons and body in line with the tool box; it follows each change in the number of
// pages.
void QReminderPane::updateUI()
{
    const bool bAny = m_pToolBox->count() > 0;
    m_pBtnDismissAll->setEnabled(bAny);
    m_pBtnPostpone->setEnabled(bAny);
    m_pBody->setCurrentIndex(bAny ? 0 : 1);
}

// show() and hide() end up here as well, so they are announced too. The signal goes out on each
// call, even when the state was already the one asked for.
void QReminderPane::setVisible(bool bVisible)
{
    QFrame::setVisible(bVisible);
    emit visibilityChanged(bVisible);
}

bool QReminderPane::event(QEvent* pEvent)
{
    return QFrame::event(pEvent);
}

// Empties the pane and asks for its contents anew. Auto-hide is off meanwhile, so the pane stays
// up and a running postponement is kept while there are no pages; receivers are expected to refill
// it before the emit returns.
void QReminderPane::onRefresh()
{
    const bool bAutoHide = m_bAutoHide;
    m_bAutoHide = false;
    // keys() gives a copy, so closeDatabase can erase from the map during the loop.
    for (const QString& s : m_mPages.keys())
        closeDatabase(s);
    emit refresh();
    m_bAutoHide = bAutoHide;
}

// Both loops walk copies, because each dismissal takes a row out of its layout and the last one on
// a page erases the map entry.
void QReminderPane::onDismissAll()
{
    for (const QString& s : m_mPages.keys()) {
        for (QReminderItem* p : items(s))
            p->dismiss();
        // Dismissing the last item removed the page; an entry left over goes too.
        closeDatabase(s);
    }
    emit reminderItemsCountChanged(0);
}

// "At next open" carries 0 and merely hides the pane. Another choice starts the timer, and
// starting it while it runs begins the wait afresh.
void QReminderPane::onPostponeRemind()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct)
        return;
    setVisible(false);
    const int nMsecs = pAct->data().toInt();
    if (nMsecs > 0)
        m_pTimerPostpone->start(nMsecs);
}

// Toggles: from the Close button, which can be clicked while the pane is visible, it hides the
// pane.
void QReminderPane::onCollapse()
{
    setVisible(!isVisible());
}

// Stopping the repeating timer first makes each postponement fire once. Without a main window the
// pane is still shown, but there is no window to alert; an alert time of 0 lasts until the window
// is activated.
void QReminderPane::onPostponeTimeout()
{
    m_pTimerPostpone->stop();
    // Nothing shows over the lock screen.
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (pWnd && pWnd->isLockScreenVisible())
        return;
    setVisible(true);
    if (pWnd)
        QApplication::alert(pWnd, 0);
}

// Keeps at most one row expanded across the pages: the former current row collapses before the new
// one opens. A click on the current row leaves it open.
void QReminderPane::onReminderClicked()
{
    auto* p = qobject_cast<QReminderItem*>(sender());
    if (!p || p == m_pCurItem)
        return;
    if (m_pCurItem)
        m_pCurItem->setExpanded(false);
    p->setExpanded(true);
    m_pCurItem = p;
}

void QReminderPane::onOpenReminder(const QString& sDb, const QString& sQsfPath)
{
    emit openReminder(sDb, sQsfPath);
}

// Runs inside the row's dismiss(), while the row still exists, and finds it through sender().
void QReminderPane::onDismissReminder(const QString& sDb, const QString& sQsfPath)
{
    Q_UNUSED(sQsfPath)
    if (auto* p = qobject_cast<QReminderItem*>(sender())) {
        // The row is about to be deleted, and onReminderClicked would otherwise collapse it
        // through a stale pointer.
        if (m_pCurItem == p)
            m_pCurItem = nullptr;
        QWidget* pPage = m_mPages.value(sDb);
        if (QLayout* pLayout = pPage ? pPage->layout() : nullptr) {
            // The row leaves the layout now, since its own deletion comes later and count() goes
            // by layout entries.
            pLayout->removeWidget(p);
            // One entry left means just the stretch, so the page has no more rows and goes as
            // well.
            if (pLayout->count() <= 1)
                closeDatabase(sDb);
        }
    }
    emit reminderItemsCountChanged(count());
}

// ---- the status-bar button ----

QBtnReminder::QBtnReminder(QWidget* pParent) : QToolButtonTransparent(pParent)
{
    connect(this, &QToolButton::clicked, this, &QBtnReminder::onTriggered);
}

// Copies the action's look once instead of using the base class's default action, which would copy
// the icon again when the action changes and wipe out the badge. After this the button follows the
// checked state alone; a null action is ignored.
void QBtnReminder::setDefaultAction(QAction* pAction)
{
    if (!pAction)
        return;
    m_pDefAction = pAction;
    setIcon(pAction->icon());
    setText(pAction->text());
    showTextForBlankIcon(this);
    setStatusTip(pAction->statusTip());
    setToolTip(pAction->toolTip());
    setWhatsThis(pAction->whatsThis());
    connect(pAction, &QAction::toggled, this, &QBtnReminder::onToggled);
}

// A checkable action flips when triggered, and its toggled signal then sets the button through
// onToggled.
void QBtnReminder::onTriggered()
{
    if (m_pDefAction)
        m_pDefAction->activate(QAction::Trigger);
}

void QBtnReminder::onToggled(bool bChked)
{
    setChecked(bChked);
}

// Zero and below give no badge text; 99 reads "99", and 100 and above read "99+", which limits the
// badge's width.
QString QBtnReminder::badgeText(int nNum)
{
    if (nNum <= 0)
        return QString();
    return nNum >= 100 ? QStringLiteral("99+") : QString::number(nNum);
}

// Starts from the action's icon each time, not from the one on the button, so badges do not pile
// up. The number is stored even before an action is set, but nothing is drawn then.
void QBtnReminder::setBadgeNumber(int nNum)
{
    m_nBadgeNumber = nNum;
    if (!m_pDefAction)
        return;
    const QIcon xBase = m_pDefAction->icon();
    // A command without an icon of its own (none, or the blank one that aligns the menus)
    // reads as its text, and the badge stands beside the text, never on an empty square.
    const bool bBlankBase = isBlankIcon(xBase);
    const QList<QSize> vSizes = xBase.availableSizes(QIcon::Normal, QIcon::Off);
    // An icon without fixed sizes (drawn from an SVG) takes the button's icon size.
    const QSize sz = vSizes.isEmpty() || bBlankBase ? iconSize() : vSizes.first();
    // Undoes the style of an earlier badge first; otherwise the style saved below would be the
    // temporary text-beside-icon one, and the plain style would be lost.
    if (m_bBadgeBesideText) {
        m_bBadgeBesideText = false;
        setToolButtonStyle(m_nPlainStyle);
    }
    if (nNum <= 0) {
        setIcon(xBase);
        showTextForBlankIcon(this);
        return;
    }
    const QString sText = badgeText(nNum);
    // Measuring text needs a painter on some device, and the badge pixmap cannot be made before
    // its size is known, so a one-pixel pixmap serves.
    QPixmap xProbe(1, 1);
    QPainter xProbePainter(&xProbe);
    QFont xFont = xProbePainter.font();
    // Half the icon's height, cut to whole pixels: 16 gives 8. At least 1 is kept because a pixel
    // size must be above zero.
    xFont.setPixelSize(qMax(1, static_cast<int>(sz.height() * 0.5)));
    xProbePainter.setFont(xFont);
    const QRect rcText = xProbePainter.boundingRect(QRect(), Qt::AlignCenter, sText);
    xProbePainter.end();
    // The extra 6 pixels leave 3 on each side of the number, clear of the rounded corners.
    const QSize szBadge(rcText.width() + 6, rcText.height());

    QPixmap xBadge(szBadge);
    // Outside the rounded rectangle the badge is see-through.
    xBadge.fill(Qt::transparent);
    QPainter xPainter(&xBadge);
    xPainter.setFont(xFont);
    xPainter.setBrush(QBrush(Qt::red));
    xPainter.setPen(QPen(Qt::red));
    xPainter.drawRoundedRect(xBadge.rect(), 4, 4, Qt::AbsoluteSize);
    xPainter.setPen(QPen(Qt::white));
    xPainter.setRenderHint(QPainter::Antialiasing, true);
    xPainter.setRenderHint(QPainter::TextAntialiasing, true);
    xPainter.drawText(xBadge.rect(), Qt::AlignCenter, sText);
    xPainter.end();
    if (bBlankBase) {
        // The style is saved before it is changed, so that the next call can put it back.
        m_nPlainStyle = toolButtonStyle();
        m_bBadgeBesideText = true;
        setIcon(QIcon(xBadge));
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return;
    }
    // The badge covers the top left corner of the action's icon, whose size sets the scale for
    // both.
    setIcon(_CFileIconUtils::pasteBadgeIcon(xBase, QIcon(xBadge), Qt::TopLeftCorner, sz, szBadge));
}
