// The global functions of plug-in scripts: logging, message boxes and simple input
// dialogs, a delay, leaving the program, a checksum and loading another script file.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

// Each invokable method is also a global function of the same name ("alert" is
// "g_xGlobal.alert"). Dialogs are modal over the main window.
class _CGlobalScriptable : public QObject
{
    Q_OBJECT

public:
    _CGlobalScriptable() = default;

    Q_INVOKABLE void _gc();
    Q_INVOKABLE void beep();
    // Blocks the GUI thread; a negative count sleeps nothing.
    Q_INVOKABLE void sleep(long nMilliSecs);

    // "js: " and the text, at the level each name says; logf and logu (event-log types 3
    // and 5) bypass Qt's logger.
    Q_INVOKABLE void logi(const QString& s);
    Q_INVOKABLE void logd(const QString& s);
    Q_INVOKABLE void logw(const QString& s);
    Q_INVOKABLE void logc(const QString& s);
    Q_INVOKABLE void logf(const QString& s);
    Q_INVOKABLE void logu(const QString& s);
    Q_INVOKABLE void log(const QString& s);
    Q_INVOKABLE void loge(const QString& s);

    // The program ends with nRetCode once the running plug-in has returned and the main
    // window has closed through its close handling (a cancelled close goes on).
    Q_INVOKABLE int exit(int nRetCode);
    Q_INVOKABLE void quit();

    Q_INVOKABLE void alert(const QString& sMsg, const QString& sIcon = QString(), int nMsecsToFreeze = 0);
    Q_INVOKABLE bool confirm(const QString& sMsg, bool bDefaultToYes = false);
    // The text entered; undefined on Cancel.
    Q_INVOKABLE QJSValue prompt(const QString& sLabel, const QString& sDefText);
    // An array or "\n"-separated text of items. Editable: the text chosen or typed; else
    // the index of the first item equal to it (-1 when none). Undefined on Cancel.
    Q_INVOKABLE QJSValue dropdown(const QString& sLabel, const QJSValue& vIn, int iCur, bool bEditable);

    // Adler-32 of the text's UTF-8 bytes through the storage library; 0 for an empty text
    // or when the library cannot compute it.
    Q_INVOKABLE uint adler32(const QString& sTxt);
    Q_INVOKABLE void aboutQt();
    // The text box, driven by the options of p (aliases per option): a box kept by its
    // tag ("sTag"), shown modal ("sModality" words), window-modal or not modal; the text
    // of an accepted editable box (or one with an OK caption), or of a shown box asked for
    // its chat input or history; else undefined (GlobalScriptableTextbox.cpp).
    Q_INVOKABLE QJSValue textbox(const QJSValue& p);
    // A form of the fields described by xFields (an array of field objects); on OK an array
    // of one value per input field, on Cancel an empty array; undefined when xFields is no
    // array (GlobalScriptableInput.cpp).
    Q_INVOKABLE QJSValue input(const QString& sTitle, const QJSValue& xFields,
                               const QJSValue& xOpt = QJSValue());

    // Evaluates another script file in this engine's global scope (".js" added when the
    // name has no extension; a relative path is taken against the plug-in's folder).
    // False for a missing or empty file or an error (shown in the script error box).
    Q_INVOKABLE bool include(const QString& sFn);

    // The title of script dialogs: what the plugin object's getScriptTitle() answers.
    QString getScriptTitle() const;

    // The tag in front of every line a script logs.
    static const QString m_sJsOriginTag;
};
