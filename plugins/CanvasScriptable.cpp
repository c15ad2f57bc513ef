// The script canvas: a pixmap under a painter that stays active, with its own state stack.
#include "plugins/CanvasScriptable.h"

#include "core/ImageBounds.h"
#include "core/NamedVar.h"
#include "plugins/ImageLimits.h"
#include "widgets/FontUtils.h"
#include "widgets/JSValue.h"
#include "widgets/Pixmap.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QPainterPath>

#include <cmath>

namespace {

const QMap<QString, QPainter::RenderHint>& renderHints()
{
    static const QMap<QString, QPainter::RenderHint> s_m{
        {QStringLiteral("ANTIALIASING"), QPainter::Antialiasing},
        {QStringLiteral("TEXT_ANTIALIASING"), QPainter::TextAntialiasing},
        {QStringLiteral("SMOOTH_PIXMAP_TRANSFORM"), QPainter::SmoothPixmapTransform},
        {QStringLiteral("HIGH_QUALITY_ANTIALIASING"), QPainter::RenderHint(0x08)}, // HighQualityAntialiasing
    };
    return s_m;
}

// 0xRRGGBB (the top byte ignored) with the alpha.
QColor colorOf(double nColor, int a = 255)
{
    // The casts keep the low 32 bits and the mask drops the top byte: 0x1FF8000 becomes 0xFF8000,
    // which is red 255, green 128, blue 0. The alpha is clamped, so 300 counts as 255.
    QColor c(QRgb(quint32(qint64(nColor)) & 0xFFFFFFu));
    c.setAlpha(qBound(0, a, 255));
    return c;
}

// Does not clamp, unlike the overload above: one component outside 0 to 255, such as r = 256,
// gives an invalid QColor.
QColor colorOf(int r, int g, int b, int a)
{
    const auto ok = [](int n) { return n >= 0 && n <= 255; };
    return (ok(r) && ok(g) && ok(b) && ok(a)) ? QColor(r, g, b, a) : QColor();
}

QString sizeText(const QSize& x)
{
    return QStringLiteral("%1x%2").arg(x.width()).arg(x.height());
}

} // namespace

// Opens the painter on a tiny white picture, so drawing works before setCanvasSize() is called.
// The painter stays bound to m_xPixmap from here on; code that assigns a new pixmap must end the
// painter first, begin it again afterwards and carry the drawing state across with saveState() and
// restoreState().
_CCanvasScriptable::_CCanvasScriptable()
{
    // Without an application object the ratio falls back to 1. With a ratio of 2 the pixmap has 2
    // x 2 device pixels but counts as 1 x 1 in painter units.
    const qreal dRatio = qApp ? qApp->devicePixelRatio() : 1.0;
    m_xPixmap = QPixmap(QSize(1, 1) * dRatio);
    m_xPixmap.setDevicePixelRatio(dRatio);
    m_xPixmap.fill(Qt::white);
    m_xPainter.begin(&m_xPixmap);
    m_xPainter.setRenderHint(QPainter::Antialiasing, true);
    // Keywords are stored in upper case and the setters upper-case what they are given, so scripts
    // may write them in either case.
    m_mPenStyles = {{QStringLiteral("SOLID"), Qt::SolidLine},
                    {QStringLiteral("DASH"), Qt::DashLine},
                    {QStringLiteral("DOT"), Qt::DotLine},
                    {QStringLiteral("DASHDOT"), Qt::DashDotLine},
                    {QStringLiteral("DASHDOTDOT"), Qt::DashDotDotLine}};
    m_mBrushPatterns = {
        {QStringLiteral("SOLID"), Qt::SolidPattern},    {QStringLiteral("DENSE1"), Qt::Dense1Pattern},
        {QStringLiteral("DENSE2"), Qt::Dense2Pattern},  {QStringLiteral("DENSE3"), Qt::Dense3Pattern},
        {QStringLiteral("DENSE4"), Qt::Dense4Pattern},  {QStringLiteral("DENSE5"), Qt::Dense5Pattern},
        {QStringLiteral("DENSE6"), Qt::Dense6Pattern},  {QStringLiteral("DENSE7"), Qt::Dense7Pattern},
        {QStringLiteral("HORIZONTAL"), Qt::HorPattern}, {QStringLiteral("VERTICAL"), Qt::VerPattern},
        {QStringLiteral("CROSS"), Qt::CrossPattern},    {QStringLiteral("BDIAG"), Qt::BDiagPattern},
        {QStringLiteral("FDIAG"), Qt::FDiagPattern},    {QStringLiteral("DIAGCROSS"), Qt::DiagCrossPattern}};
    qDebug().noquote() << "Canvas object created:" << _CNamedVar<double>("devicePixelRatio", dRatio);
}

