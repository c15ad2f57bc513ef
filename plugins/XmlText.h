// The XML text of the script XML objects: a small tolerant reader into the program's XML
// tree and a writer of one fixed layout. Both are described in docs/xml-text.md.
#pragma once

#include <QByteArray>
#include <QString>

class _CXmlElement;

// Results of one reading step.
enum _TXmlStep {
    XmlStepError = -1,   // something the step does not read; reading stops
    XmlStepElement = 0,  // a whole element (or a self-closing tag)
    XmlStepClose = 1,    // the parent's closing tag
    XmlStepPi = 2,       // a processing instruction, the XML declaration among them
    XmlStepComment = 3,  // a comment
    XmlStepDoctype = 4,  // a document type declaration
    XmlStepCharData = 5, // the parent's character data with its closing tag
};

// Clears the document node and reads the UTF-8 text (up to its first NUL byte) into it.
// True when the whole text was read (trailing white space aside); false when reading
// stopped early, the tree then keeping everything read before the stop. Any depth of
// nesting is read without recursion.
bool readDocument(_CXmlElement& xDoc, const QByteArray& sText);
// One reading step at *ppCursor (which it advances) below pParent, as readDocument runs
// it: nested content is read completely, so the result is that of the whole step.
int parseNode(const char** ppCursor, const char* pEnd, _CXmlElement* pParent);
// Reads the attributes of a start tag (or of the XML declaration) into the node; true when
// the list ended with the self-closing "/".
bool readAttributeList(const QByteArray& sText, _CXmlElement& xNode);

// Appends every child of the node, one node per line, each line followed by sDelimiter and
// nested children indented by one more tab than sIndent. An element with text and children
// writes its children, then its text and closing tag right after the last child's line
// (so reading gives back the same tree). Without nesting limit.
void writeChildren(const _CXmlElement& xNode, const QByteArray& sDelimiter, const QByteArray& sIndent,
                   bool bSelfClosing, QByteArray& sOut);
// The declaration (unless the document has one), "<!DOCTYPE sDocType>" when sDocType is
// not empty, then the children.
QByteArray writeDocument(const _CXmlElement& xDoc, const QByteArray& sDocType, const QByteArray& sDelimiter,
                         bool bSelfClosing);
// Character data and attribute values as written: bytes 0x01-0x1F as decimal references,
// the quotes, "&", "<" and ">" as named references.
QByteArray xmlEscape(const QByteArray& s);

// A script string as the XML objects take it: UTF-8 up to its first NUL character.
QByteArray xmlBytesOf(const QString& s);
