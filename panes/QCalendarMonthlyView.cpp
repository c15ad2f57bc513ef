// The monthly strip: its pages, the shared selection, the marks of calendar entries with
// their repeat rules, keeping the pages on consecutive months, keys and special dates.
#include "panes/QCalendarMonthlyView.h"

#include "core/Clock.h"
#include "core/ColorUtils.h"
#include "core/KeyModifiers.h"
#include "model/CalendarItems.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QTableCalendarMonth.h"
#include "panes/QWidgetCalendarMonth.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/StandardPixmapMaker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

// Builds a column of month pages and keeps them acting as one calendar. Clicks, arrow keys and
// jumps to special dates end in toggleDateSelection, which updates the shared list and each page's
// own table together; only onDateClicked and setCurrentDate report the result through
// selectionChanged. When a visible page turns, onPageChanged moves its siblings to the
// neighbouring months, then the calendar entries are expanded into days and marked again. The
// pages must exist before the first marking, and the Today button before its text and icon are
// set.
QCalendarMonthlyView::QCalendarMonthlyView(QWidget* pParent, _CDbItem* pDb, bool bSingleSelection, int nPages)
    : QWidget(pParent), m_pDb(pDb), m_nPages(nPages), m_bSingleSelection(bSingleSelection)
{
    setFocusPolicy(Qt::WheelFocus);
    setAutoFillBackground(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_pPageLayout = new QVBoxLayout;
    m_pPageLayout->setContentsMargins(0, 0, 0, 10);
    m_pPageLayout->setSpacing(m_nSpacing);
    for (int i = 0; i < nPages; ++i)
        addCalendar();
    if (firstCalendar(true))
        markDates();

    m_pBtnToday = new QToolButtonTransparent(this);
    m_pBtnToday->setObjectName(QStringLiteral("Today"));
    m_pBtnToday->setAutoRaise(true);
    m_pBtnToday->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_pBtnToday, &QToolButton::clicked, this, &QCalendarMonthlyView::onGoToToday);
    onUpdateBtnToday();

    m_pBtnListAll = new QToolButtonTransparent(this);
    m_pBtnListAll->setObjectName(QStringLiteral("ListAll"));
    m_pBtnListAll->hide();
    m_pBtnListAll->setAutoRaise(true);
    m_pBtnListAll->setToolButtonStyle(Qt::ToolButtonTextOnly);
    appActions().setButtonDispInfo(QStringLiteral("Info.Hint.CalendarListAll"),
                                   QStringLiteral("List all|List all calendar entries"), m_pBtnListAll);
    connect(m_pBtnListAll, &QToolButton::clicked, this, &QCalendarMonthlyView::onBtnListAllClicked);

    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pBtnToday);
    pRow->addStretch();
    pRow->addWidget(m_pBtnListAll);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(3, 5, 3, 5);
    pLayout->addLayout(m_pPageLayout);
    pLayout->addLayout(pRow);

    connect(this, &QWidget::customContextMenuRequested, this,
            &QCalendarMonthlyView::onCustomContextMenuRequested);
    refreshInterface();
}

// ---- pages ----

QWidgetCalendarMonth* QCalendarMonthlyView::addCalendar()
{
    // The first page shows this month, each further one the month after the page before.
    QDate dPage = _CClock::currentDate();
    if (!m_vPages.isEmpty()) {
        const QTableCalendarMonth* pLast = m_vPages.last()->table();
        // Counting from day 1 means addMonths has no month end to clip: after a page for December
        // 2024 comes 1 January 2025.
        dPage = QDate(pLast->pageYear(), pLast->pageMonth(), 1).addMonths(1);
    }
    auto* pPage = new QWidgetCalendarMonth(this, dPage);
    pPage->setContextMenuPolicy(Qt::CustomContextMenu);
    pPage->setFocusPolicy(Qt::NoFocus);
    // Keyboard focus goes to the strip, so that its keyPressEvent moves the date whichever page
    // was used.
    pPage->setFocusProxy(this);
    pPage->table()->setSourceDb(m_pDb);
    // Must run before the append below: the list is empty only for the first page, which alone
    // gets navigation buttons.
    pPage->setNavBtnsShown(m_vPages.isEmpty());
    connect(pPage, &QWidgetCalendarMonth::clicked, this, &QCalendarMonthlyView::onDateClicked);
    connect(pPage, &QWidgetCalendarMonth::currentPageChanged, this, &QCalendarMonthlyView::onPageChanged);
    connect(pPage, &QWidget::customContextMenuRequested, this,
            &QCalendarMonthlyView::onCustomContextMenuRequested);
    connect(pPage, &QWidgetCalendarMonth::linkDateWithInfoItems, this,
            &QCalendarMonthlyView::onLinkDayWithInfoItems);
    m_pPageLayout->addWidget(pPage);
    m_vPages.append(pPage);
    return pPage;
}

