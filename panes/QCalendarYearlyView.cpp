// The yearly calendar: pages of years, month counts, selections kept across paging, and
// the drop highlight that restores each cell's own selection.
#include "panes/QCalendarYearlyView.h"

#include "core/Clock.h"
#include "core/PredCollectors.h"
#include "model/DbItem.h"
#include "model/DragStamp.h"
#include "panes/ItemDragData.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QToolButtonTransparent.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>
#include <QTableWidget>
#include <QVBoxLayout>

// Shows years as blocks of thirteen rows, a heading and twelve months, in a table whose month
// cells carry the first day of their month as data. Lookups, counts, selected periods and drops
// all read that date back from the cell. Paging rebuilds the cells through loadMonths and selects
// again the months still shown. The constructor leaves the grid empty, so setCurrentMonth,
// showThisMonth or loadMonths has to run before the previous and next buttons have a year to count
// from.
QCalendarYearlyView::QCalendarYearlyView(QWidget* pParent, _CDbItem* pDb, int nYearBlocks, int nColumns)
    : QWidget(pParent), m_pDb(pDb), m_nYearBlocks(qMax(1, nYearBlocks)), m_nColumns(qMax(1, nColumns))
{
    _CCalendarPeriod::registerMetaType();
    setMinimumWidth(50);
    setFocusPolicy(Qt::WheelFocus);
    setAutoFillBackground(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_pTable = new QTableWidget(this);
    // The filter refits rows and columns whenever the table is resized.
    m_pTable->installEventFilter(this);
    m_pTable->setColumnCount(m_nColumns);
    m_pTable->setRowCount(13 * m_nYearBlocks);
    m_pTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTable->setFrameShape(QFrame::NoFrame);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pTable->setShowGrid(true);
    m_pTable->horizontalHeader()->hide();
    m_pTable->verticalHeader()->hide();
    m_pTable->setFocusProxy(this);
    m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, &QCalendarYearlyView::onSelectionChanged);
    connect(m_pTable, &QWidget::customContextMenuRequested, this,
            &QCalendarYearlyView::onCustomContextMenuRequested);

    auto makeBtn = [this](const char* pszName) {
        auto* p = new QToolButtonTransparent(this);
        p->setObjectName(QLatin1String(pszName));
        p->setAutoRaise(true);
        // Holding a button down repeats its click, so the years keep turning.
        p->setAutoRepeat(true);
        return p;
    };
    m_pBtnPrev = makeBtn("PreviousYear");
    m_pBtnPrev->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_pBtnPrev, &QToolButton::clicked, this, &QCalendarYearlyView::onPreviousPage);
    m_pBtnNext = makeBtn("NextYear");
    m_pBtnNext->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_pBtnNext, &QToolButton::clicked, this, &QCalendarYearlyView::onNextPage);
    m_pBtnThisMonth = makeBtn("ThisMonth");
    m_pBtnThisMonth->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_pBtnThisMonth, &QToolButton::clicked, this, &QCalendarYearlyView::onThisMonth);
    // Both calls write to the buttons, so they must follow their creation.
    refreshInterface();
    onUpdateCurMonthBtn();

    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    pRow->addStretch();
    pRow->addWidget(m_pBtnPrev);
    pRow->addWidget(m_pBtnThisMonth);
    pRow->addWidget(m_pBtnNext);
    pRow->addStretch();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pRow);
    pLayout->addWidget(m_pTable);
    connect(this, &QWidget::customContextMenuRequested, this,
            &QCalendarYearlyView::onCustomContextMenuRequested);
}

void QCalendarYearlyView::refreshInterface()
{
    m_pBtnPrev->setIcon(commonIcons().m_icoArrowLeft);
    m_pBtnNext->setIcon(commonIcons().m_icoArrowRight);
}

// ---- pages ----

