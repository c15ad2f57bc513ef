// The Markdown renderer: scripts, the render call and the page template.
#include "editors/QMarkdownRenderer.h"

#include "core/HtmlUtils.h"
#include "editors/PageTemplate.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char* const s_lpszRenderFunc = "_renderMarkdownSafely";
const char* const s_lpszNamePrefix = "user-content-";
// Put before a script element's source attribute, which then names no source.
const char* const s_lpszOffPrefix = "data-kvx-off-";

QString supportFile(const char* pszName, const char* pszCodec)
{
    return _CTextFile::load(g_xOpt.getScriptFilePath(QLatin1String(pszName)), QLatin1String(pszCodec));
}

bool isHtmlSpace(QChar c)
{
    // The tokenizer's white space; a carriage return is a line feed by then.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\f') || c == QLatin1Char('\r');
}

// For each position, the first position at or after it that ends a tag name, an attribute
// name, an unquoted value, a double-quoted or a single-quoted one (the text's length when
// none): found in one step however many tag starts share it.
struct _CTagEnds
{
    std::vector<int> vTagName, vAttrName, vUnquoted, vDq, vSq;

    explicit _CTagEnds(const QString& s)
    {
        const int n = s.size();
        for (std::vector<int>* p : {&vTagName, &vAttrName, &vUnquoted, &vDq, &vSq})
            p->resize(size_t(n) + 1);
        int nTag = n, nAttr = n, nUnq = n, nDq = n, nSq = n;
        const QChar* pc = s.constData();
        for (int i = n; i >= 0; --i) {
            if (i < n) {
                const ushort c = pc[i].unicode();
                const bool bSpace = isHtmlSpace(pc[i]);
                if (bSpace || c == '>') {
                    nTag = nAttr = nUnq = i;
                } else if (c == '/') {
                    nTag = nAttr = i;
                } else if (c == '=') {
                    nAttr = i;
                } else if (c == '"') {
                    nDq = i;
                } else if (c == '\'') {
                    nSq = i;
                }
            }
            const size_t k = size_t(i);
            vTagName[k] = nTag;
            vAttrName[k] = nAttr;
            vUnquoted[k] = nUnq;
            vDq[k] = nDq;
            vSq[k] = nSq;
        }
    }
};
} // namespace

