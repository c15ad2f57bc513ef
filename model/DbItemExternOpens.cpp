// Writing back the local copies of files that the user edited in outside applications.
#include "model/DbItem.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

qint64 _CDbItem::saveExternalChanges(const _CExternFileOpen& xEntry)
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
    if ((bExists && getModifyTime(sQsf) >= tLocal) || (!bExists && tLocal == 0)) {
        qDebug() << "Unchanged:" << sQsf << "-->" << sLocal;
        return -1;
    }
    {
        QFile f(sLocal);
        if (!f.open(QIODevice::ReadOnly)) {
            qDebug() << "Busy:" << sQsf << "-->" << sLocal;
            return -1;
        }
    }
    const qint64 n = importFile(sQsf, sLocal, true);
    if (n >= 0)
        qDebug() << "ExternalOpen/saveChanges:" << sQsf << "<--" << sLocal;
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

qint64 _CDbItem::saveExternalChanges(const QString& sPath)
{
    if (sPath.isEmpty())
        return -1;
    for (const _CExternFileOpen& x : m_xExternOpens.entries()) {
        if (x.m_sLocalPath == sPath || x.m_sQsfPath == sPath) {
            const _CExternFileOpen xCopy = x;
            return saveExternalChanges(xCopy);
        }
    }
    return -1;
}