// Looks at the top page only. With bVisibleOnly a hidden top page gives null, even if a later page
// is shown. isVisibleTo(this) asks whether the page itself is hidden, so the answer also holds
// before the strip is on screen.
QWidgetCalendarMonth* QCalendarMonthlyView::firstCalendar(bool bVisibleOnly) const
{
    if (m_vPages.isEmpty())
        return nullptr;
    QWidgetCalendarMonth* p = m_vPages.first();
    return (!bVisibleOnly || p->isVisibleTo(this)) ? p : nullptr;
}

QWidgetCalendarMonth* QCalendarMonthlyView::calendarOf(const QDate& d, bool bVisibleOnly) const
{
    for (QWidgetCalendarMonth* p : m_vPages) {
        if (bVisibleOnly && !p->isVisibleTo(this))
            continue;
        if (p->table()->pageYear() == d.year() && p->table()->pageMonth() == d.month())
            return p;
    }
    return nullptr;
}

// Gives -1 for a null page, for one not in the list, and for a hidden one when bVisibleOnly is
// set.
int QCalendarMonthlyView::indexOfCalendar(QWidgetCalendarMonth* pPage, bool bVisibleOnly) const
{
    if (!pPage || (bVisibleOnly && !pPage->isVisibleTo(this)))
        return -1;
    return m_vPages.indexOf(pPage);
}

// Shows the top nCount pages and hides the rest; a negative count shows them all. A count above
// the number of pages changes nothing.
void QCalendarMonthlyView::setVisibleCalendarCount(int nCount)
{
    if (nCount > m_vPages.size())
        return;
    for (int i = 0; i < m_vPages.size(); ++i)
        m_vPages[i]->setVisible(nCount < 0 || i < nCount);
}

int QCalendarMonthlyView::visibleCalendarCount() const
{
    int n = 0;
    for (QWidgetCalendarMonth* p : m_vPages)
        n += p->isVisibleTo(this) ? 1 : 0;
    return n;
}

// Hides the lower pages that do not fit. Each page costs its hinted height plus the spacing: with
// 400 pixels and hints of 190 the sums are 200, 400 and 600, so two pages stay.
void QCalendarMonthlyView::relayoutCalendars()
{
    const int nHeight = m_pPageLayout->geometry().height();
    int nSum = 0, nCount = m_vPages.size();
    for (int i = 0; i < m_vPages.size(); ++i) {
        nSum += m_nSpacing + m_vPages[i]->sizeHint().height();
        if (nSum > nHeight) {
            nCount = i;
            break;
        }
    }
    // The top page stays even when it is too tall, because marking and setCurrentDate depend on a
    // visible first page.
    setVisibleCalendarCount(qMax(1, nCount));
}

void QCalendarMonthlyView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    relayoutCalendars();
}

// ---- selection ----

bool QCalendarMonthlyView::isSelected(const QDate& d) const
{
    return m_vSelected.contains(d);
}

// Adds or removes one day without emitting selectionChanged. Only adding moves m_dCurrent;
// removing a day leaves it in place. The result says whether there are pages, not whether the day
// is now selected.
bool QCalendarMonthlyView::toggleDateSelection(const QDate& d)
{
    if (m_vSelected.contains(d)) {
        m_vSelected.removeAll(d);
    } else {
        m_vSelected.append(d);
        m_dCurrent = d;
    }
    // Hidden pages are toggled too, so that their tables still agree with m_vSelected when they
    // are shown again.
    for (QWidgetCalendarMonth* p : qAsConst(m_vPages))
        p->table()->toggleDateSelection(d);
    return !m_vPages.isEmpty();
}

