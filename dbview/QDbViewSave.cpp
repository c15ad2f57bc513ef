// Writing the current document back into the database, and committing the database.
//
// A save hands the new bytes to the database's storeNewVersion, which stores them under a
// free name first, then trashes the old version and renames the new one into place, so that
// a failure at any step leaves the old file as it was. A read-only view never writes.
#include "dbview/QDbView.h"

#include "core/Clock.h"
#include "core/Html2Text.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "dbview/DbViewParts_p.h"
#include "editors/EditInterface.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "settings/EditorCss.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiChoices.h"

#include <QDebug>
#include <QFileInfo>
#include <QWebFrame>
#include <QWebSettings>

#include <exception>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using dbview_parts::isHtmlBodied;

// Whether the editor shows a rendering of a document of that extension rather than the
// document itself: anything but an HTML-bodied one in the HTML editor (Markdown, RTF and
// source code as pages, pictures, text), RTF and pictures in the rich-text editor. What
// such a view holds never goes back into the document.
bool isRenderedView(const _CEditInterface& xEdit, const QString& sExt)
{
    if (xEdit.isHtmlEdit())
        return !isHtmlBodied(sExt);
    if (xEdit.isRichEdit())
        return sExt == QLatin1String("rtf") || g_xOpt.m_vExtsImages.contains(sExt);
    return false;
}

void criticalBox(const QString& sMsg, const QStringList& vLines)
{
    QMsgBox xBox(sMsg);
    for (const QString& s : vLines)
        xBox.m_vMsgLines << s;
    xBox.critical();
}

void failedSaveBox(const QString& sDocFile)
{
    criticalBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.SaveChanges"),
                             QStringLiteral("Failed to save changes to the document.")),
                {sDocFile});
}
} // namespace

bool QDbView::storeNewVersion(const QString& sDocFile, const QByteArray& xBytes)
{
    return m_pDb->storeNewVersion(sDocFile, xBytes);
}

void QDbView::refreshThreadsAfterSave(const QString& sFolder, const QString& sPlainText)
{
    const int n = _CDbTableOps::updateThreadListWith(*m_pDb, sFolder, sPlainText);
    if (n > 0) {
        qDebug() << "Threads updated:" << n;
        refreshThreadView();
    }
    if (m_pRelationList) {
        if (g_xOpt.m_nViewRelationPaneDisplayMode != 0 && !m_pRelationList->isVisible() &&
            m_pRelationList->countOfSubItemsAtLevel1(QDbRelationList::_GroupThreads) > 0)
            m_pRelationPane->show();
        m_pRelationList->reloadThreads();
        m_pRelationList->autoResizeColumns();
    }
}

