// Label nodes: ownership, member lists and the recursive halves of the label-table reader
// and writer.
#include "model/LabelItem.h"

#include "model/LinkEntryTable.h"

#include <QDebug>
#include <QPair>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <utility>

_CLabelItem::_CLabelItem(const QString& sName) : m_sName(sName) {}

// A node owns its children, so deleting it deletes the whole subtree. A child that is to outlive
// its parent must be taken out of the parent's list first.
_CLabelItem::~_CLabelItem()
{
    // Each node hands its children to this list before it is deleted, so a deep tree is
    // taken apart without one destructor calling the next.
    std::vector<_CLabelItem*> vPending(begin(), end());
    std::vector<_CLabelItem*>::clear();
    while (!vPending.empty()) {
        _CLabelItem* p = vPending.back();
        vPending.pop_back();
        vPending.insert(vPending.end(), p->begin(), p->end());
        // The children are already in vPending. Emptying the list before the delete keeps p's own
        // destructor from deleting them a second time.
        p->std::vector<_CLabelItem*>::clear();
        delete p;
    }
}

// The new node belongs to this one; the returned pointer is only for filling it in. Neither the
// name's form nor a sibling of the same name is checked.
_CLabelItem* _CLabelItem::appendChild(const QString& sName)
{
    auto* p = new _CLabelItem(sName);
    push_back(p);
    return p;
}

_CLabelItem* _CLabelItem::childOf(const QString& sName) const
{
    for (_CLabelItem* p : *this) {
        if (p->m_sName == sName)
            return p;
    }
    return nullptr;
}

// Adds to the ids already held and returns how many were added. Empty pieces and -1 are passed
// over: "3,,-1,7" adds 3 and 7 and returns 2.
int _CLabelItem::unserializeItemIds(const QString& sText)
{
    int n = 0;
    const QStringList v = sText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& s : v) {
        const qint64 nId = s.toInt();
        if (nId == -1)
            continue;
        m_vItemIds.push_back(nId);
        ++n;
    }
    return n;
}

QString _CLabelItem::serializeItemIds() const
{
    QStringList v;
    v.reserve(m_vItemIds.size());
    for (qint64 nId : m_vItemIds)
        v << QString::number(static_cast<qint32>(nId));
    return v.join(QLatin1Char(','));
}

// Appends one child from a line of count, icon, name, number of ids and ids. The indent is trimmed
// away, so nesting rests on the counts alone, passed back through nChildren (-1 for an empty
// field). Field 3 is not read, as the id list gives its own length.
_CLabelItem* _CLabelItem::unserializeLine(const QString& sLine, int& nChildren)
{
    const QStringList vFields = sLine.trimmed().split(QLatin1Char('\t'));
    // A missing field reads as empty. This happens in ordinary tables: a label without ids is
    // written with a trailing TAB, which trimmed() removes together with the fifth field.
    auto field = [&vFields](int n) { return n < vFields.size() ? vFields.at(n) : QString(); };

    const QString sCount = field(0);
    nChildren = sCount.isEmpty() ? -1 : sCount.toInt();
    const QString sIcon = field(1);
    const qint64 nIcon = sIcon.isEmpty() ? -1 : sIcon.toInt();
    const QString sName = field(2);
    const QString sClean = validateLabelName(sName);
    if (sClean != sName)
        qWarning() << "Invalid label name:" << sName << "-->" << sClean;

    _CLabelItem* pChild = appendChild(sClean);
    pChild->m_nIconId = nIcon;
    pChild->unserializeItemIds(field(4));
    return pChild;
}

namespace {
// Skips the line at i and every line its child counts claim below it; the index after them.
int skipSubtree(const QStringList& vLines, int i)
{
    // Lines still to skip: each line takes one off and adds its own children. Counts 2, 0, 1, 0
    // take it from 1 through 2, 1, 1 to 0, so four lines are skipped. Negative counts are taken as
    // 0.
    qint64 nPending = 1;
    while (nPending > 0 && i < vLines.size()) {
        const QString sCount = vLines.at(i++).trimmed().section(QLatin1Char('\t'), 0, 0);
        nPending += qMax(0, sCount.toInt()) - 1;
    }
    return i;
}
} // namespace

