// Finding the next row whose title matches a find text, through the whole tree in display
// order, unloaded and collapsed branches included.
#include "panes/QDbOutlineView.h"

#include "editors/FindOptions.h"
#include "model/DbItem.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/UiChoices.h"

namespace {
// Progress is shown, and events run, once per this many rows.
constexpr int kRowsPerStep = 32;
} // namespace

bool QDbOutlineView::seekToNextMatch(const QString& sFindText, const _CFindOptions& xOptions)
{
    _CProgressIndicator xProgress(QStringLiteral("Search outline"), 0);
    const bool bBackward = xOptions.bBackward;
    // Held by path: the steps let events run, which may reload the tree.
    const QString sStart = curPath();
    int nExamined = 0;
    if (topLevelItemCount() > 0 && m_pDb) {
        QTreeWidgetItem* pItem = currentItem();
        // Without a current row the walk begins with the first (backward: the deepest
        // last) row, and that row is examined too.
        bool bExamineThis = !pItem;
        if (!pItem) // the last branch is loaded first, as the walk loads those it steps into
            pItem =
                bBackward ? lastChildOfLoadedBranch(topLevelItem(topLevelItemCount() - 1)) : topLevelItem(0);
        while (pItem) {
            if (!bExamineThis) {
                pItem = bBackward ? adjacentItemAbove(pItem) : adjacentItemBelow(pItem);
                if (!pItem)
                    break; // no wrap-around
            }
            bExamineThis = false;
            if (nExamined++ % kRowsPerStep == 0) {
                const QString sPath = pathOf(pItem);
                const QString sText = pItem->text(0);
                if (!xProgress.stepIt(sText.isEmpty() ? QStringLiteral("Untitled") : sText, true))
                    break;
                // A reload meanwhile may have left the row's branch unloaded: load it
                // again, as the walk does anyway.
                pItem = itemOf(sPath, true);
                if (!pItem)
                    break; // the item went while events ran
            }
            // The stored title: an untitled row is never found.
            const QString sTitle = m_pDb->getHint(pathOf(pItem));
            if (!sTitle.isEmpty() && xOptions.match(sTitle, sFindText)) {
                setCurrentItem(pItem);
                break;
            }
        }
    }
    if (curPath() == sStart)
        _CUiChoices::beep();
    return true;
}
