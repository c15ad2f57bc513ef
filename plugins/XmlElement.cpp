// The XML tree's node operations. Walks that could go as deep as the tree use explicit
// stacks rather than recursion.
#include "plugins/XmlElement.h"

#include <algorithm>

namespace {
// Implements a tree in which each node owns its children through raw pointers and deletes them
// with itself. Deleting children by tag or index first takes their pointers out of the parent's
// list and then lets deleteNodes free them with their subtrees, so the list never names a freed
// node. Outside holders share a flag that the destructor turns false.
bool isBlankByte(char c)
{
    return uchar(c) >= 0x01 && uchar(c) <= 0x20;
}

// Byte 0x00 and bytes from 0x80 up are not blank, so no UTF-8 character is cut; " a b " becomes "a
// b".
QByteArray trimmedBytes(const QByteArray& s)
{
    int a = 0;
    int b = s.size();
    while (a < b && isBlankByte(s[a]))
        ++a;
    while (b > a && isBlankByte(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}
} // namespace

_CXmlElement::_CXmlElement(const QByteArray& sTag, const QByteArray& sText) : m_sTag(sTag), m_sText(sText) {}

_CXmlElement::~_CXmlElement()
{
    reset();
    // The flag is shared and lives apart from the node, so holders can still read it after the
    // node's memory is gone.
    if (m_pAlive)
        *m_pAlive = false;
}

void _CXmlElement::deleteNodes(std::vector<_CXmlElement*> vNodes)
{
    // Each node's children join the list before it is deleted, so no destructor finds
    // children of its own and nothing recurses.
    while (!vNodes.empty()) {
        _CXmlElement* p = vNodes.back();
        vNodes.pop_back();
        vNodes.insert(vNodes.end(), p->m_vChildren.begin(), p->m_vChildren.end());
        p->m_vChildren.clear();
        delete p;
    }
}

void _CXmlElement::reset()
{
    deleteNodes(std::move(m_vChildren));
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_vChildren.clear();
    m_sTag.clear();
    m_sText.clear();
    m_vAttrs.clear();
}

QByteArray _CXmlElement::attrName(int i) const
{
    return (i >= 0 && i < m_vAttrs.size()) ? m_vAttrs.at(i).first : QByteArray();
}

bool _CXmlElement::setAttribute(const QByteArray& sName, const QByteArray& sValue)
{
    if (sName.isEmpty())
        return false;
    removeAttributes(sName);
    m_vAttrs.append(qMakePair(sName, sValue));
    return true;
}

int _CXmlElement::removeAttributes(const QByteArray& sName)
{
    const int nBefore = m_vAttrs.size();
    m_vAttrs.erase(std::remove_if(m_vAttrs.begin(), m_vAttrs.end(),
                                  [&sName](const _CAttr& x) { return x.first == sName; }),
                   m_vAttrs.end());
    return nBefore - m_vAttrs.size();
}

int _CXmlElement::removeAttributeAt(int i)
{
    if (i < 0 || i >= m_vAttrs.size())
        return 0;
    m_vAttrs.remove(i);
    return 1;
}

QByteArray _CXmlElement::attributeValue(const QByteArray& sName, const QByteArray& sDefault) const
{
    for (const _CAttr& x : m_vAttrs)
        if (x.first == sName)
            return x.second;
    return sDefault;
}

_CXmlElement* _CXmlElement::childAt(int i) const
{
    return (i >= 0 && i < childCount()) ? m_vChildren[size_t(i)] : nullptr;
}

_CXmlElement* _CXmlElement::findChild(const QByteArray& sTag) const
{
    for (_CXmlElement* p : m_vChildren)
        if (p->m_sTag == sTag)
            return p;
    return nullptr;
}

_CXmlElement* _CXmlElement::appendChild(const QByteArray& sTag, const QByteArray& sText)
{
    auto* p = new _CXmlElement(sTag, sText);
    m_vChildren.push_back(p);
    return p;
}

int _CXmlElement::deleteChildren(const QByteArray& sTag)
{
    std::vector<_CXmlElement*> vGone;
    // The partition keeps every pointer and gathers the matching ones at the end, where
    // std::remove_if would leave that tail unspecified and lose nodes. For child tags a, b, a, c
    // and sTag a, the children b and c stay in order and 2 is returned.
    auto it = std::stable_partition(m_vChildren.begin(), m_vChildren.end(),
                                    [&sTag](const _CXmlElement* p) { return p->m_sTag != sTag; });
    vGone.assign(it, m_vChildren.end());
    m_vChildren.erase(it, m_vChildren.end());
    const int n = int(vGone.size());
    deleteNodes(std::move(vGone));
    return n;
}

int _CXmlElement::deleteChildAt(int i)
{
    if (i < 0 || i >= childCount())
        return 0;
    _CXmlElement* p = m_vChildren[size_t(i)];
    m_vChildren.erase(m_vChildren.begin() + i);
    deleteNodes({p});
    return 1;
}

int _CXmlElement::packEmptyChildren()
{
    // Example: this node has a child b that holds only an empty c. b has a child when tested, so
    // it stays; c is deleted and 1 is returned. A second call removes b.
    int nRemoved = 0;
    std::vector<_CXmlElement*> vTodo{this};
    while (!vTodo.empty()) {
        _CXmlElement* pNode = vTodo.back();
        vTodo.pop_back();
        std::vector<_CXmlElement*> vKeep;
        vKeep.reserve(pNode->m_vChildren.size());
        for (_CXmlElement* p : pNode->m_vChildren) {
            if (p->isEmpty()) {
                delete p;
                ++nRemoved;
            } else {
                vKeep.push_back(p);
                vTodo.push_back(p);
            }
        }
        // The old list still names the deleted nodes; the swap moves it into vKeep, which is
        // dropped unread.
        pNode->m_vChildren.swap(vKeep);
    }
    return nRemoved;
}

_CXmlElement* _CXmlElement::walkPath(const QByteArray& sPath, bool bCreate)
{
    _CXmlElement* p = this;
    int i = 0;
    while (p && i < sPath.size()) {
        // For "a//b/" the parts are "a", "" and "b". The empty one leaves p where it is, and after
        // "b" i is 5, the length, which ends the loop.
        int j = sPath.indexOf('/', i);
        if (j < 0)
            j = sPath.size();
        const QByteArray sPart = trimmedBytes(sPath.mid(i, j - i));
        i = j + 1;
        if (sPart.isEmpty())
            continue;
        _CXmlElement* pChild = p->findChild(sPart);
        if (!pChild && bCreate)
            pChild = p->appendChild(sPart, QByteArray());
        p = pChild;
    }
    return p;
}

std::shared_ptr<bool> _CXmlElement::aliveToken()
{
    // Later calls return the same flag, so one write in the destructor reaches all holders.
    if (!m_pAlive)
        m_pAlive = std::make_shared<bool>(true);
    return m_pAlive;
}
