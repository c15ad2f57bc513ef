// Managing attachments: importing files and shortcuts, exporting, comments, new files
// from templates, following renames and trashing, and what is dropped on the outline or
// the relation list (files, shortcuts, attachments moved between items, embedded images).
#include "dbview/QDbView.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "dialogs/QDlgComment.h"
#include "editors/EditInterface.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/Pixmap.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QRegularExpression>

namespace {
// A stored name usable as one file name in a chosen folder: no separator, no NUL, not a
// name of the folder itself or its parent.
bool isPlainComponent(const QString& sName)
{
    // For example "a/b" and ".." are refused, while "a..b" passes, because the dots are compared
    // with the whole name.
    return !sName.isEmpty() && sName != QLatin1String(".") && sName != QLatin1String("..") &&
           !sName.contains(QLatin1Char('/')) && !sName.contains(QChar(0));
}

// bTooLarge: at least one of them is larger than a stored file may be.
void warnFailedToAdd(const QStringList& vFailed, bool bTooLarge)
{
    // Callers may pass their list unconditionally; with nothing failed no box appears, whatever
    // bTooLarge says.
    if (vFailed.isEmpty())
        return;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.AddAttachments"),
                              QStringLiteral("Failed to add the following file(s).")));
    xBox.m_vMsgLines << vFailed;
    // The empty string puts a blank line between the file names and the explanation of the size
    // limit.
    if (bTooLarge)
        xBox.m_vMsgLines << QString() << _CDbItem::tooLargeText();
    xBox.warning();
}
} // namespace

// The item of the document open in the current editor wins over the selected item, so a new file
// lands beside the text being edited. Trailing slashes are cut from the editor's path, and the
// selected item is the fallback when there is no editor or its path is empty.
QString QDbView::targetItemOfNewFile() const
{
    if (_CEditInterface* p = curContentEditor())
        if (!p->m_sCurDocPath.isEmpty())
            return _CLocalFile::eliminateTrailingSlashes(p->m_sCurDocPath);
    return curInfoItem();
}

// ---- commands ----

void QDbView::importFilesAsAttachments()
{
    if (refuseChange() || !QMainWndBase::s_pMainWnd)
        return;
    (void)QMainWndBase::s_pMainWnd->runPluginScriptByID(QStringLiteral("p.ImportFilesAsAttachments"),
                                                        QJSValue(), false);
}

void QDbView::importFilesAsShortcuts()
{
    if (refuseChange())
        return;
    const QStringList vFiles =
        _CUiChoices::getOpenFileNames(QMainWndBase::s_pMainWnd,
                                      g_xOpt.msgOf(QStringLiteral("Dlg.OpenFile.AddShortcuts"),
                                                   QStringLiteral("Insert files as shortcuts")),
                                      g_xOpt.m_sAppPathUserFiles, QStringLiteral("All files(*.*)"));
    const QString sItem = targetItemOfNewFile();
    // A cancelled dialog yields an empty list and ends here, before the remembered folder is
    // touched. The test also protects last() below, which must not be called on an empty list.
    if (sItem.isEmpty() || vFiles.isEmpty())
        return;
    g_xOpt.m_sAppPathUserFiles = QFileInfo(vFiles.last()).absolutePath();
    // The drop handler does the actual work, so shortcuts chosen in the dialog and shortcuts
    // dropped get the same overwrite question, progress and failure report.
    onDragDropAddShortcuts(sItem, vFiles);
}

