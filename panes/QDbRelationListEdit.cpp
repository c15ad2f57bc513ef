// Removing the selected entries of the relation list (attachments to the recycle bin,
// labels off the item, item links and symbolic links cancelled) and renaming attachments.
#include "panes/QDbRelationList.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"

#include <QDebug>

#include <memory>
#include <vector>

using namespace item_panes;

namespace {
// Groups, threads and the items below a label or thread are not removable: selecting a labelled
// item does not take the label off it.
bool isRemovable(int nKind)
{
    return nKind == QDbRelationList::_Attachment || nKind == QDbRelationList::_Label ||
           nKind == QDbRelationList::_ItemLink || nKind == QDbRelationList::_SymLink;
}

// A selected row as held across boxes and signals: its kind and name.
struct _CHeldRow
{
    int nKind;
    QString sName;
};
} // namespace

// Works in three steps: note what is selected, ask if the option says so, then remove entry by
// entry. A row leaves the tree only after the database reported success, and links that could not
// be removed are gathered for one warning at the end.
void QDbRelationList::trashItems()
{
    const QList<QTreeWidgetItem*> vSelected = selectedItems();
    if (vSelected.isEmpty() || isReadonly())
        return;
    // Kind and name are copied before the box opens, as its event loop can let a reload delete the
    // rows. The pointers in vSelected must not be used after that point.
    std::vector<_CHeldRow> vHeld;
    for (const QTreeWidgetItem* p : vSelected) {
        if (isRemovable(p->type()))
            vHeld.push_back({p->type(), itemDataOf(p).sName});
    }

    if (g_xOpt.m_bAppPromptOnAttachmentsDeletion) {
        QStringList vLines;
        // The box lists the rows by kind in this fixed order: the group's name, its rows indented,
        // and an empty line between groups.
        for (int nKind : {int(_Attachment), int(_Label), int(_ItemLink), int(_SymLink)}) {
            const QList<QTreeWidgetItem*> vRows = getSelectedItems(nKind);
            if (vRows.isEmpty())
                continue;
            if (!vLines.isEmpty())
                vLines << QString();
            vLines << nameOf(groupOf(nKind)) + QLatin1Char(':');
            for (const QTreeWidgetItem* p : vRows)
                vLines << QStringLiteral("    ") + p->text(0);
        }
        // There are no lines when nothing removable is selected; the box is then skipped and the
        // loop below has nothing to do.
        if (!vLines.isEmpty()) {
            QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.RemoveRelationItems"),
                                      QStringLiteral("Removing the selected entries; Proceed?")));
            xBox.m_vMsgLines << vLines;
            if (!QMsgBox::isYes(xBox.confirm()))
                return;
        }
    }

    // Rows taken out stay alive until the pass is over.
    std::vector<std::unique_ptr<QTreeWidgetItem>> vRemoved;
    QStringList vFailed;
    // Looks the row up anew, because slots called since the last lookup may have rebuilt the tree.
    // removeChild gives up ownership, so vRemoved takes the row over and deletes it when the
    // method returns.
    auto takeOut = [&](int nKind, const QString& sName) {
        if (QTreeWidgetItem* p = findRow(nKind, sName)) {
            QTreeWidgetItem* pParent = p->parent();
            if (pParent) {
                pParent->removeChild(p);
                vRemoved.emplace_back(p);
                refreshItem(pParent);
            }
        }
    };
    for (const _CHeldRow& x : vHeld) {
        if (!findRow(x.nKind, x.sName))
            continue; // gone meanwhile
        switch (x.nKind) {
        case _Attachment: {
            const QString sLeaf = _CLocalFile::leafOf(x.sName);
            if (sLeaf.isEmpty())
                break;
            const QString sFn = _CLocalFile::concatenate(m_sQsfPath, sLeaf, QStringLiteral("/"));
            bool bCancel = false;
            // The answer is read right after the signal, so a slot that wants to cancel must be
            // connected directly. On a cancel or a failed move the row stays.
            emit attachmentAboutToTrash(sFn, bCancel);
            if (!bCancel && m_pDbItem->trashFile(sFn, true)) {
                takeOut(x.nKind, x.sName);
                emit attachmentTrashed(sFn);
            }
            break;
        }
        case _Label:
            if (!x.sName.isEmpty() && m_pDbItem->unlabelInfoItem(x.sName, m_sQsfPath)) {
                takeOut(x.nKind, x.sName);
                emit unlabelDone(x.sName, m_sQsfPath);
            }
            break;
        case _ItemLink:
            if (x.sName.isEmpty())
                break;
            // The result is a count: 0 means that no link was removed, and the name is kept for
            // the warning.
            if (m_pDbItem->removeItemLink(x.sName, m_sQsfPath) > 0) {
                takeOut(x.nKind, x.sName);
                emit unlinkDone(x.sName, m_sQsfPath);
            } else {
                vFailed << x.sName;
            }
            break;
        case _SymLink:
            if (x.sName.isEmpty())
                break;
            if (m_pDbItem->removeSymLink(x.sName, m_sQsfPath) > 0) {
                takeOut(x.nKind, x.sName);
                emit unsymlinkDone(x.sName, m_sQsfPath);
            } else {
                vFailed << x.sName;
            }
            break;
        default:
            break;
        }
    }

    if (vFailed.isEmpty())
        return;
    QStringList vLinks;
    // The links are read again after the pass, so the warning names only entries that are still
    // linked. One whose connection went away with another removal is not reported.
    m_pDbItem->selectItemLinks(m_sQsfPath, vLinks, true);
    QStringList vTitles;
    for (const QString& s : qAsConst(vFailed)) {
        if (vLinks.contains(s))
            vTitles << m_pDbItem->getHint(s, untitled());
    }
    if (vTitles.isEmpty())
        return;
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Warn.IndirectLinks"),
                     QStringLiteral("Cannot unlink the following items that are indirectly linked.")));
    xBox.m_vMsgLines << QString() << vTitles;
    xBox.warning();
}

