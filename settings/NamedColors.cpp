// Named-colour lookups.
#include "settings/NamedColors.h"

#include "core/ColorUtils.h"
#include "settings/AppSettings.h"

// Looks up colours by name and names by colour in two maps of the settings object, and passes both
// lookups to _CColorUtils as callbacks. Names are searched in lower case, so the map's keys must
// be lower case too.
QColor _CNamedColors::namedColorW3(const _CAppSettings& xOpt, const QString& sName)
{
    return xOpt.m_mColorsByName.value(sName.trimmed().toLower(), QColor());
}

QString _CNamedColors::colorNameW3(const _CAppSettings& xOpt, const QColor& xColor)
{
    if (!xColor.isValid())
        return QString();
    // name() gives "#rrggbb" in lower case without alpha, so half-transparent red is looked up as
    // "#ff0000".
    return xOpt.m_mNamesByColor.value(xColor.name());
}

void _CNamedColors::installColorLookups(const _CAppSettings& xOpt)
{
    // The callbacks keep a pointer, not a copy, so they see later changes to the maps.
    const _CAppSettings* pOpt = &xOpt;
    _CColorUtils::setNamedColorLookups([pOpt](const QString& s) { return namedColorW3(*pOpt, s); },
                                       [pOpt](const QColor& c) { return colorNameW3(*pOpt, c); });
}
