// Writing back the local copies of files that the user edited in outside applications.
#include "model/DbItem.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

qint64 _CDbItem::saveExternalChanges(const _CExternFileOpen& xEntry, bool bForceEmpty)
{
    const QString& sQsf = xEntry.m_sQsfPath;
    const QString& sLocal = xEntry.m_sLocalPath;
    const QFileInfo xInfo(sLocal);
    if (sQsf.isEmpty() || !xInfo.isFile()) {
        qDebug() << "File not found:" << sQsf << "-->" << sLocal;
        return -1;
    }
    const qint64 tLocal = xInfo.lastModified().toSecsSinceEpoch();
    const bool bExists = exists(sQsf);
    qint64 nSize = -1, nStamp = -1;
    const bool bStamp = localFileStamp(sLocal, nSize, nStamp);
    if (bStamp && xEntry.m_nStoredStamp >= 0) {
        // Two saves within one second differ only below the second: the copy counts as
        // changed whenever its full-precision time or its size differ from what was stored.
        if (bExists && nStamp == xEntry.m_nStoredStamp && nSize == xEntry.m_nStoredSize) {
            qDebug() << "Unchanged:" << sQsf << "-->" << sLocal;
            return -1;
        }
    } else if ((bExists && getModifyTime(sQsf) >= tLocal) || (!bExists && tLocal == 0)) {
        qDebug() << "Unchanged:" << sQsf << "-->" << sLocal;
        return -1;
    }
    // An outside program that saves in place truncates the copy first: an empty copy of a
    // file that was not empty is not stored without the user's word.
    if (!bForceEmpty && bStamp && nSize == 0 && xEntry.m_nOpenedSize > 0) {
        qDebug() << "Emptied:" << sQsf << "-->" << sLocal;
        return -2;
    }
    {
        QFile f(sLocal);
        if (!f.open(QIODevice::ReadOnly)) {
            qDebug() << "Busy:" << sQsf << "-->" << sLocal;
            return -1;
        }
    }
    const qint64 n = importFile(sQsf, sLocal, true);
    if (n >= 0) {
        qDebug() << "ExternalOpen/saveChanges:" << sQsf << "<--" << sLocal;
        // The state read before the import: a change made while it ran shows at the next check.
        if (bStamp)
            m_xExternOpens.noteStored(sLocal, nSize, nStamp);
    }
    return n;
}

int _CDbItem::saveExternalChanges()
{
    int n = 0;
    // Copied: a write-back may not change the registry, but nothing here relies on that.
    const std::vector<_CExternFileOpen> v = m_xExternOpens.entries();
    for (const _CExternFileOpen& x : v)
        n += saveExternalChanges(x) >= 0 ? 1 : 0;
    return n;
}

qint64 _CDbItem::saveExternalChanges(const QString& sPath, bool bForceEmpty)
{
    if (sPath.isEmpty())
        return -1;
    for (const _CExternFileOpen& x : m_xExternOpens.entries()) {
        if (x.m_sLocalPath == sPath || x.m_sQsfPath == sPath) {
            const _CExternFileOpen xCopy = x;
            return saveExternalChanges(xCopy, bForceEmpty);
        }
    }
    return -1;
}
