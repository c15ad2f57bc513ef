// The month page around a month grid.
#include "panes/QWidgetCalendarMonth.h"

#include "core/Clock.h"
#include "panes/QTableCalendarMonth.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QToolButtonTransparent.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStackedLayout>
#include <QStyleOption>
#include <QVBoxLayout>

// Builds a month page around a month grid and keeps the shown month in one place, the grid. The
// arrow buttons, the date editor and setCurrentPage() all ask the grid to change; its
// currentPageChanged signal then comes back to onCurrentPageChanged(), which fills the title and
// the editor and passes the signal on. Title and editor share one stacked layout, and its index is
// the only record of edit mode. The constructor connects the signals before it sets the first
// page, so that the header can follow that page too.
QWidgetCalendarMonth::QWidgetCalendarMonth(QWidget* pParent, const QDate& dFirstPage) : QWidget(pParent)
{
    setMinimumWidth(10);
    setAutoFillBackground(true);

    m_pTable = new QTableCalendarMonth(this);
    m_pTable->setSundayFirst(g_xOpt.m_bNavCalendarSundayFirst);

    m_pBtnTitle = new QToolButtonTransparent(this);
    m_pBtnTitle->setObjectName(QStringLiteral("MonthTitle"));
    m_pBtnTitle->setAutoRaise(true);
    m_pDateEdit = new QDateEdit(this);
    m_pDateEdit->setDisplayFormat(QStringLiteral("yyyy / MM"));
    m_pStacked = new QStackedLayout;
    m_pStacked->addWidget(m_pBtnTitle);
    m_pStacked->addWidget(m_pDateEdit);
    m_pBtnPrev = new QToolButtonTransparent(this);
    m_pBtnPrev->setAutoRaise(true);
    m_pBtnNext = new QToolButtonTransparent(this);
    m_pBtnNext->setAutoRaise(true);
    // Sets icons on both arrow buttons without a check, so it must come after they are created.
    refreshInterface();

    connect(m_pTable, &QTableCalendarMonth::dateClicked, this, &QWidgetCalendarMonth::onDateClicked);
    connect(m_pTable, &QTableCalendarMonth::linkDateWithInfoItems, this,
            &QWidgetCalendarMonth::onLinkDateWithInfoItems);
    connect(m_pTable, &QTableCalendarMonth::currentPageChanged, this,
            &QWidgetCalendarMonth::onCurrentPageChanged);
    connect(m_pBtnTitle, &QToolButton::clicked, this, &QWidgetCalendarMonth::onGoEditMode);
    connect(m_pDateEdit, &QDateEdit::editingFinished, this, &QWidgetCalendarMonth::onEndEditMode);
    connect(m_pBtnPrev, &QToolButton::clicked, m_pTable, &QTableCalendarMonth::prevMonth);
    connect(m_pBtnNext, &QToolButton::clicked, m_pTable, &QTableCalendarMonth::nextMonth);

    auto* pHeader = new QWidget(this);
    auto* pRow = new QHBoxLayout(pHeader);
    pRow->setAlignment(Qt::AlignTop);
    pRow->setSizeConstraint(QLayout::SetFixedSize);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(0);
    pRow->addStretch();
    pRow->addWidget(m_pBtnPrev);
    pRow->addLayout(m_pStacked);
    pRow->addWidget(m_pBtnNext);
    pRow->addStretch();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 8);
    pLayout->setSpacing(0);
    pLayout->addWidget(pHeader, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pTable, 0, Qt::AlignHCenter);
    pLayout->addStretch();

    const QDate dPage = dFirstPage.isValid() ? dFirstPage : _CClock::currentDate();
    m_pTable->setCurrentPage(dPage.year(), dPage.month());
}

void QWidgetCalendarMonth::setCurrentPage(int nYear, int nMonth)
{
    m_pTable->setCurrentPage(nYear, nMonth);
}

void QWidgetCalendarMonth::refreshInterface()
{
    m_pBtnPrev->setIcon(commonIcons().m_icoArrowLeft);
    m_pBtnNext->setIcon(commonIcons().m_icoArrowRight);
}

bool QWidgetCalendarMonth::navBtnsShown() const
{
    // isVisibleTo() tells whether a button would show if the page did, so the answer is right even
    // while the page itself is hidden.
    return m_pBtnPrev->isVisibleTo(const_cast<QWidgetCalendarMonth*>(this)) &&
           m_pBtnNext->isVisibleTo(const_cast<QWidgetCalendarMonth*>(this));
}

void QWidgetCalendarMonth::setNavBtnsShown(bool bShown)
{
    m_pBtnPrev->setVisible(bShown);
    m_pBtnNext->setVisible(bShown);
}

bool QWidgetCalendarMonth::isInEditMode() const
{
    // Index 1 is the date editor because the constructor adds the title button first; swapping the
    // two addWidget() calls would turn this test round.
    return m_pStacked->currentIndex() == 1;
}

void QWidgetCalendarMonth::onDateClicked(QDate tDate)
{
    emit clicked(tDate);
}

void QWidgetCalendarMonth::onLinkDateWithInfoItems(QStringList vQsfPath, QDate tDate)
{
    emit linkDateWithInfoItems(vQsfPath, tDate);
}

void QWidgetCalendarMonth::onCurrentPageChanged(int nYear, int nMonth)
{
    // The first day stands for the whole month, as it exists in each one.
    const QDate d(nYear, nMonth, 1);
    m_pBtnTitle->setText(QLocale::system().toString(d, QStringLiteral("MMMM, yyyy")));
    m_pDateEdit->setDate(d);
    emit currentPageChanged(nYear, nMonth);
}

void QWidgetCalendarMonth::onGoEditMode()
{
    // The editor is brought to the front before it takes the focus; the month section is then
    // selected, so typing replaces the month at once.
    m_pStacked->setCurrentIndex(1);
    m_pDateEdit->setFocus(Qt::OtherFocusReason);
    m_pDateEdit->setSelectedSection(QDateTimeEdit::MonthSection);
}

void QWidgetCalendarMonth::onEndEditMode()
{
    // QDateEdit can emit editingFinished twice, for Enter and again when it loses the focus; the
    // second call ends here.
    if (!isInEditMode())
        return;
    // Leaving edit mode first makes the guard above hold for a signal raised by hiding the editor.
    m_pStacked->setCurrentIndex(0);
    const QDate d = m_pDateEdit->date();
    m_pTable->setCurrentPage(d.year(), d.month());
}

void QWidgetCalendarMonth::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // The grid gets the width the page has after the resize.
    m_pTable->setAvailableWidth(width());
}

void QWidgetCalendarMonth::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass does not draw a style sheet's background by itself; drawing
    // PE_Widget through the style does it.
    QStyleOption xOpt;
    xOpt.initFrom(this);
    QPainter xPainter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &xOpt, &xPainter, this);
}
