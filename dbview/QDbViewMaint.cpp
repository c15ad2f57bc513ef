// Database maintenance from the view: backups (the storage's own byte copy), the index
// file, the recycle bin and compacting the container.
#include "dbview/QDbView.h"

#include "core/Clock.h"
#include "core/FileSizeScale.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "dbview/DbViewEvents_p.h"
#include "dialogs/QDlgBackupDb.h"
#include "dialogs/QDlgUndelete.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>

namespace {
// sEmpty is passed through to the formatter; clearIndexData is the one caller that supplies a text
// of its own.
QString sizeText(qint64 n, const QString& sEmpty = QString())
{
    return _CFileSizeScale(n, sEmpty)._format();
}

// A setting switched to a value for the life of the guard.
template <typename T> class _CSettingScope
{
public:
    _CSettingScope(T& x, T v) : m_x(x), m_vOld(x) { m_x = v; }
    // The destructor restores the value on each way out, early returns included. The guard holds a
    // reference, so the setting must outlive it.
    ~_CSettingScope() { m_x = m_vOld; }
    // A copy would write the old value back a second time, possibly while the first guard is still
    // meant to hold.
    _CSettingScope(const _CSettingScope&) = delete;
    _CSettingScope& operator=(const _CSettingScope&) = delete;

private:
    T& m_x;
    T m_vOld;
};

// Drops what stepIt returns, so announcing a step cannot stop an operation. The long database
// calls receive the indicator itself.
void step(_CProgressIndicator& x, const QString& sText)
{
    (void)x.stepIt(sText, false);
}
} // namespace

// ---- backups ----

bool QDbView::refuseWhenLocked() const
{
    // Test and message in one: true means that the user has been told, and the caller has only to
    // return. It belongs directly before work that would change the database, since asking shows a
    // box.
    if (!isReadonly())
        return false;
    QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.CommitOnLocked"),
                         QStringLiteral("The database is locked as readonly; its changes cannot be saved.")))
        .warning();
    return true;
}

QString QDbView::dbFileLine() const
{
    // The size is read from disk at each call. A line built after a purge or an optimization
    // therefore shows the new size and can be compared with the one in the confirmation.
    return dbFile() + QStringLiteral(" [") + sizeText(QFileInfo(dbFile()).size()) + QStringLiteral("]");
}

// Writes a copy to a file the user names. The lock is not tested here, and pending changes are not
// committed first, so the copy is of what dumpStorage finds in the storage.
void QDbView::backupDbManually()
{
    if (!m_pDb)
        return;
    QDlgBackupDb xDlg(QMainWndBase::s_pMainWnd, m_pDb);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    const QString sBackup = xDlg.backupFn();
    // An existing file needs consent but no folder test, since its folder must exist. A new file
    // needs no consent, but its folder is checked, and an empty folder name counts as missing.
    if (QFileInfo(sBackup).isFile()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OverwriteFile"),
                                  QStringLiteral("File already exists; Overwrite it?")));
        xBox.m_vMsgLines << sBackup;
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    } else {
        const QString sFolder = _CLocalFile::eliminateTrailingSlashes(_CLocalFile::dirOf(sBackup));
        if (sFolder.isEmpty() || !QFileInfo(sFolder).isDir()) {
            QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DirNotExisting"),
                                      QStringLiteral("Directory does not exist.")));
            xBox.m_vMsgLines << sFolder;
            xBox.critical();
            return;
        }
    }
    // Created after the questions, so the wait cursor does not cover a box that expects an answer.
    _CWaitCursor xWait;
    _CProgressIndicator xProgress(QStringLiteral("Backup database"), 0);
    // The result is the number of bytes written, shown below as the size of the copy; anything
    // under 1 is a failure.
    const qint64 n = m_pDb->dumpStorage(sBackup);
    if (n < 1) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbBackup"),
                                  QStringLiteral("Failed to create backup for the database.")));
        xBox.m_vMsgLines << dbFile();
        xBox.critical();
        return;
    }
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Info.DbBackupDone"),
                              QStringLiteral("Successfully created backup for the database.")));
    xBox.m_vMsgLines << dbFile() + QStringLiteral(" [ ") + sizeText(QFileInfo(dbFile()).size()) +
                            QStringLiteral(" ]")
                     << QStringLiteral("-> ") + sBackup + QStringLiteral(" [ ") + sizeText(n) +
                            QStringLiteral(" ]");
    (void)xBox.info();
}

