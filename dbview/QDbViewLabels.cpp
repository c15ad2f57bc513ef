// Labels on info items: the check-box dialog, applying and removing labels with their
// reports and refreshes, the current label applied to picked items, unlabelled items, and
// the quick label menu of the outline's tool bar.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dbview/DbViewParts_p.h"
#include "dialogs/QDlgBrowseLabel.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgPickEntries.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelItem.h"
#include "model/LabelRoot.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "panes/QMenuQuickLabel.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"

#include <QMenu>

// Labels reach the database in steps: the overload without arguments takes the items from the
// input focus, the one with items asks for labels in the check-box dialog, and the one with items
// and labels writes each pair. Unlabelling narrows down in the same way. The quick menu, the pick
// dialog and the unlabel dialog end in these same two writing methods, so the checks, the
// refreshes of the outline, label, relation and tag-result panes, and the signals are kept there.
// A pair that fails does not stop the ones after it.
void QDbView::labelInfoItems()
{
    if (refuseChange())
        return;
    QString sFocus;
    // itemsOfFocus fills sFocus too; it is needed only for the message, which tells the user where
    // the focus was when nothing was found there.
    const QStringList vItems = itemsOfFocus(FocusLabel, sFocus);
    if (vItems.isEmpty()) {
        QMsgBox xBox(QStringLiteral("No info items selected to apply labels."));
        xBox.m_vMsgLines << QStringLiteral("Current input focus: ") + sFocus;
        (void)xBox.info();
        return;
    }
    labelInfoItems(vItems);
}

void QDbView::labelInfoItems(const QStringList& vQsfPath)
{
    if (vQsfPath.isEmpty() || refuseChange())
        return;
    // Gathered before the dialog is built, since its constructor takes the labels already applied.
    // The result is ignored: an empty list simply means that there are none to hand over.
    QStringList vApplied;
    (void)m_pDb->listAppliedLabels(vQsfPath, vApplied, 0);
    QStringList vToApply;
    QStringList vToRemove;
    bool bAccepted = false;
    // Kept apart from bAccepted, because the dialog reports edits of the label tree as well as a
    // choice of labels.
    bool bTreeChanged = false;
    {
        // The block ends before a label is written, so the dialog is gone and the user's own
        // m_xNavLabel is back by the time the panes below are refreshed.
        _CTempValueChange<_CTreeViewDispAttr> xLook(&g_xOpt.m_xNavLabel, _CTreeViewDispAttr());
        QDlgBrowseLabel xDlg(
            QMainWndBase::s_pMainWnd, m_pDb, QStringLiteral("Dlg.BrowseLabel.ApplyLabel"), true, true,
            g_xOpt.msgOf(QStringLiteral("Dlg.BrowseLabel.ApplyLabel.Caption"),
                         QStringLiteral("Label info item(s) ...")),
            g_xOpt.msgOf(
                QStringLiteral("Dlg.BrowseLabel.ApplyLabel.Descr"),
                QStringLiteral("Please select the check boxes to label/unlabel the selected info item(s)")),
            m_pLabelView ? m_pLabelView->curLabelPath() : QString(), vApplied, false, false);
        bAccepted = xDlg.exec() == QDialog::Accepted;
        // The three results are copied out while the dialog still exists. After a cancel the two
        // label lists are filled but not used.
        vToApply = xDlg.labelsToApply();
        vToRemove = xDlg.labelsToRemove();
        bTreeChanged = xDlg.labelTreeModified();
    }
    if (bAccepted) {
        // Either call returns at once when its list is empty. With two items, one label newly
        // checked and none unchecked, this call writes two pairs and the removal below does
        // nothing, not even a refresh.
        labelInfoItems(vQsfPath, vToApply);
        // The user unchecked them just now: no second question.
        _CTempValueChange<bool> xQuiet(&g_xOpt.m_bAppPromptOnInfoItemUnlabel, false);
        unlabelInfoItems(vQsfPath, vToRemove);
    }
    // Outside the test for acceptance: edits of the label tree made in the dialog have to show in
    // the panes even when the dialog was cancelled.
    if (bTreeChanged) {
        if (m_pLabelView) {
            m_pLabelView->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
            m_pLabelView->expandItem(nullptr, true, true);
        }
        if (m_pTagResList)
            m_pTagResList->refreshItems();
    }
}

