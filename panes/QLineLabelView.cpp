// The line of label chips: building it, placing chips, keeping handles around labels, and
// scrolling.
#include "panes/QLineLabelView.h"

#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/UiIcons.h"
#include "widgets/GuiUtils.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

// Chips sit in m_pContainer's layout inside a scroll area whose own bars are switched off, so the
// two arrow buttons move the row. A chip holds the same index in m_pChipLayout and in m_vItems,
// and insertLabel and dropHandleAt change both together; the slots rely on this when they look a
// sender up in the layout and then use its index on the list.
QLineLabelView::QLineLabelView(QWidget* pParent, _CDbItem* pDb, QLineLabelItem::_TLabelItemFlag nFlag)
    : QFrame(pParent), m_pDb(pDb), m_nFlag(nFlag)
{
    const bool bEditable = nFlag == QLineLabelItem::Editable;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setFocusPolicy(Qt::StrongFocus);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setCursor(bEditable ? Qt::IBeamCursor : Qt::ArrowCursor);
    m_pScrollArea->installEventFilter(this);

    m_pChipLayout = new QHBoxLayoutForLineLabelView;
    m_pChipLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // An editable line needs no gaps because handle chips stand between its labels; a display line
    // has no such handles and gets a spacing of 5.
    if (bEditable) {
        m_pChipLayout->setContentsMargins(0, 0, 0, 0);
        m_pChipLayout->setSpacing(0);
    } else {
        m_pChipLayout->setContentsMargins(5, 0, 5, 0);
        m_pChipLayout->setSpacing(5);
    }

    m_pContainer = new QWidget(this);
    m_pContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_pContainer->installEventFilter(this);
    m_pContainer->setLayout(m_pChipLayout);
    m_pScrollArea->setWidget(m_pContainer);

    const int nCommon = g_xOpt.m_nAppUIIconSizeCommon;
    auto makeArrow = [this](const QIcon& xIcon) {
        auto* p = new QToolButton(this);
        p->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // A held button repeats its clicked signal, with no wait before the repeats begin, so
        // holding an arrow scrolls on in steps.
        p->setAutoRepeat(true);
        p->setAutoRepeatDelay(0);
        p->setAutoRaise(true);
        p->setIcon(xIcon);
        p->setIconSize(QSize(5, 8));
        return p;
    };
    m_pBtnLeft =
        makeArrow(_CUiIcons::iconByKey(g_xOpt, QStringLiteral("Btn.Arrow.Left"), QSize(nCommon, nCommon)));
    connect(m_pBtnLeft, &QToolButton::clicked, this, &QLineLabelView::onScrollLeft);
    m_pBtnRight = makeArrow(commonIcons().m_icoArrowRight);
    connect(m_pBtnRight, &QToolButton::clicked, this, &QLineLabelView::onScrollRight);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pScrollArea);
    pLayout->addSpacing(3);
    pLayout->addWidget(m_pBtnLeft);
    pLayout->addWidget(m_pBtnRight);
    onUpdateScrollBtns();
}

// Replaces the whole line. Two labels on an editable line give five chips: handle, label, handle,
// label, handle; an empty list leaves one handle.
void QLineLabelView::setLabels(const QStringList& vLabels)
{
    _CGuiUtils::clearLayout(m_pChipLayout, false);
    m_vItems.clear();
    if (m_nFlag == QLineLabelItem::Editable)
        insertLabel(-1, QString(), true);
    for (const QString& s : vLabels)
        addLabel(s);
    // The height is fixed here alone, from the tallest chip inserted so far plus 4. It stays 0
    // while no chip has been made.
    setFixedHeight(m_nItemHeight > 0 ? m_nItemHeight + 4 : 0);
}

QStringList QLineLabelView::labels() const
{
    QStringList v;
    for (QLineLabelItem* p : m_vItems) {
        if (!p->isNewHandle())
            v << p->labelPath();
    }
    return v;
}

