// Script XML elements: a node's tag, text, attributes and children.
#include "plugins/XmlElmScriptable.h"

#include "plugins/XmlElement.h"
#include "plugins/XmlText.h"

#include <QJSEngine>

// Gives scripts a handle on one node of the XML tree without owning it. Calls that need the node
// fetch it afresh through node(), which answers null once the node is deleted; a stale handle then
// gives results such as undefined, an empty string or -1. Child nodes are handed out by
// _makeJSValue as new handles, so two handles may stand for the same node and see each other's
// changes.
_CXmlElmScriptable::_CXmlElmScriptable() = default;

// The flag is taken while the element still exists; a null element leaves both members null, and
// node() then gives null.
_CXmlElmScriptable::_CXmlElmScriptable(_CXmlElement* pElm)
    : m_pElm(pElm), m_pAlive(pElm ? pElm->aliveToken() : nullptr)
{
}

// A null element becomes undefined here, so callers can pass on the result of a lookup without
// testing it.
QJSValue _CXmlElmScriptable::_makeJSValue(const QObject* pCaller, _CXmlElement* pElm)
{
    QJSEngine* pEngine = pCaller ? qjsEngine(pCaller) : nullptr;
    if (!pElm || !pEngine)
        return QJSValue();
    // The engine answers toString() of a wrapped object itself, so the element is handed
    // out as a plain object over the wrapper that carries its own toString (serialize());
    // the wrapper's methods are reached through the prototype.
    QJSValue xWrapper = pEngine->newQObject(new _CXmlElmScriptable(pElm));
    QJSValue x = pEngine->newObject();
    x.setPrototype(xWrapper);
    // The wrapper's toString is read-only, so a plain assignment would be refused.
    QJSValue xDescr = pEngine->newObject();
    xDescr.setProperty(QStringLiteral("value"), xWrapper.property(QStringLiteral("serialize")));
    QJSValue fnDefine =
        pEngine->globalObject().property(QStringLiteral("Object")).property(QStringLiteral("defineProperty"));
    // The descriptor holds only a value, so the new toString is neither writable nor enumerable:
    // scripts cannot assign over it and for-in does not list it.
    fnDefine.call({x, QJSValue(QStringLiteral("toString")), xDescr});
    return x;
}

_CXmlElement* _CXmlElmScriptable::node() const
{
    // The pointer itself stays set after the node is gone, so other methods must come through here
    // and not use it directly.
    return (m_pElm && m_pAlive && *m_pAlive) ? m_pElm : nullptr;
}

bool _CXmlElmScriptable::isValid() const
{
    return node() != nullptr;
}

bool _CXmlElmScriptable::isEmpty() const
{
    const _CXmlElement* p = node();
    // A deleted node counts as empty, so isValid is needed to tell the two apart.
    return !p || p->isEmpty();
}

int _CXmlElmScriptable::pack()
{
    _CXmlElement* p = node();
    return p ? p->packEmptyChildren() : -1;
}

QString _CXmlElmScriptable::getTagName() const
{
    const _CXmlElement* p = node();
    return p ? QString::fromUtf8(p->tag()) : QString();
}

QString _CXmlElmScriptable::getText() const
{
    const _CXmlElement* p = node();
    return p ? QString::fromUtf8(p->text()) : QString();
}

void _CXmlElmScriptable::setText(const QString& s)
{
    if (_CXmlElement* p = node())
        p->setText(xmlBytesOf(s));
}

int _CXmlElmScriptable::getAttrCount() const
{
    const _CXmlElement* p = node();
    return p ? p->attrCount() : -1;
}

QString _CXmlElmScriptable::getAttrName(int i) const
{
    const _CXmlElement* p = node();
    return p ? QString::fromUtf8(p->attrName(i)) : QString();
}