// Writes each label to each item, so 3 items and 2 labels make six calls to labelInfoItem. An
// empty list on either side, or a refused change, returns before any refresh and without the
// signal.
void QDbView::labelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath)
{
    if (vQsfPath.isEmpty() || vLabelPath.isEmpty() || refuseChange())
        return;
    // The label root serves only to look up icons. When it is null the labels are still applied
    // and the icon step is skipped.
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*static_cast<const _CDbItem*>(m_pDb));
    QStringList vFailed;
    for (const QString& sItem : vQsfPath) {
        for (const QString& sLabel : vLabelPath) {
            if (m_pDb->labelInfoItem(sLabel, sItem)) {
                if (!g_xOpt.m_bNavOutlineApplyIconOnLabelling || !pRoot)
                    continue;
                // A label's icon goes onto the item's folder entry, always at index 0, so with
                // several labels the last one that has an icon wins. Labels with the icons 5, -1
                // and 9, applied in that order, leave 9: the -1 stands for no icon and writes
                // nothing.
                const _CLabelItem* pLabel = pRoot->itemOf(sLabel);
                if (pLabel && pLabel->m_nIconId != -1)
                    if (_CDbEntry h = m_pDb->getFolder(sItem))
                        (void)m_pDb->setAppDataAt(h, 0, pLabel->m_nIconId);
            } else if (!m_pDb->labelContains(sLabel, sItem)) {
                // A refused call counts as a failure only if the item still lacks the label. An
                // item that already carried it is passed over silently.
                vFailed << m_pDb->getLocationText(sItem, QStringLiteral("/")) + QStringLiteral("->") + sLabel;
            }
        }
    }
    if (!vFailed.isEmpty()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.LabelItems"),
                                  QStringLiteral("Failed to apply the following labels.")));
        xBox.m_vMsgLines << vFailed;
        xBox.warning();
    }
    // The refreshes run after failures too, since other pairs of the same call may have been
    // written. The outline is told the items and the label pane the labels, while the other two
    // panes reload as a whole.
    if (m_pRelationList) {
        m_pRelationList->reloadLabels();
        m_pRelationList->autoResizeColumns();
    }
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vQsfPath);
    if (m_pLabelView)
        m_pLabelView->refreshLabelItems(vLabelPath);
    if (m_pTagResList)
        m_pTagResList->reloadItems();
    showRelationPane(true);
    // Carries both lists as they were asked for, including pairs that failed, so a receiver must
    // not read them as proof that each pair was written.
    emit infoItemsLabelled(dbFile(), vQsfPath, vLabelPath);
}

// Finds what to unlabel from where the user is working. The relation pane comes first, if it is
// visible and has the focus, because there the labels themselves are selected. Otherwise the items
// come from the navigation side and a dialog asks which labels to take off.
void QDbView::unlabelInfoItems()
{
    if (refuseChange())
        return;
    if (isRelationPaneVisible() && relationPaneHasFocus()) {
        // The current document is the subject; the current info item stands in only when there is
        // no document path.
        QString sSubject = curDocPath();
        if (sSubject.isEmpty())
            sSubject = curInfoItem();
        // Stays empty when there is no relation list, which then ends in the same message as an
        // empty selection.
        QStringList vLabels;
        if (m_pRelationList)
            (void)m_pRelationList->getSelectedItems(vLabels, QDbRelationList::_Label);
        if (sSubject.isEmpty() || vLabels.isEmpty()) {
            (void)QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.NoLabelNameSelected"),
                                       QStringLiteral("No label name is currently selected.")))
                .info();
            return;
        }
        // This way keeps the user's setting for the confirmation. The way through the dialog
        // further down switches it off.
        unlabelInfoItems(QStringList{sSubject}, vLabels);
        return;
    }
    QStringList vItems;
    // Tab 0 gives the outline's selection. Tab 1 gives the tag-result list's selection, and only
    // while that list is visible and has the focus. On the other tabs vItems stays empty and is
    // handed on like that.
    if (curNavTab() == 0)
        vItems = selectedOutlineItems();
    if (vItems.isEmpty() && curNavTab() == 1 && isTagResListVisible() && tagResListHasFocus() &&
        m_pTagResList)
        (void)m_pTagResList->getSelectedInfoItems(vItems);
    QStringList vChosen;
    if (!dbview_parts::pickToTakeOff<QDlgUnlabelInfoItem>(m_pDb, vItems, g_xOpt.m_xRelationCategory, vChosen))
        return;
    // The labels were just chosen in the dialog, so a second question would be redundant. The
    // guard covers only this one call and puts the setting back on return.
    _CTempValueChange<bool> xQuiet(&g_xOpt.m_bAppPromptOnInfoItemUnlabel, false);
    unlabelInfoItems(vItems, vChosen);
}

