// The platform object's text extraction and conversion: documents and markup to text,
// HTML, RTF and Markdown conversions, HTML escapes, file URLs, dates and highlighted code.
#include "plugins/PlatformScriptable.h"

#include "core/Html2Text.h"
#include "core/HtmlUtils.h"
#include "core/Rtf2Html.h"
#include "core/Url.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "editors/QMarkdownRenderer.h"
#include "editors/QTextDocumentEx.h"
#include "htmledit/AppWebResource.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

#include <vector>

// Tags are removed first and entities decoded last. The other way round, an escaped less-than sign
// in the text would look like the start of a tag and take real text with it. RTF extraction ends
// here as well.
QString _CPlatformScriptable::textOfHtml(const QByteArray& sHtml)
{
    const QByteArray s = html2Text(sHtml, HTML2TEXT_TEXT | HTML2TEXT_TITLES | HTML2TEXT_HREFS);
    return _CHtmlUtils::decode(QString::fromUtf8(s));
}

QString _CPlatformScriptable::parseFile(const QString& sFn, const QString& sExt) const
{
    // Only the extension passed in is tested, in lower case; with an empty sExt nothing is refused
    // at this point, whatever the file name ends in.
    if (!sExt.isEmpty() && g_xOpt.m_vExtsIgnored.contains(sExt.toLower()))
        return QString();
    const QFileInfo xInfo(sFn);
    if (sFn.isEmpty() || !xInfo.isFile())
        return QString();
    // The index engine reads the file by its path, so the byte array stays empty. The file's
    // modification time goes along in whole seconds since 1970.
    const QString s = g_xIndexEngine.parse(
        QByteArray(), QString(), sFn, sExt,
        static_cast<unsigned long long>(xInfo.lastModified().toSecsSinceEpoch()), QString());
    return s.isEmpty() ? s : _CIndexEngine::substitueInvisibleChars(s);
}

QString _CPlatformScriptable::tokenizeText(const QString& sTxt, const QString& sDelimiter) const
{
    if (sTxt.isEmpty())
        return QString();
    std::vector<wchar_t> v;
    const int n = g_xIndexEngine.tokenize(sTxt, v);
    // The words without the terminating zero.
    QString s = QString::fromWCharArray(v.data(), n);
    // The engine's words come separated by "|", so only another delimiter needs a replacement.
    // With a comma, "red|fox|" becomes "red,fox,"; the closing delimiter stays.
    if (!sDelimiter.isEmpty() && sDelimiter != QLatin1String("|"))
        s.replace(QLatin1Char('|'), sDelimiter);
    return s;
}

QString _CPlatformScriptable::extractTextFromHtml(const QString& sHtml) const
{
    return sHtml.isEmpty() ? QString() : textOfHtml(sHtml.toUtf8());
}

// There is no direct way from RTF to text here: the RTF becomes HTML first and then runs through
// the same reduction as extractTextFromHtml.
QString _CPlatformScriptable::extractTextFromRtf(const QString& sRtf) const
{
    if (sRtf.isEmpty())
        return QString();
    _CRtf2Html xConv;
    xConv.m_bPicture = true;
    xConv.m_bInner = false;
    xConv.m_sRtf = sRtf.toUtf8();
    return textOfHtml(xConv.convert(xConv.m_sRtf));
}

QString _CPlatformScriptable::extractTextFromRTF(const QString& sRtf) const
{
    return extractTextFromRtf(sRtf);
}

QString _CPlatformScriptable::extractTextByIFilter(const QString&) const
{
    return QString();
}

// The defaults depend on whether an options object is given at all. Without one, pictures are
// converted; with one, even an empty one, they are left out unless bPicture is true. The three
// helpers below read the options: opt finds the value, flag and text convert it and fill in what
// is missing.
QString _CPlatformScriptable::convertRtfToHtml(const QString& sRtf, const QJSValue& xOpt) const
{
    if (sRtf.isEmpty())
        return QString();
    const bool bObject = xOpt.isObject();
    // Null is folded into undefined, so the other two helpers have one test for "not given".
    const auto opt = [&](const char* pszName) {
        const QJSValue v = bObject ? _CJSValue(xOpt).property(QLatin1String(pszName)) : QJSValue();
        return (v.isUndefined() || v.isNull()) ? QJSValue() : v;
    };
    // The default applies only to a missing option; a given 0 or empty string counts as false.
    const auto flag = [&](const char* pszName, bool bDefault) {
        const QJSValue v = opt(pszName);
        return v.isUndefined() ? bDefault : v.toBool();
    };
    const auto text = [&](const char* pszName) {
        const QJSValue v = opt(pszName);
        return v.isUndefined() ? QByteArray() : v.toString().toUtf8();
    };
    _CRtf2Html xConv;
    xConv.m_bPicture = flag("bPicture", !bObject);
    xConv.m_bInner = flag("bInner", false);
    xConv.m_sTitle = text("sTitle");
    xConv.m_sStyle = text("sStyle");
    xConv.m_sImgDir = text("sImgDir");
    xConv.m_sFooter = text("sFooter");
    // An entry is appended even when the option is missing; it is then an empty byte array.
    xConv.m_vJsFiles.append(text("sJsFiles"));
    xConv.m_sRtf = sRtf.toUtf8();
    return QString::fromUtf8(xConv.convert(xConv.m_sRtf));
}