_CCanvasScriptable::~_CCanvasScriptable()
{
    if (m_xPainter.isActive())
        m_xPainter.end();
}

// Both sides are limited first, then the height alone gives way if the area is still too large.
// With the limits of 16,384 and 2^26, a request of 10,000 x 10,000 comes out as 10,000 x 6,710,
// since 67,108,864 / 10,000 is rounded down.
QSize _CCanvasScriptable::clampedSize(int w, int h)
{
    const int nW = qBound(1, w, _CImageLimits::c_nMaxSide);
    int nH = qBound(1, h, _CImageLimits::c_nMaxSide);
    if (qint64(nW) * nH > _CImageLimits::c_nMaxArea)
        nH = int(_CImageLimits::c_nMaxArea / nW);
    return QSize(nW, nH);
}

// Turns two corners into origin and extent: (10, 20) and (110, 70) give a rectangle at (10, 20)
// that is 100 wide and 50 high.
QRectF _CCanvasScriptable::rectOf(double x1, double y1, double x2, double y2) const
{
    return QRectF(x1, y1, x2 - x1, y2 - y1);
}

void _CCanvasScriptable::replacePixmap(const QPixmap& xNew, bool bWhite)
{
    // The state has to be read while the old painter is still active, because begin() resets pen,
    // brush, font and transform to defaults.
    saveState();
    if (m_xPainter.isActive())
        m_xPainter.end();
    const QPixmap xOld = m_xPixmap;
    m_xPixmap = xNew;
    m_xPainter.begin(&m_xPixmap);
    if (bWhite) {
        // A new QPixmap has undefined contents, so it is whitened before the old picture goes to
        // its top left corner. Both steps come before restoreState(), so the script's transform
        // does not shift or turn the old picture.
        m_xPainter.fillRect(QRect(QPoint(0, 0), m_xPixmap.size()), Qt::white);
        m_xPainter.drawPixmap(0, 0, xOld);
    }
    restoreState();
}

void _CCanvasScriptable::setCanvasSize(int w, int h)
{
    const QSize xSize = clampedSize(w, h);
    if (xSize != QSize(w, h))
        qWarning().noquote() << "Canvas size limited:" << sizeText(QSize(w, h)) << "-->" << sizeText(xSize);
    const QSize xOld = m_xPixmap.size();
    QPixmap xNew(xSize);
    // With a ratio of 1, painter units equal pixels, so a canvas of 800 x 600 is drawn in exactly
    // those coordinates.
    xNew.setDevicePixelRatio(1.0);
    replacePixmap(xNew, true);
    qDebug().noquote() << "Resized canvas:" << sizeText(xOld) << "-->" << sizeText(xSize);
}

void _CCanvasScriptable::rotateCanvas(int nAngle)
{
    QTransform t;
    t.rotate(nAngle);
    // The bounding box of the turned picture: 300 x 200 at 90 degrees becomes 200 x 300. It is
    // checked before the painter is touched, so a refused rotation leaves picture and state as
    // they were.
    const QSize xSize = t.mapRect(QRect(QPoint(0, 0), m_xPixmap.size())).size();
    if (!_CImageLimits::fits(xSize)) {
        qWarning().noquote() << "Canvas rotation refused, the picture would be too large:" << sizeText(xSize);
        return;
    }
    saveState();
    m_xPainter.end();
    const QPixmap xRotated = m_xPixmap.transformed(t, Qt::FastTransformation);
    m_xPixmap = xRotated;
    m_xPainter.begin(&m_xPixmap);
    restoreState();
}

