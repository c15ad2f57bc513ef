// HTML to PDF: an off-screen web page loads the HTML (or a web page), is sized to its
// content and printed into a PDF file, which goes to the script's file or back to the
// script as bytes.
#include "plugins/PlatformScriptable.h"

#include "core/DeferFileDeletion.h"
#include "core/TemporaryFile.h"
#include "htmledit/QNetAccManEx.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/OffscreenPage.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QWebFrame>
#include <QWebPage>

#include <memory>

namespace {
// The network access of a remote page: plain web requests (through the application's
// proxy); no program URL forms and no local files.
class _CRemotePageNetAccMan : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation nOp, const QNetworkRequest& xReq, QIODevice* pData) override
    {
        const QString sScheme = xReq.url().scheme().toLower();
        if (sScheme == QLatin1String("http") || sScheme == QLatin1String("https") ||
            sScheme == QLatin1String("data"))
            return QNetworkAccessManager::createRequest(nOp, xReq, pData);
        // The caller expects a reply object, so the request is not answered with a null pointer.
        // An empty URL takes its place, and its reply ends in an error like that of any failed
        // load.
        return QNetworkAccessManager::createRequest(nOp, QNetworkRequest(QUrl()), pData);
    }
};

// Every page size name of Qt (lower case) and the five alias names, to their sizes.
QMap<QString, int> pageSizeTable()
{
    // In the order of QPageSize::PageSizeId, from 0.
    static const char* const s_vNames[] = {
        "A4",
        "B5",
        "Letter",
        "Legal",
        "Executive",
        "A0",
        "A1",
        "A2",
        "A3",
        "A5",
        "A6",
        "A7",
        "A8",
        "A9",
        "B0",
        "B1",
        "B10",
        "B2",
        "B3",
        "B4",
        "B6",
        "B7",
        "B8",
        "B9",
        "C5E",
        "Comm10E",
        "DLE",
        "Folio",
        "Ledger",
        "Tabloid",
        "Custom",
        "A10",
        "A3Extra",
        "A4Extra",
        "A4Plus",
        "A4Small",
        "A5Extra",
        "B5Extra",
        "JisB0",
        "JisB1",
        "JisB2",
        "JisB3",
        "JisB4",
        "JisB5",
        "JisB6",
        "JisB7",
        "JisB8",
        "JisB9",
        "JisB10",
        "AnsiC",
        "AnsiD",
        "AnsiE",
        "LegalExtra",
        "LetterExtra",
        "LetterPlus",
        "LetterSmall",
        "TabloidExtra",
        "ArchA",
        "ArchB",
        "ArchC",
        "ArchD",
        "ArchE",
        "Imperial7x9",
        "Imperial8x10",
        "Imperial9x11",
        "Imperial9x12",
        "Imperial10x11",
        "Imperial10x13",
        "Imperial10x14",
        "Imperial12x11",
        "Imperial15x11",
        "ExecutiveStandard",
        "Note",
        "Quarto",
        "Statement",
        "SuperA",
        "SuperB",
        "Postcard",
        "DoublePostcard",
        "Prc16K",
        "Prc32K",
        "Prc32KBig",
        "FanFoldUS",
        "FanFoldGerman",
        "FanFoldGermanLegal",
        "EnvelopeB4",
        "EnvelopeB5",
        "EnvelopeB6",
        "EnvelopeC0",
        "EnvelopeC1",
        "EnvelopeC2",
        "EnvelopeC3",
        "EnvelopeC4",
        "EnvelopeC6",
        "EnvelopeC65",
        "EnvelopeC7",
        "Envelope9",
        "Envelope11",
        "Envelope12",
        "Envelope14",
        "EnvelopeMonarch",
        "EnvelopePersonal",
        "EnvelopeChou3",
        "EnvelopeChou4",
        "EnvelopeInvite",
        "EnvelopeItalian",
        "EnvelopeKaku2",
        "EnvelopeKaku3",
        "EnvelopePrc1",
        "EnvelopePrc2",
        "EnvelopePrc3",
        "EnvelopePrc4",
        "EnvelopePrc5",
        "EnvelopePrc6",
        "EnvelopePrc7",
        "EnvelopePrc8",
        "EnvelopePrc9",
        "EnvelopePrc10",
        "EnvelopeYou4",
    };
    // The position of a name is its size number, so a gap would shift all names after it. The
    // build stops when the counts differ; the order itself is not checked and must be kept by
    // hand.
    static_assert(sizeof(s_vNames) / sizeof(s_vNames[0]) == QPageSize::LastPageSize + 1, "one name per size");
    QMap<QString, int> m;
    int i = 0;
    // "A4" gets 0, "B5" gets 1 and "Letter" gets 2, the values of the Qt enum. Keys are in lower
    // case because the caller lowers the script's name before the lookup.
    for (const char* psz : s_vNames)
        m.insert(QString::fromLatin1(psz).toLower(), i++);
    // In Qt these names share their number with a size already listed (AnsiA is Letter, number 2).
    // They have no position of their own in the array and must be added separately.
    m.insert(QStringLiteral("ansia"), QPageSize::AnsiA);
    m.insert(QStringLiteral("ansib"), QPageSize::AnsiB);
    m.insert(QStringLiteral("envelopec5"), QPageSize::EnvelopeC5);
    m.insert(QStringLiteral("envelopedl"), QPageSize::EnvelopeDL);
    m.insert(QStringLiteral("envelope10"), QPageSize::Envelope10);
    return m;
}

