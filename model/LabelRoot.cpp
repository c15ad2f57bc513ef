// Label-table reader, writer and path lookup.
#include "model/LabelRoot.h"

#include "core/LocalFile.h"

#include <QRegularExpression>

// Reads the label table's text into a tree of nodes, writes it back, and edits that tree by path.
// Edits resolve their paths from the root through itemOf and finish their checks before they
// change a node, so a refused call leaves the tree as it was. Successful edits set the modified
// flag inherited from the table base, while reading and clearing leave it alone. For a removed
// item, takeItemRefs hands out kept lines, which followKeptRef adapts to a changed label path and
// restoreItemRef puts back.
_CLabelItem* _CLabelRoot::itemOf(const QString& sPath)
{
    return const_cast<_CLabelItem*>(static_cast<const _CLabelRoot*>(this)->itemOf(sPath));
}

const _CLabelItem* _CLabelRoot::itemOf(const QString& sPath) const
{
    const QString sQualified = _CLocalFile::qualifyFilePath(sPath, QLatin1Char('/'));
    const QStringList vParts = sQualified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const _CLabelItem* p = this;
    for (const QString& sPart : vParts) {
        p = p->childOf(sPart);
        if (!p)
            return nullptr;
    }
    return p;
}

namespace {
// The depth of the label at the path (0: the root).
int depthOf(const QString& sPath)
{
    return _CLocalFile::qualifyFilePath(sPath, QLatin1Char('/'))
        .split(QLatin1Char('/'), Qt::SkipEmptyParts)
        .size();
}
} // namespace

void _CLabelRoot::unserialize(const QString& sText)
{
    static const QRegularExpression reLineEnds(QStringLiteral("[\\r\\n]+"));
    const QStringList vLines = sText.split(reLineEnds, Qt::SkipEmptyParts);
    int i = 0;
    // Each call consumes one top-level label with its whole subtree and returns the index after
    // it; the default depth 0 stands for this root.
    while (i < vLines.size())
        i = unserializeSubtree(vLines, i);
}

QString _CLabelRoot::serialize() const
{
    QStringList vLines;
    serializeChildren(vLines, QString());
    return vLines.join(QStringLiteral("\r\n"));
}

QStringList _CLabelRoot::takeItemRefs(qint64 nItemId)
{
    QStringList v;
    // Places are noted before anything is removed, since removal shifts the later ones: members 5,
    // 7, 5 give places 0 and 2 for item 5.
    forEachDescendant([&](const _CLabelItem& x, const QString& sPath) {
        for (int i = 0; i < x.m_vItemIds.size(); ++i)
            if (x.m_vItemIds.at(i) == nItemId)
                v << QString::number(i) + QLatin1Char('\t') + sPath;
    });
    if (removeItemIdDeep(nItemId) > 0)
        setModified();
    return v;
}

bool _CLabelRoot::restoreItemRef(qint64 nItemId, const QString& sKept)
{
    const int iTab = sKept.indexOf(QLatin1Char('\t'));
    bool bOk = false;
    const int nPos = iTab > 0 ? sKept.left(iTab).toInt(&bOk) : -1;
    const QString sPath = sKept.mid(iTab + 1);
    _CLabelItem* p = bOk && nItemId >= 0 && !sPath.isEmpty() ? itemOf(sPath) : nullptr;
    if (!p || p == this)
        return false;
    // An item already in the label counts as restored, so several kept lines for one label put it
    // back once. Otherwise the place is clamped: kept place 4 in a list of two members becomes 2,
    // the end.
    if (!p->m_vItemIds.contains(nItemId)) {
        p->m_vItemIds.insert(qBound(0, nPos, p->m_vItemIds.size()), nItemId);
        setModified();
    }
    return true;
}

// Compares whole path parts, so A/B does not match A/Bc. With sOld A/B and sNew X, the kept path
// A/B/C becomes X/C and the place before the TAB stays; an empty sNew only tests.
bool _CLabelRoot::followKeptRef(QString& sKept, const QString& sOld, const QString& sNew)
{
    const int iTab = sKept.indexOf(QLatin1Char('\t'));
    const auto parts = [](const QString& s) { return s.split(QLatin1Char('/'), Qt::SkipEmptyParts); };
    const QStringList vOld = parts(sOld);
    QStringList vKept = parts(sKept.mid(iTab + 1));
    if (iTab < 0 || vOld.isEmpty() || vKept.size() < vOld.size())
        return false;
    for (int i = 0; i < vOld.size(); ++i)
        if (vKept.at(i) != vOld.at(i))
            return false;
    const QStringList vNew = parts(sNew);
    if (!vNew.isEmpty())
        sKept = sKept.left(iTab + 1) + (vNew + vKept.mid(vOld.size())).join(QLatin1Char('/'));
    return true;
}

