// The outline's list of expanded branches as a tree of names.
#include "panes/ExpandedBranches.h"

#include "model/DbLayout.h"

#include <QVarLengthArray>

// Keeps a list of paths as nodes linked by name, with a separate log of additions that gives the
// order. nodeOf and childOf turn a path into its node, add and removeAll work on that node, and
// paths() rebuilds the strings from the log. Copies are counted in the node and in the whole list,
// and both counts must change together. A removal does not search the log: it raises the node's
// removal count, so that earlier entries no longer match. The two roots made here must exist
// before any other call.
_CExpandedBranches::_CExpandedBranches()
{
    m_vNodes.push_back(std::make_unique<_CNode>());
    m_pDataRoot = m_vNodes.back().get();
    m_vNodes.push_back(std::make_unique<_CNode>());
    m_pOutside = m_vNodes.back().get();
}

_CExpandedBranches::_CNode* _CExpandedBranches::makeChild(_CNode* pParent, const QString& sName)
{
    m_vNodes.push_back(std::make_unique<_CNode>());
    _CNode* p = m_vNodes.back().get();
    p->pParent = pParent;
    p->sName = sName;
    pParent->mChildren.insert(sName, p);
    return p;
}

_CExpandedBranches::_CNode* _CExpandedBranches::nodeOf(const QString& sPath, bool bMake)
{
    const QString& sRoot = _CDbLayout::sDataRoot;
    if (!sPath.startsWith(sRoot) || !sPath.endsWith(QLatin1Char('/'))) {
        // Not a path of a row: the whole string is one name.
        _CNode* p = m_pOutside->mChildren.value(sPath);
        return p || !bMake ? p : makeChild(m_pOutside, sPath);
    }
    // The names between the root and the last "/", empty ones included: each string has
    // its own node.
    _CNode* p = m_pDataRoot;
    int i = sRoot.size();
    while (p && i < sPath.size()) {
        // The path ends in "/", as checked above, so a slash is found from any i below the size
        // and the length passed to mid is never negative.
        const int iSlash = sPath.indexOf(QLatin1Char('/'), i);
        const QString sName = sPath.mid(i, iSlash - i);
        _CNode* pNext = p->mChildren.value(sName);
        p = pNext || !bMake ? pNext : makeChild(p, sName);
        i = iSlash + 1;
    }
    return p;
}

_CExpandedBranches::_CNode* _CExpandedBranches::childOf(_CNode* pParent, const QString& sName, bool bMake)
{
    if (!pParent)
        return nullptr;
    // A path outside the data root is one undivided name, so its child is looked up by the joined
    // string: "x" and "y" give "xy/". That string goes through nodeOf again, which decides afresh
    // where it belongs.
    if (pParent->pParent == m_pOutside || pParent == m_pOutside)
        return nodeOf(pathOf(pParent) + sName + QLatin1Char('/'), bMake);
    // "a/b" goes down to "a" and then to "b", the nodes nodeOf would reach, so one path never gets
    // two nodes.
    if (sName.contains(QLatin1Char('/'))) {
        _CNode* p = pParent;
        for (const QString& s : sName.split(QLatin1Char('/')))
            p = childOf(p, s, bMake);
        return p;
    }
    _CNode* p = pParent->mChildren.value(sName);
    return p || !bMake ? p : makeChild(pParent, sName);
}

void _CExpandedBranches::add(_CNode* pNode)
{
    if (!pNode)
        return;
    ++pNode->nCopies;
    ++m_nCopies;
    m_vOrder.push_back({pNode, pNode->nRemovals});
}

void _CExpandedBranches::removeAll(_CNode* pNode)
{
    if (!pNode || pNode->nCopies == 0)
        return;
    m_nCopies -= pNode->nCopies;
    pNode->nCopies = 0;
    // An entry logged at count 0 is void once the count is 1. A path added again is logged with 1
    // and so takes its new place at the end.
    ++pNode->nRemovals;
    // The voided entries are dropped once they outnumber the live ones.
    if (m_vOrder.size() > size_t(2 * m_nCopies + 64)) {
        // With 10 live copies this happens from 85 entries on (2 * 10 + 64 = 84). The order of the
        // live entries stays.
        std::vector<_CEntry> v;
        v.reserve(size_t(m_nCopies));
        for (const _CEntry& x : m_vOrder) {
            if (x.nRemovals == x.pNode->nRemovals)
                v.push_back(x);
        }
        m_vOrder.swap(v);
    }
}

QString _CExpandedBranches::pathOf(const _CNode* pNode) const
{
    if (pNode == m_pOutside)
        return QString();
    if (pNode->pParent == m_pOutside)
        return pNode->sName;
    QVarLengthArray<const QString*, 32> vNames;
    int nSize = _CDbLayout::sDataRoot.size();
    // Names are gathered from the node upwards and so read back in reverse below. Outside nodes
    // must have returned before this, since their parents never lead to the data root.
    for (const _CNode* p = pNode; p != m_pDataRoot; p = p->pParent) {
        vNames.append(&p->sName);
        nSize += p->sName.size() + 1;
    }
    QString s;
    s.reserve(nSize);
    s += _CDbLayout::sDataRoot;
    for (int i = vNames.size() - 1; i >= 0; --i) {
        s += *vNames[i];
        s += QLatin1Char('/');
    }
    return s;
}

QStringList _CExpandedBranches::paths() const
{
    QStringList v;
    for (const _CEntry& x : m_vOrder) {
        if (x.nRemovals == x.pNode->nRemovals)
            v << pathOf(x.pNode);
    }
    return v;
}
