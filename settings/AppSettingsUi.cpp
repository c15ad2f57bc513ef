// The settings object's entry points for icons, actions and UI macros: each forwards to
// the class that does the work, so callers can ask g_xOpt as the settings object offers.
#include "settings/AppSettings.h"

#include "settings/AppActions.h"
#include "settings/CommonIcons.h"
#include "settings/UiIcons.h"
#include "settings/UiMacros.h"

// Turns calls on the settings object into calls on three helpers and returns their results
// unchanged. The icon lookups go to static functions of _CUiIcons and pass *this along, so the
// helper works with this very object. The action calls go to the object that appActions() returns
// and pass only their own arguments. The macro calls go to uiMacros(), where the update gets the
// settings but applying gets just the text and the flag. No argument is checked or changed on the
// way.
QString _CAppSettings::getImgFilePathByName(const QString& sName) const
{
    return _CUiIcons::getImgFilePathByName(*this, sName);
}

QPixmap _CAppSettings::pixmapByName(const QString& sName, const QSize& xSize) const
{
    return _CUiIcons::pixmapByName(*this, sName, xSize);
}

QIcon _CAppSettings::iconByName(const QString& sName, const QSize& xSize) const
{
    return _CUiIcons::iconByName(*this, sName, xSize);
}

// The caller supplies the colour here, so no settings object is passed on; svgWithIconColor passes
// *this instead.
QString _CAppSettings::svgWithColor(const QString& sSvg, const QString& sColor)
{
    return _CUiIcons::svgWithColor(sSvg, sColor);
}

QString _CAppSettings::svgWithIconColor(const QString& sSvg) const
{
    return _CUiIcons::svgWithIconColor(*this, sSvg);
}

QString _CAppSettings::getImgFilePathByKey(const QString& sKey) const
{
    return _CUiIcons::getImgFilePathByKey(*this, sKey);
}

QPixmap _CAppSettings::pixmapByKey(const QString& sKey, const QSize& xSize) const
{
    return _CUiIcons::pixmapByKey(*this, sKey, xSize);
}

QIcon _CAppSettings::iconByKey(const QString& sKey, const QSize& xSize) const
{
    return _CUiIcons::iconByKey(*this, sKey, xSize);
}

// load assigns new icons to the members of the one shared object, so references to that object
// stay valid, but a QIcon copied out earlier keeps its old image. Icon sizes are read during this
// call, so a later size change shows only after another call.
void _CAppSettings::loadCommonIcons()
{
    commonIcons().load(*this);
}

QAction* _CAppSettings::createActionSimply(const QString& sId, const QString& sText, const QString& sHint,
                                           QWidget* pParent, bool bRegister)
{
    return appActions().createActionSimply(sId, sText, sHint, pParent, bRegister);
}

QAction* _CAppSettings::createAction(const QString& sId, const QString& sDefText, QWidget* pParent,
                                     bool bRegister)
{
    return appActions().createAction(sId, sDefText, pParent, bRegister);
}

QAction* _CAppSettings::createActionForPopup(const QString& sId, const QString& sDefText, bool bCheckable,
                                             QWidget* pParent)
{
    return appActions().createActionForPopup(sId, sDefText, bCheckable, pParent);
}

void _CAppSettings::setButtonDispInfo(const QString& sKey, const QString& sDefText,
                                      QAbstractButton* pButton) const
{
    appActions().setButtonDispInfo(sKey, sDefText, pButton);
}

int _CAppSettings::resizeDynamicActions(const QString& sPrefix, int nMax)
{
    return appActions().resizeDynamicActions(sPrefix, nMax);
}

QString _CAppSettings::idOfAppAction(const QAction* pAction) const
{
    return appActions().idOfAppAction(pAction);
}

int _CAppSettings::updateAppUiMacros()
{
    return uiMacros().update(*this);
}

QString _CAppSettings::applyAppUiMacros(const QString& sText, bool bCleanUp) const
{
    return uiMacros().apply(sText, bCleanUp);
}
