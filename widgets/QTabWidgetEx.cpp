// The program's tab widget: tab colours and the tab bar's mouse and drag signals.
#include "widgets/QTabWidgetEx.h"

#include "widgets/QToolButtonTransparent.h"
#include "widgets/UiResources_p.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>

// Filters the events of its own tab bar and turns them into signals that carry a tab index:
// double-click, drop and context menu, with an optional page switch while a drag hovers. _init
// makes the widget the filter of the bar, so eventFilter sees these events before the bar does and
// then lets them through. Tab colours are kept in the bar's per-tab data, so they go with a tab
// when it moves. The optional close button sits hidden in the corner and hides the whole tab
// widget, not one page.
QTabWidgetEx::QTabWidgetEx(QWidget* pParent, bool bCloseBtn, const QString& sName) : QTabWidget(pParent)
{
    _init(bCloseBtn, sName);
}

void QTabWidgetEx::_init(bool bCloseBtn, const QString& sName)
{
    QTabBar* pBar = tabBar();
    pBar->setAcceptDrops(true);
    pBar->setExpanding(false);
    pBar->installEventFilter(this);

    // A second run keeps the button already made, and bCloseBtn false does not remove it; the
    // unique connection below keeps one click from calling onBtnClose twice.
    if (bCloseBtn && !m_pBtnClose)
        m_pBtnClose = new QToolButtonTransparent(this);
    if (m_pBtnClose) {
        m_pBtnClose->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const int n = QToolButtonTransparent::iconSide();
        m_pBtnClose->setIcon(widgets_p::iconByKey(QStringLiteral("Btn.Close.Pane"), QSize(n, n)));
        widgets_p::setButtonDispInfo(QStringLiteral("Info.TabWidget.Close"), QStringLiteral("|Close"),
                                     m_pBtnClose);
        connect(m_pBtnClose, &QToolButton::clicked, this, &QTabWidgetEx::onBtnClose, Qt::UniqueConnection);
        setCornerWidget(m_pBtnClose, Qt::TopRightCorner);
        m_pBtnClose->hide();
    }

    const QString sTrimmed = sName.trimmed();
    if (!sTrimmed.isEmpty()) {
        setObjectName(sTrimmed);
        pBar->setObjectName(sTrimmed);
    }
}

QWidget* QTabWidgetEx::pageHolder() const
{
    // Direct children only, since a page may hold a stacked widget of its own further down.
    return findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void QTabWidgetEx::showCloseBtn(bool bShow)
{
    if (m_pBtnClose)
        m_pBtnClose->setVisible(bShow);
}

bool QTabWidgetEx::isCloseBtnVisible() const
{
    // isVisible is also false while the tab widget itself is hidden, even after
    // showCloseBtn(true).
    return m_pBtnClose && m_pBtnClose->isVisible();
}

QColor QTabWidgetEx::tabBackgroundColor(int nIndex) const
{
    if (nIndex < 0 || nIndex >= count())
        return QColor();
    return tabBar()->tabData(nIndex).value<QColor>();
}

void QTabWidgetEx::setTabBackgroundColor(int nIndex, const QColor& clr)
{
    if (nIndex < 0 || nIndex >= count())
        return;
    // The colour takes the tab's single data slot, so other data set there would replace it.
    // setTabData just stores the value, hence the explicit repaint.
    tabBar()->setTabData(nIndex, clr);
    tabBar()->update();
}

void QTabWidgetEx::onBtnClose()
{
    hide();
}

bool QTabWidgetEx::eventFilter(QObject* pObj, QEvent* pEvent)
{
    QTabBar* pBar = tabBar();
    if (pObj != pBar)
        return QTabWidget::eventFilter(pObj, pEvent);
    switch (pEvent->type()) {
    case QEvent::MouseButtonDblClick: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (pMouse->button() == Qt::LeftButton) {
            const int n = pBar->tabAt(pMouse->localPos().toPoint());
            if (n >= 0)
                emit tabDoubleClicked(n);
        }
        break;
    }
    case QEvent::DragEnter:
        // Without an accepted enter event the bar would get no moves and no drop.
        static_cast<QDragEnterEvent*>(pEvent)->acceptProposedAction();
        break;
    case QEvent::DragMove: {
        auto* pDrag = static_cast<QDragMoveEvent*>(pEvent);
        pDrag->setDropAction(Qt::IgnoreAction);
        const int n = pBar->tabAt(pDrag->pos());
        // Moves arrive in quick succession; the last test avoids setting the page that already
        // shows.
        if (m_bSwitchableWhileDragging && n >= 0 && n != currentIndex())
            setCurrentIndex(n);
        break;
    }
    case QEvent::Drop: {
        auto* pDrop = static_cast<QDropEvent*>(pEvent);
        const int n = pBar->tabAt(pDrop->pos());
        if (n >= 0)
            emit droppingOnTab(n, pDrop->mimeData());
        break;
    }
    case QEvent::ContextMenu: {
        const int n = pBar->tabAt(static_cast<QContextMenuEvent*>(pEvent)->pos());
        if (n >= 0)
            emit tabContextMenu(n);
        break;
    }
    default:
        break;
    }
    return false; // the tab bar always gets the event too
}