QString QMarkdownRenderer::asPageContent(const QString& sHtml)
{
    // The HTML is read as the engine's tokenizer reads a start tag (tag name, attribute
    // names, quoted and unquoted values, "/" between them), from every "<" followed by a
    // letter: whatever context the engine is in there (text, a comment, a raw-text element,
    // foreign content), every tag it meets starts at one of them. A position that is no tag
    // to the engine only gets text changed. Each tokenizer state at a position (in a script
    // start tag or another) is walked once, so the work stays linear in the text's length.
    const QString sPrefix = QLatin1String(s_lpszNamePrefix);
    const QString sOff = QLatin1String(s_lpszOffPrefix);
    const int n = sHtml.size();
    const _CTagEnds xEnds(sHtml);
    // Per tag kind (bits 0 to 3 for other tags, 4 to 7 for "script"): bit 0, before an
    // attribute name; bits 1 to 3, a value of a plain, a naming or a link attribute starts here.
    std::vector<unsigned char> vSeen(size_t(n) + 1, 0);
    // Where text goes in: the prefix at a value's start or after a link's "#", the mark
    // before a script's source attribute.
    std::vector<std::pair<int, bool>> vInserts; // position, whether the source mark

    const auto isLetter = [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    };
    for (int nStart = 0; nStart + 1 < n; ++nStart) {
        if (sHtml.at(nStart) != QLatin1Char('<') || !isLetter(sHtml.at(nStart + 1)))
            continue;
        int i = xEnds.vTagName[size_t(nStart + 1)];
        // A script element of the document, HTML or SVG, loads nothing: the page's policy
        // allows the program's library files by where they come from, whoever asks.
        const bool bScript = QStringRef(&sHtml, nStart + 1, i - nStart - 1)
                                 .compare(QLatin1String("script"), Qt::CaseInsensitive) == 0;
        const int nShift = bScript ? 4 : 0;
        // Before an attribute name.
        while (i < n) {
            while (i < n && isHtmlSpace(sHtml.at(i)))
                ++i;
            if (i >= n || sHtml.at(i) == QLatin1Char('>'))
                break;
            if (sHtml.at(i) == QLatin1Char('/')) {
                ++i; // a self-closing mark, or a stray slash between attributes
                continue;
            }
            const unsigned char uBefore = static_cast<unsigned char>(1u << nShift);
            if (vSeen[size_t(i)] & uBefore)
                break; // another start walked on from here already
            vSeen[size_t(i)] |= uBefore;
            // The attribute name; a leading "=" belongs to it.
            const int nName = i;
            i = xEnds.vAttrName[size_t(sHtml.at(i) == QLatin1Char('=') ? i + 1 : i)];
            const QStringRef sName(&sHtml, nName, i - nName);
            const auto is = [&sName](const char* psz) {
                return sName.compare(QLatin1String(psz), Qt::CaseInsensitive) == 0;
            };
            if (bScript &&
                (is("src") || is("href") || sName.endsWith(QLatin1String(":href"), Qt::CaseInsensitive)))
                vInserts.emplace_back(nName, true);
            const int nKind = sName.size() > 4 ? 1 : (is("id") || is("name")) ? 2 : is("href") ? 3 : 1;
            while (i < n && isHtmlSpace(sHtml.at(i)))
                ++i;
            if (i >= n || sHtml.at(i) != QLatin1Char('='))
                continue; // no value: the next attribute, a slash or the end
            ++i;
            while (i < n && isHtmlSpace(sHtml.at(i)))
                ++i;
            if (i >= n || sHtml.at(i) == QLatin1Char('>'))
                break;
            const QChar q = sHtml.at(i);
            const bool bQuoted = q == QLatin1Char('"') || q == QLatin1Char('\'');
            const int nValue = bQuoted ? i + 1 : i;
            const int nEnd = bQuoted ? (q == QLatin1Char('"') ? xEnds.vDq : xEnds.vSq)[size_t(nValue)]
                                     : xEnds.vUnquoted[size_t(nValue)];
            const unsigned char uBit = static_cast<unsigned char>(1u << (nKind + nShift));
            if (vSeen[size_t(nValue)] & uBit)
                break;
            vSeen[size_t(nValue)] |= uBit;
            if (nKind == 2 && nEnd > nValue)
                vInserts.emplace_back(nValue, false);
            else if (nKind == 3 && nEnd > nValue + 1 && sHtml.at(nValue) == QLatin1Char('#'))
                vInserts.emplace_back(nValue + 1, false);
            // After a quoted value anything but a space, "/" or ">" starts the next name.
            i = bQuoted ? qMin(nEnd + 1, n) : nEnd;
        }
    }
    if (vInserts.empty())
        return sHtml;
    std::sort(vInserts.begin(), vInserts.end());
    vInserts.erase(std::unique(vInserts.begin(), vInserts.end()), vInserts.end());
    QString sOut;
    sOut.reserve(n + int(vInserts.size()) * sOff.size());
    int nLast = 0;
    for (const auto& x : vInserts) {
        sOut += sHtml.midRef(nLast, x.first - nLast);
        sOut += x.second ? sOff : sPrefix;
        nLast = x.first;
    }
    sOut += sHtml.midRef(nLast);
    return sOut;
}

QString QMarkdownRenderer::cutSection(const QString& sText, const QString& sName)
{
    const QString sName_ = QRegularExpression::escape(sName);
    const QRegularExpression re(
        QStringLiteral("<!--\\s*%1\\s+begins\\s*-->[\\s\\S]+?<!--\\s*%1\\s+ends\\s*-->").arg(sName_),
        QRegularExpression::CaseInsensitiveOption);
    return QString(sText).remove(re);
}