void _CCanvasScriptable::setFont(const QJSValue& ftFont)
{
    if (!ftFont.isObject())
        return;
    const _CJSValue x(ftFont);
    // Builds on the application font, not on the painter's present one, so a family or size left
    // out goes back to the default instead of keeping the earlier setting.
    QFont f = QApplication::font();
    const QString sFamily = x.property(QStringLiteral("sFontFamily")).toString();
    if (x.property(QStringLiteral("sFontFamily")).isString() && !sFamily.isEmpty())
        f.setFamily(sFamily);
    const QJSValue vSize = ftFont.property(QStringLiteral("nFontSize"));
    if (vSize.isNumber()) {
        f.setPointSizeF(vSize.toNumber());
    } else if (vSize.isString()) {
        // Text sizes carry an optional unit: "12px" sets pixels, "10.5pt" and a bare "10.5" set
        // points. Pixels have to be a whole number, so "12.5px" fails to parse and the application
        // font's size stays.
        const QString s = vSize.toString().trimmed().toLower();
        bool bOk = false;
        if (s.endsWith(QLatin1String("px"))) {
            const int n = s.chopped(2).trimmed().toInt(&bOk);
            if (bOk)
                f.setPixelSize(n);
        } else {
            const double d = (s.endsWith(QLatin1String("pt")) ? s.chopped(2).trimmed() : s).toDouble(&bOk);
            if (bOk)
                f.setPointSizeF(d);
        }
    }
    const auto flag = [&x](const char* p) { return x.property(QLatin1String(p)).toBool(); };
    f.setWeight(flag("bBold") ? QFont::Bold : QFont::Normal);
    f.setItalic(flag("bItalic"));
    f.setUnderline(flag("bUnderline"));
    f.setStrikeOut(flag("bStrikeOut"));
    m_xPainter.setFont(f);
}

void _CCanvasScriptable::setPen(const QString& sStyle, double nWidth, double nColor)
{
    const auto it = m_mPenStyles.constFind(sStyle.toUpper());
    // An unknown keyword leaves the whole pen as it was, including width and colour.
    if (it == m_mPenStyles.constEnd())
        return;
    m_xPainter.setPen(QPen(QBrush(colorOf(nColor)), nWidth, it.value(), Qt::SquareCap, Qt::BevelJoin));
}

void _CCanvasScriptable::setPenStyle(const QString& sStyle)
{
    const auto it = m_mPenStyles.constFind(sStyle.toUpper());
    if (it == m_mPenStyles.constEnd())
        return;
    QPen p = m_xPainter.pen();
    p.setStyle(it.value());
    m_xPainter.setPen(p);
}

void _CCanvasScriptable::setPenWidth(double nWidth)
{
    QPen p = m_xPainter.pen();
    p.setWidthF(nWidth);
    m_xPainter.setPen(p);
}

void _CCanvasScriptable::setPenColor(double nColor, int a)
{
    QPen p = m_xPainter.pen();
    p.setColor(colorOf(nColor, a));
    m_xPainter.setPen(p);
}

void _CCanvasScriptable::setPenColor(int r, int g, int b, int a)
{
    QPen p = m_xPainter.pen();
    p.setColor(colorOf(r, g, b, a));
    m_xPainter.setPen(p);
}

void _CCanvasScriptable::setBrush(const QString& sPattern, double nColor)
{
    const auto it = m_mBrushPatterns.constFind(sPattern.toUpper());
    if (it == m_mBrushPatterns.constEnd())
        return;
    m_xPainter.setBrush(QBrush(colorOf(nColor), it.value()));
}

void _CCanvasScriptable::setBrushPattern(const QString& sPattern)
{
    const auto it = m_mBrushPatterns.constFind(sPattern.toUpper());
    if (it == m_mBrushPatterns.constEnd())
        return;
    // Keeps the brush colour. After clearBrush() that is black, since Qt's setBrush(Qt::NoBrush)
    // resets the colour as well.
    QBrush b = m_xPainter.brush();
    b.setStyle(it.value());
    m_xPainter.setBrush(b);
}

void _CCanvasScriptable::setBrushColor(double nColor, int a)
{
    QBrush b = m_xPainter.brush();
    // A colour on a NoBrush brush would paint nothing, so setting one also turns filling on, with
    // the solid pattern.
    if (b.style() == Qt::NoBrush)
        b.setStyle(Qt::SolidPattern);
    b.setColor(colorOf(nColor, a));
    m_xPainter.setBrush(b);
}

