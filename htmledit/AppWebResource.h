// The content provider behind the program's own URLs: built-in resources, local files and
// entries of open databases become bytes and a MIME type for the web views. Static only.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class _CDbItem;
class _CPagePictureBudget;

// Who asks: filled by the network access manager from the requesting page. Without a page
// (a script's request) the current tab's database stands in.
struct _CWebRequestContext
{
    bool m_bFromPage = false;  // the request came from a web page
    QUrl m_xPageUrl;           // the page's main-frame URL (or the navigation target it loads)
    _CDbItem* m_pDb = nullptr; // the page's database (not owned; open while the request runs)
    QString m_sPageFolder;     // folder of a local file the program opened as the page
    // The request is for the document the program loads into the page's main frame.
    bool m_bMainDocument = false;
    // The budget of decoded pixels of the page's pictures; null without a page.
    QPointer<_CPagePictureBudget> m_pPictures;

    // The context of a request without a page: the current tab's database.
    static _CWebRequestContext noPage();
};

class CAppWebResource
{
public:
    static const QString s_sKvxScheme;          // "kvx"
    static const QString s_sQsfScheme;          // "qsf"
    static const QString s_sFileScheme;         // "file"
    static const QString s_sLocalHost;          // "localhost"
    static const QString s_sAppRes;             // "appres"
    static const QString s_sDocFmtPicker;       // "document-format-picker"
    static const QString s_sDocBlankPage;       // "document-blank-page"
    static const QString s_sInternalCommand;    // "internal-command"
    static const QString s_sDefParaCssForHtml;  // "default-paragraph-css-for-html"
    static const QString s_sDefTextCssForHtml;  // "default-charformat-css-for-html"
    static const QString s_sDefTextCssForRich;  // "default-charformat-css-for-rich"
    static const QString s_sDefTextCssForPlain; // "default-charformat-css-for-plain"
    static const QString s_sIconByKey;          // "icon-by-key"
    // The program's library folders, served below the "appres" host: kvx://appres/scripts/...
    // is the scripts folder, kvx://appres/mathjax/... the MathJax folder.
    static const QString s_sLibScripts; // "scripts"
    static const QString s_sLibMathjax; // "mathjax"

    // "kvx://appres?id=<tag>" (the tag as given).
    static QString appResLink(const QString& sTag);
    // The "id" (else "tag") query item of an "appres" URL; empty for any other URL.
    static QString appResTag(const QUrl& xUrl);

    // The raw-file flag ("rawfile=1"): such URLs are served exactly as stored. False (and
    // nothing changed) for an invalid URL.
    static bool setRawFile(QUrl& xUrl, bool bRaw);
    static QString setRawFile(const QString& sUrl, bool bRaw);
    static bool isRawFile(const QUrl& xUrl);

    // Whether the file is one of the program's own support files (never wrapped in the
    // highlighting page).
    static bool noHljs(const QString& sPath);
    // The local MathJax folder: the setting, else the copy linked into the scripts folder.
    static QString mathjaxFolder();
    // The local MathJax file standing for a public MathJax address; empty when none.
    static QString localFileOfMathjax(const QString& sUrl);
    // The inside of a script array literal listing the formats of new documents.
    static QString jsonAvailDocFormatsList();

    // Decodes and renders a document for display (RTF and Markdown to HTML, source code in
    // the highlighting page, HTML with its body hidden). True when the result is such an
    // HTML page under the content policy. The pictures it holds inline take their pixels
    // from pPictures, the budget of the page it is for, when given.
    static bool processContent(QByteArray& xData, QString& sMimeType, const QString& sTitle,
                               const QString& sPath, _CPagePictureBudget* pPictures = nullptr);
    // Whether a document of that path is served as an HTML page under the content policy
    // (HTML-like, RTF and Markdown when rendered, source code when highlighted), by its
    // type and the settings; a document that then turns out empty may still come as text.
    static bool isServedUnderPolicy(const QString& sPath);
    static void applyUIMacrosToCss(QByteArray& xData, QString& sMimeType, const QString& sPath);

    // The content-security policy of every document served to a page: none of the
    // document's scripts, objects or frames run, and no script reads anything by a request
    // of its own. With a nonce (a program page), script elements that carry it (those
    // written in its template) run, and scripts from the program's library folders: the
    // pieces a library loads by itself. Nothing hands the nonce on to a created element.
    static QString contentPolicy(const QString& sNonce = QString());
    // The policy's sources of the library folders ("kvx://appres/scripts/", ...).
    static QStringList librarySources();
    // Whether the URL is in a library folder ("appres" host, path "/scripts/..." or
    // "/mathjax/...").
    static bool isLibraryUrl(const QUrl& xUrl);
    // The file a library URL names (kvx://appres/scripts/..., kvx://appres/mathjax/...),
    // strictly below its folder; empty for any other URL or a missing file.
    static QString libraryFileOf(const QUrl& xUrl);
    // The HTML with the policy as a meta element at its very start, or right after a
    // document type declaration that starts it; nothing else is skipped, since the engine's
    // parser reads comments and other markup differently from any pattern. So the policy
    // holds before anything of the document. The element is marked as the program's own:
    // saving drops it.
    static QString withContentPolicy(const QString& sHtml, const QString& sNonce = QString());
    // The HTML without exactly what withContentPolicy put in (as written or as the engine
    // writes the elements back).
    static QString withoutContentPolicy(const QString& sHtml);
    // A fresh random nonce for one served page.
    static QString newScriptNonce();

