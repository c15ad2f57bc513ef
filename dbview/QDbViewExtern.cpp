// Editing attachments in outside programs: the local copy, the program run, and writing a
// changed copy back when the database's file watcher reports it.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "editors/EditInterface.h"
#include "model/DbItem.h"
#include "model/ExternFileOpens.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMsgBox.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPair>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString QDbView::privateCopyFolder()
{
    const QString sBase = g_xOpt.getPathToTempFiles();
    if (sBase.isEmpty() || !QDir().mkpath(sBase))
        return QString();
    const QString sDir = QDir(sBase).filePath(QStringLiteral("outside-copies-%1").arg(::getuid()));
    const QByteArray x = QFile::encodeName(sDir);
    if (::mkdir(x.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st = {};
    // Someone else's folder, or a link to anywhere, would let others read or replace the copies.
    if (::lstat(x.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        qWarning() << "Refused the folder of outside copies:" << sDir;
        return QString();
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(x.constData(), 0700) != 0)
        return QString();
    return sDir;
}

QString QDbView::createCopyFile(const QString& sFolder, const QString& sName)
{
    // A stored name is used only as one plain path component.
    QString sLeaf = sName;
    if (sLeaf.isEmpty() || sLeaf == QLatin1String(".") || sLeaf == QLatin1String("..") ||
        sLeaf.contains(QLatin1Char('/')) || sLeaf.contains(QChar(0)))
        sLeaf = QStringLiteral("attachment");
    const int nDot = sLeaf.indexOf(QLatin1Char('.'));
    const QString sStem = nDot < 0 ? sLeaf : sLeaf.left(nDot);
    const QString sRest = nDot < 0 ? QString() : sLeaf.mid(nDot + 1);
    QString sCandidate = sLeaf;
    for (int n = 1; n < 100000; ++n) {
        const QString sPath = QDir(sFolder).filePath(sCandidate);
        QFile f(sPath);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return sPath;
        if (!QFileInfo::exists(sPath) && !QFileInfo(sPath).isSymLink())
            return QString(); // not a taken name: the folder refuses files
        sCandidate = QStringLiteral("%1_%2.%3").arg(sStem).arg(n).arg(sRest);
    }
    return QString();
}

QString QDbView::prepareLocalCopy(const QString& sQsfFn)
{
    if (!m_pDb)
        return QString();
    const QString sLocal = m_pDb->m_xExternOpens.peerOf(sQsfFn);
    QString sCopy;
    bool bNew = false;
    bool bOk = true;
    if (!sLocal.isEmpty() && QFileInfo(sLocal).isFile()) {
        sCopy = sLocal;
        if (QFileInfo(sLocal).lastModified().toSecsSinceEpoch() < m_pDb->getModifyTime(sQsfFn))
            bOk = m_pDb->catchFile(sQsfFn, sCopy, false) >= 0;
    } else {
        const QString sFolder = privateCopyFolder();
        sCopy = sFolder.isEmpty() ? QString() : createCopyFile(sFolder, _CLocalFile::leafOf(sQsfFn));
        bOk = !sCopy.isEmpty() && m_pDb->catchFile(sQsfFn, sCopy, false) >= 0;
        bNew = bOk;
        if (!bOk && !sCopy.isEmpty())
            (void)QFile::remove(sCopy);
    }
    if (!bOk) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.ExtractAttachment"),
                                  QStringLiteral("Failed to extract data from the attachment.")));
        xBox.m_vMsgLines << _CLocalFile::leafOf(sQsfFn) << QStringLiteral("-> ") + sCopy;
        xBox.critical();
        return QString();
    }
    if (bNew) {
        // A copy made because the recorded one is gone takes that record's place, so
        // that its edits are captured.
        if (!sLocal.isEmpty()) {
            m_pDb->m_xExternOpens.replace(sQsfFn, sCopy, true);
            (void)addToFsWatchList(sCopy);
        } else {
            (void)watchPeerFile(sQsfFn, sCopy, true);
        }
    }
    return sCopy;
}

bool QDbView::openQsfFileWith(const QString& sQsfFn, const QString& sProgram)
{
    if (!m_pDb)
        return false;
    _CDbItem::_CShortcutInfo xInfo;
    (void)m_pDb->retrieveShortcutInfo(sQsfFn, xInfo);
    QString sTarget;
    if (xInfo.m_bShortcut) {
        if (xInfo.m_bUrl || !xInfo.m_bLocalFile)
            return false;
        sTarget = xInfo.m_sEvalPath;
        if (!QFileInfo(sTarget).isFile())
            return false;
    } else {
        sTarget = prepareLocalCopy(sQsfFn);
    }
    if (sTarget.isEmpty())
        return false;
    int nRet = -2;
    {
        _CProgressIndicator xProgress(QStringLiteral("Wait for external program to exit"), 0);
        nRet = QProcess::execute(sProgram, {sTarget});
    }
    return nRet >= 0;
}

bool QDbView::watchPeerFile(const QString& sQsfFn, const QString& sTmpFn, bool bAutoDelete)
{
    if (!m_pDb || sQsfFn.isEmpty() || sTmpFn.isEmpty())
        return false;
    if (!m_pDb->m_xExternOpens.peerOf(sQsfFn).isEmpty() || !m_pDb->m_xExternOpens.peerOf(sTmpFn).isEmpty())
        return false;
    m_pDb->m_xExternOpens.add(sQsfFn, sTmpFn, bAutoDelete);
    return addToFsWatchList(sTmpFn);
}

