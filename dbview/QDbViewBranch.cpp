// Copying branches of items between the view's database and another database file that is
// opened only for the copy.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "model/OpenFailure.h"
#include "model/QsfEntryEx.h"
#include "panes/QDbOutlineView.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QDlgGetPasswd.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

#include <QDebug>

#include <exception>
#include <functional>

namespace {
// Without a main window nothing counts as busy. Import and export both refuse to start while this
// is true.
bool mainWndBusy()
{
    return QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->isBusy();
}

// Opens the other database of a copy; asks for the password after a wrong (or missing)
// one. Null after the failure box.
_CDbItem* openOtherDb(QWidget* pParent, const QString& sPath, bool bReadonly)
{
    int nErr = -1;
    _CDbItem* pDb = g_vDbItems.open(sPath, bReadonly, 0, QString(), nErr);
    // Only -20 leads to the password dialog, and it is shown once; a second failure goes on to the
    // message box.
    if (!pDb && nErr == -20) {
        QDlgGetPasswd xDlg(pParent, sPath);
        if (xDlg.exec() == QDialog::Accepted && !xDlg.m_bCancelled) {
            nErr = -1;
            pDb = g_vDbItems.open(sPath, bReadonly, 0, xDlg.m_sPasswd, nErr);
        }
        // A second attempt that fails without setting a code would leave -1, so it is reported as
        // -20 again. A cancelled dialog leaves -20 untouched and ends in the same message.
        if (!pDb && nErr == -1)
            nErr = -20;
    }
    if (pDb)
        return pDb;
    const _COpenFailure xFailure = _COpenFailure::of(nErr);
    QMsgBox xBox(xFailure.sMsg);
    xBox.m_vMsgLines << sPath;
    if (!xFailure.sInfo.isEmpty())
        xBox.m_vMsgLines << QString() << xFailure.sInfo;
    xBox.critical();
    return nullptr;
}

// Runs the copy into xDst; false when it threw, Esc included, logged under sLabel with the
// reason and the number of items copied before it stopped.
bool runCopy(const char* pszLabel, const _CDbItem& xDst, const std::function<void()>& fnCopy)
{
    // Taken before the copy, because the number of copied items is worked out as a difference: 120
    // folders before and 135 at the time of the exception are logged as 15.
    const qint64 nFoldersBefore = xDst.getStatInfo(QStringLiteral("nCountOfFolders"), 0);
    QString sWhy;
    // Exceptions of different types are turned into one text here, so that none passes the
    // caller's clean-up, which must still close the other database.
    try {
        fnCopy();
        return true;
    } catch (const char* psz) {
        sWhy = QString::fromUtf8(psz);
    } catch (const std::exception& e) {
        sWhy = QString::fromUtf8(e.what());
    } catch (const QString& s) {
        sWhy = s;
    } catch (...) {
        sWhy = QStringLiteral("Unknown fatal error");
    }
    const qint64 nCopied = xDst.getStatInfo(QStringLiteral("nCountOfFolders"), 0) - nFoldersBefore;
    qCritical().noquote() << pszLabel << sWhy << _CNamedVar<qint64>("nItemsCopied", nCopied);
    return false;
}
} // namespace

// Copies a branch, or just its children, from a database file into this one and then selects a
// folder at the destination. A source that is already open is refused, because the clean-up
// removes every entry with that path and would take away one opened elsewhere.
bool QDbView::importKvxFile(const QString& sDbSrc, const QString& sPathSrc, bool bChildren, bool bAsSub)
{
    if (!m_pDb || isReadonly() || mainWndBusy() || sDbSrc.isEmpty() || sPathSrc.isEmpty() ||
        g_vDbItems.indexOf(sDbSrc) >= 0)
        return false;
    _CDbItem* pSrc = openOtherDb(this, sDbSrc, true);
    if (!pSrc)
        return false;
    // With bAsSub the copy goes below the current item, otherwise next to it. If "/a/b" is
    // current, the destination is "/a/b/" in the first case and "/a/" in the second; with no
    // current item it is the data root. The slash is stripped and added again so that there is
    // exactly one.
    QString sDst = curInfoItem();
    if (!bAsSub && !sDst.isEmpty())
        sDst = _CLocalFile::parentOf(sDst);
    sDst = sDst.isEmpty() ? _CDbLayout::sDataRoot
                          : _CLocalFile::eliminateTrailingSlashes(sDst) + QLatin1Char('/');
    bool bOk = false;
    {
        _CProgressIndicator xProgress(QStringLiteral("Import branch"), 0);
        bOk = runCopy("importKvxFile:", *m_pDb, [&] {
            if (bChildren)
                _CDbItem::copyQsfChildren(*pSrc, *m_pDb, sPathSrc, sDst, false, xProgress);
            else
                _CDbItem::copyQsfBranch(*pSrc, *m_pDb, sPathSrc, sDst, false, xProgress);
        });
    }
    // Runs after a failed copy as well, and before the view is updated. pSrc must not be used from
    // here on.
    while (g_vDbItems.indexOf(sDbSrc) >= 0)
        (void)g_vDbItems.remove(g_vDbItems.at(g_vDbItems.indexOf(sDbSrc)));
    if (!bOk)
        return false;
    if (m_pOutlineView)
        m_pOutlineView->ensureChildItems(sDst, true);
    // The destination is listed again after the copy, and the last folder in that list becomes the
    // current item.
    std::vector<_CQsfEntryEx> vFolders;
    m_pDb->listFolders(sDst, vFolders, false);
    if (!vFolders.empty())
        (void)setCurInfoItem(_CLocalFile::concatenate(sDst, vFolders.back().sName), QString(), true);
    return true;
}

// Copies the items selected in the outline to sPathDst in another database file. As with the
// import, a file that is already open is refused, since the clean-up removes all entries with its
// path.
bool QDbView::exportKvxFile(const QString& sDbDst, const QString& sPathDst)
{
    if (!m_pDb || sDbDst.isEmpty() || sPathDst.isEmpty() || mainWndBusy() || g_vDbItems.indexOf(sDbDst) >= 0)
        return false;
    _CDbItem* pDst = openOtherDb(this, sDbDst, false);
    if (!pDst)
        return false;
    // The selection is read once before the copy starts. If it is empty, the loop copies nothing
    // and the result is that of the commit.
    QStringList vPaths;
    if (m_pOutlineView)
        (void)m_pOutlineView->selectedInfoItems(vPaths);
    bool bOk = false;
    {
        _CProgressIndicator xProgress(QStringLiteral("Export branch"), 0);
        bOk = runCopy("exportKvxFile:", *pDst, [&] {
            for (const QString& sPath : vPaths)
                _CDbItem::copyQsfBranch(*m_pDb, *pDst, sPath, sPathDst, false, xProgress);
        });
    }
    // A copy cut short is not committed: the destination keeps the state it had.
    if (bOk) {
        // The commit has to come before the removal below, which ends the use of pDst. A failed
        // commit makes the whole export return false.
        int nErr = 0;
        bOk = pDst->commitChanges(nErr);
        if (!bOk)
            qCritical() << "exportKvxFile:" << sDbDst << "commit failed" << nErr;
    }
    while (g_vDbItems.indexOf(sDbDst) >= 0)
        (void)g_vDbItems.remove(g_vDbItems.at(g_vDbItems.indexOf(sDbDst)));
    return bOk;
}
