// The platform object: files, dialogs, paths and system information.
#include "plugins/PlatformScriptable.h"

#include "core/DeferCppObjDeletionList.h"
#include "core/DeferFileDeletion.h"
#include "core/TemporaryFile.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"
#include "widgets/QMainWndBase.h"
#include "widgets/UiChoices.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QJSEngine>
#include <QLocale>
#include <QScreen>
#include <QUrl>

namespace {

// The queue of deletions at program end; it deletes what is left when the process exits.
class _CDeferredFiles : public _CDeferCppObjDeletionList<_CDeferFileDeletion>
{
public:
    // Answers script calls about files, folders, locale and screens, mostly by turning script
    // values into arguments for Qt or the program's dialogs. The file choosers share one route:
    // chooserOptions() reads the script's object, chooserFilter() rewrites its filter, and the
    // dialog gets the result. Files to be deleted later collect in one process-wide queue, which
    // deleteFileLater() fills and cleanUp() empties through this method.
    void performAll()
    {
        // The pointers leave the list before the first delete, so the base class cannot delete one
        // a second time at exit, and a record queued while the loop runs waits for the next call.
        const std::vector<const _CDeferFileDeletion*> v = std::move(*this);
        clear();
        for (const _CDeferFileDeletion* p : v)
            delete p; // the record's destructor performs the deletion
    }
};

_CDeferredFiles& deferredFiles()
{
    // C++ guards only the construction against parallel threads, not the later push_back() or
    // performAll(), so callers have to stay on one thread.
    static _CDeferredFiles s_vFiles;
    return s_vFiles;
}

struct _CChooserOptions
{
    QString sTitle;
    QString sInitDir;
    QString sFilter;
    bool bDontConfirmOverwrite = false;
};

_CChooserOptions chooserOptions(const QJSValue& xOpt)
{
    _CChooserOptions x;
    if (xOpt.isObject()) {
        const _CJSValue v(xOpt);
        // Without the test for undefined and null, toString() would put the words "undefined" or
        // "null" into the dialog as its title or folder.
        const auto text = [&v](const char* pszName) {
            const QJSValue p = v.property(QLatin1String(pszName));
            return (p.isUndefined() || p.isNull()) ? QString() : p.toString();
        };
        x.sTitle = text("sTitle");
        x.sInitDir = text("sInitDir");
        x.sFilter = text("sFilter");
        const QJSValue b = v.property(QStringLiteral("bDontConfirmOverwrite"));
        x.bDontConfirmOverwrite = !b.isUndefined() && !b.isNull() && b.toBool();
    }
    // Stands outside the object test so that a call without options also gets the default filter.
    x.sFilter = _CPlatformScriptable::chooserFilter(x.sFilter);
    return x;
}

// The values are doubles and the names can be replaced, so that the same helper also serves the
// dots per inch, which are fractional and named x and y.
QJSValue sizeObject(QJSEngine& xEngine, double w, double h, const char* pszW = "width",
                    const char* pszH = "height")
{
    QJSValue x = xEngine.newObject();
    x.setProperty(QLatin1String(pszW), w);
    x.setProperty(QLatin1String(pszH), h);
    return x;
}

} // namespace

bool _CPlatformScriptable::deleteFileLater(const QString& sFn)
{
    if (sFn.isEmpty())
        return false;
    // The queue owns the record from here on. True tells the script that the name was queued, not
    // that the file exists or could be deleted.
    deferredFiles().push_back(new _CDeferFileDeletion(sFn, true));
    return true;
}

void _CPlatformScriptable::cleanUp()
{
    deferredFiles().performAll();
}

QString _CPlatformScriptable::chooserFilter(const QString& sFilter)
{
    if (sFilter.isEmpty())
        return QStringLiteral("All files (*)");
    // Text without a bar, or with one as its first character, is taken to be in Qt's form already
    // and passes unchanged.
    if (sFilter.indexOf(QLatin1Char('|')) <= 0)
        return sFilter;
    const QStringList vParts = sFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList vDescr;
    // Pieces alternate between description and pattern, and only the descriptions are kept: "Text
    // (*.txt)|*.txt|All (*)|*" becomes "Text (*.txt);;All (*)". Qt reads the patterns from the
    // parentheses, so a description has to contain its own.
    for (int i = 0; i < vParts.size(); i += 2)
        vDescr << vParts.at(i);
    return vDescr.join(QStringLiteral(";;"));
}

bool _CPlatformScriptable::deferDeleteFile(const QString& sFn) const
{
    return deleteFileLater(sFn);
}