void QDbView::exportAttachmentFiles()
{
    if (!m_pDb || !m_pRelationList)
        return;
    const QString sDir = _CUiChoices::getExistingDirectory(
        QMainWndBase::s_pMainWnd,
        g_xOpt.msgOf(QStringLiteral("Dlg.BrowseFolder.ExportAttachments"),
                     QStringLiteral("Export attachments ...")),
        g_xOpt.m_sAppPathUserFiles, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (sDir.isEmpty())
        return;
    // The slash is added back when sDst is built, so "/tmp/out/" and "/tmp/out" both lead to
    // "/tmp/out/a.txt".
    const QString sFolder = _CLocalFile::eliminateTrailingSlashes(sDir);
    g_xOpt.m_sAppPathUserFiles = sFolder;
    QStringList vNames;
    (void)m_pRelationList->getSelectedAttachments(vNames, false);
    // The names from the list are relative to the item it shows, so the source paths are built on
    // the list's own path and not on the item selected in the outline.
    const QString sItem = m_pRelationList->m_sQsfPath;
    _CProgressIndicator xProgress(QStringLiteral("Export attachments"), long(vNames.size()));
    QStringList vFailed;
    for (const QString& sName : vNames) {
        // A stored name that is no plain file name would write outside the chosen folder.
        if (!isPlainComponent(sName)) {
            vFailed << sName;
            continue;
        }
        const QString sSrc = _CLocalFile::concatenate(sItem, sName);
        const QString sDst = sFolder + QLatin1Char('/') + sName;
        if (QFileInfo(sDst).isFile()) {
            QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OverwriteFile"),
                                      QStringLiteral("File already exists; Overwrite it?")));
            xBox.m_vMsgLines << sDst;
            // A declined overwrite is the user's choice, so the name is not added to the failures.
            if (!QMsgBox::isYes(xBox.confirm()))
                continue;
        }
        _CDbItem::_CShortcutInfo xInfo;
        (void)m_pDb->retrieveShortcutInfo(sSrc, xInfo);
        // Stays false unless a branch below succeeds. A shortcut that is not to a local file has
        // no content to copy, so it matches neither branch and is reported as failed.
        bool bOk = false;
        if (!xInfo.m_bShortcut) {
            // A result of 0 counts as success, so only a negative one marks the file as failed.
            bOk = m_pDb->catchFile(sSrc, sDst) >= 0;
        } else if (xInfo.m_bLocalFile) {
            const QString sLocal = xInfo.m_sEvalPath;
            // The target of the shortcut may be the very file about to be written, as when a
            // shortcut to /tmp/a.txt is exported to /tmp. Without the comparison the removal below
            // would delete the source before it is copied.
            if (QFileInfo(sLocal).isFile() &&
                !_CLocalFile::isEquivalent(QFileInfo(sLocal).absoluteFilePath(),
                                           QFileInfo(sDst).absoluteFilePath())) {
                // QFile::copy() does not overwrite an existing file, so the old one has to go
                // first. The user has agreed to that above.
                if (QFileInfo::exists(sDst))
                    (void)QFile::remove(sDst);
                bOk = QFile::copy(sLocal, sDst);
            }
        }
        if (!bOk)
            vFailed << sName;
        // When stepIt() returns false the loop ends. Files exported so far stay in place, and
        // failures collected so far are still reported below.
        if (!xProgress.stepIt(sDst, true))
            break;
    }
    if (!vFailed.isEmpty()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.ExportAttachments"),
                                  QStringLiteral("Failed to export the following attachment(s).")));
        xBox.m_vMsgLines << vFailed;
        xBox.warning();
    }
}

void QDbView::commentOnAttachment()
{
    if (refuseChange() || !m_pRelationList)
        return;
    const QString sPath = m_pRelationList->curQsfFn();
    if (sPath.isEmpty() || !m_pDb->getFile(sPath, false))
        return;
    // The comment is kept as the file's hint: the dialog starts from the present one, and on
    // acceptance the edited text replaces it.
    QDlgComment xDlg(QMainWndBase::s_pMainWnd, m_pDb->getName(sPath), m_pDb->getHint(sPath));
    if (xDlg.exec() != QDialog::Accepted)
        return;
    (void)m_pDb->setHint(sPath, xDlg.comment());
    // Only this row has changed, so it is updated on its own and the list need not be reloaded.
    m_pRelationList->updateAttachmentItem(sPath);
}

// Slot of the template actions. It copies the template into the target item under a free name,
// shows the new file in the relation list and ends by letting the user edit its entry there.
void QDbView::onNewAttachment()
{
    if (refuseChange())
        return;
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    // The path of the template file travels in the action's data, so one slot serves different
    // templates.
    const QString sTemplate = pAction->data().toString();
    const QString sItem = targetItemOfNewFile();
    if (sItem.isEmpty() || !m_pDb->isFolder(sItem))
        return;
    // The new file takes the template's own file name as its starting point, and the database
    // turns it into one that is unique within the item. An empty result means there is no usable
    // name.
    const QString sName = m_pDb->getUniqueQsfFileName(sItem, QFileInfo(sTemplate).fileName());
    if (sName.isEmpty())
        return;
    const QString sPath = _CLocalFile::concatenate(sItem, sName);
    if (m_pDb->importFile(sPath, sTemplate, true) < 0)
        return;
    (void)m_pDb->setModifyTime(m_pDb->getFile(sPath, false), _CClock::now().toSecsSinceEpoch());
    if (m_pRelationList) {
        // The reload has to come before highlightFile(), as the new file has no row in the list
        // until then.
        m_pRelationList->reloadAttachments(g_xOpt.m_bAppTweakRevealDefNoteFn);
        (void)m_pRelationList->highlightFile(sName);
        m_pRelationList->autoResizeColumns();
    }
    showRelationPane(true);
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(QStringList{sItem});
    // Comes last because the row must exist and the pane be shown before the entry can be edited.
    if (m_pRelationList)
        m_pRelationList->goEditMode(sPath);
}

