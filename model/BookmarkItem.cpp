// Bookmark line form.
#include "model/BookmarkItem.h"

#include <QStringList>

#include <utility>

void _CBookmarkItem::unserialize(const QString& sLine)
{
    const QStringList v = sLine.split(QLatin1Char('\t'));
    auto field = [&v](int n) { return n < v.size() ? v.at(n) : QString(); };
    m_nID = field(0).toUInt();
    m_nItemId = field(1).toUInt();
    m_sFileName = field(2);
    m_sAnchor = field(3);
    m_sName = field(4);
}

QString _CBookmarkItem::serialize() const
{
    // Joined piece by piece so that no field's text can act as a placeholder.
    const QChar cTab = QLatin1Char('\t');
    return QString::number(m_nID) + cTab + QString::number(m_nItemId) + cTab + m_sFileName + cTab +
           m_sAnchor + cTab + m_sName;
}

void _CBookmarkItem::swap(_CBookmarkItem& x)
{
    std::swap(m_nID, x.m_nID);
    m_sName.swap(x.m_sName);
    std::swap(m_nItemId, x.m_nItemId);
    m_sFileName.swap(x.m_sFileName);
    m_sAnchor.swap(x.m_sAnchor);
}