// m_dCurrent is kept on purpose of its users: the arrow keys and a Shift range still start from it
// after the selection is emptied.
void QCalendarMonthlyView::clearSelection()
{
    for (QWidgetCalendarMonth* p : qAsConst(m_vPages))
        p->table()->clearSelection();
    m_vSelected.clear();
}

bool QCalendarMonthlyView::singleSelectDate(const QDate& d)
{
    clearSelection();
    return toggleDateSelection(d);
}

bool QCalendarMonthlyView::multiSelectDate(const QDate& d)
{
    return toggleDateSelection(d);
}

// Replaces the selection with the days between both ends, inclusive and in either order. An
// invalid end returns false before the old selection is touched.
bool QCalendarMonthlyView::multiSelectDate(const QDate& dFrom, const QDate& dTo)
{
    if (!dFrom.isValid() || !dTo.isValid())
        return false;
    clearSelection();
    bool bOk = true;
    // Both bounds are copied before the first toggle, since dFrom may refer to m_dCurrent itself,
    // which each toggle changes. Days are added in ascending order, so the later end becomes
    // current: from the 10th, a range to the 14th leaves the 14th as the next anchor.
    const QDate dLast = qMax(dFrom, dTo);
    for (QDate d = qMin(dFrom, dTo); d <= dLast; d = d.addDays(1))
        bOk = toggleDateSelection(d) && bOk;
    return bOk;
}

void QCalendarMonthlyView::onDateClicked(QDate tDate)
{
    // The modifiers are compared exactly, so Ctrl and Shift together count as a plain click. In
    // single-selection mode a click with just one of them is ignored and emits nothing.
    const Qt::KeyboardModifiers nMods = _CKeyModifiers::current();
    if (nMods == Qt::ShiftModifier) {
        if (m_bSingleSelection)
            return;
        if (!m_dCurrent.isValid())
            toggleDateSelection(tDate);
        else
            multiSelectDate(m_dCurrent, tDate);
    } else if (nMods == Qt::ControlModifier) {
        if (m_bSingleSelection)
            return;
        toggleDateSelection(tDate);
    } else {
        // Clearing first matters: toggling a day that is already selected would otherwise remove
        // it.
        clearSelection();
        toggleDateSelection(tDate);
    }
    emit selectionChanged(m_vSelected);
}

void QCalendarMonthlyView::setCurrentDate(const QDate& d)
{
    if (!d.isValid())
        return;
    // A date on a visible page leaves the pages alone. Otherwise the first page turns to its
    // month, and the other pages follow through onPageChanged.
    if (!calendarOf(d, true)) {
        if (QWidgetCalendarMonth* p = firstCalendar(true))
            p->setCurrentPage(d.year(), d.month());
    }
    clearSelection();
    if (toggleDateSelection(d))
        emit selectionChanged(m_vSelected);
}

