// Lookups in the table of named colours that the settings read from "namedcolors.ini".
#pragma once

#include <QColor>
#include <QString>

class _CAppSettings;

class _CNamedColors
{
public:
    // The colour of a name (trimmed, any letter case); invalid when the table lacks it.
    static QColor namedColorW3(const _CAppSettings& xOpt, const QString& sName);
    // The name of a colour (alpha ignored); empty when it is invalid or has no name.
    static QString colorNameW3(const _CAppSettings& xOpt, const QColor& xColor);
    // Lets _CColorUtils::fromString and smartName use this table; xOpt must outlive them.
    static void installColorLookups(const _CAppSettings& xOpt);
};