// Reads the label at line i and everything its counts place below it, as a child of this node at
// depth nDepth, and returns the index after the last line used. The caller must pass an i inside
// vLines.
int _CLabelItem::unserializeSubtree(const QStringList& vLines, int i, int nDepth)
{
    // Read with a list of open nodes rather than one call per level: a table may describe
    // a chain of labels deep enough to exhaust the stack.
    struct _COpen
    {
        _CLabelItem* pNode;
        int nLeft; // sub-labels still to read
    };
    if (nDepth + 1 > kMaxDepth) {
        qWarning() << "Label nested too deeply; dropped with its sub-labels:" << vLines.at(i).left(256);
        return skipSubtree(vLines, i);
    }
    std::vector<_COpen> vOpen;
    int nChildren = 0;
    _CLabelItem* pNode = unserializeLine(vLines.at(i++), nChildren);
    vOpen.push_back(_COpen{pNode, nChildren});
    while (!vOpen.empty()) {
        // This refers into vOpen, so it must not be used after the push_back below, which may move
        // the entries.
        _COpen& xTop = vOpen.back();
        // A node is closed when its children are read, when its count was 0 or -1, or when the
        // text ends before the promised lines came.
        if (xTop.nLeft <= 0 || i >= vLines.size()) {
            vOpen.pop_back();
            continue;
        }
        // Counted down before the depth test, so that a dropped child also uses up its place and
        // the next line goes to the right parent.
        --xTop.nLeft;
        // The child's depth is that of this node plus the open levels.
        if (nDepth + int(vOpen.size()) + 1 > kMaxDepth) {
            qWarning() << "Label nested too deeply; dropped with its sub-labels:" << vLines.at(i).left(256);
            i = skipSubtree(vLines, i);
            continue;
        }
        pNode = xTop.pNode->unserializeLine(vLines.at(i++), nChildren);
        vOpen.push_back(_COpen{pNode, nChildren});
    }
    return i;
}

// Writes the descendants but not this node itself. Each line starts with its number of children,
// from which unserializeSubtree rebuilds the tree.
void _CLabelItem::serializeChildren(QStringList& vLines, const QString& sIndent) const
{
    // Pre-order with a list of our own (deep trees must not exhaust the stack): each entry
    // is a node still to write and the indent of its line.
    std::vector<std::pair<const _CLabelItem*, QString>> vTodo;
    // Pushed in reverse because entries are taken from the back: the first child is written first,
    // followed by its whole subtree.
    for (auto it = rbegin(); it != rend(); ++it)
        vTodo.emplace_back(*it, sIndent);
    while (!vTodo.empty()) {
        const _CLabelItem* p = vTodo.back().first;
        const QString sLineIndent = std::move(vTodo.back().second);
        vTodo.pop_back();
        // Joined piece by piece so that a "%" in a name never acts as a placeholder; a name
        // set without validateLabelName still cannot break the line format.
        const QChar cTab = QLatin1Char('\t');
        vLines << sLineIndent + QString::number(static_cast<qint64>(p->size())) + cTab +
                      QString::number(static_cast<qint32>(p->m_nIconId)) + cTab +
                      _CLinkEntryTable::cleanTableField(p->m_sName) + cTab +
                      QString::number(p->m_vItemIds.size()) + cTab + p->serializeItemIds();
        const QString sChildIndent = sLineIndent + cTab;
        for (auto it = p->rbegin(); it != p->rend(); ++it)
            vTodo.emplace_back(*it, sChildIndent);
    }
}