bool QDbView::saveCurrentChanges()
{
    _CEditInterface* p = curContentEditor();
    if (!p || !m_pDb)
        return true;
    const QString sDocFile = p->docFile();
    if (sDocFile.isEmpty())
        return true;
    saveScrollBarValue();
    if (!p->isDirty())
        return true;
    _CDbItem::_CShortcutInfo xInfo;
    (void)m_pDb->retrieveShortcutInfo(sDocFile, xInfo);
    if (isRenderedView(*p, xInfo.m_sExt.toLower())) {
        // Whatever made it dirty (a page's script, for one), a view is not its source.
        qWarning() << "A view of a document is not stored over it:" << sDocFile;
        p->setDirty(false);
        return true;
    }
    if (isReadonly()) {
        failedSaveBox(sDocFile);
        return false;
    }
    if (!ensureDbFileIntact())
        return false; // the edits stay in the editor

    const QString sFolder = _CLocalFile::dirOf(sDocFile);
    const QString sName = _CLocalFile::leafOf(sDocFile);
    const bool bExisted = m_pDb->exists(sDocFile);
    const bool bMainText = isMainText(sFolder, sName);

    bool bOk = true;
    try {
        const bool bEmptied = p->isEmpty();
        if (bEmptied && !xInfo.m_bShortcut) {
            // The user emptied the document: only the old version goes to the recycle bin.
            if (m_pDb->isFile(sDocFile) && !m_pDb->trashFile(sDocFile, false)) {
                failedSaveBox(sDocFile);
                bOk = false;
            }
        } else {
            // An emptied shortcut document empties the file it refers to, after the same
            // question as any other change to that file.
            QString sContent, sPlain;
            if (bEmptied) {
                // sContent stays empty
            } else if ((p->isHtmlEdit() || p->isRichEdit()) && isHtmlBodied(xInfo.m_sExt.toLower())) {
                sContent = p->toHtmlText(QString());
                if (bMainText)
                    sPlain =
                        _CHtmlUtils::decode(QString::fromUtf8(html2Text(sContent.toUtf8(), HTML2TEXT_TEXT)));
            } else {
                sContent = p->toPlainText(QString());
                sPlain = sContent;
            }
            if (sContent.isEmpty() && !bEmptied) {
                // A document with text that yields no content must not replace the stored one.
                failedSaveBox(sDocFile);
                bOk = false;
            } else if (xInfo.m_bShortcut) {
                const QString sTarget = xInfo.m_sEvalPath;
                if (sTarget.isEmpty()) {
                    // A shortcut that leads nowhere has no file to take the edits.
                    failedSaveBox(sDocFile);
                    bOk = false;
                } else {
                    int nAnswer = QMsgBox::BtnYes;
                    if (g_xOpt.m_bAppPromptOnSaveShortcut) {
                        QMsgBox xBox(
                            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.SaveForShortcut"),
                                         QStringLiteral("Saving changes to the original document referred "
                                                        "by the shortcut; Are you sure?")));
                        xBox.m_vMsgLines << sTarget;
                        xBox.defaultToYes();
                        nAnswer = xBox.confirm();
                    }
                    if (QMsgBox::isCancel(nAnswer))
                        return false; // the edits stay for another try
                    if (QMsgBox::isYes(nAnswer) && _CTextFile::saveUtf8(sTarget, sContent, true) < 0) {
                        criticalBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.SaveChangesByShortcut"),
                                                 QStringLiteral("Failed to save changes to the original file "
                                                                "referred by the shortcut.")),
                                    {sDocFile, QStringLiteral("-> "), sTarget});
                        bOk = false;
                    }
                }
            } else if (!m_pDb->isFolder(sFolder)) {
                // The item was removed meanwhile; its folder is never made again by a save.
                failedSaveBox(sDocFile);
                bOk = false;
            } else {
                QByteArray xBytes("\xEF\xBB\xBF", 3);
                xBytes += sContent.toUtf8();
                if (!storeNewVersion(sDocFile, xBytes)) {
                    failedSaveBox(sDocFile);
                    bOk = false;
                } else {
                    if (!bExisted)
                        _CEditorCss::countNewNotesByFormat(g_xOpt, _CLocalFile::extOf(sName).toLower());
                    if (bMainText)
                        refreshThreadsAfterSave(sFolder, sPlain);
                }
            }
        }
    } catch (const std::exception& e) {
        criticalBox(QStringLiteral("Fatal error: ") + QString::fromUtf8(e.what()), {});
        bOk = false;
    } catch (...) {
        criticalBox(QStringLiteral("Fatal error: unknown exception thrown!"), {});
        bOk = false;
    }

    if (bOk) {
        p->setDirty(false);
        if (p->isHtmlEdit() && m_pHtmlEdit)
            m_pHtmlEdit->clearUndoStack();
    }
    if (m_pOutlineView) {
        _CEditInterface* pCur = curContentEditor();
        m_pOutlineView->refreshInfoItems(
            {pCur ? _CLocalFile::eliminateTrailingSlashes(pCur->m_sCurDocPath) : QString()});
    }
    return bOk;
}

