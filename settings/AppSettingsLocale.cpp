// Version record, default UI font, language file and the UI text lookups
// (msgOf, capOf, hintOf).
#include "settings/AppSettings.h"

#include "core/IniValues.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/PrivateText.h"
#include "core/TextFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Packed path of the compiled-in version record (":/settings/version.ini").
const char* const s_pszVerInfoPath = "Fnjas9IvTi0pycxLL9YvSy0qzszP08vMywQAX2gIfg==";

// Fills the platform part of a key, so "App.%1.DefFont.Name" becomes "App.Mac.DefFont.Name". The
// pattern must hold %1, and the language files must spell their font keys in the same way.
QString fontKey(const char* pszPattern)
{
    return QString::fromLatin1(pszPattern).arg(QStringLiteral("Mac"));
}

} // namespace

// The compiled-in resources of this static library must be registered explicitly.
static void initSettingsResources()
{
    // Q_INIT_RESOURCE declares an external function, so it has to stand in a function at global
    // scope; moved into the unnamed namespace above, it would no longer refer to the generated
    // symbol.
    Q_INIT_RESOURCE(settings);
}

// Unpacks the path of the version record, reads the record as key and value text and copies the
// entries to the version members. The resources must be registered before the load, or the ":/"
// path cannot be opened.
void _CAppSettings::loadAppVerInfo()
{
    initSettingsResources();
    const QString sFn = decodePrivateText(QString::fromLatin1(s_pszVerInfoPath));
    const QString sText = _CTextFile::load(sFn, QStringLiteral("utf8")).trimmed();
    // An empty or blank record ends the method here, leaving the version members as they were.
    if (sText.isEmpty()) {
        qCritical().noquote() << "Fatal error: Bad resouce data;" << _CNamedVar<QString>("sFn", sFn);
        return;
    }
    _CKeyValEntries xEntries(sText);
    iniGet(xEntries, QStringLiteral("major"), m_nVerMajor, 0);
    iniGet(xEntries, QStringLiteral("minor"), m_nVerMinor, 0);
    iniGet(xEntries, QStringLiteral("revision"), m_nVerRevision, 0);
    ddxString(xEntries, true, QStringLiteral("state"), m_sVerState, QString());
}

