/*
 * Prepares the process in stages and logs what each one found. The functions that return text or
 * tables can be called alone, while the void steps talk to each other through globals.
 * loadSettings fills g_xOpt, loadRuntimeLibraries takes the library folders from it and writes the
 * encryption flag back, and applyProcessSettings hands the font, charset, WebKit and proxy choices
 * on. That flag feeds the version text, so a banner made before the libraries are loaded cannot
 * show what the probe found. The command-line functions work on plain argc and argv and need no
 * application object.
 */
#include "app/StartUp.h"

#include "core/LocalFile.h"
#include "core/PrivateText.h"
#include "core/QLibraryEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "widgets/OsVersionInfo.h"
#include "model/IndexEngine.h"
#include "plugins/Mpz.h"
#include "settings/AppSettings.h"
#include "storage/qsf5.h"
#include "widgets/QMsgBox.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QScreen>
#include <QTextCodec>
#include <QWebSettings>

// The resources of this static library register themselves only when asked to.
static void initAppResources()
{
    // A static local is initialised once, so repeated calls register the resources a single time.
    // The function stays outside the namespaces because Q_INIT_RESOURCE declares an external
    // function that has to be found at global scope.
    static const bool s_bDone = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(s_bDone)
}

namespace {
// The built-in texts, kept packed (see decodePrivateText).
const char* const s_pszIconPath = "FXjas9JPLCjQL0ksykvN0c3JT8/XKy5LBwBRiAe8";
const char* const s_pszBannerLine =
    "PnjaBcGBDYAwCATAVX4A4w6OgvI1RoQG2hi3925DZ1a4GG6P16gnsUsRLRJfzITHYC3QOOZDHwVxRbuMtf7R3BbS";
const char* const s_pszWebsite = "G3jayygpKSi20tcvSSzKS83RS61IzC3ISdXLL0rXBwCO2goR";
const char* const s_pszContact = "GnjaKy4tKMgvKnEoSSzKS83RS61IzC3ISdXLL0oHAJCHCnQ=";

// An absolute sPath ignores sDir. cleanPath then folds the dots without looking at the disk:
// "../x.log" in "/home/u/run" gives "/home/u/x.log".
QString absoluteIn(const QString& sPath, const QString& sDir)
{
    return QDir::cleanPath(QFileInfo(sPath).isAbsolute() ? sPath : QDir(sDir).absoluteFilePath(sPath));
}

// Takes QSizeF because the QSize values of a screen convert to it implicitly; whole numbers print
// without a fraction, as in "1920x1080".
QString sizeText(const QSizeF& x)
{
    return QStringLiteral("%1x%2").arg(x.width()).arg(x.height());
}

// The callbacks of a storage stream that does nothing: the probe only asks whether the
// library can build an encrypting stream over one.
class _CQsfStreamDummy
{
public:
    // Each callback reports failure (-1 or false) and leaves its pointers alone, so a null user
    // pointer does no harm and a library that tries real input or output gets an error instead of
    // data.
    static int s_pCallbackStreamRead(void*, int, void*) { return -1; }
    static int s_pCallbackStreamWrite(const void*, int, void*) { return -1; }
    static bool s_pCallbackStreamFlush(int, void*) { return false; }
    static bool s_pCallbackStreamSeek(long long, int, void*) { return false; }
    static long long s_pCallbackStreamGetSize(void*) { return -1; }
    static bool s_pCallbackStreamSetSize(long long, void*) { return false; }
    static long long s_pCallbackStreamGetPos(void*) { return -1; }
};

// Points xLib at sBase inside sFolder and hands back the result of setLibrary. Callers go through
// several base names with it, so it has to cope with a handle that is already loaded.
bool tryLoad(QLibraryEx& xLib, const QString& sFolder, const QString& sBase)
{
    // Function pointers resolved from the old library are invalid after this, which is why users
    // such as probeEncryption resolve theirs anew instead of keeping them.
    if (xLib.isLoaded())
        xLib.unload();
    // The handle's own auto-unload setting is passed back in, so trying another name does not
    // change it.
    return xLib.setLibrary(_CLocalFile::concatenate(sFolder, sBase, QStringLiteral("/")).trimmed(),
                           xLib.autoUnload());
}

// Whether the loaded storage library builds an encrypting stream; every stream made for
// the question is destroyed before it returns.
bool probeEncryption()
{
    // decltype only borrows the header's signatures and creates no link-time need for the library.
    // Either pointer can be null when the loaded library lacks that export, so each is tested
    // before use.
    auto fnCustom = g_xQsfDll.resolveAs<decltype(&create_stream_custom)>("create_stream_custom");
    auto fnDestroy = g_xQsfDll.resolveAs<decltype(&destroy_stream)>("destroy_stream");
    // Stays null when the export is missing or the library refuses the callbacks; the answer is
    // then false.
    qsf5_stream* pProbe = nullptr;
    if (fnCustom) {
        pProbe =
            fnCustom(&_CQsfStreamDummy::s_pCallbackStreamRead, &_CQsfStreamDummy::s_pCallbackStreamWrite,
                     &_CQsfStreamDummy::s_pCallbackStreamFlush, &_CQsfStreamDummy::s_pCallbackStreamSeek,
                     &_CQsfStreamDummy::s_pCallbackStreamGetSize, &_CQsfStreamDummy::s_pCallbackStreamSetSize,
                     &_CQsfStreamDummy::s_pCallbackStreamGetPos, nullptr);
    }
    bool bEncrypt = false;
    if (pProbe) {
        // An absent export and a null stream from a present one both mean no encryption, so the
        // answer rests on what the library does and not on its file name.
        if (auto fnAes =
                g_xQsfDll.resolveAs<decltype(&create_ostream_aes_encrypt)>("create_ostream_aes_encrypt")) {
            // The length handed to fnAes has to match this array. Nothing is written through the
            // stream; getting one back is the whole test.
            const char vKey[32] = {};
            if (qsf5_stream* pAes = fnAes(pProbe, vKey, 32)) {
                // The encrypting stream goes first because it was built over pProbe, which must
                // outlive it.
                if (fnDestroy)
                    fnDestroy(pAes);
                bEncrypt = true;
            }
        }
    }
    if (pProbe && fnDestroy)
        fnDestroy(pProbe);
    return bEncrypt;
}
} // namespace

