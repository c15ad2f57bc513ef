// The built-in resources and local files of the program's URLs, and the content processing
// every served document passes (decoding, rendering, hidden body).
#include "htmledit/AppWebResource.h"

#include "core/CssUtils.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/Rtf2Html.h"
#include "core/StrUtils.h"
#include "core/TextFile.h"
#include "core/Url.h"
#include "editors/PageTemplate.h"
#include "editors/QMarkdownRenderer.h"
#include "htmledit/PagePictureBudget.h"
#include "model/DbItem.h"
#include "model/MainWndDb.h"
#include "settings/AppSettings.h"
#include "settings/EditorCss.h"

#include <QBuffer>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

// Answers requests for the program's own addresses and for local files, and turns stored documents
// into pages for the web view. A request handler finds the bytes and fills the caller's data and
// MIME type; local files not asked for raw then pass through processContent, where renderOf picks
// the treatment. A rendered page has its body hidden and gets a script policy, whose nonce must be
// the one given to the page's own scripts. withoutContentPolicy and makeHtmlBodyVisible take these
// additions out again, so each pair has to change together. Whatever was not rendered this way
// reaches a main frame as plain text.
const QString CAppWebResource::s_sKvxScheme = QStringLiteral("kvx");
const QString CAppWebResource::s_sQsfScheme = QStringLiteral("qsf");
const QString CAppWebResource::s_sFileScheme = QStringLiteral("file");
const QString CAppWebResource::s_sLocalHost = QStringLiteral("localhost");
// The host of program addresses. It is compared with a lower-cased host, so it has to stay in
// lower case.
const QString CAppWebResource::s_sAppRes = QStringLiteral("appres");
const QString CAppWebResource::s_sDocFmtPicker = QStringLiteral("document-format-picker");
const QString CAppWebResource::s_sDocBlankPage = QStringLiteral("document-blank-page");
const QString CAppWebResource::s_sInternalCommand = QStringLiteral("internal-command");
const QString CAppWebResource::s_sDefParaCssForHtml = QStringLiteral("default-paragraph-css-for-html");
const QString CAppWebResource::s_sDefTextCssForHtml = QStringLiteral("default-charformat-css-for-html");
const QString CAppWebResource::s_sDefTextCssForRich = QStringLiteral("default-charformat-css-for-rich");
const QString CAppWebResource::s_sDefTextCssForPlain = QStringLiteral("default-charformat-css-for-plain");
const QString CAppWebResource::s_sIconByKey = QStringLiteral("icon-by-key");
// This name and the next are the first path segment of library addresses. Both go unescaped into
// the expression of reLibraryPath, so they must hold no characters that are special there.
const QString CAppWebResource::s_sLibScripts = QStringLiteral("scripts");
const QString CAppWebResource::s_sLibMathjax = QStringLiteral("mathjax");

namespace {
// In lower case because the extension is compared with lower-case literals such as "css" and
// "svg".
QString lowerExt(const QString& sPath)
{
    return _CLocalFile::extOf(sPath).toLower();
}

// Matches a body tag with white space after its name. A bare "<body>" does not match and need not,
// as it has no attribute that could hide it.
const QRegularExpression& reFirstBody()
{
    static const QRegularExpression re(QStringLiteral("(<body\\s+[^>]*>)"));
    return re;
}

// The closing semicolon is part of the match: "display: none;" counts as hidden, while "display:
// none" right before the quote does not.
const QRegularExpression& reHidden()
{
    static const QRegularExpression re(QStringLiteral("\\b(visibility:\\s*hidden|display:\\s*none);"));
    return re;
}
} // namespace

// The three leading bytes mark the data as UTF-8 for whoever decodes it. An empty text still gives
// these three bytes, so the result is never empty.
QByteArray _utf8WithBom(const QString& sText)
{
    return QByteArray("\xEF\xBB\xBF") + sText.toUtf8();
}

// The context for a request without a page behind it. Just the database is set here; the other
// members keep their initial values.
_CWebRequestContext _CWebRequestContext::noPage()
{
    _CWebRequestContext x;
    x.m_pDb = _CMainWndDb::db(-1);
    return x;
}

QString CAppWebResource::appResLink(const QString& sTag)
{
    return QStringLiteral("%1://%2?id=%3").arg(s_sKvxScheme, s_sAppRes, sTag);
}

// Reads the tag back from such an address: "id" counts first and "tag" is used when "id" is
// missing or empty. Another host or an address without a query gives an empty string.
QString CAppWebResource::appResTag(const QUrl& xUrl)
{
    if (xUrl.host().toLower() != s_sAppRes || !xUrl.hasQuery())
        return QString();
    const QUrlQuery xQuery(xUrl);
    const QString sId = xQuery.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    return sId.isEmpty() ? xQuery.queryItemValue(QStringLiteral("tag"), QUrl::FullyDecoded) : sId;
}

// Returns false and leaves the address alone if it is not valid.
bool CAppWebResource::setRawFile(QUrl& xUrl, bool bRaw)
{
    if (!xUrl.isValid())
        return false;
    QUrlQuery xQuery(xUrl);
    // Removed before it is added again, so that repeated calls do not pile up the item.
    xQuery.removeQueryItem(QStringLiteral("rawfile"));
    if (bRaw)
        xQuery.addQueryItem(QStringLiteral("rawfile"), QStringLiteral("1"));
    xUrl.setQuery(xQuery);
    return true;
}

