// The plugin object's larger jobs: printing the current document into a file, the
// new-database form, branch copies between database files, opening a storage file in
// place and the capture drop folder.
#include "plugins/PluginContext.h"
#include "plugins/PluginScriptable.h"

#include "dbview/QDbView.h"
#include "dialogs/QDlgCreateDb.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"

#include <QJSEngine>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>

#include <memory>

namespace {
// How much has to match is up to the pattern: the word lists are anchored at both ends, while the
// test for ".pdf" is anchored at the end only. Case is ignored for every pattern passed in.
bool matchesWhole(const char* pszPattern, const QString& s)
{
    return QRegularExpression(QLatin1String(pszPattern), QRegularExpression::CaseInsensitiveOption)
        .match(s)
        .hasMatch();
}
} // namespace

// Compares the whole name without regard to case, so "letter" finds Letter. Blanks are not removed
// here, which is why printerFor trims first. An empty or unknown name falls back to A4, so the
// result is always a usable page size; it is an int that printerFor casts back to the enum.
int _CPluginScriptable::pageSizeIdOf(const QString& sPaper)
{
    struct _CPaper
    {
        const char* pszName;
        QPageSize::PageSizeId nId;
    };
    // The names are distinct, so the order of rows does not affect the result. A further paper
    // needs just one more row.
    static const _CPaper s_v[] = {
        {"A0", QPageSize::A0},
        {"A1", QPageSize::A1},
        {"A2", QPageSize::A2},
        {"A3", QPageSize::A3},
        {"A4", QPageSize::A4},
        {"A5", QPageSize::A5},
        {"A6", QPageSize::A6},
        {"A7", QPageSize::A7},
        {"A8", QPageSize::A8},
        {"A9", QPageSize::A9},
        {"B0", QPageSize::B0},
        {"B1", QPageSize::B1},
        {"B2", QPageSize::B2},
        {"B3", QPageSize::B3},
        {"B4", QPageSize::B4},
        {"B5", QPageSize::B5},
        {"B6", QPageSize::B6},
        {"B7", QPageSize::B7},
        {"B8", QPageSize::B8},
        {"B9", QPageSize::B9},
        {"B10", QPageSize::B10},
        {"C5E", QPageSize::C5E},
        {"Comm10E", QPageSize::Comm10E},
        {"DLE", QPageSize::DLE},
        {"Executive", QPageSize::Executive},
        {"Folio", QPageSize::Folio},
        {"Ledger", QPageSize::Ledger},
        {"Legal", QPageSize::Legal},
        {"Letter", QPageSize::Letter},
        {"Tabloid", QPageSize::Tabloid},
    };
    for (const _CPaper& x : s_v)
        if (sPaper.compare(QLatin1String(x.pszName), Qt::CaseInsensitive) == 0)
            return int(x.nId);
    return int(QPageSize::A4);
}

// Maps several words for an editor to the number openQsfFileInplace passes to the view. " RichText
// " is trimmed and lowered to "richtext" and gives 2; an empty or unknown word gives 0. The whole
// word must match, so "html5" also gives 0.
int _CPluginScriptable::editorKindOfWord(const QString& sEditor)
{
    const QString s = sEditor.trimmed().toLower();
    if (matchesWhole("^(htmledit|htmlview|html|htm)$", s))
        return 1;
    if (matchesWhole("^(richedit|richtext|rich|qrich)$", s))
        return 2;
    if (matchesWhole("^(textedit|plainedit|plaintext|text|txt|plain)$", s))
        return 3;
    return 0;
}

bool _CPluginScriptable::print(int iDbPos, const QString& sFn, const QString& sFmt, const QString& sPaper,
                               const QString& sMode) const
{
    QDbView* pView = viewAt(iDbPos);
    const QString sFile = sFn.trimmed();
    if (!pView || sFile.isEmpty())
        return false;
    // The printer belongs to this function and is destroyed on return. The view receives a plain
    // pointer and may use it only during the call.
    const std::unique_ptr<QPrinter> pPrinter = printerFor(sFile, sFmt, sPaper, sMode);
    return pView->print(pPrinter.get());
}

