// UI theme folders, switching and reverting the theme, dark mode, applying a theme's
// settings file and the style-sheet files of the current theme.
#include "settings/AppSettings.h"

#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "settings/SettingKey_p.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString joinedThemePath(const QString& a, const QString& b)
{
    return _CLocalFile::concatenate(a, b, QStringLiteral("/"));
}

// The single source of the fallback theme name. The static string outlives the calls, which makes
// returning a reference valid.
const QString& defaultTheme()
{
    static const QString s_sLight = QStringLiteral("light");
    return s_sLight;
}

} // namespace

QString _CAppSettings::getPathToUIThemes() const
{
    return getPathToAppSubDir(m_sAppPathThemes);
}

// A blank theme setting resolves to the default theme's folder. Whether the folder exists is not
// tested here; switchToUiTheme checks the name.
QString _CAppSettings::getPathToCurUITheme() const
{
    const QString sTheme = m_sAppUICurTheme.trimmed();
    return joinedThemePath(getPathToUIThemes(), sTheme.isEmpty() ? defaultTheme() : sTheme);
}

QString _CAppSettings::getPathToDefaultUITheme() const
{
    return joinedThemePath(getPathToUIThemes(), defaultTheme());
}
QString _CAppSettings::getPathToLegacyUITheme() const
{
    return joinedThemePath(getPathToUIThemes(), QStringLiteral("legacy"));
}
QString _CAppSettings::getPathToCommonUITheme() const
{
    return joinedThemePath(getPathToUIThemes(), QStringLiteral("common"));
}

QString _CAppSettings::getPathToBaseUITheme() const
{
    const QString sBase = m_sAppUIBaseTheme.trimmed();
    // Blank means no base theme; joining a blank name would point at the folder that holds the
    // themes instead.
    return sBase.isEmpty() ? QString() : joinedThemePath(getPathToUIThemes(), sBase);
}

// Prefers the current theme's own picture and otherwise names the one in the wallpapers folder,
// without testing that the latter exists.
QString _CAppSettings::getDefWallpaperImageFile() const
{
    const QString sInTheme = joinedThemePath(getPathToCurUITheme(), QStringLiteral("bg_default.jpg"));
    if (QFileInfo(sInTheme).isFile())
        return sInTheme;
    return joinedThemePath(getPathToWallpapers(), QStringLiteral("bg_default.jpg"));
}

QString _CAppSettings::getPathToHljsStyles() const
{
    return joinedThemePath(getPathToScripts(), QStringLiteral("hljs/styles"));
}

// Selects a theme by folder name; an empty name asks for the default. This sets the theme name
// and, for "light" and "dark", some display attributes, but reads no settings file:
// injectUIThemeSettings does that.
void _CAppSettings::switchToUiTheme(const QString& sTheme)
{
    const QString sOld = m_sAppUICurTheme;
    QString sName = sTheme;
    if (sName.isEmpty()) {
        sName = defaultTheme();
        qDebug().noquote() << "Revert to default UI theme:" << sName;
    }
    const QStringList vThemes =
        QDir(getPathToUIThemes()).entryList(QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot);
    // The comparison is case-sensitive, so "Dark" is rejected if the folder is called "dark". The
    // default that replaces a rejected name is not checked against the list.
    if (!vThemes.contains(sName)) {
        qWarning().noquote() << "Invalid UI theme:" << sTheme;
        sName = defaultTheme();
    }
    // Must be assigned before the wallpaper lookup below, which finds its folder through the
    // current theme name.
    m_sAppUICurTheme = sName;
    if (sName == defaultTheme()) {
        // Going back to the default theme discards the display attributes and sets the base theme
        // again. "dark" drops just the background image, and other themes change neither at this
        // point.
        m_xAppUI = _CWidgetDispAttr();
        m_xAppUI.m_sBackgroundImgFn = getDefWallpaperImageFile();
        m_sAppUIBaseTheme = QStringLiteral("common");
    } else if (sName == QLatin1String("dark")) {
        m_xAppUI.m_sBackgroundImgFn.clear();
    }
    qDebug().noquote() << "UI theme switched:" << sOld << "-->" << sName;
}

void _CAppSettings::revertToDefautUiTheme()
{
    switchToUiTheme(QString());
}

bool _CAppSettings::isDarkMode() const
{
    return m_sAppUICurTheme.trimmed() == QLatin1String("dark");
}

// Applies a theme's settings file in three steps: theme values go back to their defaults, the
// entries of the file are read over them, and the result is validated. An unreadable or empty file
// still runs all three with no entries, which leaves the defaults.
void _CAppSettings::injectUIThemeSettings(const QString& sPath)
{
    const QString sText = _CTextFile::load(sPath, QStringLiteral("auto"));
    _CKeyValEntries xEntries;
    if (!sText.isEmpty())
        xEntries.unserialize(sText);
    // What the file leaves out takes its default, not the value an earlier theme gave it:
    // the rows that keep a member's value start again from a fresh settings object. What
    // the user chose rather than the theme stays: the icon sizes, the tree lines' width
    // and pen, and the fonts of the display attributes.
    {
        // The pattern is anchored at both ends: "App.UI.TreeLineWidth" is kept, but a longer key
        // that merely starts with it is reset.
        static const QRegularExpression s_reUserChoice(
            QStringLiteral("^App\\.UI\\.(IconSize\\..*|TreeLineWidth|TreeLinePenStyle)$"));
        const _CAppSettings xFresh;
        for (const auto& pKey : themeSettingKeys())
            if (!s_reUserChoice.match(pKey->key()).hasMatch())
                pKey->resetThemeValue(*this, xFresh);
    }
    // Reading comes after the reset, or the reset would wipe the new values; validation comes last
    // so that it sees the values from the file.
    _ddx_uitheme_settings(xEntries, true);
    _validate_uitheme_settings();
    qDebug().noquote() << "applyUISettings:" << sPath;
}

// Lists the base theme's files before the current theme's. Keep this order: in a style sheet
// joined from them, the later of two equally specific rules wins, so a theme can override its
// base. With base "common" and a "light" folder holding just appui.qss, the list is
// common/appui.qss, common/mac.qss, light/appui.qss.
QStringList _CAppSettings::getQssFiles() const
{
    QStringList vFiles;
    if (!m_sAppUIBaseTheme.trimmed().isEmpty()) {
        // A base theme is expected to supply both files, so a missing one is logged as critical;
        // the current theme may leave out either, and the loop below skips it silently.
        for (const char* psz : {"appui.qss", "mac.qss"}) {
            const QString sPath = joinedThemePath(getPathToBaseUITheme(), QLatin1String(psz));
            if (QFileInfo(sPath).isFile())
                vFiles << sPath;
            else
                qCritical().noquote() << "File not found:" << sPath;
        }
    }
    for (const char* psz : {"appui.qss", "mac.qss"}) {
        const QString sPath = joinedThemePath(getPathToCurUITheme(), QLatin1String(psz));
        if (QFileInfo(sPath).isFile())
            vFiles << sPath;
    }
    return vFiles;
}