bool QMarkdownRenderer::hasMath(const QString& sMarkdown)
{
    static const QRegularExpression s_reMath(QStringLiteral("(\\$\\$[\\s\\S]+?\\$\\$)|(\\$.+\\$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return s_reMath.match(sMarkdown).hasMatch();
}

QString QMarkdownRenderer::toHtmlText(bool bBodyOnly, const QString& sTitle, bool bQuiet,
                                      const QString& sScriptNonce) const
{
    QString sScript = supportFile("marked/marked.js", "");
    if (sScript.isEmpty())
        sScript = supportFile("marked/marked.min.js", "");
    static const QRegularExpression s_reLeadingComment(QStringLiteral("^\\s*/\\*([\\s\\S]+?)\\*/"));
    sScript.remove(s_reLeadingComment);
    sScript += QStringLiteral("\n\n");
    static const QRegularExpression s_reLineComment(QStringLiteral("^\\s*//.+$"),
                                                    QRegularExpression::MultilineOption);
    sScript += supportFile("marked/marked.tweaks.js", "").remove(s_reLineComment);

    // A fresh engine with nothing of the program in it: the library and the tweaks see
    // only the standard script objects.
    QJSEngine xEngine;
    const QJSValue vEval = xEngine.evaluate(sScript, QString(), 1);
    if (vEval.isError()) {
        qCritical().noquote() << "Uncaught exception at line"
                              << vEval.property(QStringLiteral("lineNumber")).toInt()
                              << "in marked scripts:" << vEval.toString();
        if (!bQuiet)
            _CJSValue(vEval).showErrMsg(QStringLiteral("Uncaught exception invoking markdown renderer."),
                                        QString());
        return QString();
    }
    QJSValue vFunc = xEngine.globalObject().property(QLatin1String(s_lpszRenderFunc));
    if (!vFunc.isCallable()) {
        qCritical().noquote() << "Function not present:" << s_lpszRenderFunc;
        return QString();
    }
    const QJSValue vHtml = vFunc.call({QJSValue(m_sMarkdown)});
    if (vHtml.isError()) {
        const QString sMsg = QStringLiteral("Uncaught exception invoking function") + QStringLiteral(": ") +
                             QLatin1String(s_lpszRenderFunc);
        if (bQuiet)
            qCritical().noquote() << sMsg << vHtml.toString();
        else
            _CJSValue(vHtml).showErrMsg(sMsg, QString());
        return QString();
    }
    const QString sHtml = (vHtml.isUndefined() || vHtml.isNull()) ? QString() : vHtml.toString();
    if (sHtml.isEmpty()) {
        qCritical().noquote() << "Failed to render Markdown document.";
        return QString();
    }
    if (bBodyOnly)
        return sHtml;

    QString sPage = supportFile("marked/marked.html", "auto");
    if (sPage.isEmpty())
        return sHtml;
    sPage.replace(QStringLiteral("%AppTitle%"), QCoreApplication::applicationName());
    sPage.replace(QStringLiteral("%nTabWidth%"), QString::number(g_xOpt.m_nHtmlEditTabWidth));
    const struct
    {
        bool bOn;
        const char* pszSection;
    } vOptional[] = {
        {g_xOpt.m_bMarkdownUseMermaidJs, "mermaid"},
        {g_xOpt.m_bMarkdownUsePanguJs, "pangu"},
        {g_xOpt.m_bMarkdownUseTocJs, "toc"},
        {g_xOpt.m_bMarkdownUseHighlightJs, "highlightjs"},
    };
    for (const auto& x : vOptional) {
        if (!x.bOn)
            sPage = cutSection(sPage, QLatin1String(x.pszSection));
    }
    if (!hasMath(m_sMarkdown)) {
        for (const char* psz : {"MathJax2", "MathJax3", "Katex"})
            sPage = cutSection(sPage, QLatin1String(psz));
    } else {
        static const QRegularExpression s_reSep(QStringLiteral("[;,+|]"));
        // Entries are trimmed, so "mathjax2, katex" names both.
        QStringList vRenderers;
        for (const QString& s : g_xOpt.m_sContentMathRenderers.toLower().split(s_reSep, Qt::SkipEmptyParts)) {
            if (!s.trimmed().isEmpty())
                vRenderers << s.trimmed();
        }
        const QString sScale = QString::number(g_xOpt.m_nContentMathjaxScale);
        const struct
        {
            const char* pszEntry;
            const char* pszSection;
            const char* pszConfig;
        } vMath[] = {
            {"mathjax2", "MathJax2", "%MathJax2Config%"},
            {"mathjax3", "MathJax3", "%MathJax3Config%"},
        };
        for (const auto& x : vMath) {
            if (!vRenderers.contains(QLatin1String(x.pszEntry))) {
                sPage = cutSection(sPage, QLatin1String(x.pszSection));
            } else {
                sPage.replace(QStringLiteral("%MathJaxScale%"), sScale);
                sPage.replace(QLatin1String(x.pszConfig), g_xOpt.m_sContentMathjaxConfig);
            }
        }
        if (!vRenderers.contains(QStringLiteral("katex")))
            sPage = cutSection(sPage, QStringLiteral("Katex"));
    }
    if (!sScriptNonce.isEmpty()) {
        // Before the document goes in: only the template's own script elements are marked.
        sPage = _CPageTemplate::withScriptNonce(sPage, sScriptNonce);
    }
    sPage.replace(QStringLiteral("%DOCUMENT_TITLE%"), _CPageTemplate::titleText(sTitle));
    // The page's scripts run with the document in it: none of its elements may stand in for
    // a global or a property of the document they read.
    sPage.replace(QStringLiteral("%MARKDOWN_CONTENT%"), asPageContent(sHtml));
    return sPage;
}
