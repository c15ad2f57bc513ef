// The calendar pane over the monthly and yearly calendars.
#include "panes/QDbCalendarView.h"

#include "core/Clock.h"
#include "panes/QCalendarYearlyView.h"
#include "settings/AppSettings.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QStackedLayout>
#include <QStyleOption>

#include <algorithm>

// Stacks a monthly and a yearly calendar in one pane and shows one of them at a time. The index of
// the stacked layout is the pane's record of the mode, and most queries ask the calendar in front
// or return an empty value when the other one is showing. Selected days are folded into periods
// before they are emitted, while selected months already arrive as periods, so listeners receive
// one kind of signal from both. A selection change or a gain of focus in either calendar also
// rebuilds the status text from the calendar in front.
QDbCalendarView::QDbCalendarView(QWidget* pParent, _CDbItem* pDb) : QWidget(pParent), m_pDb(pDb)
{
    _CCalendarPeriod::registerMetaType();
    setFocusPolicy(Qt::WheelFocus);

    m_pMonthlyView = new QCalendarMonthlyView(this, pDb, false, 4);
    // Focus events go to the calendars and not to this pane, so eventFilter() is installed on both
    // to see them.
    m_pMonthlyView->installEventFilter(this);
    m_pMonthlyView->setBtnListAllVisible(true);
    // onSelectionChanged has two overloads, so its plain address would be ambiguous; qOverload
    // picks the one for days here and the one for periods below.
    connect(m_pMonthlyView, &QCalendarMonthlyView::selectionChanged, this,
            qOverload<QList<QDate>>(&QDbCalendarView::onSelectionChanged));
    connect(m_pMonthlyView, &QCalendarMonthlyView::listAll, this, &QDbCalendarView::onListAll);
    connect(m_pMonthlyView, &QCalendarMonthlyView::contextMenuRequested, this,
            &QDbCalendarView::onCustomContextMenuRequested);
    connect(m_pMonthlyView, &QCalendarMonthlyView::linkDayWithInfoItems, this,
            &QDbCalendarView::onLinkDayWithInfoItems);

    m_pYearlyView = new QCalendarYearlyView(this, pDb, 1, 3);
    m_pYearlyView->installEventFilter(this);
    m_pYearlyView->loadMonths(_CClock::currentDate().year());
    connect(m_pYearlyView, &QCalendarYearlyView::selectionChanged, this,
            qOverload<QList<_CCalendarPeriod>>(&QDbCalendarView::onSelectionChanged));
    connect(m_pYearlyView, &QCalendarYearlyView::contextMenuRequested, this,
            &QDbCalendarView::onCustomContextMenuRequested);
    connect(m_pYearlyView, &QCalendarYearlyView::linkMonthWithInfoItems, this,
            &QDbCalendarView::onLinkMonthWithInfoItems);

    m_pStackedLayout = new QStackedLayout;
    m_pStackedLayout->setContentsMargins(0, 0, 0, 0);
    // The order of these two calls fixes the indexes, 0 for the months and 1 for the years, on
    // which viewMode(), setViewMode() and onCurrentViewChanged() rely.
    m_pStackedLayout->addWidget(m_pMonthlyView);
    m_pStackedLayout->addWidget(m_pYearlyView);
    connect(m_pStackedLayout, &QStackedLayout::currentChanged, this, &QDbCalendarView::onCurrentViewChanged);
    m_pStackedLayout->setCurrentIndex(g_xOpt.m_uNavCalendarViewMode != 0 ? 1 : 0);
    setLayout(m_pStackedLayout);
    // currentChanged is not emitted when the index was already 0, so the focus proxy is set by a
    // direct call. With the yearly page the slot has run once before and sets the same proxy
    // again.
    onCurrentViewChanged();

    refreshInterface();
}

void QDbCalendarView::refreshInterface()
{
    m_pMonthlyView->refreshInterface();
    m_pYearlyView->refreshInterface();
    m_pMonthlyView->setDragDropEnabled(g_xOpt.m_bNavCalendarDragDrop);
    m_pYearlyView->setDragDropEnabled(g_xOpt.m_bNavCalendarDragDrop);
}

