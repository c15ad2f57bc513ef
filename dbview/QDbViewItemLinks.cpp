// Item links between info items of this database: linking through the browse dialog,
// unlinking from the relation list or the unlink dialog, and links made by dropping.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dbview/DbViewParts_p.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgPickEntries.h"
#include "model/DbItem.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"

namespace {
using dbview_parts::titleOf;

// "title1 ➔ title2".
QString linkLine(const _CDbItem& xDb, const QString& s1, const QString& s2)
{
    // Only the literal goes through arg(), so a title that itself contains "%1" is left as it is.
    return titleOf(xDb, s1) + QStringLiteral(" %1 ").arg(QChar(0x2794)) + titleOf(xDb, s2);
}
} // namespace

// Tries to link each source item to each chosen target, sorting the pairs that come to nothing
// into existing and failed ones. The panes are updated before the report box opens, so they
// already show the new links behind it.
void QDbView::linkInfoItems()
{
    if (refuseChange())
        return;
    const QString sCur = curInfoItem();
    QString sFocus;
    // Fills sFocus with a readable name of the focused pane. That text is shown to the user and
    // also compared with a literal below, so the two wordings must stay identical.
    const QStringList vSources = itemsOfFocus(FocusLink, sFocus);
    if (vSources.isEmpty()) {
        QMsgBox xBox(QStringLiteral("No info items selected to make item links."));
        xBox.m_vMsgLines << QStringLiteral("Current input focus: ") + sFocus;
        (void)xBox.info();
        return;
    }
    // The initial path: the outline's current item when the sources came from the outline.
    const QString sInit = sFocus == QLatin1String("Outline Tree View") ? sCur : vSources.first();
    QStringList vTargets;
    {
        // The inner block limits these two option changes to the lifetime of the dialog, including
        // the early return on cancel; vTargets is declared outside to outlive it.
        _CTempValueChange<bool> xTooltip(&g_xOpt.m_bNavOutlineTooltipDetailed, true);
        _CTempValueChange<_CTreeViewDispAttr> xLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
        QDlgBrowseOutline xDlg(QMainWndBase::s_pMainWnd, m_pDb, QStringLiteral("Dlg.BrowseOutline.LinkWith"),
                               g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.LinkWith.Caption"),
                                            QStringLiteral("Link info item with ...")),
                               g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.LinkWith.Descr"),
                                            QStringLiteral("Please select a target info item to link with")));
        // With several sources, one of them may also be the target, since the others can still
        // link to it. For sources A and B with target A, the loop below skips A to A and links B
        // to A.
        xDlg.setAllowSelf(vSources.size() > 1);
        xDlg.setAllowParent(true);
        xDlg.setAllowChildren(true);
        xDlg.setMultiSelect(true);
        xDlg.setReadonly(true);
        xDlg.setInitPath(sInit);
        if (xDlg.exec() != QDialog::Accepted)
            return;
        vTargets = xDlg.chosenInfoItems();
    }
    QStringList vExisting;
    QStringList vFailed;
    for (const QString& sSrc : vSources) {
        // Read once per source, before its targets are walked; links made in the inner loop are
        // not added to it.
        QStringList vLinked;
        (void)m_pDb->selectItemLinks(sSrc, vLinked, false);
        for (const QString& sDst : vTargets) {
            if (_CLocalFile::isEquivalent(sSrc, sDst))
                continue;
            const QString sLine = linkLine(*m_pDb, sSrc, sDst);
            // The second lookup catches a target written with a trailing slash when the list holds
            // the path without one. Such a pair is reported as existing and makeItemLink() is not
            // called for it.
            if (vLinked.contains(sDst) || vLinked.contains(_CLocalFile::eliminateTrailingSlashes(sDst)))
                vExisting << sLine;
            else if (!m_pDb->makeItemLink(sSrc, sDst))
                vFailed << sLine;
        }
    }
    if (!sCur.isEmpty() && m_pOutlineView)
        m_pOutlineView->indicateLinkedItems(sCur);
    if (m_pRelationList) {
        m_pRelationList->reloadItemLinks();
        m_pRelationList->autoResizeColumns();
    }
    showRelationPane(true);
    // Both groups share one box. With one existing and one failed link it holds eight lines:
    // heading, blank, link, two blanks, heading, blank, link. When each new link succeeded, the
    // report stays empty and no box appears.
    QStringList vReport;
    if (!vExisting.isEmpty())
        vReport << g_xOpt.msgOf(QStringLiteral("Prompt.Info.ItemlinksExist"),
                                QStringLiteral("The following item link(s) already exist."))
                << QString() << vExisting;
    if (!vFailed.isEmpty()) {
        if (!vReport.isEmpty())
            vReport << QString() << QString();
        vReport << g_xOpt.msgOf(QStringLiteral("Prompt.Failure.LinkInfoItems"),
                                QStringLiteral("Failed to make the following item link(s)."))
                << QString() << vFailed;
    }
    if (!vReport.isEmpty()) {
        QMsgBox xBox{QString(), QString()};
        xBox.m_vMsgLines << vReport;
        xBox.warning();
    }
}

