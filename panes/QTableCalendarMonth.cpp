// The month grid: week arithmetic, filling a page, selection and marks, sizing and drops.
#include "panes/QTableCalendarMonth.h"

#include "core/Clock.h"
#include "model/DragStamp.h"
#include "panes/ItemDragData.h"
#include "widgets/QStyledItemDelegateCalendarCell.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>

namespace {
// Builds a centred cell whose type, fixed at creation, is what the click and drop handlers later
// test. nClear names the flags taken away from Qt's defaults, so an empty set leaves a cell fully
// enabled.
QTableWidgetItem* makeCell(int nType, const QString& sText, Qt::ItemFlags nClear)
{
    auto* p = new QTableWidgetItem(sText, nType);
    p->setFlags(p->flags() & ~nClear);
    p->setTextAlignment(Qt::AlignCenter);
    return p;
}
} // namespace

// Sets up one header row and eight columns: column 0 for week numbers, 1 to 7 for weekdays.
// Today's month is only stored here; no cells exist until setCurrentPage() runs.
QTableCalendarMonth::QTableCalendarMonth(QWidget* pParent) : QTableCalendarMonthBase(pParent)
{
    const QDate dToday = _CClock::currentDate();
    m_nYear = dToday.year();
    m_nMonth = dToday.month();
    // Without tracking, move events would arrive only while a button is held, and mouseMoveEvent()
    // could not repaint on plain hovering.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setRowCount(1);
    setColumnCount(8);
    setShowGrid(false);
    setAutoFillBackground(true);
    setItemDelegate(new QStyledItemDelegateCalendarCell(this));
    connect(this, &QTableWidget::itemClicked, this, &QTableCalendarMonth::onItemClicked);
}

// Zero-based place of the date in its week. With Sunday first, Sunday gives 7 % 7 = 0 and Saturday
// 6; with Monday first, Monday gives 0 and Sunday 6.
int QTableCalendarMonth::posInWeek(const QDate& d) const
{
    const int n = d.dayOfWeek(); // 1 Monday ... 7 Sunday
    return m_bSundayFirst ? n % 7 : n - 1;
}

// January 1 is always in week 1, however short that week is, so this differs from ISO numbering.
// With Monday first, 1 January 2023 is a Sunday (position 6), so 2 January gives (1 + 6) / 7 + 1 =
// 2. An invalid date gives 0.
int QTableCalendarMonth::weekNumber(const QDate& d) const
{
    if (!d.isValid())
        return 0;
    const QDate dJan1(d.year(), 1, 1);
    return int((dJan1.daysTo(d) + posInWeek(dJan1)) / 7) + 1;
}

int QTableCalendarMonth::colForDate(const QDate& d) const
{
    return 1 + posInWeek(d);
}

// Row 0 holds the weekday names, so the week of the 1st is row 1. Week numbers restart each
// January, so the result is meaningful only for dates in the shown year.
int QTableCalendarMonth::rowForDate(const QDate& d) const
{
    return weekNumber(d) - weekNumber(QDate(m_nYear, m_nMonth, 1)) + 1;
}

// Inverse of rowForDate() and colForDate(). With Monday first, 1 March 2023 is a Wednesday
// (position 2): row 1, column 1 gives 27 February and column 3 gives 1 March. Dates of
// neighbouring months are therefore possible; header row and week column give a null date.
QDate QTableCalendarMonth::dateOfCell(int nRow, int nCol) const
{
    if (nRow <= 0 || nCol <= 0)
        return QDate();
    const QDate dFirst(m_nYear, m_nMonth, 1);
    return dFirst.addDays(7 * (nRow - 1) + (nCol - 1) - posInWeek(dFirst));
}

QDate QTableCalendarMonth::dateOfItem(QTableWidgetItem* pItem) const
{
    if (!pItem || pItem->tableWidget() != this)
        return QDate();
    return dateOfCell(pItem->row(), pItem->column());
}

QTableWidgetItem* QTableCalendarMonth::itemOfDate(const QDate& d) const
{
    return d.isValid() ? item(rowForDate(d), colForDate(d)) : nullptr;
}

