// A node of a script XML document, handed out by "CXmlDocument" and by other element
// objects (scripts cannot construct one).
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

#include <memory>

class _CXmlElement;

// The object points into a document's tree without owning anything. Once its node, an
// ancestor or the document is deleted it acts as an object without node: neutral results
// (true for isEmpty, -1, "", undefined) and no changes.
class _CXmlElmScriptable : public QObject
{
    Q_OBJECT

public:
    _CXmlElmScriptable();
    explicit _CXmlElmScriptable(_CXmlElement* pElm);

    // A new element object for the node, owned by the engine of pCaller; undefined for a
    // null node or a caller without engine.
    static QJSValue _makeJSValue(const QObject* pCaller, _CXmlElement* pElm);

    Q_INVOKABLE bool isValid() const;
    Q_INVOKABLE bool isEmpty() const;
    // The number of empty leaves removed below the node.
    Q_INVOKABLE int pack();
    Q_INVOKABLE QString getTagName() const;
    Q_INVOKABLE QString getText() const;
    Q_INVOKABLE void setText(const QString& s);
    Q_INVOKABLE int getAttrCount() const;
    Q_INVOKABLE QString getAttrName(int i) const;
    // "" for an empty name (sDefVal then unused).
    Q_INVOKABLE QString getAttrValue(const QString& sName, const QString& sDefVal = QString()) const;
    // Replaces an attribute of the name, moving it to the end.
    Q_INVOKABLE bool addAttribute(const QString& sName, const QString& sVal = QString());
    // A name (trimmed) removes every attribute of it, a number the one at that index.
    Q_INVOKABLE int removeAttribute(const QJSValue& x);
    Q_INVOKABLE int getElementCount() const;
    // A tag (as given) or an index.
    Q_INVOKABLE QJSValue getElement(const QJSValue& x) const;
    // Always a new last child.
    Q_INVOKABLE QJSValue createElement(const QString& sTag, const QString& sVal = QString());
    // A tag (trimmed) deletes every child of it, a number the one at that index; the number
    // deleted, undefined for a bad argument.
    Q_INVOKABLE QJSValue deleteElement(const QJSValue& x);
    Q_INVOKABLE QJSValue removeElement(const QJSValue& x);
    Q_INVOKABLE QJSValue getElementByIndex(int i) const;
    Q_INVOKABLE QJSValue getElementByTagName(const QString& sName) const;
    // The node's children as text, without the node's own tags.
    Q_INVOKABLE QString serialize(const QString& sLineDelimiter = QString(), bool bSelfClosing = true) const;
    Q_INVOKABLE QString toString() const;

    // The node, or null when it is gone.
    _CXmlElement* node() const;

private:
    _CXmlElement* m_pElm = nullptr;
    std::shared_ptr<bool> m_pAlive;
};