QDbCalendarView::ViewMode QDbCalendarView::viewMode() const
{
    switch (m_pStackedLayout->currentIndex()) {
    case 0:
        return Monthly;
    case 1:
        return Yearly;
    default:
        // Equals neither enumerator, so callers that test for Monthly and Yearly fall through to
        // their empty result.
        return ViewMode(0);
    }
}

void QDbCalendarView::setViewMode(QDbCalendarView::ViewMode nMode)
{
    // The enumerators are 1 and 2 but the pages 0 and 1, so the mode cannot be used as an index.
    // Any other value leaves the page as it is.
    if (nMode == Yearly) {
        m_pStackedLayout->setCurrentIndex(1);
    } else if (nMode == Monthly) {
        m_pStackedLayout->setCurrentIndex(0);
        m_pMonthlyView->relayoutCalendars();
    }
}

int QDbCalendarView::countOfSelectedDays() const
{
    // A selection kept by the hidden monthly page counts as 0 here.
    return viewMode() == Monthly ? m_pMonthlyView->selectedDates().size() : 0;
}

QDate QDbCalendarView::currentDay() const
{
    return viewMode() == Monthly ? m_pMonthlyView->currentDate() : QDate();
}

int QDbCalendarView::countOfSelectedMonths() const
{
    return viewMode() == Yearly ? m_pYearlyView->countOfSelectedMonths() : 0;
}

void QDbCalendarView::currentMonth(int* pYear, int* pMonth) const
{
    // In monthly mode neither output is written, so a caller has to initialise both, as
    // updateStatusMsg() does.
    if (viewMode() == Yearly)
        m_pYearlyView->currentMonth(pYear, pMonth);
}

void QDbCalendarView::setCurrentDay(const QDate& d)
{
    // Unlike setCurrentMonth(), this works in both modes, so the day can be set while the monthly
    // page is hidden.
    m_pMonthlyView->setCurrentDate(d);
}

void QDbCalendarView::setCurrentMonth(int nYear, int nMonth)
{
    if (viewMode() == Yearly)
        m_pYearlyView->setCurrentMonth(nYear, nMonth);
}

void QDbCalendarView::seekToDay(QCalendarMonthlyView::SpecialDate nTarget)
{
    if (viewMode() == Monthly)
        m_pMonthlyView->seekTo(nTarget);
}

QList<_CCalendarPeriod> QDbCalendarView::selectedPeriods() const
{
    QList<_CCalendarPeriod> v;
    if (viewMode() == Yearly)
        v = m_pYearlyView->selectedPeriods();
    else if (viewMode() == Monthly)
        splitDatesToPeriods(m_pMonthlyView->selectedDates(), v);
    return v;
}

void QDbCalendarView::refreshAll()
{
    // Both pages are refreshed, including the hidden one, because switching pages later does not
    // refresh the marks.
    m_pMonthlyView->markDates();
    m_pYearlyView->refreshMonths();
}

void QDbCalendarView::deselect()
{
    if (viewMode() == Monthly)
        m_pMonthlyView->clearSelection();
    else if (viewMode() == Yearly)
        m_pYearlyView->deselect();
}

void QDbCalendarView::splitDatesToPeriods(const QList<QDate>& vDates, QList<_CCalendarPeriod>& vPeriods)
{
    QList<QDate> v = vDates;
    std::sort(v.begin(), v.end());
    if (v.isEmpty())
        return;
    QDate dStart = v.first();
    for (int i = 1; i < v.size(); ++i) {
        const QDate& dPrev = v[i - 1];
        // A gap of two days or more ends a run; neighbours (1) and duplicates (0) stay in it. For
        // the 3rd, 4th, 4th and 7th of a month only the step from 4 to 7 splits, which gives the
        // periods 3 to 4 and 7 to 7.
        if (dPrev.isValid() && dPrev.daysTo(v[i]) >= 2) {
            vPeriods << _CCalendarPeriod(dStart, dPrev);
            dStart = v[i];
        }
    }
    // The last run is still open after the loop and is closed here. A single date skips the loop
    // and becomes a period that starts and ends on the same day.
    vPeriods << _CCalendarPeriod(dStart, v.last());
}

