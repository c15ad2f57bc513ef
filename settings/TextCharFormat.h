// Character format value (family, size, style flags, colours) shared by the editors'
// default formats and the display attributes of panes, with its key=value form.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class _CKeyValEntries;

class _CTextCharFormat
{
public:
    // Empty family, size 0, no style flags, black foreground, transparent background.
    _CTextCharFormat();
    virtual ~_CTextCharFormat() = default;
    _CTextCharFormat(const _CTextCharFormat&) = default;
    _CTextCharFormat& operator=(const _CTextCharFormat&) = default;

    // A copy of xBase with the family (when set), the size (when at least 1) and the four
    // style flags applied.
    virtual QFont font(const QFont& xBase) const;
    // Style-sheet declarations of the set fields joined by "; " (no final separator); the
    // colours take the UI opacities of the settings object.
    virtual QString toQssString() const;

    // Family, fractional point size, bold (weight above 57), italic, underline, strikeout.
    void initWithQFont(const QFont& xFont);
    // Fills the unset family, size and colours from xOther; the style flags stay.
    _CTextCharFormat& applyDefaults(const _CTextCharFormat& xOther);
    // Fills an empty family and a size below 1 from the font.
    _CTextCharFormat& applyDefaults(const QFont& xFont);

    // Sets the family only when it has 1 to 127 characters; whether it did.
    bool setFamily(const QString& sFamily);

    bool isFamilySet() const { return !m_sFontFamily.isEmpty(); }
    bool isSizeSet() const { return m_dFontSize >= 1.0; }

    QString m_sFontFamily;  // empty = not set
    double m_dFontSize = 0; // points; below 1 = not set
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeout = false;
    QColor m_clrForeground; // invalid = not set
    QColor m_clrBackground; // invalid = not set
};

// The colour in the four-component style-sheet form "rgba(r, g, b, a)", a as a fraction.
QString qssRgbaText(const QColor& xColor);

// Writes only the set fields under sPrefix (".FontFamily", ".FontSize", ".Bold", ".Italic",
// ".Underline", ".Strikeout", ".Foreground.Color", ".Background.Color"); an empty prefix
// writes nothing. Keys not written are not removed.
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CTextCharFormat& xFmt);
// Copies xDef into xFmt, then replaces each field whose key (or one of its older aliases)
// is present under sPrefix.
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CTextCharFormat& xFmt,
            const _CTextCharFormat& xDef);