void QCalendarMonthlyView::keyPressEvent(QKeyEvent* pEvent)
{
    // Arrow keys may carry KeypadModifier on some platforms, so that flag is not counted as a
    // modifier. Other combinations go to the base class.
    if ((pEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(pEvent);
        return;
    }
    int nDays = 0;
    switch (pEvent->key()) {
    case Qt::Key_Left:
        nDays = -1;
        break;
    case Qt::Key_Up:
        nDays = -7;
        break;
    case Qt::Key_Right:
        nDays = 1;
        break;
    case Qt::Key_Down:
        nDays = 7;
        break;
    default:
        QWidget::keyPressEvent(pEvent);
        return;
    }
    // Steps may cross a month or year, as setCurrentDate turns the pages when needed. Without a
    // current date the arrow key is consumed and nothing moves.
    if (m_dCurrent.isValid())
        setCurrentDate(m_dCurrent.addDays(nDays));
}

void QCalendarMonthlyView::seekTo(QCalendarMonthlyView::SpecialDate nTarget)
{
    // Also guards the two arrays below, which have seven entries, against an enum value made by a
    // cast.
    if (int(nTarget) < 0 || int(nTarget) > 6)
        return;
    if (nTarget == Today) {
        setCurrentDate(_CClock::currentDate());
        return;
    }
    if (!m_dCurrent.isValid())
        return;
    const int y = m_dCurrent.year();
    // Indexed by SpecialDate: Quarter3 is 5 and gives month 7, day 1. Entry 0 is never read
    // because Today has returned above. The year is that of the current date, not of the clock.
    static const int s_vMonth[] = {0, 1, 12, 1, 4, 7, 10};
    static const int s_vDay[] = {0, 1, 31, 1, 1, 1, 1};
    setCurrentDate(QDate(y, s_vMonth[nTarget], s_vDay[nTarget]));
}

// ---- pages kept consecutive ----

void QCalendarMonthlyView::onPageChanged(int nYear, int nMonth)
{
    // Turning a sibling below can bring its currentPageChanged back into this slot. The flag stops
    // such nested calls, which would move the pages again from the sibling's point of view.
    if (m_bPaging)
        return;
    m_bPaging = true;
    auto* pSender = qobject_cast<QWidgetCalendarMonth*>(sender());
    // The position comes from sender(), so a direct call or a hidden page gives -1: the pages then
    // stay put and only the marks are renewed.
    const int nIdx = indexOfCalendar(pSender, true);
    if (nIdx >= 0) {
        const QDate dFirst(nYear, nMonth, 1);
        for (int i = 0; i < m_vPages.size(); ++i) {
            if (i == nIdx)
                continue;
            // The offset is the distance in the list: if page 1 turns to March 2025, page 0 gets
            // February and page 2 April. Hidden pages move as well.
            const QDate d = dFirst.addMonths(i - nIdx);
            m_vPages[i]->setCurrentPage(d.year(), d.month());
        }
    }
    m_bPaging = false;
    markDates();
}

// ---- marks ----

void QCalendarMonthlyView::markDates()
{
    if (QWidgetCalendarMonth* p = firstCalendar(true))
        markDates(p->table()->pageYear(), p->table()->pageMonth());
}

QList<QDate> QCalendarMonthlyView::occurrencesOf(const QVector<_CCalendarItem>& vEntries, int nYear,
                                                 int nMonth, int nMonths)
{
    // Expands month by month: first the range of days an entry covers in that month, then its
    // repeat rule on each day. A weekly entry from Wednesday 29 January 2025 to 12 February gives
    // 29 January, then 5 and 12 February.
    QList<QDate> vOut;
    const QDate dPage(nYear, nMonth, 1);
    for (const _CCalendarItem& x : vEntries) {
        const QDate S = x.m_dStart, E = x.m_dEnd;
        const int R = x.m_nRepeat;
        if (!S.isValid())
            continue;
        for (int k = 0; k < nMonths; ++k) {
            const QDate F = dPage.addMonths(k);
            const QDate L = F.addDays(F.daysInMonth() - 1);
            // Without repeat or end date the entry is a single day, handled here so that the
            // open-ended branch below does not stretch it.
            if (R == _CCalendarItem::RepeatNone && !E.isValid()) {
                if (F <= S && S <= L)
                    vOut << S;
                continue;
            }
            int nFrom = 1, nTo = L.day();
            if (E.isValid()) {
                // An entry already running on the first of the month covers it from day 1. One
                // that ended earlier or starts later is skipped; otherwise it begins on its own
                // start day.
                if (S <= F && F <= E)
                    nFrom = 1;
                else if (S < F || S > L)
                    continue;
                else
                    nFrom = S.day();
                nTo = qMin(E, L).day();
            } else {
                if (S > L)
                    continue;
                nFrom = S < F ? 1 : S.day();
            }
            for (int nDay = nFrom; nDay <= nTo; ++nDay) {
                const QDate d(F.year(), F.month(), nDay);
                bool bTake = false;
                switch (R) {
                // A non-repeating entry reaching this point has an end date, so every day of its
                // span counts.
                case _CCalendarItem::RepeatNone:
                case _CCalendarItem::RepeatDaily:
                    bTake = true;
                    break;
                case _CCalendarItem::RepeatWeekly:
                    bTake = d.dayOfWeek() == S.dayOfWeek();
                    break;
                case _CCalendarItem::RepeatMonthly:
                    // Months too short for the start day get no occurrence: an entry starting on
                    // the 31st is absent in April. Likewise a yearly one from 29 February appears
                    // only in leap years.
                    bTake = nDay == S.day();
                    break;
                case _CCalendarItem::RepeatYearly:
                    bTake = nDay == S.day() && d.month() == S.month();
                    break;
                default:
                    break;
                }
                if (bTake)
                    vOut << d;
            }
        }
    }
    return vOut;
}

void QCalendarMonthlyView::markDates(int nYear, int nMonth)
{
    if (m_vPages.isEmpty())
        return;
    QList<QDate> vDates;
    if (m_pDb) {
        if (const _CCalendarItems* pTable = _CDbTableOps::calendar(*m_pDb))
            vDates = occurrencesOf(pTable->m_vItems, nYear, nMonth, m_nPages);
    }
    for (QWidgetCalendarMonth* p : qAsConst(m_vPages)) {
        QTableCalendarMonth* pTable = p->table();
        // Old marks go even when there is no database or calendar table, because the list is then
        // simply empty. Each page receives the days of the whole range, not only those of its own
        // month.
        pTable->clearMarkedDates();
        for (const QDate& d : qAsConst(vDates))
            pTable->markDate(d);
    }
}

// ---- drag and drop, buttons ----

bool QCalendarMonthlyView::dragDropEnabled() const
{
    // The first page answers for the strip, so the result is false while that page is hidden.
    QWidgetCalendarMonth* p = firstCalendar(true);
    return p && p->table()->dragDropEnabled();
}

void QCalendarMonthlyView::setDragDropEnabled(bool bEnable)
{
    for (QWidgetCalendarMonth* p : qAsConst(m_vPages))
        p->table()->setDragDropEnabled(bEnable);
}

bool QCalendarMonthlyView::isBtnListAllVisible() const
{
    return m_pBtnListAll->isVisibleTo(this);
}

void QCalendarMonthlyView::setBtnListAllVisible(bool bVisible)
{
    m_pBtnListAll->setVisible(bVisible);
}

void QCalendarMonthlyView::refreshInterface()
{
    for (QWidgetCalendarMonth* p : qAsConst(m_vPages))
        p->refreshInterface();
    // The zoom level is a percentage: a button size of 16 at 150 gives a block of 24 pixels.
    const int s = int(g_xOpt.m_nAppUIIconSizeButton * g_xOpt.m_nAppUIIconSizeZoomLevel / 100);
    const QColor clr = _CColorUtils::fromString(g_xOpt.m_sNavCalendarTodayBackColor);
    m_pBtnToday->setIcon(QIcon(_CStandardPixmapMaker::makeColorBlock(clr, QSize(s, s), Qt::Dense4Pattern,
                                                                     false, clr, Qt::SolidLine, false, 0)));
}

// The date is read from the clock when the text is built, so this has to run again once the day
// changes.
void QCalendarMonthlyView::onUpdateBtnToday()
{
    m_pBtnToday->setText(g_xOpt.msgOf(QStringLiteral("Info.Hint.CalendarToday"), QStringLiteral("Today")) +
                         QStringLiteral(": ") +
                         QLocale().toString(_CClock::currentDate(), QLocale::ShortFormat));
}

void QCalendarMonthlyView::onGoToToday()
{
    seekTo(Today);
}

void QCalendarMonthlyView::onBtnListAllClicked()
{
    emit listAll();
}

void QCalendarMonthlyView::onLinkDayWithInfoItems(QStringList vQsfPath, QDate tDate)
{
    emit linkDayWithInfoItems(vQsfPath, tDate);
}

// The point is passed on unchanged, in the coordinates of whichever widget raised the request, a
// page or the strip.
void QCalendarMonthlyView::onCustomContextMenuRequested(QPoint ptPos)
{
    emit contextMenuRequested(ptPos);
}

void QCalendarMonthlyView::paintEvent(QPaintEvent*)
{
    // A QWidget subclass must draw PE_Widget itself for a style sheet background to appear.
    QStyleOption xOpt;
    xOpt.initFrom(this);
    QPainter xPainter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, this);
}
