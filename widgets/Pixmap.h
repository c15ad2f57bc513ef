// A pixmap with image data URLs ("data:image/...;base64,..."), base64 export,
// transparency and an automatic opaque background.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QVector>

class _CPixmap : public QPixmap
{
public:
    _CPixmap();
    _CPixmap(const QPixmap& xPixmap);
    virtual ~_CPixmap();

    void _initBackColors();

    // The colour of the bottom-left pixel becomes transparent.
    static void makeTransparent(QPixmap& xPixmap);
    // Redraws the pixmap with the opacity nAlpha / 255.
    static void setPixmapOpacity(QPixmap& xPixmap, int nAlpha);
    static bool isImageDataUrl(const QString& sUrl);
    // Null (and sFormat untouched) unless the URL holds a png, jpg, jpeg, gif, bmp, tiff or
    // svg image that loads within the bounds of outside pictures (core/ImageBounds.h).
    static QPixmap pixmapFromDataUrl(const QString& sUrl, QString& sFormat);
    // Empty for a null pixmap or when saving fails; an empty format means the setting
    // "App.Tweak.PreferredFormatToSaveImage", else png.
    static QString dataUrlFromPixmap(const QPixmap& xPixmap, const QString& sFormat);

    // An opaque background of the first back colour the image does not use (white when
    // it uses them all) under the image.
    void fillWithAutoColor();
    // Empty when the format is empty, the pixmap null or saving wrote nothing.
    QString toBase64(const QString& sFormat) const;

    const QVector<QColor>& backColors() const { return m_vBackColors; }

private:
    QVector<QColor> m_vBackColors;
};
