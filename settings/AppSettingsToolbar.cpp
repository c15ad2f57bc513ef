// The tool-bar arrangement held in "App.UI.ToolBars": names joined by "|" in display
// order, an empty entry marking a new row.
#include "settings/AppSettings.h"

bool _CAppSettings::isToolbarEnabled(const QString& sName) const
{
    const QString sLower = sName.toLower();
    if (sLower.isEmpty())
        return false;
    return m_sAppUIToolBars.toLower().split(QLatin1Char('|'), Qt::SkipEmptyParts).contains(sLower);
}

QString _CAppSettings::getToolbarNameByIndex(int iIndex) const
{
    const QStringList vNames = m_sAppUIToolBars.toLower().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return (iIndex >= 0 && iIndex < vNames.size()) ? vNames.at(iIndex) : QString();
}

bool _CAppSettings::hasSeparatorBefore(const QString& sName) const
{
    if (sName.isEmpty())
        return false;
    const QStringList vEntries = m_sAppUIToolBars.toLower().split(QLatin1Char('|'));
    const int i = vEntries.indexOf(sName);
    if (i <= 0 || !vEntries.at(i - 1).isEmpty())
        return false;
    // Empty entries before the first tool bar open no row: there is no row above.
    for (int j = 0; j < i; ++j)
        if (!vEntries.at(j).isEmpty())
            return true;
    return false;
}

void _CAppSettings::enableToolbar(const QString& sName, bool bEnable)
{
    if (sName.isEmpty())
        return;
    const QString sLower = sName.toLower();
    QStringList vNames = m_sAppUIToolBars.toLower().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    vNames.removeAll(sLower);
    if (bEnable)
        vNames << sLower;
    m_sAppUIToolBars = vNames.join(QLatin1Char('|'));
}