// nPos counts chips, handles included, not labels. A negative position, or one at or past the end,
// appends.
QLineLabelItem* QLineLabelView::insertLabel(int nPos, const QString& sLabelPath, bool bNewHandle)
{
    auto* pChip = new QLineLabelItem(this, m_pDb, sLabelPath, bNewHandle, m_nFlag);
    if (nPos < 0 || nPos >= m_pChipLayout->count()) {
        m_pChipLayout->addWidget(pChip);
        m_vItems.append(pChip);
    } else {
        m_pChipLayout->insertWidget(nPos, pChip);
        m_vItems.insert(nPos, pChip);
    }
    m_nItemHeight = qMax(m_nItemHeight, pChip->sizeHint().height());
    // The handle slots and onLabelPathChanged find the chip through sender(), so they do their
    // work only when reached by a chip's signal.
    connect(pChip, &QLineLabelItem::insertNewHandles, this, &QLineLabelView::onInsertNewHandles);
    connect(pChip, &QLineLabelItem::removeNewHandles, this, &QLineLabelView::onRemoveNewHandles);
    connect(pChip, &QLineLabelItem::labelPathChanged, this, &QLineLabelView::onLabelPathChanged);
    connect(pChip, &QLineLabelItem::labelPressed, this, &QLineLabelView::onLabelPressed);
    return pChip;
}

// Adds the label and the handle that follows it. The handle before the first label comes from
// setLabels, so an editable line is started there.
void QLineLabelView::addLabel(const QString& sLabelPath)
{
    insertLabel(-1, sLabelPath, false);
    if (m_nFlag == QLineLabelItem::Editable)
        insertLabel(-1, QString(), true);
}

// Puts a handle on both sides of the sending chip. The right one goes in first, while i is still
// the sender's index: for i = 2 a handle lands at 3, then one at 2 moves the sender to 3, between
// handles at 2 and 4.
void QLineLabelView::onInsertNewHandles()
{
    const int i = _CGuiUtils::indexOfWidgetInLayout(m_pChipLayout, qobject_cast<QWidget*>(sender()));
    if (i < 0)
        return;
    insertLabel(i + 1, QString(), true);
    insertLabel(i, QString(), true);
}

// Callers may pass an index just outside the line, such as -1; the range test comes before the
// list is read. Because the chip is deleted at once, it must not be the one whose signal is being
// handled.
void QLineLabelView::dropHandleAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_vItems.size() || !m_vItems[nIndex]->isNewHandle())
        return;
    QLineLabelItem* p = m_vItems.takeAt(nIndex);
    m_pChipLayout->removeWidget(p);
    delete p;
}

// The sender stays and its neighbours go if they are handles. With handle, sender, handle, label,
// the sender is at 1: index 2 is dropped, then index 0, leaving sender, label. Taking the right
// one first keeps i - 1 valid.
void QLineLabelView::onRemoveNewHandles()
{
    const int i = _CGuiUtils::indexOfWidgetInLayout(m_pChipLayout, qobject_cast<QWidget*>(sender()));
    if (i < 0)
        return;
    // Only neighbouring handles go, so a line keeps handles and labels alternating even
    // when a chip of a display line is emptied.
    dropHandleAt(i + 1);
    dropHandleAt(i - 1);
}

// Keeps the chip being changed in view; with zero margins the row scrolls no further than needed.
void QLineLabelView::onLabelPathChanged()
{
    if (auto* p = qobject_cast<QWidget*>(sender()))
        m_pScrollArea->ensureWidgetVisible(p, 0, 0);
}

void QLineLabelView::onLabelPressed(const QString& sLabelPath)
{
    emit labelPressed(sLabelPath);
}

// The scroll bar works although it is hidden, and setValue clamps to its range, so the ends need
// no check: from 20 a step left gives 0.
void QLineLabelView::onScrollLeft()
{
    QScrollBar* p = m_pScrollArea->horizontalScrollBar();
    p->setValue(p->value() - 30);
}

void QLineLabelView::onScrollRight()
{
    QScrollBar* p = m_pScrollArea->horizontalScrollBar();
    p->setValue(p->value() + 30);
}

// The arrows show when the chips are wider than the viewport's frame: 260 against 200 shows them,
// equal widths hide them.
void QLineLabelView::onUpdateScrollBtns()
{
    const bool bShow = m_pScrollArea->width() < m_pContainer->width();
    m_pBtnLeft->setVisible(bShow);
    m_pBtnRight->setVisible(bShow);
}

// Watches without consuming: the event goes on to the base class. The container resizes as chips
// come, go or grow, the scroll area as the line itself does, and both can change whether the
// arrows are needed.
bool QLineLabelView::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if ((pObj == m_pContainer || pObj == m_pScrollArea) && pEvent->type() == QEvent::Resize)
        onUpdateScrollBtns();
    // Focus given to the scroll area passes to the last chip, which after setLabels on an editable
    // line is the trailing handle, so typing can start a new label.
    if (pObj == m_pScrollArea && pEvent->type() == QEvent::FocusIn && !m_vItems.isEmpty())
        m_vItems.last()->focusOnEdit();
    return QFrame::eventFilter(pObj, pEvent);
}
