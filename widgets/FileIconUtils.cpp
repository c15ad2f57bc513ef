// File icons by extension, path and kind, and badge overlays.
#include "widgets/FileIconUtils.h"

#include "core/DeferFileDeletion.h"
#include "core/TemporaryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

// Fetches file icons from a replaceable provider and reduces them to 16, 20 and 32 pixel pixmaps.
// An icon for an extension comes from the cache or, on a miss, from a temporary file with that
// extension, which is shown to the provider and then deleted. Lookups by path or standard kind
// bypass the cache. Provider and cache are shared by the whole process, and setIconProvider leaves
// the cache alone, so icons of the earlier provider stay until it is cleared.
QMap<QString, QIcon> _CFileIconUtils::g_mFileIconsCache;

namespace {
QFileIconProvider* g_pProvider = nullptr; // not owned; null: the system's
}

void _CFileIconUtils::setIconProvider(QFileIconProvider* pProvider)
{
    g_pProvider = pProvider;
}

QFileIconProvider& _CFileIconUtils::iconProvider()
{
    static QFileIconProvider s_xSystem;
    return g_pProvider ? *g_pProvider : s_xSystem;
}

QIcon _CFileIconUtils::keepStandardSizes(const QIcon& xIcon)
{
    QIcon xNew;
    for (int n : {16, 20, 32}) {
        const QSize sz(n, n);
        // QIcon does not scale pixmaps up: a source with only 16 pixels answers 16 when asked for
        // 20 or 32, and those sizes are left out.
        if (xIcon.actualSize(sz, QIcon::Normal, QIcon::Off) != sz)
            continue;
        const QPixmap xPix = xIcon.pixmap(sz, QIcon::Normal, QIcon::Off);
        if (!xPix.isNull())
            xNew.addPixmap(xPix, QIcon::Normal, QIcon::Off);
    }
    return xNew;
}

QIcon _CFileIconUtils::getFileIconBySuffix(const QString& sExt)
{
    const auto it = g_mFileIconsCache.constFind(sExt);
    if (it != g_mFileIconsCache.constEnd())
        return it.value();
    const QString sPath = _CTemporaryFile(QDir::tempPath())._getTempFile(QString(), sExt);
    if (sPath.isEmpty())
        return QIcon();
    _CDeferFileDeletion xDelete(sPath);
    {
        QFile xFile(sPath);
        // Leaves an empty file at the path for the provider to look at; if the open fails, the
        // provider is asked all the same.
        if (xFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            xFile.close();
    }
    const QIcon xIcon = keepStandardSizes(iconProvider().icon(QFileInfo(sPath)));
    // A null icon is not kept, so the next call for this extension tries again.
    if (!xIcon.isNull())
        g_mFileIconsCache.insert(sExt, xIcon);
    // Deleted only now because the provider needed the path; the pixmaps have already been taken
    // from its icon.
    xDelete.perform();
    return xIcon;
}

QIcon _CFileIconUtils::getFileIconByLocalPath(const QString& sPath)
{
    return keepStandardSizes(iconProvider().icon(QFileInfo(sPath)));
}

QIcon _CFileIconUtils::getShellIcon(QFileIconProvider::IconType nType)
{
    const QIcon xIcon = iconProvider().icon(nType);
    return xIcon.isNull() ? xIcon : keepStandardSizes(xIcon);
}

QIcon _CFileIconUtils::pasteBadgeIcon(const QIcon& xIcon, const QIcon& xBadge, Qt::Corner nCorner,
                                      const QSize& xSize, const QSize& xBadgeSize)
{
    if (xIcon.isNull() || xBadge.isNull())
        return xIcon;
    QPixmap xPix(xSize);
    xPix.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is made into an icon.
        QPainter xPainter(&xPix);
        xPainter.drawPixmap(0, 0, xIcon.pixmap(xSize, QIcon::Normal, QIcon::Off));
        xPainter.setRenderHint(QPainter::Antialiasing, true);
        xPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const int W = xSize.width(), H = xSize.height();
        const int bw = xBadgeSize.width(), bh = xBadgeSize.height();
        // Top left unless a case below moves it: a 12x12 badge on a 32x32 icon goes to (20, 20)
        // for the bottom right corner.
        QPoint pt(0, 0);
        switch (nCorner) {
        case Qt::TopRightCorner:
            pt = QPoint(W - bw, 0);
            break;
        case Qt::BottomLeftCorner:
            pt = QPoint(0, H - bh);
            break;
        case Qt::BottomRightCorner:
            pt = QPoint(W - bw, H - bh);
            break;
        default:
            break;
        }
        xPainter.drawPixmap(pt, xBadge.pixmap(xBadgeSize, QIcon::Normal, QIcon::Off));
    }
    return QIcon(xPix);
}
