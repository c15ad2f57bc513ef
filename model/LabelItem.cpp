// Label nodes: ownership, member lists and the recursive halves of the label-table reader
// and writer.
#include "model/LabelItem.h"

#include "model/LinkEntryTable.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <utility>

_CLabelItem::_CLabelItem(const QString& sName) : m_sName(sName) {}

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
        p->std::vector<_CLabelItem*>::clear();
        delete p;
    }
}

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

_CLabelItem* _CLabelItem::unserializeLine(const QString& sLine, int& nChildren)
{
    const QStringList vFields = sLine.trimmed().split(QLatin1Char('\t'));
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

int _CLabelItem::unserializeSubtree(const QStringList& vLines, int i)
{
    // Read with a list of open nodes rather than one call per level: a table may describe
    // a chain of labels deep enough to exhaust the stack.
    struct _COpen
    {
        _CLabelItem* pNode;
        int nLeft; // sub-labels still to read
    };
    std::vector<_COpen> vOpen;
    int nChildren = 0;
    _CLabelItem* pNode = unserializeLine(vLines.at(i++), nChildren);
    vOpen.push_back(_COpen{pNode, nChildren});
    while (!vOpen.empty()) {
        _COpen& xTop = vOpen.back();
        if (xTop.nLeft <= 0 || i >= vLines.size()) {
            vOpen.pop_back();
            continue;
        }
        --xTop.nLeft;
        pNode = xTop.pNode->unserializeLine(vLines.at(i++), nChildren);
        vOpen.push_back(_COpen{pNode, nChildren});
    }
    return i;
}

void _CLabelItem::serializeChildren(QStringList& vLines, const QString& sIndent) const
{
    // Pre-order with a list of our own (deep trees must not exhaust the stack): each entry
    // is a node still to write and the indent of its line.
    std::vector<std::pair<const _CLabelItem*, QString>> vTodo;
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

QString validateLabelName(const QString& sName)
{
    static const QRegularExpression reBad(
        QStringLiteral("[\\r\\n\\t%1]+").arg(QRegularExpression::escape(QStringLiteral("/'`\\,+;"))));
    static const QRegularExpression reDots(QStringLiteral("^[.]{1,2}$"));

    QString s = sName;
    s.replace(reBad, QStringLiteral("_"));
    if (reDots.match(s).hasMatch())
        s.clear();
    s = s.trimmed();
    if (s.isEmpty()) {
        QRandomGenerator* pGen = QRandomGenerator::global();
        s = QStringLiteral("BAD_%1_%2")
                .arg(pGen->generate(), 8, 16, QLatin1Char('0'))
                .arg(pGen->generate(), 8, 16, QLatin1Char('0'));
    }
    return s;
}