// Folds the three results into two: false covers a skipped backup as well as a failed one. Code
// that must tell them apart calls autoBackup, as the maintenance methods here do.
bool QDbView::autoBackupDb()
{
    return autoBackup() == BackupWritten;
}

// Failed means that there is no database, that the custom folder is missing or that nothing was
// written. Skipped means that today's copy exists or that the user said No. The maintenance
// methods stop on Failed and carry on after Skipped.
QDbView::_TBackupResult QDbView::autoBackup()
{
    if (!m_pDb)
        return BackupFailed;
    const QString sCustom = g_xOpt.m_sBackupCustomPath;
    // An empty custom path is valid and goes on to makeBackupFn. A path that is set but missing is
    // a failure, so it also holds up maintenance that asks for a backup first.
    if (!sCustom.isEmpty() && !QFileInfo(sCustom).isDir()) {
        QMsgBox xBox(g_xOpt.msgOf(
            QStringLiteral("Prompt.Warn.BakDirNotExisting"),
            QStringLiteral("The custom backup folder does not exist; You'll need to re-configure "
                           "it to enable Auto-backup.")));
        xBox.m_vMsgLines << sCustom;
        xBox.warning();
        return BackupFailed;
    }
    const QString sBackup = _CDbTableOps::makeBackupFn(*m_pDb, sCustom, g_xOpt.m_bBackupInsertDateStamp,
                                                       g_xOpt.m_bBackupKeepKvxExt);
    const QFileInfo xOld(sBackup);
    // Compares calendar dates, not a span of 24 hours. A copy from 23:50 yesterday is due again at
    // 00:10, while one from 00:10 today is enough until midnight. Only a file with exactly the
    // name just made counts.
    if (g_xOpt.m_bBackupOnceADay && xOld.isFile() && xOld.lastModified().date() == _CClock::currentDate())
        return BackupSkipped;
    _CWaitCursor xWait;
    _CProgressIndicator xProgress(QStringLiteral("Auto-backup"), 0);
    const QString sDbLine =
        dbFile() + QStringLiteral(" [") + sizeText(QFileInfo(dbFile()).size()) + QStringLiteral("]");
    if (g_xOpt.m_bAppPromptOnDbBackup) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.AutoBackup"),
                                  QStringLiteral("Auto-backup scheduled for the database; Perform it now?")));
        xBox.m_vMsgLines << sDbLine << QStringLiteral("-> ") + sBackup;
        xBox.withoutCancel();
        xBox.defaultToYes();
        // A No is the user's decision and not an error, so a purge or an optimization that asked
        // for the backup goes on without one.
        if (!QMsgBox::isYes(xBox.confirm()))
            return BackupSkipped;
    }
    const qint64 n = m_pDb->dumpStorage(sBackup);
    // A copy without a byte holds nothing of the database: a failure, not a backup.
    if (n < 1) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.AutoBackup"),
                                  QStringLiteral("Failed to perform auto-backup for the database.")));
        xBox.m_vMsgLines << dbFile() + QStringLiteral(" [ ") + sizeText(QFileInfo(dbFile()).size()) +
                                QStringLiteral(" ]")
                         << QStringLiteral("-> ") + sBackup;
        xBox.warning();
        return BackupFailed;
    }
    // Success is only logged, with no box, as this also runs in the middle of other operations.
    qInfo() << "Auto-backup:" << sBackup << _CNamedVar<QString>("nSize", sizeText(n));
    return BackupWritten;
}

// ---- index ----

void QDbView::updateIndexData()
{
    if (!m_pDb)
        return;
    {
        // Indexing on save is switched off for this commit, which could otherwise build the index
        // just before indexDb does so below. The block restores the setting before the question
        // appears.
        _CSettingScope<bool> xNoIndex(g_xOpt.m_bIndexAutoExecOnSave, false);
        (void)commitChanges();
    }
    // Asked after the commit: a No skips the indexing, but the changes have been committed by
    // then.
    if (g_xOpt.m_bAppPromptOnDbMaintenance) {
        const QString sIndex = m_pDb->makeIndexFileName();
        QString sLine = sIndex;
        const QFileInfo x(sIndex);
        // The size is added only for an index file that exists and has content; otherwise the line
        // holds just its name.
        if (x.isFile() && x.size() > 0)
            sLine += QStringLiteral(" (%1)").arg(sizeText(x.size()));
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.UpdateIndexes"),
                                  QStringLiteral("Updating index data for fast searching; Proceed?")));
        xBox.m_vMsgLines << sLine;
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    m_pDb->indexDb();
    tellIndexNotSaved();
    if (m_pOverviewList)
        m_pOverviewList->loadOverview();
}