// Rebuilds every cell for the month. The year and month must be stored first, because dateOfCell()
// reads them while the grid is filled.
void QTableCalendarMonth::setCurrentPage(int nYear, int nMonth)
{
    m_nYear = nYear;
    m_nMonth = nMonth;
    clearContents();
    setRowCount(1);

    const QStringList vNames = weekdayNames(QLocale::ShortFormat);
    const Qt::ItemFlags nInert = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int c = 0; c < 7; ++c)
        setItem(0, c + 1, makeCell(TypeWeekdayHeader, vNames[c], nInert));

    // Both ends lie in one year, so the week numbers never wrap. March 2023 with Monday first
    // spans weeks 10 to 14: five week rows plus the header make six.
    const QDate dFirst(nYear, nMonth, 1);
    const int wFirst = weekNumber(dFirst), wLast = weekNumber(dFirst.addDays(dFirst.daysInMonth() - 1));
    setRowCount(1 + (wLast - wFirst + 1));
    for (int r = 1; r < rowCount(); ++r)
        setItem(r, 0, makeCell(TypeWeekNumber, QString::number(wFirst + r - 1), nInert));
    for (int r = 1; r < rowCount(); ++r) {
        for (int c = 1; c <= 7; ++c) {
            const QDate d = dateOfCell(r, c);
            // Days outside the month become blank cells of another type, which is how clicks and
            // drops on them are ignored.
            if (d.year() == nYear && d.month() == nMonth)
                setItem(r, c, makeCell(TypeDayCell, QString::number(d.day()), Qt::ItemFlags()));
            else
                setItem(r, c, makeCell(TypeBlankDay, QString(), Qt::ItemIsSelectable));
        }
    }
    setItem(0, 0,
            makeCell(TypeCorner, QString(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    // Must follow the filling, since the sizes are measured from the cells; listeners then hear of
    // the page with its final size.
    resize();
    emit currentPageChanged(nYear, nMonth);
}

// Always seven names, in the column order that posInWeek() uses; QLocale counts Monday as 1 and
// Sunday as 7.
QStringList QTableCalendarMonth::weekdayNames(QLocale::FormatType nFormat) const
{
    const QLocale xLocale = QLocale::system();
    QStringList vNames;
    for (int i = 1; i <= 6; ++i)
        vNames << xLocale.dayName(i, nFormat);
    if (m_bSundayFirst)
        vNames.prepend(xLocale.dayName(7, nFormat));
    else
        vNames.append(xLocale.dayName(7, nFormat));
    return vNames;
}

void QTableCalendarMonth::setWeekdayNames(const QStringList& vNames)
{
    for (int c = 0; c < 7 && c < vNames.size(); ++c) {
        QTableWidgetItem* p = item(0, c + 1);
        if (p && p->text() != vNames[c])
            p->setText(vNames[c]);
    }
}

// A width of 0 or less means no limit, so resize() then keeps the natural column width.
void QTableCalendarMonth::setAvailableWidth(int nWidth)
{
    if (nWidth == m_nAvailWidth)
        return;
    m_nAvailWidth = nWidth;
    resize();
}

void QTableCalendarMonth::resize()
{
    // The natural width is that of the short weekday names; only a narrower room makes the
    // columns narrower.
    setWeekdayNames(weekdayNames(QLocale::ShortFormat));
    // All columns share the widest hint. Measuring comes after the short names are restored,
    // otherwise a previous narrow pass would keep the grid small when room returns.
    int nCol = 0, nRow = 0;
    for (int c = 0; c < columnCount(); ++c)
        nCol = qMax(nCol, int(sizeHintForColumn(c) * 0.95));
    if (m_nAvailWidth > 0 && columnCount() > 0 && (nCol + 4) * columnCount() > m_nAvailWidth) {
        QFont xBold = font();
        xBold.setBold(true);
        const int nDigits = QFontMetrics(xBold).horizontalAdvance(QStringLiteral("88")) + 2;
        // For 200 pixels and 8 columns this gives 200 / 8 - 4 = 21, and the final width (21 + 4) *
        // 8 is 200 again. The floor keeps two bold digits readable, even if the grid then exceeds
        // the available width.
        nCol = qMax(nDigits, m_nAvailWidth / columnCount() - 4);
        // The narrow names, shortened further where a locale's narrow names are its short
        // ones (the C locale's).
        const QStringList vNarrow = weekdayNames(QLocale::NarrowFormat);
        const QFontMetrics xMetrics(font());
        int nLength = 0;
        for (const QString& sName : vNarrow)
            nLength = qMax(nLength, sName.size());
        const auto fnFits = [&](int n) {
            for (const QString& sName : vNarrow)
                if (xMetrics.horizontalAdvance(sName.left(n)) > nCol - 2)
                    return false;
            return true;
        };
        // One length is used for all names, cut until the widest fits, but never below one letter.
        while (nLength > 1 && !fnFits(nLength))
            --nLength;
        QStringList vNames;
        for (const QString& sName : vNarrow)
            vNames << sName.left(nLength);
        setWeekdayNames(vNames);
    }
    for (int r = 0; r < rowCount(); ++r)
        nRow = qMax(nRow, sizeHintForRow(r));
    // The headers' own minimum section size could otherwise override the computed narrow columns
    // and low rows.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(nCol);
    horizontalHeader()->setMaximumSectionSize(qMax(nCol, 1));
    verticalHeader()->setDefaultSectionSize(nRow);
    verticalHeader()->setMaximumSectionSize(qMax(nRow, 1));
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, nCol);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, nRow);
    setFixedSize((nCol + 4) * columnCount(), (nRow + 5) * rowCount());
}

void QTableCalendarMonth::prevMonth()
{
    if (m_nMonth == 1)
        setCurrentPage(m_nYear - 1, 12);
    else
        setCurrentPage(m_nYear, m_nMonth - 1);
}

