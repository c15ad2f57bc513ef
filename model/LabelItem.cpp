// Label nodes: ownership, member lists and the recursive halves of the label-table reader
// and writer.
#include "model/LabelItem.h"

#include "model/LinkEntryTable.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>

_CLabelItem::_CLabelItem(const QString& sName) : m_sName(sName) {}

_CLabelItem::~_CLabelItem()
{
    for (_CLabelItem* p : *this)
        delete p;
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

int _CLabelItem::unserializeSubtree(const QStringList& vLines, int i)
{
    const QStringList vFields = vLines.at(i).trimmed().split(QLatin1Char('\t'));
    auto field = [&vFields](int n) { return n < vFields.size() ? vFields.at(n) : QString(); };

    const QString sCount = field(0);
    const int nChildren = sCount.isEmpty() ? -1 : sCount.toInt();
    const QString sIcon = field(1);
    const qint64 nIcon = sIcon.isEmpty() ? -1 : sIcon.toInt();
    const QString sName = field(2);
    const QString sClean = validateLabelName(sName);
    if (sClean != sName)
        qWarning() << "Invalid label name:" << sName << "-->" << sClean;

    _CLabelItem* pChild = appendChild(sClean);
    pChild->m_nIconId = nIcon;
    pChild->unserializeItemIds(field(4));

    ++i;
    for (int n = 0; n < nChildren && i < vLines.size(); ++n)
        i = pChild->unserializeSubtree(vLines, i);
    return i;
}

void _CLabelItem::serializeChildren(QStringList& vLines, const QString& sIndent) const
{
    for (const _CLabelItem* p : *this) {
        // Joined piece by piece so that a "%" in a name never acts as a placeholder; a name
        // set without validateLabelName still cannot break the line format.
        const QChar cTab = QLatin1Char('\t');
        vLines << sIndent + QString::number(static_cast<qint64>(p->size())) + cTab +
                      QString::number(static_cast<qint32>(p->m_nIconId)) + cTab +
                      _CLinkEntryTable::cleanTableField(p->m_sName) + cTab +
                      QString::number(p->m_vItemIds.size()) + cTab + p->serializeItemIds();
        p->serializeChildren(vLines, sIndent + QLatin1Char('\t'));
    }
}

int _CLabelItem::removeItemIdDeep(qint64 nItemId)
{
    const int nBefore = m_vItemIds.size();
    m_vItemIds.removeAll(nItemId);
    int n = nBefore - m_vItemIds.size();
    for (_CLabelItem* p : *this)
        n += p->removeItemIdDeep(nItemId);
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
