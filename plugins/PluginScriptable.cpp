// The plugin object: addressing of databases, application and script information.
#include "plugins/PluginScriptable.h"

#include "dbview/QDbView.h"
#include "model/DbLayout.h"
#include "model/MainWndDb.h"
#include "plugins/PluginContext.h"
#include "plugins/PluginItem.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QRegularExpression>

// Answers scripts' questions about the running program and finds the view or database behind a tab
// position. Positions are resolved through the global main window pointer, while facts about the
// running script go from this object to its engine, then to that engine's run context and the
// plug-in item held there. Most other answers are read from the global settings at call time. The
// object keeps no copies here, so a missing window, context or item is met on each call with null,
// an empty string or undefined.
QWidget* _CPluginScriptable::dbViewAt(int iDbPos)
{
    QMainWndBase* pMainWnd = QMainWndBase::s_pMainWnd;
    // A position of -5 becomes -1, while 3 passes unchanged; the upper end is left to the main
    // window.
    return pMainWnd ? pMainWnd->dbView(qMax(iDbPos, -1)) : nullptr;
}

QDbView* _CPluginScriptable::viewAt(int iDbPos)
{
    // The cast also gives null when the tab holds a widget that is not a QDbView, so a null here
    // does not prove that the tab is missing.
    return qobject_cast<QDbView*>(dbViewAt(iDbPos));
}

_CDbItem* _CPluginScriptable::dbAt(int iDbPos)
{
    return QMainWndBase::s_pMainWnd ? _CMainWndDb::db(qMax(iDbPos, -1)) : nullptr;
}

QString _CPluginScriptable::formatAppVersion(int nMajor, int nMinor, int nRevision, const QString& sState,
                                             bool bEncrypt)
{
    // The pattern is anchored at the end, so 9.0.0 gives "9.0" and 9.0.10 stays whole.
    static const QRegularExpression s_reZero(QStringLiteral("\\.0$"));
    QString s = QStringLiteral("%1.%2.%3").arg(nMajor).arg(nMinor).arg(nRevision).trimmed();
    s.remove(s_reZero);
    // The "e" must follow the zero removal, because ".0e" would no longer match the pattern: 9, 1,
    // 0 with "beta" and encryption goes "9.1.0", "9.1", "9.1e", "9.1e beta".
    s = (s + (bEncrypt ? QStringLiteral("e") : QString())).trimmed();
    return (s + QLatin1Char(' ') + sState).trimmed();
}

_CPluginContext* _CPluginScriptable::context() const
{
    // The context is found through the engine that owns this script object, so runs on separate
    // engines do not see each other's argument or plug-in item.
    return _CPluginContext::context(qjsEngine(this));
}

QJSValue _CPluginScriptable::argument() const
{
    const _CPluginContext* p = context();
    return p ? p->argument() : QJSValue();
}

QString _CPluginScriptable::getAppTitle() const
{
    return (g_xOpt.m_sProductName + QLatin1Char(' ') + g_xOpt.m_sEditionName).trimmed();
}

QString _CPluginScriptable::getAppVerStr() const
{
    return formatAppVersion(g_xOpt.m_nVerMajor, g_xOpt.m_nVerMinor, g_xOpt.m_nVerRevision, g_xOpt.m_sVerState,
                            g_xOpt.m_bStorageCanEncrypt);
}

QString _CPluginScriptable::getAppWorkingDir() const
{
    // This is the folder of the executable, not the current directory of the process.
    return QCoreApplication::applicationDirPath();
}

QString _CPluginScriptable::getAppExeFile() const
{
    return QCoreApplication::applicationFilePath();
}

QString _CPluginScriptable::getPluginID() const
{
    const _CPluginContext* p = context();
    // A context can exist without a plug-in item, so both are checked before the id is read.
    return p && p->pluginItem() ? p->pluginItem()->m_sID : QString();
}

QString _CPluginScriptable::getLocaleID() const
{
    // The plug-in id doubles as the key under which getScriptTitle and getScriptHint look up
    // translations.
    return getPluginID();
}

