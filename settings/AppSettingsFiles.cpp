// The settings file and its side files: where they lie, loading in start-up order, the
// atomic owner-only save, the MIME-type table and the named colours.
#include "settings/AppSettings.h"
#include "core/IniValues.h"
#include "settings/MruDbEntry.h"
#include "settings/SettingsLists_p.h"
#include "settings/SettingsMerge_p.h"
#include "settings/CommonIcons.h"
#include "settings/NamedColors.h"

#include "core/FileSizeScale.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/TextFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

// Used both for the temporary file of a save and for the finished file, so group and others have
// no access in either state.
const QFileDevice::Permissions s_nOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A hidden settings file needs a folder even where no home directory is known; the program's own
// folder takes over then, so the result is not empty merely because the home is.
QString perUserFolder()
{
    const QString sHome = QDir::homePath();
    return sHome.isEmpty() ? QCoreApplication::applicationDirPath() : sHome;
}

// Only the last extension is cut off, so "my.app.exe" gives "my.app". The fixed name stands in
// when the program path yields nothing, since the per-user file names would otherwise begin with
// the bare version number.
QString perUserBaseName()
{
    const QString sBase = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return sBase.isEmpty() ? QStringLiteral("kvxedit") : sBase;
}

// A failure is only logged and the caller goes on. bWithFolder changes nothing but the log text:
// the full path or just the file name.
void setOwnerOnly(const QString& sPath, bool bWithFolder)
{
    if (!QFile::setPermissions(sPath, s_nOwnerOnly))
        qWarning().noquote() << "Failed to set file permissions:"
                             << (bWithFolder ? sPath : QFileInfo(sPath).fileName());
}

// Writes sText as UTF-8 with a byte-order mark through a temporary file in the same
// folder that replaces the old file only when everything was written; owner-only
// permissions throughout.
bool saveOwnerOnlyUtf8(const QString& sPath, const QString& sText, QString* psError)
{
    QSaveFile xFile(sPath);
    if (!xFile.open(QIODevice::WriteOnly)) {
        if (psError)
            *psError = xFile.errorString();
        qWarning().noquote() << "Failed to write file:" << sPath << xFile.errorString();
        return false;
    }
    // Set on the temporary file before a byte of text goes in, so the contents are not readable by
    // others while the save is under way.
    xFile.setPermissions(s_nOwnerOnly);
    const QByteArray xBytes = QByteArray("\xEF\xBB\xBF", 3) + sText.toUtf8();
    // commit() alone does not notice a write cut short when the buffer is flushed (a
    // full disk): it would put the cut file in place. Flush first and give up on error.
    const bool bWritten = xFile.write(xBytes) == xBytes.size() && xFile.flush();
    // The error text is taken before cancelWriting() so that it still describes the failed write
    // or flush.
    QString sErr = bWritten ? QString() : xFile.errorString();
    if (!bWritten)
        xFile.cancelWriting();
    // After a failed write commit() is not reached, and the old file stays as it was. When
    // commit() itself fails, sErr is still empty and is fetched inside the branch.
    if (!bWritten || !xFile.commit()) {
        if (sErr.isEmpty())
            sErr = xFile.errorString();
        if (psError)
            *psError = sErr;
        qWarning().noquote() << "Failed to write file:" << sPath << sErr;
        return false;
    }
    return true;
}

} // namespace

