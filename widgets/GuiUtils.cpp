// Dialog sizing, common widths, selection commands and layout helpers.
#include "widgets/GuiUtils.h"

#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>

// Sizes windows, evens out widget widths, changes selections in item views and edits layouts. The
// tree, list and table commands share two templates, whose result tells whether anything was
// selected beforehand. The functions keep no state of their own; sizeOfWidget also reads the main
// window and its configured minimum size. Of the layout helpers, clearLayout disposes of the
// widgets it finds, while removeWidgetFromLayout leaves the widget alive.
QSize _CGuiUtils::sizeOfWidget(const QWidget* pWidget, double dWidth, double dHeight, bool bAtLeastHint)
{
    const QList<QScreen*> vScreens = QGuiApplication::screens();
    const int nScreen = pWidget ? QApplication::desktop()->screenNumber(pWidget) : -1;
    // With no widget or no known screen there is no area to take a fraction of, so the two values
    // are used as pixels.
    if (!pWidget || nScreen < 0 || nScreen >= vScreens.size())
        return QSize(int(dWidth), int(dHeight));
    const QSize szHint = pWidget->sizeHint();
    const QRect rcScreen = vScreens.at(nScreen)->availableGeometry();
    QRect rcArea = rcScreen;
    const QMainWndBase* pMain = QMainWndBase::s_pMainWnd;
    // On screens at least 1441 pixels wide the fractions refer to the main window, provided that
    // it has its configured minimum width.
    if (rcArea.width() >= 1441 && pMain &&
        pMain->frameGeometry().width() >= g_xOpt.m_szAppUIFrameMinSize.width())
        rcArea = pMain->frameGeometry();
    // A value of 0 or less selects the size hint. In an area 1600 wide, 0.5 gives 800, which
    // bAtLeastHint raises to 900 if the hint is 900.
    int nW = dWidth > 0 ? int(rcArea.width() * dWidth) : szHint.width();
    int nH = dHeight > 0 ? int(rcArea.height() * dHeight) : szHint.height();
    if (bAtLeastHint) {
        nW = qMax(nW, szHint.width());
        nH = qMax(nH, szHint.height());
    }
    // Never more than the screen leaves, less a frame like the main window's: on a small or
    // scaled screen a window larger than it could not be reached whole (what does not fit
    // scrolls inside it). The screen, not the main window the fractions may be taken of: a
    // window may well be larger than that one.
    QSize szFrame(0, 0);
    // frameGeometry includes the title bar and borders and geometry does not, so the difference is
    // what the frame adds.
    if (pMain && pMain->isVisible())
        szFrame = pMain->frameGeometry().size() - pMain->geometry().size();
    return QSize(qMin(nW, rcScreen.width() - szFrame.width()),
                 qMin(nH, rcScreen.height() - szFrame.height()));
}

void _CGuiUtils::resizeWidgetsToSameWidth(const QList<QWidget*>& vWidgets, bool bWidest)
{
    if (vWidgets.isEmpty())
        return;
    int nW = vWidgets.first()->sizeHint().width();
    for (QWidget* p : vWidgets)
        nW = bWidest ? qMax(nW, p->sizeHint().width()) : qMin(nW, p->sizeHint().width());
    // Only one bound is set: hints of 80, 120 and 100 give each widget a minimum of 120, or a
    // maximum of 80 when bWidest is false.
    for (QWidget* p : vWidgets) {
        if (bWidest)
            p->setMinimumWidth(nW);
        else
            p->setMaximumWidth(nW);
    }
}

namespace {

template <typename TView, typename TItem> bool deselectView(TView* pView)
{
    if (!pView)
        return false;
    const QList<TItem*> vSel = pView->selectedItems();
    for (TItem* p : vSel)
        p->setSelected(false);
    return !vSel.isEmpty();
}

template <typename TView, typename TItem> bool invertView(TView* pView)
{
    if (!pView)
        return false;
    // Must be read before selectAll, which would make every item count as selected. With B
    // selected out of A, B and C in a multi-selection view, all three are selected and B is then
    // switched off, leaving A and C.
    const QList<TItem*> vSel = pView->selectedItems();
    pView->selectAll();
    for (TItem* p : vSel)
        p->setSelected(false);
    return !vSel.isEmpty();
}

} // namespace

bool _CGuiUtils::deselectTree(QTreeWidget* pTree)
{
    return deselectView<QTreeWidget, QTreeWidgetItem>(pTree);
}

bool _CGuiUtils::invertSelectTree(QTreeWidget* pTree)
{
    return invertView<QTreeWidget, QTreeWidgetItem>(pTree);
}

bool _CGuiUtils::deselectList(QListWidget* pList)
{
    return deselectView<QListWidget, QListWidgetItem>(pList);
}

bool _CGuiUtils::invertSelectList(QListWidget* pList)
{
    return invertView<QListWidget, QListWidgetItem>(pList);
}

bool _CGuiUtils::deselectTable(QTableWidget* pTable)
{
    return deselectView<QTableWidget, QTableWidgetItem>(pTable);
}

bool _CGuiUtils::invertSelectList(QTableWidget* pTable)
{
    return invertView<QTableWidget, QTableWidgetItem>(pTable);
}

bool _CGuiUtils::removeWidgetFromLayout(QLayout* pLayout, int nIndex)
{
    if (!pLayout || !pLayout->itemAt(nIndex))
        return false;
    // takeAt hands over ownership of the layout item, so it is deleted here; a widget in it keeps
    // its parent and stays on show.
    delete pLayout->takeAt(nIndex);
    return true;
}

bool _CGuiUtils::clearLayout(QLayout* pLayout, bool bRecursive)
{
    if (!pLayout)
        return false;
    // Taking an item moves the rest down, so index 0 is used until nothing is left.
    while (QLayoutItem* pItem = pLayout->takeAt(0)) {
        // A nested layout is itself the item deleted below, so it is emptied first; without
        // bRecursive its widgets live on outside a layout.
        if (bRecursive && pItem->layout())
            clearLayout(pItem->layout(), true);
        if (QWidget* pWidget = pItem->widget()) {
            // deleteLater waits for the event loop, so hiding takes the widget off the screen at
            // once. The delay also lets a widget's own signal lead here.
            pWidget->hide();
            pWidget->deleteLater();
        }
        delete pItem;
    }
    return pLayout->count() == 0;
}

int _CGuiUtils::indexOfWidgetInLayout(QLayout* pLayout, QWidget* pWidget)
{
    if (!pLayout || !pWidget || pLayout->count() == 0)
        return -1;
    for (int i = 0; i < pLayout->count(); ++i) {
        // Only direct entries are compared: a nested layout has no widget() and its contents are
        // not searched.
        if (pLayout->itemAt(i)->widget() == pWidget)
            return i;
    }
    return -1;
}

QWidget* _CGuiUtils::blankOverlaid(QWidget* pWidget, QWidget* pParent)
{
    auto* pBlank = new QWidget(pParent);
    pBlank->setObjectName(QStringLiteral("BlankArea"));
    auto* pLayout = new QHBoxLayout(pBlank);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    // Adding it makes pBlank the parent of pWidget, so the caller places the returned holder, and
    // deleting that deletes pWidget too.
    pLayout->addWidget(pWidget);
    return pBlank;
}
