// The program's URL scheme as text.
#include "core/AppUrlScheme.h"

#include <QStringList>

// Builds and edits the program's URLs purely as text, without parsing or percent-encoding them, so
// a tag must already be fit for a query.
const QString _CAppUrlScheme::s_sKvxScheme = QStringLiteral("kvx");
const QString _CAppUrlScheme::s_sFileScheme = QStringLiteral("file");

QString _CAppUrlScheme::appResLink(const QString& sTag)
{
    return QStringLiteral("%1://%2?id=%3").arg(s_sKvxScheme, QStringLiteral("appres"), sTag);
}

QString _CAppUrlScheme::setRawFile(const QString& sUrl, bool bRaw)
{
    const int nQuery = sUrl.indexOf(QLatin1Char('?'));
    const QString sBase = nQuery < 0 ? sUrl : sUrl.left(nQuery);
    QStringList vItems;
    if (nQuery >= 0) {
        for (const QString& sItem : sUrl.mid(nQuery + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // Only the name before "=" is compared: "a?x=1&rawfile=0" with bRaw becomes
            // "a?x=1&rawfile=1", while an item "rawfiles=1" would stay.
            if (sItem.section(QLatin1Char('='), 0, 0) != QLatin1String("rawfile"))
                vItems << sItem;
        }
    }
    if (bRaw)
        vItems << QStringLiteral("rawfile=1");
    return vItems.isEmpty() ? sBase : sBase + QLatin1Char('?') + vItems.join(QLatin1Char('&'));
}
