// Reordering the tree of the navigation pane in front: up, down, under another entry, to
// the top level, sorting children, and expanding to a depth. Tabs other than the outline,
// the labels and the saved searches take no part.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dialogs/QDlgBrowseLabel.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgSortItems.h"
#include "model/DbItem.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"
#include "widgets/TempValueChange.h"

// Carries out the reordering commands of the navigation pane by handing each one to the view on
// the tab in front: index 0 is the outline, 1 the labels and 4 the saved searches. Commands that
// reorder ask refuseChange() first and stop when it refuses; expandToLevel alters only the display
// and skips that test. Choosing a destination and sorting put a dialog before the user, and
// cancelling it leaves the order as it was. A view pointer may be null, and the command then does
// nothing.
void QDbView::moveItemsUp()
{
    if (refuseChange())
        return;
    switch (curNavTab()) {
    case 0:
        if (m_pOutlineView)
            m_pOutlineView->moveItemsUp();
        break;
    case 1:
        if (m_pLabelView)
            m_pLabelView->moveItemUp();
        break;
    // Saved searches take part only in moving up and down: the other commands test for tabs 0 and
    // 1 and do nothing for 4.
    case 4:
        if (m_pSavedSearchesList)
            (void)m_pSavedSearchesList->moveItemUp();
        break;
    default:
        break;
    }
}

void QDbView::moveItemsDown()
{
    if (refuseChange())
        return;
    switch (curNavTab()) {
    case 0:
        if (m_pOutlineView)
            m_pOutlineView->moveItemsDown();
        break;
    case 1:
        if (m_pLabelView)
            m_pLabelView->moveItemDown();
        break;
    case 4:
        if (m_pSavedSearchesList)
            (void)m_pSavedSearchesList->moveItemDown();
        break;
    default:
        break;
    }
}

void QDbView::promoteItemsToTopLevel()
{
    if (refuseChange())
        return;
    if (curNavTab() == 0 && m_pOutlineView)
        m_pOutlineView->promoteItemsToTopLevel();
    else if (curNavTab() == 1 && m_pLabelView)
        m_pLabelView->promoteItemsToTopLevel();
}

void QDbView::expandToLevel(int nDepth)
{
    if (curNavTab() == 0 && m_pOutlineView)
        m_pOutlineView->expandToLevel(nDepth);
    else if (curNavTab() == 1 && m_pLabelView)
        m_pLabelView->expandToLevel(nDepth);
}

// Works in two stages: a modal dialog yields the destination, then the view moves its own
// selection there. The outline branch returns at its end, so the code below it serves labels only.
void QDbView::moveItemsTo()
{
    if (refuseChange())
        return;
    if (curNavTab() == 0 && m_pOutlineView) {
        QString sInit = curInfoItem();
        if (sInit.isEmpty())
            sInit = curDocPath();
        QString sDst;
        {
            // The inner block limits the substituted look and tooltip setting to the life of the
            // dialog. sDst is declared outside it, so that the move runs after they have ended.
            _CTempValueChange<_CTreeViewDispAttr> xLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
            _CTempValueChange<bool> xTooltip(&g_xOpt.m_bNavOutlineTooltipDetailed, true);
            QDlgBrowseOutline xDlg(
                QMainWndBase::s_pMainWnd, m_pDb, QStringLiteral("Dlg.BrowseOutline.MoveTo"),
                g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.MoveTo.Caption"),
                             QStringLiteral("Move info item to ...")),
                g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.MoveTo.Descr"),
                             QStringLiteral("Please select a destination info item below")));
            // A destination equal to the moved item or below it would make the tree contain
            // itself, so both are ruled out. The parent stays allowed.
            xDlg.setAllowSelf(false);
            xDlg.setAllowParent(true);
            xDlg.setAllowChildren(false);
            xDlg.setMultiSelect(false);
            xDlg.setReadonly(true);
            xDlg.setInitPath(sInit);
            if (xDlg.exec() != QDialog::Accepted)
                return;
            sDst = xDlg.chosenInfoItem();
        }
        m_pOutlineView->moveSelItemsTo(sDst);
        return;
    }
    if (curNavTab() != 1 || !m_pLabelView)
        return;
    const QString sLabel = m_pLabelView->curLabelPath();
    if (sLabel.isEmpty())
        return;
    QString sDst;
    {
        _CTempValueChange<_CTreeViewDispAttr> xLook(&g_xOpt.m_xNavLabel, _CTreeViewDispAttr());
        QDlgBrowseLabel xDlg(QMainWndBase::s_pMainWnd, m_pDb, QStringLiteral("Dlg.BrowseLabel.MoveTo"), false,
                             false,
                             g_xOpt.msgOf(QStringLiteral("Dlg.BrowseLabel.MoveTo.Caption"),
                                          QStringLiteral("Move label to ...")),
                             g_xOpt.msgOf(QStringLiteral("Dlg.BrowseLabel.MoveTo.Descr"),
                                          QStringLiteral("Please select a destination label below")),
                             sLabel, QStringList(), true, true);
        if (xDlg.exec() != QDialog::Accepted)
            return;
        sDst = xDlg.chosenLabel();
    }
    // The current item's document shows its labels' paths: reloaded when they change.
    QString sItem = curDocPath();
    if (sItem.isEmpty())
        sItem = curInfoItem();
    QStringList vCarriers;
    // Asked before the move, while sLabel still names the label: afterwards its path has changed
    // and the lookup would miss the items that carry it.
    m_pDb->listLabelledPaths(sLabel, vCarriers, true);
    bool bCarried = false;
    // One match is enough: with carriers /a and /b and current item /b, bCarried is false after
    // the first, true after the second, and no later path resets it.
    for (const QString& s : vCarriers)
        bCarried = bCarried || _CLocalFile::isEquivalent(s, sItem);
    m_pLabelView->moveItemsTo(sDst);
    // Runs after the move so that the reload picks up the new label paths; the empty argument
    // stands for the document now on screen.
    if (bCarried)
        refreshDocView(QString());
}

void QDbView::sortChildItems()
{
    if (refuseChange())
        return;
    if (curNavTab() == 0 && m_pOutlineView) {
        // Taken before the dialog opens, so the sort applies to what was selected when the command
        // was given. The children of each selected item are sorted, not the selected items among
        // themselves.
        const QStringList vItems = selectedOutlineItems();
        QDlgSortInfoItems xDlg(QMainWndBase::s_pMainWnd);
        if (xDlg.exec() != QDialog::Accepted)
            return;
        _CProgressIndicator xProgress(QStringLiteral("Sort child items"), 0);
        for (const QString& s : vItems) {
            (void)xProgress.stepIt(m_pDb->getHint(s, QStringLiteral("....")), false);
            m_pDb->sortChildren(s, _CDbItem::_TSortFolderBy(xDlg.sortKey()), xDlg.sortOrder(),
                                xDlg.caseSensitivity(), xDlg.isRecursive());
            m_pOutlineView->ensureChildItems(s, false);
        }
        return;
    }
    if (curNavTab() != 1 || !m_pLabelView)
        return;
    // Only the children of the one current label are sorted, while the outline branch takes a
    // whole selection.
    const QString sLabel = m_pLabelView->curLabelPath();
    if (sLabel.isEmpty())
        return;
    QDlgSortLabelItems xDlg(QMainWndBase::s_pMainWnd);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    m_pDb->sortChildLabels(sLabel, _CDbItem::_TSortLabelBy(xDlg.sortKey()), xDlg.sortOrder(),
                           xDlg.caseSensitivity(), xDlg.isRecursive());
    m_pLabelView->ensureChildLabels(sLabel);
}
