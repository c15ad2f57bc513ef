// The script image "CImage": a raster image loaded from a file or bytes, inspected and
// saved to a file or bytes in another format or quality.
#pragma once

#include <QImage>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

class _CImageScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CImageScriptable();

    Q_INVOKABLE void clear();
    // From a path, a CLocalFile or a CByteArray; sFmt empty detects the format. A failed
    // load leaves the image null and length -1.
    Q_INVOKABLE bool load(const QJSValue& xObj, const QString& sFmt = QString());
    // To a path or CLocalFile (format from the suffix when sFmt is empty) or into a
    // CByteArray (a format is needed).
    Q_INVOKABLE bool save(const QJSValue& xObj, const QString& sFmt = QString(), int nQuality = -1) const;
    Q_INVOKABLE int length() const;
    Q_INVOKABLE int width() const;
    Q_INVOKABLE int height() const;
    Q_INVOKABLE int depth() const;
    Q_INVOKABLE int bitPlaneCount() const;
    Q_INVOKABLE int bytesPerLine() const;
    Q_INVOKABLE int colorCount() const;
    Q_INVOKABLE int dotsPerMeterX() const;
    Q_INVOKABLE int dotsPerMeterY() const;
    Q_INVOKABLE double devicePixelRatio() const;
    Q_INVOKABLE double cacheKey() const;
    Q_INVOKABLE bool allGray() const;
    Q_INVOKABLE bool isGrayscale() const;
    Q_INVOKABLE bool hasAlphaChannel() const;
    Q_INVOKABLE bool isNull() const;
    Q_INVOKABLE QString text(const QString& sKey = QString()) const;
    Q_INVOKABLE QStringList textKeys() const;

    const QImage& image() const { return m_xImage; }

private:
    int m_nLength = -1;
    QImage m_xImage;
};