// ---- following the relation list ----

void QDbView::onAttachmentAboutToTrash(const QString& sFn, bool& bCancel)
{
    if (sFn.isEmpty())
        return;
    // Editors are numbered 1 to 3 and editorOf() may give null. All three are checked, not just
    // the current one, because another editor may still hold the file.
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = editorOf(nKind);
        if (p && p->docFile() == sFn) {
            QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.TrashOpenedAttachment"),
                                      QStringLiteral("The attachment file is still in use. Please make sure "
                                                     "the file is closed before deletion.")));
            xBox.m_vMsgLines << _CLocalFile::leafOf(sFn);
            xBox.warning();
            // bCancel is written only to refuse. Otherwise it keeps the value it came with, so the
            // sender has to initialise it.
            bCancel = true;
            return;
        }
    }
}

void QDbView::onAttachmentTrashed(const QString& sFn)
{
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(
            QStringList{_CLocalFile::eliminateTrailingSlashes(_CLocalFile::dirOf(sFn))});
    // The empty new path tells receivers that the file is gone; a rename or a move sends the new
    // path in its place.
    emit attachmentMoved(dbFile(), sFn, QString());
}

void QDbView::onAttachmentRenamed(const QString& sFnOld, const QString& sFnNew)
{
    // Each existing editor is told, whether or not it has the file open, and receives both names
    // so that it can compare the old one with its own.
    for (int nKind = 1; nKind <= 3; ++nKind)
        if (_CEditInterface* p = editorOf(nKind))
            p->onAttachmentRenamed(sFnOld, sFnNew);
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(QStringList{_CLocalFile::parentOf(sFnNew)});
    emit attachmentMoved(dbFile(), sFnOld, sFnNew);
}

// ---- drops ----

namespace {
enum class _TAddKind { Files, Shortcuts };
}

// Common part of the two add handlers below, which have already ruled out empty input and a
// refused change. Each file is stored under its own name in sQsfPath, and failures are collected
// so that one message covers the whole drop. pRelation and pOutline may be null.
static void addDroppedFiles(QDbView* pView, _CDbItem* pDb, QDbRelationList* pRelation,
                            QDbOutlineView* pOutline, const QString& sQsfPath, const QStringList& vFiles,
                            _TAddKind nKind)
{
    _CProgressIndicator xProgress(nKind == _TAddKind::Files ? QStringLiteral("Add attachments")
                                                            : QStringLiteral("Add shortcuts"),
                                  long(vFiles.size()));
    QStringList vFailed;
    bool bTooLarge = false;
    for (const QString& sFile : vFiles) {
        const QString sName = QFileInfo(sFile).fileName();
        const QString sTarget = _CLocalFile::concatenate(sQsfPath, sName);
        bool bSkip = false;
        // Only a name already taken needs a question. Answering no sets bSkip, which leaves the
        // stored file alone and does not count as a failure, while the progress still moves on.
        if (pDb->exists(sTarget)) {
            QMsgBox xBox(
                g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OverwriteAttachment"),
                             QStringLiteral("The attachment/shortcut already exists; Overwrite it?")));
            xBox.m_vMsgLines << sName;
            bSkip = !QMsgBox::isYes(xBox.confirm());
        }
        if (!bSkip) {
            bool bOk = false;
            if (nKind == _TAddKind::Files) {
                const qint64 n = pDb->importFile(sTarget, sFile, true);
                // A result of 0 is accepted here, whereas creating a shortcut below must return
                // more than 0.
                bOk = n >= 0;
                // Once set, the flag stays set for the rest of the loop, so a single oversized
                // file among many is enough to add the explanation to the warning.
                bTooLarge = bTooLarge || n == _CDbItem::kErrTooLarge;
            } else {
                bOk = pDb->createFileShortcut(sTarget, sFile, true) > 0;
            }
            if (!bOk)
                vFailed << sFile;
        }
        // Stopping here leaves the remaining files out altogether: they are neither added nor
        // listed as failed.
        if (!xProgress.stepIt(sFile, true))
            break;
    }
    // The relation list shows one item at a time, so it is reloaded only when the files went into
    // that item.
    if (pRelation && _CLocalFile::isEquivalent(pRelation->m_sQsfPath, sQsfPath)) {
        pRelation->reloadAttachments(g_xOpt.m_bAppTweakRevealDefNoteFn);
        pRelation->autoResizeColumns();
        if (pOutline)
            pOutline->refreshInfoItems(QStringList{sQsfPath});
        pView->showRelationPane(true);
    }
    // Placed after the reload, so the list is already up to date when the message box appears.
    warnFailedToAdd(vFailed, bTooLarge);
}

