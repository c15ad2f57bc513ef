// Shortcut attachments: small "[InternetShortcut]" text files marked by an application
// attribute bit, naming a web URL or a local file (maybe through a relative-path variable).
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/Url.h"
#include "model/DbLayout.h"
#include "model/QsfCall_p.h"

#include <QDebug>
#include <QStringList>

bool _CDbItem::isShortcut(const QString& sPath) const
{
    qsf5_entry* h = getFile(sPath, false).storageHandle();
    auto fn = QSF_FN(get_appattr);
    return h && fn && (quint64(fn(h)) & _CDbLayout::nShortcutBit);
}

bool _CDbItem::setShortcut(const QString& sPath)
{
    qsf5_entry* h = getFile(sPath, false).storageHandle();
    if (!h) {
        qWarning() << "setShortcut: File not existing:" << sPath;
    } else if (isShortcut(sPath)) {
        qWarning() << "setShortcut: Existing shortcut entry:" << sPath;
    } else if (isReadonly()) {
        // The library would change the entry in memory; a read-only database stays as it is.
        qWarning() << "setShortcut: Read-only database:" << sPath;
    } else {
        auto fnGet = QSF_FN(get_appattr);
        const quint64 nAttr = fnGet ? quint64(fnGet(h)) : 0;
        if (auto fnSet = QSF_FN(set_appattr))
            (void)fnSet(h, nAttr | _CDbLayout::nShortcutBit);
    }
    return isShortcut(sPath);
}

int _CDbItem::createShortcut(const QString& sPath, const QString& sUrl)
{
    if (sUrl.isEmpty()) {
        qWarning() << "Failed to create shortcut:" << sPath << _CNamedVar<QString>("sUri", sUrl);
        return -1;
    }
    const QString sText = QStringLiteral("[InternetShortcut]\r\nURL=%1\r\n").arg(sUrl);
    // A read-only database is left alone: no old file goes to the recycle bin either.
    const qint64 n = isReadonly() ? -1 : saveUtf8(sPath, sText, true, true);
    if (n < 1)
        qWarning() << "Failed to add shortcut entry:" << sPath << _CNamedVar<QString>("sUri", sUrl);
    else
        (void)setShortcut(sPath);
    return int(n);
}

int _CDbItem::createFileShortcut(const QString& sPath, const QString& sLocalFile, bool bRelative)
{
    if (sLocalFile.isEmpty())
        return -1;
    const QString sLink =
        bRelative ? makeFileLinkWithRelativePath(sLocalFile) : _CUrl::fromLocalFile(sLocalFile, true);
    if (sLink.isEmpty())
        return -1;
    return createShortcut(sPath, sLink);
}

QString _CDbItem::getShortcutLink(const QString& sPath, bool bUnescape) const
{
    if (!isShortcut(sPath))
        return QString();
    const QString sText = loadText(sPath, QStringLiteral("auto"));
    QString sResult;
    const QStringList vLines = sText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& sLine : vLines) {
        if (!sLine.startsWith(QLatin1String("URL="), Qt::CaseInsensitive))
            continue;
        sResult = sLine.mid(4).trimmed();
        if (bUnescape)
            sResult = _CUrl::unescape(sResult);
    }
    if (!sResult.isEmpty())
        qDebug() << "resolveShortcut:" << sPath << "-->" << sResult;
    else
        qWarning() << "No URL specified in shortcut file:" << sPath;
    return sResult;
}

bool _CDbItem::retrieveShortcutInfo(const QString& sPath, _CShortcutInfo& xInfo) const
{
    xInfo = _CShortcutInfo();
    xInfo.m_sExt = _CLocalFile::extOf(sPath);
    if (!isShortcut(sPath))
        return false;
    xInfo.m_bShortcut = true;
    const QString sLink = getShortcutLink(sPath, false);
    if (sLink.isEmpty())
        return true;
    xInfo.m_sLink = sLink;
    xInfo.m_sUnescapedLink = _CUrl::unescape(sLink);
    // The link is decoded once, here, where it becomes a path: a file named "a%41.txt" is
    // stored as "a%2541.txt" and must come back as itself.
    QString sLocal = _CUrl::toLocalFile(sLink, true);
    if (sLocal.startsWith(QLatin1String("/${")))
        sLocal.remove(0, 1);
    if (sLocal.isEmpty()) {
        xInfo.m_bUrl = true;
    } else {
        xInfo.m_bLocalFile = true;
        xInfo.m_sLocalFile = sLocal;
        xInfo.m_sEvalPath = evalRelativePath(sLocal);
        xInfo.m_sExt = _CLocalFile::extOf(xInfo.m_sEvalPath);
    }
    return true;
}