namespace _CStartUp {
// argv[0] can be null when a process is started with an empty argument list; that case ends in the
// same fallback as an empty title.
QString programTitle(const char* pszArgv0)
{
    const QString s = pszArgv0 ? _CLocalFile::titleOf(QString::fromUtf8(pszArgv0)) : QString();
    return s.isEmpty() ? QStringLiteral("kvx8edit") : s;
}

// The first matching argument decides and later ones are not looked at. With "--LogFile=run.log"
// and sLaunchDir "/home/u/work" the result is "/home/u/work/run.log". The day and both folders are
// parameters, so the default name does not depend on the clock or on the current directory at the
// time of the call.
QString logFileOf(int argc, const char* const* argv, const QString& sTitle, const QDate& dToday,
                  const QString& sLaunchDir, const QString& sHomeDir)
{
    // Group 3 holds the value together with its "=". A value containing one of * ? < > | ^ makes
    // the whole argument fail to match, so it is passed over and the search goes on.
    static const QRegularExpression re(QStringLiteral("^([-]+)(logfile|logfn|logging)(=[^*?<>|^]*)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        const auto m = re.match(QString::fromUtf8(argv[i]));
        if (!m.hasMatch())
            continue;
        QString sName = m.captured(3);
        // Strips every leading "=": "=run.log" and "==run.log" both become "run.log", while a bare
        // "=" becomes empty and falls through to the default name below.
        while (sName.startsWith(QLatin1Char('=')))
            sName.remove(0, 1);
        if (!sName.isEmpty())
            return absoluteIn(sName, sLaunchDir);
        return absoluteIn(sTitle + QLatin1Char('_') + dToday.toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".log"),
                          sHomeDir);
    }
    return QString();
}

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid. The names are stored in lower case, and a lookup has to lower its own text first.
const QVector<QPair<QString, Qt::ApplicationAttribute>>& attributeTable()
{
    static const QVector<QPair<QString, Qt::ApplicationAttribute>> v = [] {
        // The numbers are Qt's values for the attributes of these names. The cast below checks
        // nothing, so a wrong number would silently switch a different attribute.
        const QVector<QPair<const char*, int>> vRaw = {{"DontShowIconsInMenus", 2},
                                                       {"DontShowShortcutsInContextMenus", 28},
                                                       {"NativeWindows", 3},
                                                       {"DontCreateNativeWidgetSiblings", 4},
                                                       {"PluginApplication", 5},
                                                       {"DontUseNativeMenuBar", 6},
                                                       {"MacDontSwapCtrlAndMeta", 7},
                                                       {"Use96Dpi", 8},
                                                       {"SynthesizeTouchForUnhandledMouseEvents", 11},
                                                       {"SynthesizeMouseForUnhandledTouchEvents", 12},
                                                       {"UseHighDpiPixmaps", 13},
                                                       {"ForceRasterWidgets", 14},
                                                       {"UseDesktopOpenGL", 15},
                                                       {"UseOpenGLES", 16},
                                                       {"UseSoftwareOpenGL", 17},
                                                       {"ShareOpenGLContexts", 18},
                                                       {"SetPalette", 19},
                                                       {"EnableHighDpiScaling", 20},
                                                       {"DisableHighDpiScaling", 21},
                                                       {"UseStyleSheetPropagationInWidgetStyles", 22},
                                                       {"DontUseNativeDialogs", 23},
                                                       {"SynthesizeMouseForUnhandledTabletEvents", 24},
                                                       {"CompressHighFrequencyEvents", 25},
                                                       {"CompressTabletEvents", 29},
                                                       {"DontCheckOpenGLContextThreadAffinity", 26},
                                                       {"DisableShaderDiskCache", 27},
                                                       {"DisableWindowContextHelpButton", 30}};
        QVector<QPair<QString, Qt::ApplicationAttribute>> vOut;
        for (const auto& x : vRaw)
            vOut.append(
                {QString::fromLatin1(x.first).toLower(), static_cast<Qt::ApplicationAttribute>(x.second)});
        return vOut;
    }();
    return v;
}

// Several of these attributes only work when set before the application object is created, so this
// belongs ahead of it. "--Use96Dpi" gives (Use96Dpi, true) and "-use96dpi-" gives (use96dpi,
// false). A repeated switch is applied and reported each time, and the last one stands.
QVector<QPair<QString, bool>> applyAttributeSwitches(int argc, const char* const* argv)
{
    // Letters and digits only between the dashes, so an argument such as "-logfile=x" does not
    // match. A bare "-logfile" does match, but it is not in the table and changes nothing.
    static const QRegularExpression re(QStringLiteral("^([-]+)([a-z0-9]{1,64})([-]*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QVector<QPair<QString, bool>> vChanged;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i] || !*argv[i])
            continue;
        const auto m = re.match(QString::fromUtf8(argv[i]));
        if (!m.hasMatch())
            continue;
        const QString sName = m.captured(2);
        for (const auto& x : attributeTable()) {
            // Names in the table are unique, so the search can stop at the first hit.
            if (x.first == sName.toLower()) {
                const bool bOn = m.captured(3).isEmpty();
                QCoreApplication::setAttribute(x.second, bOn);
                qDebug().noquote() << "chgAppAttr:" << sName + QLatin1Char('=') + (bOn ? "true" : "false");
                vChanged.append({sName, bOn});
                break;
            }
        }
    }
    return vChanged;
}

// 8, 3, 0 gives "8.3"; 8, 0, 0 gives "8.0", because only the last ".0" goes; 8, 3, 10 stays
// "8.3.10".
QString versionText(int nMajor, int nMinor, int nRevision, bool bEncryption)
{
    static const QRegularExpression reZero(QStringLiteral("\\.0$"));
    QString s = QStringLiteral("%1.%2.%3").arg(nMajor).arg(nMinor).arg(nRevision).trimmed();
    s.replace(reZero, QString());
    // Added after the zero is removed: the pattern is anchored at the end and would not match
    // "8.3.0e".
    if (bEncryption)
        s += QLatin1Char('e');
    return s.trimmed();
}

QString applicationName()
{
    return (g_xOpt.m_sProductName + QLatin1Char(' ') + g_xOpt.m_sEditionName).trimmed();
}

// Reads g_xOpt at the time of the call, so the "e" appears only once the storage flag is set. An
// empty state word leaves no trailing blank.
QString versionWithState()
{
    return QStringLiteral("%1 %2")
        .arg(versionText(g_xOpt.m_nVerMajor, g_xOpt.m_nVerMinor, g_xOpt.m_nVerRevision,
                         g_xOpt.m_bStorageCanEncrypt),
             g_xOpt.m_sVerState)
        .trimmed();
}

QString iconPath()
{
    // Resources have to be registered before a caller can open a path that lies in them, so asking
    // for the icon path does it.
    initAppResources();
    return decodePrivateText(QString::fromLatin1(s_pszIconPath));
}

// The second line is put together from g_xOpt at each call; the others are fixed texts.
QStringList bannerLines()
{
    const QString sStars(39, QLatin1Char('*'));
    return {sStars,
            (applicationName() + QLatin1Char(' ') + versionWithState()).trimmed(),
            decodePrivateText(QString::fromLatin1(s_pszBannerLine)),
            QStringLiteral("Website: ") + decodePrivateText(QString::fromLatin1(s_pszWebsite)),
            QStringLiteral("Contact: ") + decodePrivateText(QString::fromLatin1(s_pszContact)),
            sStars};
}

// A null screen gives the label alone, so the signal handlers can pass on whatever pointer they
// receive. Otherwise the label is followed by name=value items separated by blanks.
QString screenLine(const QString& sLabel, const QScreen* p)
{
    if (!p)
        return sLabel;
    auto item = [](const char* pszName, const QString& sVal) {
        return QLatin1String(pszName) + QLatin1Char('=') + sVal;
    };
    QStringList v{sLabel};
    // The three names go into one arg call, so a "%1" inside a manufacturer or model name is not
    // taken for a placeholder. Of the sizes, physicalSize is in millimetres and the others are in
    // pixels.
    v << item("device", QStringLiteral("%1 %2 %3").arg(p->manufacturer(), p->name(), p->model()))
      << item("size", sizeText(p->size())) << item("availableSize", sizeText(p->availableSize()))
      << item("availableVirtualSize", sizeText(p->availableVirtualSize()))
      << item("physicalSize", QStringLiteral("%1x%2").arg(QString::number(p->physicalSize().width(), 'g'),
                                                          QString::number(p->physicalSize().height(), 'g')))
      << item("virtualSize", sizeText(p->virtualSize())) << item("geometry", sizeText(p->geometry().size()))
      << item("virtualGeometry", sizeText(p->virtualGeometry().size()))
      << item("physicalDotsPerInch",
              QStringLiteral("%1:%2").arg(QString::number(p->physicalDotsPerInchX(), 'g'),
                                          QString::number(p->physicalDotsPerInchY(), 'g')))
      << item("logicalDotsPerInch",
              QStringLiteral("%1:%2").arg(QString::number(p->logicalDotsPerInchX(), 'g'),
                                          QString::number(p->logicalDotsPerInchY(), 'g')))
      << item("devicePixelRatio", QString::number(p->devicePixelRatio()))
      << item("orientation",
              QString::fromLatin1(QMetaEnum::fromType<Qt::ScreenOrientation>().valueToKey(p->orientation())))
      << item("depth", QString::number(p->depth()));
    // Compared at the moment of the call, so the same screen can be logged with the mark once and
    // without it later.
    if (p == QGuiApplication::primaryScreen())
        v << QStringLiteral("[Primary]");
    return v.join(QLatin1Char(' '));
}

// The count covers the whole list, including entries that give no name line. "A=1", "=x" and "B"
// produce "Env: 3" and then just "A".
QStringList environmentLines(const QStringList& vEnvironment)
{
    QStringList v{QStringLiteral("Env: %1").arg(vEnvironment.size())};
    for (const QString& s : vEnvironment) {
        const int n = s.indexOf(QLatin1Char('='));
        // Position 0 would be an empty name and -1 means there is no "=" at all; both are left
        // out.
        if (n > 0)
            v << s.left(n);
    }
    return v;
}

void logEnvironmentOfProcess()
{
    qDebug().noquote() << "OsVer:" << _COsVersionInfo::osVerInfo()
                       << QStringLiteral("(%1)").arg(QGuiApplication::platformName())
                       << QGuiApplication::desktopFileName();
    // This is the Qt version the program was compiled against, which can differ from the library
    // loaded at run time.
    qDebug().noquote() << "QtVer:" << QT_VERSION_STR;
    qDebug().noquote() << "pwd:" << QDir::currentPath();
    qDebug().noquote() << "home:" << QDir::homePath();
    qDebug().noquote() << "temp:" << QDir::tempPath();
    qDebug().noquote() << "exec:" << QCoreApplication::applicationFilePath();
}

// Logs the screens present now, then hooks the signals for later changes. It needs the application
// object, and a second call would log every later event twice.
void logScreensAndHookSignals()
{
    const auto vScreens = QGuiApplication::screens();
    for (int i = 0; i < vScreens.size(); ++i)
        qDebug().noquote() << screenLine(QStringLiteral("screen[%1]:").arg(i), vScreens[i]);
    auto* pApp = qApp;
    // The application is both sender and context, so the connections end with it. The screen
    // handlers use their pointer during the call only and keep no copy, since a removed screen
    // does not live on.
    QObject::connect(pApp, &QGuiApplication::primaryScreenChanged, pApp, [](QScreen* p) {
        qDebug().noquote() << screenLine(QStringLiteral("primaryScreenChanged:"), p);
    });
    QObject::connect(pApp, &QGuiApplication::screenAdded, pApp,
                     [](QScreen* p) { qDebug().noquote() << screenLine(QStringLiteral("screenAdded:"), p); });
    QObject::connect(pApp, &QGuiApplication::screenRemoved, pApp, [](QScreen* p) {
        qDebug().noquote() << screenLine(QStringLiteral("screenRemoved:"), p);
    });
    QObject::connect(pApp, &QGuiApplication::lastWindowClosed, pApp,
                     [] { qDebug().noquote() << "QGuiApplication::lastWindowClosed."; });
    QObject::connect(pApp, &QGuiApplication::fontDatabaseChanged, pApp,
                     [] { qDebug().noquote() << "QGuiApplication::fontDatabaseChanged."; });
    QObject::connect(pApp, &QGuiApplication::fontChanged, pApp,
                     [](const QFont& f) { qDebug().noquote() << "QGuiApplication::fontChanged:" << f; });
    QObject::connect(pApp, &QGuiApplication::paletteChanged, pApp, [](const QPalette& x) {
        qDebug().noquote() << "QGuiApplication::paletteChanged:" << x;
    });
}

// The order matters: the portable flag chooses the settings file, init() runs before loading so
// that it cannot reset loaded values, and the macros are updated last, from the loaded state.
void loadSettings()
{
    g_xOpt.m_bPortableIni = _CAppSettings::isPortableCommandLine(QCoreApplication::arguments(), false);
    const QString sIni = g_xOpt.getAppIniConfigFilePath(g_xOpt.m_bPortableIni);
    g_xOpt.init();
    g_xOpt.loadAppSettings(sIni);
    g_xOpt.updateAppUiMacros();
}

// Needs loadSettings first, because the library folders come from g_xOpt. A library that fails to
// load is logged and the remaining ones are still tried.
void loadRuntimeLibraries()
{
    // 1. The storage library, under either base name, with its encryption probe.
    const QString sQsfDir = g_xOpt.getPathToQsfDll();
    // The second name is tried only when the first cannot be loaded.
    for (const char* pszBase : {"qsf5e", "qsf5"}) {
        if (!tryLoad(g_xQsfDll, sQsfDir, QLatin1String(pszBase)))
            continue;
        if (probeEncryption()) {
            // Only ever raised here. With 8, 3, 0 the application version becomes "8.3e"; when the
            // probe says no, the version set earlier stays untouched.
            g_xOpt.m_bStorageCanEncrypt = true;
            QCoreApplication::setApplicationVersion(
                versionText(g_xOpt.m_nVerMajor, g_xOpt.m_nVerMinor, g_xOpt.m_nVerRevision, true));
        }
        qDebug().noquote() << "qsf5:" << g_xQsfDll.path()
                           << (g_xOpt.m_bStorageCanEncrypt ? QStringLiteral("[Encryption]") : QString());
        // Reached without encryption as well: any library that loads ends the search.
        break;
    }
    // 2. Without it nothing can be opened; say so once and go on.
    if (!g_xQsfDll.isLoaded()) {
        QMsgBox xBox(QStringLiteral("Failed to load the QSF-5 storage library.") + QStringLiteral("\n\n") +
                         g_xQsfDll.path(),
                     applicationName(), false, 0, nullptr);
        xBox.critical();
        qCritical().noquote() << "qsf5:" << g_xQsfDll.path() << "[FAILED]";
    }
    // 3. The indexer logs its own line.
    g_xIndexEngine.init();
    // 4. libminizip.
    if (tryLoad(g_xZipDll, g_xOpt.getPathToZipDll(), QStringLiteral("libminizip")))
        qDebug().noquote() << "zip:" << g_xZipDll.path();
    else
        qCritical().noquote() << "zip:" << g_xZipDll.path() << "[FAILED]";
    // 5. GMP under its three names, with the program's memory functions.
    const QString sGmpDir = g_xOpt.getPathToGmpDll();
    bool bGmp = false;
    // The first name that loads is kept; tryLoad releases whatever the handle held before each
    // attempt.
    for (const char* pszBase : {"libgmp-10", "libgmp.10", "libgmp"}) {
        if (tryLoad(g_xGmpDll, sGmpDir, QLatin1String(pszBase))) {
            bGmp = true;
            break;
        }
    }
    if (bGmp) {
        // Has to come after the load, as the functions live in the library, and before any number
        // is created: GMP would otherwise resize or free with the new functions a block it got
        // from the old ones.
        _CMpz::hookMemoryFunctions();
        qDebug().noquote() << "gmp:" << g_xGmpDll.path();
    } else {
        qCritical().noquote() << "gmp:" << g_xGmpDll.path() << "[FAILED]";
    }
}

// Runs after loadSettings, since each value comes from g_xOpt. The charset, WebKit and proxy parts
// change process-wide state; the font, math and icon colour parts only write log lines.
void applyProcessSettings()
{
    const QFont xFont = g_xOpt.m_xAppUI.font(g_xOpt.m_xUIFont);
    // pointSizeF is -1 for a font sized in pixels, and the line then shows "-1pt".
    qDebug().noquote() << "font:" << xFont.family()
                       << QString::number(xFont.pointSizeF(), 'g', 6) + QStringLiteral("pt")
                       << QStringLiteral("weight/%1").arg(xFont.weight());

    const QString sCharset = g_xOpt.m_sAppTweakCharset.trimmed();
    QTextCodec* pCodec = nullptr;
    // An empty setting, or one starting with "system" in any case, keeps the locale's codec. An
    // unknown name gives a null codec and ends up in the same default branch.
    if (!sCharset.isEmpty() && !sCharset.startsWith(QLatin1String("system"), Qt::CaseInsensitive))
        pCodec = QTextCodec::codecForName(sCharset.toLatin1());
    if (pCodec) {
        qDebug().noquote() << "charset:" << pCodec->name() << "(Custom)";
        // Changes the codec behind the local 8-bit conversions of QString for the whole process,
        // not just for one document.
        QTextCodec::setCodecForLocale(pCodec);
    } else if (QTextCodec* pDef = QTextCodec::codecForLocale()) {
        qDebug().noquote() << "charset:" << pDef->name() << "(Default)";
    }

    // WebKit: the editor's attribute table, and nothing kept between pages or on disk.
    QWebSettings* pWeb = QWebSettings::globalSettings();
    // Comes before the zero limits below, so those stand whatever it sets itself.
    QHtmlEditQwk::initWebKitSettings(pWeb);
    QWebSettings::setMaximumPagesInCache(0);
    // The zeros are the lower and upper limit for dead objects and the total capacity, so WebKit's
    // memory cache holds nothing back.
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    QWebSettings::setOfflineStorageDefaultQuota(0);
    QWebSettings::setOfflineWebApplicationCacheQuota(0);

    // Applies to connections that have no proxy of their own.
    QNetworkProxy::setApplicationProxy(g_xOpt.networkProxy());

    qDebug().noquote() << "math:" << g_xOpt.m_sContentMathRenderers;
    const QString sMathjax = g_xOpt.getPathToMathjax();
    QString sStatus;
    // Tests the raw setting and not the resolved path, to tell a folder that was never configured
    // from one that is configured but missing. The status goes to the log only.
    if (g_xOpt.m_sAppPathMathjax.trimmed().isEmpty())
        sStatus = QStringLiteral("Not yet installed; Use CDN instead;");
    else if (QFileInfo(sMathjax).isDir())
        sStatus = sMathjax;
    else
        sStatus = QStringLiteral("Direcotry not found: ") + sMathjax + QStringLiteral("; Use CDN instead;");
    // The last "%" has no digit after it, so arg leaves it alone: 100 gives "scale=100%".
    qDebug().noquote() << "mathjax:" << sStatus << QStringLiteral("config=") + g_xOpt.m_sContentMathjaxConfig
                       << QStringLiteral("scale=%1%").arg(g_xOpt.m_nContentMathjaxScale);

    // The URL and thread patterns are read at their first use (QTextCursorEx).
    const QString sSvg = g_xOpt.m_sAppUISvgIconColor.trimmed();
    qDebug().noquote() << "Svg icon color:" << (sSvg.isEmpty() ? QStringLiteral("Default") : sSvg);
}
} // namespace _CStartUp