void _CCanvasScriptable::setBrushColor(int r, int g, int b, int a)
{
    QBrush x = m_xPainter.brush();
    if (x.style() == Qt::NoBrush)
        x.setStyle(Qt::SolidPattern);
    x.setColor(colorOf(r, g, b, a));
    m_xPainter.setBrush(x);
}

void _CCanvasScriptable::clearBrush()
{
    m_xPainter.setBrush(Qt::NoBrush);
}

void _CCanvasScriptable::setTextColor(double nColor)
{
    // Text has its own colour, used by drawText() in place of the pen's. It is not part of
    // _CCanvasState, so restoreState() leaves it alone.
    m_clText = colorOf(nColor);
}

void _CCanvasScriptable::setTextColor(int r, int g, int b, int a)
{
    m_clText = colorOf(r, g, b, a);
}

void _CCanvasScriptable::translate(double x, double y)
{
    m_xPainter.translate(x, y);
}

void _CCanvasScriptable::setViewportOrg(int x, int y)
{
    m_xPainter.translate(x, y);
}

void _CCanvasScriptable::rotate(double a)
{
    m_xPainter.rotate(a);
}

void _CCanvasScriptable::scale(double sw, double sh)
{
    m_xPainter.scale(sw, sh);
}

void _CCanvasScriptable::setRenderHint(const QString& sHint, bool bOn)
{
    const auto it = renderHints().constFind(sHint.toUpper());
    if (it != renderHints().constEnd())
        m_xPainter.setRenderHint(it.value(), bOn);
}

// Pushes a snapshot on the canvas's own stack. QPainter's save() would not do, because its stack
// is lost when the painter is ended to swap the pixmap. The current point for lineTo() is not
// included.
void _CCanvasScriptable::saveState()
{
    _CCanvasState x;
    x.m_xBrush = m_xPainter.brush();
    x.m_xPen = m_xPainter.pen();
    x.m_xFont = m_xPainter.font();
    x.m_nRenderHints = int(m_xPainter.renderHints());
    x.m_xTransform = m_xPainter.worldTransform();
    m_vStates.append(x);
}

// The last state saved comes back first. One call takes one entry off the stack, and with an empty
// stack nothing changes.
void _CCanvasScriptable::restoreState()
{
    if (m_vStates.isEmpty())
        return;
    const _CCanvasState x = m_vStates.takeLast();
    m_xPainter.setFont(x.m_xFont);
    m_xPainter.setPen(x.m_xPen);
    m_xPainter.setBrush(x.m_xBrush);
    // hints switched on since the save stay on
    m_xPainter.setRenderHints(QPainter::RenderHints(x.m_nRenderHints), true);
    m_xPainter.setWorldTransform(x.m_xTransform);
}

void _CCanvasScriptable::moveTo(double x, double y)
{
    // Sets the start for the next lineTo() and draws nothing. drawLine() neither uses nor moves
    // this point.
    m_ptCur = QPointF(x, y);
}

void _CCanvasScriptable::lineTo(double x, double y)
{
    const QPointF pt(x, y);
    m_xPainter.drawLine(m_ptCur, pt);
    m_ptCur = pt;
}

void _CCanvasScriptable::arc(double x1, double y1, double x2, double y2, double a, double alen)
{
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: 90 becomes
    // 1440. The cast drops what is finer than that.
    m_xPainter.drawArc(rectOf(x1, y1, x2, y2), int(a * 16), int(alen * 16));
}

