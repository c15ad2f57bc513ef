// Markdown to HTML through the marked library and our tweak script (support files of the
// "marked" scripts folder), run in a fresh script engine; optionally poured into the page
// template whose optional sections stay or go by the settings.
#pragma once

#include <QString>

class QMarkdownRenderer
{
public:
    explicit QMarkdownRenderer(const QString& sMarkdown) : m_sMarkdown(sMarkdown) {}

    // The HTML fragment (bBodyOnly) or the filled page; empty on every failure. Script
    // errors are logged, and shown in the script error box unless bQuiet (a caller inside
    // a network request). Each call reads the support files and builds its own engine,
    // which holds no program objects.
    // With a script nonce every script element of the page template carries it, so that a
    // content-security policy naming the nonce lets the template's scripts run and none of
    // the document's. In the page, the document is as asPageContent makes it.
    QString toHtmlText(bool bBodyOnly, const QString& sTitle, bool bQuiet = false,
                       const QString& sScriptNonce = QString()) const;

    // The text with every section N (from "<!-- N begins -->" to "<!-- N ends -->", any
    // letter case and spacing) removed.
    static QString cutSection(const QString& sText, const QString& sName);
    // The HTML as the page holds it: every id and name value prefixed "user-content-", and
    // same-page links ("#x") with it after the "#", so that no element of a document can
    // stand in for a global or a property of the page's document (an element is reachable
    // by its id or name as both), which the page's scripts read; and every source attribute
    // of a script element ("src", "href", "xlink:href") named "data-kvx-off-..." instead, so
    // that the document loads none of the library files the page's policy lets the
    // template's scripts load.
    static QString asPageContent(const QString& sHtml);
    // Whether the Markdown holds mathematics: "$$...$$" over lines, or "$...$" within one.
    static bool hasMath(const QString& sMarkdown);

private:
    QString m_sMarkdown;
};
