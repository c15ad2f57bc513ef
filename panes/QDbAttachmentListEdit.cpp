// The user actions of the attachment list: renaming in place, trashing and deleting with
// progress, dragging files out and taking outside files and image data in.
#include "panes/QDbAttachmentList.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DragStamp.h"
#include "panes/ItemDragData.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "widgets/Pixmap.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMsgBox.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace item_panes;

namespace {
// Carries out what the user does to attachment rows and reports the outcome by signals. A rename
// passes from goEditMode through onAboutToRenameAttachment, which may cancel it, to
// onRenameAttachment, which changes the database first and the row afterwards. Trashing and
// permanent deletion share removeAttachments and differ only in one flag. Dropped data is sorted
// into files and images and handed to takeDroppedFiles.
const QString kAttachLogDragStart = QStringLiteral("Attachments/DragStart/MimeTypes:");
const QString kAttachLogDragEnter = QStringLiteral("Attachments/DragEnter/MimeTypes:");
const QString kAttachLogFileRefused = QStringLiteral("Attachments/Drop/FileRefused:");
} // namespace

// ---- renaming ----

bool QDbAttachmentList::goEditMode(QTreeWidgetItem* pItem)
{
    return QTreeWidgetEx::goEditMode(pItem, ColName);
}

bool QDbAttachmentList::goEditMode(const QString& sPathOrName)
{
    QTreeWidgetItem* p = itemOf(sPathOrName);
    return p && goEditMode(p);
}

void QDbAttachmentList::onAboutToRenameAttachment(QTreeWidgetItem*, int nCol, QString&, bool& bCancel)
{
    // Sets the flag but never clears it, so a cancellation made elsewhere stands.
    if (nCol != ColName || isReadonly())
        bCancel = true;
}

void QDbAttachmentList::onRenameAttachment(QTreeWidgetItem* pItem, QString& sText)
{
    // sText works both ways: it brings the typed name in, and each refusal below puts the old name
    // back into it, so that the rejected text does not remain.
    if (!pItem || !m_bEditable || !m_pDb)
        return;
    const QString sOldPath = pathOf(pItem);
    _CDbEntry h = m_pDb->getFile(sOldPath, false);
    const QString sOldName = h ? m_pDb->getName(h) : QString();
    if (sText == sOldName)
        return;
    if (isReadonly()) {
        sText = sOldName;
        return;
    }
    const QString sOldFn = _CLocalFile::concatenate(m_sQsfPath, sOldName, QStringLiteral("/"));
    const QString sNewFn = _CLocalFile::concatenate(m_sQsfPath, sText, QStringLiteral("/"));
    // The name is checked before anything is written, so a refusal needs nothing undone.
    if (!acceptNewAttachmentName(*m_pDb, sText, sNewFn, sOldName)) {
        sText = sOldName;
        return;
    }
    int nErr = 0;
    if (!m_pDb->setName(sOldPath, sText, nErr)) {
        QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.RenameAttachment"),
                             QStringLiteral("Failed to rename the attachment file.")))
            .warning();
        sText = sOldName;
        return;
    }
    // The stored name must change before updateRow runs. With the old name the lookup would find
    // no entry, and the row would keep its old texts.
    setItemNameData(pItem, sText);
    updateRow(pItem);
    m_pDb->m_xExternOpens.renameFile(sOldFn, sNewFn);
    emit attachmentRenamed(sOldFn, sNewFn);
}

// ---- trashing and deleting ----

bool QDbAttachmentList::confirmSelected(const QString& sKey, const QString& sDefault,
                                        QStringList& vNames) const
{
    // Collected before the question, because the box lists the names. Callers decide by the return
    // value.
    getSelectedItems(vNames, false);
    QMsgBox xBox(g_xOpt.msgOf(sKey, sDefault));
    xBox.m_vMsgLines << vNames;
    return QMsgBox::isYes(xBox.confirm());
}

void QDbAttachmentList::trashAttachments()
{
    if (isReadonly())
        return;
    QStringList vNames;
    // The setting can switch off the question for trashing only; permanent deletion of the
    // selection asks in any case.
    if (g_xOpt.m_bAppPromptOnAttachmentsDeletion) {
        if (!confirmSelected(QStringLiteral("Prompt.Confirm.TrashAttachments"),
                             QStringLiteral("Trashing the selected attachments; Proceed?"), vNames))
            return;
    } else {
        getSelectedItems(vNames, false);
    }
    trashAttachments(vNames);
}

void QDbAttachmentList::trashAttachments(const QStringList& vNames)
{
    removeAttachments(vNames, false);
}

void QDbAttachmentList::delAttachmentsPermanently()
{
    if (isReadonly())
        return;
    QStringList vNames;
    if (confirmSelected(QStringLiteral("Prompt.Confirm.DeleteAttachments"),
                        QStringLiteral("Permanently deleting the selected attachments; Are you sure?"),
                        vNames))
        delAttachmentsPermanently(vNames);
}