void QDbView::setDefaultTextEncoding(const QString& sEncoding)
{
    if (!m_pHtmlEdit)
        return;
    QWebSettings* pSettings = m_pHtmlEdit->page()->settings();
    if (pSettings->defaultTextEncoding() == sEncoding)
        return;
    if (!m_pHtmlEdit->page()->mainFrame()->url().isValid())
        return;
    if (!saveCurrentChanges())
        return;
    pSettings->setDefaultTextEncoding(sEncoding);
    m_pHtmlEdit->reload();
}

bool QDbView::isDirty() const
{
    if (!m_pDb)
        return false;
    // Every table counts, the threads included: a thread-only change would be lost at close.
    if (m_pDb->hasUncommittedChanges())
        return true;
    for (int nKind = 1; nKind <= 3; ++nKind) {
        const _CEditInterface* p = editorOf(nKind);
        if (p && p->isDirty())
            return true;
    }
    return false;
}

bool QDbView::keepsChangesForACopy() const
{
    return m_pDb && m_pDb->readsAfterOpen().isReadonlyForDamage();
}

bool QDbView::hasChangesToSave() const
{
    return isDirty() && (!isReadonly() || keepsChangesForACopy());
}

bool QDbView::commitChanges()
{
    if (!m_pDb)
        return false;
    // While the save runs (its index update lets events run) the window knows it, and a
    // quit asked meanwhile waits for the end it tells.
    struct _CSaving
    {
        QDbView& v;
        explicit _CSaving(QDbView& x) : v(x) { ++v.m_nSaving; }
        ~_CSaving()
        {
            if (--v.m_nSaving == 0)
                emit v.saveEnded();
        }
    } xSaving(*this);
    // Damage the first write would meet is looked for before anything is written, so that it
    // is told by this save's box rather than failing its stores.
    (void)m_pDb->readsAfterOpen().mayWrite();
    const bool bHeldBefore = keepsChangesForACopy();
    // A database found damaged while it had changes is only read, but its changes may still
    // go into a copy: the save offers it (ensureDbFileIntact).
    if (isReadonly() && !keepsChangesForACopy()) {
        if (!isDirty())
            return true;
        QMsgBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.CommitOnLocked"),
                         QStringLiteral("The database is locked as readonly; its changes cannot be saved.")))
            .warning();
        return false;
    }
    if (!isDirty())
        return true;
    if (!ensureDbFileIntact())
        return false;
    const bool bSaved = saveCurrentChanges();
    if (bSaved)
        (void)m_pDb->saveExternalChanges();
    // The commit brings the index along (with "Index.AutoExec.OnSave"), as every commit does.
    int nErr = 0;
    if (m_pDb->commitChanges(nErr)) {
        if (g_xOpt.m_bIndexAutoExecOnSave)
            tellIndexNotSaved();
        if (m_pOverviewList)
            m_pOverviewList->loadOverview();
        return bSaved;
    }
    // Damage the save itself met is told once it has ended (tellWhatReadsFound), with the
    // offer of a copy: no second box about the failed commit.
    if (!bHeldBefore && keepsChangesForACopy())
        return false;
    QMsgBox(
        QStringLiteral("Failed to commit changes to the storage; Please double check if storage devices are "
                       "surely ready; #ErrCode=%ErrCode%")
            .replace(QStringLiteral("%ErrCode%"), QString::number(nErr)))
        .critical();
    return false;
}