// Deletes the index file on request. A missing file is reported before any question, so the user
// is not asked to confirm a deletion with nothing to delete.
void QDbView::clearIndexData()
{
    if (!m_pDb)
        return;
    const QString sIndex = m_pDb->makeIndexFileName();
    const QFileInfo x(sIndex);
    if (!x.isFile()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.IndexesNotFound"),
                                  QStringLiteral("The index data file not found.")));
        xBox.m_vMsgLines << sIndex;
        xBox.warning();
        return;
    }
    if (g_xOpt.m_bAppPromptOnDbMaintenance) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.PurgeIndexes"),
                                  QStringLiteral("Deleting the existing index data file; Proceed?")));
        xBox.m_vMsgLines << sIndex + QStringLiteral(" [") + sizeText(x.size(), QStringLiteral("-- Byte")) +
                                QStringLiteral("]")
                         << QString()
                         << g_xOpt.msgOf(
                                QStringLiteral("Prompt.Info.PurgeIndexes"),
                                QStringLiteral("Note that you may want to rebuild index data in order for "
                                               "fast-search to function."));
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    (void)m_pDb->clearIndex();
    // Done whatever clearIndex returned, so the overview is loaded anew in either case.
    if (m_pOverviewList)
        m_pOverviewList->loadOverview();
}

// ---- recycle bin and optimization ----

void QDbView::undeleteItems()
{
    // Opens the bin's browser, then rebuilds the panes around what was restored. A locked database
    // is refused before the browser opens.
    if (!m_pDb || refuseWhenLocked())
        return;
    // The browser shows its trees in the plain look.
    _CTempValueChange<_CTreeViewDispAttr> xOutlineLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
    _CTempValueChange<_CTreeViewDispAttr> xAttachLook(&g_xOpt.m_xRelationAttachment, _CTreeViewDispAttr());
    // Taken before the browser opens, both to start it there and to select the same item again
    // once the outline has been rebuilt.
    const QString sCur = curInfoItem();
    QStringList vFolders;
    bool bRestored = false;
    {
        QDlgUndelete xDlg(QMainWndBase::s_pMainWnd, m_pDb, sCur);
        (void)xDlg.exec();
        // The lists are read while the dialog exists, and its result code is ignored. Either
        // folders or files alone are enough to go on with the refresh.
        vFolders = xDlg.undeletedFolders();
        bRestored = !vFolders.isEmpty() || !xDlg.undeletedFiles().isEmpty();
    }
    // Whatever closed the browser, what it put back is shown.
    if (!bRestored)
        return;
    if (m_pOutlineView) {
        // It is the parent whose children are loaded again, as the restored folder has no row yet
        // to refresh. If only files came back the loop does nothing, and the reload of the
        // attachments below shows them.
        for (const QString& sFolder : vFolders)
            m_pOutlineView->ensureChildItems(_CLocalFile::parentOf(sFolder), false);
    }
    if (m_pRelationList) {
        m_pRelationList->reloadAttachments(g_xOpt.m_bAppTweakRevealDefNoteFn);
        m_pRelationList->autoResizeColumns();
    }
    // What the restored items kept in the bin (labels, dates, threads) is in the tables again.
    m_pEvents->refreshItemRefPanes();
    // Comes after the trees and lists have been reloaded, so the selection is set on rows that are
    // up to date.
    if (!sCur.isEmpty() && m_pOutlineView)
        (void)m_pOutlineView->setCurItem(m_pOutlineView->itemOf(sCur, true), true);
    showRelationPane(true);
}