// Has two routes. With the focus in the relation pane, the links selected there are removed from
// the current subject; otherwise, on tab 0, a dialog picks what to unlink from the outline's
// selected items.
void QDbView::unlinkInfoItems()
{
    if (!m_pDb)
        return;
    if (isRelationPaneVisible() && relationPaneHasFocus() && !isReadonly()) {
        // The open document takes precedence as the subject, and the current info item is the
        // fallback. Trailing slashes are cut before the path is used as one end of the links.
        QString sSubject = curDocPath();
        if (sSubject.isEmpty())
            sSubject = curInfoItem();
        sSubject = _CLocalFile::eliminateTrailingSlashes(sSubject);
        QStringList vSel;
        if (m_pRelationList)
            (void)m_pRelationList->getSelectedItems(vSel, QDbRelationList::_ItemLink);
        if (vSel.isEmpty()) {
            (void)QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.NoSelItemLinks"),
                                       QStringLiteral("No item links are currently selected.")))
                .info();
            return;
        }
        // The confirmation is optional, governed by a user setting. It lists titles, while the
        // removal below works with the paths.
        if (g_xOpt.m_bAppPromptOnInfoItemUnlink) {
            QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.UnlinkInfoItems"),
                                      QStringLiteral("Cancelling the following item link(s); Proceed?")));
            for (const QString& s : vSel)
                xBox.m_vMsgLines << titleOf(*m_pDb, s);
            if (!QMsgBox::isYes(xBox.confirm()))
                return;
        }
        int nRemoved = 0;
        QStringList vKept;
        for (const QString& sDst : vSel) {
            // A result of zero or less means nothing was removed; such paths are kept to be looked
            // into afterwards.
            if (m_pDb->removeItemLink(sSubject, sDst) > 0)
                ++nRemoved;
            else
                vKept << sDst;
        }
        if (nRemoved > 0) {
            if (m_pOutlineView)
                m_pOutlineView->indicateLinkedItems(curInfoItem());
            if (m_pRelationList) {
                m_pRelationList->autoResizeColumns();
                m_pRelationList->reloadItemLinks();
            }
        }
        // Leftover paths are checked against the subject's links, this time queried with true as
        // the last argument. Those still present are reported as indirect links, which cannot be
        // cancelled here; a path absent from the list is dropped without a message.
        if (!vKept.isEmpty()) {
            QStringList vAll;
            (void)m_pDb->selectItemLinks(sSubject, vAll, true);
            QStringList vIndirect;
            for (const QString& s : vKept)
                if (vAll.contains(s) || vAll.contains(_CLocalFile::eliminateTrailingSlashes(s)))
                    vIndirect << titleOf(*m_pDb, s);
            if (!vIndirect.isEmpty()) {
                QMsgBox xBox(g_xOpt.msgOf(
                    QStringLiteral("Prompt.Warn.IndirectLinks"),
                    QStringLiteral("Cannot unlink the following items that are indirectly linked.")));
                xBox.m_vMsgLines << QString() << vIndirect;
                xBox.warning();
            }
        }
        // Ends the relation pane route here, so that the outline's selection is not unlinked as
        // well.
        return;
    }
    // The outline road.
    if (curNavTab() != 0 || refuseChange())
        return;
    const QStringList vItems = selectedOutlineItems();
    QStringList vChosen;
    // vChosen receives the picks from the dialog; a false result leaves all links untouched.
    if (!dbview_parts::pickToTakeOff<QDlgUnlinkInfoItem>(m_pDb, vItems, g_xOpt.m_xRelationItemLink, vChosen))
        return;
    _CProgressIndicator xProgress(QStringLiteral("Unlink info item"), 0);
    // Goes through each combination: two items and three picks give six removal calls. A pair need
    // not be linked, so the result is ignored, and so is that of stepIt(), which means the loop
    // runs to its end.
    for (const QString& sSrc : vItems) {
        for (const QString& sDst : vChosen) {
            (void)m_pDb->removeItemLink(sSrc, sDst);
            (void)xProgress.stepIt(sSrc + QStringLiteral(" -> ") + sDst, false);
        }
        if (m_pOutlineView)
            m_pOutlineView->indicateLinkedItems(sSrc);
    }
    if (m_pRelationList) {
        m_pRelationList->reloadItemLinks();
        m_pRelationList->autoResizeColumns();
    }
}

// Links each dropped item to the one it was dropped on. A missing target ends the whole operation,
// whereas a missing source is passed over and not listed among the failures.
void QDbView::onDragDropLinkInfoItems(const QStringList& vSrcQsfPath, const QString& sDstQsfPath)
{
    if (refuseChange() || !m_pDb->exists(sDstQsfPath))
        return;
    QStringList vFailed;
    for (const QString& sSrc : vSrcQsfPath)
        if (m_pDb->exists(sSrc) && !m_pDb->makeItemLink(sSrc, sDstQsfPath))
            vFailed << titleOf(*m_pDb, sSrc);
    if (!vFailed.isEmpty()) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DragLinking"),
                         QStringLiteral("Failed to link the following item(s) with the specified item.")));
        xBox.m_vMsgLines << vFailed;
        xBox.warning();
    }
    // The marks and the relation list are refreshed even after failures, as some of the dropped
    // items may have been linked.
    const QString sCur = curInfoItem();
    if (m_pOutlineView)
        m_pOutlineView->indicateLinkedItems(sCur);
    if (m_pRelationList) {
        m_pRelationList->reloadItemLinks();
        m_pRelationList->autoResizeColumns();
    }
    // The relation pane is brought up only if the current item is one end of the drop. Dropping B
    // and C on D while A is current leaves the pane as it was.
    if (vSrcQsfPath.contains(sCur) || _CLocalFile::isEquivalent(sCur, sDstQsfPath))
        showRelationPane(true);
}
