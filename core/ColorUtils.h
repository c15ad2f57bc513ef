// Colour helpers: parsing setting texts into colours, style-sheet texts out of colours,
// opacity and lightness variants, and the average hue of an image.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QIcon;
class QPixmap;

class _CColorUtils
{
public:
    // Alpha handling of parseColor; any other value keeps the parsed alpha.
    enum AlphaPolicy : int {
        AlphaOpaque = 0,             // the result is opaque
        AlphaIfLongText = 1,         // keep the alpha only when the text is longer than 8 characters
        AlphaTransparentToWhite = 2, // a fully transparent colour becomes white; opaque
        AlphaKeep = 3,
    };

    // Qt's colour names and "#..." forms, else "rgb(r, g, b[, a])" / "rgba(r, g, b, a)" with
    // integer components 0-255. Invalid when the text is no colour.
    static QColor parseColor(const QString& sText, int nAlphaPolicy);
    // A trimmed, lower-cased Qt colour name, else a name of the named-colour table. Logs
    // "Invalid color name:" / "Undefined color name:" on the way; invalid when unknown.
    static QColor fromString(const QString& sText);
    // "rgb(r, g, b)" (bNoAlpha) or "rgba(r, g, b, a)" with a as a fraction; empty if invalid.
    static QString toRgbaString(const QColor& xColor, bool bNoAlpha);
    // "transparent", a named-colour table name, "#rrggbb" or an rgba() text; empty if invalid.
    static QString smartName(const QColor& xColor);
    static QColor adjustOpacity(const QColor& xColor, int nAlpha);
    // The colour stepped lighter or darker until its HSL lightness reaches nTarget (0-255);
    // results are cached for the life of the process.
    static QColor adjustLightness(const QColor& xColor, int nTarget);
    static QColor hueForPixmap(const QPixmap& xPixmap);
    // Invalid for an icon without sizes.
    static QColor hueForIcon(const QIcon& xIcon);

    // The named-colour table lives with the settings; they install its two lookups here.
    // Without them no names are known.
    using NameToColor = std::function<QColor(const QString&)>;
    using ColorToName = std::function<QString(const QColor&)>;
    static void setNamedColorLookups(NameToColor fnColorOf, ColorToName fnNameOf);
};
