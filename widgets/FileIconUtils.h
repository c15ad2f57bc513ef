// System file icons by extension (cached for the process), by path and by standard kind,
// and badges pasted onto icons. The icons come from an icon provider that tests replace.
#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QMap>
#include <QSize>
#include <QString>

class _CFileIconUtils
{
public:
    static QIcon getFileIconBySuffix(const QString& sExt);
    static QIcon getFileIconByLocalPath(const QString& sPath);
    static QIcon getShellIcon(QFileIconProvider::IconType nType);
    // The icon with the badge drawn in one corner; the icon unchanged when either is null.
    static QIcon pasteBadgeIcon(const QIcon& xIcon, const QIcon& xBadge, Qt::Corner nCorner,
                                const QSize& xSize, const QSize& xBadgeSize);
    // Only the 16, 20 and 32 pixel sizes the source has exactly; null when it has none.
    static QIcon keepStandardSizes(const QIcon& xIcon);

    // Icon-provider seam: null restores the system's provider. The provider is not owned
    // and must outlive its use; tests clear the cache around it.
    static void setIconProvider(QFileIconProvider* pProvider);
    static QFileIconProvider& iconProvider();

    // Extension as the caller passed it (case-sensitive) -> icon; only non-null icons.
    // Cache: docs/caches.md, file icons by extension.
    static QMap<QString, QIcon> g_mFileIconsCache;
};