void QCalendarYearlyView::loadMonths(int nYear)
{
    // The selection is saved as dates because the items themselves are deleted by clearContents.
    QList<QDate> vKept;
    for (QTableWidgetItem* p : m_pTable->selectedItems()) {
        int y = 0, m = 0;
        if (dateOf(p, &y, &m))
            vKept << QDate(y, m, 1);
    }
    // Must be dropped with the cells: a drop's receiver may reload the grid, and
    // indicateItemDragOn would then touch a deleted item.
    m_pHighlighted = nullptr;
    m_pTable->clearContents();
    for (int i = 0; i < m_nColumns; ++i) {
        // Years run down a column before moving to the next. With 2020, three columns and two
        // blocks, the first column holds 2020 and 2021, the second 2022 and 2023, the third 2024
        // and 2025.
        for (int j = 0; j < m_nYearBlocks; ++j)
            loadMonth(nYear + i * m_nYearBlocks + j, j, i);
    }
    // A month that has left the grid drops out of the selection for good. Reselecting one by one
    // can emit selectionChanged with a partial selection in between.
    for (const QDate& d : qAsConst(vKept)) {
        if (QTableWidgetItem* p = monthItemOf(d.year(), d.month()))
            p->setSelected(true);
    }
}

void QCalendarYearlyView::loadMonth(int nYear, int nBlock, int nColumn)
{
    // Block 1 has its heading in row 13 and its months in rows 14 to 25.
    const int nRow = 13 * nBlock;
    auto* pYear = new QTableWidgetItem(QString::number(nYear), TypeYear);
    pYear->setData(Qt::UserRole, nYear);
    // Headings cannot be selected, which lets countOfSelectedMonths take the number of selected
    // items as the number of months.
    pYear->setFlags(pYear->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable));
    pYear->setTextAlignment(Qt::AlignCenter);
    m_pTable->setItem(nRow, nColumn, pYear);
    for (int m = 1; m <= 12; ++m) {
        auto* p = new QTableWidgetItem(TypeMonth);
        p->setData(Qt::UserRole, QDate(nYear, m, 1));
        p->setFlags(p->flags() & ~Qt::ItemIsEditable);
        p->setTextAlignment(Qt::AlignCenter);
        m_pTable->setItem(nRow + m, nColumn, p);
        // Comes after the date is stored, since refreshMonth reads it from the item.
        refreshMonth(p);
    }
}

// Writes the month name and the number of info items found in that month. Null cells and year
// headings fall out early, the latter because their integer does not convert to a date, so
// refreshMonths can pass each cell unchecked.
void QCalendarYearlyView::refreshMonth(QTableWidgetItem* pItem)
{
    if (!pItem)
        return;
    const QDate d = pItem->data(Qt::UserRole).toDate();
    if (!d.isValid())
        return;
    long n = 0;
    if (m_pDb) {
        _CPredVector<QString> vPaths;
        // The period includes both ends: for February 2024 it adds 28 days to the 1st and ends on
        // the 29th.
        n = m_pDb->selectInfoItemsInPeriod(d, d.addDays(d.daysInMonth() - 1), vPaths);
    }
    QString s = QLocale::system().monthName(d.month(), QLocale::LongFormat);
    if (n > 0)
        s += QStringLiteral(" (%1)").arg(n);
    pItem->setText(s);
    QFont xFont = pItem->font();
    // Set in both directions, so a month whose items are gone loses its bold type along with the
    // number.
    xFont.setBold(n > 0);
    pItem->setFont(xFont);
}

void QCalendarYearlyView::refreshMonth(int nYear, int nMonth)
{
    refreshMonth(monthItemOf(nYear, nMonth));
}

// Renews texts and counts in place, keeping items and selection. With a database each month cell
// costs one query, which makes 72 for three columns of two blocks.
void QCalendarYearlyView::refreshMonths()
{
    for (int r = 0; r < m_pTable->rowCount(); ++r) {
        for (int c = 0; c < m_pTable->columnCount(); ++c)
            refreshMonth(m_pTable->item(r, c));
    }
}

// Searches the cells, so a month outside the loaded years gives null; callers must check. The type
// test keeps out headings, whose data is a plain year.
QTableWidgetItem* QCalendarYearlyView::monthItemOf(int nYear, int nMonth) const
{
    for (int r = 0; r < m_pTable->rowCount(); ++r) {
        for (int c = 0; c < m_pTable->columnCount(); ++c) {
            QTableWidgetItem* p = m_pTable->item(r, c);
            if (!p || p->type() != TypeMonth)
                continue;
            const QDate d = p->data(Qt::UserRole).toDate();
            if (d.year() == nYear && d.month() == nMonth)
                return p;
        }
    }
    return nullptr;
}

