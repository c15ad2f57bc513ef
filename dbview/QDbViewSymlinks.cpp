// Symbolic links: an info item standing for another one. Making one through the browse
// dialog, cancelling them, jumping to the real item, and link items made by dropping.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dbview/DbViewParts_p.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "model/DbItem.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"

#include <QDebug>

namespace {
using dbview_parts::titleOf;

// Shows one message whose text is looked up under sKey, with sDefault handed over as the default
// wording and vLines as the detail lines. The answer is not passed back, so this serves messages
// that only need closing; a question has to use QMsgBox directly, as cancelSymLink does.
void showBox(const QString& sKey, const QString& sDefault, const QStringList& vLines, bool bWarning)
{
    QMsgBox xBox(g_xOpt.msgOf(sKey, sDefault));
    xBox.m_vMsgLines << vLines;
    if (bWarning)
        xBox.warning();
    else
        (void)xBox.info();
}
} // namespace

// Makes the current info item a link to an item picked in a dialog. The refusals run from cheapest
// to most specific: same item, link already there, possible loop. The link is made only after all
// three have been passed.
void QDbView::symLinkToInfoItem()
{
    if (refuseChange())
        return;
    // The dialog starts at the open document, or at the current info item if there is none.
    QString sInit = curDocPath();
    if (sInit.isEmpty())
        sInit = curInfoItem();
    QString sTarget;
    {
        // The block limits the changed outline settings to the life of the dialog; they end with
        // it on cancel as well as on accept, before any link is made.
        _CTempValueChange<bool> xTooltip(&g_xOpt.m_bNavOutlineTooltipDetailed, true);
        _CTempValueChange<_CTreeViewDispAttr> xLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
        QDlgBrowseOutline xDlg(
            QMainWndBase::s_pMainWnd, m_pDb, QStringLiteral("Dlg.BrowseOutline.Symlink"),
            g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.Symlink.Caption"),
                         QStringLiteral("Create symbolic link with ...")),
            g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.Symlink.Descr"),
                         QStringLiteral("Please select a target info item to create symbolic link")));
        // Parents and children of the item may be chosen although such links can lead back to it;
        // testSymLinkPath below decides on those.
        xDlg.setAllowSelf(false);
        xDlg.setAllowParent(true);
        xDlg.setAllowChildren(true);
        xDlg.setMultiSelect(false);
        xDlg.setReadonly(true);
        xDlg.setInitPath(sInit);
        if (xDlg.exec() != QDialog::Accepted)
            return;
        sTarget = xDlg.chosenInfoItem();
    }
    // The item that becomes the link is always the current info item, even when the dialog started
    // at a document path.
    const QString sLink = curInfoItem();
    if (sLink.isEmpty() || sTarget.isEmpty())
        return;
    if (_CLocalFile::isEquivalent(sLink, sTarget)) {
        showBox(QStringLiteral("Prompt.Warn.SymLinkWithSelf"),
                QStringLiteral("Cannot create a symbolic link with itself."), {}, true);
        return;
    }
    const QStringList vLines{titleOf(*m_pDb, sLink), QStringLiteral("-> ") + titleOf(*m_pDb, sTarget)};
    // Where the item leads already. Both paths are also compared without trailing slashes, so that
    // "/x/b/" and "/x/b" count as the same target and the link is not made twice.
    const QString sEnd = m_pDb->seekDstPath(sLink, true);
    if (sEnd == sTarget ||
        _CLocalFile::eliminateTrailingSlashes(sEnd) == _CLocalFile::eliminateTrailingSlashes(sTarget)) {
        showBox(QStringLiteral("Prompt.Info.SymLinkExists"),
                QStringLiteral("The symbolic link already exists."), vLines, false);
        return;
    }
    // Must come before makeSymLink: linking A to B while B already leads to A would leave no real
    // item at the end.
    if (!m_pDb->testSymLinkPath(sLink, sTarget)) {
        showBox(QStringLiteral("Prompt.Failure.EndlessSymLink"),
                QStringLiteral("It may fall into an endless loop of symbolic links."), vLines, true);
        return;
    }
    if (!m_pDb->makeSymLink(sLink, sTarget)) {
        showBox(QStringLiteral("Prompt.Failure.SymLinkInfoItem"),
                QStringLiteral("Failed to make the symbolic link."), vLines, true);
        return;
    }
    // Only the row of the link needs redrawing; the target is unchanged.
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(QStringList{sLink});
    onOpenInfoItem(sLink, QString());
}