bool QDbView::ensureDbFileIntact()
{
    if (!m_pDb)
        return false;
    const _CFileIdentity::_TState nState = m_pDb->fileState();
    const bool bDamaged = keepsChangesForACopy();
    if (nState == _CFileIdentity::Same && !bDamaged)
        return true;
    // What this box tells is told (the autosave does not show it again).
    m_nFileStateTold = nState;
    if (nState == _CFileIdentity::Changed) {
        offerDocumentTextOfChangedFile();
        return false;
    }
    const _CReadsAfterOpen& xReads = m_pDb->readsAfterOpen();
    if (bDamaged) {
        m_sDamageTold = damageKey();
        holdReadonlyForDamage();
    }
    if (bDamaged && nState == _CFileIdentity::Same && !xReads.canGoOnInACopy()) {
        // No copy of the file could take the changes: the open document's text may still be
        // kept, in a file of its own.
        QMsgBox xBox(g_xOpt.msgOf(
            QStringLiteral("Prompt.Failure.DbOutsideDataWithChanges"),
            QStringLiteral("The database is damaged: an entry claims space outside its data, so nothing more "
                           "is written into its file, nor into a copy of it. The changes made since it was "
                           "opened cannot go into the damaged file.")));
        xBox.m_vMsgLines << dbFile();
        offerDocumentText(xBox);
        return false;
    }
    QString sText;
    if (nState == _CFileIdentity::Replaced)
        sText = _CDbItem::fileStateText(nState);
    else if (xReads.containerDamage() & _CReadsAfterOpen::kFreeSpaceDamage)
        sText =
            g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbFreeSpaceDamagedWithChanges"),
                         QStringLiteral("The database is damaged: its table of free space lists space that "
                                        "stored data holds, so nothing more is written into its file. The "
                                        "changes made since it was opened cannot go into the damaged file; "
                                        "save the database under another name to keep them (the copy "
                                        "leaves that space unused)."));
    else
        sText =
            g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbDamagedWithChanges"),
                         QStringLiteral("The database is damaged: the table of a folder cannot be read, so "
                                        "the items it holds are not shown, and nothing more is written "
                                        "into its file. The changes made since it was opened cannot go "
                                        "into the damaged file; save the database under another name to "
                                        "keep them."));
    QMsgBox xBox(sText);
    xBox.m_vMsgLines << dbFile();
    if (bDamaged && !xReads.damagedFolder().isEmpty()) {
        const QString sFolder = xReads.damagedFolder();
        const QString sTitle = m_pDb->getHint(sFolder);
        xBox.m_vMsgLines << (sTitle.isEmpty() ? sFolder : QStringLiteral("%1 (%2)").arg(sTitle, sFolder));
    }
    // The open file still holds the database: it can go on in a new file.
    xBox.m_vMsgLines << QString()
                     << g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.SaveDbAs"),
                                     QStringLiteral("Save the database under another name now?"));
    xBox.withoutCancel();
    xBox.defaultToYes();
    if (!QMsgBox::isYes(xBox.confirm()))
        return false;
    const QString sOld = dbFile();
    const QString sNew = _CUiChoices::getSaveFileName(
        QMainWndBase::s_pMainWnd,
        g_xOpt.msgOf(QStringLiteral("Dlg.SaveFile.SaveDbAs"), QStringLiteral("Save the database as")),
        QFileInfo(sOld).absolutePath(), QStringLiteral("Databases (*.kvx);;All files (*)"));
    if (sNew.isEmpty())
        return false;
    int nErr = 0;
    if (!m_pDb->saveAsNewFile(sNew, nErr)) {
        QMsgBox xFail(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.SaveDbAs"),
                                   QStringLiteral("Failed to save the database under the new name.")) +
                      QStringLiteral(" (ErrCode: %1)").arg(nErr));
        xFail.m_vMsgLines << sNew;
        xFail.critical();
        return false;
    }
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->dbFileMoved(this, sOld);
    // The copy takes edits again (it carries a damaged table as it was, and no commit reads
    // or writes that table; no space a damaged free list listed is used in it). Damage the
    // copy meets later is told again.
    if (bDamaged && !isReadonly()) {
        setPanesEditable(true);
        giveEditorsTheirModes();
        m_bDamageShown = false;
    }
    m_sDamageTold = damageKey();
    m_nFileStateTold = _CFileIdentity::Same;
    return true;
}