void _CCanvasScriptable::drawLine(double x1, double y1, double x2, double y2)
{
    m_xPainter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void _CCanvasScriptable::drawRect(double x1, double y1, double x2, double y2)
{
    m_xPainter.drawRect(rectOf(x1, y1, x2, y2));
}

void _CCanvasScriptable::drawRoundedRect(double x1, double y1, double x2, double y2, double xRadius,
                                         double yRadius)
{
    m_xPainter.drawRoundedRect(rectOf(x1, y1, x2, y2), xRadius, yRadius, Qt::AbsoluteSize);
}

void _CCanvasScriptable::drawRhombus(double x1, double y1, double x2, double y2)
{
    // Midpoints are taken from the unrounded corners and then cut to whole numbers: corners (0, 0)
    // and (101, 51) give the points (0, 25), (50, 0), (101, 25) and (50, 51).
    const int xm = int((x1 + x2) / 2), ym = int((y1 + y2) / 2);
    const int l = int(x1), t = int(y1), r = int(x2), b = int(y2);
    QPainterPath xPath;
    xPath.moveTo(l, ym);
    xPath.lineTo(xm, t);
    xPath.lineTo(r, ym);
    xPath.lineTo(xm, b);
    xPath.closeSubpath();
    m_xPainter.drawPath(xPath);
}

void _CCanvasScriptable::drawEllipse(double x1, double y1, double x2, double y2)
{
    m_xPainter.drawEllipse(rectOf(x1, y1, x2, y2));
}

void _CCanvasScriptable::drawPie(double x1, double y1, double x2, double y2, double a, double alen)
{
    m_xPainter.drawPie(rectOf(x1, y1, x2, y2), int(a * 16), int(alen * 16));
}

void _CCanvasScriptable::drawImage(const QString& sImgFn, int x, int y, int w, int h, bool bPierced)
{
    // The declared size is checked before anything is decoded.
    const QPixmap xPic = QPixmap::fromImage(
        _CImageBounds::decodeFile(sImgFn, nullptr, _CImageLimits::c_nMaxSide, _CImageLimits::c_nMaxArea));
    if (xPic.isNull())
        return;
    _CPixmap xImg(xPic);
    if (bPierced)
        _CPixmap::makeTransparent(xImg);
    if (xImg.isNull())
        return;
    // A negative side means the picture's own size, for width and height separately; the
    // proportions are not kept when just one is given.
    if (w < 0)
        w = xImg.width();
    if (h < 0)
        h = xImg.height();
    m_xPainter.drawPixmap(QRect(x, y, w, h), xImg);
}

QVariantList _CCanvasScriptable::drawText(const QString& sText, int x, int y, int w, int h,
                                          const QString& sOptions)
{
    static const QMap<QString, int> s_mFlags{{QStringLiteral("LEFT"), Qt::AlignLeft},
                                             {QStringLiteral("RIGHT"), Qt::AlignRight},
                                             {QStringLiteral("HCENTER"), Qt::AlignHCenter},
                                             {QStringLiteral("TOP"), Qt::AlignTop},
                                             {QStringLiteral("BOTTOM"), Qt::AlignBottom},
                                             {QStringLiteral("VCENTER"), Qt::AlignVCenter},
                                             {QStringLiteral("SINGLELINE"), Qt::TextSingleLine},
                                             {QStringLiteral("DONTCLIP"), Qt::TextDontClip}};
    int nFlags = 0;
    bool bCalc = false;
    // Words are matched whole and without trimming, and unknown ones add no flag, so "LEFT | TOP"
    // with blanks matches neither.
    for (const QString& s : sOptions.toUpper().split(QLatin1Char('|'))) {
        if (s == QLatin1String("CALCRECT"))
            bCalc = true;
        else
            nFlags |= s_mFlags.value(s, 0);
    }
    const QRect rc(x, y, w, h);
    if (bCalc) {
        const QRect r = m_xPainter.boundingRect(rc, nFlags, sText);
        return QVariantList{r.width(), r.height()};
    }
    // The pen is swapped for the text colour inside a balanced save and restore, so the script's
    // own pen is back afterwards.
    m_xPainter.save();
    m_xPainter.setPen(QPen(m_clText, 1));
    m_xPainter.drawText(rc, nFlags, sText);
    m_xPainter.restore();
    return QVariantList();
}

int _CCanvasScriptable::fontSizeForRect(const QString& sText, int w, int h)
{
    // The painter's font serves as the base and stays unchanged. The result is in pixels, so it
    // fits setFont() as text such as "14px"; a plain number there means points.
    const _CFontUtils xFont(m_xPainter.font());
    return xFont.createFontBySize(sText, w, h, nullptr).pixelSize();
}

bool _CCanvasScriptable::saveAs(const QString& sFn, const QString& sType, int nQuality)
{
    const QByteArray sFormat = sType.trimmed().toUtf8();
    // A null format makes Qt choose one from the file name's suffix. sFormat is a named local so
    // that the pointer from constData() is valid during the call.
    return m_xPixmap.save(sFn, sFormat.isEmpty() ? nullptr : sFormat.constData(), nQuality);
}

QString _CCanvasScriptable::toBase64(const QString& sType) const
{
    return _CPixmap(m_xPixmap).toBase64(sType);
}
