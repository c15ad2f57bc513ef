// Editing the label tree from its pane: new labels, in-place renaming, deleting, icons,
// check states, reordering and re-parenting. The database's label tree changes first; the
// rows follow what it answered.
#include "panes/QDbLabelView.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"

namespace {
// True for a path that names no label, such as "/", which splits into no parts; "/a/b" splits into
// two. moveItemsTo reads such a path as the top level.
bool hasNoComponents(const QString& sPath)
{
    return _CLocalFile::qualifyFilePath(sPath, QLatin1Char('/'))
        .split(QLatin1Char('/'), Qt::SkipEmptyParts)
        .isEmpty();
}
} // namespace

// After this the row belongs to the caller, with its whole branch still attached: removeItem
// deletes it, the moves insert it again.
void QDbLabelView::takeRow(QTreeWidgetItem* pItem)
{
    if (QTreeWidgetItem* pParent = pItem->parent())
        pParent->removeChild(pItem);
    else
        takeTopLevelItem(indexOfTopLevelItem(pItem));
}

// ---- new labels ----

void QDbLabelView::newItem(QTreeWidgetItem* pItem, QTreeWidgetEx::_TNewItemPos nPos)
{
    if (!isWritable())
        return;
    // Without a reference row there is nothing to stand beside, so the label goes to the top level
    // whatever position was asked for.
    const bool bSibling = nPos != NewItemAsChild && pItem;
    QString sParent = QStringLiteral("/");
    if (bSibling) {
        if (pItem->parent())
            sParent = pathOf(pItem->parent());
    } else if (pItem) {
        pItem->setExpanded(true);
        sParent = pathOf(pItem);
    }
    const QString sRef = pathOf(pItem);

    // The name is left empty for the database to settle. Its answer is the label's real name, and
    // an empty answer ends the method at the check below.
    const QString sName = m_pDb->createLabel(sParent, QString(), -1);
    const QString sNewPath = _CLocalFile::concatenate(sParent, sName, QStringLiteral("/"));
    _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    _CLabelItem* pParentLabel = pRoot ? pRoot->itemOf(sParent) : nullptr;
    _CLabelItem* pRefLabel = pRoot ? pRoot->itemOf(sRef) : nullptr;
    _CLabelItem* pNewLabel = (pRoot && !sName.isEmpty()) ? pRoot->itemOf(sNewPath) : nullptr;
    if (!pParentLabel || !pRefLabel || !pNewLabel)
        return;

    int nModelPos = int(pParentLabel->size());
    // -1 stands for no particular place; it remains when the new label is a child or there is no
    // reference row.
    int nRowIdx = -1;
    if (bSibling) {
        // The place is looked up twice, in the label tree and among the rows, since each has its
        // own index of the reference label.
        if (QTreeWidgetItem* pParentRow = pItem->parent()) {
            nModelPos = pParentLabel->indexOfChild(pRefLabel->m_sName);
            nRowIdx = pParentRow->indexOfChild(pItem);
        } else if (topLevelItemCount() > 0) {
            nModelPos = pRoot->indexOfChild(pRefLabel->m_sName);
            nRowIdx = indexOfTopLevelItem(pItem);
        }
    }
    // This writes to the node directly, so the tree has to be marked as modified by hand; a label
    // that already holds -1 leaves it unmarked.
    if (pNewLabel->m_nIconId != -1) {
        pNewLabel->m_nIconId = -1;
        pRoot->setModified();
    }
    // Inserting after a reference at index 2 gives 2 + 1 = 3 for both label and row; inserting
    // before it gives 2.
    const int nStep = (nPos == NewItemAfter && nRowIdx != -1) ? 1 : 0;
    // A new child skips the move and stays where createLabel put it.
    if (nPos != NewItemAsChild && nRowIdx + nStep != -1)
        m_pDb->moveLabel(sNewPath, sParent, nModelPos + nStep);

    QTreeWidgetItem* pRowParent = bSibling ? pItem->parent() : pItem;
    QTreeWidgetItem* pRow = createItem(pRowParent, pNewLabel->m_sName, nRowIdx + nStep);
    if (pRow && !sNewPath.isEmpty()) {
        setCurItem(exactItemOf(sNewPath), false);
        // The new row goes straight into editing, so the user can replace the name the database
        // gave it.
        QTreeWidgetEx::goEditMode(currentItem(), 0);
    }
}

