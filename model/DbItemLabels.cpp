// Labels as seen from info items: labelling, listings, counts and sorting, and the
// database-level entry points of label tree editing.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace {
// Labels form a tree, and each label holds the ids, not the paths, of the items that carry it. The
// functions therefore get the tree from _CDbTableOps, find a label by its path, and translate
// between item paths and ids at the edges. A missing tree counts as having no labels, and changes
// are refused on a read-only database. Edits made directly on the nodes must be followed by
// setModified on the root. Renaming, moving and deleting are left to the tree, after which the old
// and new paths go to _followLabelInKept.
void logLabelling(const _CDbItem& xDb, const char* pszOp, const QString& sLabel, const QString& sItem,
                  const QString& sOutcome)
{
    qDebug() << pszOp << _CNamedVar<QString>("sLabel", sLabel) << _CNamedVar<QString>("sQsfPath", sItem)
             << _CNamedVar<QString>("sHint", xDb.getHint(sItem, QStringLiteral("....")))
             << qUtf8Printable(sOutcome);
}

// The label a path names; null for the root (which takes no members) and missing labels.
const _CLabelItem* labelOf(const _CDbItem& xDb, const QString& sPath)
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(xDb);
    const _CLabelItem* p = pRoot ? pRoot->itemOf(sPath) : nullptr;
    // Without a tree both pointers are null and the comparison still yields null.
    return p == pRoot ? nullptr : p;
}

// Whether any label has a member: without one, no item's id is needed to answer.
bool labelsAnyItem(const _CLabelRoot* pRoot)
{
    bool bAny = false;
    // The walk has no early exit; once a member is found, the remaining visits merely skip the
    // test.
    if (pRoot)
        pRoot->forEachDescendant(
            [&](const _CLabelItem& x, const QString&) { bAny = bAny || !x.m_vItemIds.isEmpty(); });
    return bAny;
}

// Names in the local 8-bit encoding, compared byte by byte as unsigned; a prefix first.
bool lessBytes(const QByteArray& a, const QByteArray& b)
{
    // Plain char may be signed, in which case a byte such as 0xE9 would be negative and sort
    // before "a". As unsigned it comes after "z".
    return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                                        [](char x, char y) { return uchar(x) < uchar(y); });
}
} // namespace

// Returns true if the item carries the label afterwards, so labelling it twice succeeds too. Each
// outcome is logged.
bool _CDbItem::labelInfoItem(const QString& sLabelPath, const QString& sItemPath)
{
    static const char kOp[] = "labelInfoItem:";
    _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    auto fail = [&](const char* pszOutcome) {
        logLabelling(*this, kOp, sLabelPath, sItemPath, QLatin1String(pszOutcome));
        return false;
    };
    if (!pRoot || isReadonly() || sLabelPath.isEmpty() || sItemPath.isEmpty())
        return fail("[Failed]");
    _CLabelItem* pLabel = pRoot->itemOf(sLabelPath);
    if (!pLabel || pLabel == pRoot)
        return fail("[Invalid Label]");
    if (!isFolder(sItemPath))
        return fail("[Invalid Qsf Path]");
    // The id is requested last, once label and folder have proved valid, so a refused call never
    // gets as far as idOfQsfPathEnsure.
    const qint64 nId = idOfQsfPathEnsure(sItemPath);
    if (nId < 0)
        return fail("[Failed]");
    // Keeps the member list free of duplicates, which the plain count in countOfLabelled relies
    // on.
    if (pLabel->m_vItemIds.contains(nId)) {
        logLabelling(*this, kOp, sLabelPath, sItemPath, QStringLiteral("[Unchanged]"));
        return true;
    }
    pLabel->m_vItemIds.push_back(nId);
    pRoot->setModified();
    logLabelling(*this, kOp, sLabelPath, sItemPath, QStringLiteral("[OK]"));
    return true;
}

// Returns true only if a membership was really removed; an item that did not carry the label gives
// false, unlike the repeated call of labelInfoItem. The order of the tests decides which outcome
// is logged when several apply.
bool _CDbItem::unlabelInfoItem(const QString& sLabelPath, const QString& sItemPath)
{
    static const char kOp[] = "unlabelInfoItem:";
    _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    QString sOutcome;
    bool bOk = false;
    _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    const qint64 nId = idOfQsfPathReadonly(sItemPath);
    if (!pRoot || isReadonly()) {
        sOutcome = QStringLiteral("[Failed]");
    } else if (!pLabel || pLabel == pRoot) {
        sOutcome = QStringLiteral("[Invalid Label]");
    } else if (nId < 0) {
        sOutcome = QStringLiteral("[Invalid Qsf Path]");
    } else {
        // Removes every occurrence of the id, so a list that holds it twice is also left without
        // it.
        const int n = pLabel->m_vItemIds.removeAll(nId);
        bOk = n > 0;
        if (bOk)
            pRoot->setModified();
        sOutcome = bOk ? QString::asprintf("[Done: %ld]", long(n)) : QStringLiteral("[Unchanged]");
    }
    logLabelling(*this, kOp, sLabelPath, sItemPath, sOutcome);
    return bOk;
}

