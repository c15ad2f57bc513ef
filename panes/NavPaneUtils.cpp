// Helpers shared by the label, calendar and thread panes.
#include "panes/NavPaneUtils_p.h"

#include "editors/FindOptions.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QTreeView>

namespace panes_p {
// Selection mode, root decoration and icon size are not touched here, so a tree that needs
// particular values for them has to set them itself.
void setUpPaneTree(QTreeView* pTree)
{
    pTree->setFocusPolicy(Qt::WheelFocus);
    pTree->setAnimated(false);
    pTree->setAlternatingRowColors(false);
    pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pTree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pTree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    pTree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    pTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTree->setFrameShape(QFrame::NoFrame);
    pTree->setContextMenuPolicy(Qt::CustomContextMenu);
}

QAction* popupAction(QWidget* pOwner, const char* pszKey, const char* pszText)
{
    // Both strings are read as Latin-1, so a key or text with other characters would come out
    // garbled.
    QAction* p =
        appActions().createActionForPopup(QLatin1String(pszKey), QLatin1String(pszText), false, pOwner);
    p->setObjectName(QLatin1String(pszKey));
    return p;
}

int listIconEdge()
{
    // Dividing by 100.0 keeps the fraction of the zoom: size 15 at zoom 110 gives 16.5, cut to 16.
    return int(g_xOpt.m_nAppUIIconSizeListItem * (g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0));
}

void seekToNextMatch(QTreeWidgetEx* pTree, const std::function<QString(QTreeWidgetItem*)>& fnName,
                     const QString& sPhrase, const _CFindOptions& xOptions)
{
    QTreeWidgetItem* pStart = pTree->currentItem();
    const int nTop = pTree->topLevelItemCount();
    if (nTop > 0) {
        QTreeWidgetItem* p = pStart;
        // Backward, the walk starts from the end of the last top-level branch.
        if (!p)
            p = xOptions.bBackward ? pTree->lastChildOfBranch(pTree->topLevelItem(nTop - 1))
                                   : pTree->topLevelItem(0);
        // The step comes before the test, so repeating the search leaves the row matched last
        // time; a null neighbour ends the walk.
        while ((p = xOptions.bBackward ? pTree->adjacentItemAbove(p) : pTree->adjacentItemBelow(p))) {
            const QString sName = fnName(p);
            if (!sName.isEmpty() && xOptions.match(sName, sPhrase)) {
                pTree->setCurrentItem(p);
                break;
            }
        }
    }
    // Comparing current rows also covers an empty tree and a search without a match that began
    // with no current row: both sides are then null.
    if (pTree->currentItem() == pStart)
        _CUiChoices::beep();
}
} // namespace panes_p
