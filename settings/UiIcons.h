// Interface images: finding an image by name along the theme chain, loading it at a size
// and zoom, recolouring SVG images with the theme's icon colour, and images by UI key.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class _CAppSettings;

// Each operation reads the settings it needs at the moment of the call; nothing is cached.
class _CUiIcons
{
public:
    // Extensions tried for a name, in this order.
    static const QStringList& imageExtensions();

    // The image file of a name in the current, base, common, then default or legacy theme
    // folder; the common folder's candidate path when none has it; empty for an empty name.
    static QString getImgFilePathByName(const _CAppSettings& xOpt, const QString& sName);
    // The image at the size (below 1 in either direction: the common icon size), scaled by
    // the icon zoom; a name starting ":/" is a resource. Null when nothing is found.
    static QPixmap pixmapByName(const _CAppSettings& xOpt, const QString& sName, const QSize& xSize);
    static QIcon iconByName(const _CAppSettings& xOpt, const QString& sName, const QSize& xSize);

    // Every path, polygon, polyline, ellipse, circle, rect, line, use and g element with
    // fill="currentColor" gets the colour as fill, else one with stroke="currentColor" as
    // stroke. Empty when the text is not well-formed XML.
    static QString svgWithColor(const QString& sSvg, const QString& sColor);
    // svgWithColor with "App.UI.SvgIconColor", or the text unchanged when that is blank.
    static QString svgWithIconColor(const _CAppSettings& xOpt, const QString& sSvg);
    // Renders SVG text (taken as UTF-8) onto a transparent pixmap of the size.
    static QPixmap renderSvg(const QString& sSvg, const QSize& xSize);

    // The same through the button-icon table (key to image name); a missing key gives an
    // empty name and so an empty path, a null pixmap or a null icon.
    static QString imageNameOfKey(const _CAppSettings& xOpt, const QString& sKey);
    static QString getImgFilePathByKey(const _CAppSettings& xOpt, const QString& sKey);
    static QPixmap pixmapByKey(const _CAppSettings& xOpt, const QString& sKey, const QSize& xSize);
    static QIcon iconByKey(const _CAppSettings& xOpt, const QString& sKey, const QSize& xSize);
};
