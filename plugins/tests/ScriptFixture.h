// The script test fixture: runs plug-in code (a text or a file, an argument) the two ways
// the program does, and hands back the completion value, the log lines and the boxes shown.
// Documented in docs/test-seams.md.
#pragma once

#include "plugins/PluginItem.h"
#include "widgets/QMainWndBase.h"
#include "widgets/UiResponder.h"

#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* pOut)
{
    *pOut << '"' << s.toStdString() << '"';
}

namespace plugins_test {
// What one run left.
struct _CScriptRun
{
    std::shared_ptr<QJSEngine> pEngine;   // still alive: globals can be read afterwards
    QJSValue xResult;                     // the completion value (an error object on a throw)
    QString sResult;                      // its string form
    bool bError = false;                  // the evaluation ended in an uncaught error
    bool bRan = false;                    // the runner's own result (runCode/runById)
    QList<QPair<int, QString>> vLog;      // event-log entries (type, text) made during the run
    QList<_CUiResponder::_CShown> vBoxes; // boxes, dialogs and choosers shown
    int nUnanswered = 0;

    // Log texts containing the text (any type, or the one given).
    QStringList logLines(const QString& sPart, int nType = -1) const;
};

class _CScriptFixture
{
public:
    using Answers = QList<_CUiResponder::_CAnswer>;
    using Inspect = std::function<void(QJSEngine&)>;

    // A bare engine: setContext (argument, entry), evaluate (file name sFile, line 1),
    // fnBeforeCleanUp, cleanUp. Boxes are answered from vAnswers (none: each is rejected).
    static _CScriptRun evaluate(const QString& sCode, const QJSValue& xArg = QJSValue(),
                                const _CPluginItem* pItem = nullptr, const Answers& vAnswers = Answers(),
                                const QString& sFile = QString(), const Inspect& fnBeforeCleanUp = Inspect());
    // The file's text as evaluate, with a catalogue entry read from the file.
    static _CScriptRun evaluateFile(const QString& sPath, const QJSValue& xArg = QJSValue(),
                                    const Answers& vAnswers = Answers());
    // The program's road: _CPluginRun::runPluginScriptCode on a fresh engine.
    static _CScriptRun runCode(const QString& sCode, const QJSValue& xArg = QJSValue(),
                               const _CPluginItem* pItem = nullptr, bool bQuiet = false,
                               const Answers& vAnswers = Answers());
    // _CPluginRun::runPluginScriptByID on a fresh engine (the catalogue must hold the id).
    static _CScriptRun runById(const QString& sID, const QJSValue& xArg = QJSValue(), bool bQuiet = false,
                               const Answers& vAnswers = Answers());

    // A catalogue entry for a script file written by the test.
    static _CPluginItem itemFor(const QString& sPath, const QString& sID = QString(),
                                const QString& sCaption = QString());
    // One row of a table of script cases: the code and the string form of its value.
    struct _CCase
    {
        const char* pszCode;
        const char* pszResult;
    };
    // Evaluates sPrefix + each case's code on a bare engine and expects its result; a
    // failure names the code.
    static void expectResults(const QString& sPrefix, std::initializer_list<_CCase> vCases);

    // Writes a file (UTF-8, no mark); false on failure.
    static bool writeFile(const QString& sPath, const QString& sText);
};

// Settings whose folders (specs, scripts, themes, new files, languages) are the run-time
// folder's, as the installed program has them; restore() goes back to the defaults.
struct _CRunFolderSettings
{
    _CRunFolderSettings();
    ~_CRunFolderSettings();
};

// pdfinfo's report of a PDF file ("" when it cannot run), and the page size and version
// read from such a report (an empty size and "" when missing).
QString pdfInfo(const QString& sPath);
QSizeF pdfPageSize(const QString& sInfo);
QString pdfVersion(const QString& sInfo);

// A main window for plug-in tests: a number of database tabs (plain widgets named
// "view0", "view1", ...), a current tab, and plug-in runs by id through the real runner.
class _CTestMainWnd : public QMainWndBase
{
public:
    explicit _CTestMainWnd(int nTabs = 0);
    ~_CTestMainWnd() override;

    QWidget* dbView(int iPos = -1) const override;
    bool runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& vArg,
                             bool bQuiet) override;
    bool runPluginScriptByID(const QString& sID, const QJSValue& vArg, bool bQuiet) override;
    bool isLockScreenVisible() const override { return m_bLocked; }
    void closeAndExit(int nRetCode) override { m_vExitRequests << nRetCode; }

    QList<QWidget*> m_vTabs;
    int m_iCurrent = 0;
    bool m_bLocked = false;
    QList<int> m_vExitRequests;
};
// Writes the bytes to a new or emptied file; false on failure.
inline bool writeBytes(const QString& sPath, const QByteArray& x)
{
    QFile f(sPath);
    return f.open(QIODevice::WriteOnly) && f.write(x) == x.size();
}

} // namespace plugins_test