bool QDbView::addToFsWatchList(const QString& sDskFn)
{
    if (!m_pDb)
        return false;
    QFileSystemWatcher& xWatcher = m_pDb->m_xExternOpens.watcher();
    if (xWatcher.files().contains(sDskFn))
        return false;
    const bool bOk = xWatcher.addPath(sDskFn);
    qDebug() << "Watch file:" << sDskFn << _CNamedVar<bool>("[FSW.addPath]", bOk);
    return bOk;
}

namespace {
// How long an outside copy must keep its size and time before it is stored back: a save in
// place truncates the file and writes it anew, and only the end of that is worth storing.
constexpr int kStableCheckMs = 300;

QPair<qint64, qint64> stampOf(const QString& sPath)
{
    qint64 nSize = -1, nStamp = -1;
    (void)localFileStamp(sPath, nSize, nStamp);
    return qMakePair(nSize, nStamp);
}
} // namespace

void QDbView::onExternalDocumentChanged(const QString& sDskFn)
{
    if (sDskFn.isEmpty())
        return;
    if (QFileInfo(sDskFn).isFile()) {
        // Stored back once two checks in a row find the same size and time; a copy still
        // changing starts the wait again.
        const QPair<qint64, qint64> xBefore = stampOf(sDskFn);
        QTimer::singleShot(kStableCheckMs, this, [this, sDskFn, xBefore] {
            if (!QFileInfo(sDskFn).isFile() || stampOf(sDskFn) != xBefore) {
                qDebug() << "Still changing:" << sDskFn;
                onExternalDocumentChanged(sDskFn);
                return;
            }
            (void)captureExternalChanges(sDskFn);
            qDebug() << "Re-watch:" << sDskFn;
            (void)addToFsWatchList(sDskFn);
        });
        // Some programs replace the file: the watcher may have let go of the path.
        (void)addToFsWatchList(sDskFn);
        return;
    }
    qDebug() << "Delay to watch:" << sDskFn;
    m_vPendingExternChanges << sDskFn;
    QTimer::singleShot(800, this, &QDbView::onDelayCaptureExternalChanges);
}

void QDbView::onDelayCaptureExternalChanges()
{
    if (m_vPendingExternChanges.isEmpty())
        return;
    const QStringList v = m_vPendingExternChanges;
    m_vPendingExternChanges.clear();
    for (const QString& s : v) {
        if (QFileInfo(s).isFile()) {
            (void)captureExternalChanges(s);
            qDebug() << "Re-watch:" << s;
            (void)addToFsWatchList(s);
        } else {
            QMsgBox xBox(
                g_xOpt.msgOf(QStringLiteral("Prompt.Warn.PeerFileMissing"),
                             QStringLiteral("Stopped watching and capturing external changes for the missing "
                                            "file.")));
            xBox.m_vMsgLines << s;
            xBox.warning();
        }
    }
}

qint64 QDbView::captureExternalChanges(const QString& sDskFn)
{
    if (!m_pDb || !QFileInfo(sDskFn).isFile())
        return -1;
    if (QPointer<QDialog> pAsked = m_mEmptiedCopyQuestions.value(sDskFn)) {
        // The question about this copy is still open: while the copy is empty it waits for
        // its answer; a copy with contents again makes it moot, so it goes away and the
        // copy is taken as any other change.
        if (QFileInfo(sDskFn).size() == 0)
            return -1;
        qDebug() << "Emptied copy has contents again; question dropped:" << sDskFn;
        pAsked->done(QDialog::Rejected);
    }
    qint64 n = m_pDb->saveExternalChanges(sDskFn);
    if (n == -2) {
        // The copy was emptied (an outside program saving in place, or the user's will).
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.StoreEmptiedCopy"),
                         QStringLiteral("The outside copy of the file is now empty. Replace the stored file "
                                        "with an empty one?")));
        xBox.m_vMsgLines << sDskFn;
        m_mEmptiedCopyQuestions.insert(sDskFn, &xBox);
        const bool bYes = QMsgBox::isYes(xBox.confirm());
        m_mEmptiedCopyQuestions.remove(sDskFn);
        if (QFileInfo(sDskFn).size() != 0) {
            // The answer is about a state that is gone (the program wrote the copy anew
            // while the box waited): the copy as it is now counts.
            qDebug() << "Emptied copy has contents again; answer dropped:" << sDskFn;
            n = m_pDb->saveExternalChanges(sDskFn);
        } else {
            n = bYes ? m_pDb->saveExternalChanges(sDskFn, true) : -1;
        }
    }
    if (n >= 0) {
        const QString sQsfFn = m_pDb->m_xExternOpens.peerOf(sDskFn);
        _CEditInterface* p = curContentEditor();
        if (p && _CLocalFile::isEquivalent(_CLocalFile::dirOf(sQsfFn), p->m_sCurDocPath))
            refreshDocView(QString());
    }
    qDebug() << "Capture external changes:" << sDskFn << _CNamedVar<qint64>("nBytes", n);
    return n;
}
