// The script image over QImage and its format plug-ins.
#include "plugins/ImageScriptable.h"

#include "core/ImageBounds.h"
#include "core/NamedVar.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/ImageLimits.h"
#include "plugins/LocalFileScriptable.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageWriter>
#include <QJSEngine>

namespace {

// The declared size is checked before any pixel memory is taken; an unknown one is refused.
QImage readImage(const QByteArray& xData, const QByteArray& sFmt)
{
    // An empty format name is handed on as null, not as an empty string, which is how load asks
    // for the format to be detected.
    return _CImageBounds::decode(xData, sFmt.isEmpty() ? nullptr : sFmt.constData(),
                                 _CImageLimits::c_nMaxSide, _CImageLimits::c_nMaxArea);
}

// The file twin of readImage, held to the same two limits. They work together: 16384 x 4096 pixels
// is exactly 2^26, so a picture with the longest permitted side can be no more than 4096 pixels on
// the other.
QImage readImageFile(const QString& sPath, const QByteArray& sFmt)
{
    return _CImageBounds::decodeFile(sPath, sFmt.isEmpty() ? nullptr : sFmt.constData(),
                                     _CImageLimits::c_nMaxSide, _CImageLimits::c_nMaxArea);
}

} // namespace

_CImageScriptable::_CImageScriptable() = default;

void _CImageScriptable::clear()
{
    m_xImage = QImage();
    m_nLength = -1;
}

bool _CImageScriptable::load(const QJSValue& xObj, const QString& sFmt)
{
    // Clearing first is what makes each failing return below leave a null image and length -1. The
    // price is that a picture loaded earlier is gone even when the new argument turns out to be
    // unusable.
    clear();
    const QByteArray sFormat = sFmt.toLatin1();
    QString sPath;
    if (xObj.isQObject()) {
        // An object that no script engine has wrapped has no engine here. Only object arguments
        // need one, so a path given as text still loads.
        if (!qjsEngine(this)) {
            qCritical().noquote() << "Cannot call qjsEngine(this) from within _CImageScriptable::ctor;"
                                  << _CNamedVar<QString>("xObj", xObj.toString())
                                  << _CNamedVar<QString>("sFmt", sFmt);
            return false;
        }
        QObject* p = xObj.toQObject();
        // The argument's kind is found by casting, bytes first and then a file object. Any other
        // object, or a null pointer, fails both casts and ends in false.
        if (const auto* pBytes = qobject_cast<const _CByteArrayScriptable*>(p)) {
            const QByteArray x = pBytes->bytes();
            const QImage xImage = readImage(x, sFormat);
            if (xImage.isNull()) {
                qWarning().noquote() << "Failed to load image from data:"
                                     << QStringLiteral("%1 nBytes").arg(x.size())
                                     << _CNamedVar<QString>("sFmt", sFmt);
                return false;
            }
            m_xImage = xImage;
            // The length is that of the encoded data, not of the decoded pixels.
            m_nLength = x.size();
            return true;
        }
        const auto* pFile = qobject_cast<const _CLocalFileScriptable*>(p);
        if (!pFile)
            return false;
        sPath = pFile->toStr(QString()).trimmed();
    } else {
        // A value that is not a wrapped object is used as its text, so undefined is tried as a
        // file named "undefined". Trimming means a name that begins or ends with a blank cannot be
        // reached.
        sPath = xObj.toString().trimmed();
        if (sPath.isEmpty())
            return false;
    }
    const QImage xImage = readImageFile(sPath, sFormat);
    if (xImage.isNull()) {
        qWarning().noquote() << "Failed to load image from file:" << sPath
                             << _CNamedVar<QString>("sFmt", sFmt);
        return false;
    }
    m_xImage = xImage;
    m_nLength = int(QFileInfo(sPath).size());
    return true;
}

