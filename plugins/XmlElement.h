// One node of the program's own XML tree (elements, comments, the document type
// declaration and processing instructions alike; the tag's first byte tells them apart).
// Every string is UTF-8 and every comparison byte for byte. The text form is described in
// docs/xml-text.md.
#pragma once

#include <QByteArray>
#include <QPair>
#include <QVector>

#include <memory>
#include <vector>

// Tags: "!--" a comment (its content in the text), "!DOCTYPE" the document type declaration
// (everything up to its ">" in the text), "?xml" the XML declaration (its pseudo-attributes
// as attributes), another "?..." a processing instruction (its content in the text), "" the
// document node, anything else an element. A node owns its children; deleting it deletes
// its whole subtree (without recursion, so any depth is safe).
class _CXmlElement
{
public:
    using _CAttr = QPair<QByteArray, QByteArray>;

    explicit _CXmlElement(const QByteArray& sTag = QByteArray(), const QByteArray& sText = QByteArray());
    virtual ~_CXmlElement();
    _CXmlElement(const _CXmlElement&) = delete;
    _CXmlElement& operator=(const _CXmlElement&) = delete;

    // Deletes every child with its subtree and empties tag, text and attributes.
    void reset();

    const QByteArray& tag() const { return m_sTag; }
    const QByteArray& text() const { return m_sText; }
    void setText(const QByteArray& s) { m_sText = s; }
    QByteArray& textRef() { return m_sText; }

    int attrCount() const { return m_vAttrs.size(); }
    // Empty outside 0 .. count - 1.
    QByteArray attrName(int i) const;
    const QVector<_CAttr>& attributes() const { return m_vAttrs; }
    // False for an empty name; otherwise every attribute of the name goes and the pair is
    // appended (so setting one again moves it to the end).
    bool setAttribute(const QByteArray& sName, const QByteArray& sValue);
    // The number removed; the order of the others is kept.
    int removeAttributes(const QByteArray& sName);
    // 1 when the index was in range, else 0.
    int removeAttributeAt(int i);
    // The value of the first attribute of that name, else sDefault.
    QByteArray attributeValue(const QByteArray& sName, const QByteArray& sDefault) const;

    int childCount() const { return int(m_vChildren.size()); }
    // Null outside 0 .. count - 1.
    _CXmlElement* childAt(int i) const;
    // The first child of that tag, or null.
    _CXmlElement* findChild(const QByteArray& sTag) const;
    // Always a new last child.
    _CXmlElement* appendChild(const QByteArray& sTag, const QByteArray& sText);
    // The number of children deleted (each with its subtree).
    int deleteChildren(const QByteArray& sTag);
    int deleteChildAt(int i);
    // Removes the empty leaves below this node, testing a child before packing its
    // children (a node emptied by this pass stays until the next); the number removed.
    int packEmptyChildren();
    // Follows "/"-separated tags (each trimmed of bytes 0x01-0x20, empty ones skipped) from
    // this node, creating missing ones with bCreate; null when one is missing otherwise.
    _CXmlElement* walkPath(const QByteArray& sPath, bool bCreate);

    // No text, no children, no attributes.
    bool isEmpty() const { return m_sText.isEmpty() && m_vChildren.empty() && m_vAttrs.isEmpty(); }

    // A flag that stays true while this node exists; handed to the script objects that
    // point at the node, so they notice when it (or an ancestor, or the document) is gone.
    std::shared_ptr<bool> aliveToken();

private:
    // Takes the children out and deletes them with their subtrees, one node at a time.
    static void deleteNodes(std::vector<_CXmlElement*> vNodes);

    QByteArray m_sTag;
    QVector<_CAttr> m_vAttrs;
    QByteArray m_sText;
    std::vector<_CXmlElement*> m_vChildren;
    std::shared_ptr<bool> m_pAlive; // made on first request
};
