// The main window's side of plug-ins: the catalogue's actions and their enabled state,
// runs by code or id (the runtime in plugins/ does the work), the paste argument, and the
// capture plug-in run when the browser's capture host drops a page into the capture folder.
#include "app/QMainWnd.h"

#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"
#include "widgets/QLockScreen.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QKeySequence>
#include <QMimeData>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A capture host writes several entries per drop (message, marker, rename); the folder's
// change signals within this span make one run.
constexpr int kCaptureSettleMs = 300;
// While a capture has to wait (busy, locked, another run, a drop under way), it is tried
// again this often.
constexpr int kCaptureRetryMs = 500;

// The capture host's lock on the capture folder, held while the capture plug-in reads it: a
// host holds it from before it makes a message file until its ready marker is in place, so
// a run never meets half a drop (a message whose marker is still to come, or one still
// being written), and a host that starts a drop during the run waits for its end.
class _CCaptureFolderLock
{
public:
    explicit _CCaptureFolderLock(const QString& sDir)
        : m_fd(::open(QFile::encodeName(sDir).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        int nRet = -1;
        while (m_fd >= 0 && (nRet = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        m_bBusy = m_fd >= 0 && nRet != 0 && errno == EWOULDBLOCK;
    }
    ~_CCaptureFolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // and the lock with it
    }
    _CCaptureFolderLock(const _CCaptureFolderLock&) = delete;
    _CCaptureFolderLock& operator=(const _CCaptureFolderLock&) = delete;

    // A capture host is dropping a page into the folder just now.
    bool busy() const { return m_bBusy; }

private:
    int m_fd;
    bool m_bBusy = false;
};

// What the capture folder holds: each entry's name, file number, size and time of change. A
// drop always makes a message file and puts a new marker in place, so a folder that holds
// the same as when a run ended has had no drop since.
QByteArray captureFolderState(const QString& sDir)
{
    QByteArray x;
    const QStringList vNames =
        QDir(sDir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sName : vNames) {
        struct stat xSt = {};
        const QByteArray xName = QFile::encodeName(sName);
        if (::lstat(QFile::encodeName(sDir + QLatin1Char('/') + sName).constData(), &xSt) != 0)
            continue;
        x += xName + '\0' + QByteArray::number(qulonglong(xSt.st_ino)) + ' ' +
             QByteArray::number(qlonglong(xSt.st_size)) + ' ' +
             QByteArray::number(qlonglong(xSt.st_mtim.tv_sec)) + '.' +
             QByteArray::number(qlonglong(xSt.st_mtim.tv_nsec)) + '\n';
    }
    return x;
}
} // namespace

void QMainWnd::createPluginActions()
{
    for (size_t i = 0; i < _CPluginItems::s_vItems.size(); ++i) {
        _CPluginItem& x = _CPluginItems::s_vItems[i];
        if (x.m_pAction || x.m_vCategories.isEmpty())
            continue;
        // A language file may translate a plug-in's caption and hint under its id.
        const QString sCaption = g_xOpt.capOf(x.m_sID, x.m_sCaption);
        const QString sHint = g_xOpt.hintOf(x.m_sID, x.m_sHint) + QStringLiteral(" (Plugin)");
        QAction* p = g_xOpt.createActionSimply(x.m_sID, sCaption, sHint, this, true);
        if (p->shortcut().isEmpty() && !x.m_sShortcutKey.isEmpty())
            p->setShortcut(QKeySequence(x.m_sShortcutKey, QKeySequence::NativeText));
        p->setData(qlonglong(i));
        connect(p, &QAction::triggered, this, &QMainWnd::onEvaluatePluginScript);
        x.m_pAction = p;
    }
}

void QMainWnd::releasePluginActions()
{
    // The actions die with this window; a later window loads the catalogue afresh.
    _CPluginItems::s_vItems.clear();
}

void QMainWnd::onEvaluatePluginScript()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    bool bOk = false;
    const int iIndex = pAction->data().toInt(&bOk);
    _CPluginRun::evaluatePluginByIndex(bOk ? iIndex : 0);
}

void QMainWnd::onUI_UpdateStateForPlugins()
{
    QStringList vStatus;
    if (!isLockScreenVisible())
        getRunTimeStatus(vStatus);
    _CPluginItems::s_vItems._setEnabled(vStatus);
}

bool QMainWnd::runPluginScriptCode(QJSEngine& xEngine, const QString& sCode, const QJSValue& xArg,
                                   bool bQuiet, const _CPluginItem* pItem)
{
    return _CPluginRun::runPluginScriptCode(xEngine, sCode, xArg, bQuiet, pItem);
}

bool QMainWnd::runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& xArg, bool bQuiet)
{
    return _CPluginRun::runPluginScriptByID(xEngine, sID, xArg, bQuiet);
}

