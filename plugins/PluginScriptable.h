// The script object "plugin" ("ui", "app"): the running application as scripts see it.
// This file holds the object, its database addressing and the application and script
// information functions; the database, selection, editor and printing families are added
// beside them.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

class QWidget;
class _CDbItem;
class _CPluginContext;

// Database position iDbPos: the tab position from 0 in tab order; a negative position or
// one past the last tab means the current tab; without tabs there is none. Every function
// reports failure through its result (false, "", undefined), never by throwing.
class _CPluginScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CPluginScriptable() = default;

    // The view and the database at a position (positions below -1 count as -1); null when
    // there is no main window or no tab.
    static QWidget* dbViewAt(int iDbPos);
    static _CDbItem* dbAt(int iDbPos);
    // "major.minor.revision" less one final ".0", "e" when the storage library encrypts,
    // then a blank and the state word; trimmed.
    static QString formatAppVersion(int nMajor, int nMinor, int nRevision, const QString& sState,
                                    bool bEncrypt);

    // The run's argument; undefined without a context.
    Q_INVOKABLE QJSValue argument() const;
    Q_INVOKABLE QString getAppTitle() const;
    Q_INVOKABLE QString getAppVerStr() const;
    Q_INVOKABLE QString getAppWorkingDir() const;
    Q_INVOKABLE QString getAppExeFile() const;
    Q_INVOKABLE QString getPluginID() const;
    Q_INVOKABLE QString getLocaleID() const;
    Q_INVOKABLE QString getScriptFile() const;
    // The caption (hint), translated under the plug-in id when the language file has it.
    Q_INVOKABLE QString getScriptTitle() const;
    Q_INVOKABLE QString getScriptHint() const;
    Q_INVOKABLE QString getShortcutFile() const;
    Q_INVOKABLE QString getLanguageFile() const;
    Q_INVOKABLE QString getPathToSpecs() const;
    Q_INVOKABLE QString getPathToLangFiles() const;
    Q_INVOKABLE QString getPathToScripts() const;
    Q_INVOKABLE QString getPathToPlugins() const;
    Q_INVOKABLE QString getPathToUIThemes() const;
    Q_INVOKABLE QString getPathToCurUITheme() const;
    Q_INVOKABLE QString getPathToCommonUITheme() const;
    Q_INVOKABLE QString getPathToBaseUITheme() const;
    Q_INVOKABLE QString getCurUITheme() const;
    Q_INVOKABLE QString getBaseUITheme() const;
    Q_INVOKABLE bool isDarkMode() const;
    Q_INVOKABLE QString getDefRootContainer() const;
    Q_INVOKABLE bool isReservedNoteFn(const QString& sFn) const;
    Q_INVOKABLE bool isDefNoteFn(const QString& sFn, const QString& sExt = QString()) const;
    Q_INVOKABLE QString getDefNoteFn(const QString& sDefExt = QString()) const;
    Q_INVOKABLE QString getLocaleMsg(const QString& sMsgID, const QString& sDefMsg) const;
    // Deletes the file when the run ends.
    Q_INVOKABLE void deferDeleteFile(const QString& sFn) const;

private:
    _CPluginContext* context() const;
};
