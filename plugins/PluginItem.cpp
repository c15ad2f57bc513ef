// Category matching and ordering of catalogued plug-ins.
#include "plugins/PluginItem.h"

bool _CPluginItem::matchCategory(const QString& sCategory, bool& bSepBefore, bool& bSepAfter) const
{
    // Only the requested category is upper-cased here. The stored words are compared as they are,
    // which works because the loader upper-cases them.
    const QString c = sCategory.trimmed().toUpper();
    if (c.isEmpty())
        return false;
    bool bMatch = false;
    // There is no early exit, so several matching words can each add a separator. "|TOOLS" becomes
    // "/TOOLS", matches "tools" and sets bSepBefore only.
    for (const QString& w : m_vCategories) {
        QString s = w.trimmed();
        s.replace(QLatin1Char('|'), QLatin1Char('/')).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString t = s;
        t.remove(QLatin1Char('/'));
        if (t != c)
            continue;
        bMatch = true;
        if (s.startsWith(QLatin1Char('/')))
            bSepBefore = true;
        if (s.endsWith(QLatin1Char('/')))
            bSepAfter = true;
    }
    return bMatch;
}

bool _CPluginItem::isForThisPlatform() const
{
    return m_vPlatforms.isEmpty() || m_vPlatforms.contains(QStringLiteral("MAC"));
}

bool _compareByPosition(const _CPluginItem& a, const _CPluginItem& b)
{
    // Positions and captions are compared in one order, case-sensitively, so position "B10" sorts
    // before caption "Backup".
    const QString& ka = a.m_sPosition.isEmpty() ? a.m_sCaption : a.m_sPosition;
    const QString& kb = b.m_sPosition.isEmpty() ? b.m_sCaption : b.m_sPosition;
    return ka < kb;
}