// Derives the starting UI font from the application font, so the QGuiApplication must already
// exist. Run it before loadAppLocale, which adjusts this font; a later call would overwrite the
// family and size taken from the language file.
void _CAppSettings::init()
{
    const QFont xAppFont = QGuiApplication::font();
    QString sFamily = xAppFont.family();
    static const QRegularExpression s_reSystem(QStringLiteral("Helvetica|AppleSystemUIFont"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The pattern matches anywhere in the name, so ".AppleSystemUIFont" and "Helvetica Neue" both
    // end up as plain "Helvetica", as does an empty name.
    if (sFamily.isEmpty() || s_reSystem.match(sFamily).hasMatch())
        sFamily = QStringLiteral("Helvetica");
    double dSize = xAppFont.pointSizeF();
    // pointSizeF is -1 for a font sized in pixels; the bounds turn that into 5, and a size of 60
    // into 48.
    dSize = qBound(5.0, dSize, 48.0);
    m_xUIFont.setFamily(sFamily);
    m_xUIFont.setPointSizeF(dSize);
    qDebug().noquote() << "UI font initialized by default:" << sFamily
                       << QStringLiteral("%1pt").arg(static_cast<int>(dSize));
}

// Works on a copy of the given font and replaces only what the language entries name validly, so a
// missing or rejected name or size keeps the caller's value. It reads through msgOf, hence the
// entries must be loaded first.
QFont _CAppSettings::getAppUIFontWithLocale(const QFont& xFont) const
{
    const QString sName = msgOf(fontKey("App.%1.DefFont.Name"), QString()).trimmed();
    const QString sSize = msgOf(fontKey("App.%1.DefFont.Size"), QString()).trimmed();
    QFont xOut(xFont);
    QStringList vChanges;
    if (!sName.isEmpty()) {
        const QStringList vFamilies = QFontDatabase().families();
        bool bFound = false;
        for (const QString& sFamily : vFamilies) {
            // A part of a family name is enough, in either case: "arial" is accepted when "Arial
            // Black" is installed. The font then receives the name from the language file, not the
            // family that matched.
            if (sFamily.contains(sName, Qt::CaseInsensitive)) {
                bFound = true;
                break;
            }
        }
        if (bFound) {
            xOut.setFamily(sName);
            vChanges << sName;
        } else {
            qDebug().noquote() << "Invalid font family:" << sName;
        }
    }
    if (!sSize.isEmpty()) {
        bool bOk = false;
        double d = sSize.toDouble(&bOk);
        if (!bOk)
            d = 0;
        // Text that is not a number was set to 0 above, so this one test rejects both unreadable
        // sizes and those below 5.
        if (d >= 5) {
            xOut.setPointSizeF(d);
            vChanges << QStringLiteral("%1pt").arg(QString::number(d, 'g', 6));
        }
    }
    if (!vChanges.isEmpty())
        qDebug().noquote() << "UI font reconfigured within locale:" << vChanges.join(QStringLiteral(", "));
    return xOut;
}

// Looks the key up in the language entries. A text of blanks counts as missing and yields the
// default, while a real text comes back with its outer blanks intact, so callers trim where it
// matters.
QString _CAppSettings::msgOf(const QString& sKey, const QString& sDef) const
{
    QString sText;
    iniGet(m_xLangEntries, sKey, sText, sDef);
    return sText.trimmed().isEmpty() ? sDef : sText;
}

// One entry can carry a caption and a hint, split at the first bar: "Save|Save the note" gives
// "Save" here and "Save the note" in hintOf. A default holding a bar is cut in the same way.
QString _CAppSettings::capOf(const QString& sKey, const QString& sDef) const
{
    const QString sText = msgOf(sKey, sDef);
    const int iBar = sText.indexOf(QLatin1Char('|'));
    return iBar >= 0 ? sText.left(iBar) : sText;
}

QString _CAppSettings::hintOf(const QString& sKey, const QString& sDefHint) const
{
    // The bar put before the default makes it pass through the same split as a loaded text: "|Open
    // a file" gives "Open a file". A loaded text without a bar is a caption alone, so the default
    // hint is used.
    const QString sText = msgOf(sKey, QLatin1Char('|') + sDefHint);
    const int iBar = sText.indexOf(QLatin1Char('|'));
    return iBar >= 0 ? sText.mid(iBar + 1) : sDefHint;
}

QString _CAppSettings::getLanguageIniFilePath() const
{
    QString sName = m_sAppUILanguage;
    // A language set explicitly wins; detection applies only when none is set, and it recognises
    // just a Chinese system locale. Otherwise the name stays empty, and the empty path makes
    // loadAppLocale take the default branch.
    if (sName.isEmpty() && m_bAppUIAutoDetectLang && QLocale::system().language() == QLocale::Chinese)
        sName = QStringLiteral("chs");
    if (sName.isEmpty())
        return QString();
    return _CLocalFile::concatenate(getPathToLangFiles(),
                                    _CLocalFile::changeExtension(sName, QStringLiteral("ini")),
                                    QStringLiteral("/"));
}

void _CAppSettings::loadAppLocale()
{
    const QString sPath = getLanguageIniFilePath();
    if (!sPath.isEmpty() && QFileInfo(sPath).isFile()) {
        // Starting from empty entries keeps texts of a previously loaded language from showing
        // through where the new file lacks a key.
        m_xLangEntries = _CKeyValEntries();
        const QString sText = _CTextFile::load(sPath, QString());
        if (!sText.isEmpty())
            m_xLangEntries.unserialize(sText);
        qDebug().noquote() << "lang:" << sPath;
        // Must follow the unserialize, because the font name and size are themselves looked up in
        // the new entries.
        m_xUIFont = getAppUIFontWithLocale(m_xUIFont);
    } else {
        qDebug().noquote() << "lang:"
                           << "(Default/ENU)";
    }
}
