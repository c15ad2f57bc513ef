// Folder titles cached for one listing of hits.
#include "model/FolderTitles.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"

#include <QStringList>

namespace {
// The storage drops separators at the ends of a path: "/a/b/" and "/a/b" are one entry.
QString folderTitleKey(const QString& sPath)
{
    QString sKey = sPath;
    while (sKey.size() > 1 && sKey.endsWith(QLatin1Char('/')))
        sKey.chop(1);
    return sKey;
}
} // namespace

const _CFolderTitles::_CTitle& _CFolderTitles::titleOf(const QString& sPath)
{
    const QString sKey = folderTitleKey(sPath);
    auto it = m_mTitles.find(sKey);
    if (it == m_mTitles.end()) {
        _CTitle x;
        if (_CDbEntry h = m_xDb.getEntry(sPath)) {
            x.bFound = true;
            x.sHint = m_xDb.getHint(h);
        }
        it = m_mTitles.insert(sKey, x);
    }
    return *it;
}

QString _CFolderTitles::hint(const QString& sPath)
{
    return titleOf(sPath).sHint;
}

void _CFolderTitles::remember(const QString& sPath, const QString& sHint)
{
    const QString sKey = folderTitleKey(sPath);
    if (!m_mTitles.contains(sKey))
        m_mTitles.insert(sKey, _CTitle{true, sHint});
}

QString _CFolderTitles::locationText(const QString& sPath, const QString& sSep)
{
    // The same walk as _CDbItem::getLocationText, each ancestor's title asked once.
    const QString sRel = _CLocalFile::relativePath(_CLocalFile::qualifyFilePath(sPath, QLatin1Char('/')),
                                                   _CDbLayout::sDataRoot);
    const QStringList vParts = sRel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList vTitles;
    QString sFolder = _CDbLayout::sDataRoot;
    for (const QString& s : vParts) {
        sFolder = _CLocalFile::concatenate(sFolder, s);
        const _CTitle& x = titleOf(sFolder);
        vTitles << (!x.bFound ? QString() : x.sHint.isEmpty() ? QStringLiteral("....") : x.sHint);
    }
    return vTitles.join(sSep);
}
