// The CSS the editors put in front of a document (paragraph spacing, default character
// format) and the per-format counter of newly saved notes.
#pragma once

#include <QString>

class _CAppSettings;

class _CEditorCss
{
public:
    // "div, p, blockquote{...}" from the HtmlEdit.Def* paragraph settings that are not
    // empty (taken as stored); empty when none is set.
    static QString cssForParaAttr_HtmlEdit(const _CAppSettings& xOpt);
    // The editor's default character format completed from "App.UI" and the UI font:
    // "body, table{...}" (HTML and rich text) or "body{...}" (plain text); empty when
    // nothing is set.
    static QString cssForCharFmt_HtmlEdit(const _CAppSettings& xOpt);
    static QString cssForCharFmt_RichEdit(const _CAppSettings& xOpt);
    static QString cssForCharFmt_PlainEdit(const _CAppSettings& xOpt);
    // Adds one to the counter of html, qrich, txt or md (trimmed, any letter case).
    static void countNewNotesByFormat(_CAppSettings& xOpt, const QString& sFormat);
};
