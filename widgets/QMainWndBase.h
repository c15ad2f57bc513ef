// The least of the main window that the common widgets call: the one instance, the
// status-bar progress text, and the busy and Esc-pressed flags. The program's main
// window derives from it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

class QJSEngine;
class QJSValue;
class QKeyEvent;
class QMimeData;

class QMainWndBase : public QMainWindow
{
    Q_OBJECT

public:
    // Sets s_pMainWnd to this window; the destructor resets it to null.
    explicit QMainWndBase(QWidget* pParent = nullptr);
    ~QMainWndBase() override;

    // The one main window; null before it is built and after it is gone. Message boxes
    // use it as their default parent, progress indicators as their display.
    static QMainWndBase* s_pMainWnd;

    // Empty caption: clears the status-bar message. Otherwise shows the caption, then
    // " [ P%, Ss ]" (each part only when above 0, the bracket only with a part), then
    // ": " and the text when there is one.
    void showProgressStatus(const QString& sCaption, const QString& sText, int nPercent, int nSeconds);
    // The status text showProgressStatus builds (for the status bar and for tests).
    static QString progressStatusText(const QString& sCaption, const QString& sText, int nPercent,
                                      int nSeconds);

    // Services of the program's main window that lower folders call; the base answers
    // as a program without tabs, views or plug-ins would, and the main window overrides
    // them. (The database of a tab is reached through _CMainWndDb in model/.)

    // The database view of a tab (-1, or an index out of range: the current tab's); null
    // when no database is open. Lower folders invoke its commands by name.
    virtual QWidget* dbView(int iPos = -1) const;
    // The tab position of the database at that path (compared as the open-database list
    // compares), -1 when it has no tab.
    virtual int posOfDb(const QString& sDbPath) const;
    // The paths of the databases with a tab, in tab order.
    virtual QStringList getMountedDbs() const;
    // The storage path of the current info item of a tab's view (-1: the current tab's);
    // empty when there is no such view or no current item.
    virtual QString curInfoItemOfView(int iPos = -1) const;
    // Shows the text, cut to s_nMaxStatusLength characters, in the status bar for that many
    // milliseconds (0: until replaced); an empty text clears the message.
    virtual void showTemporaryStatus(const QString& sText, int nMilliseconds);
    static constexpr int s_nMaxStatusLength = 256;
    // Reloads the style sheets of the current UI theme with the current UI macros.
    virtual void reloadQss();
    // Runs the plug-in with that id on the given engine with the argument; true when it
    // ran. The base has no plug-ins: it logs a warning and returns false.
    virtual bool runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& vArg,
                                     bool bQuiet);
    // The same on a fresh engine made for this run and destroyed afterwards.
    virtual bool runPluginScriptByID(const QString& sID, const QJSValue& vArg, bool bQuiet);
    // Pastes clipboard data through the paste plug-in with the argument (the paste
    // settings and the data by MIME format are added to it); true when the plug-in ran.
    // The base has no plug-ins: false.
    virtual bool pasteMimeData(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData);
    // Whether the lock screen covers the window (plug-in runs from menus are refused then).
    virtual bool isLockScreenVisible() const;
    // A script asked to leave the program: from the event loop, the window closes through
    // its close handling; when the close is accepted the program exits with the code, when
    // it is cancelled the program goes on.
    virtual void closeAndExit(int nRetCode);
    // State of the search results pane, which the database view asks before its own panes.
    virtual bool isSearchResPaneVisible() const { return false; }
    virtual bool searchResPaneHasFocus() const { return false; }
    virtual int countOfSelectedSearchResults() const { return 0; }
    // The selected search results of one database as (item folder path, entry name; empty
    // for a title hit); the number appended.
    virtual int getSelectedSearchResultsOfDb(QList<QPair<QString, QString>>&, const QString&) const
    {
        return 0;
    }
    // Drops these results (item folder and entry joined by "/") of the database from the
    // results pane; the number dropped.
    virtual int delistSearchResults(const QString&, const QStringList&) { return 0; }
    // Tabs and databases as scripts drive them; the base has no tabs. openMountDb opens a
    // file in a new tab (or makes its tab current) and gives its view; closeDb closes the
    // tab at that position (asking about unsaved changes unless bNoConfirm), refused while
    // busy; closeAllDbs closes every tab without questions.
    virtual int countOfDbViews() const { return 0; }
    virtual int posOfDb() const { return -1; }
    virtual QWidget* openMountDb(const QString&, bool) { return nullptr; }
    virtual bool closeDb(int, bool) { return false; }
    virtual void closeAllDbs() {}
    // Auxiliary panes of the window; the base has none.
    virtual void showEventLogView(bool) {}
    virtual void showRemindPane(bool) {}
    virtual void showSearchForm(bool) {}
    // The search results pane (a QDbSearchResPane), null when the window has none; and
    // whether it is shown.
    virtual QWidget* searchResPane() const { return nullptr; }
    virtual void showResultsPane(bool, bool) {}
    // Adds the capture drop folder to the window's folder watch: the folders newly watched.
    virtual int watchClipnestCacheDir(bool) { return 0; }

    // A view's database goes on under another file path (saved under another name after its
    // file was replaced): the window shows the new name.
    virtual void dbFileMoved(QWidget* /*pView*/, const QString& /*sOldPath*/) {}

    virtual void setBusy(bool bBusy) { m_bBusy = bBusy; }
    bool isBusy() const { return m_bBusy; }
    void clearEscPressed() { m_bEscPressed = false; }
    bool isEscPressed() const { return m_bEscPressed; }

protected:
    // Esc with no modifier but the keypad one, while busy, sets the Esc-pressed flag.
    void keyPressEvent(QKeyEvent* pEvent) override;

    bool m_bBusy = false;
    bool m_bEscPressed = false;
};