void QDbRelationList::delAttachmentsPermanently()
{
    qDebug().noquote() << "delAttachmentsPermanently: <Unsupported>";
}

void QDbRelationList::delAttachmentsPermanently(const QStringList&)
{
    qDebug().noquote() << "delAttachmentsPermanently: <Unsupported>";
}

// ---- renaming ----

void QDbRelationList::onAboutToRenameAttachment(QTreeWidgetItem* pItem, int nCol, QString& sText,
                                                bool& bCancel)
{
    if (!pItem || nCol != 0 || pItem->type() != _Attachment) {
        bCancel = true;
        return;
    }
    // Editing starts from the payload's file name, whatever text the cell displays.
    sText = itemDataOf(pItem).sName;
}

void QDbRelationList::onRenameAttachment(QTreeWidgetItem* pItem, QString& sText)
{
    if (!pItem || !m_pDbItem || isReadonly() || pItem->type() != _Attachment)
        return;
    _CItemData xData = itemDataOf(pItem);
    if (xData.sName.isEmpty())
        return;
    const QString sOldPath = attachmentPathOf(xData.sName);
    const QString sNew = sText.trimmed();
    // The name stored in the database is what the input is compared with, and what goes back into
    // the cell when the rename is refused or fails.
    _CDbEntry h = m_pDbItem->getFile(sOldPath, false);
    const QString sOldName = h ? m_pDbItem->getName(h) : QString();
    if (sOldName == sNew) {
        sText = sOldName; // the cell shows the name as stored, without the blanks typed
        return;
    }
    const QString sOldFn = attachmentPathOf(sOldName);
    const QString sNewFn = attachmentPathOf(sNew);
    // sText is also the way back to the cell, so each early exit from here on restores the old
    // name in it.
    if (!acceptNewAttachmentName(*m_pDbItem, sNew, sNewFn, sOldName)) {
        sText = sOldName;
        return;
    }
    int nErr = 0;
    if (!m_pDbItem->setName(sOldPath, sNew, nErr)) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.RenameAttachment"),
                                  QStringLiteral("Failed to rename the attachment file.")));
        xBox.m_vMsgLines << sOldName << QStringLiteral("-> ") + sNew;
        xBox.critical();
        sText = sOldName;
        return;
    }
    // The payload changes only after the database did, and before the row is refreshed. Rows are
    // looked up by this name, so with the old one a later removal would aim at a file that is
    // gone.
    xData.sName = sNew;
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(xData));
    refreshItem(pItem);
    qDebug().noquote() << "renameAttachment:" << sOldName << "-->" << sNew;
    m_pDbItem->m_xExternOpens.renameFile(sOldFn, sNewFn);
    updateStatusMsg();
    sText = sNew;
    // Sent last, when database, payload and status text already agree on the new name.
    emit attachmentRenamed(sOldFn, sNewFn);
}
