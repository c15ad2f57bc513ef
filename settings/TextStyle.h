// A character format in which each part is either set or left alone.
#pragma once

#include "settings/TextCharFormat.h"

class _CTextStyle : public _CTextCharFormat
{
public:
    // Sets nothing: all enable flags off, colours invalid.
    _CTextStyle();
    _CTextStyle(const _CTextStyle& x) : _CTextCharFormat(x) { *this = x; }
    // Copies everything, then clears each part whose enable flag is off.
    _CTextStyle& operator=(const _CTextStyle& x);
    bool operator==(const _CTextStyle& x) const;

    // Applies only the enabled parts.
    QFont font(const QFont& xBase) const override;
    bool isEmpty() const;

    bool m_bFamilySet = false;
    bool m_bSizeSet = false;
    bool m_bStyleSet = false; // bold, italic, underline and strikeout together
    bool m_bForegroundSet = false;
    bool m_bBackgroundSet = false;
};

// The format keys, then ".FontStyle" as "1" or "0".
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CTextStyle& xStyle);
// The format part with xDef's format as default; the enable flags follow from what was
// read. An empty prefix leaves xStyle untouched.
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CTextStyle& xStyle,
            const _CTextStyle& xDef);
