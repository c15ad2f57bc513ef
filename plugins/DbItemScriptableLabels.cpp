// The script database object: the label tree, and labels on info items. Like every change
// of the database's tables, the changes refuse on a read-only database.
#include "plugins/DbItemScriptable.h"

#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelInfo.h"
#include "model/LabelRoot.h"

#include <set>
#include <vector>

namespace {
// The label node of a path below the root (the root itself is no label); null for none.
_CLabelItem* labelOf(_CLabelRoot* pRoot, const QString& sLabelPath)
{
    // With no root, p is null and equals pRoot, so the return below gives null as well; callers
    // need to test one pointer only.
    _CLabelItem* p = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    return p == pRoot ? nullptr : p;
}
} // namespace

// Gives the bare names of the direct children in the order the database lists them. A script that
// wants to go deeper has to join a name to sLabelPath itself.
QStringList _CDbItemScriptable::listSubLabels(const QString& sLabelPath) const
{
    const _CDbItem* p = _boundDb();
    QStringList vOut;
    if (!p)
        return vOut;
    std::vector<_CLabelInfo> v;
    p->listChildLabels(sLabelPath, v);
    for (const _CLabelInfo& x : v)
        vOut << x.m_sName;
    return vOut;
}

QStringList _CDbItemScriptable::listAppliedLabels(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    const _CLabelRoot* pRoot = p ? _CDbTableOps::labels(*p) : nullptr;
    // The read-only lookup is used so that asking for labels does not give the item an id. An item
    // without one yields a negative number and so an empty list.
    const qint64 nId = pRoot ? p->idOfQsfPathReadonly(sQsfPath) : -1;
    if (nId < 0)
        return QStringList();
    QStringList vPaths;
    pRoot->listLabelsOfItem(nId, vPaths);
    // Drops repeated paths and keeps the first of each, so the order of the rest stays as listed.
    vPaths.removeDuplicates();
    return vPaths;
}

QStringList _CDbItemScriptable::listLabelledInfoItems(const QString& sLabelPath, bool bInclSubLabels,
                                                      bool bItemIDs) const
{
    const _CDbItem* p = _boundDb();
    const _CLabelRoot* pRoot = p ? _CDbTableOps::labels(*p) : nullptr;
    // This uses itemOf() and not labelOf(), so a path that leads to the root is accepted here, as
    // it is in labelExists().
    const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    QStringList vOut;
    if (!pLabel)
        return vOut;
    // The set lists an item once even when it carries both the label and one of its sublabels, and
    // it makes the output run by ascending id, not by path.
    std::set<qint64> vIds;
    pLabel->collectItemIds(vIds, bInclSubLabels);
    for (qint64 n : vIds) {
        // An id of -1 names no item, so it is left out of both kinds of output.
        if (n == -1)
            continue;
        if (bItemIDs) {
            vOut << QString::number(n);
        } else {
            // An id that has no path is dropped here but still listed when bItemIDs is true. With
            // ids 3 and 7, where 7 has no path, the script gets two ids but one path.
            const QString s = p->itemIds().pathOf(n);
            if (!s.isEmpty())
                vOut << s;
        }
    }
    return vOut;
}

int _CDbItemScriptable::getLabelItemIcon(const QString& sLabelPath) const
{
    _CDbItem* p = _boundDb();
    const _CLabelItem* pLabel = p ? labelOf(_CDbTableOps::labels(*p), sLabelPath) : nullptr;
    return pLabel ? int(pLabel->m_nIconId) : -1;
}

bool _CDbItemScriptable::setLabelItemIcon(const QString& sLabelPath, int iIcon)
{
    // The label node is changed directly below, so the writable check has to be made here. The
    // other changing methods leave the work to a method of the database item and ask for
    // _boundDb().
    _CDbItem* p = _writableDb();
    _CLabelRoot* pRoot = p ? _CDbTableOps::labels(*p) : nullptr;
    _CLabelItem* pLabel = labelOf(pRoot, sLabelPath);
    // False means that nothing was changed: either there is no such label, or it already has this
    // icon, in which case the tree is not marked as modified.
    if (!pLabel || pLabel->m_nIconId == iIcon)
        return false;
    pLabel->m_nIconId = iIcon;
    // Assigning the field does not tell the root anything, so the root has to be marked after each
    // direct change to a node.
    pRoot->setModified();
    return true;
}

bool _CDbItemScriptable::labelInfoItem(const QString& sLabelPath, const QString& sQsfPath)
{
    _CDbItem* p = _boundDb();
    return p && p->labelInfoItem(sLabelPath, sQsfPath);
}

bool _CDbItemScriptable::unlabelInfoItem(const QString& sLabelPath, const QString& sQsfPath)
{
    _CDbItem* p = _boundDb();
    return p && p->unlabelInfoItem(sLabelPath, sQsfPath);
}

bool _CDbItemScriptable::labelExists(const QString& sLabelPath) const
{
    const _CDbItem* p = _boundDb();
    const _CLabelRoot* pRoot = p ? _CDbTableOps::labels(*p) : nullptr;
    return pRoot && pRoot->itemOf(sLabelPath);
}

int _CDbItemScriptable::posOfLabel(const QString& sLabelPath) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->posOfLabel(sLabelPath) : -1;
}

QString _CDbItemScriptable::createLabel(const QString& sPath, const QString& sName, int iPos)
{
    _CDbItem* p = _boundDb();
    // An empty parent path or an empty name is refused before the database is asked; the script
    // sees an empty string instead of the new label's path.
    return (p && !sPath.isEmpty() && !sName.isEmpty()) ? p->createLabel(sPath, sName, iPos) : QString();
}

// A second script name for createLabel(), with the same refusals and the same result.
QString _CDbItemScriptable::newLabel(const QString& sPath, const QString& sName, int iPos)
{
    return createLabel(sPath, sName, iPos);
}

bool _CDbItemScriptable::deleteLabel(const QString& sLabelPath)
{
    _CDbItem* p = _boundDb();
    return p && p->deleteLabel(sLabelPath);
}

QString _CDbItemScriptable::moveLabel(const QString& sLabelToMove, const QString& sDst, int iPos)
{
    _CDbItem* p = _boundDb();
    return p ? p->moveLabel(sLabelToMove, sDst, iPos) : QString();
}

int _CDbItemScriptable::renameLabel(const QString& sLabelPath, const QString& sNewName)
{
    _CDbItem* p = _boundDb();
    // The -1000 is given here when no database is bound; otherwise the number is whatever the
    // database's renameLabel() reports.
    return p ? p->renameLabel(sLabelPath, sNewName) : -1000;
}