void _CLabelRoot::clear()
{
    for (_CLabelItem* p : *this)
        delete p;
    std::vector<_CLabelItem*>::clear();
}

QString _CLabelRoot::createLabel(const QString& sParent, const QString& sName, int nPos)
{
    _CLabelItem* pParent = itemOf(sParent);
    if (!pParent || depthOf(sParent) + 1 > kMaxDepth)
        return QString();
    QString s = sName;
    if (s.isEmpty())
        s = pParent->uniqueChildName(QString());
    else if (validateLabelName(s) != s)
        return QString();
    const QString sOut = pParent->insertChild(s, nPos);
    setModified();
    return sOut;
}

int _CLabelRoot::renameLabel(const QString& sPath, const QString& sNewName)
{
    const _CLabelPathParts x = splitLabelPath(sPath);
    _CLabelItem* pItem = sPath.isEmpty() ? nullptr : itemOf(sPath);
    if (!pItem || pItem == this || x.sName.isEmpty())
        return -998;
    // Tested before the sibling search, which would find the label itself and report the name as
    // taken.
    if (sNewName == x.sName)
        return 2;
    const _CLabelItem* pParent = itemOf(x.sParent);
    if (!pParent || pParent->indexOfChild(sNewName) >= 0)
        return -999;
    const int n = pItem->rename(sNewName);
    if (n == 1)
        setModified();
    return n;
}

QString _CLabelRoot::moveLabel(const QString& sPath, const QString& sDstParent, int nPos)
{
    if (sPath.isEmpty() || sDstParent.isEmpty())
        return QString();
    // A label cannot go below itself: its branch would be cut off from the root and own itself.
    if (_CLocalFile::contains(sPath, sDstParent))
        return QString();
    const _CLabelPathParts x = splitLabelPath(sPath);
    _CLabelItem* pParent = x.sName.isEmpty() ? nullptr : itemOf(x.sParent);
    _CLabelItem* pDst = itemOf(sDstParent);
    const int i = pParent ? pParent->indexOfChild(x.sName) : -1;
    if (!pParent || !pDst || i < 0)
        return QString();
    QString sName = x.sName;
    if (pParent == pDst) {
        if (pParent->moveChild(sName, nPos) == 1)
            setModified();
        return sName;
    }
    _CLabelItem* pItem = pParent->at(size_t(i));
    // The deepest moved level lands at the destination's depth plus the branch's height: 61 + 3 =
    // 64 passes, 62 + 3 is refused.
    if (depthOf(sDstParent) + pItem->height() > kMaxDepth)
        return QString();
    if (pDst->indexOfChild(sName) >= 0) {
        sName = pDst->uniqueChildName(sName);
        pItem->m_sName = sName;
    }
    // Erasing drops only the pointer, so ownership passes to the destination; pDst stays valid
    // because the vectors hold pointers, not nodes.
    pParent->erase(pParent->begin() + i);
    (void)pDst->insertChildAt(pItem, nPos);
    setModified();
    return sName;
}

bool _CLabelRoot::deleteLabel(const QString& sPath)
{
    if (sPath.isEmpty())
        return false;
    const _CLabelPathParts x = splitLabelPath(sPath);
    _CLabelItem* pParent = x.sName.isEmpty() ? nullptr : itemOf(x.sParent);
    const int i = pParent ? pParent->indexOfChild(x.sName) : -1;
    if (i < 0)
        return false;
    _CLabelItem* pItem = pParent->at(size_t(i));
    // Unlinked before the delete, so the parent never holds a dangling pointer.
    pParent->erase(pParent->begin() + i);
    delete pItem;
    setModified();
    return true;
}

int _CLabelRoot::posOfLabel(const QString& sPath) const
{
    if (sPath.isEmpty())
        return -1;
    const _CLabelPathParts x = splitLabelPath(sPath);
    const _CLabelItem* pParent = x.sName.isEmpty() ? nullptr : itemOf(x.sParent);
    return pParent ? pParent->indexOfChild(x.sName) : -1;
}
