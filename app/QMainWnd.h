// The program's one main window. Its frame half (here and in QMainWnd*.cpp) builds the
// status bar, the central area (database tabs, dashboard, lock screen), the floating event
// log viewer, the timers and the wiring; it opens databases into tabs, closes them, asks
// before unsaved work is lost and watches the capture folder while tabs are shown. The
// command half (QMainWndCommands.cpp) makes the actions, menus and tool bars.
#pragma once

#include "dbview/QDbView.h"
#include "search/QDbSearchResPane.h" // the covariant searchResPane()
#include "widgets/QMainWndBase.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

class QAction;
class QAdvSearchForm;
class QBtnReminder;
class QDbSearchResPane;
class QMenuMruDbList;
class QReminderPane;
class _CQueryResult;
class _CQueryResult2;
class QComboBoxFontFamily;
class QComboBoxFontSize;
class QDashboard;
class QEventLogViewer;
class QLabel;
class QLineEditQueryInput;
class QLockScreen;
class QMenu;
class QSplitter;
class QStackedLayout;
class QSystemTrayIcon;
class QTabWidgetEx;
class QTimer;
class QToolBar;
class QToolButton;
class QToolButtonTransparent;
class _CApplication;
class _CDbItem;

class QMainWnd : public QMainWndBase
{
    Q_OBJECT

public:
    QMainWnd(_CApplication* pApp, QWidget* pParent = nullptr);
    ~QMainWnd() override;

    // The one main window while it lives (the same object as QMainWndBase::s_pMainWnd).
    static QMainWnd* s_pMainWnd;

    // ---- tabs (an index out of range stands for the current tab) ----
    QDbView* dbView(int iPos = -1) const override;
    QDbView* dbView(const QString& sDbPath) const;
    _CDbItem* db(int iPos = -1) const;
    int countOfDbViews() const override;
    int posOfDb() const override;
    int posOfDb(const QString& sDbPath) const override;
    QStringList getMountedDbs() const override;
    int getMountedDbs(std::vector<_CDbItem*>& vOut) const;
    bool closeDb(int nIndex, bool bNoConfirm) override;
    bool removeDbTab(int nIndex);
    void removeAllDbTabs();

    // ---- opening ----
    QDbView* openMountDb(const QString& sPath, bool bReadonly) override;
    QDbView* createDbView(_CDbItem* pDb, const QString& sLastQsfPath, int nNavTab);
    QDbView* reopenMountDb(QDbView* pView, bool bNoConfirm);
    int handleCommandLine();
    void openRecentDbs();
    void autoSelectCentralWidget();

    // ---- saving and closing ----
    bool confirmSaveAllDbs();
    bool confirmSaveDb(int nIndex);
    void closeAllDbs() override;
    // After a signal ended the event loop: the steps of an accepted close without any
    // question (nothing is committed).
    void closeWithoutQuestions();
    void saveSettings();
    // Closes every window; when the close was accepted, starts a new instance with this
    // one's settings-file and log-file switches.
    void relaunch();
    // Starts a detached program (tests replace it to record or end the child); true when
    // it started, with its process id in *pPid.
    using _TStarter = std::function<bool(const QString& sProgram, const QStringList& vArgs, qint64* pPid)>;
    static _TStarter s_fnStarter;
    static bool startDetached(const QString& sProgram, const QStringList& vArgs, qint64* pPid);
    // The arguments a relaunched instance gets.
    static QStringList relaunchArguments();

    // ---- capture folder ----
    int watchClipnestCacheDir(bool bCreate) override;
    int unwatchClipnestCacheDir();
    QStringList watchedClipnestDirs() const;

    // ---- frame ----
    void setBusy(bool bBusy) override;
    void showTemporaryStatus(const QString& sText, int nMilliseconds) override;
    void showCurContentStatus(const QString& sText);
    void repositionAuxiliaryPanes();
    bool isLockScreenVisible() const override;
    bool isDashboardVisible() const;
    bool isWorkspaceVisible() const;
    void lockScreen();
    void reloadQss() override;
    void reloadQssFiles(const QStringList& vFiles);
    // The joined style-sheet text of the files before macro expansion: comments removed,
    // line ends made LF, one "\n" after each non-empty file.
    static QString joinQssFiles(const QStringList& vFiles);