QString _CPlatformScriptable::convertMarkdownToHtml(const QString& sMD, bool bFragment,
                                                    const QString& sTitle) const
{
    return CAppWebResource::makeHtmlBodyVisible(QMarkdownRenderer(sMD).toHtmlText(bFragment, sTitle));
}

// Parses the HTML into a text document and writes that out as Markdown, so only what the document
// model can hold comes through. Blank input returns early.
QString _CPlatformScriptable::convertHtmlToMarkdown(const QString& sHtml, const QJSValue& xOpt) const
{
    if (sHtml.trimmed().isEmpty())
        return QString();
    QTextDocumentEx xDoc(nullptr, nullptr);
    xDoc.setHtml(sHtml);
    // The option is the dialect name itself, not an object. When left out it becomes the word
    // "undefined", which matches no dialect name and so selects GitHub.
    return xDoc.toMarkdown(QTextDocument::MarkdownFeatures(markdownDialectOf(xOpt.toString())));
}

// The whole name must match: "Common" selects CommonMark, "common mark" falls back to GitHub. The
// result is an int, so the header needs no QTextDocument.
int _CPlatformScriptable::markdownDialectOf(const QString& sName)
{
    static const QRegularExpression s_reCommon(QStringLiteral("^(commonmark|common)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return s_reCommon.match(sName).hasMatch() ? int(QTextDocument::MarkdownDialectCommonMark)
                                              : int(QTextDocument::MarkdownDialectGitHub);
}

QString _CPlatformScriptable::htmlEncode(const QString& s) const
{
    return _CHtmlUtils::encode(s);
}

QString _CPlatformScriptable::htmlDecode(const QString& s) const
{
    return _CHtmlUtils::decode(s);
}

QString _CPlatformScriptable::fromLocalFile(const QString& sPath, bool bPercentEncoding, const QString& sExcl,
                                            const QString& sIncl) const
{
    // The two character lists are handed on as bytes in the locale's encoding, where a character
    // outside ASCII may take more than one byte.
    QTextCodec* pCodec = QTextCodec::codecForLocale();
    return _CUrl::fromLocalFile(sPath, bPercentEncoding, pCodec->fromUnicode(sExcl),
                                pCodec->fromUnicode(sIncl));
}

QString _CPlatformScriptable::toLocalFile(const QString& sUrl, bool bPercentDecoding) const
{
    return _CUrl::toLocalFile(sUrl, bPercentDecoding);
}

// Accepts only a JavaScript Date; a date written as a string or a number gives an empty string.
// The format is one of the names in the table, not a pattern such as yyyy-MM-dd.
QString _CPlatformScriptable::formatDateTime(const QJSValue& xObj, const QString& sFmt) const
{
    if (!xObj.isDate())
        return QString();
    const QDateTime t = xObj.toDateTime();
    // A Date can exist without holding a time, as new Date(NaN) does.
    if (!t.isValid())
        return QString();
    // Pairs a script's format name with Qt's value. Names are compared as prefixes and without
    // regard to case, so "isodate" finds ISODate. No name in the table begins with another, so the
    // order of the rows does not affect the choice.
    struct _CFormat
    {
        const char* pszName;
        Qt::DateFormat nFormat;
    };
    // The locale forms are Qt's deprecated names, kept because scripts name them.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    static const _CFormat s_v[] = {
        {"TextDate", Qt::TextDate},
        {"ISODate", Qt::ISODate},
        {"SystemLocaleShortDate", Qt::SystemLocaleShortDate},
        {"SystemLocaleLongDate", Qt::SystemLocaleLongDate},
        {"DefaultLocaleShortDate", Qt::DefaultLocaleShortDate},
        {"DefaultLocaleLongDate", Qt::DefaultLocaleLongDate},
    };
    QT_WARNING_POP
    for (const _CFormat& x : s_v)
        if (sFmt.startsWith(QLatin1String(x.pszName), Qt::CaseInsensitive))
            return t.toString(x.nFormat);
    return t.toString(Qt::DateFormat(-1));
}

// Gives one line per language: the two parts of the pair with the delimiter between them. When the
// second part is empty the line holds the first alone, without a delimiter, so a script splitting
// the lines must expect that. Pairs with an empty first part are dropped.
QString _CPlatformScriptable::languagesForSyntaxHighlight(const QString& sSep) const
{
    const QString sDelim = sSep.isEmpty() ? QStringLiteral("\t") : sSep;
    QList<QPair<QString, QString>> v;
    QCodeSyntaxHighlighter::languagesAvailable(v);
    QStringList vLines;
    for (const auto& x : v)
        if (!x.first.isEmpty())
            vLines << (x.second.isEmpty() ? x.first : x.first + sDelim + x.second);
    return vLines.join(QLatin1Char('\n'));
}

QString _CPlatformScriptable::syntaxHighlight(const QString& sSrc, const QString& sLang, int nPointSize) const
{
    return QCodeSyntaxHighlighter::highlight(sSrc, sLang, nPointSize);
}

QStringList _CPlatformScriptable::getFileTypesParsingAsText() const
{
    // Keeps the order of the settings and drops repeats. The comparison is case-sensitive, so
    // "txt" and "TXT" would both stay.
    QStringList v;
    for (const QString& s : g_xOpt.m_vExtsParseAsText)
        if (!s.isEmpty() && !v.contains(s))
            v << s;
    return v;
}
