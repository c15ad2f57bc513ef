// Colour parsing, formatting and lightness variants.
#include "core/ColorUtils.h"

#include <QDebug>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>

namespace {

_CColorUtils::NameToColor& colorOfName()
{
    static _CColorUtils::NameToColor s_fn;
    return s_fn;
}

_CColorUtils::ColorToName& nameOfColor()
{
    static _CColorUtils::ColorToName s_fn;
    return s_fn;
}

QMap<QString, QColor>& lightnessCache()
{
    // Cache: docs/caches.md, colour lightness.
    static QMap<QString, QColor> s_mCache;
    return s_mCache;
}

// The rgb()/rgba() form; invalid unless every component is an integer 0-255.
QColor parseFunctional(const QString& sText)
{
    int nPrefix = 0;
    if (sText.startsWith(QLatin1String("rgba")))
        nPrefix = 4;
    else if (sText.startsWith(QLatin1String("rgb")))
        nPrefix = 3;
    else
        return QColor();
    const int iClose = sText.indexOf(QLatin1Char(')'));
    if (iClose <= 0 || iClose <= nPrefix)
        return QColor();
    static const QRegularExpression s_reComma(QStringLiteral("\\s*[,]\\s*"));
    const QStringList vParts = sText.mid(nPrefix + 1, iClose - nPrefix - 1).split(s_reComma);
    if (vParts.size() < nPrefix)
        return QColor();
    int vVal[4] = {0, 0, 0, 255};
    for (int i = 0; i < 4 && i < vParts.size(); ++i)
        vVal[i] = vParts[i].trimmed().toInt(); // not an integer: 0
    for (int n : vVal) {
        if (n < 0 || n > 255)
            return QColor();
    }
    return QColor(vVal[0], vVal[1], vVal[2], vVal[3]);
}

} // namespace

void _CColorUtils::setNamedColorLookups(NameToColor fnColorOf, ColorToName fnNameOf)
{
    colorOfName() = std::move(fnColorOf);
    nameOfColor() = std::move(fnNameOf);
}

QColor _CColorUtils::parseColor(const QString& sText, int nAlphaPolicy)
{
    QColor c;
    c.setNamedColor(sText);
    if (!c.isValid())
        c = parseFunctional(sText);
    if (!c.isValid())
        return c;
    switch (nAlphaPolicy) {
    case AlphaOpaque:
        c.setAlpha(255);
        break;
    case AlphaIfLongText:
        if (sText.size() <= 8)
            c.setAlpha(255);
        break;
    case AlphaTransparentToWhite:
        if (c.alpha() == 0)
            c = QColor(Qt::white);
        c.setAlpha(255);
        break;
    default:
        break;
    }
    return c;
}

QColor _CColorUtils::fromString(const QString& sText)
{
    const QString sName = sText.trimmed().toLower();
    if (sName.isEmpty())
        return QColor();
    QColor c;
    c.setNamedColor(sName);
    if (c.isValid())
        return c;
    qWarning().noquote() << "Invalid color name:" << sText;
    if (colorOfName())
        c = colorOfName()(sName);
    if (!c.isValid()) {
        qWarning().noquote() << "Undefined color name:" << sText;
        return QColor();
    }
    return c;
}

QString _CColorUtils::toRgbaString(const QColor& xColor, bool bNoAlpha)
{
    if (!xColor.isValid())
        return QString();
    if (bNoAlpha)
        return QStringLiteral("rgb(%1, %2, %3)").arg(xColor.red()).arg(xColor.green()).arg(xColor.blue());
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(xColor.red())
        .arg(xColor.green())
        .arg(xColor.blue())
        .arg(xColor.alphaF());
}

QString _CColorUtils::smartName(const QColor& xColor)
{
    if (!xColor.isValid())
        return QString();
    if (xColor.alpha() == 0 || xColor == QColor(Qt::transparent))
        return QStringLiteral("transparent");
    if (xColor.alpha() == 255) {
        if (nameOfColor()) {
            const QString sName = nameOfColor()(xColor);
            if (!sName.isEmpty())
                return sName;
        }
        return xColor.name();
    }
    return toRgbaString(xColor, false);
}

QColor _CColorUtils::adjustOpacity(const QColor& xColor, int nAlpha)
{
    QColor c = xColor;
    if (c.isValid())
        c.setAlpha(nAlpha);
    return c;
}

QColor _CColorUtils::adjustLightness(const QColor& xColor, int nTarget)
{
    if (!xColor.isValid())
        return QColor();
    const int nGoal = qBound(0, nTarget, 255);
    const QString sKey = QStringLiteral("%1/%2").arg(xColor.name()).arg(nGoal);
    auto& mCache = lightnessCache();
    const auto it = mCache.constFind(sKey);
    if (it != mCache.constEnd())
        return it.value();

    constexpr int kMaxSteps = 100;
    QColor xResult = xColor;
    if (xColor.lightness() < nGoal) {
        for (int i = 0; i < kMaxSteps; ++i) {
            xResult = xColor.lighter(102 + 2 * i);
            if (xResult.lightness() >= nGoal)
                break;
        }
    } else {
        for (int i = 0; i < kMaxSteps && xResult.lightness() > nGoal; ++i)
            xResult = xColor.darker(102 + 2 * i);
    }
    mCache.insert(sKey, xResult);
    qDebug().noquote() << "mapColor:" << sKey << "="
                       << toRgbaString(xColor, true) + QStringLiteral(" #") +
                              QString::number(xColor.lightness())
                       << "-->"
                       << toRgbaString(xResult, true) + QStringLiteral("#") +
                              QString::number(xResult.lightness());
    return xResult;
}

QColor _CColorUtils::hueForPixmap(const QPixmap& xPixmap)
{
    if (xPixmap.isNull())
        return QColor(Qt::black);
    const QImage xOne = xPixmap.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::FastTransformation).toImage();
    QColor c = xOne.pixelColor(0, 0);
    c.setAlpha(255);
    return c;
}

QColor _CColorUtils::hueForIcon(const QIcon& xIcon)
{
    const auto vSizes = xIcon.availableSizes(QIcon::Normal, QIcon::Off);
    if (vSizes.isEmpty())
        return QColor();
    return hueForPixmap(xIcon.pixmap(vSizes.first(), QIcon::Normal, QIcon::Off));
}