// Runs in a strict order: the question, the backup, a commit, the purge, another commit, and then
// an offer to optimize. Nothing is purged until the first three have passed.
void QDbView::emptyRecycleBin()
{
    if (!m_pDb || refuseWhenLocked())
        return;
    if (g_xOpt.m_bAppPromptOnDbMaintenance) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.PurgeTrash"),
                         QStringLiteral("Permanently deleting all trashed entries from within the database; "
                                        "Are you sure?")));
        xBox.m_vMsgLines << dbFileLine() << QString()
                         << g_xOpt.msgOf(
                                QStringLiteral("Prompt.Info.PurgeTrash"),
                                QStringLiteral("Note that this operation will also delete all existing "
                                               "history revisions."));
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    // A backup that was due but could not be written stops the purge.
    if (g_xOpt.m_bBackupOnDbMaintenance && autoBackup() == BackupFailed)
        return;
    // Declared outside the block so that the answer survives it. The wait cursor and progress
    // indicator end with the block, before optimizeForSize creates its own.
    bool bOptimize = false;
    {
        _CWaitCursor xWait;
        _CProgressIndicator xProgress(QStringLiteral("Empty recycle bin"), 0);
        step(xProgress, QStringLiteral("Commit changes"));
        // Pending changes must be stored before entries are deleted for good; if that fails, the
        // method leaves with the bin untouched.
        if (!commitChanges())
            return;
        step(xProgress, QStringLiteral("Purge trash"));
        const int n = m_pDb->emptyRecycleBin(&xProgress);
        if (n < 1) {
            step(xProgress, QStringLiteral("Done"));
            (void)QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Info.NoTrash"),
                                       QStringLiteral("No trashed entries found.")))
                .info();
            return;
        }
        step(xProgress, QStringLiteral("Commit changes"));
        (void)commitChanges();
        step(xProgress, QStringLiteral("Done"));
        // %nDone% is filled in after the message is looked up, so a replaced text can place the
        // number where it likes. With n at 12 the default reads "Total 12 item(s) have been ...".
        QMsgBox xBox(
            g_xOpt
                .msgOf(QStringLiteral("Prompt.Info.PurgeTrashDone"),
                       QStringLiteral("Total %nDone% item(s) have been permanently deleted from within the "
                                      "database."))
                .replace(QStringLiteral("%nDone%"), QString::number(n)));
        xBox.m_vMsgLines
            << dbFileLine() << QString()
            << g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.AutoOptimize"),
                            QStringLiteral("Do you also wish to perform an optimization for file size now?"));
        bOptimize = QMsgBox::isYes(xBox.confirm());
    }
    if (bOptimize) {
        // The user has just agreed in the box above, and the backup was dealt with before the
        // purge. Both settings are off for this call only; with the second left on, a further
        // backup would be attempted, now of the purged database.
        _CSettingScope<bool> xNoPrompt(g_xOpt.m_bAppPromptOnDbMaintenance, false);
        _CSettingScope<bool> xNoBackup(g_xOpt.m_bBackupOnDbMaintenance, false);
        optimizeForSize();
    }
}

// Compacts the container. It can be called directly or from emptyRecycleBin, which turns off the
// question and the backup through the same two settings tested here.
void QDbView::optimizeForSize()
{
    if (!m_pDb || refuseWhenLocked())
        return;
    if (g_xOpt.m_bAppPromptOnDbMaintenance) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OptimizeForSize"),
                                  QStringLiteral("Optimizing the database storage for file size; Proceed?")));
        xBox.m_vMsgLines
            << dbFileLine() << QString()
            << g_xOpt.msgOf(
                   QStringLiteral("Prompt.Info.OptimizeForSize"),
                   QStringLiteral("Note that if any problems encountered during the process, you'd need to "
                                  "recover the database from backup. So it's highly recommended to create a "
                                  "backup by selecting the [File - Maintenance - Create backup] menu item "
                                  "before this operation; Or simply enable the Auto-backup option."));
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    // A backup that was skipped lets the work go on; only one that failed stops it.
    if (g_xOpt.m_bBackupOnDbMaintenance && autoBackup() == BackupFailed)
        return;
    _CWaitCursor xWait;
    _CProgressIndicator xProgress(QStringLiteral("Optimize for size"), 0);
    step(xProgress, QStringLiteral("Commit changes"));
    // The changes must be committed before the storage is reorganised. If they cannot be, the
    // method ends here without calling optimizeForSize on the database.
    if (!commitChanges())
        return;
    step(xProgress, QStringLiteral("Seek fragments"));
    const int nRet = m_pDb->optimizeForSize(&xProgress);
    step(xProgress, QStringLiteral("Commit changes"));
    (void)commitChanges();
    step(xProgress, QStringLiteral("Done"));
    // Only a negative result is a failure, so a 0 is reported as success.
    if (nRet >= 0) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Info.OptimizeForSizeDone"),
                                  QStringLiteral("Successfully optimized the database for size.")));
        // Read anew here, so the box gives the file size after the work, against the one shown in
        // the confirmation.
        xBox.m_vMsgLines << dbFileLine();
        (void)xBox.info();
    } else {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.OptimizeForSize"),
                                  QStringLiteral("Failed to optimize the database for size.")));
        xBox.m_vMsgLines << dbFileLine();
        xBox.warning();
    }
    // Reached after success and failure alike, so the overview does not keep figures from before
    // the run.
    if (m_pOverviewList)
        m_pOverviewList->loadOverview();
}