    static QString makeHtmlBodyInvisible(const QString& sHtml);
    static QString makeHtmlBodyVisible(const QString& sHtml);
    static QString presetBackgroundColor(const QString& sHtml);

    // The request handlers: they fill xData and sMimeType (which arrive empty and
    // "application/octet-stream"); a failure leaves them and writes a warning.
    static void handleRequestOfAppResource(const QUrl& xUrl, QByteArray& xData, QString& sMimeType);
    // A library URL is answered with the file as stored (as text to a main frame); any
    // other by its tag.
    static void handleRequestOfAppResource(const QUrl& xUrl, QByteArray& xData, QString& sMimeType,
                                           const _CWebRequestContext& xCtx);
    static void handleRequestOfLocalFile(const QUrl& xUrl, QByteArray& xData, QString& sMimeType);
    static void handleRequestOfLocalFile(const QUrl& xUrl, QByteArray& xData, QString& sMimeType,
                                         const _CWebRequestContext& xCtx);
    static void handleRequestOfQsfEntry(const QUrl& xUrl, QByteArray& xData, QString& sMimeType);
    static void handleRequestOfQsfEntry(const QUrl& xUrl, QByteArray& xData, QString& sMimeType,
                                        const _CWebRequestContext& xCtx);

    // The gallery page of a folder's images; empty when the template is missing. For a
    // page's request, a shortcut whose target that page may not read counts as missing.
    static QString composeImageGalleryHtml(const _CDbItem* pDb, const QString& sFolder);
    static QString composeImageGalleryHtml(const _CDbItem* pDb, const QString& sFolder,
                                           const _CWebRequestContext& xCtx);
    // The page of a new, empty HTML note.
    static QString composeNewItemContentHtml();
    // Scales an image to the URL's "width"/"height" and converts SVG and WebP to PNG.
    static void transformImage(QByteArray& xData, QString& sMimeType, const QUrl& xUrl);

    // Whether a local file may be served to the requester: the program's own folders, the
    // new-files folder, the external style sheet, and the folder of a local page the program
    // opened. No folder named by the database (its own folder, its relative-path variables)
    // counts. The path is cleaned of "." and ".." first.
    static bool isLocalFileAllowed(const QString& sPath, const _CWebRequestContext& xCtx);
    // Whether bytes may go to a page: false (with a warning) when they are a picture whose
    // declared size is past the pixel limit below; true when within it or when no size can
    // be read (bytes that are no picture). The engine decodes a picture whatever its name.
    static bool isImageServable(const QByteArray& xData, const QUrl& xUrl);
    // The same for a requester: a picture of a page also takes its decoded pixels from the
    // page's budget, and is not servable (a warning again) when they pass what is left.
    static bool isImageServable(const QByteArray& xData, const QUrl& xUrl, const _CWebRequestContext& xCtx);
    // The HTML with every data URL whose bytes declare a picture past the pixel limit, or
    // past what is left of pPictures (the budget of the page it goes into, when given),
    // replaced by an empty picture; only the header of each is decoded. Character
    // references and CSS escapes in the text are read as the engine reads them. *pnRefused
    // gets the number replaced.
    static QString withServableDataImages(const QString& sHtml, int* pnRefused = nullptr,
                                          _CPagePictureBudget* pPictures = nullptr);
    // An empty picture as a data URL (a transparent GIF of one pixel).
    static const char* const s_pszEmptyImageDataUrl;
    // The type of a main-frame document that is not an HTML page under the policy: text.
    static void asTextForMainFrame(QString& sMimeType, const QUrl& xUrl);
    // A URL for the log: user info and query removed.
    static QString urlForLog(const QUrl& xUrl);
    // A single-quoted script string's inside: backslash, quotes, CR, LF, U+2028/9 escaped,
    // and "<", ">", "&" as \u escapes, so that it is safe inside a <script> block too.
    static QString escapeForJsString(const QString& sText);

    // Limits of converted images: larger targets keep their bytes.
    static constexpr int s_nMaxImageSide = 16384;
    static constexpr qint64 s_nMaxImagePixels = 50LL * 1000 * 1000;

    CAppWebResource() = delete;
};

// The text as UTF-8 behind a byte-order mark, the form the generated pages are served in.
QByteArray _utf8WithBom(const QString& sText);