QTableWidgetItem* QCalendarYearlyView::yearItemOf(int nYear) const
{
    for (int r = 0; r < m_pTable->rowCount(); ++r) {
        for (int c = 0; c < m_pTable->columnCount(); ++c) {
            QTableWidgetItem* p = m_pTable->item(r, c);
            if (p && p->type() == TypeYear && p->data(Qt::UserRole).toInt() == nYear)
                return p;
        }
    }
    return nullptr;
}

// The top left heading is the only record of where the grid starts. The result is -1 until the
// first load, and both paging slots then do nothing.
int QCalendarYearlyView::beginningYear() const
{
    QTableWidgetItem* p = m_pTable->item(0, 0);
    return (p && p->type() == TypeYear) ? p->data(Qt::UserRole).toInt() : -1;
}

// Either pointer may be null. On failure nothing is written, so callers keep the values they set
// beforehand.
bool QCalendarYearlyView::dateOf(QTableWidgetItem* pItem, int* pYear, int* pMonth) const
{
    if (!pItem || pItem->type() != TypeMonth)
        return false;
    const QDate d = pItem->data(Qt::UserRole).toDate();
    if (!d.isValid())
        return false;
    if (pYear)
        *pYear = d.year();
    if (pMonth)
        *pMonth = d.month();
    return true;
}

// Reads the current cell, which is not necessarily part of the selection; false when there is none
// or it is a heading.
bool QCalendarYearlyView::currentMonth(int* pYear, int* pMonth) const
{
    return dateOf(m_pTable->currentItem(), pYear, pMonth);
}

// Reloads with nYear at the top left even if that month is already shown. A month number outside 1
// to 12 still changes the years but leaves no matching cell to make current.
void QCalendarYearlyView::setCurrentMonth(int nYear, int nMonth)
{
    loadMonths(nYear);
    if (QTableWidgetItem* p = monthItemOf(nYear, nMonth))
        m_pTable->setCurrentItem(p);
}

void QCalendarYearlyView::showThisMonth()
{
    const QDate d = _CClock::currentDate();
    setCurrentMonth(d.year(), d.month());
}

void QCalendarYearlyView::deselect()
{
    m_pTable->setCurrentItem(nullptr);
}

// Gives one period per month, from its first to its last day; neighbouring months are not merged.
// The order is that of selectedItems, so it need not be chronological. During a drag the
// highlighted month is included.
QList<_CCalendarPeriod> QCalendarYearlyView::selectedPeriods() const
{
    QList<_CCalendarPeriod> v;
    for (QTableWidgetItem* p : m_pTable->selectedItems()) {
        if (p->type() != TypeMonth)
            continue;
        const QDate d = p->data(Qt::UserRole).toDate();
        if (d.isValid())
            v << _CCalendarPeriod(d, d.addDays(d.daysInMonth() - 1));
    }
    return v;
}

int QCalendarYearlyView::countOfSelectedMonths() const
{
    return m_pTable->selectedItems().size();
}

void QCalendarYearlyView::onPreviousPage()
{
    const int n = beginningYear();
    // Moves by one year, not by a whole grid: 2020 to 2025 becomes 2019 to 2024, so the selection
    // in the shared years survives.
    if (n >= 0)
        loadMonths(n - 1);
}

void QCalendarYearlyView::onNextPage()
{
    const int n = beginningYear();
    if (n >= 0)
        loadMonths(n + 1);
}

void QCalendarYearlyView::onThisMonth()
{
    showThisMonth();
    // The table's focus proxy is this view, so the focus ends up here.
    m_pTable->setFocus(Qt::OtherFocusReason);
}

void QCalendarYearlyView::onUpdateCurMonthBtn()
{
    m_pBtnThisMonth->setText(
        g_xOpt.msgOf(QStringLiteral("Info.Hint.CalendarThisMonth"), QStringLiteral("This month")) +
        QStringLiteral(": ") + _CClock::currentDate().toString(QStringLiteral("yyyy/M")));
}

void QCalendarYearlyView::onSelectionChanged()
{
    // The drag highlight is a real selection in the table. Without this test, listeners would take
    // each hovered month for a choice of the user.
    if (!m_bDragging)
        emit selectionChanged(selectedPeriods());
}

void QCalendarYearlyView::onCustomContextMenuRequested(QPoint ptPos)
{
    emit contextMenuRequested(ptPos);
}