QString _CXmlElmScriptable::getAttrValue(const QString& sName, const QString& sDefVal) const
{
    const _CXmlElement* p = node();
    const QByteArray sKey = xmlBytesOf(sName);
    // The default covers only a missing attribute. A deleted node or an empty name gives an empty
    // string, and an attribute that is present but empty gives its own empty value.
    if (!p || sKey.isEmpty())
        return QString();
    return QString::fromUtf8(p->attributeValue(sKey, xmlBytesOf(sDefVal)));
}

bool _CXmlElmScriptable::addAttribute(const QString& sName, const QString& sVal)
{
    _CXmlElement* p = node();
    return p && p->setAttribute(xmlBytesOf(sName), xmlBytesOf(sVal));
}

// With two attributes, 0 removes the first and returns 1, 5 returns 0, and -1 returns -1. The
// string "0" is taken as a name, not as an index.
int _CXmlElmScriptable::removeAttribute(const QJSValue& x)
{
    _CXmlElement* p = node();
    if (!p)
        return -1;
    if (x.isString()) {
        const QByteArray s = xmlBytesOf(x.toString().trimmed());
        return s.isEmpty() ? -1 : p->removeAttributes(s);
    }
    if (x.isNumber()) {
        const int i = x.toInt();
        return i < 0 ? -1 : p->removeAttributeAt(i);
    }
    return -1;
}

int _CXmlElmScriptable::getElementCount() const
{
    const _CXmlElement* p = node();
    return p ? p->childCount() : -1;
}

QJSValue _CXmlElmScriptable::getElement(const QJSValue& x) const
{
    if (x.isString())
        return getElementByTagName(x.toString());
    if (x.isNumber())
        return getElementByIndex(x.toInt());
    return QJSValue();
}

QJSValue _CXmlElmScriptable::createElement(const QString& sTag, const QString& sVal)
{
    _CXmlElement* p = node();
    const QByteArray s = xmlBytesOf(sTag);
    // Tested before the append, so a refused call leaves the tree unchanged.
    if (!p || s.isEmpty())
        return QJSValue();
    return _makeJSValue(this, p->appendChild(s, xmlBytesOf(sVal)));
}

// A number is the count of children deleted; undefined means that the argument was not usable or
// the node is gone. For children a, b, a, the argument "a" gives 2, 7 gives 0 and -1 gives
// undefined. Handles to the deleted nodes turn invalid.
QJSValue _CXmlElmScriptable::deleteElement(const QJSValue& x)
{
    _CXmlElement* p = node();
    if (!p)
        return QJSValue();
    if (x.isString()) {
        const QByteArray s = xmlBytesOf(x.toString().trimmed());
        return s.isEmpty() ? QJSValue() : QJSValue(p->deleteChildren(s));
    }
    if (x.isNumber()) {
        const int i = x.toInt();
        return i < 0 ? QJSValue() : QJSValue(p->deleteChildAt(i));
    }
    return QJSValue();
}

QJSValue _CXmlElmScriptable::removeElement(const QJSValue& x)
{
    return deleteElement(x);
}

QJSValue _CXmlElmScriptable::getElementByIndex(int i) const
{
    const _CXmlElement* p = node();
    return p ? _makeJSValue(this, p->childAt(i)) : QJSValue();
}

QJSValue _CXmlElmScriptable::getElementByTagName(const QString& sName) const
{
    const _CXmlElement* p = node();
    const QByteArray s = xmlBytesOf(sName);
    return (p && !s.isEmpty()) ? _makeJSValue(this, p->findChild(s)) : QJSValue();
}

QString _CXmlElmScriptable::serialize(const QString& sLineDelimiter, bool bSelfClosing) const
{
    const _CXmlElement* p = node();
    if (!p)
        return QString();
    QByteArray sOut;
    // 0x190000 is 1,638,400 bytes, set aside up front so that output up to that size is appended
    // without reallocating.
    sOut.reserve(0x190000);
    writeChildren(*p, sLineDelimiter.isEmpty() ? QByteArray("\n") : xmlBytesOf(sLineDelimiter), QByteArray(),
                  bSelfClosing, sOut);
    return QString::fromUtf8(sOut);
}

QString _CXmlElmScriptable::toString() const
{
    return serialize();
}