void QDbLabelView::goEditMode(const QString& sLabelPath)
{
    if (sLabelPath.isEmpty())
        return;
    // Only the label itself: a partial match would rename another one.
    setCurItem(exactItemOf(sLabelPath), false);
    if (QTreeWidgetItem* p = currentItem())
        QTreeWidgetEx::goEditMode(p, 0);
}

// ---- renaming ----

void QDbLabelView::onItemEditBegin(QTreeWidgetItem* pItem, int nCol, QString& sItemText, bool& bCancel)
{
    // Editing is refused unless every check passes, so each early return below cancels it.
    bCancel = true;
    const _CLabelRoot* pRoot = m_pDb ? _CDbTableOps::labels(*m_pDb) : nullptr;
    if (!pItem || nCol != 0 || !pRoot)
        return;
    const _CLabelItem* pLabel = pRoot->itemOf(pathOf(pItem));
    // The root is no label of its own and has no name to edit. The other editing methods turn it
    // away in the same manner.
    if (!pLabel || pLabel == pRoot)
        return;
    // The editor gets the bare name instead of the row text: a row showing "Work (3)" is edited as
    // "Work", otherwise the count would end up in the name.
    sItemText = pLabel->m_sName;
    bCancel = false;
}

// The text handed back is what the row will show. It is built from the path after the rename
// attempt, so a refused name falls back to the old one with its count.
void QDbLabelView::onItemEditEnd(QTreeWidgetItem* pItem, QString& sItemText)
{
    if (!pItem)
        return;
    if (renameLabelItem(pItem, sItemText))
        refreshItem(pItem);
    sItemText = rowTextOf(pathOf(pItem));
}

void QDbLabelView::onItemEditFinished(QTreeWidgetItem*)
{
    resizeColumnToContents(0);
}

// Renames in the database first and changes the row's payload only on success. It does not redraw
// the row; onItemEditEnd does that through refreshItem, and another caller has to do the same.
bool QDbLabelView::renameLabelItem(QTreeWidgetItem* pItem, const QString& sNewName)
{
    const _CLabelRoot* pRoot = m_pDb ? _CDbTableOps::labels(*m_pDb) : nullptr;
    if (!pItem || !pRoot)
        return false;
    // Kept from before the rename, because pathOf gives the new path as soon as the payload
    // changes.
    const QString sOldPath = pathOf(pItem);
    const _CLabelItem* pLabel = pRoot->itemOf(sOldPath);
    if (!pLabel || pLabel == pRoot)
        return false;

    const int nRes = m_pDb->renameLabel(sOldPath, sNewName);
    // Two refusals get a message of their own, this one for a name already in use and the next for
    // an invalid name. Any result other than 1 or 2 after them fails silently.
    if (nRes == -999) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.LabelNameExists"),
                                  QStringLiteral("The label name already exists.")));
        xBox.m_vMsgLines << sNewName;
        xBox.warning();
        return false;
    }
    if (nRes == -997) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.InvalidLabelName"),
                                  QStringLiteral("Invalid label name.")));
        xBox.m_vMsgLines
            << sNewName << QString()
            << g_xOpt.msgOf(QStringLiteral("Prompt.Failure.InvalidLabelName2"),
                            QStringLiteral("The label name can not contain any of the following characters:"))
            << QStringList{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("/"),
                           QStringLiteral("'"), QStringLiteral("`"),  QStringLiteral("\\"),
                           QStringLiteral(","), QStringLiteral("+"),  QStringLiteral(";")}
                   .join(QStringLiteral("    "));
        xBox.warning();
        return false;
    }
    if (nRes != 1 && nRes != 2)
        return false;
    // Only this row needs a new payload: the paths of the rows below it follow from the names of
    // their ancestors. It must be set before the signal, whose second argument is read from the
    // row.
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(_CItemData{sNewName}));
    emit labelItemRenamed(sOldPath, pathOf(pItem));
    return true;
}

// ---- deleting ----

