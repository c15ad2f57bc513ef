// The settings object: construction, the two key-table walks and the private text packing.
#include "settings/AppSettings.h"

#include "core/PrivateText.h"
#include "settings/SettingKey_p.h"

// Keeps the program's settings: the constructor sets start values, then two table walks copy each
// key between members and entries, in the direction bLoad gives. Queries read the live values
// through functions installed when this object loads. Its constructor runs before main() and uses
// the packed texts below, which are ready by then because pointers to literals are initialised at
// compile time.
_CAppSettings g_xOpt;

namespace {

// Built-in texts, packed (see decodePrivateText).
const char* const s_pszProductName = "BnjaC0ksykvNAQAIKwJn";
const char* const s_pszEditionName = "CHjaC0gtKs7PS8wBAA5qA0U=";

} // namespace

_CAppSettings::_CAppSettings()
{
    m_sProductName = decodePrivateText(QString::fromLatin1(s_pszProductName));
    m_sEditionName = decodePrivateText(QString::fromLatin1(s_pszEditionName));

    // Keyed members start empty or zero (their classes do that), apart from these, which
    // the theme table keeps as their own defaults or which start at their table default.
    m_szAppUIFrameMinSize = QSize(600, 400);
    // Width and height 0 make this a null rectangle, which QRect::isNull() tells from a real
    // window geometry.
    m_rcAppUIFrameGeometry = QRect(-1, -1, 0, 0);
    m_nAppUIForegroundOpacity = 255;
    m_nAppUIBackgroundOpacity = 100;
    m_dViewReminderPaneWidth = 0.35;
    m_dViewReminderPaneHeight = 0.35;
    m_dViewAdvSearchFormWidth = 0.35;
    m_dViewAdvSearchFormHeight = 0.35;

    m_sAppUITreeLineColor = QStringLiteral("gray");
    m_nAppUITreeLineWidth = 1;
    m_nAppUITreeLinePenStyle = 3;
    m_nAppUIIconSizeZoomLevel = 100;
    // Without this the member would start at its in-class 0, and createActionSimply() would ask
    // for icons of 0 by 0 until settings are loaded.
    m_nAppUIIconSizeCommon = 16;
    m_nAppUIIconSizeButton = 16;
    m_nAppUIIconSizeMenuItem = 16;
    m_nAppUIIconSizeListItem = 16;
    m_nAppUIIconSizeBadge = 10;
    m_sNavCalendarCellForeColor = QStringLiteral("black");
    m_sNavCalendarCellBackColor = QStringLiteral("#eeeeee");
    m_sNavCalendarTodayForeColor = QStringLiteral("black");
    m_sNavCalendarTodayBackColor = QStringLiteral("#48b1e9");
}

void _CAppSettings::_ddx_settings(_CKeyValEntries& xEntries, bool bLoad)
{
    // The lookup reads g_xOpt whichever object loads, so loading another settings object leaves it
    // alone.
    if (bLoad && this == &g_xOpt)
        installQueryItemLookup();
    for (const auto& pKey : appSettingKeys())
        pKey->exchange(*this, xEntries, bLoad);
    _ddx_uitheme_settings(xEntries, bLoad);
}

void _CAppSettings::_ddx_uitheme_settings(_CKeyValEntries& xEntries, bool bLoad)
{
    for (const auto& pKey : themeSettingKeys())
        pKey->exchange(*this, xEntries, bLoad);
}

void _CAppSettings::installQueryItemLookup()
{
    _CQueryItem::_CSettingsLookup x;
    // Each function reads g_xOpt when called, so a setting changed later takes effect without a
    // new install.
    x.fnDeepScanPolicy = [] { return g_xOpt.m_nQueryDeepScanPolicy; };
    x.fnAutoDetectRegExp = [] { return g_xOpt.m_bQueryAutoDetectRegExp; };
    x.fnMsgOf = [](const QString& sKey, const QString& sDef) { return g_xOpt.msgOf(sKey, sDef); };
    _CQueryItem::installSettingsLookup(x);
}

QStringList _CAppSettings::settingsKeyNames()
{
    // Same order as the walks in _ddx_settings(): application keys, then theme keys.
    QStringList vNames;
    for (const auto& pKey : appSettingKeys())
        vNames << pKey->key();
    for (const auto& pKey : themeSettingKeys())
        vNames << pKey->key();
    return vNames;
}

QString _CAppSettings::textEncodingPrivate(const QString& sText, int nMethod)
{
    return _CPrivateText::encode(sText, nMethod);
}

QString _CAppSettings::textDecodingPrivate(const QString& sPacked)
{
    // Takes no method number, unlike the encoder; the packed text is all that decode() gets.
    return _CPrivateText::decode(sPacked);
}