QString _CPlatformScriptable::browseForFolder(const QString& sDescr, const QString& sInitDir) const
{
    // Only this chooser replaces an empty start folder with the home folder; the file choosers
    // pass sInitDir on as it is.
    return _CUiChoices::getExistingDirectory(QMainWndBase::s_pMainWnd, sDescr,
                                             sInitDir.isEmpty() ? QDir::homePath() : sInitDir,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QString _CPlatformScriptable::getOpenFileName(const QJSValue& xOpt) const
{
    const _CChooserOptions x = chooserOptions(xOpt);
    return _CUiChoices::getOpenFileName(QMainWndBase::s_pMainWnd, x.sTitle, x.sInitDir, x.sFilter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QStringList _CPlatformScriptable::getOpenFileNames(const QJSValue& xOpt) const
{
    const _CChooserOptions x = chooserOptions(xOpt);
    return _CUiChoices::getOpenFileNames(QMainWndBase::s_pMainWnd, x.sTitle, x.sInitDir, x.sFilter, nullptr,
                                         QFileDialog::DontUseNativeDialog);
}

QString _CPlatformScriptable::getSaveFileName(const QJSValue& xOpt) const
{
    const _CChooserOptions x = chooserOptions(xOpt);
    QFileDialog::Options xOptions = QFileDialog::DontUseNativeDialog;
    // The overwrite question stays on unless the script turns it off; the open choosers read this
    // option too but do not use it.
    if (x.bDontConfirmOverwrite)
        xOptions |= QFileDialog::DontConfirmOverwrite;
    return _CUiChoices::getSaveFileName(QMainWndBase::s_pMainWnd, x.sTitle, x.sInitDir, x.sFilter, nullptr,
                                        xOptions);
}

QString _CPlatformScriptable::getTempFile(const QString& sTmpDir, const QString& sPrefix,
                                          const QString& sSuffix) const
{
    // Each empty argument falls back by itself, so a script can name a folder and still get the
    // default prefix and suffix.
    const _CTemporaryFile xTmp(sTmpDir.isEmpty() ? g_xOpt.getPathToTempFiles() : sTmpDir);
    return xTmp._getTempFile(sPrefix.isEmpty() ? QStringLiteral("~kq") : sPrefix,
                             sSuffix.isEmpty() ? QStringLiteral("tmp") : sSuffix);
}

QString _CPlatformScriptable::getTempPath() const
{
    return g_xOpt.getPathToTempFiles();
}

QString _CPlatformScriptable::getTempFolder() const
{
    return getTempPath();
}

QString _CPlatformScriptable::getHomePath() const
{
    return QDir::homePath();
}

QString _CPlatformScriptable::getCurrentPath() const
{
    return QDir::currentPath();
}

QString _CPlatformScriptable::getOsType() const
{
    // A constant, not a query of the running system.
    return QStringLiteral("macOS");
}

QString _CPlatformScriptable::getLanguageName(bool bNative) const
{
    const QLocale x = QLocale::system();
    // On a German system this gives "Deutsch" when bNative is set and the English name "German"
    // otherwise.
    return bNative ? x.nativeLanguageName() : QLocale::languageToString(x.language());
}

QString _CPlatformScriptable::getCountryName(bool bNative) const
{
    const QLocale x = QLocale::system();
    return bNative ? x.nativeCountryName() : QLocale::countryToString(x.country());
}

QString _CPlatformScriptable::getBcp47Name() const
{
    return QLocale::system().bcp47Name();
}

QString _CPlatformScriptable::getScriptName() const
{
    // The script here is the writing system of the locale, such as "Latin".
    return QLocale::scriptToString(QLocale::system().script());
}

int _CPlatformScriptable::getScreenCount() const
{
    return QGuiApplication::screens().size();
}

QJSValue _CPlatformScriptable::getScreenProperties(int iScreen) const
{
    QJSEngine* pEngine = qjsEngine(this);
    const QList<QScreen*> vScreens = QGuiApplication::screens();
    // A negative index means the primary screen. value() gives null for an index past the end, so
    // with two screens 0 and 1 work and 2 returns undefined.
    QScreen* pScreen = iScreen < 0 ? QGuiApplication::primaryScreen() : vScreens.value(iScreen);
    if (!pEngine || !pScreen)
        return QJSValue();
    QJSEngine& e = *pEngine;
    QJSValue x = e.newObject();
    x.setProperty(QStringLiteral("manufacturer"), pScreen->manufacturer());
    x.setProperty(QStringLiteral("name"), pScreen->name());
    x.setProperty(QStringLiteral("model"), pScreen->model());
    x.setProperty(QStringLiteral("size"), sizeObject(e, pScreen->size().width(), pScreen->size().height()));
    x.setProperty(QStringLiteral("availableSize"),
                  sizeObject(e, pScreen->availableSize().width(), pScreen->availableSize().height()));
    x.setProperty(
        QStringLiteral("availableVirtualSize"),
        sizeObject(e, pScreen->availableVirtualSize().width(), pScreen->availableVirtualSize().height()));
    // In millimetres, while the other sizes are in device-independent pixels.
    x.setProperty(QStringLiteral("physicalSize"),
                  sizeObject(e, pScreen->physicalSize().width(), pScreen->physicalSize().height()));
    x.setProperty(QStringLiteral("virtualSize"),
                  sizeObject(e, pScreen->virtualSize().width(), pScreen->virtualSize().height()));
    // Only the extent of the rectangle is handed over; the screen's position is left out.
    x.setProperty(QStringLiteral("geometry"),
                  sizeObject(e, pScreen->geometry().width(), pScreen->geometry().height()));
    x.setProperty(QStringLiteral("virtualGeometry"),
                  sizeObject(e, pScreen->virtualGeometry().width(), pScreen->virtualGeometry().height()));
    x.setProperty(QStringLiteral("physicalDotsPerInch"),
                  sizeObject(e, pScreen->physicalDotsPerInchX(), pScreen->physicalDotsPerInchY(), "x", "y"));
    x.setProperty(QStringLiteral("logicalDotsPerInch"),
                  sizeObject(e, pScreen->logicalDotsPerInchX(), pScreen->logicalDotsPerInchY(), "x", "y"));
    x.setProperty(QStringLiteral("devicePixelRatio"), pScreen->devicePixelRatio());
    // The number of Qt::ScreenOrientation, for example 1 for portrait and 2 for landscape.
    x.setProperty(QStringLiteral("orientation"), static_cast<int>(pScreen->orientation()));
    x.setProperty(QStringLiteral("depth"), pScreen->depth());
    return x;
}

bool _CPlatformScriptable::openUrl(const QString& sUrl) const
{
    if (sUrl.isEmpty())
        return false;
    const QUrl xUrl(sUrl, QUrl::TolerantMode);
    // An invalid URL never reaches the desktop. True means that the system accepted the request,
    // not that the page was loaded.
    return xUrl.isValid() && QDesktopServices::openUrl(xUrl);
}