bool isRemoteUrl(const QString& sUrl)
{
    const QString sScheme = QUrl(sUrl, QUrl::TolerantMode).scheme().toLower();
    return sScheme == QLatin1String("http") || sScheme == QLatin1String("https");
}
} // namespace

// Reads the options, loads the page, waits for it and leaves the printing to renderPdf. HTML takes
// precedence: the argument comes before the option of that name, and with either of them present
// the page does not count as remote, even if a URL is given too.
QJSValue _CPlatformScriptable::convertHtmlToPdf(const QString& sHtmlArg, const QJSValue& xOpt) const
{
    // One option may have several names, given here as a list with semicolons. Null counts as not
    // given.
    const auto opt = [&xOpt](const char* pszAliases) {
        const QJSValue v = _CJSValue(xOpt).property(QString::fromLatin1(pszAliases));
        return (v.isUndefined() || v.isNull()) ? QJSValue() : v;
    };
    // Without this test a missing option would turn into the word "undefined" and be used as HTML,
    // URL or file name.
    const auto text = [&opt](const char* pszAliases) {
        const QJSValue v = opt(pszAliases);
        return v.isUndefined() ? QString() : v.toString();
    };

    QString sHtml = sHtmlArg, sUrl, sOutFn;
    // Zero means "measure the content" in renderPdf. A missing or non-numeric option also gives 0
    // through toInt, so it ends in the same case.
    int nWidth = 0, nHeight = 0;
    int nPageSize = int(QPageSize::A4);
    if (xOpt.isObject()) {
        if (sHtml.isEmpty())
            sHtml = text("sHtml;html;htm");
        sUrl = _COffscreenPage::withScheme(text("sUri;sUrl;uri;url"));
        sOutFn = text("sOutputFileName;OutputFileName;sDstFn;sPdfFileName;sPdfFn");
        nWidth = opt("width;w").toInt();
        nHeight = opt("height;h").toInt();
        // " Letter " is trimmed and lowered to "letter" and found as 2. An unknown name is no
        // error: the lookup returns its default, which is still A4.
        const QString sPage = text("sPageSize;PageSize").trimmed().toLower();
        if (!sPage.isEmpty())
            nPageSize = pageSizeTable().value(sPage, nPageSize);
    }
    if (sHtml.isEmpty() && sUrl.isEmpty())
        return QJSValue();

    // A remote page gets plain web access; the program's own manager (its URL forms and
    // local content) serves HTML given by the script.
    const bool bRemote = sHtml.isEmpty() && isRemoteUrl(sUrl);
    // Declared outside the block below so that it outlives the page, which uses it for its
    // requests until it is destroyed.
    std::unique_ptr<QNetworkAccessManager> pRemoteNet;
    if (bRemote)
        pRemoteNet = std::make_unique<_CRemotePageNetAccMan>();
    // One flag per call: a conversion started from the events of this one has its own.
    bool bLoaded = false;
    // Stays undefined unless the wait ends as Finished. With an output file named, a script can
    // thus tell a page that was never printed (undefined) from a failed write (false).
    QJSValue xResult;
    {
        _COffscreenPage xPage(xOpt, bRemote ? pRemoteNet.get() : QNetAccManEx::getNetAccManCustom(), bLoaded);
        _CProgressIndicator xProgress(QStringLiteral("Render web contents"), -1);
        xPage.load(sHtml, sUrl);
        // A page stopped at the time limit or cancelled is not printed.
        if (xPage.wait(opt("nTimeout;nMsecTimeout;timeout").toInt(), xProgress) ==
            _COffscreenPage::_TWait::Finished)
            xResult = renderPdf(xPage.page(), nWidth, nHeight, nPageSize, sOutFn, xProgress);
    }
    return xResult;
}