bool QDbLabelView::removeItem(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDb)
        return false;
    // The path is read while the row is still in the tree, since the signal needs it after the row
    // is gone.
    const QString sPath = pathOf(pItem);
    if (!m_pDb->deleteLabel(sPath))
        return false;
    takeRow(pItem);
    // Deleting the row deletes its child rows too, so a caller must not use pointers into this
    // branch after a true result.
    delete pItem;
    emit labelItemRemoved(sPath);
    return true;
}

// Despite its name it deletes the current row only, together with its sub labels.
void QDbLabelView::removeSelectedItems()
{
    QTreeWidgetItem* pCur = currentItem();
    const _CLabelRoot* pRoot = m_pDb ? _CDbTableOps::labels(*m_pDb) : nullptr;
    if (!pCur || !pRoot)
        return;
    const _CLabelItem* pLabel = pRoot->itemOf(pathOf(pCur));
    if (!pLabel || pLabel == pRoot)
        return;
    if (g_xOpt.m_bAppPromptOnLabelItemDeletion) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DeleteLabels"),
                         QStringLiteral("Deleting the selected label (including its sub labels if any); "
                                        "Are you sure?")));
        xBox.m_vMsgLines << pLabel->m_sName;
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    // The prompt ran a modal loop in which the current row may have changed. The pointer is only
    // compared, not followed, and a mismatch passes null, which removeItem turns down.
    removeItem(currentItem() == pCur ? pCur : nullptr);
}

// ---- icons and check states ----

bool QDbLabelView::setItemIcon(QTreeWidgetItem* pItem, qint64 nIconId)
{
    // False means that nothing changed, which includes a label that already has this icon: the
    // tree is then neither marked as modified nor the row redrawn.
    if (!pItem || !isWritable())
        return false;
    const QString sPath = pathOf(pItem);
    _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    _CLabelItem* pLabel = (pRoot && !sPath.isEmpty()) ? pRoot->itemOf(sPath) : nullptr;
    if (!pLabel || pLabel == pRoot || pLabel->m_nIconId == nIconId)
        return false;
    pLabel->m_nIconId = nIconId;
    pRoot->setModified();
    refreshItem(pItem);
    return true;
}

void QDbLabelView::applyCustomIcon(qint64 nIconId)
{
    for (QTreeWidgetItem* p : selectedItems())
        setItemIcon(p, nIconId);
}

void QDbLabelView::setCheckedItems(const QStringList& vLabelPaths, Qt::CheckState nState)
{
    for (const QString& s : vLabelPaths) {
        // Paths without an exact row are passed over, so that no other label's row gets the check
        // mark.
        if (QTreeWidgetItem* p = exactItemOf(s))
            p->setData(0, Qt::CheckStateRole, int(nState));
    }
}

// ---- reordering ----

void QDbLabelView::moveItem(QTreeWidgetItem* pItem, int nPos)
{
    if (!pItem || !isWritable())
        return;
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    const QString sPath = pathOf(pItem);
    const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sPath) : nullptr;
    if (!pLabel || pLabel == pRoot)
        return;
    QTreeWidgetItem* pParent = pItem->parent();
    const int nSiblings = pParent ? pParent->childCount() : topLevelItemCount();
    // A position outside the siblings would drop the row on re-insertion.
    if (nPos < 0 || nPos >= nSiblings)
        return;

    // Taking out the current row would make the tree pick another one as current. It is cleared
    // first and set again at the end.
    const bool bCurrent = currentItem() == pItem;
    if (bCurrent)
        setCurItem(nullptr, false);
    // The tree forgets which rows are expanded when they are taken out, so they are noted here and
    // opened again after the insertion.
    QList<QTreeWidgetItem*> vExpanded;
    expandedItems(pItem, vExpanded);
    const QString sParent = pParent ? pathOf(pParent) : QStringLiteral("/");
    // The row now at nPos has to be found before anything moves. In A B C D, moving A to 2 has C
    // as the target, but afterwards index 2 holds A itself.
    QTreeWidgetItem* pTarget = pParent ? pParent->child(nPos) : topLevelItem(nPos);
    const QString sTarget = pathOf(pTarget);
    const int nOld = posOf(pItem);

    takeRow(pItem);
    if (pParent)
        pParent->insertChild(nPos, pItem);
    else
        insertTopLevelItem(nPos, pItem);
    expandItems(vExpanded);

    const _CLabelItem* pTargetLabel = pRoot->itemOf(sTarget);
    // The new place in the label tree is where the database has the target label, not the row
    // index.
    if (pTarget && nOld >= 0 && pTargetLabel && pTargetLabel != pRoot)
        m_pDb->moveLabel(sPath, sParent, m_pDb->posOfLabel(sTarget));
    if (bCurrent)
        setCurItem(pItem, false);
}