void QDbView::onDragDropAddAttachments(const QString& sQsfPath, const QStringList& vFiles)
{
    // The emptiness tests come first, so an empty drop ends without calling refuseChange().
    if (sQsfPath.isEmpty() || vFiles.isEmpty() || refuseChange())
        return;
    addDroppedFiles(this, m_pDb, m_pRelationList, m_pOutlineView, sQsfPath, vFiles, _TAddKind::Files);
}

void QDbView::onDragDropAddShortcuts(const QString& sQsfPath, const QStringList& vFiles)
{
    if (sQsfPath.isEmpty() || vFiles.isEmpty() || refuseChange())
        return;
    // The folder of the last file becomes the starting folder of the next file dialog. last()
    // relies on the emptiness test above.
    g_xOpt.m_sAppPathUserFiles = QFileInfo(vFiles.last()).absolutePath();
    addDroppedFiles(this, m_pDb, m_pRelationList, m_pOutlineView, sQsfPath, vFiles, _TAddKind::Shortcuts);
}

void QDbView::onDragDropMoveAttachments(const QStringList& vAttachments, const QString& sQsfPath)
{
    if (sQsfPath.isEmpty() || refuseChange() || !m_pDb->exists(sQsfPath) || vAttachments.isEmpty())
        return;
    _CProgressIndicator xProgress(QStringLiteral("Move attachments"), 0);
    // Noted before the loop, because the view is refreshed on the way and has to return to this
    // item at the end.
    const QString sCur = curInfoItem();
    _CDbEntry hTarget = m_pDb->getFolder(sQsfPath);
    if (!hTarget)
        return;
    for (const QString& sOld : vAttachments) {
        if (sOld.isEmpty() || !m_pDb->exists(sOld))
            continue;
        // An edited document is written back first; the reload after the move must not
        // save it again under the name it no longer has. One that cannot be saved stays.
        bool bKeep = false;
        for (int nKind = 1; nKind <= 3 && !bKeep; ++nKind) {
            _CEditInterface* p = editorOf(nKind);
            // saveCurrentChanges() covers the current editor, so a changed document in another
            // editor cannot be written back here and its file is left where it is. The same
            // happens when saving fails. An unchanged document does not hold up the move.
            if (p && p->docFile() == sOld && p->isDirty())
                bKeep = nKind != m_nCurEditor || !saveCurrentChanges();
        }
        if (bKeep)
            continue;
        // The target's present file count is passed as the position and read anew for each file,
        // since a move into the item raises it: with 3 files there, the first one gets 3 and the
        // next one 4.
        const int nPos = int(m_pDb->getFileCount(hTarget));
        _CDbEntry hMoved = m_pDb->moveEntry(sOld, sQsfPath, nPos);
        if (!hMoved)
            continue;
        showRelationPane(true);
        if (m_pRelationList) {
            m_pRelationList->reloadAttachments(g_xOpt.m_bAppTweakRevealDefNoteFn);
            m_pRelationList->autoResizeColumns();
        }
        // The move took the outside copy's record and the index along.
        const QString sNew = _CLocalFile::concatenate(sQsfPath, m_pDb->getName(hMoved));
        // The open document has just lost its old path, so the view is refreshed with an empty one
        // at once. The refresh with sCur after the loop brings the item back.
        if (_CEditInterface* p = curContentEditor())
            if (p->docFile() == sOld)
                refreshDocView(QString());
        emit attachmentMoved(dbFile(), sOld, sNew);
    }
    refreshDocView(sCur);
    if (m_pOutlineView) {
        // Both ends of the move are refreshed, as the item shown before and the target may each
        // have a changed set of attachments.
        m_pOutlineView->refreshInfoItems(QStringList{sCur});
        m_pOutlineView->refreshInfoItems(QStringList{sQsfPath});
    }
}