// The last matching switch wins: "-portable --userIni" gives false, the reverse order gives true.
// One or more leading dashes and any letter case are accepted, but the whole argument has to
// match, so "-portable=1" is ignored. With no match bDefault comes back.
bool _CAppSettings::isPortableCommandLine(const QStringList& vArgs, bool bDefault)
{
    static const QRegularExpression s_rePortable(
        QStringLiteral("^[-]+(portable|portableIni|portableConfig)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_reUser(
        QStringLiteral("^[-]+(userIni|localIni|userConfig|localConfig)$"),
        QRegularExpression::CaseInsensitiveOption);
    bool bPortable = bDefault;
    for (const QString& sArg : vArgs) {
        if (s_rePortable.match(sArg).hasMatch())
            bPortable = true;
        else if (s_reUser.match(sArg).hasMatch())
            bPortable = false;
    }
    return bPortable;
}

// The portable file lies beside the executable and takes its name with the extension "ini". The
// per-user file carries the major version, so major versions keep separate settings: base name
// "kvxedit" and version 3 give ".kvxedit3.ini".
QString _CAppSettings::getAppIniConfigFilePath(bool bPortable) const
{
    if (bPortable)
        return _CLocalFile::changeExtension(QCoreApplication::applicationFilePath(), QStringLiteral("ini"));
    const QString sName = QStringLiteral(".%1%2.ini").arg(perUserBaseName()).arg(m_nVerMajor);
    return _CLocalFile::concatenate(perUserFolder(), sName, QStringLiteral("/"));
}

// Unlike the settings file, the portable shortcuts file has a fixed name that does not follow the
// executable's.
QString _CAppSettings::getUserKeyboardShortcutsFilePath(bool bPortable) const
{
    if (bPortable)
        return _CLocalFile::concatenate(getPathToAppSubDir(QString()),
                                        QStringLiteral("keyboard_shortcuts.ini"), QStringLiteral("/"));
    const QString sName =
        QStringLiteral(".%1%2_keyboard_shortcuts.ini").arg(perUserBaseName()).arg(m_nVerMajor);
    return _CLocalFile::concatenate(perUserFolder(), sName, QStringLiteral("/"));
}

// Same folder and base name as the portable shortcuts file, with the extension "def"; it does not
// depend on the portable mode.
QString _CAppSettings::getDefKeyboardShortcutsFilePath() const
{
    const QString sIni = _CLocalFile::concatenate(
        getPathToAppSubDir(QString()), QStringLiteral("keyboard_shortcuts.ini"), QStringLiteral("/"));
    return _CLocalFile::changeExtension(sIni, QStringLiteral("def"));
}

// Goes from the most specific folder to the most general and stops at the first icons.ini found,
// so a theme's file hides the others entirely instead of being mixed with them.
QString _CAppSettings::getBtnIconIniFilePath() const
{
    QStringList vFolders;
    vFolders << getPathToCurUITheme();
    // A blank base theme name adds no folder to the search.
    if (!m_sAppUIBaseTheme.trimmed().isEmpty())
        vFolders << getPathToBaseUITheme();
    vFolders << getPathToCommonUITheme() << getPathToUIThemes() << QCoreApplication::applicationDirPath();
    QString sPath;
    for (const QString& sFolder : qAsConst(vFolders)) {
        sPath = _CLocalFile::concatenate(sFolder, QStringLiteral("icons.ini"), QStringLiteral("/"));
        if (QFileInfo(sPath).isFile())
            return sPath;
    }
    // Nothing was found: the path in the program folder, the last one tried, is returned. A caller
    // may thus get a path to a file that does not exist.
    return sPath;
}

// An empty name gives an empty path, not the path of the folder itself.
QString _CAppSettings::getSpecsFilePath(const QString& sFileName) const
{
    if (sFileName.isEmpty())
        return QString();
    return _CLocalFile::concatenate(getPathToAppSubDir(m_sAppPathSpecs), sFileName, QStringLiteral("/"));
}

void _CAppSettings::loadAppSettings(const QString& sPath)
{
    qDebug().noquote() << "config:" << sPath;
    {
        const QString sText = _CTextFile::load(sPath, QString());
        _CKeyValEntries xEntries;
        if (!sText.isEmpty())
            xEntries.unserialize(sText);
        // Runs for a missing or empty file too, with no entries in xEntries, so the exchange of
        // settings is not skipped on a first start.
        _ddx_settings(xEntries, true);
    }
    // Taken straight after reading, so the base holds the lists as the file gave them. Later saves
    // compare against it to tell this copy's changes from those of another.
    takeListsAsBase();
    // The foreground cannot go below 16 and so never vanishes fully, while the background may
    // reach 0. A stored 300 becomes 255, a stored foreground of 0 becomes 16.
    m_nAppUIForegroundOpacity = qBound(16, m_nAppUIForegroundOpacity, 255);
    m_nAppUIBackgroundOpacity = qBound(0, m_nAppUIBackgroundOpacity, 255);

    _validate_settings();

    // Keyboard shortcuts: the user's file, else the defaults; a key read again replaces
    // its value.
    {
        // The two files are alternatives: once the user's file exists, the defaults are not read
        // to fill in shortcuts it lacks.
        QString sKbd = getUserKeyboardShortcutsFilePath(m_bPortableIni);
        if (!QFileInfo(sKbd).isFile())
            sKbd = getDefKeyboardShortcutsFilePath();
        qDebug().noquote() << "keyboard:" << sKbd;
        const _CKeyValEntries xRead(_CTextFile::load(sKbd, QString()));
        for (auto it = xRead.entries().cbegin(); it != xRead.entries().cend(); ++it) {
            QString sVal;
            iniGet(xRead, it.key(), sVal, QString());
            iniPut(m_xShortcutEntries, it.key(), sVal);
        }
    }

    {
        const QString sIcons = getBtnIconIniFilePath();
        qDebug().noquote() << "icons:" << sIcons;
        const QString sText = _CTextFile::load(sIcons, QString());
        if (!sText.isEmpty())
            m_xBtnIconEntries.unserialize(sText);
    }

    {
        const QString sMime = getSpecsFilePath(QStringLiteral("mimetypes.ini"));
        qDebug().noquote() << "mime:" << sMime;
        const QStringList vLines = _CTextFile::load(sMime, QStringLiteral("utf8")).split(QLatin1Char('\n'));
        for (const QString& sRaw : vLines) {
            const QString sLine = sRaw.trimmed();
            if (sLine.startsWith(QLatin1String("//")) || sLine.startsWith(QLatin1Char('#')))
                continue;
            // Each line is an extension, a comma and a type: "TXT, text/plain" is stored as "txt"
            // with "text/plain". Only the first comma splits, so the type may hold further ones. A
            // line with no comma, or starting with one, is skipped silently.
            const int iComma = sLine.indexOf(QLatin1Char(','));
            if (iComma <= 0)
                continue;
            // Lower case here has to match the lower-casing in mimeTypeOf(), or lookups would
            // miss.
            const QString sExt = sLine.left(iComma).trimmed().toLower();
            const QString sType = sLine.mid(iComma + 1).trimmed();
            if (sExt.isEmpty() || sType.isEmpty())
                continue;
            iniPut(m_xMimeTypeEntries, sExt, sType);
        }
    }

    {
        const QString sColors = getSpecsFilePath(QStringLiteral("namedcolors.ini"));
        qDebug().noquote() << "colors:" << sColors;
        loadNamedColors(_CTextFile::load(sColors, QStringLiteral("utf8")));
    }

    // Has to come before msgOf() below, which fetches the text for the size unit.
    loadAppLocale();

    // What depends on the loaded texts, colours and theme: the shared icons, the colour
    // lookups of the colour helpers and the size unit text.
    _CNamedColors::installColorLookups(*this);
    _CFileSizeScale::setBytesUnitText(msgOf(QStringLiteral("Info.Hint.Bytes"), QStringLiteral("Bytes")));
    commonIcons().load(*this);
    _CHtmlUtils::setEntitiesFilePath(getSpecsFilePath(QStringLiteral("htmlentities.ini")));
}

// Fills the lookup by name, the lookup by colour and the ordered list from lines of the form "name
// = colour". A bad line is logged and skipped, and the rest is still read.
void _CAppSettings::loadNamedColors(const QString& sText)
{
    const QStringList vLines = sText.split(QLatin1Char('\n'));
    for (const QString& sRaw : vLines) {
        const QString sLine = sRaw.trimmed();
        // The '#' test looks at the start of the line only, so a value such as "#87ceeb" after the
        // equals sign is not taken for a comment.
        if (sLine.isEmpty() || sLine.startsWith(QLatin1String("//")) || sLine.startsWith(QLatin1Char('#')))
            continue;
        const int iEq = sLine.indexOf(QLatin1Char('='));
        const QString sName = iEq > 0 ? sLine.left(iEq).trimmed() : QString();
        const QString sColor = iEq > 0 ? sLine.mid(iEq + 1).trimmed() : QString();
        QColor xColor;
        // With either part missing, xColor stays invalid as constructed and the line ends in the
        // warning below.
        if (!sName.isEmpty() && !sColor.isEmpty())
            xColor.setNamedColor(sColor);
        if (!xColor.isValid()) {
            qWarning().noquote() << "Bad color entry:" << sLine;
            continue;
        }
        // The key is lower case for lookups, while the list and the lookup by colour keep the
        // spelling of the file.
        m_mColorsByName.insert(sName.toLower(), xColor);
        // The names of colours are looked up by "#rrggbb", which has no alpha: a colour that
        // is not opaque would lend its name to the opaque colour of the same components
        // ("transparent" to black) and a style sheet would then hide what it colours.
        if (xColor.alpha() == 255)
            m_mNamesByColor.insert(xColor.name(), sName);
        // Colours with transparency are listed as well. There is no test for duplicates, so a name
        // given twice appears twice.
        m_vNamedColors.append(qMakePair(sName, xColor));
    }
    // Orders by hue, then lightness, then saturation. Greys have hue -1 and come before red at hue
    // 0; among them black (lightness 0) precedes white (255). Equal colours keep their file order
    // because the sort is stable.
    if (m_bAppUISortColorList) {
        std::stable_sort(m_vNamedColors.begin(), m_vNamedColors.end(),
                         [](const QPair<QString, QColor>& a, const QPair<QString, QColor>& b) {
                             const int va[] = {a.second.hue(), a.second.lightness(), a.second.saturation()};
                             const int vb[] = {b.second.hue(), b.second.lightness(), b.second.saturation()};
                             return std::lexicographical_compare(va, va + 3, vb, vb + 3);
                         });
    }
}

// The order matters: merge with what is on disk, write the result, and only then take it as the
// new base. psError may be null.
bool _CAppSettings::saveAppSettings(const QString& sPath, QString* psError)
{
    if (sPath.isEmpty()) {
        if (psError)
            *psError = QStringLiteral("No settings file path");
        return false;
    }
    // Narrows the rights of a file already there before anything else is done with it; a failure
    // here does not stop the save.
    if (QFileInfo::exists(sPath))
        setOwnerOnly(sPath, false);
    mergeListsWithFile(sPath);
    _CKeyValEntries xEntries;
    _ddx_settings(xEntries, false);
    if (!saveOwnerOnlyUtf8(sPath, xEntries.serialize(), psError))
        return false;
    // Reached only after a successful write. After a failed one the old base stays, so this copy's
    // changes still count as changes at the next save.
    takeListsAsBase();
    if (QFileInfo::exists(sPath))
        setOwnerOnly(sPath, false);
    return true;
}

// The base is the common ancestor for the three-way merge in mergeListsWithFile(). A list that is
// merged there needs its copy taken here, or its changes would be measured against an outdated
// state.
void _CAppSettings::takeListsAsBase()
{
    m_vMRUDBsBase = m_vMRUDBs;
    m_vMRUDBsRecorded.clear();
    m_mPBase = m_mP;
    m_vAppRecoveryFilesBase = m_vAppRecoveryFiles;
    m_xTextStyleBase = m_xTextStyle;
}

// Joins the lists in memory with those another running copy may have written since. Each merge
// gets the base, this copy's list and the file's list. Only these four are merged; for other
// settings the values in memory are what gets written.
void _CAppSettings::mergeListsWithFile(const QString& sPath)
{
    // A file that is not there or holds nothing: nobody wrote it since (a list the file
    // does not name is left as this copy has it too).
    const QString sText = _CTextFile::load(sPath, QString());
    if (sText.isEmpty())
        return;
    const _CKeyValEntries xDisk(sText);
    // Asks for the count entry of a list, which tells a list that is absent from one that is
    // present but empty: the first is skipped, the second is merged as an empty list.
    const auto fnHas = [&](const QString& sKey) {
        QString s;
        return iniGet(xDisk, sKey, s, QString());
    };
    if (fnHas(iniListCountKey(QStringLiteral("MRU.DBs")))) {
        QVector<_CMruDbEntry> v;
        iniGet(xDisk, QStringLiteral("MRU.DBs"), v, m_nMRUInfoItemsCacheListMaxLen);
        // Besides the three lists this merge takes m_vMRUDBsRecorded, which takeListsAsBase()
        // clears once the result has been saved.
        m_vMRUDBs = mergeRecentDbs(m_vMRUDBsBase, m_vMRUDBs, v, m_vMRUDBsRecorded);
    }
    if (fnHas(iniListCountKey(QStringLiteral("TextStyle")))) {
        _CNamedTextStyles x;
        iniGet(xDisk, QStringLiteral("TextStyle"), x);
        m_xTextStyle = mergeTextStyles(m_xTextStyleBase, m_xTextStyle, x);
    }
    if (fnHas(iniListCountKey(QStringLiteral("p")))) {
        QMap<QString, QString> m;
        iniGetCappedMap(xDisk, QStringLiteral("p"), m);
        m_mP = mergeMaps(m_mPBase, m_mP, m);
    }
    if (fnHas(iniListCountKey(QStringLiteral("App.Recovery.Files")))) {
        QStringList v;
        iniGetCappedList(xDisk, QStringLiteral("App.Recovery.Files"), v);
        m_vAppRecoveryFiles = mergeTextSets(m_vAppRecoveryFilesBase, m_vAppRecoveryFiles, v);
    }
}

bool _CAppSettings::saveAppShortcuts(QString* psError)
{
    return saveAppShortcuts(m_xShortcutEntries, psError);
}

// Writes the given entries without taking them over into m_xShortcutEntries. The target is the
// user's file, never the defaults.
bool _CAppSettings::saveAppShortcuts(const _CKeyValEntries& xShortcuts, QString* psError) const
{
    const QString sPath = getUserKeyboardShortcutsFilePath(m_bPortableIni);
    if (!saveOwnerOnlyUtf8(sPath, xShortcuts.serialize(), psError))
        return false;
    // The shortcuts are already in place at this point, so a failure to set the rights is logged
    // but still counts as a successful save.
    if (!QFile::setPermissions(sPath, s_nOwnerOnly)) {
        qWarning().noquote() << "Failed to set file permissions:" << sPath;
        return true;
    }
    qDebug().noquote() << "Keyboard shortcuts saved:" << sPath;
    return true;
}

// Letter case does not matter: "PNG" finds the entry "png". An unknown or empty extension gives an
// empty string, so the caller has to supply its own fallback type.
QString _CAppSettings::mimeTypeOf(const QString& sExt) const
{
    if (sExt.isEmpty())
        return QString();
    QString sType;
    iniGet(m_xMimeTypeEntries, sExt.toLower(), sType, QString());
    return sType;
}