// Takes each label off each item. The confirmation is asked once for the whole set, before the
// first change, so a No leaves the database and the panes untouched. Callers that have already
// asked the user switch the setting off around this call.
void QDbView::unlabelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath)
{
    if (vQsfPath.isEmpty() || vLabelPath.isEmpty() || refuseChange())
        return;
    if (g_xOpt.m_bAppPromptOnInfoItemUnlabel) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.Unlabel"),
                                  QStringLiteral("Unlabelling the selected info item(s); Proceed?")));
        xBox.m_vMsgLines << g_xOpt.msgOf(QStringLiteral("Info.Misc.ItemsToUnlabel"),
                                         QStringLiteral("Info items to unlabel:"));
        for (const QString& s : vQsfPath)
            xBox.m_vMsgLines << m_pDb->getHint(s, QStringLiteral("...."));
        xBox.m_vMsgLines << QString()
                         << g_xOpt.msgOf(QStringLiteral("Info.Misc.LabelNames"),
                                         QStringLiteral("Label names:"))
                         << vLabelPath;
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    QStringList vFailed;
    for (const QString& sItem : vQsfPath) {
        for (const QString& sLabel : vLabelPath) {
            if (m_pDb->unlabelInfoItem(sLabel, sItem)) {
                // Refreshes the label's own row after each success. The row is looked up by path
                // and may be missing from the tree, hence the null test.
                if (m_pLabelView)
                    if (QTreeWidgetItem* p = m_pLabelView->itemOf(sLabel))
                        m_pLabelView->refreshItem(p);
            } else if (!m_pDb->labelContains(sLabel, sItem)) {
                vFailed << sLabel + QStringLiteral("  -->  ") + m_pDb->getHint(sItem, QStringLiteral("...."));
            }
        }
    }
    if (!vFailed.isEmpty()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.UnlabelItems"),
                                  QStringLiteral("Failed to unlabel the following items.")));
        xBox.m_vMsgLines << vFailed;
        xBox.warning();
    }
    // Run after the loops, so that each list is rebuilt once for the call and not once for each
    // pair.
    if (m_pTagResList)
        m_pTagResList->reloadItems();
    if (m_pRelationList) {
        m_pRelationList->reloadLabels();
        m_pRelationList->autoResizeColumns();
    }
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vQsfPath);
    if (m_pLabelView)
        m_pLabelView->refreshLabelItems(vLabelPath);
    emit infoItemsUnlabelled(dbFile(), vQsfPath, vLabelPath);
}

