// The database password and the view's read-only lock.
#include "dbview/QDbView.h"

#include "dialogs/QDlgSetPasswd.h"
#include "editors/EditInterface.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

namespace {
// Shows a message with the database path below it, for the refusal and for the outcome in
// setPasswd.
void infoWithDbPath(const QString& sMsg, const QString& sDbFile)
{
    QMsgBox xBox(sMsg);
    xBox.m_vMsgLines << sDbFile;
    (void)xBox.info();
}
} // namespace

// Sets a first password only. A digest other than 0 means that one exists already, and the user is
// sent to the replicate command instead.
void QDbView::setPasswd()
{
    if (!m_pDb)
        return;
    if (m_pDb && m_pDb->defaultAuthDigest() != 0) {
        infoWithDbPath(
            g_xOpt.msgOf(
                QStringLiteral("Prompt.Info.ChgDbPasswdForQsf5"),
                QStringLiteral("The database is already password protected. In order to change or "
                               "remove the password, please try to replicate the database by "
                               "selecting [File - Maintenance - Replicate database ...] menu item.")),
            dbFile());
        return;
    }
    // Comes after the digest test, so a locked database that has a password gets the message about
    // replicating and not the one about the lock.
    if (refuseWhenLocked())
        return;
    QDlgSetPasswd xDlg(QMainWndBase::s_pMainWnd);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    QString sMsg;
    if (m_pDb->setDbPasswd(xDlg.passwd())) {
        sMsg = g_xOpt.msgOf(QStringLiteral("Prompt.Info.SetDbPasswdDone"),
                            QStringLiteral("Successfully set the database password."));
        if (m_pOverviewList)
            m_pOverviewList->loadOverview();
    } else {
        sMsg = g_xOpt.msgOf(QStringLiteral("Prompt.Failure.ChgDbPasswd"),
                            QStringLiteral("Failed to change the database password."));
    }
    infoWithDbPath(sMsg, dbFile());
}

// Switches between locked and unlocked. All tests come before the flag changes, so a refused call
// leaves the flag, the panes and the editors as they were.
void QDbView::lockDb()
{
    // A database that cannot be written has nothing to lock or unlock (unlocking one found
    // damaged would make its panes and editors take edits again).
    if (m_pDb && m_pDb->isStorageReadonly())
        return;
    // Asked only on the way into the lock. Unsaved edits would otherwise sit in editors that have
    // just been made read-only.
    if (!m_bLockedReadonly && isDirty()) {
        QMsgBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.LockOnModified"),
                         QStringLiteral("Please be sure to save all changes before locking the database as "
                                        "readonly.")))
            .warning();
        return;
    }
    m_bLockedReadonly = !m_bLockedReadonly;
    const bool bLock = m_bLockedReadonly;
    setPanesEditable(!bLock);
    // Every editor goes read-only, so that no locked edit can be written; on unlock each
    // returns to the mode it had, while it still shows the same document.
    if (bLock)
        holdEditorsReadonly();
    else
        giveEditorsTheirModes();
    (void)QMsgBox(bLock
                      ? g_xOpt.msgOf(QStringLiteral("Prompt.Info.DbLocked"),
                                     QStringLiteral("The current database has been locked as readonly"))
                      : g_xOpt.msgOf(QStringLiteral("Prompt.Info.DbUnlocked"),
                                     QStringLiteral("The current database has been unlocked for read/write")))
        .info();
}

// Reaches only the panes that exist at the time of the call; it is used for both directions of the
// lock.
void QDbView::setPanesEditable(bool bEditable)
{
    if (m_pOutlineView)
        m_pOutlineView->m_bEditable = bEditable;
    if (m_pLabelView)
        m_pLabelView->m_bEditable = bEditable;
    if (m_pSavedSearchesList)
        m_pSavedSearchesList->m_bEditable = bEditable;
    if (m_pRelationList)
        m_pRelationList->m_bEditable = bEditable;
}

// Notes each editor's document and mode, then makes it read-only. The kinds 1 to 3 use the slots 0
// to 2 of m_vModeBeforeLock.
void QDbView::holdEditorsReadonly()
{
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = editorOf(nKind);
        if (!p)
            continue;
        _CEditorModeBeforeLock& x = m_vModeBeforeLock[nKind - 1];
        // Only the first call records the mode. A second one would find the editor read-only from
        // the first, save that as its own mode, and an unlock would then leave an editable
        // document read-only.
        if (!x.bKept) {
            x.sDocFile = p->docFile();
            x.bReadonly = p->isReadonly();
            x.bKept = true;
        }
        p->setReadonly(true);
    }
}

// The counterpart of holdEditorsReadonly, and it empties the slots that method fills.
void QDbView::giveEditorsTheirModes()
{
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = editorOf(nKind);
        _CEditorModeBeforeLock& x = m_vModeBeforeLock[nKind - 1];
        // The path must match because the kept mode belongs to a document, not to the editor. If
        // the editor has moved on to another document, its present mode is left alone.
        if (p && x.bKept && x.sDocFile == p->docFile())
            p->setReadonly(x.bReadonly);
        // Cleared even if nothing was given back, so that the next lock records the modes afresh.
        x = _CEditorModeBeforeLock();
    }
}