// Runs in a fixed order: find the size, lay the page out at that size, set up the printer, print,
// then check the file. The page must have finished loading, since the content size is taken from
// it as it stands. Without an output file name the PDF goes through a temporary file, because
// QPrinter writes to a file and not to memory.
QJSValue _CPlatformScriptable::renderPdf(QWebPage& xPage, int nWidth, int nHeight, int nPageSize,
                                         const QString& sOutFn, _CProgressIndicator& xProgress) const
{
    QWebFrame* pFrame = xPage.mainFrame();
    QSize sz;
    // Both values are needed: a width of 800 without a height is ignored, and the content's own
    // size is used.
    if (nWidth >= 1 && nHeight >= 1) {
        sz = QSize(nWidth, nHeight);
        qDebug().noquote() << "User-defined content size:"
                           << QStringLiteral("%1x%2").arg(sz.width()).arg(sz.height());
    } else {
        sz = pFrame->contentsSize();
        qDebug().noquote() << "Computed content size:"
                           << QStringLiteral("%1x%2").arg(sz.width()).arg(sz.height());
    }
    (void)xProgress.stepIt(QStringLiteral("Rendering within memory canvas"), false);
    // Switched off before the viewport is set; scroll bars would otherwise take room from the
    // layout.
    pFrame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    pFrame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    xPage.setViewportSize(sz);

    QPrinter xPrinter(QPrinter::ScreenResolution);
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    // Matches the printer's resolution to the main window's screen: 96 logical dots per inch at a
    // pixel ratio of 2 give 192. A fraction is cut off. Without a main window or screen, the
    // resolution chosen by ScreenResolution stays.
    if (QScreen* pScreen = pWnd ? pWnd->screen() : nullptr)
        xPrinter.setResolution(int(pScreen->logicalDotsPerInch() * pScreen->devicePixelRatio()));
    xPrinter.setPageSize(QPageSize(QPageSize::PageSizeId(nPageSize)));
    xPrinter.setPageMargins(QMarginsF(20, 20, 20, 20));
    xPrinter.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    // Set explicitly because Qt infers PDF only from a file name ending in ".pdf", and the script
    // may name its file otherwise.
    xPrinter.setOutputFormat(QPrinter::PdfFormat);

    QString sFile = sOutFn;
    // Also tells the two ways of returning apart further down: it is null when the script named
    // the file, and set when the file is temporary.
    std::unique_ptr<_CDeferFileDeletion> pTmp;
    if (sFile.isEmpty()) {
        sFile = _CTemporaryFile(g_xOpt.getPathToTempFiles())._getTempFile(QString(), QStringLiteral("pdf"));
        if (sFile.isEmpty())
            return QJSValue();
        pTmp = std::make_unique<_CDeferFileDeletion>(sFile, true);
    }
    xPrinter.setOutputFileName(sFile);
    pFrame->print(&xPrinter);
    // Written means: no printer error and a file with content.
    const QFileInfo xInfo(sFile);
    const bool bWritten = xPrinter.printerState() != QPrinter::Error && xInfo.isFile() && xInfo.size() > 0;
    QJSValue xResult;
    // The script's own file stays on disk and only success or failure is returned.
    if (!pTmp) {
        xResult = QJSValue(bWritten);
    } else {
        QFile f(sFile);
        QJSEngine* pEngine = qjsEngine(this);
        // If the write failed, the engine is missing or the file cannot be opened, the result
        // stays undefined, but the temporary file is still dealt with below.
        if (bWritten && pEngine && f.open(QIODevice::ReadOnly)) {
            const QByteArray x = f.readAll();
            f.close();
            if (!x.isEmpty())
                xResult = _CByteArrayScriptable::_makeJSValue(*pEngine, x);
        }
        // Comes after the bytes are read and the file is closed. The script holds its own array by
        // then and no longer depends on the file.
        pTmp->perform();
    }
    return xResult;
}
