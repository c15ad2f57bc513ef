// A font with HTML font sizes, standard sizes, text measuring and fitting a text to a box.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

class _CFontUtils : public QFont
{
public:
    _CFontUtils() = default;
    _CFontUtils(const QFont& xFont) : QFont(xFont) {}

    static QStringList standardFontSizes();
    // Points of an HTML size 1-7; dDef for any other.
    static double cssPointSizeOf(int nHtmlSize, double dDef);
    // The HTML size of a point size; nDef below 1 point.
    static int htmlFontSizeOf(double dPoints, int nDef);

    QSize boundingSizeOfText(const QString& sText) const;
    // The largest pixel size whose text stays below both limits; pFitted gets its size, or
    // (-1, -1) when none fits (then the font is returned unchanged).
    QFont createFontBySize(const QString& sText, int nMaxWidth, int nMaxHeight, QSize* pFitted) const;
};