QString _CPluginScriptable::getScriptFile() const
{
    const _CPluginContext* p = context();
    return p && p->pluginItem() ? p->pluginItem()->m_sFilePath : QString();
}

QString _CPluginScriptable::getScriptTitle() const
{
    const _CPluginContext* p = context();
    if (!p || !p->pluginItem())
        return QString();
    const _CPluginItem& x = *p->pluginItem();
    // Without an id there is no key to translate by, so the item's own caption is returned.
    return x.m_sID.isEmpty() ? x.m_sCaption : g_xOpt.capOf(x.m_sID, x.m_sCaption);
}

QString _CPluginScriptable::getScriptHint() const
{
    const _CPluginContext* p = context();
    if (!p || !p->pluginItem())
        return QString();
    const _CPluginItem& x = *p->pluginItem();
    return x.m_sID.isEmpty() ? x.m_sHint : g_xOpt.hintOf(x.m_sID, x.m_sHint);
}

QString _CPluginScriptable::getShortcutFile() const
{
    return g_xOpt.getUserKeyboardShortcutsFilePath(g_xOpt.m_bPortableIni);
}

QString _CPluginScriptable::getLanguageFile() const
{
    return g_xOpt.getLanguageIniFilePath();
}

QString _CPluginScriptable::getPathToSpecs() const
{
    return g_xOpt.getPathToSpecs();
}

QString _CPluginScriptable::getPathToLangFiles() const
{
    return g_xOpt.getPathToLangFiles();
}

QString _CPluginScriptable::getPathToScripts() const
{
    return g_xOpt.getPathToScripts();
}

QString _CPluginScriptable::getPathToPlugins() const
{
    return g_xOpt.getPathToPlugins();
}

QString _CPluginScriptable::getPathToUIThemes() const
{
    return g_xOpt.getPathToUIThemes();
}

QString _CPluginScriptable::getPathToCurUITheme() const
{
    return g_xOpt.getPathToCurUITheme();
}

QString _CPluginScriptable::getPathToCommonUITheme() const
{
    return g_xOpt.getPathToCommonUITheme();
}

QString _CPluginScriptable::getPathToBaseUITheme() const
{
    return g_xOpt.getPathToBaseUITheme();
}

QString _CPluginScriptable::getCurUITheme() const
{
    return g_xOpt.m_sAppUICurTheme.trimmed();
}

QString _CPluginScriptable::getBaseUITheme() const
{
    return g_xOpt.m_sAppUIBaseTheme.trimmed();
}

bool _CPluginScriptable::isDarkMode() const
{
    return g_xOpt.isDarkMode();
}

QString _CPluginScriptable::getDefRootContainer() const
{
    return _CDbLayout::sDataRoot;
}

// The leading :: in the body selects the free function; the bare name would find the member
// isDefNoteFn, whose second parameter is an extension.
bool _CPluginScriptable::isReservedNoteFn(const QString& sFn) const
{
    // The default-note names of every format, the RTF one included.
    return ::isDefNoteFn(sFn, true);
}

bool _CPluginScriptable::isDefNoteFn(const QString& sFn, const QString& sExt) const
{
    // The match is exact, including case, and an empty name is refused even if the default name
    // were empty too.
    return !sFn.isEmpty() && sFn == g_xOpt.getDefNoteFn(sExt);
}

QString _CPluginScriptable::getDefNoteFn(const QString& sDefExt) const
{
    // The extension is normalised first, so " HTML " asks for the same name as "html".
    return g_xOpt.getDefNoteFn(sDefExt.trimmed().toLower());
}

QString _CPluginScriptable::getLocaleMsg(const QString& sMsgID, const QString& sDefMsg) const
{
    return g_xOpt.msgOf(sMsgID, sDefMsg);
}

void _CPluginScriptable::deferDeleteFile(const QString& sFn) const
{
    _CPluginContext* p = context();
    // The context carries the list of files to delete, so without one the request is dropped
    // silently and the file stays.
    if (!sFn.isEmpty() && p)
        p->scheduleTmpFileToDeleteWhenDone(sFn);
}
