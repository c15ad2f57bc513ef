// Plain text meets HTML and Markdown: escaping, named character references from the table
// file "htmlentities.ini", and image and hyperlink snippets.
//
// "htmlentities.ini" (UTF-8): one "code=names" entry per line, "//" starts a comment. The
// code is hexadecimal (an "&#x" prefix is allowed, no ";"), one UTF-16 unit; the names are
// the full reference texts ("&eacute;") separated by blanks. The first definition of a name
// wins; code 26 (the ampersand) is ignored. core/gen_htmlentities.py writes it at build time.
#pragma once

#include <QString>

class _CHtmlUtils
{
public:
    // Escapes & < > " ' and writes tabs and runs of blanks so that HTML keeps them.
    [[nodiscard]] static QString encode(const QString& sText);

    // Replaces the named references of the table (loaded on first use) and then "&amp;".
    // Numeric references are left alone unless the table lists them.
    [[nodiscard]] static QString decode(const QString& sText);

    // An image as Markdown, or as an <img> element whose attribute values are HTML-escaped.
    [[nodiscard]] static QString imageLink(const QString& sImgSrc, const QString& sAlt, const QString& sTitle,
                                           bool bMarkdown);
    // A hyperlink as Markdown, or as an <a> element whose attribute values are HTML-escaped.
    [[nodiscard]] static QString anchorLink(const QString& sHref, const QString& sLabel,
                                            const QString& sTitle, bool bMarkdown);

    // Escapes & < > " ' for use inside a quoted attribute value.
    [[nodiscard]] static QString escapeAttribute(const QString& sValue);

    // The entity table file. The settings set it to "htmlentities.ini" of the "specs"
    // support folder; until then it is "specs/htmlentities.ini" in the program's folder.
    // Setting it empties the table, so the next decode loads the new file.
    static void setEntitiesFilePath(const QString& sPath);
    [[nodiscard]] static QString entitiesFilePath();
};
