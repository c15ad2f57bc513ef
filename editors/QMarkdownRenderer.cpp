// The Markdown renderer: scripts, the render call and the page template.
#include "editors/QMarkdownRenderer.h"

#include "core/HtmlUtils.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QRegularExpression>

namespace {

const char* const s_lpszRenderFunc = "_renderMarkdownSafely";

QString supportFile(const char* pszName, const char* pszCodec)
{
    return _CTextFile::load(g_xOpt.getScriptFilePath(QLatin1String(pszName)), QLatin1String(pszCodec));
}

} // namespace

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
        static const QRegularExpression s_reScript(QStringLiteral("<script\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
        sPage.replace(s_reScript, QStringLiteral("<script nonce=\"%1\"").arg(sScriptNonce));
    }
    sPage.replace(QStringLiteral("%DOCUMENT_TITLE%"), _CHtmlUtils::encode(sTitle.trimmed()));
    sPage.replace(QStringLiteral("%MARKDOWN_CONTENT%"), sHtml);
    return sPage;
}
