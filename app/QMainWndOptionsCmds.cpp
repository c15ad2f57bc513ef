// The application-level commands: the options dialog and what the window re-applies after
// it, and the plug-in manager.
#include "app/QMainWnd.h"

#include "core/LocalFile.h"
#include "dialogs/QDlgOptions.h"
#include "model/DbItem.h"
#include "plugins/QDlgPluginManager.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"

#include <QAction>
#include <QDebug>
#include <QNetworkProxy>
#include <QSystemTrayIcon>
#include <QWebSettings>

// Copies the settings whose change calls for extra work in afterOptions. Theme and charset are
// trimmed here and again when compared, so added blanks alone do not count as a change.
QMainWnd::_COptionsBefore QMainWnd::optionsBefore()
{
    _COptionsBefore x;
    x.nAutoSave = g_xOpt.m_nAppTweakIntervalAutoSave;
    x.sTheme = g_xOpt.m_sAppUICurTheme.trimmed();
    x.sSvgColor = g_xOpt.m_sAppUISvgIconColor;
    x.sCharset = g_xOpt.m_sAppTweakCharset.trimmed();
    return x;
}

void QMainWnd::onOptions()
{
    if (isLockScreenVisible() || isBusy())
        return;
    // Must be taken before the dialog runs, since afterOptions compares it with the live settings
    // to find out what changed.
    const _COptionsBefore xBefore = optionsBefore();
    QDlgOptions xDlg(this);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    afterOptions(xBefore, xDlg.m_vRelaunchItems);
}

// Applies the accepted options to the running window. Costly steps run only if their setting
// differs from xBefore; the proxy, macros, style sheets and views are renewed each time.
void QMainWnd::afterOptions(const _COptionsBefore& xBefore, const QStringList& vRelaunchItems)
{
    if (g_xOpt.m_nAppTweakIntervalAutoSave != xBefore.nAutoSave)
        initTimerAutoSave();
    QNetworkProxy::setApplicationProxy(g_xOpt.networkProxy());
    onPrepareMenuBookmarks1();
    if (g_xOpt.m_bAppUITrayIcon) {
        createTrayIcon();
    } else if (m_pTrayIcon) {
        // The pointer is cleared at once although the icon dies later, so that a later call does
        // not touch an icon about to be deleted.
        m_pTrayIcon->deleteLater();
        m_pTrayIcon = nullptr;
        qDebug().noquote() << "Application icon has removed from the system tray.";
    }
    if (g_xOpt.m_sAppUICurTheme.trimmed() != xBefore.sTheme) {
        // The theme's own settings have to be in place before the interface is refreshed from
        // them.
        g_xOpt.injectUIThemeSettings(
            _CLocalFile::concatenate(g_xOpt.getPathToCurUITheme(), QStringLiteral("appui.ini")));
        refreshInterface();
    }
    g_xOpt.updateAppUiMacros();
    reloadQssAfterChange();
    if (g_xOpt.m_sAppUISvgIconColor != xBefore.sSvgColor)
        changeColorForSvgIcons();
    // A charset changed only in letter case is the same charset.
    const QString sCharset = g_xOpt.m_sAppTweakCharset.trimmed();
    const bool bCharset = sCharset.compare(xBefore.sCharset, Qt::CaseInsensitive) != 0;
    if (bCharset)
        QWebSettings::globalSettings()->setDefaultTextEncoding(sCharset);
    forEachView([&](QDbView* p) {
        if (bCharset)
            p->setDefaultTextEncoding(sCharset);
        // Forgetting the icons comes before the view's refresh, so the refresh cannot pick up the
        // ones loaded under the old settings.
        if (p->db())
            p->db()->forgetLoadedIcons();
        p->refreshInterface();
        p->refreshDocView(QString());
    });
    // Saved before the relaunch question, so the new settings are kept whether the user agrees or
    // not.
    saveSettings();
    if (!vRelaunchItems.isEmpty()) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.Relaunch"),
                                  QStringLiteral(
                                      "Re-launching the program for the change(s) to take effect; Proceed?")),
                     QString(), false, 0, this);
        for (const QString& s : vRelaunchItems)
            xBox.m_vMsgLines << QStringLiteral("[ %1 ]").arg(s);
        xBox.defaultToYes();
        xBox.withoutCancel();
        if (QMsgBox::isYes(xBox.confirm()))
            relaunch();
    }
}

// The dialog only signals its two requests; the window answers by triggering its own menu
// commands, looked up by id at that moment. If a command does not exist, the request does nothing.
void QMainWnd::onManagePlugins()
{
    if (isLockScreenVisible() || isBusy())
        return;
    QDlgPluginsManage xDlg(this);
    connect(&xDlg, &QDlgPluginsManage::findMorePlugins, this, [this] {
        if (QAction* p = action(QStringLiteral("Menu.App.MorePlugins")))
            p->trigger();
    });
    connect(&xDlg, &QDlgPluginsManage::findPluginAPIs, this, [this] {
        if (QAction* p = action(QStringLiteral("Menu.App.PluginAPIs")))
            p->trigger();
    });
    xDlg.exec();
}