// Looks at the label's own members only, not at its sublabels. The test for an empty list comes
// first because it saves the id lookup.
bool _CDbItem::labelContains(const QString& sLabelPath, const QString& sItemPath) const
{
    const _CLabelItem* p = labelOf(*this, sLabelPath);
    if (!p || p->m_vItemIds.isEmpty())
        return false;
    const qint64 nId = idOfQsfPathReadonly(sItemPath);
    return nId >= 0 && p->m_vItemIds.contains(nId);
}

// Tells whether at least one label anywhere in the tree carries the item. An item without an id
// cannot be a member, so the second walk is skipped for it.
bool _CDbItem::hasLabelAttr(const QString& sItemPath) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    if (!labelsAnyItem(pRoot))
        return false;
    const qint64 nId = idOfQsfPathReadonly(sItemPath);
    if (nId < 0)
        return false;
    bool bFound = false;
    pRoot->forEachDescendant(
        [&](const _CLabelItem& x, const QString&) { bFound = bFound || x.m_vItemIds.contains(nId); });
    return bFound;
}

int _CDbItem::countOfLabelled(const QString& sLabelPath, bool bInclSub) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    const _CLabelItem* p = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    if (!p)
        return 0;
    if (!bInclSub)
        return p->m_vItemIds.size();
    // The set counts an item once even if several labels of the branch carry it: members 5, 7 in
    // the label and 7, 9 in a sublabel give 3, not 4.
    std::set<qint64> vIds;
    p->collectItemIds(vIds, true);
    return int(vIds.size());
}

// Appends the direct children in tree order, without descending further. An unknown path leaves
// vOut as it was.
void _CDbItem::listChildLabels(const QString& sLabelPath, std::vector<_CLabelInfo>& vOut) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    const _CLabelItem* p = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    if (!p)
        return;
    for (const _CLabelItem* c : *p)
        vOut.push_back({c->m_sName, c->m_nIconId});
}

void _CDbItem::listLabels(QStringList& vOut, int nMax) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    if (!pRoot)
        return;
    int n = 0;
    pRoot->forEachDescendant([&](const _CLabelItem&, const QString& sPath) {
        // A negative nMax means no limit and 0 yields nothing. The walk itself continues past the
        // limit but adds no more paths.
        if (nMax < 0 || n < nMax) {
            vOut << sPath;
            ++n;
        }
    });
}

// Each item is reported once, in ascending order of id and not of path, because the ids pass
// through a sorted set.
void _CDbItem::listLabelledPaths(const QString& sLabelPath, const std::function<void(const QString&)>& fnOut,
                                 bool bInclSub) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    const _CLabelItem* p = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    if (!p)
        return;
    std::set<qint64> vIds;
    p->collectItemIds(vIds, bInclSub);
    for (qint64 nId : vIds) {
        if (nId == -1)
            continue;
        const QString sPath = itemIds().pathOf(nId);
        // An id that no longer leads to a path is skipped, so the number of calls can be lower
        // than countOfLabelled.
        if (!sPath.isEmpty())
            fnOut(sPath);
    }
}

void _CDbItem::listLabelledPaths(const QString& sLabelPath, QStringList& vPaths, bool bInclSub) const
{
    listLabelledPaths(sLabelPath,
                      std::function<void(const QString&)>([&vPaths](const QString& s) { vPaths << s; }),
                      bInclSub);
}

// With nMode 1 the result is the labels found on any of the items, with 0 those common to all.
// Items with labels A, B and B, C give A, B, C or just B. The return value is the size of vOut,
// including what it held before.
int _CDbItem::listAppliedLabels(const QStringList& vItemPaths, QStringList& vOut, int nMode) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    // No label with a member applies to any item: no id is needed.
    if (!labelsAnyItem(pRoot))
        return vOut.size();
    QSet<QString> vResult;
    bool bFirst = true;
    for (const QString& sItem : vItemPaths) {
        QSet<QString> vOfItem;
        const qint64 nId = idOfQsfPathReadonly(sItem);
        if (pRoot && nId >= 0)
            pRoot->listLabelsOfItem(
                nId, std::function<void(const QString&)>([&](const QString& s) { vOfItem.insert(s); }));
        // Uniting with an empty set is the same as taking the new set. In mode 0 an empty result
        // has already ended the loop, so a common set that ran dry is not refilled here.
        if (bFirst || vResult.isEmpty())
            vResult = vOfItem;
        else if (nMode == 1)
            vResult.unite(vOfItem);
        else
            vResult.intersect(vOfItem);
        bFirst = false;
        // Once no label is common, none can become common again.
        if (nMode == 0 && vResult.isEmpty())
            break;
    }
    // The order of a QSet is unspecified, so callers that show the list have to sort it.
    for (const QString& s : qAsConst(vResult))
        vOut << s;
    return vOut.size();
}