// Covers this node as well as its descendants. The result counts removed entries, so an id listed
// twice in one label counts twice.
int _CLabelItem::removeItemIdDeep(qint64 nItemId)
{
    int n = 0;
    std::vector<_CLabelItem*> vTodo{this};
    while (!vTodo.empty()) {
        _CLabelItem* p = vTodo.back();
        vTodo.pop_back();
        n += p->m_vItemIds.removeAll(nItemId);
        vTodo.insert(vTodo.end(), p->begin(), p->end());
    }
    return n;
}

// Repairs a name rather than rejecting it; callers detect a bad name by comparing the result with
// what they passed in.
QString validateLabelName(const QString& sName)
{
    // A whole run of forbidden characters becomes one underscore: "a/,b" gives "a_b". The slash
    // has to go because it separates labels in paths.
    static const QRegularExpression reBad(
        QStringLiteral("[\\r\\n\\t%1]+").arg(QRegularExpression::escape(QStringLiteral("/'`\\,+;"))));
    static const QRegularExpression reDots(QStringLiteral("^[.]{1,2}$"));

    QString s = sName;
    s.replace(reBad, QStringLiteral("_"));
    if (reDots.match(s).hasMatch())
        s.clear();
    s = s.trimmed();
    if (s.isEmpty()) {
        // Nothing usable is left, so a random name stands in; the same empty input gives a
        // different name at each call.
        QRandomGenerator* pGen = QRandomGenerator::global();
        s = QStringLiteral("BAD_%1_%2")
                .arg(pGen->generate(), 8, 16, QLatin1Char('0'))
                .arg(pGen->generate(), 8, 16, QLatin1Char('0'));
    }
    return s;
}

// Sums the lengths of the child lists, so this node itself is not counted and a leaf gives 0.
qint64 _CLabelItem::countOfLabels() const
{
    qint64 n = 0;
    std::vector<const _CLabelItem*> vStack{this};
    while (!vStack.empty()) {
        const _CLabelItem* p = vStack.back();
        vStack.pop_back();
        n += qint64(p->size());
        vStack.insert(vStack.end(), p->begin(), p->end());
    }
    return n;
}

// Levels including this node's own: 1 for a leaf, 2 for a node with only leaves below it.
int _CLabelItem::height() const
{
    int nMax = 1;
    std::vector<std::pair<const _CLabelItem*, int>> vTodo{{this, 1}};
    while (!vTodo.empty()) {
        const auto x = vTodo.back();
        vTodo.pop_back();
        nMax = qMax(nMax, x.second);
        for (const _CLabelItem* p : *x.first)
            vTodo.emplace_back(p, x.second + 1);
    }
    return nMax;
}

// Paths are relative to this node and omit its name: "a", then "a/b". A label's children are read
// after fn returns, so fn must not delete nodes.
void _CLabelItem::forEachDescendant(const std::function<void(const _CLabelItem&, const QString&)>& fn) const
{
    // Pre-order: a label, its subtree, then its next sibling.
    std::vector<QPair<const _CLabelItem*, QString>> vStack;
    for (auto it = rbegin(); it != rend(); ++it)
        vStack.push_back({*it, (*it)->m_sName});
    while (!vStack.empty()) {
        const auto x = vStack.back();
        vStack.pop_back();
        fn(*x.first, x.second);
        for (auto it = x.first->rbegin(); it != x.first->rend(); ++it)
            vStack.push_back({*it, x.second + QLatin1Char('/') + (*it)->m_sName});
    }
}

// Adds to vIds without emptying it first; an id held by several labels ends up there once.
void _CLabelItem::collectItemIds(std::set<qint64>& vIds, bool bRecursive) const
{
    vIds.insert(m_vItemIds.cbegin(), m_vItemIds.cend());
    if (bRecursive)
        forEachDescendant([&vIds](const _CLabelItem& x, const QString&) {
            vIds.insert(x.m_vItemIds.cbegin(), x.m_vItemIds.cend());
        });
}

