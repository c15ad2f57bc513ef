// The settings object's UI resources as the widgets use them.
#include "widgets/UiResources_p.h"

#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/UiIcons.h"

namespace widgets_p {

QPixmap pixmapByKey(const QString& sKey, const QSize& xSize)
{
    return _CUiIcons::pixmapByKey(g_xOpt, sKey, xSize);
}

QIcon iconByKey(const QString& sKey, const QSize& xSize)
{
    return _CUiIcons::iconByKey(g_xOpt, sKey, xSize);
}

void setButtonDispInfo(const QString& sKey, const QString& sDef, QAbstractButton* pBtn)
{
    appActions().setButtonDispInfo(sKey, sDef, pBtn);
}

} // namespace widgets_p
