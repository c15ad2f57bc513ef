// Running plug-in code: the steps behind the main window's plug-in runs (a script text, a
// plug-in by id, the catalogue entry of a menu action), the paste argument, the document
// parser of the full-text index, and leaving the program from a script once its run has
// returned.
#pragma once

#include <QJSValue>
#include <QString>

class QJSEngine;
class QMimeData;
class _CPluginItem;
struct _CDocParserAnswer;
struct _CDocParserArgs;

class _CPluginRun
{
public:
    // Sets up the context on the engine, evaluates the code (line 1, no file name), reports
    // an uncaught error (a box unless bQuiet; a quiet run only logs it with file and line)
    // and cleans up. False for empty code (no context is made) or an uncaught error.
    static bool runPluginScriptCode(QJSEngine& xEngine, const QString& sCode, const QJSValue& xArg,
                                    bool bQuiet, const _CPluginItem* pItem);
    // Finds the plug-in by id (case-insensitive) and runs its file on the engine. On any
    // failure a warning box "Failed to run the plugin utility." with the id, unless bQuiet
    // (then the failure is only logged).
    static bool runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& xArg,
                                    bool bQuiet);
    // The same on a fresh engine made for this run and destroyed afterwards.
    static bool runPluginScriptByID(const QString& sID, const QJSValue& xArg, bool bQuiet);
    // A menu run of the catalogue entry at that index: refused while the main window is busy
    // or locked; a missing file is shown ("File not found." and the path); an empty file does
    // nothing. False when nothing ran or the script threw.
    static bool evaluatePluginByIndex(int iIndex);

    // The paste run: the paste settings on an object argument (a non-object becomes an empty
    // object without them), "xMimeData" from the data, then "p.PasteMimeData".
    static bool pasteMimeData(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData);
    // Only the argument filling of pasteMimeData (what the plug-in would receive).
    static QJSValue pasteArgument(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData);

    // The document parser the program installs with g_xIndexEngine.setParserRunner:
    // "p.DocParser" run quietly by the main window on an engine made for the document, with an
    // argument object ("data" a CByteArray of the bytes, "src", "ext", "info", "limit");
    // the text is the engine's global "returnValue" (undefined or null: no text). A failure
    // without a main window or when the run fails.
    static _CDocParserAnswer runDocParser(const _CDocParserArgs& xArgs);

    // A script's exit or quit: remembered while a run is in progress and carried out when
    // the outermost run has returned (the main window closes through its close handling,
    // then the program exits with the code); outside a run at once.
    static void requestExit(int nRetCode);
    // Runs in progress (nested runs count each).
    static int runDepth();
    // Stops the script code of every run in progress that began at least nMinAgeMs ago
    // (QJSEngine::setInterrupted: each evaluation returns an "Interrupted" error, which is
    // only logged); the runs then return as after an uncaught error. A short run, such as
    // a document parse of an index update, is left alone. May be called from any thread;
    // the number of runs stopped.
    static int interruptRuns(int nMinAgeMs = 0);
};