void QTableCalendarMonth::nextMonth()
{
    if (m_nMonth == 12)
        setCurrentPage(m_nYear + 1, 1);
    else
        setCurrentPage(m_nYear, m_nMonth + 1);
}

void QTableCalendarMonth::setDragDropEnabled(bool bEnable)
{
    setAcceptDrops(bEnable);
    m_bDragDropEnabled = bEnable;
}

bool QTableCalendarMonth::isDateSelected(const QDate& d) const
{
    return m_vSelected.contains(d);
}

// Marks of other months are kept but do not count while their month is not shown; selection has no
// such limit.
bool QTableCalendarMonth::isDateMarked(const QDate& d) const
{
    return d.year() == m_nYear && d.month() == m_nMonth && m_vMarked.contains(d);
}

void QTableCalendarMonth::toggleDateSelection(const QDate& d)
{
    if (m_vSelected.contains(d))
        m_vSelected.removeAll(d);
    else
        m_vSelected.append(d);
    updateCell(d);
    emit dateSelectionChanged();
}

// Emits the signal even if nothing was selected, whereas clearMarkedDates() emits none.
void QTableCalendarMonth::clearSelection()
{
    m_vSelected.clear();
    viewport()->update();
    emit dateSelectionChanged();
}

void QTableCalendarMonth::clearMarkedDates()
{
    m_vMarked.clear();
    viewport()->update();
}

void QTableCalendarMonth::markDate(const QDate& d)
{
    // A date marked again changes nothing on screen.
    const int n = m_vMarked.size();
    m_vMarked.insert(d);
    if (m_vMarked.size() != n)
        updateCell(d);
}

// Repaints just one cell; a date whose row falls outside the grid has no item and is skipped.
void QTableCalendarMonth::updateCell(const QDate& d)
{
    if (!d.isValid())
        return;
    if (QTableWidgetItem* p = item(rowForDate(d), 1 + posInWeek(d)))
        viewport()->update(visualItemRect(p));
}

// Only reports the click; the selection is not changed here.
void QTableCalendarMonth::onItemClicked(QTableWidgetItem* pItem)
{
    if (!pItem || pItem->type() != TypeDayCell)
        return;
    const QDate d = dateOfItem(pItem);
    if (d.isValid())
        emit dateClicked(d);
}

// ---- drops of info items ----

bool QTableCalendarMonth::acceptsData(const QMimeData* pData) const
{
    // Storage paths name items of one database: only data stamped with ours.
    return pData && pData->hasFormat(_CDragStamp::infoItemsFormat()) && _CDragStamp::isFrom(pData, m_pDb);
}

// Judges the data alone; the cell under the pointer and the modifier keys are checked in
// dragMoveEvent().
void QTableCalendarMonth::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (acceptsData(pData))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
    if (pData && !pData->hasFormat(_CItemDragData::mimeTypeNameFormat()))
        qDebug().noquote() << "CalendarMonthly/DragEnter/MimeTypes:" << _CItemDragData::formatNames(pData);
}

void QTableCalendarMonth::dragMoveEvent(QDragMoveEvent* pEvent)
{
    QTableWidgetItem* pItem = itemAt(pEvent->posF().toPoint());
    if (pItem && pItem->type() == TypeDayCell) {
        if (acceptsData(pEvent->mimeData()) && pEvent->keyboardModifiers() == Qt::NoModifier) {
            pEvent->setDropAction(Qt::CopyAction);
            pEvent->accept();
        }
        // Follows the day cell under the pointer even when the data is not accepted; other cells
        // reset it.
        m_dDragOver = dateOfItem(pItem);
    } else if (pItem) {
        pEvent->ignore();
        m_dDragOver = QDate();
    }
    viewport()->update();
}

void QTableCalendarMonth::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dDragOver = QDate();
    viewport()->update();
}

void QTableCalendarMonth::dropEvent(QDropEvent* pEvent)
{
    QTableWidgetItem* pItem = itemAt(pEvent->posF().toPoint());
    // Refused by default, so every path that does not link the items leaves the drop ignored.
    pEvent->ignore();
    if (pItem && pItem->type() == TypeDayCell && acceptsData(pEvent->mimeData())) {
        const QStringList v = _CItemDragData::readList(pEvent->mimeData(), _CDragStamp::infoItemsFormat());
        const QDate d = dateOfItem(pItem);
        if (d.year() == m_nYear && d.month() == m_nMonth) {
            emit linkDateWithInfoItems(v, d);
            // Reported as a copy, so the drag source does not take the drop for a move of its
            // items.
            pEvent->setDropAction(Qt::CopyAction);
            pEvent->accept();
        }
    }
    // Qt sends no leave event after a drop, so the drag-over date has to be cleared here.
    m_dDragOver = QDate();
    viewport()->update();
}

// The base class is not called, so the table's own move handling does not run.
void QTableCalendarMonth::mouseMoveEvent(QMouseEvent*)
{
    viewport()->update();
}

void QTableCalendarMonth::leaveEvent(QEvent*)
{
    viewport()->update();
}