bool _CImageScriptable::save(const QJSValue& xObj, const QString& sFmt, int nQuality) const
{
    // A null image is refused before the target is touched, so an existing file or byte array
    // keeps its content.
    if (m_xImage.isNull())
        return false;
    const QByteArray sFormat = sFmt.toLatin1();
    QString sPath;
    if (xObj.isQObject()) {
        if (!qjsEngine(this)) {
            qCritical().noquote() << "Cannot call qjsEngine(this) from within _CImageScriptable::ctor;"
                                  << _CNamedVar<QString>("xObj", xObj.toString())
                                  << _CNamedVar<QString>("sFmt", sFmt);
            return false;
        }
        QObject* p = xObj.toQObject();
        if (auto* pBytes = qobject_cast<_CByteArrayScriptable*>(p)) {
            // The encoder writes to a local array that is handed over only on success, so a failed
            // save leaves the script's byte array as it was.
            QByteArray x;
            QBuffer xBuf(&x);
            xBuf.open(QIODevice::WriteOnly);
            // A buffer has no file name to take a suffix from, so an empty format fails here
            // without trying. A quality of -1 means the format's default; otherwise the scale runs
            // from 0 to 100.
            const bool bOk = !sFormat.isEmpty() && m_xImage.save(&xBuf, sFormat.constData(), nQuality);
            if (bOk)
                pBytes->setBytes(x);
            return bOk;
        }
        const auto* pFile = qobject_cast<const _CLocalFileScriptable*>(p);
        if (!pFile)
            return false;
        sPath = pFile->toStr(QString()).trimmed();
    } else {
        sPath = xObj.toString().trimmed();
    }
    // Tested for both branches, since a file object may hold an empty path too.
    if (sPath.isEmpty())
        return false;
    // With a null format QImage goes by the suffix, so "a.png" is written as PNG; with sFmt "jpg"
    // the same name receives JPEG data.
    return m_xImage.save(sPath, sFormat.isEmpty() ? nullptr : sFormat.constData(), nQuality);
}

int _CImageScriptable::length() const
{
    return m_nLength;
}

int _CImageScriptable::width() const
{
    return m_xImage.width();
}

int _CImageScriptable::height() const
{
    return m_xImage.height();
}

int _CImageScriptable::depth() const
{
    return m_xImage.depth();
}

// Smaller than depth() when the pixel format has unused bits: RGB32 has a depth of 32 but 24
// planes.
int _CImageScriptable::bitPlaneCount() const
{
    return m_xImage.bitPlaneCount();
}

int _CImageScriptable::bytesPerLine() const
{
    return m_xImage.bytesPerLine();
}

// Zero for an image without a colour table, such as a 32-bit one.
int _CImageScriptable::colorCount() const
{
    return m_xImage.colorCount();
}

// Per metre, not per inch: 96 dpi is about 3780.
int _CImageScriptable::dotsPerMeterX() const
{
    return m_xImage.dotsPerMeterX();
}

int _CImageScriptable::dotsPerMeterY() const
{
    return m_xImage.dotsPerMeterY();
}

double _CImageScriptable::devicePixelRatio() const
{
    return m_xImage.devicePixelRatio();
}

// Script numbers are doubles, so the 64-bit key is converted; integers up to 2^53 come through
// unchanged.
double _CImageScriptable::cacheKey() const
{
    return double(m_xImage.cacheKey());
}

bool _CImageScriptable::allGray() const
{
    return m_xImage.allGray();
}

// Differs from allGray for indexed images: entry i of the colour table must be the gray (i, i, i),
// so a gray palette in another order passes allGray but not this.
bool _CImageScriptable::isGrayscale() const
{
    return m_xImage.isGrayscale();
}

// Tells about the pixel format, so it can be true for a fully opaque picture.
bool _CImageScriptable::hasAlphaChannel() const
{
    return m_xImage.hasAlphaChannel();
}

bool _CImageScriptable::isNull() const
{
    return m_xImage.isNull();
}

QString _CImageScriptable::text(const QString& sKey) const
{
    return m_xImage.text(sKey);
}

QStringList _CImageScriptable::textKeys() const
{
    return m_xImage.textKeys();
}