void QDbCalendarView::updateStatusMsg()
{
    const QString sBase = g_xOpt.msgOf(QStringLiteral("Info.Status.Calendar"), QStringLiteral("Calendar"));
    QString sMsg = sBase;
    if (viewMode() == Monthly) {
        const QList<QDate>& v = m_pMonthlyView->selectedDates();
        if (v.size() > 1)
            sMsg = sBase + QStringLiteral(": %1").arg(v.size());
        // The one selected date, not the one added last (which may have been deselected).
        else if (v.size() == 1 && v.first().isValid())
            sMsg = sBase + QStringLiteral(": %1").arg(QLocale().toString(v.first(), QLocale::ShortFormat));
    } else if (viewMode() == Yearly) {
        const int n = m_pYearlyView->countOfSelectedMonths();
        if (n > 1) {
            sMsg = sBase + QStringLiteral(": %1").arg(n);
        } else if (n == 1) {
            // If the view leaves them unwritten, QDate(0, 0, 1) is invalid and the plain caption
            // is kept.
            int y = 0, m = 0;
            m_pYearlyView->currentMonth(&y, &m);
            const QDate d(y, m, 1);
            if (d.isValid())
                sMsg = sBase + QStringLiteral(": %1").arg(d.toString(QStringLiteral("yyyy/M")));
        }
    }
    emit statusMsgChanged(sMsg);
}

void QDbCalendarView::onCurrentViewChanged()
{
    const int n = m_pStackedLayout->currentIndex();
    // Focus given to the pane is handed on to the visible calendar, so the proxy has to follow
    // each change of page.
    if (n == 0)
        setFocusProxy(m_pMonthlyView);
    else if (n == 1)
        setFocusProxy(m_pYearlyView);
}

void QDbCalendarView::onSelectionChanged(QList<QDate> vDates)
{
    QList<_CCalendarPeriod> v;
    splitDatesToPeriods(vDates, v);
    // The text is built from the calendar's own selection and not from vDates, so the calendar
    // must have updated its selection before it emits.
    updateStatusMsg();
    emit selectionChanged(v);
}

void QDbCalendarView::onSelectionChanged(QList<_CCalendarPeriod> vPeriods)
{
    updateStatusMsg();
    emit selectionChanged(vPeriods);
}

void QDbCalendarView::onListAll()
{
    emit listAll();
}

void QDbCalendarView::onLinkDayWithInfoItems(QStringList vQsfPath, QDate tDate)
{
    emit calendarInfoItems(vQsfPath, _CCalendarPeriod(tDate, tDate));
}

void QDbCalendarView::onLinkMonthWithInfoItems(QStringList vQsfPath, int nYear, int nMonth)
{
    const QDate d(nYear, nMonth, 1);
    // The period runs from the first to the last day of the month: 2024 and 2 give 1 to 29
    // February, as daysInMonth() knows leap years.
    emit calendarInfoItems(vQsfPath, _CCalendarPeriod(d, QDate(nYear, nMonth, d.daysInMonth())));
}

void QDbCalendarView::onStatusMsgChanged(QString sMsg)
{
    emit statusMsgChanged(sMsg);
}

void QDbCalendarView::onCustomContextMenuRequested(QPoint ptPos)
{
    emit contextMenuRequested(ptPos);
}

bool QDbCalendarView::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if (pObj == m_pMonthlyView || pObj == m_pYearlyView) {
        // Qt sends FocusOut to the old widget before FocusIn to the new one, so a move from one
        // calendar to the other ends with the new one recorded.
        if (pEvent->type() == QEvent::FocusIn) {
            g_xOpt.m_pFocusWidget = qobject_cast<QWidget*>(pObj);
            updateStatusMsg();
        } else if (pEvent->type() == QEvent::FocusOut) {
            g_xOpt.m_pFocusWidget = nullptr;
        }
    }
    // The base version returns false, so the calendars still receive the events that are watched
    // here.
    return QObject::eventFilter(pObj, pEvent);
}

void QDbCalendarView::paintEvent(QPaintEvent*)
{
    // A QWidget subclass does not draw a style sheet background by itself; painting PE_Widget
    // through the style makes it appear.
    QStyleOption xOpt;
    xOpt.initFrom(this);
    QPainter xPainter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, this);
}