// Static and independent of a view, so the settings can be built and checked without printing. It
// trims its arguments itself because it does not rely on print having done so.
std::unique_ptr<QPrinter> _CPluginScriptable::printerFor(const QString& sFn, const QString& sFmt,
                                                         const QString& sPaper, const QString& sMode)
{
    const QString sFile = sFn.trimmed(), sFormat = sFmt.trimmed(), sPage = sPaper.trimmed(),
                  sRes = sMode.trimmed();
    // High resolution is the default and stays in force for an empty or unknown word. The choice
    // comes first because QPrinter takes its mode only in the constructor.
    QPrinter::PrinterMode eMode = QPrinter::HighResolution;
    if (matchesWhole("^(Printer|PrinterRes|PrinterResolution)$", sRes))
        eMode = QPrinter::PrinterResolution;
    else if (matchesWhole("^(Screen|ScreenRes|ScreenResolution)$", sRes))
        eMode = QPrinter::ScreenResolution;
    auto pPrinter = std::make_unique<QPrinter>(eMode);
    pPrinter->setOutputFileName(sFile);
    pPrinter->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // Either the format word or the file name can select PDF: "pdf" with "out.prn" does, and so
    // does an empty format with "Out.PDF". An empty format with "out.prn" leaves the native
    // format. The format word is compared in lower case, the file ending in any case.
    const bool bPdf = sFormat.startsWith(QLatin1String("pdf")) || matchesWhole("\\.pdf$", sFile);
    pPrinter->setOutputFormat(bPdf ? QPrinter::PdfFormat : QPrinter::NativeFormat);
    pPrinter->setPageSize(QPageSize(QPageSize::PageSizeId(pageSizeIdOf(sPage))));
    return pPrinter;
}

QJSValue _CPluginScriptable::newDbForm(const QString& sTitle) const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine)
        return QJSValue();
    QDlgCreateDb xDlg(QMainWndBase::s_pMainWnd, sTitle);
    // exec() blocks until the user closes the form. Cancelling gives undefined, so a script must
    // test the result before reading its fields.
    if (xDlg.exec() != QDialog::Accepted)
        return QJSValue();
    QJSValue o = pEngine->newObject();
    o.setProperty(QStringLiteral("sDbFn"), xDlg.dbFn());
    o.setProperty(QStringLiteral("sPasswd"), xDlg.passwd());
    o.setProperty(QStringLiteral("bUtf8"), true);
    return o;
}

bool _CPluginScriptable::importKvxFile(int iDbPos, const QString& sDbSrc, const QString& sPathSrc,
                                       bool bChildren, bool bAsSub) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView || sDbSrc.isEmpty() || sPathSrc.isEmpty())
        return false;
    // Created after the argument checks, so a refused call does not touch the run's state, and
    // kept until the import has returned.
    _CPluginContext::_CRunBusyPause xPause(context());
    return pView->importKvxFile(sDbSrc, sPathSrc, bChildren, bAsSub);
}

bool _CPluginScriptable::exportKvxFile(int iDbPos, const QString& sDbDst, const QString& sPathDst) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView || sDbDst.isEmpty() || sPathDst.isEmpty())
        return false;
    _CPluginContext::_CRunBusyPause xPause(context());
    return pView->exportKvxFile(sDbDst, sPathDst);
}

bool _CPluginScriptable::openQsfFileInplace(int iDbPos, const QString& sQsfFn, const QString& sEditor,
                                            const QString& sAnchor) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView || sQsfFn.isEmpty())
        return false;
    // The editor word is turned into its number here; an unknown word does not fail the call but
    // goes on as 0.
    return pView->openQsfFileInplace(sQsfFn, editorKindOfWord(sEditor), sAnchor);
}

int _CPluginScriptable::watchClipnestCacheDir(bool bCreateIfNotPresent) const
{
    return QMainWndBase::s_pMainWnd ? QMainWndBase::s_pMainWnd->watchClipnestCacheDir(bCreateIfNotPresent)
                                    : 0;
}

QString _CPluginScriptable::getClipnestCacheDir(bool bCreateIfNotPresent) const
{
    // The path comes from the application settings, so unlike watchClipnestCacheDir this also
    // works without a main window.
    return g_xOpt.getPathToClipnestCacheDir(bCreateIfNotPresent);
}