// Deletes without asking; the overload without arguments does the confirming.
void QDbAttachmentList::delAttachmentsPermanently(const QStringList& vNames)
{
    removeAttachments(vNames, true);
}

void QDbAttachmentList::removeAttachments(const QStringList& vNames, bool bPermanently)
{
    // Tested again here because the overloads that take names come straight to this point.
    if (isReadonly())
        return;
    _CProgressIndicator xProgress(QStringLiteral("Trash attachments"), vNames.size());
    for (const QString& sEntry : vNames) {
        const QString sName = _CLocalFile::leafOf(sEntry);
        if (!sName.isEmpty()) {
            const QString sPath = _CLocalFile::concatenate(m_sQsfPath, sName, QStringLiteral("/"));
            bool bCancel = false;
            // bCancel is read right after the signal, so a receiver that wants to cancel must be
            // connected directly; a queued one would answer too late.
            emit attachmentAboutToTrash(sPath, bCancel);
            const bool bDone =
                !bCancel && m_pDb &&
                (bPermanently ? m_pDb->removeFile(sPath, true) : m_pDb->trashFile(sPath, true));
            // The row goes and the signal is sent only after the database reports success; a
            // cancelled or failed file keeps its row.
            if (bDone) {
                // Looked up now: the steps let events run, which may have changed the rows.
                delete itemOf(sName);
                emit attachmentTrashed(sPath);
            }
        }
        // Also counts empty, cancelled and failed entries, so three names always make three steps
        // unless the user stops. Files removed before a stop stay removed.
        if (!xProgress.stepIt(sName, true))
            break;
    }
}

// ---- dragging out ----

void QDbAttachmentList::performDrag()
{
    if (!m_bEditable || !g_xOpt.m_bRelationAttachmentDragDrop || !m_pDb)
        return;
    QList<_CItemDragData::_CFileRow> vFiles;
    QList<QPair<QString, QIcon>> vPairs;
    // Both lists are filled together: one describes the files for the drag data, the other
    // supplies names and icons for the drag image.
    for (QTreeWidgetItem* p : qAsConst(m_vDragItems)) {
        if (!p)
            continue;
        const QString sName = nameOf(p);
        vFiles << _CItemDragData::_CFileRow{sName, p->icon(ColName)};
        vPairs << qMakePair(sName, p->icon(ColName));
    }
    if (vPairs.isEmpty())
        return;
    QMimeData* pData = _CItemDragData::makeAttachmentListData(*m_pDb, m_sQsfPath, vFiles);
    const QPixmap xImage =
        _CItemDragData::dragImage(vPairs, font(), _CItemDragData::attachmentsCaption(m_vDragItems.size()));
    _CItemDragData::runDrag(this, pData, xImage, kAttachLogDragStart);
}

// ---- dropping in ----

void QDbAttachmentList::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    // Data in the attachments format is not accepted here even if it carries URLs, so that dragged
    // attachments are not taken for outside files.
    if (!isReadonly() && pData && pData->hasUrls() && !pData->hasFormat(_CDragStamp::attachmentsFormat()))
        pEvent->acceptProposedAction();
    _CItemDragData::logEntering(kAttachLogDragEnter, pData);
    QTreeWidgetEx::dragEnterEvent(pEvent);
}

void QDbAttachmentList::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // The base handler runs first, so that the action chosen below from the modifier keys is the
    // one that remains.
    QTreeWidgetEx::dragMoveEvent(pEvent);
    const QMimeData* pData = pEvent->mimeData();
    if (isReadonly() || !m_bEditable || !pData || !pData->hasUrls() ||
        pData->hasFormat(_CDragStamp::attachmentsFormat()))
        return;
    setDropActionByModifiers(*pEvent);
}

void QDbAttachmentList::dropEvent(QDropEvent* pEvent)
{
    // Done before any test, so scrolling also ends when the drop brings nothing usable.
    stopAutoScrolling();
    QStringList vFiles, vImages;
    const QMimeData* pData = pEvent->mimeData();
    // On a read-only list both lists stay empty, and the calls below still run.
    if (!isReadonly() && pData && pData->hasUrls()) {
        for (const QUrl& x : pData->urls()) {
            // Local files must pass the regular file check, images given as data URLs are kept as
            // text, and any other URL is ignored.
            if (x.isLocalFile()) {
                const QString s = x.toLocalFile();
                if (_CItemDragData::isRegularFileToAttach(s, kAttachLogFileRefused))
                    vFiles << s;
            } else if (_CPixmap::isImageDataUrl(x.toString())) {
                vImages << x.toString();
            }
        }
    }
    takeDroppedFiles(*this, *pEvent, m_sQsfPath, vFiles, vImages);
    QTreeWidgetEx::dropEvent(pEvent);
}
