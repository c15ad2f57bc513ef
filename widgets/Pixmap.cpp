// Pixmaps with data URLs, base64, transparency and an automatic background colour.
#include "widgets/Pixmap.h"

#include "core/ImageBounds.h"
#include "settings/AppSettings.h"

#include <QBitmap>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

// Each constructor loads one palette of candidate back colours, which fillWithAutoColor later
// searches in order. The static functions work on plain QPixmaps and do not touch that palette:
// two change their argument in place, and two convert between a pixmap and its data URL text. A
// conversion that fails gives a null pixmap or an empty string.
_CPixmap::_CPixmap()
{
    _initBackColors();
}

_CPixmap::_CPixmap(const QPixmap& xPixmap) : QPixmap(xPixmap)
{
    _initBackColors();
}

_CPixmap::~_CPixmap() = default;

// Appends to the list, so a second call would double it. The order is the order of preference:
// white first, then black.
void _CPixmap::_initBackColors()
{
    m_vBackColors << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::red) << QColor(Qt::green)
                  << QColor(Qt::blue) << QColor(Qt::yellow) << QColor(Qt::cyan) << QColor(Qt::magenta)
                  << QColor(255, 127, 39) << QColor(181, 230, 29) << QColor(0, 162, 232);
}

void _CPixmap::makeTransparent(QPixmap& xPixmap)
{
    if (xPixmap.isNull())
        return;
    const QImage xImg = xPixmap.toImage();
    // The bottom-left pixel serves as the background sample; pixels of that colour are masked out
    // wherever they lie, also inside the picture.
    const QColor clr = xImg.pixelColor(0, xImg.height() - 1);
    xPixmap.setMask(xPixmap.createMaskFromColor(clr, Qt::MaskInColor));
}

void _CPixmap::setPixmapOpacity(QPixmap& xPixmap, int nAlpha)
{
    QPixmap xNew(xPixmap.size());
    xNew.fill(Qt::transparent);
    {
        // The inner block ends the painter before xNew is assigned to the argument.
        QPainter xPainter(&xNew);
        xPainter.setOpacity(nAlpha / 255.0);
        xPainter.drawPixmap(0, 0, xPixmap);
    }
    xPixmap = xNew;
}

// Tests the prefix only, not the data. A type such as webp passes here although pixmapFromDataUrl
// does not accept it.
bool _CPixmap::isImageDataUrl(const QString& sUrl)
{
    static const QRegularExpression s_xRe(QStringLiteral("^data:image/[a-z0-9]{1,4};base64,"),
                                          QRegularExpression::CaseInsensitiveOption);
    return s_xRe.match(sUrl).hasMatch();
}

QPixmap _CPixmap::pixmapFromDataUrl(const QString& sUrl, QString& sFormat)
{
    static const QRegularExpression s_xRe(
        QStringLiteral("data:image/(png|jpg|jpeg|gif|bmp|tiff|svg);base64,"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = s_xRe.match(sUrl);
    // The pattern has no start anchor, so a data URL found further inside a text is refused here.
    if (!m.hasMatch() || m.capturedStart() != 0 || m.capturedLength() == 0)
        return QPixmap();
    const QString sType = m.captured(1);
    const QByteArray xBytes = QByteArray::fromBase64(sUrl.mid(m.capturedEnd()).toUtf8());
    const QPixmap xPix = QPixmap::fromImage(_CImageBounds::decode(xBytes, sType.toLatin1().constData()));
    if (!xPix.isNull())
        sFormat = sType;
    return xPix;
}

QString _CPixmap::dataUrlFromPixmap(const QPixmap& xPixmap, const QString& sFormat)
{
    if (xPixmap.isNull())
        return QString();
    QString sFmt = sFormat.trimmed();
    if (sFmt.isEmpty())
        sFmt = g_xOpt.m_sAppTweakPreferredFormatToSaveImage.trimmed().toLower();
    if (sFmt.isEmpty())
        sFmt = QStringLiteral("png");
    QByteArray xBytes;
    QBuffer xBuf(&xBytes);
    xBuf.open(QIODevice::WriteOnly);
    if (!xPixmap.save(&xBuf, sFmt.toLatin1().constData(), -1))
        return QString();
    return QStringLiteral("data:image/%1;base64,%2").arg(sFmt, QString::fromLatin1(xBytes.toBase64()));
}

void _CPixmap::fillWithAutoColor()
{
    if (isNull())
        return;
    const QImage xImg = toImage();
    QSet<QRgb> vUsed;
    for (int y = 0; y < xImg.height(); ++y) {
        // Alpha is forced to opaque so that colours compare by RGB alone: a half-transparent red
        // pixel makes red count as used.
        for (int x = 0; x < xImg.width(); ++x)
            vUsed.insert(xImg.pixel(x, y) | 0xff000000u);
    }
    QColor clrBack(Qt::white);
    // An image with white and black pixels but no pure red one gets red.
    for (const QColor& clr : qAsConst(m_vBackColors)) {
        if (!vUsed.contains(clr.rgb() | 0xff000000u)) {
            clrBack = clr;
            break;
        }
    }
    // fill overwrites the whole pixmap, so the image is kept here and drawn back on top.
    const QPixmap xOld = *this;
    fill(clrBack);
    QPainter xPainter(this);
    xPainter.drawPixmap(0, 0, xOld);
}

QString _CPixmap::toBase64(const QString& sFormat) const
{
    if (sFormat.isEmpty() || isNull())
        return QString();
    QByteArray xBytes;
    QBuffer xBuf(&xBytes);
    xBuf.open(QIODevice::WriteOnly);
    save(&xBuf, sFormat.toLatin1().constData(), -1);
    return xBytes.isEmpty() ? QString() : QString::fromLatin1(xBytes.toBase64());
}