void QDbLabelView::moveItemUp()
{
    QTreeWidgetItem* p = currentItem();
    const int n = posOf(p);
    // The first row stays where it is; there is no wrapping to the end.
    if (p && n > 0)
        moveItem(p, n - 1);
}

void QDbLabelView::moveItemDown()
{
    QTreeWidgetItem* p = currentItem();
    if (!p)
        return;
    const int n = posOf(p);
    const int nSiblings = p->parent() ? p->parent()->childCount() : topLevelItemCount();
    if (n >= 0 && n < nSiblings - 1)
        moveItem(p, n + 1);
}

// ---- re-parenting ----

QString QDbLabelView::moveItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pNewParent)
{
    if (!pItem || !isWritable())
        return QString();
    const QString sSrc = pathOf(pItem);
    QString sDst = pathOf(pNewParent);
    if (sDst.isEmpty())
        sDst = QStringLiteral("/");
    // Refuses a move into the label's own branch, which would cut the branch off from the tree,
    // and a move to the parent it already has.
    if (_CLocalFile::contains(sSrc, sDst) || _CLocalFile::isParentOf(sDst, sSrc))
        return QString();
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    const _CLabelItem* pDstLabel = pRoot ? pRoot->itemOf(sDst) : nullptr;
    if (!pDstLabel)
        return QString();

    // The label tree first: the row moves only when the label did.
    const QString sName = m_pDb->moveLabel(sSrc, sDst, int(pDstLabel->size()));
    if (sName.isEmpty())
        return QString();

    const bool bCurrent = currentItem() == pItem;
    if (bCurrent)
        setCurItem(nullptr, false);
    QList<QTreeWidgetItem*> vExpanded;
    expandedItems(pItem, vExpanded);
    takeRow(pItem);
    if (pNewParent) {
        pNewParent->setExpanded(true);
        pNewParent->addChild(pItem);
    } else {
        addTopLevelItem(pItem);
    }
    expandItems(vExpanded);

    // The payload takes the name the database answered, so that the row's path agrees with the
    // label even if that name differs from the old one. It has to be set before refreshItem, which
    // finds the label by that path.
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(_CItemData{sName}));
    refreshItem(pItem);
    // Sent with the row in its new place but before it is made current again, so a listener must
    // not count on the current row here.
    emit labelItemMoved(sSrc, _CLocalFile::concatenate(sDst, sName, QStringLiteral("/")));
    if (bCurrent)
        setCurItem(pItem, false);
    return sName;
}

// Moves the current row only, even when several are selected.
void QDbLabelView::moveItemsTo(const QString& sLabelPath)
{
    QTreeWidgetItem* pCur = currentItem();
    if (!pCur)
        return;
    if (hasNoComponents(sLabelPath)) {
        moveItem(pCur, nullptr);
        return;
    }
    // An unknown destination moves nothing (a partial match names another label).
    if (QTreeWidgetItem* pDst = exactItemOf(sLabelPath))
        moveItem(pCur, pDst);
}

void QDbLabelView::promoteItemsToTopLevel()
{
    QTreeWidgetItem* pCur = currentItem();
    const _CLabelRoot* pRoot = m_pDb ? _CDbTableOps::labels(*m_pDb) : nullptr;
    if (!pCur || !pRoot)
        return;
    const _CLabelItem* pLabel = pRoot->itemOf(pathOf(pCur));
    if (!pLabel || pLabel == pRoot)
        return;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.PromoteLabelItems"),
                              QStringLiteral("Promoting the label item to top level; Proceed?")));
    xBox.m_vMsgLines << pLabel->m_sName;
    // As in removeSelectedItems, the row may have changed while the prompt was open, so the move
    // runs only if the same row is still current.
    if (QMsgBox::isYes(xBox.confirm()) && currentItem() == pCur)
        moveItem(pCur, nullptr);
}