// Cancels the links among the selected outline items. The pairs of link and target are collected
// first, so that one question can list them all before anything is removed.
void QDbView::cancelSymLink()
{
    if (!m_pDb)
        return;
    // With the focus in the visible relation pane of a writable database nothing is done, whatever
    // the outline has selected.
    if (isRelationPaneVisible() && relationPaneHasFocus() && !isReadonly())
        return;
    if (curNavTab() != 0 || refuseChange())
        return;
    const QStringList vItems = selectedOutlineItems();
    if (vItems.isEmpty()) {
        showBox(QStringLiteral("Prompt.Warn.NoInfoItemSelected"),
                QStringLiteral("No info item is currently selected."), {}, false);
        return;
    }
    QList<QPair<QString, QString>> vPairs;
    QStringList vLines;
    for (const QString& sItem : vItems) {
        // An item that is no link comes back as its own path, so a differing path marks a link.
        // Ordinary items in a mixed selection are passed over silently; the message below appears
        // only if no link is left.
        const QString sDst = m_pDb->seekDstPath(sItem, false);
        if (sDst != sItem) {
            vPairs << qMakePair(sItem, sDst);
            vLines << titleOf(*m_pDb, sItem) + QStringLiteral(" %1 ").arg(QChar(0x2794)) +
                          titleOf(*m_pDb, sDst);
        }
    }
    if (vPairs.isEmpty()) {
        showBox(QStringLiteral("Prompt.Info.NotSymlink"), QStringLiteral("It is not a symbolic link."), {},
                false);
        return;
    }
    if (g_xOpt.m_bAppPromptOnCancelSymlink) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.CancelSymlinks"),
                                  QStringLiteral("Cancelling the symbolic link(s); Proceed?")));
        xBox.m_vMsgLines << vLines;
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    QStringList vRefresh;
    QString sShow;
    for (const auto& x : vPairs) {
        // Only links really removed are refreshed, and the first of them becomes the current item.
        // If the first of three fails, the second is shown.
        if (m_pDb->removeSymLink(x.first, x.second) > 0) {
            vRefresh << x.first;
            if (sShow.isEmpty())
                sShow = x.first;
        }
    }
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vRefresh);
    (void)setCurInfoItem(sShow, QString(), true);
    onOpenInfoItem(sShow, QString());
}

void QDbView::jumpToRealItem()
{
    if (!m_pDb)
        return;
    const QString sCur = curInfoItem();
    const QString sReal = m_pDb->seekDstPath(sCur, true);
    // No target, or a target that is the item itself, means there is nowhere to jump.
    if (sReal.isEmpty() || _CLocalFile::isEquivalent(sReal, sCur)) {
        showBox(QStringLiteral("Prompt.Info.NotSymlink"), QStringLiteral("It is not a symbolic link."), {},
                false);
        return;
    }
    (void)setCurInfoItem(sReal, QString(), true);
    qDebug().noquote() << "Symlink jump:" << m_pDb->getLocationText(sCur, QStringLiteral("/")) << "-->"
                       << m_pDb->getLocationText(sReal, QStringLiteral("/"));
}

// Makes a new child of the destination for each dropped item, titled like it, and turns that child
// into a link to it. The dropped items stay where they are. A failure does not stop the others;
// the titles are gathered for one closing message.
void QDbView::onDragDropSymlinkInfoItem(const QStringList& vSrcQsfPath, const QString& sDstQsfPath)
{
    if (refuseChange() || !m_pDb->exists(sDstQsfPath) || !m_pOutlineView)
        return;
    QStringList vFailed;
    for (const QString& sSrc : vSrcQsfPath) {
        // An item dropped on itself is reported at once and also listed in the closing message.
        if (_CLocalFile::isEquivalent(sSrc, sDstQsfPath)) {
            showBox(QStringLiteral("Prompt.Warn.SymLinkWithSelf"),
                    QStringLiteral("Cannot create a symbolic link with itself."), {}, true);
            vFailed << titleOf(*m_pDb, sSrc);
            continue;
        }
        const QString sNew =
            m_pOutlineView->newItem(sDstQsfPath, QTreeWidgetEx::NewItemAsChild, titleOf(*m_pDb, sSrc));
        // The order matters: without a new item there is no path to link from, so makeSymLink is
        // not reached.
        if (sNew.isEmpty() || !m_pDb->makeSymLink(sNew, sSrc))
            vFailed << titleOf(*m_pDb, sSrc);
        else
            m_pOutlineView->refreshInfoItems(QStringList{sNew});
    }
    if (!vFailed.isEmpty())
        showBox(QStringLiteral("Prompt.Failure.DragSymLinking"),
                QStringLiteral("Failed to create following symbolic link(s)."), vFailed, true);
    if (vSrcQsfPath.contains(curInfoItem()))
        showRelationPane(true);
}

// Sets the current item to itself, with the same last argument the other methods here use after a
// change, and then brings the relation hint up to date.
void QDbView::onCancelSymLinkFinished()
{
    (void)setCurInfoItem(curInfoItem(), QString(), true);
    updateRelationHintInfo();
}