// Stores images embedded in the edited HTML as attachments of the item and points the document at
// the stored files. Each image passes through decoding, naming, an optional question and the
// import; one that fails a step is skipped and stays embedded.
void QDbView::onDragDropKeepImageDataAsAttachment(const QStringList& vImgData)
{
    if (!m_pRelationList || !m_pHtmlEdit || refuseChange() || m_pHtmlEdit->isReadonly())
        return;
    const QString sItem = m_pRelationList->m_sQsfPath;
    _CEditInterface* pEdit = curContentEditor();
    // An image source is replaced by a bare file name below, which fits only if the document
    // belongs to the item that receives the file. With no editor the empty path is compared
    // instead.
    if (!_CLocalFile::isEquivalent(pEdit ? pEdit->m_sCurDocPath : QString(), sItem))
        return;
    static const QRegularExpression reType(QStringLiteral("^data:image/([a-z0-9]{1,4});base64,"));
    int nDone = 0;
    for (const QString& sUrl : vImgData) {
        if (!_CPixmap::isImageDataUrl(sUrl))
            continue;
        const int nAt = sUrl.indexOf(QLatin1String("base64,"));
        // -1 means the marker is missing, and 0 that nothing stands before it; neither is a usable
        // data URL.
        if (nAt <= 0)
            continue;
        // The marker "base64," is 7 characters long. In "data:image/PNG;base64,AAAA" it starts at
        // 15, so the data begins at 22 and AAAA decodes to 3 bytes.
        const QByteArray xBytes = QByteArray::fromBase64(sUrl.mid(nAt + 7).toLatin1());
        if (xBytes.isEmpty())
            continue;
        QString sName = g_xOpt.m_sAppTweakFnToSaveBase64Image;
        if (sName.isEmpty())
            sName = QStringLiteral("image");
        // The image type as named in the prefix (any letter case); the preferred format
        // when the prefix names none that fits.
        const QRegularExpressionMatch xMatch = reType.match(sUrl.left(nAt + 7).toLower());
        // For the example above the lowered prefix yields "png". A type such as "svg+xml" does not
        // fit the pattern of one to four letters or digits, so the preferred format is used.
        QString sExt = xMatch.hasMatch() ? xMatch.captured(1) : QString();
        if (sExt.isEmpty())
            sExt = g_xOpt.m_sAppTweakPreferredFormatToSaveImage;
        if (!sExt.isEmpty())
            sName = _CLocalFile::changeExtension(sName, sExt);
        // Several images in one drop start from the same base name, so each must be given a free
        // one. This comes after the extension is set, because the extension is part of the name
        // being checked.
        sName = m_pDb->getUniqueQsfFileName(sItem, sName);
        if (sName.isEmpty())
            continue;
        const QString sPath = _CLocalFile::concatenate(sItem, sName);
        if (g_xOpt.m_bAppPromptOnDragImgDatToAttach) {
            QMsgBox xBox(
                g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DragImgDatToAttach"),
                             QStringLiteral("Dragging-dropping the emedded image as attachment; Procced?")));
            xBox.m_vMsgLines << QStringLiteral("-> ") + sName;
            if (!QMsgBox::isYes(xBox.confirm()))
                continue;
        }
        // The source is replaced only after the import has succeeded, otherwise the document would
        // point at a file that does not exist and lose the embedded data.
        if (m_pDb->importFileFromMem(sPath, xBytes.constData(), xBytes.size(), false) > 0) {
            (void)m_pHtmlEdit->replaceImageSrc(sUrl, sName);
            ++nDone;
        }
    }
    // The list and the outline are refreshed once for the whole drop, and not at all when no image
    // was stored.
    if (nDone > 0) {
        m_pRelationList->reloadAttachments(g_xOpt.m_bAppTweakRevealDefNoteFn);
        m_pRelationList->autoResizeColumns();
        if (m_pOutlineView)
            m_pOutlineView->refreshInfoItems(QStringList{_CLocalFile::eliminateTrailingSlashes(sItem)});
    }
}