bool QMainWnd::runPluginScriptByID(const QString& sID, const QJSValue& xArg, bool bQuiet)
{
    return _CPluginRun::runPluginScriptByID(sID, xArg, bQuiet);
}

bool QMainWnd::pasteMimeData(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData)
{
    return _CPluginRun::pasteMimeData(xEngine, xArg, pData);
}

bool QMainWnd::pasteMimeData(const QMimeData* pData)
{
    QJSEngine xEngine;
    return pasteMimeData(xEngine, QJSValue(), pData);
}

QString QMainWnd::curInfoItemOfView(int iPos) const
{
    const QDbView* p = dbView(iPos);
    return p ? p->curInfoItem() : QString();
}

// ---- the capture folder ----

bool QMainWnd::isPrivateFolder(const QString& sDir)
{
    struct stat xSt = {};
    const QByteArray xPath = QFile::encodeName(sDir);
    return !sDir.isEmpty() && ::lstat(xPath.constData(), &xSt) == 0 && S_ISDIR(xSt.st_mode) &&
           xSt.st_uid == ::getuid() && !(xSt.st_mode & (S_IWGRP | S_IWOTH));
}

bool QMainWnd::hasWaitingCaptures(const QString& sDir)
{
    static const QStringList s_vPatterns{QStringLiteral("__kestrow_clipnest_chrome_*.json"),
                                         QStringLiteral("__kestrow_clipnest.ready")};
    return !sDir.isEmpty() && !QDir(sDir).entryList(s_vPatterns, QDir::Files).isEmpty();
}

void QMainWnd::onClipnestRequest(const QString& sDir)
{
    // What lands in the folder comes from another program: only a folder of the user's own
    // that nobody else may write to leads to a run.
    if (!isPrivateFolder(sDir)) {
        qWarning().noquote() << "Clipnest:" << sDir
                             << "(Ignored: a link, another user's or writable by others)";
        return;
    }
    if (!m_vPendingCaptures.contains(sDir))
        m_vPendingCaptures << sDir;
    if (!m_pTimerCapture) {
        m_pTimerCapture = new QTimer(this);
        m_pTimerCapture->setSingleShot(true);
        connect(m_pTimerCapture, &QTimer::timeout, this, &QMainWnd::runPendingCaptures);
    }
    if (!m_bCapturing)
        m_pTimerCapture->start(kCaptureSettleMs);
}

void QMainWnd::runPendingCaptures()
{
    if (m_bClosing || m_vPendingCaptures.isEmpty())
        return;
    // Never nested, never under a long operation or the lock screen: the run waits.
    if (m_bCapturing || isBusy() || isLockScreenVisible() || _CPluginRun::runDepth() > 0) {
        ++m_nCaptureRunsPutOff;
        m_pTimerCapture->start(kCaptureRetryMs);
        return;
    }
    m_bCapturing = true;
    const QStringList vDirs = m_vPendingCaptures;
    m_vPendingCaptures.clear();
    QStringList vDropsUnderWay;
    for (const QString& sDir : vDirs) {
        if (m_bClosing)
            break;
        const _CCaptureFolderLock xLock(sDir);
        if (xLock.busy()) {
            // The host's own changes that follow bring the folder back here too; the retry
            // covers a host that ends without another change.
            qDebug().noquote() << "Clipnest:" << sDir << "(A capture is being dropped; the run waits)";
            vDropsUnderWay << sDir;
            continue;
        }
        // The change signals of a drop may come in parts, the last ones after a run that
        // already took the whole drop (the run started between two of them): a folder that
        // holds what the last run left has had no drop since, and the plug-in is not run
        // again for it.
        const auto it = m_mCaptureFolderAfterRun.constFind(sDir);
        if (it != m_mCaptureFolderAfterRun.constEnd() && *it == captureFolderState(sDir)) {
            qDebug().noquote() << "Clipnest:" << sDir << "(Nothing dropped since the last run)";
            continue;
        }
        runPluginScriptByID(QStringLiteral("p.CaptureWebpages"), QJSValue(sDir), false);
        // Taken while the folder is still locked: no host has added to it since the run.
        m_mCaptureFolderAfterRun.insert(sDir, captureFolderState(sDir));
    }
    m_bCapturing = false;
    for (const QString& sDir : qAsConst(vDropsUnderWay))
        if (!m_vPendingCaptures.contains(sDir))
            m_vPendingCaptures << sDir;
    // Changes that arrived during the run (the plug-in's own among them) make one more run.
    if (!m_vPendingCaptures.isEmpty() && !m_bClosing)
        m_pTimerCapture->start(vDropsUnderWay.isEmpty() ? kCaptureSettleMs : kCaptureRetryMs);
}
