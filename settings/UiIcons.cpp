// Theme-chain image lookup, sizing and SVG recolouring.
#include "settings/UiIcons.h"

#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace {

// QFileInfo also knows Qt resource paths, which pixmapByName relies on for names starting with
// ":/".
bool isFile(const QString& sPath)
{
    return !sPath.isEmpty() && QFileInfo(sPath).isFile();
}

// The name in one folder: as given, else with each image extension in turn; the plain
// joined path when none exists.
QString findInFolder(const QString& sFolder, const QString& sName)
{
    const QString sPath = _CLocalFile::concatenate(sFolder, sName, QStringLiteral("/"));
    if (isFile(sPath))
        return sPath;
    for (const QString& sExt : _CUiIcons::imageExtensions()) {
        // The extension is replaced, not appended: a missing "save.png" can be answered by
        // "save.svg" in the same folder before any other folder is searched.
        const QString sAlt = _CLocalFile::changeExtension(sPath, sExt);
        if (isFile(sAlt))
            return sAlt;
    }
    return sPath;
}

// A QDomNode is a handle to shared data, so changing the by-value argument changes the caller's
// document. Only the exact value currentColor is replaced; fixed colours stay. The document node
// itself is no element, so the walk passes straight to its children.
void recolourNode(QDomNode xNode, const QString& sColor)
{
    static const QRegularExpression s_reShape(
        QStringLiteral("^(path|polygon|polyline|ellipse|circle|rect|line|use|g)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString s_sCurrent = QStringLiteral("currentColor");
    if (xNode.isElement()) {
        QDomElement xElm = xNode.toElement();
        if (s_reShape.match(xElm.tagName()).hasMatch()) {
            if (xElm.hasAttribute(QStringLiteral("fill")) &&
                xElm.attribute(QStringLiteral("fill")) == s_sCurrent)
                xElm.setAttribute(QStringLiteral("fill"), sColor);
            else if (xElm.hasAttribute(QStringLiteral("stroke")) &&
                     xElm.attribute(QStringLiteral("stroke")) == s_sCurrent)
                xElm.setAttribute(QStringLiteral("stroke"), sColor);
        }
    }
    for (QDomNode xChild = xNode.firstChild(); !xChild.isNull(); xChild = xChild.nextSibling())
        recolourNode(xChild, sColor);
}

int zoomed(int n, double dZoom)
{
    // The fraction is cut off, not rounded: 15 at zoom 1.25 gives 18.
    return static_cast<int>(n * dZoom);
}

} // namespace

// The order is a precedence: findInFolder takes the first extension that exists, so an SVG wins
// over a PNG of the same name.
const QStringList& _CUiIcons::imageExtensions()
{
    static const QStringList s_vExts = {QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("bmp"),
                                        QStringLiteral("jpg"), QStringLiteral("ico"), QStringLiteral("gif")};
    return s_vExts;
}

// Searches the current, base and common theme folders in turn, then the default and legacy ones.
// The result is a path even when nothing was found, so callers must test that the file exists;
// only an empty name gives an empty path.
QString _CUiIcons::getImgFilePathByName(const _CAppSettings& xOpt, const QString& sName)
{
    if (sName.isEmpty())
        return QString();
    const QString sCur = xOpt.getPathToCurUITheme();
    QString sPath = findInFolder(sCur, sName);
    // Without a named base theme this step is skipped and the search goes on in the common folder.
    if (!isFile(sPath) && !xOpt.m_sAppUIBaseTheme.trimmed().isEmpty())
        sPath = findInFolder(xOpt.getPathToBaseUITheme(), sName);
    if (!isFile(sPath))
        sPath = findInFolder(xOpt.getPathToCommonUITheme(), sName);
    if (!isFile(sPath)) {
        const QString sDef = xOpt.getPathToDefaultUITheme();
        const QString sLegacy = xOpt.getPathToLegacyUITheme();
        QString sCandidate;
        // The default and legacy themes stand in for each other. The one that is the current theme
        // was searched first of all, so only the other is tried; a third theme tries both, default
        // first.
        if (sCur == sDef) {
            sCandidate = findInFolder(sLegacy, sName);
        } else if (sCur == sLegacy) {
            sCandidate = findInFolder(sDef, sName);
        } else {
            sCandidate = findInFolder(sDef, sName);
            if (!isFile(sCandidate))
                sCandidate = findInFolder(sLegacy, sName);
        }
        // Taken only when it exists; otherwise the path in the common folder stays as the result.
        if (isFile(sCandidate))
            sPath = sCandidate;
    }
    return _CLocalFile::qualifyFilePath(sPath, QLatin1Char('/'));
}

QPixmap _CUiIcons::renderSvg(const QString& sSvg, const QSize& xSize)
{
    QPixmap xPix(xSize);
    // A new pixmap has undefined content, so it must be cleared before drawing. Text the renderer
    // cannot read therefore leaves a transparent image, not a null one.
    xPix.fill(Qt::transparent);
    // The text is handed over as UTF-8, so an encoding named in its XML declaration must
    // say so too.
    static const QRegularExpression s_reDecl(
        QStringLiteral("^(\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    QString sText = sSvg;
    // Example: encoding="UTF-16" becomes encoding="UTF-8". A declaration that names no encoding is
    // left as it is.
    sText.replace(s_reDecl, QStringLiteral("\\1\"UTF-8\""));
    QPainter xPainter(&xPix);
    xPainter.fillRect(QRect(QPoint(0, 0), QPoint(xSize.width() - 1, xSize.height() - 1)), Qt::transparent);
    QSvgRenderer xRenderer(sText.toUtf8());
    xRenderer.render(&xPainter, QRectF(0, 0, xSize.width(), xSize.height()));
    // Painting must be finished before the pixmap is handed out, while xPainter still exists.
    xPainter.end();
    return xPix;
}

QPixmap _CUiIcons::pixmapByName(const _CAppSettings& xOpt, const QString& sName, const QSize& xSize)
{
    if (sName.isEmpty())
        return QPixmap();
    static const QRegularExpression s_reResource(QStringLiteral("^:/"));
    // A resource path is used as it stands, without the search through the theme folders.
    const QString sPath = s_reResource.match(sName).hasMatch() ? sName : getImgFilePathByName(xOpt, sName);
    if (!isFile(sPath))
        return QPixmap();

    const int nCommon = xOpt.m_nAppUIIconSizeCommon;
    QSize xWant = xSize;
    // If either side is below 1, the whole request is replaced by a square of the common icon
    // size; the zoom is applied later, to this size as to a requested one.
    if (xWant.width() < 1 || xWant.height() < 1)
        xWant = QSize(nCommon, nCommon);
    const double dZoom = xOpt.m_nAppUIIconSizeZoomLevel / 100.0;

    if (QFileInfo(sPath).suffix().toLower() != QLatin1String("svg")) {
        QPixmap xPix(sPath);
        if (xPix.isNull())
            return xPix;
        QSize xTarget = xWant;
        // Images of at most 15 by 15 pixels ignore the requested size and are only zoomed: 12 by
        // 12 at 200 percent becomes 24 by 24 even when 32 by 32 was asked for.
        const bool bTiny =
            xPix.width() >= 1 && xPix.width() <= 15 && xPix.height() >= 1 && xPix.height() <= 15;
        if (bTiny)
            xTarget = xPix.size();
        else if (xTarget.height() < 0)
            xTarget.setHeight(xTarget.width());
        xTarget = QSize(zoomed(xTarget.width(), dZoom), zoomed(xTarget.height(), dZoom));
        // The aspect ratio is not kept: a 64 by 32 image asked for at 24 by 24 is squeezed to a
        // square.
        if (xTarget != xPix.size())
            xPix = xPix.scaled(xTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return xPix;
    }

    QString sSvg = _CTextFile::load(sPath, QStringLiteral("auto"));
    // Recolouring works on the text, so it must come before rendering, which then draws straight
    // at the zoomed size instead of scaling pixels.
    if (!xOpt.m_sAppUISvgIconColor.trimmed().isEmpty())
        sSvg = svgWithColor(sSvg, xOpt.m_sAppUISvgIconColor);
    QSize xTarget = xWant;
    if (xTarget.height() < 0)
        xTarget.setHeight(xTarget.width());
    return renderSvg(sSvg, QSize(zoomed(xTarget.width(), dZoom), zoomed(xTarget.height(), dZoom)));
}

QIcon _CUiIcons::iconByName(const _CAppSettings& xOpt, const QString& sName, const QSize& xSize)
{
    const QPixmap xPix = pixmapByName(xOpt, sName, xSize);
    return xPix.isNull() ? QIcon() : QIcon(xPix);
}

// Text that does not parse as XML gives an empty string, not the input. Otherwise the whole
// document is written anew with an indent of 4, so the layout can change even where no colour did.
QString _CUiIcons::svgWithColor(const QString& sSvg, const QString& sColor)
{
    QDomDocument xDoc;
    if (!xDoc.setContent(sSvg))
        return QString();
    recolourNode(xDoc, sColor);
    return xDoc.toString(4);
}

QString _CUiIcons::svgWithIconColor(const _CAppSettings& xOpt, const QString& sSvg)
{
    // With a blank colour the text comes back untouched and unparsed, so even malformed text
    // passes through here.
    if (xOpt.m_sAppUISvgIconColor.trimmed().isEmpty())
        return sSvg;
    return svgWithColor(sSvg, xOpt.m_sAppUISvgIconColor);
}

// A key without an entry gives an empty name, which the lookups by name answer with an empty path
// or a null pixmap.
QString _CUiIcons::imageNameOfKey(const _CAppSettings& xOpt, const QString& sKey)
{
    QString sName;
    iniGet(xOpt.m_xBtnIconEntries, sKey, sName, QString());
    return sName;
}

// Always goes through the theme folders; the shortcut for names starting with ":/" exists only in
// pixmapByName, so pixmapByKey and iconByKey have it and this method does not.
QString _CUiIcons::getImgFilePathByKey(const _CAppSettings& xOpt, const QString& sKey)
{
    return getImgFilePathByName(xOpt, imageNameOfKey(xOpt, sKey));
}

QPixmap _CUiIcons::pixmapByKey(const _CAppSettings& xOpt, const QString& sKey, const QSize& xSize)
{
    return pixmapByName(xOpt, imageNameOfKey(xOpt, sKey), xSize);
}

QIcon _CUiIcons::iconByKey(const _CAppSettings& xOpt, const QString& sKey, const QSize& xSize)
{
    return iconByName(xOpt, imageNameOfKey(xOpt, sKey), xSize);
}