    // ---- search results ----
    bool getCurrentSearchResult(_CQueryResult2& xOut) const;
    int getSelectedSearchResults(std::vector<_CQueryResult2>& vOut) const;
    int getSelectedSearchResults(std::vector<_CQueryResult>& vOut, const QString& sDbPath) const;
    int getSearchResults(const _CDbItem* pDb, std::vector<_CQueryResult2>& vOut) const;
    int delistSearchResults(const QString& sDbPath, const QStringList& vQsfPaths) override;
    int getSelectedSearchResultsOfDb(QList<QPair<QString, QString>>& vOut, const QString& sDbPath) const override;
    bool pasteMimeData(QJSEngine& xEngine, const QJSValue& xArg, const QMimeData* pData) override;
    int countOfSearchResults(bool bInclDbItems) const;
    int countOfSelectedSearchResults() const override;
    bool searchResPaneHasFocus() const override;
    bool isSearchResPaneVisible() const override;
    // The floating panes as scripts show and hide them.
    void showEventLogView(bool bShow) override;
    void showRemindPane(bool bShow) override;
    void showSearchForm(bool bShow) override;
    // The editor-mode button's text for the current view's editor (empty without one).
    QString editorModeText() const;
    void createTrayIcon();
    void initTimerAutoSave();
    void refreshInterface();
    QToolBar* createToolbar(const QString& sName, bool bAddToWindow);
    QString getLayoutOfToolbars() const;

    // The first geometry rule: the rectangle to apply to the window, or a null rectangle
    // when none is applied. bPrimary: the chosen screen is the primary one.
    struct _CFirstGeometry
    {
        bool bResize = false;
        bool bMove = false;
        int x = 0, y = 0, w = 0, h = 0;
    };
    static _CFirstGeometry firstGeometry(const QRect& rcStored, const QSize& szMin, const QSize& szAvail,
                                         bool bPrimary);

    // Read by tests and the dashboard.
    QDashboard* dashboard() const { return m_pDashboard; }
    QTabWidgetEx* dbTabs() const { return m_pDbTabs; }
    QReminderPane* reminderPane() const { return m_pReminderPane; }
    QBtnReminder* reminderButton() const { return m_pBtnReminder; }
    QDbSearchResPane* searchResPane() const override { return m_pSearchResPane; }
    QAdvSearchForm* searchForm() const { return m_pSearchForm; }
    QEventLogViewer* eventViewer() const { return m_pEventViewer; }
    QMenuMruDbList* mruDbList() const { return m_pMenuMruDbList; }
    QMenu* recentDbsMenu() const { return m_pMenuRecentDbs; }
    QSplitter* splitter() const { return m_pSplitter; }
    QLabel* curContentStatus() const { return m_pCurContentStatus; }
    QLabel* appIdleStatus() const { return m_pAppIdleStatus; }
    QToolButtonTransparent* editorModeButton() const { return m_pBtnEditorMode; }
    QStackedLayout* centralLayout() const { return m_pCentralLayout; }
    QAction* action(const QString& sKey) const { return m_mActions.value(sKey); }
    bool isClosing() const { return m_bClosing; }

public slots:
    void onPostProcessAtStartup();
    void onSampleDb();
    void onExit();
    void onNewDb();
    void onOpenDb();
    void onCommitDb();
    bool onCommitAllDbs();
    void onCloseDb();
    void onCloseAllDbs();
    void onCloseOtherDbs();
    void onClearMru();
    void onUI_ClearMru();
    void onPrepareMenuDbMru();
    void onOpenMru();
    void onAbout();
    void onReminderOpenInfoItem(const QString& sDbPath, const QString& sQsfPath);
    void onReminderRefresh();
    void onToggleReminderPane();
    void onToggleSearchForm();
    void onToggleSearchResPane();
    void onDbViewAction();
    void onOpenSearchResultEntry(const _CQueryResult2& xResult);
    void onOpenHyperlinkCrossDb(const QString& sDbPath, const QString& sLink);
    void onDocOpenedInplace(bool bDone);
    void onUI_TextFontFamilyValue();
    void onUI_TextFontSizeValue();
    void getRunTimeStatus(QStringList& vStatus) const;
    void onPrepareMenuStylesheet1();
    void onForeColorChanged(const QColor& clr);
    void onBackColorChanged(const QColor& clr);
    void onUI_DbTabs();
    void onDbTabDoubleClick(int nIndex);
    void onDbTabChanged(int nIndex);
    void onDbTabContextMenu(int nIndex);
    void onOpenMruFromDashboard(const QString& sPath);
    void onClearSearchResPane();
    void onShowStatusMsgOnFocus(const QString& sMsg);
    void onLinkHover(const QUrl& xUrl);
    void onLinkLeave();
    void onClipnestRequest(const QString& sDir);
    void onDetectReminder(const std::vector<_CAlarmEntry>& vEntries);
    void onUI_UpdateState();
    void onUnlockScreen();
    void onToggleEventViewer();
    void onToggleStatusBar();
    void onToggleNavPane();
    void onSplitterMoved(int nPos, int nIndex);
    void onContentEditorChanged();
    void onUI_TextFontSizeList();
    void onReloadQss();
    // Slots of commands that come with their own subsystem; they do nothing yet.
    void onCommandNotYetAvailable();

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    // ---- command half ----
    void createPluginActions();
    void createActions();
    void createMenus();
    void createWidgetsOnToolbar();
    void createToolbars();
    QAction* makeAction(const QString& sKey, const QString& sText, bool bCheckable = false);