// This node's own ids are not looked at, only its descendants'. Returns the number of labels
// reported.
int _CLabelItem::listLabelsOfItem(qint64 nItemId, const std::function<void(const QString&)>& fnOut) const
{
    int n = 0;
    forEachDescendant([&](const _CLabelItem& x, const QString& sPath) {
        if (x.m_vItemIds.contains(nItemId)) {
            fnOut(sPath);
            ++n;
        }
    });
    return n;
}

int _CLabelItem::listLabelsOfItem(qint64 nItemId, QStringList& vPaths) const
{
    return listLabelsOfItem(
        nItemId, std::function<void(const QString&)>([&vPaths](const QString& s) { vPaths << s; }));
}

int _CLabelItem::indexOfChild(const QString& sName) const
{
    for (size_t i = 0; i < size(); ++i) {
        if (at(i)->m_sName == sName)
            return int(i);
    }
    return -1;
}

// An existing child of that name stays where it is. A position that is negative or past the end
// appends.
QString _CLabelItem::insertChild(const QString& sName, int nPos)
{
    if (indexOfChild(sName) >= 0)
        return sName;
    auto* p = new _CLabelItem(sName);
    if (nPos >= 0 && size_t(nPos) < size())
        insert(begin() + nPos, p);
    else
        push_back(p);
    return sName;
}

// Takes the lowest free number from 1: with "x_1" and "x_3" present, "x" gives "x_2".
QString _CLabelItem::uniqueChildName(const QString& sBase) const
{
    const QString sStem = sBase.isEmpty() ? QStringLiteral("label") : sBase;
    for (qint64 n = 1;; ++n) {
        const QString sName = sStem + QLatin1Char('_') + QString::number(n);
        if (indexOfChild(sName) < 0)
            return sName;
    }
}

// Returns 1 when moved, 2 when already at nPos and -997 when there is no such child.
int _CLabelItem::moveChild(const QString& sName, int nPos)
{
    const int i = indexOfChild(sName);
    if (i < 0)
        return -997;
    if (nPos == i)
        return 2;
    _CLabelItem* p = at(size_t(i));
    erase(begin() + i);
    // Bounded by the size after the removal, so nPos is the final index: in a, b, c, moving a to 2
    // gives b, c, a.
    const int nAt = qBound(0, nPos, int(size()));
    insert(begin() + nAt, p);
    return 1;
}

// Takes ownership of pNode, which must not stay in another node's list. Unlike in insertChild, a
// negative position means the front. Returns the index it got.
int _CLabelItem::insertChildAt(_CLabelItem* pNode, int nPos)
{
    if (nPos < 0) {
        insert(begin(), pNode);
        return 0;
    }
    if (size_t(nPos) < size()) {
        insert(begin() + nPos, pNode);
        return nPos;
    }
    push_back(pNode);
    return int(size()) - 1;
}

// Accepts only names that validateLabelName leaves unchanged. Siblings are not compared, so
// uniqueness is up to the caller.
int _CLabelItem::rename(const QString& sName)
{
    if (sName.isEmpty() || validateLabelName(sName) != sName)
        return -997;
    if (sName == m_sName)
        return -999;
    m_sName = sName;
    return 1;
}

// Own ids against distinct ids of the whole subtree: own 1, 2 and a child's 2, 3 give "2/3". One
// number suffices when both agree, and no ids give an empty text.
QString _CLabelItem::itemCountText() const
{
    std::set<qint64> vAll;
    collectItemIds(vAll, true);
    const int n = m_vItemIds.size();
    const qint64 t = qint64(vAll.size());
    if (t == 0)
        return QString();
    if (t == n)
        return QString::number(n);
    return QStringLiteral("%1/%2").arg(n).arg(t);
}

// "a/b/c" gives "a/b" and "c"; a top-level "c" gets "/" as its parent. Empty segments are dropped,
// so a path of slashes alone gives empty parts.
_CLabelPathParts splitLabelPath(const QString& sPath)
{
    QStringList v = sPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (v.isEmpty())
        return {};
    const QString sName = v.takeLast();
    return {v.isEmpty() ? QStringLiteral("/") : v.join(QLatin1Char('/')), sName};
}
