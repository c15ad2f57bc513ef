// The program's page templates (the Markdown page, the highlighted source, the picture
// gallery): what every one of them gets before a document's text goes in.
#pragma once

#include <QString>

class _CPageTemplate
{
public:
    // The template with every script start tag ("<script", any letter case) marked with the
    // nonce, so that a policy naming the nonce runs the template's own scripts. Called before
    // anything of a document is put into the template: whatever a document holds then stays
    // unmarked.
    static QString withScriptNonce(const QString& sTemplate, const QString& sNonce);
    // A document's title as the template's text: encoded, its "%" too, so that a placeholder
    // filled after the title (the document's content) is not found in it. A title naming
    // the content's placeholder put the content into the head, before the template's scripts.
    static QString titleText(const QString& sTitle);
};