    // ---- frame half ----
    void createStatusBar();
    void createCentralWidgets();
    void createDbTabs();
    void createDashboard();
    void createLockScreen();
    void createEventViewer();
    void createSearchResPane();
    void createReminderPane();
    void createSearchForm();
    void positionAuxiliaryPane(QWidget* pPane, double dWidth, double dHeight);
    // Showing one auxiliary pane hides the other two; its action follows it.
    void onAuxiliaryPaneVisibility(QWidget* pPane, const QString& sActionKey, bool bVisible);
    // Tells the reminder pane and deletes every database object (the tabs are gone).
    void forgetDb(_CDbItem* pDb);
    void setActionsLockedOut(bool bLocked);
    void paintColorBar(const QString& sActionKey, QToolButton* pButton, const QColor& clr);
    void createTimers();
    void connectSignalSlots();
    void applyFirstGeometry();
    void setSplitterSizes();
    void deleteAllDbs();
    void onFontFamilyChosen(int nIndex);
    void onFontSizeChosen(int nIndex);

    _CApplication* m_pApp = nullptr;
    QHash<QString, QAction*> m_mActions;
    QList<QAction*> m_vToolBarActions;
    QList<QAction*> m_vDbViewActions;
    QMenu* m_pMenuStylesheet = nullptr;
    QMenu* m_pMenuRelation = nullptr;
    QMenu* m_pMenuRecentDbs = nullptr;
    QLabel* m_pDefStatus = nullptr;
    QLabel* m_pCurContentStatus = nullptr;
    QLabel* m_pAppIdleStatus = nullptr;
    QBtnReminder* m_pBtnReminder = nullptr;
    QReminderPane* m_pReminderPane = nullptr;
    QAdvSearchForm* m_pSearchForm = nullptr;
    QDbSearchResPane* m_pSearchResPane = nullptr;
    QMenuMruDbList* m_pMenuMruDbList = nullptr;
    QToolButton* m_pBtnOpenDb = nullptr;
    // Enabled states of the actions while the lock screen holds them disabled.
    QHash<QAction*, bool> m_mLockedActions;
    QToolButtonTransparent* m_pBtnSearchForm = nullptr;
    QToolButtonTransparent* m_pBtnEventViewer = nullptr;
    QEventLogViewer* m_pEventViewer = nullptr;
    QToolButtonTransparent* m_pBtnSearchResPane = nullptr;
    QToolButtonTransparent* m_pBtnNavPane = nullptr;
    QToolButtonTransparent* m_pBtnRelationPane = nullptr;
    QSystemTrayIcon* m_pTrayIcon = nullptr;
    QComboBoxFontFamily* m_pFontFamilyBox = nullptr;
    QComboBoxFontSize* m_pFontSizeBox = nullptr;
    QToolButton* m_pBtnForeColor = nullptr;
    QToolButton* m_pBtnBackColor = nullptr;
    QLineEditQueryInput* m_pSearchAsYouType = nullptr;
    QToolButtonTransparent* m_pBtnEditorMode = nullptr;
    QLockScreen* m_pLockScreen = nullptr;
    QDashboard* m_pDashboard = nullptr;
    QTabWidgetEx* m_pDbTabs = nullptr;
    QStackedLayout* m_pCentralLayout = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QTimer* m_pTimerUpdateUI = nullptr;
    QTimer* m_pTimerAutoSave = nullptr;
    QTimer* m_pTimerReloadQss = nullptr;
    QList<QToolBar*> m_vToolBars;
    int m_nDbTabOfContextMenu = -1;
    bool m_bInitializing = true;
    bool m_bClosing = false;
    QFileSystemWatcher m_xCaptureWatcher;
};
