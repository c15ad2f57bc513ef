// The script canvas "CCanvas": a picture with a painter that stays active on it, pens,
// brushes, fonts and text colour by keyword or number, shapes, images and text, transforms,
// its own stack of drawing states, HTML pages rendered into it, and output as a file or
// base64 text. Sides are at most 16,384 pixels and the picture at most 2^26 pixels.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QVariantList>
#include <QVector>

struct _CCanvasState
{
    QBrush m_xBrush;
    QPen m_xPen;
    QFont m_xFont;
    int m_nRenderHints = 0;
    QTransform m_xTransform;
};

class _CCanvasScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CCanvasScriptable();
    ~_CCanvasScriptable() override;

    Q_INVOKABLE void setCanvasSize(int w, int h);
    Q_INVOKABLE void rotateCanvas(int nAngle);
    Q_INVOKABLE void setFont(const QJSValue& ftFont);
    Q_INVOKABLE void setPen(const QString& sStyle, double nWidth, double nColor);
    Q_INVOKABLE void setPenStyle(const QString& sStyle);
    Q_INVOKABLE void setPenWidth(double nWidth);
    Q_INVOKABLE void setPenColor(double nColor, int a = 255);
    Q_INVOKABLE void setPenColor(int r, int g, int b, int a = 255);
    Q_INVOKABLE void setBrush(const QString& sPattern, double nColor);
    Q_INVOKABLE void setBrushPattern(const QString& sPattern);
    Q_INVOKABLE void setBrushColor(double nColor, int a = 255);
    Q_INVOKABLE void setBrushColor(int r, int g, int b, int a = 255);
    Q_INVOKABLE void clearBrush();
    Q_INVOKABLE void setTextColor(double nColor);
    Q_INVOKABLE void setTextColor(int r, int g, int b, int a = 255);
    Q_INVOKABLE void translate(double x, double y);
    Q_INVOKABLE void setViewportOrg(int x, int y);
    Q_INVOKABLE void rotate(double a);
    Q_INVOKABLE void scale(double sw, double sh);
    Q_INVOKABLE void setRenderHint(const QString& sHint, bool bOn);
    Q_INVOKABLE void saveState();
    Q_INVOKABLE void restoreState();
    Q_INVOKABLE void moveTo(double x, double y);
    Q_INVOKABLE void lineTo(double x, double y);
    Q_INVOKABLE void arc(double x1, double y1, double x2, double y2, double a, double alen);
    Q_INVOKABLE void drawLine(double x1, double y1, double x2, double y2);
    Q_INVOKABLE void drawRect(double x1, double y1, double x2, double y2);
    Q_INVOKABLE void drawRoundedRect(double x1, double y1, double x2, double y2, double xRadius,
                                     double yRadius);
    Q_INVOKABLE void drawRhombus(double x1, double y1, double x2, double y2);
    Q_INVOKABLE void drawEllipse(double x1, double y1, double x2, double y2);
    Q_INVOKABLE void drawPie(double x1, double y1, double x2, double y2, double a, double alen);
    Q_INVOKABLE void drawImage(const QString& sImgFn, int x, int y, int w, int h, bool bPierced);
    // [width, height] with "CALCRECT", else an empty array after drawing.
    Q_INVOKABLE QVariantList drawText(const QString& sText, int x, int y, int w, int h,
                                      const QString& sOptions);
    Q_INVOKABLE int fontSizeForRect(const QString& sText, int w, int h);
    // Renders HTML text or a page into the canvas (CanvasScriptableHtml.cpp).
    Q_INVOKABLE void renderHtml(const QJSValue& xArg);
    Q_INVOKABLE bool saveAs(const QString& sFn, const QString& sType = QString(), int nQuality = -1);
    Q_INVOKABLE QString toBase64(const QString& sType) const;

    const QPixmap& pixmap() const { return m_xPixmap; }
    // The size the limits allow for w x h (sides 1..16,384, the height cut to keep the area).
    static QSize clampedSize(int w, int h);

private:
    // Brings the pixmap back under the painter after it was replaced.
    void replacePixmap(const QPixmap& xNew, bool bWhite);
    QRectF rectOf(double x1, double y1, double x2, double y2) const;

    QVector<_CCanvasState> m_vStates;
    QPointF m_ptCur;
    QColor m_clText;
    QPixmap m_xPixmap;
    QPainter m_xPainter;
    bool m_bPageLoaded = false;
    QMap<QString, Qt::PenStyle> m_mPenStyles;
    QMap<QString, Qt::BrushStyle> m_mBrushPatterns;
};
