// Helpers shared by the label, calendar and thread panes.
#include "panes/NavPaneUtils_p.h"

#include "editors/FindOptions.h"
#include "settings/AppSettings.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiChoices.h"

namespace panes_p
{
int listIconEdge()
{
    return int(g_xOpt.m_nAppUIIconSizeListItem * (g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0));
}

void seekToNextMatch(QTreeWidgetEx* pTree, const std::function<QString(QTreeWidgetItem*)>& fnName,
                     const QString& sPhrase, const _CFindOptions& xOptions)
{
    QTreeWidgetItem* pStart = pTree->currentItem();
    const int nTop = pTree->topLevelItemCount();
    if (nTop > 0) {
        QTreeWidgetItem* p = pStart;
        if (!p)
            p = xOptions.bBackward ? pTree->lastChildOfBranch(pTree->topLevelItem(nTop - 1)) : pTree->topLevelItem(0);
        while ((p = xOptions.bBackward ? pTree->adjacentItemAbove(p) : pTree->adjacentItemBelow(p))) {
            const QString sName = fnName(p);
            if (!sName.isEmpty() && xOptions.match(sName, sPhrase)) {
                pTree->setCurrentItem(p);
                break;
            }
        }
    }
    if (pTree->currentItem() == pStart)
        _CUiChoices::beep();
}
} // namespace panes_p
