// Plain text out of HTML in one forward pass over the bytes, without a document tree.
#pragma once

#include <QByteArray>

// Bits of the flags of html2Text.
enum _THtml2TextFlag {
    HTML2TEXT_TEXT = 1,     // the text between tags
    HTML2TEXT_TITLES = 2,   // values of "title" attributes, as "( value )"
    HTML2TEXT_HREFS = 4,    // values of "href" attributes, as "( value )"
    HTML2TEXT_CHARREFS = 8, // decode character references in the finished text
};

// Converts UTF-8 HTML (up to its first zero byte) to UTF-8 text. Block tags and "br" start
// a line, table cells are separated by tabs, script and style elements and comments are
// dropped, white space collapses outside "pre". Never fails; runs in time linear in the input.
[[nodiscard]] QByteArray html2Text(const QByteArray& sHtml, int nFlags);

// True when the lower-case tag name is one of the block elements that start a new line.
[[nodiscard]] bool isBlockTag(const QByteArray& sName);