bool QDbView::autoSaveChanges()
{
    if (!m_pDb)
        return false;
    // The boxes of a save that cannot go into the file ask the user for a copy; once told,
    // they wait for the user's own save.
    const _CFileIdentity::_TState nState = m_pDb->fileState();
    const bool bHeld = keepsChangesForACopy();
    if ((bHeld || nState != _CFileIdentity::Same) && (!bHeld || damageKey() == m_sDamageTold) &&
        (nState == _CFileIdentity::Same || nState == m_nFileStateTold)) {
        qInfo().noquote() << "Autosave:" << dbFile() << "[Held]; the changes wait for a save by the user";
        return false;
    }
    return commitChanges();
}

void QDbView::offerDocumentTextOfChangedFile()
{
    m_nFileStateTold = _CFileIdentity::Changed;
    QMsgBox xBox(_CDbItem::fileStateText(_CFileIdentity::Changed));
    xBox.m_vMsgLines << dbFile();
    // The file holds another database now, so no copy of this one can be made from it;
    // what was typed into the open document can still be kept, in a file of its own.
    offerDocumentText(xBox);
}

QDbView::_CDocumentText QDbView::documentTextOf(_CEditInterface& xEdit) const
{
    _CDocumentText x;
    x.bHtml = xEdit.isHtmlEdit() || xEdit.isRichEdit();
    x.sExt = x.bHtml ? QStringLiteral(".html") : QStringLiteral(".txt");
    const QString sTitle = m_pDb ? m_pDb->getHint(_CLocalFile::dirOf(xEdit.docFile())) : QString();
    x.sName = _CLocalFile::isFileNameValid(sTitle) ? sTitle : QStringLiteral("note");
    x.sText = x.bHtml ? xEdit.toHtmlText(QString()) : xEdit.toPlainText(QString());
    return x;
}

void QDbView::offerDocumentText(QMsgBox& xBox)
{
    _CEditInterface* p = curContentEditor();
    if (!p || !p->isDirty() || p->docFile().isEmpty()) {
        xBox.critical();
        return;
    }
    xBox.m_vMsgLines << QString()
                     << g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.SaveDocTextAs"),
                                     QStringLiteral("Save the text of the open document in a file of its own "
                                                    "now?"));
    xBox.withoutCancel();
    xBox.defaultToYes();
    if (!QMsgBox::isYes(xBox.confirm()))
        return;
    const _CDocumentText x = documentTextOf(*p);
    const bool bHtml = x.bHtml;
    const QString sPath =
        _CUiChoices::getSaveFileName(QMainWndBase::s_pMainWnd,
                                     g_xOpt.msgOf(QStringLiteral("Dlg.SaveFile.SaveDocTextAs"),
                                                  QStringLiteral("Save the document's text as")),
                                     QFileInfo(dbFile()).absolutePath() + QLatin1Char('/') + x.sName + x.sExt,
                                     bHtml ? QStringLiteral("Web pages (*.html);;All files (*)")
                                           : QStringLiteral("Text files (*.txt);;All files (*)"));
    if (sPath.isEmpty())
        return;
    const QString& sText = x.sText;
    if (_CTextFile::saveUtf8(sPath, sText, bHtml) < 0) {
        criticalBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.SaveDocTextAs"),
                                 QStringLiteral("Failed to save the text of the document.")),
                    {sPath});
        return;
    }
    qInfo().noquote() << "Document text kept:" << p->docFile() << "-->" << sPath;
}