// The same switch for an address kept as text. "a.htm?x=1" becomes "a.htm?x=1&rawfile=1" with bRaw
// set, and "a.htm?rawfile=1" becomes "a.htm" without it.
QString CAppWebResource::setRawFile(const QString& sUrl, bool bRaw)
{
    static const QRegularExpression re(QStringLiteral("^([^?]+?)\\?([^?]*)$"));
    const QRegularExpressionMatch m = re.match(sUrl);
    const QString sBase = m.hasMatch() ? m.captured(1) : sUrl;
    QUrlQuery xQuery(m.hasMatch() ? m.captured(2) : QString());
    xQuery.removeQueryItem(QStringLiteral("rawfile"));
    if (bRaw)
        xQuery.addQueryItem(QStringLiteral("rawfile"), QStringLiteral("1"));
    const QString sQuery = xQuery.query();
    // When no item is left the question mark goes as well.
    return sQuery.isEmpty() ? sBase : sBase + QLatin1Char('?') + sQuery;
}

// Accepts 1, true and yes in any case. An address without the item gives an empty value, which
// does not match, so it is not raw.
bool CAppWebResource::isRawFile(const QUrl& xUrl)
{
    const QUrlQuery xQuery(xUrl);
    if (xQuery.isEmpty())
        return false;
    static const QRegularExpression re(QStringLiteral("^(1|true|yes)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(xQuery.queryItemValue(QStringLiteral("rawfile"), QUrl::FullyDecoded).trimmed())
        .hasMatch();
}

// True for files that belong to the program, its themes or MathJax. renderOf uses it to keep their
// source out of the highlighting page.
bool CAppWebResource::noHljs(const QString& sPath)
{
    const QString sFile = _CLocalFile::qualifyFilePath(sPath);
    const QString vFolders[] = {_CLocalFile::qualifyFilePath(g_xOpt.getPathToScripts()),
                                _CLocalFile::qualifyFilePath(g_xOpt.getPathToApp()),
                                g_xOpt.getPathToMathjax().trimmed(), g_xOpt.m_sHtmlEditExternalCssFile,
                                g_xOpt.getPathToUIThemes()};
    for (const QString& sFolder : vFolders) {
        // Every path starts with an empty string, so without the first test one unset folder would
        // switch highlighting off for all files.
        if (!sFolder.isEmpty() && sFile.startsWith(sFolder, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Maps a web address of MathJax to the local copy, or returns an empty string when the address is
// not MathJax, the folder is missing or the file is not there. An address ending in
// "/mathjax@3/es5/a.js" gives "/es5/a.js" below the folder, and one ending in
// "/mathjax/2.7.5/b.js" gives "b.js".
QString CAppWebResource::localFileOfMathjax(const QString& sUrl)
{
    static const QRegularExpression reQuery(QStringLiteral("([^?]+)\\?(.*)"));
    QString s = sUrl.trimmed();
    // Drops the query, which would otherwise become part of the file name.
    s.replace(reQuery, QStringLiteral("\\1"));
    if (s.isEmpty())
        return QString();
    const QString sFolder = mathjaxFolder();
    if (sFolder.isEmpty() || !QFileInfo(sFolder).isDir())
        return QString();
    // The group starts at "/es5", so the version is dropped while that folder stays in the
    // relative path.
    static const QRegularExpression re3(QStringLiteral("^http[s]?://.+?/mathjax@3(/es5/.+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The version is either "latest" or three single digits with dots; a number such as 2.7.10
    // does not match.
    static const QRegularExpression re2(
        QStringLiteral("^http[s]?://.+?/mathjax/(latest|\\d\\.\\d\\.\\d)/(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = re3.match(s);
    QString sRel;
    if (m.hasMatch()) {
        sRel = m.captured(1);
    } else {
        m = re2.match(s);
        if (!m.hasMatch())
            return QString();
        sRel = m.captured(2);
    }
    const QString sFile = _CLocalFile::concatenate(sFolder, sRel, QStringLiteral("/"));
    // A "../" in the address must not leave the MathJax folder.
    if (sRel.contains(QLatin1String("..")) || !QFileInfo(sFile).isFile())
        return QString();
    return sFile;
}

// Prepares text for a string literal in single or double quotes; both kinds are escaped, and the
// caller writes the quotes.
QString CAppWebResource::escapeForJsString(const QString& sText)
{
    QString s;
    s.reserve(sText.size() + 8);
    // One pass over the characters, so the backslashes added here are not escaped a second time,
    // as could happen with a chain of replacements.
    for (const QChar c : sText) {
        switch (c.unicode()) {
        case '\\':
            s += QLatin1String("\\\\");
            break;
        case '\'':
            s += QLatin1String("\\'");
            break;
        case '"':
            s += QLatin1String("\\\"");
            break;
        case '\r':
            s += QLatin1String("\\r");
            break;
        case '\n':
            s += QLatin1String("\\n");
            break;
        // U+2028 and U+2029 count as line ends in older JavaScript and would break the literal
        // just as a bare line feed does.
        case 0x2028:
            s += QLatin1String("\\u2028");
            break;
        case 0x2029:
            s += QLatin1String("\\u2029");
            break;
        // The string may sit inside a <script> block of a page: no "</script>", "<!--" or
        // markup can come out of it.
        case '<':
            s += QLatin1String("\\u003c");
            break;
        case '>':
            s += QLatin1String("\\u003e");
            break;
        case '&':
            s += QLatin1String("\\u0026");
            break;
        default:
            s += c;
        }
    }
    return s;
}

// Builds the entries for the format picker from message texts of the form "alias|name|hint".
// "MD|Markdown document|To write in an easy-to-read format" gives alias MD, name "Markdown
// document" and the rest as hint.
QString CAppWebResource::jsonAvailDocFormatsList()
{
    struct Fmt
    {
        const char* pszExt;
        const char* pszKey;
        const char* pszDef;
    };
    static const Fmt vFmts[] = {
        {"html", "Info.Hint.HtmlDoc",
         "HTML|HTML document|To save web contents with full support of HTML/CSS layouts"},
        {"qrich", "Info.Hint.RichText",
         "RICH|Rich text document|To take notes or write articles, like a word processor"},
        {"txt", "Info.Hint.PlainText",
         "PLAIN|Plain text document|Only plain text with no formatting data preserved"},
        {"md", "Info.Hint.Markdown", "MD|Markdown document|To write in an easy-to-read format"},
    };
    QStringList vOut;
    for (const Fmt& x : vFmts) {
        const QString sText = g_xOpt.msgOf(QLatin1String(x.pszKey), QLatin1String(x.pszDef)).trimmed();
        const int nBar = sText.indexOf(QLatin1Char('|'));
        // A text without a bar serves as alias, name and hint alike, so a message in the wrong
        // form still gives a usable entry.
        QString sAlias = sText, sName = sText, sHint = sText;
        if (nBar > 0) {
            sAlias = sName = sText.left(nBar);
            sHint = sText.mid(nBar + 1);
            // The search starts at 1, so a bar in first place does not end an empty name. With one
            // bar in the whole text, the name stays equal to the alias.
            const int nBar2 = sHint.indexOf(QLatin1Char('|'), 1);
            if (!sHint.isEmpty() && nBar2 > 0) {
                sName = sHint.left(nBar2);
                sHint = sHint.mid(nBar2 + 1);
            }
        }
        const QString sExt = QLatin1String(x.pszExt);
        // An entry without a label could not be shown, so the format is left out of the list.
        if (sAlias.isEmpty() || sName.isEmpty())
            continue;
        // The entries are JavaScript object literals with single quotes, not strict JSON, so they
        // have to be pasted into a script and not parsed as JSON.
        QString sEntry = QStringLiteral("{ext: '%EXT%', alias: '%ALIAS%', name: '%NAME%', hint: '%HINT%'}");
        sEntry.replace(QLatin1String("%EXT%"), escapeForJsString(sExt));
        sEntry.replace(QLatin1String("%ALIAS%"), escapeForJsString(sAlias));
        sEntry.replace(QLatin1String("%NAME%"), escapeForJsString(sName));
        sEntry.replace(QLatin1String("%HINT%"), escapeForJsString(sHint));
        vOut << sEntry;
    }
    return vOut.join(QStringLiteral("\n\t, "));
}

// Writes the policy text. Without a nonce no script runs at all, which is what documents with
// their own markup get; with one, the nonce and the two library folders are allowed.
// withoutContentPolicy calls this too, so a change of the wording carries over to its pattern.
QString CAppWebResource::contentPolicy(const QString& sNonce)
{
    // A program page's scripts run by the nonce of its own script elements, and the library
    // pieces they load by where those come from: the program's library folders. No element a
    // script creates gets the nonce, so a library tricked into loading something else loads
    // nothing.
    const QString sScripts =
        sNonce.isEmpty()
            ? QStringLiteral("'none'")
            : QStringLiteral("'nonce-%1' %2").arg(sNonce, librarySources().join(QLatin1Char(' ')));
    // connect-src: even a script that ran could not read the database's other entries.
    return QStringLiteral("script-src %1; object-src 'none'; frame-src 'none'; connect-src 'none'")
        .arg(sScripts);
}

QStringList CAppWebResource::librarySources()
{
    QStringList v;
    for (const QString& sFolder : {s_sLibScripts, s_sLibMathjax})
        v << QStringLiteral("%1://%2/%3/").arg(s_sKvxScheme, s_sAppRes, sFolder);
    return v;
}

QString CAppWebResource::mathjaxFolder()
{
    // Without a folder setting the copy linked into the scripts folder stands in.
    const QString sFolder = g_xOpt.getPathToMathjax();
    return sFolder.isEmpty() ? g_xOpt.getScriptFilePath(QStringLiteral("mathjax")) : sFolder;
}

namespace {
// Group 1 is the library folder's name and group 2 the path below it, which must not be empty.
const QRegularExpression& reLibraryPath()
{
    static const QRegularExpression re(
        QStringLiteral("^/(%1|%2)/(.+)$")
            .arg(CAppWebResource::s_sLibScripts, CAppWebResource::s_sLibMathjax));
    return re;
}
} // namespace

// Judges the form of the address alone. Whether a file stands behind it is decided in
// libraryFileOf.
bool CAppWebResource::isLibraryUrl(const QUrl& xUrl)
{
    return xUrl.host().toLower() == s_sAppRes &&
           reLibraryPath().match(xUrl.path(QUrl::FullyDecoded)).hasMatch();
}

QString CAppWebResource::libraryFileOf(const QUrl& xUrl)
{
    if (xUrl.host().toLower() != s_sAppRes)
        return QString();
    const QRegularExpressionMatch m = reLibraryPath().match(xUrl.path(QUrl::FullyDecoded));
    if (!m.hasMatch())
        return QString();
    const QString sKind = m.captured(1);
    const QString sFolder = sKind == s_sLibScripts ? g_xOpt.getPathToScripts() : mathjaxFolder();
    // A blank setting has to end here, because the path built below would no longer be tied to a
    // library folder.
    if (sFolder.trimmed().isEmpty())
        return QString();
    // Below the folder only, whatever the path spells ("..", encoded or not); links inside
    // the folder (the libraries are linked in) are followed as they are.
    const QString sDir = QDir::cleanPath(QFileInfo(sFolder).absoluteFilePath());
    // cleanPath resolves ".." in the text without following links, so "/scripts/../x" ends up
    // beside the folder and fails the next test.
    const QString sFile = QDir::cleanPath(sDir + QLatin1Char('/') + m.captured(2));
    // The slash belongs to the comparison: without it a neighbouring folder such as "scripts2"
    // would pass as "scripts".
    if (!sFile.startsWith(sDir + QLatin1Char('/')) || !QFileInfo(sFile).isFile())
        return QString();
    return sFile;
}

// A new random value for one page, from the system's generator: four numbers of 32 bits make 16
// bytes, written as 32 hex digits. withoutContentPolicy looks for exactly 32 such digits, so the
// length has to change in both places.
QString CAppWebResource::newScriptNonce()
{
    quint32 v[4];
    QRandomGenerator::system()->fillRange(v);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(v), sizeof(v)).toHex());
}

namespace {
// The meta element of the policy. %1: the policy.
const char* const kPolicyMeta =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\" data-kvx-temp=\"1\" />";
} // namespace

// Puts the policy element in front of everything but the document type, since a policy in a meta
// element does not cover scripts that come before it.
QString CAppWebResource::withContentPolicy(const QString& sHtml, const QString& sNonce)
{
    // Only a document type declaration is passed over, and only as the tokenizer reads one:
    // it ends at the first ">". A meta element before it would put the page in quirks mode.
    static const QRegularExpression reDoctype(QStringLiteral("^<!DOCTYPE[^<>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = reDoctype.match(sHtml);
    // For a page starting with "<!DOCTYPE html>" the element goes in at position 15, otherwise at
    // 0. The pattern is anchored, so a declaration after a blank or a comment is not recognised.
    const int nAt = m.hasMatch() ? m.capturedEnd() : 0;
    // The policy uses single quotes alone, so it fits into the double-quoted content attribute
    // without escaping.
    return sHtml.left(nAt) + QString::fromLatin1(kPolicyMeta).arg(contentPolicy(sNonce)) + sHtml.mid(nAt);
}

// The reverse of withContentPolicy, for getting a document back without the element. A page that
// does not hold it is returned as it came.
QString CAppWebResource::withoutContentPolicy(const QString& sHtml)
{
    // What withContentPolicy writes, with any nonce, as written or as the engine writes the
    // element back (no " /" at the end).
    static const QRegularExpression reAdded([] {
        // Stands in for the nonce while the element is escaped; afterwards its escaped form is
        // exchanged for the pattern of 32 hex digits.
        const QString sPlace = QStringLiteral("@@NONCE@@");
        // Escapes the complete element so that dots, slashes and quotes match literally, then
        // makes the " /" before the last bracket optional.
        const auto meta = [](const QString& sPolicy) {
            return QRegularExpression::escape(QString::fromLatin1(kPolicyMeta).arg(sPolicy))
                .replace(QRegularExpression::escape(QStringLiteral(" />")), QStringLiteral("(?: /)?>"));
        };
        const QString sWithNonce =
            meta(contentPolicy(sPlace))
                .replace(QRegularExpression::escape(sPlace), QStringLiteral("[0-9a-f]{32}"));
        // Two alternatives, with a nonce and with 'none', because both forms of the policy are
        // written.
        return QRegularExpression(QStringLiteral("%1|%2").arg(sWithNonce, meta(contentPolicy())));
    }());
    const QRegularExpressionMatch m = reAdded.match(sHtml);
    if (!m.hasMatch())
        return sHtml;
    QString s = sHtml;
    // Takes out the first match alone, as withContentPolicy adds one element per call.
    return s.remove(m.capturedStart(), m.capturedLength());
}

// Hides the page by adding "display: none;" to its body tags. <body class="a"> becomes <body
// style='display: none;' class="a">, and style="color: red" becomes style="display: none; color:
// red".
QString CAppWebResource::makeHtmlBodyInvisible(const QString& sHtml)
{
    const QRegularExpressionMatch m = reFirstBody().match(sHtml);
    // A body that is already hidden is left alone, so a second call does not add the declaration
    // twice.
    if (m.hasMatch() && reHidden().match(m.captured(1)).hasMatch())
        return sHtml;
    // The body keeps its attributes: the hiding is merged into its style attribute, and
    // makeHtmlBodyVisible takes exactly that back out.
    static const QRegularExpression reBody(QStringLiteral("<body(\\s+[^>]*)?>"));
    static const QRegularExpression reStyle(QStringLiteral("\\bstyle\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString sOut;
    int nLast = 0;
    bool bChanged = false;
    auto it = reBody.globalMatch(sHtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch mb = it.next();
        QString sAttrs = mb.captured(1);
        const QRegularExpressionMatch ms = reStyle.match(sAttrs);
        if (ms.hasMatch()) {
            // A group that took no part in the match is null, while an empty one is not, so
            // style="" is still recognised as double-quoted and keeps its kind of quotes.
            const bool bDouble = !ms.captured(2).isNull();
            const QString sStyle = bDouble ? ms.captured(2) : ms.captured(3);
            const QChar q = bDouble ? QLatin1Char('"') : QLatin1Char('\'');
            // The new declaration goes first and brings its own semicolon, so it does not matter
            // whether the existing style ends with one.
            sAttrs.replace(ms.capturedStart(), ms.capturedLength(),
                           QStringLiteral("style=") + q + QStringLiteral("display: none; ") + sStyle + q);
        } else {
            sAttrs = QStringLiteral(" style='display: none;'") + sAttrs;
        }
        // Positions in mb refer to sHtml, so the result is built in a separate string and the text
        // between the tags is copied unchanged.
        sOut += sHtml.midRef(nLast, mb.capturedStart() - nLast);
        sOut += QStringLiteral("<body") + sAttrs + QLatin1Char('>');
        nLast = mb.capturedEnd();
        bChanged = true;
    }
    // Reached when the page has no body tag in lower case; the text then goes on unhidden.
    if (!bChanged) {
        qWarning() << "Failed to temporarily set <body> invisible.";
        return sHtml;
    }
    sOut += sHtml.midRef(nLast);
    return sOut;
}

// The reverse of makeHtmlBodyInvisible. It acts when the first body tag with attributes is hidden,
// and then clears the hiding from the body tags that have attributes.
QString CAppWebResource::makeHtmlBodyVisible(const QString& sHtml)
{
    const QRegularExpressionMatch m = reFirstBody().match(sHtml);
    if (!m.hasMatch() || !reHidden().match(m.captured(1)).hasMatch())
        return sHtml;
    // Only the hiding goes; the body's other attributes and style stay.
    static const QRegularExpression reBody(QStringLiteral("<body\\s+[^>]*>"));
    // Takes one blank after the semicolon along, so "display: none; color: red" is "color: red"
    // again.
    static const QRegularExpression reDecl(
        QStringLiteral("\\b(visibility:\\s*hidden|display:\\s*none);\\s?"));
    // A style attribute that held nothing but the hiding goes completely, together with the blank
    // before it, so the tag is "<body>" once more.
    static const QRegularExpression reEmptyStyle(QStringLiteral("\\s+style=(''|\"\")"));
    QString sOut;
    int nLast = 0;
    auto it = reBody.globalMatch(sHtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch mb = it.next();
        QString sTag = mb.captured(0);
        sTag.remove(reDecl);
        sTag.remove(reEmptyStyle);
        sOut += sHtml.midRef(nLast, mb.capturedStart() - nLast);
        sOut += sTag;
        nLast = mb.capturedEnd();
    }
    sOut += sHtml.midRef(nLast);
    if (sOut == sHtml)
        qWarning() << "Failed to set <body> visible.";
    return sOut;
}

// Adds the themes' htmldoc.css to a page. The base theme's text comes first, so for equal
// selectors the rules of the current theme win.
QString CAppWebResource::presetBackgroundColor(const QString& sHtml)
{
    QString sCss = _CTextFile::load(
                       _CLocalFile::concatenate(g_xOpt.getPathToBaseUITheme(), QStringLiteral("htmldoc.css")),
                       QStringLiteral("auto")) +
                   QLatin1Char('\n') +
                   _CTextFile::load(
                       _CLocalFile::concatenate(g_xOpt.getPathToCurUITheme(), QStringLiteral("htmldoc.css")),
                       QStringLiteral("auto"));
    sCss = _CCssUtils::eliminateRedundant(g_xOpt.applyAppUiMacros(sCss, true));
    QString sOut = sHtml;
    if (!sCss.trimmed().isEmpty()) {
        const QString sStyle = QStringLiteral("<style id='ID_KVX_PRESET_CSS'>");
        // Right before "</head>" the rules come after the page's own head styles and win over
        // equal ones.
        sOut.replace(QLatin1String("</head>"),
                     QStringLiteral("\n\n") + sStyle + sCss + QStringLiteral("\n\n</style></head>"));
        // An unchanged text means that there was no "</head>", so a head of its own is put in
        // front of the body tag.
        if (sOut == sHtml) {
            static const QRegularExpression reBody(QStringLiteral("(<body>|<body\\s+[^>]*>)"));
            sOut.replace(reBody, QStringLiteral("\n\n<head>") + sStyle + QLatin1Char('\n') + sCss +
                                     QStringLiteral("\n</style></head>\n\n\\1"));
        }
    }
    if (sOut == sHtml) {
        qWarning() << "Failed to inject css for background-color to be preset.";
    } else {
        // Line breaks are collapsed for the log line alone; the page keeps the style sheet as
        // loaded.
        static const QRegularExpression reBlank(QStringLiteral("[\\r\\n\\s]+"));
        qDebug() << "cssPreset:"
                 << _CStrUtils::ellipsis(QString(sCss).replace(reBlank, QStringLiteral(" ")), 200);
    }
    return sOut;
}

// Acts on style sheets alone. Other files and an empty text leave both the data and the type as
// they were.
void CAppWebResource::applyUIMacrosToCss(QByteArray& xData, QString& sMimeType, const QString& sPath)
{
    if (lowerExt(sPath) != QLatin1String("css"))
        return;
    const QString sText = _CTextFile::load(xData, _CTextFile::codecName(xData, false));
    if (sText.isEmpty())
        return;
    // The sheet is written back as UTF-8 whatever encoding it was stored in.
    xData = _utf8WithBom(g_xOpt.applyAppUiMacros(sText, true));
    sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("css"));
}

namespace {
// How a document of an extension is shown, by the type lists and settings.
enum class _TRender {
    AsStored,   // its own bytes, with the type of its extension
    HtmlLike,   // an HTML document (also a rich-text note)
    Rtf,        // RTF rendered to HTML
    Markdown,   // Markdown rendered in its page
    SourceCode, // source code in the highlighting page
    Text        // decoded, delivered as text
};

// The order of the tests decides. An HTML extension wins over all other lists, and RTF passes the
// text test even if it is not listed there, so with RTF rendering switched off it is normally
// delivered as text and not as stored.
_TRender renderOf(const QString& sExt, const QString& sPath)
{
    if (g_xOpt.m_vExtsHtmlDocs.contains(sExt))
        return _TRender::HtmlLike;
    const bool bRtf = g_xOpt.m_vExtsRtf.contains(sExt);
    if (!bRtf && !g_xOpt.m_vExtsParseAsText.contains(sExt))
        return _TRender::AsStored;
    if (g_xOpt.m_bHtmlEditRenderRtf && bRtf)
        return _TRender::Rtf;
    if (g_xOpt.m_bHtmlEditRenderMarkdown && g_xOpt.m_vExtsMarkdown.contains(sExt))
        return _TRender::Markdown;
    // noHljs comes last, so its path lookups are made just for files that would otherwise be
    // highlighted.
    if (g_xOpt.m_bContentAutoSyntaxHighlight && !sExt.isEmpty() && g_xOpt.m_vExtsSourceCode.contains(sExt) &&
        !CAppWebResource::noHljs(sPath))
        return _TRender::SourceCode;
    return _TRender::Text;
}
} // namespace

// Tells from the path and the settings, without reading the file, whether its type is one that
// processContent turns into a page.
bool CAppWebResource::isServedUnderPolicy(const QString& sPath)
{
    const _TRender n = renderOf(lowerExt(sPath), sPath);
    return n != _TRender::AsStored && n != _TRender::Text;
}

// Replaces the stored bytes by what the web view gets. True means that the data is now an HTML
// page under the policy; false means stored bytes or plain text, which handleRequestOfLocalFile
// then keeps from being a page in a main frame.
bool CAppWebResource::processContent(QByteArray& xData, QString& sMimeType, const QString& sTitle,
                                     const QString& sPath, _CPagePictureBudget* pPictures)
{
    const QString sExt = lowerExt(sPath);
    // Without an extension the type that the caller passed in stays.
    if (!sExt.isEmpty())
        sMimeType = g_xOpt.mimeTypeOf(sExt);
    const _TRender nRender = renderOf(sExt, sPath);
    // Leaves before decoding, so pictures and other binary data keep their exact bytes.
    if (nRender == _TRender::AsStored)
        return false;
    const bool bHtmlLike = nRender == _TRender::HtmlLike;
    QString sText = _CTextFile::load(xData, _CTextFile::codecName(xData, bHtmlLike));
    // Kept for the comparison at the end, which decides whether the data has to be written again.
    const QString sOrig = sText;
    bool bAsHtml = bHtmlLike;
    bool bOwnMarkup = bHtmlLike; // markup of the document itself (not the program's page)
    QString sNonce;              // set where the page is a program template whose scripts must run
    if (bHtmlLike) {
        // Drops a style sheet link whose placeholders are still unresolved; the address could not
        // be loaded in that form.
        for (const QString& sAttr :
             {QStringLiteral(
                  "href=\"file:///${exe}/scripts/highlight.styles/${SyntaxHighlightStyleName}.css\""),
              QStringLiteral(
                  "href=\"file:///${scripts}/highlight.styles/${SyntaxHighlightStyleName}.css\"")}) {
            if (!sText.contains(sAttr))
                continue;
            sText.remove(sAttr);
            qDebug() << "Resolve back-compatibility issue:" << sAttr
                     << (sText.contains(sAttr) ? "[Failed]" : "[OK]");
        }
    } else if (!sText.isEmpty()) {
        // An empty file is not rendered: no page is built around it and the method returns false.
        if (nRender == _TRender::Rtf) {
            _CRtf2Html xConverter;
            xConverter.m_bPicture = true;
            xConverter.m_bInner = false;
            xConverter.m_sStyle =
                "\r\nspan{margin: 0px; padding: 0px;}\r\ntr, td{border: 1px solid gray;}\r\n";
            sText = QString::fromUtf8(xConverter.convert(sText.toUtf8()));
            bAsHtml = bOwnMarkup = true;
        } else if (nRender == _TRender::Markdown) {
            // The same nonce goes to the renderer for its scripts and later to withContentPolicy.
            // HTML and RTF documents set none, so their scripts do not run.
            sNonce = newScriptNonce();
            sText = QMarkdownRenderer(sText).toHtmlText(false, sTitle, true, sNonce);
            bAsHtml = bOwnMarkup = true;
        } else if (nRender == _TRender::SourceCode) {
            QString sPage = _CTextFile::load(g_xOpt.getScriptFilePath(QStringLiteral("hljs/highlight.html")),
                                             QStringLiteral("auto"));
            // If the template cannot be read, the source stays as decoded text and bAsHtml stays
            // false, so the file is still delivered, just without highlighting.
            if (!sPage.isEmpty()) {
                sNonce = newScriptNonce();
                // The nonce goes into the template before title and code are filled in, so no
                // script element in the document can receive it.
                sPage = _CPageTemplate::withScriptNonce(sPage, sNonce);
                QString sCode = sText;
                // The ampersand has to come first: otherwise "<" would become "&lt;" and then
                // "&amp;lt;", and the page would show the entity.
                sCode.replace(QLatin1Char('&'), QLatin1String("&amp;"));
                sCode.replace(QLatin1Char('<'), QLatin1String("&lt;"));
                sCode.replace(QLatin1Char('>'), QLatin1String("&gt;"));
                sPage.replace(QLatin1String("%DOCUMENT_TITLE%"), _CPageTemplate::titleText(sTitle));
                sPage.replace(QLatin1String("%LANG_TAG%"), QStringLiteral("lang-") + sExt);
                // The code goes in last, so placeholders written in it stay text.
                sPage.replace(QLatin1String("%SOURCE_CODE_CONTENT%"), sCode);
                sText = sPage;
                qDebug() << "hljs:" << sPath;
                bAsHtml = true;
            }
        }
    }
    if (bAsHtml) {
        // Pictures inlined in the document are decoded by the engine as any other (without
        // a request): those that declare too many pixels, or pass the page's budget, go
        // before the page gets them.
        if (bOwnMarkup)
            sText = withServableDataImages(sText, nullptr, pPictures);
        // The policy is always inserted, so a page always differs from sOrig and is written out
        // below as UTF-8 with the HTML type.
        sText = withContentPolicy(makeHtmlBodyInvisible(sText), sNonce);
    }
    // Text that was not changed keeps its original bytes and encoding, along with the type of its
    // extension.
    if (sText != sOrig) {
        xData = _utf8WithBom(sText);
        sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("html"));
    }
    return bAsHtml;
}

void CAppWebResource::handleRequestOfAppResource(const QUrl& xUrl, QByteArray& xData, QString& sMimeType)
{
    handleRequestOfAppResource(xUrl, xData, sMimeType, _CWebRequestContext::noPage());
}

// Answers addresses of the program's host: library files first, as they are recognised by their
// path and carry no tag, then the tags. When a library file or an icon is not found, the caller's
// data and type stay untouched.
void CAppWebResource::handleRequestOfAppResource(const QUrl& xUrl, QByteArray& xData, QString& sMimeType,
                                                 const _CWebRequestContext& xCtx)
{
    if (isLibraryUrl(xUrl)) {
        // A library piece, as stored: a script, a style sheet, a font. A main frame never
        // gets one as a page: it would count as the program's own.
        const QString sFile = libraryFileOf(xUrl);
        QFile xFile(sFile);
        if (sFile.isEmpty() || !xFile.open(QIODevice::ReadOnly)) {
            qWarning() << "Library file not found:" << urlForLog(xUrl);
            return;
        }
        xData = xFile.readAll();
        // The check needs the content, so it comes after reading; refused data is cleared so that
        // none of it is delivered.
        if (!isImageServable(xData, xUrl, xCtx)) {
            xData.clear();
            return;
        }
        sMimeType = g_xOpt.mimeTypeOf(lowerExt(sFile));
        if (xCtx.m_bMainDocument)
            asTextForMainFrame(sMimeType, xUrl);
        return;
    }
    const QString sTag = appResTag(xUrl);
    // A blank page is empty data with the text type, without even the byte order mark.
    if (sTag == s_sDocBlankPage) {
        xData.clear();
        sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("txt"));
    } else if (sTag == s_sDocFmtPicker) {
        QString sPage = _CTextFile::load(g_xOpt.getScriptFilePath(QStringLiteral("misc/docfmtpicker.html")),
                                         QStringLiteral("auto"));
        // Without the picker's template a short notice takes its place, so the user does not face
        // an empty window.
        if (sPage.isEmpty()) {
            sPage = QStringLiteral(
                "<html><body><h1>Software components missing</h1><p>The plain text format automatically "
                "applied; Or "
                "you may want to make a complete re-install of the software for customization of document "
                "formats.</p></body></html>");
        } else {
            // The texts are escaped as JavaScript strings and not as HTML, because the picker page
            // uses them inside its script.
            sPage.replace(QLatin1String("%FORM_TITLE%"),
                          escapeForJsString(g_xOpt.msgOf(QStringLiteral("Info.Hint.DocFormat1"),
                                                         QStringLiteral("Custom Content Type"))));
            sPage.replace(QLatin1String("%FORM_SUBTITLE%"),
                          escapeForJsString(g_xOpt.msgOf(
                              QStringLiteral("Info.Hint.DocFormat2"),
                              QStringLiteral("Please choose content type for the new info item"))));
            sPage.replace(QLatin1String("%SAVE_AS_DEF%"),
                          escapeForJsString(g_xOpt.msgOf(
                              QStringLiteral("Info.Hint.SaveAsDef"),
                              QStringLiteral("Don't ask me again, save my choice as defaults."))));
            // Not escaped here, as the list is script code itself and its single fields were
            // already escaped.
            sPage.replace(QLatin1String("%AVAILABLE_FORMATS%"), jsonAvailDocFormatsList());
        }
        xData = _utf8WithBom(makeHtmlBodyInvisible(sPage));
        sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("html"));
    } else if (sTag == s_sIconByKey) {
        const QUrlQuery xQuery(xUrl);
        QString sType = xQuery.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded).toLower();
        if (sType.isEmpty())
            sType = QStringLiteral("png");
        const QString sKey = xQuery.queryItemValue(QStringLiteral("icon"), QUrl::FullyDecoded);
        QByteArray xIcon;
        bool bSvg = false;
        // Any type other than svg, for example "ico", takes this branch and is delivered as PNG.
        if (!sKey.isEmpty() && sType != QLatin1String("svg")) {
            // A missing or unreadable number gives 0, which the tests below replace by the common
            // icon size.
            int nW = xQuery.queryItemValue(QStringLiteral("width")).toInt();
            int nH = xQuery.queryItemValue(QStringLiteral("height")).toInt();
            if (nW < 1)
                nW = g_xOpt.m_nAppUIIconSizeCommon;
            if (nH < 1)
                nH = g_xOpt.m_nAppUIIconSizeCommon;
            const QPixmap xPix = g_xOpt.pixmapByKey(sKey, QSize(nW, nH));
            if (!xPix.isNull()) {
                QBuffer xBuf(&xIcon);
                xBuf.open(QIODevice::WriteOnly);
                xPix.save(&xBuf, "PNG");
            }
        } else if (!sKey.isEmpty()) {
            const QString sFile = g_xOpt.getImgFilePathByKey(sKey);
            // A request for SVG succeeds just when the key leads to an .svg file; another kind of
            // picture leaves xIcon empty and ends in the warning.
            if (lowerExt(sFile) == QLatin1String("svg")) {
                QString sSvg = _CTextFile::load(sFile, QStringLiteral("auto"));
                if (!g_xOpt.m_sAppUISvgIconColor.trimmed().isEmpty())
                    sSvg = g_xOpt.svgWithIconColor(sSvg);
                xIcon = sSvg.toUtf8();
                bSvg = true;
            }
        }
        if (xIcon.isEmpty()) {
            qWarning() << "Icon resource not found:" << xUrl.query();
        } else {
            xData = xIcon;
            sMimeType = g_xOpt.mimeTypeOf(bSvg ? QStringLiteral("svg") : QStringLiteral("png"));
        }
    } else if (sTag == s_sDefParaCssForHtml || sTag == s_sDefTextCssForHtml || sTag == s_sDefTextCssForRich ||
               sTag == s_sDefTextCssForPlain) {
        // Each tag stands for one default style built from the current settings, so a change of
        // settings shows at the next request.
        const QString sCss = sTag == s_sDefParaCssForHtml   ? _CEditorCss::cssForParaAttr_HtmlEdit(g_xOpt)
                             : sTag == s_sDefTextCssForHtml ? _CEditorCss::cssForCharFmt_HtmlEdit(g_xOpt)
                             : sTag == s_sDefTextCssForRich ? _CEditorCss::cssForCharFmt_RichEdit(g_xOpt)
                                                            : _CEditorCss::cssForCharFmt_PlainEdit(g_xOpt);
        xData = _utf8WithBom(sCss.trimmed());
        sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("css"));
    } else {
        qWarning() << "CAppWebResource::handleRequestOfAppResource: Unknown resource tag:" << sTag;
        // An unknown tag, or an address with none, gets an empty style sheet rather than no
        // answer.
        xData = _utf8WithBom(QString());
        sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("css"));
    }
}

void CAppWebResource::handleRequestOfLocalFile(const QUrl& xUrl, QByteArray& xData, QString& sMimeType)
{
    handleRequestOfLocalFile(xUrl, xData, sMimeType, _CWebRequestContext::noPage());
}

// Serves a file from disk: the address becomes a path, variables are resolved, the access rules
// are asked, and then the content is rendered or, for a raw request, passed on. When the file is
// missing or not allowed, the caller's data and type stay as they were.
void CAppWebResource::handleRequestOfLocalFile(const QUrl& xUrl, QByteArray& xData, QString& sMimeType,
                                               const _CWebRequestContext& xCtx)
{
    static const QRegularExpression reKvx(QStringLiteral("^kvx://"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reDrive(QStringLiteral("^[A-Z]$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString sUrl = xUrl.toString();
    // The program's scheme is exchanged for "file", so that both kinds of address take the same
    // way to a path.
    sUrl.replace(reKvx, QStringLiteral("file://"));
    QString sPath;
    // A Windows path such as "C:/a.txt" parses as an address with the scheme "c", so a one-letter
    // scheme means a drive and the text is already a path.
    if (reDrive.match(xUrl.scheme()).hasMatch()) {
        sPath = _CUrl::unescape(sUrl);
        qDebug() << "localFile:" << urlForLog(xUrl) << "-->" << sPath;
    } else {
        // MathJax addresses are tried first, so that pages linking to the web copy use the local
        // one.
        sPath = localFileOfMathjax(sUrl);
        if (sPath.isEmpty())
            sPath = _CUrl::toLocalFile(sUrl, true);
    }
    // Whatever is left of a query goes, or the file would not be found.
    const int nQuery = sPath.indexOf(QLatin1Char('?'));
    if (nQuery >= 0)
        sPath.truncate(nQuery);
    // The requesting page's database resolves variables, not whichever tab is current.
    // Without one the program's folders still resolve ("${scripts}").
    static const _CDbItem s_xNoDb;
    if (!sPath.isEmpty())
        sPath = (xCtx.m_pDb ? xCtx.m_pDb : &s_xNoDb)->evalRelativePath(sPath);
    QFile xFile(sPath);
    // isLocalFileAllowed gets the path with its variables resolved, the very one that is opened.
    // It has to stay before open, so that a refused file is never read.
    if (sPath.isEmpty() || !QFileInfo(sPath).isFile() || !isLocalFileAllowed(sPath, xCtx) ||
        !xFile.open(QIODevice::ReadOnly)) {
        qWarning() << "Local file not found:" << urlForLog(xUrl) << "-->" << sPath;
        return;
    }
    xData = xFile.readAll();
    if (!isImageServable(xData, xUrl, xCtx)) {
        xData.clear();
        return;
    }
    bool bPage = false;
    // A raw request skips rendering; a style sheet still has its macros replaced, since it would
    // not work with them left in. bPage stays false, so raw HTML in a main frame becomes text.
    if (!isRawFile(xUrl)) {
        bPage = processContent(xData, sMimeType, QString(), sPath, xCtx.m_pPictures);
    } else {
        sMimeType = g_xOpt.mimeTypeOf(lowerExt(sPath));
        applyUIMacrosToCss(xData, sMimeType, sPath);
    }
    // Only a page rendered by processContent keeps its type in a main frame; pictures, scripts and
    // frames inside a page are not affected.
    if (xCtx.m_bMainDocument && !bPage)
        asTextForMainFrame(sMimeType, xUrl);
}

// Changes the type and leaves the data alone, so the main frame shows the source of the document.
void CAppWebResource::asTextForMainFrame(QString& sMimeType, const QUrl& xUrl)
{
    // A document the program did not render under the policy (XHTML, SVG, XML and any other
    // type the engine would run scripts in) is shown as what it is to the program: text.
    const QString sText = g_xOpt.mimeTypeOf(QStringLiteral("txt"));
    if (sMimeType != sText)
        qDebug().noquote() << "Served to the main frame as text:" << urlForLog(xUrl) << sMimeType;
    // The fixed type is there for settings that know none for "txt"; an empty type would leave the
    // engine to judge by the content.
    sMimeType = sText.isEmpty() ? QStringLiteral("text/plain") : sText;
}
