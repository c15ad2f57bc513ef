// Editor CSS from the settings.
#include "settings/EditorCss.h"

#include "settings/AppSettings.h"

namespace {

// Turns editor settings into CSS rules and counts new notes by format. The three character rules
// share one helper and differ in the attributes they start from and in the selector template; the
// paragraph rule gathers its declarations from a small table. Each rule is left out as a whole
// when it would have no declarations.
QString charFormatRule(const _CAppSettings& xOpt, const _CWidgetDispAttr& xDef, const char* pszTemplate)
{
    _CWidgetDispAttr x = xDef;
    // The order sets the precedence: the editor's own format is completed from the application's
    // format first and from the UI font after that.
    x.applyDefaults(static_cast<const _CTextCharFormat&>(xOpt.m_xAppUI));
    x.applyDefaults(xOpt.m_xUIFont);
    const QString sDecl = x.toQssString();
    return sDecl.isEmpty() ? QString() : QString::fromLatin1(pszTemplate).arg(sDecl);
}

} // namespace

QString _CEditorCss::cssForParaAttr_HtmlEdit(const _CAppSettings& xOpt)
{
    // The rows refer to the strings in xOpt without copying them, and their order is the order of
    // the declarations.
    const struct
    {
        const QString& sValue;
        const char* pszTemplate;
    } vRows[] = {
        {xOpt.m_sHtmlEditDefLineSpacing, "line-height:%1;"},
        {xOpt.m_sHtmlEditDefMarginTop, "margin-top:%1;"},
        {xOpt.m_sHtmlEditDefMarginBottom, "margin-bottom:%1;"},
        {xOpt.m_sHtmlEditDefStartIndent, "text-indent:%1;"},
        {xOpt.m_sHtmlEditDefMarginLeft, "margin-left:%1;"},
        {xOpt.m_sHtmlEditDefMarginRight, "margin-right:%1;"},
    };
    QString sDecl;
    for (const auto& r : vRows) {
        // A line spacing of "1.5" and a left margin of "2em" give
        // "line-height:1.5;margin-left:2em;", so a unit has to be part of the setting.
        if (!r.sValue.isEmpty())
            sDecl += QString::fromLatin1(r.pszTemplate).arg(r.sValue);
    }
    return sDecl.isEmpty() ? QString() : QStringLiteral("div, p, blockquote{%1}").arg(sDecl);
}

QString _CEditorCss::cssForCharFmt_HtmlEdit(const _CAppSettings& xOpt)
{
    return charFormatRule(xOpt, xOpt.m_xHtmlEditDefTxtFmt, "body, table{%1}");
}

QString _CEditorCss::cssForCharFmt_RichEdit(const _CAppSettings& xOpt)
{
    return charFormatRule(xOpt, xOpt.m_xRichEditDefTxtFmt, "body, table{%1}");
}

QString _CEditorCss::cssForCharFmt_PlainEdit(const _CAppSettings& xOpt)
{
    return charFormatRule(xOpt, xOpt.m_xPlainEditDefTxtFmt, "body{%1}");
}

void _CEditorCss::countNewNotesByFormat(_CAppSettings& xOpt, const QString& sFormat)
{
    // " HTML " counts as html; a format that matches no branch changes no counter.
    const QString s = sFormat.trimmed().toLower();
    if (s == QLatin1String("html"))
        ++xOpt.m_nContentCountDocFormatHtml;
    else if (s == QLatin1String("qrich"))
        ++xOpt.m_nContentCountDocFormatRich;
    else if (s == QLatin1String("txt"))
        ++xOpt.m_nContentCountDocFormatText;
    else if (s == QLatin1String("md"))
        ++xOpt.m_nContentCountDocFormatMd;
}
