// Typed members of the iniGet/iniPut family: numbers, flags, colours, geometry, byte
// arrays, string lists and string maps as the text values of _CKeyValEntries.
#pragma once

#include "core/KeyValEntries.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Getters set the out value to the default, then convert a present, non-empty value.
// A value that does not convert (letters, trailing junk, out of range) gives 0 / false /
// 0.0, not the default. Integers are read in base 10 only; blanks around them are allowed.
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, int& nVal, int nDef);
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, long& nVal, long nDef);
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, long long& nVal, long long nDef);
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, unsigned long& nVal, unsigned long nDef);
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, unsigned long long& nVal,
            unsigned long long nDef);
// Decimal integer; non-zero is true ("true" reads as false).
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, bool& bVal, bool bDef);
// Decimal floating point with a point as decimal separator.
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, double& dVal, double dDef);

// Decimal, minus sign when negative, no padding. Flags are written as the ints 1 / 0.
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, int nVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, long nVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, long long nVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, unsigned long nVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, unsigned long long nVal);

// Lists: the count under "<key>.Count", element i under "<key>.Item[i]". The getter always
// replaces the list (a missing item reads as an empty string); the setter does not remove
// item keys beyond the new count.
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QStringList& vVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QStringList& vVal);
// The count and item keys of a list stored under sKey.
QString iniListCountKey(const QString& sKey);
QString iniListItemKey(const QString& sKey, int iIndex);
// The count of a list stored under sKey as the getters use it: -1 when missing, capped at
// the number of entries plus a small allowance, so a damaged count cannot hang a load.
[[nodiscard]] int iniListCount(const _CKeyValEntries& xEntries, const QString& sKey);

// Colours: "#rrggbb" (lower case, alpha dropped) or "transparent"; an invalid colour is not
// written. Reading accepts Qt's named colours ("#rgb" ... "#aarrggbb", SVG names); an empty
// value reads as the invalid colour; a missing key reads as the default's text form.
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QColor& xVal, const QColor& xDef);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QColor& xVal);
// Keeps Qt::red and the like from being written as ints.
inline void iniPut(_CKeyValEntries& xEntries, const QString& sKey, Qt::GlobalColor eVal)
{
    iniPut(xEntries, sKey, QColor(eVal));
}
// The text form written for a colour (empty for an invalid one).
QString iniColorText(const QColor& xColor);

// Byte arrays: standard base64 with padding; an empty value reads as the default.
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QByteArray& xVal, const QByteArray& xDef);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QByteArray& xVal);

// Geometry as comma-separated decimal integers: "x,y", "w,h", "left,top,width,height".
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QPoint& xVal, const QPoint& xDef);
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QSize& xVal, const QSize& xDef);
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QRect& xVal, const QRect& xDef);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QPoint& xVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QSize& xVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QRect& xVal);

// String maps as a list whose items read "name=value" (setter: ascending name order).
// Getter: an item is split at its first "="; it is kept only when the name and the value
// are both non-empty (neither is trimmed); when a name repeats, the later item wins.
void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QMap<QString, QString>& mVal);
void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QMap<QString, QString>& mVal);