// Sorts the children of one label, or of its whole branch with bRecursive. Invalid arguments leave
// everything unchanged; nCase matters, and is checked, only when sorting by name.
void _CDbItem::sortChildLabels(const QString& sLabelPath, _TSortLabelBy nBy, Qt::SortOrder nOrder,
                               Qt::CaseSensitivity nCase, bool bRecursive)
{
    _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    if (!pLabel || isReadonly() || (nBy != SortLabelByName && nBy != SortLabelByMembers) ||
        (nOrder != Qt::AscendingOrder && nOrder != Qt::DescendingOrder) ||
        (nBy == SortLabelByName && nCase != Qt::CaseInsensitive && nCase != Qt::CaseSensitive))
        return;

    // Ignoring case is done by turning both names to upper case before they are encoded.
    auto keyOf = [nCase](const _CLabelItem* p) {
        return nCase == Qt::CaseSensitive ? p->m_sName.toLocal8Bit() : p->m_sName.toUpper().toLocal8Bit();
    };
    auto less = [&](_CLabelItem* a, _CLabelItem* b) {
        if (nBy == SortLabelByMembers)
            return a->m_vItemIds.size() < b->m_vItemIds.size();
        if (nCase == Qt::CaseSensitive)
            return lessBytes(keyOf(a), keyOf(b));
        return qstrcmp(keyOf(a), keyOf(b)) < 0;
    };
    auto sortLevel = [&](_CLabelItem* p) {
        // Descending order swaps the arguments instead of negating the result. A negated
        // comparison would be true for equal keys, which std::sort does not allow. The sort is not
        // stable, so labels with equal keys, such as the same number of members, may change
        // places.
        if (nOrder == Qt::AscendingOrder)
            std::sort(p->begin(), p->end(), less);
        else
            std::sort(p->begin(), p->end(), [&](_CLabelItem* a, _CLabelItem* b) { return less(b, a); });
    };

    // Every level below first (children before their parents), then the label's own.
    std::vector<_CLabelItem*> vNodes;
    if (bRecursive) {
        std::vector<_CLabelItem*> vStack(pLabel->begin(), pLabel->end());
        while (!vStack.empty()) {
            _CLabelItem* p = vStack.back();
            vStack.pop_back();
            vNodes.push_back(p);
            vStack.insert(vStack.end(), p->begin(), p->end());
        }
    }
    // The stack collected each label before its descendants, so going backwards sorts the deeper
    // levels first.
    for (auto it = vNodes.rbegin(); it != vNodes.rend(); ++it)
        sortLevel(*it);
    sortLevel(pLabel);
    // Marked as modified even if the order turned out the same.
    pRoot->setModified();
}

// ---- label tree editing ----

QString _CDbItem::createLabel(const QString& sParent, const QString& sName, int nPos)
{
    _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    return (pRoot && !isReadonly()) ? pRoot->createLabel(sParent, sName, nPos) : QString();
}

// Returns the result of the tree, or -998 if there is no tree or the database is read-only. Only
// the result 1 is followed up: if b below a is renamed to c, the new path is a/c.
int _CDbItem::renameLabel(const QString& sPath, const QString& sNewName)
{
    _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    const int n = (pRoot && !isReadonly()) ? pRoot->renameLabel(sPath, sNewName) : -998;
    if (n == 1)
        _followLabelInKept(
            sPath, _CLocalFile::concatenate(splitLabelPath(sPath).sParent, sNewName, QStringLiteral("/")));
    return n;
}

QString _CDbItem::moveLabel(const QString& sPath, const QString& sDstParent, int nPos)
{
    _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    const QString sName = (pRoot && !isReadonly()) ? pRoot->moveLabel(sPath, sDstParent, nPos) : QString();
    // The new path uses the name returned by the tree and not the last part of sPath, so it stays
    // right if the tree gave the label another name at its destination. An empty name means that
    // nothing was moved.
    if (!sName.isEmpty())
        _followLabelInKept(sPath, _CLocalFile::concatenate(sDstParent, sName, QStringLiteral("/")));
    return sName;
}

bool _CDbItem::deleteLabel(const QString& sPath)
{
    _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    if (!pRoot || isReadonly() || !pRoot->deleteLabel(sPath))
        return false;
    // The empty new path distinguishes a deletion from a rename or move.
    _followLabelInKept(sPath, QString());
    return true;
}

// Gives -1 if the database has no label tree.
int _CDbItem::posOfLabel(const QString& sPath) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    return pRoot ? pRoot->posOfLabel(sPath) : -1;
}