bool QCalendarYearlyView::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if (pObj == m_pTable && pEvent->type() == QEvent::Resize) {
        const QSize sz = static_cast<QResizeEvent*>(pEvent)->size();
        // The division drops the remainder: 310 pixels over three columns give 103 each and leave
        // one over. The constructor makes both counts at least 1, so neither divisor is zero.
        for (int c = 0; c < m_pTable->columnCount(); ++c)
            m_pTable->setColumnWidth(c, sz.width() / m_pTable->columnCount());
        for (int r = 0; r < m_pTable->rowCount(); ++r)
            m_pTable->setRowHeight(r, sz.height() / m_pTable->rowCount());
    }
    return QWidget::eventFilter(pObj, pEvent);
}

void QCalendarYearlyView::paintEvent(QPaintEvent*)
{
    QStyleOption xOpt;
    xOpt.initFrom(this);
    QPainter xPainter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, this);
}

// ---- drops of info items ----

void QCalendarYearlyView::setDragDropEnabled(bool bEnable)
{
    // The view takes the drops, not the table, which is why event positions go through
    // itemAtViewPos.
    setAcceptDrops(bEnable);
    m_bDragDropEnabled = bEnable;
}

// Lights up one cell at a time by selecting it. The previous cell gets its own state back first,
// even if it is the same one: on a second move over an unselected March, the saved state would
// otherwise become true and March would stay selected.
void QCalendarYearlyView::indicateItemDragOn(QTableWidgetItem* pItem)
{
    if (m_pHighlighted)
        m_pHighlighted->setSelected(m_bHighlightedWasSelected);
    m_pHighlighted = pItem;
    if (pItem) {
        m_bHighlightedWasSelected = pItem->isSelected();
        pItem->setSelected(true);
    }
}

QTableWidgetItem* QCalendarYearlyView::itemAtViewPos(const QPointF& pt) const
{
    // itemAt expects viewport coordinates, while drag events arrive in those of this view. Null
    // when no cell lies there.
    return m_pTable->itemAt(m_pTable->viewport()->mapFrom(this, pt.toPoint()));
}

bool QCalendarYearlyView::acceptsData(const QMimeData* pData) const
{
    // Storage paths name items of one database: only data stamped with ours.
    return pData && pData->hasFormat(_CDragStamp::infoItemsFormat()) && _CDragStamp::isFrom(pData, m_pDb);
}

void QCalendarYearlyView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (acceptsData(pData)) {
        pEvent->acceptProposedAction();
        m_bDragging = true;
    } else {
        pEvent->ignore();
    }
    if (pData && !pData->hasFormat(_CItemDragData::mimeTypeNameFormat()))
        qDebug().noquote() << "Calendar/DragEnter/MimeTypes:" << _CItemDragData::formatNames(pData);
}

void QCalendarYearlyView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    QTableWidgetItem* pItem = itemAtViewPos(pEvent->posF());
    pEvent->ignore();
    if (pItem && acceptsData(pEvent->mimeData()) && pEvent->keyboardModifiers() == Qt::NoModifier) {
        // The action is fixed to copy, and accept keeps it; acceptProposedAction would take over
        // whatever the source proposed.
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
    // Only months light up; over a heading or an empty spot the earlier highlight is undone.
    if (pItem && pItem->type() == TypeMonth)
        indicateItemDragOn(pItem);
    else
        indicateItemDragOn(nullptr);
}

void QCalendarYearlyView::dragLeaveEvent(QDragLeaveEvent*)
{
    // Cleared before the highlight is undone, so that any resulting selection change is reported
    // again.
    m_bDragging = false;
    indicateItemDragOn(nullptr);
}

void QCalendarYearlyView::dropEvent(QDropEvent* pEvent)
{
    m_bDragging = false;
    QTableWidgetItem* pItem = itemAtViewPos(pEvent->posF());
    int y = 0, m = 0;
    pEvent->ignore();
    // Needs a month cell, data from this database and no modifier key. On refusal the event stays
    // ignored and no signal goes out.
    if (dateOf(pItem, &y, &m) && acceptsData(pEvent->mimeData()) &&
        pEvent->keyboardModifiers() == Qt::NoModifier) {
        emit linkMonthWithInfoItems(
            _CItemDragData::readList(pEvent->mimeData(), _CDragStamp::infoItemsFormat()), y, m);
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
    // Runs on both paths, so that a refused drop leaves no highlight behind either.
    indicateItemDragOn(nullptr);
}