namespace {
// A new file of its own at sPath with the bytes, never through a link and never over a file
// that is there: open to whom the database file is (0600 when its mode cannot be read).
bool writeNewFileLike(const QString& sPath, const QByteArray& xBytes, const QString& sLike)
{
    struct stat st = {};
    const mode_t nMode =
        ::stat(QFile::encodeName(sLike).constData(), &st) == 0 ? (st.st_mode & 0666) | 0600 : 0600;
    const int fd = ::open(QFile::encodeName(sPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool bOk = ::fchmod(fd, nMode) == 0;
    for (qint64 n = 0; bOk && n < xBytes.size();) {
        const ssize_t k = ::write(fd, xBytes.constData() + n, size_t(xBytes.size() - n));
        if (k < 0 && errno == EINTR)
            continue;
        bOk = k > 0;
        n += k > 0 ? k : 0;
    }
    bOk = ::fsync(fd) == 0 && bOk;
    bOk = ::close(fd) == 0 && bOk;
    if (!bOk)
        ::unlink(QFile::encodeName(sPath).constData());
    return bOk;
}
} // namespace

QStringList QDbView::keepUnsavedTextsForRecovery(const QString& sOtherFolder)
{
    QStringList vKept;
    if (!m_pDb)
        return vKept;
    const QString sStamp = _CClock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // A long title or file name must not make the name longer than a file name may be.
    constexpr int kMaxTitleInName = 64;
    const QString sDbName = QFileInfo(dbFile()).completeBaseName().left(kMaxTitleInName);
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = editorOf(nKind);
        if (!p || !p->isDirty() || p->docFile().isEmpty())
            continue;
        // The text the damage box offers to keep in a file of its own.
        const _CDocumentText x = documentTextOf(*p);
        QByteArray xBytes = x.bHtml ? QByteArray("\xEF\xBB\xBF", 3) : QByteArray();
        xBytes += x.sText.toUtf8();
        QString sKept;
        for (const QString& sFolder : {QFileInfo(dbFile()).absolutePath(), sOtherFolder}) {
            for (int n = 1; sKept.isEmpty() && !sFolder.isEmpty() && n <= 20; ++n) {
                const QString sPath = QStringLiteral("%1/%2.%3.recovered-%4%5%6")
                                          .arg(sFolder, sDbName, x.sName.left(kMaxTitleInName), sStamp,
                                               n > 1 ? QStringLiteral("-%1").arg(n) : QString(), x.sExt);
                if (writeNewFileLike(sPath, xBytes, dbFile()))
                    sKept = sPath;
                else if (errno != EEXIST)
                    break;
            }
            if (!sKept.isEmpty())
                break;
        }
        if (sKept.isEmpty()) {
            qCritical().noquote() << "Unsaved text not kept:" << p->docFile() << "in" << dbFile();
            continue;
        }
        qWarning().noquote() << "Unsaved text kept for recovery:" << dbFile() << p->docFile() << "-->"
                             << sKept;
        vKept << sKept;
    }
    return vKept;
}

void QDbView::tellIndexNotSaved()
{
    if (!m_pDb || !m_pDb->takeIndexSaveNotice())
        return;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.IndexNotSaved"),
                              QStringLiteral("The search index could not be saved; searches may miss recent "
                                             "changes. To bring it up to date, choose File - Maintenance - "
                                             "Update search index.")));
    xBox.m_vMsgLines << m_pDb->makeIndexFileName();
    if (!m_pDb->indexSaveError().isEmpty())
        xBox.m_vMsgLines << m_pDb->indexSaveError();
    xBox.warning();
}

void QDbView::tellDamagedEntry(const QString& sPath)
{
    if (!m_pDb || !m_pDb->takeDamagedEntryNotice())
        return;
    QMsgBox xBox(g_xOpt.msgOf(
        QStringLiteral("Prompt.Warn.DbEntryUnreadable"),
        QStringLiteral("The database is damaged: the stored data of a note or attachment cannot be read, so "
                       "it is shown empty. It is not written over unless you change it; back up the "
                       "database or copy its items into another database.")));
    const QString sTitle = m_pDb->getHint(_CLocalFile::dirOf(sPath));
    xBox.m_vMsgLines << m_sDbFile << QString()
                     << (sTitle.isEmpty() ? sPath : QStringLiteral("%1 (%2)").arg(sTitle, sPath));
    xBox.warning();
}

bool QDbView::saveExternalChanges()
{
    if (m_pDb)
        (void)m_pDb->saveExternalChanges();
    return true;
}