// Works the other way round from labelInfoItems: the label is fixed, being the current one of the
// label pane, and the items are picked in an outline dialog.
void QDbView::applyLabelToInfoItems()
{
    if (refuseChange() || !m_pLabelView)
        return;
    // Read before the dialog opens and used again after it, so the label named in the dialog's
    // description is the one applied.
    const QString sLabel = m_pLabelView->curLabelPath();
    if (sLabel.isEmpty())
        return;
    QStringList vChosen;
    bool bOutlineChanged = false;
    const bool bAccepted =
        pickInfoItemsFor(QStringLiteral("Dlg.BrowseOutline.ApplyLabel"),
                         g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.ApplyLabel.Caption"),
                                      QStringLiteral("Apply label to info items ...")),
                         g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.ApplyLabel.Descr"),
                                      QStringLiteral("Please select info items to apply the label")) +
                             QStringLiteral(": ") + sLabel,
                         vChosen, bOutlineChanged);
    if (bAccepted)
        labelInfoItems(vChosen, QStringList{sLabel});
    // Checked apart from bAccepted: the outline may have been changed in the dialog and the dialog
    // then cancelled.
    if (bOutlineChanged && m_pOutlineView)
        m_pOutlineView->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
}

// Walks the whole data tree and keeps the entries without a label attribute, so the cost grows
// with the number of entries in the database.
void QDbView::listUnlabelledItems()
{
    if (!m_pDb)
        return;
    QStringList vAll;
    (void)m_pDb->listEntriesRecursively(QStringLiteral("/Viduruvid/data/"), false, false, vAll);
    // With no entries at all the list keeps what it showed. If entries exist but each has a label,
    // vOut is empty and is still loaded, which replaces the earlier content.
    if (vAll.isEmpty())
        return;
    QStringList vOut;
    for (const QString& s : vAll)
        if (!m_pDb->hasLabelAttr(s))
            vOut << s;
    if (m_pTagResList)
        m_pTagResList->loadInfoItems(vOut);
}

// ---- the quick label menu ----

void QDbView::onPrepareMenuQuickLabel()
{
    // sender() is set only while the slot runs from a signal. A direct call, or a sender of
    // another class, gives null here and the menu is left as it is.
    auto* pMenu = qobject_cast<QMenuQuickLabel*>(sender());
    if (pMenu)
        pMenu->prepareMenuItems(selectedOutlineItems());
}

void QDbView::onApplyQuickLabel(const QString& sLabelPath)
{
    // Needs no test for an empty selection, since the called overload returns on an empty item
    // list.
    labelInfoItems(selectedOutlineItems(), QStringList{sLabelPath});
}

void QDbView::onCancelQuickLabel(const QString& sLabelPath)
{
    const QStringList vItems = selectedOutlineItems();
    // Silences the confirmation for this one label; the setting returns when the guard leaves
    // scope.
    _CTempValueChange<bool> xQuiet(&g_xOpt.m_bAppPromptOnInfoItemUnlabel, false);
    unlabelInfoItems(vItems, QStringList{sLabelPath});
}

// Lets the user pick several items in an outline dialog. Both output arguments are set whatever
// the result, so the caller must test the return value before using vChosen, while bOutlineChanged
// holds after a cancel too.
bool QDbView::pickInfoItemsFor(const QString& sKey, const QString& sCaption, const QString& sDescr,
                               QStringList& vChosen, bool& bOutlineChanged)
{
    // The starting item is looked for in the opposite order from unlabelInfoItems: the current
    // info item first, then the current document.
    QString sInit = curInfoItem();
    if (sInit.isEmpty())
        sInit = curDocPath();
    // The tooltip flag goes back before the look (declared after it).
    _CTempValueChange<_CTreeViewDispAttr> xLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
    _CTempValueChange<bool> xTooltip(&g_xOpt.m_bNavOutlineTooltipDetailed, true);
    QDlgBrowseOutline xDlg(QMainWndBase::s_pMainWnd, m_pDb, sKey, sCaption, sDescr);
    xDlg.setAllowSelf(true);
    xDlg.setAllowParent(true);
    xDlg.setAllowChildren(true);
    xDlg.setMultiSelect(true);
    xDlg.setReadonly(false);
    xDlg.setInitPath(sInit);
    const bool bAccepted = xDlg.exec() == QDialog::Accepted;
    vChosen = xDlg.chosenInfoItems();
    // The dialog reports changed files as a list; only a change in this view's own database
    // matters to this view's outline.
    bOutlineChanged = xDlg.modifiedDbFiles().contains(dbFile());
    return bAccepted;
}
