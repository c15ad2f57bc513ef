// The program's one main window. Its frame half (here and in QMainWnd*.cpp) builds the
// status bar, the central area (database tabs, dashboard, lock screen), the floating event
// log viewer, the timers and the wiring; it opens databases into tabs, closes them, asks
// before unsaved work is lost and watches the capture folder while tabs are shown. The
// command half (QMainWndActions.cpp, QMainWndMenus.cpp, QMainWndToolbars.cpp) makes the
// actions, menus and tool bars. Each section below names the file that implements it.
#pragma once

#include "dbview/QDbView.h"
#include "editors/EditInterface.h"
#include "search/QDbSearchResPane.h" // the covariant searchResPane()
#include "widgets/QMainWndBase.h"
#include "widgets/QToolBarEx.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <QPair>

#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QActionGroup;
class QMenuNamedColors;
class QToolBarEx;
class QAdvSearchForm;
class QBtnReminder;
class QDbSearchResPane;
class QMenuMruDbList;
class QReminderPane;
struct _CQueryResult;
struct _CQueryResult2;
class _CQueryItem;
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
class _CPluginItem;
class QJSEngine;
class QJSValue;
class QMimeData;

class QMainWnd : public QMainWndBase
{
    Q_OBJECT

    // ---- construction, wiring, timers, tray icon, the window's parts (app/QMainWnd.cpp) ----
public:
    QMainWnd(_CApplication* pApp, QWidget* pParent = nullptr);
    ~QMainWnd() override;

    // The one main window while it lives (the same object as QMainWndBase::s_pMainWnd).
    static QMainWnd* s_pMainWnd;
    // Whether the desktop has a system tray (tests replace it; offscreen has none).
    static std::function<bool()> s_fnTrayAvailable;
    void setBusy(bool bBusy) override;
    void createTrayIcon();
    void initTimerAutoSave();
    void refreshInterface();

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
    // Made on first use: neither pane shows at start.
    QAdvSearchForm* searchForm();
    QEventLogViewer* eventViewer();
    QMenuMruDbList* mruDbList() const { return m_pMenuMruDbList; }
    QMenu* recentDbsMenu() const { return m_pMenuRecentDbs; }
    QSplitter* splitter() const { return m_pSplitter; }
    QLabel* curContentStatus() const { return m_pCurContentStatus; }
    QLabel* appIdleStatus() const { return m_pAppIdleStatus; }
    QToolButtonTransparent* editorModeButton() const { return m_pBtnEditorMode; }
    QSystemTrayIcon* trayIcon() const { return m_pTrayIcon; }
    QStackedLayout* centralLayout() const { return m_pCentralLayout; }
    QAction* action(const QString& sKey) const { return m_mActions.value(sKey); }
    bool isClosing() const { return m_bClosing; }

public slots:
    void onToggleStatusBar();
    // Slots of commands that come with their own subsystem; they do nothing yet.
    void onCommandNotYetAvailable();

private:
    void createStatusBar();
    void createCentralWidgets();
    void createDbTabs();
    void createDashboard();
    void createLockScreen();
    void createEventViewer();
    void createSearchResPane();
    void createReminderPane();
    void createSearchForm();
    // Showing one auxiliary pane hides the other two; its action follows it.
    void onAuxiliaryPaneVisibility(QWidget* pPane, const QString& sActionKey, bool bVisible);
    void createTimers();
    void connectSignalSlots();
    void applyFirstGeometry();
    void setSplitterSizes();
    void onFontFamilyChosen(int nIndex);
    void onFontSizeChosen(int nIndex);

    // ---- databases: tabs, opening, closing, exit, capture folder (app/QMainWndDbs.cpp) ----
public:
    QDbView* dbView(int iPos = -1) const override;
    QDbView* dbView(const QString& sDbPath) const;
    _CDbItem* db(int iPos = -1) const;
    int countOfDbViews() const override;
    int posOfDb() const override;
    int posOfDb(const QString& sDbPath) const override;
    QStringList getMountedDbs() const override;
    int getMountedDbs(std::vector<_CDbItem*>& vOut) const;
    bool closeDb(int nIndex, bool bNoConfirm) override;
    void dbFileMoved(QWidget* pView, const QString& sOldPath) override;
    bool removeDbTab(int nIndex);
    void removeAllDbTabs();
    QDbView* openMountDb(const QString& sPath, bool bReadonly) override;
    QDbView* createDbView(_CDbItem* pDb, const QString& sLastQsfPath, int nNavTab);
    QDbView* reopenMountDb(QDbView* pView, bool bNoConfirm);
    int handleCommandLine();
    void openRecentDbs();
    void autoSelectCentralWidget();
    bool confirmSaveAllDbs();
    bool confirmSaveDb(int nIndex);
    void closeAllDbs() override;
    // After a signal ended the event loop: every modified database is saved and committed
    // as Save changes does (the current document first, the previous version of each
    // document to the recycle bin), then the steps of an accepted close run; no box is
    // shown or waited for, and a commit that fails is logged and leaves its file as it was.
    void closeWithoutQuestions();
    // A view's save (its commitChanges) is under way.
    bool isSaving() const;
    void saveSettings();
    int watchClipnestCacheDir(bool bCreate) override;
    int unwatchClipnestCacheDir();
    QStringList watchedClipnestDirs() const;

public slots:
    void onPostProcessAtStartup();
    void onSampleDb();
    void onExit();
    void onNewDb();
    void onOpenDb();
    void onCommitDb();
    bool onCommitAllDbs();
    // The autosave timer's save of every view with changes (QDbView::autoSaveChanges: a box
    // a view has told is not shown again).
    void autoSaveAllDbs();
    void onCloseDb();
    void onCloseAllDbs();
    void onCloseOtherDbs();
    void onUI_DbTabs();
    void onDbTabDoubleClick(int nIndex);
    void onDbTabChanged(int nIndex);
    void onDbTabContextMenu(int nIndex);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // The quit asked during a save, once no save and no long operation runs any more: the
    // window closes as the user asked it (the questions of a close included).
    void quitAfterSave();
    // The recovery files the last end wrote (QDbView::keepUnsavedTextsForRecovery), told
    // once in a box with their paths.
    void tellRecoveryFiles();
    // Tells the reminder pane and deletes every database object (the tabs are gone).
    void forgetDb(_CDbItem* pDb);
    void deleteAllDbs();
    // The window's part of exiting, whoever asked: timers and tray icon gone, settings
    // and tool-bar layout saved, every tab and database closed, script objects cleaned up.
    void tearDownForExit();
    // After an open whose index misses changes because a save of it failed: asks once
    // whether to update the search index now, and does so on Yes.
    void offerIndexUpdate(QDbView* pView);

    // ---- the window: panes, lock, keys, drops, status, style sheets (app/QMainWndFrame.cpp) ----
public:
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
    void showTemporaryStatus(const QString& sText, int nMilliseconds) override;
    void showCurContentStatus(const QString& sText);
    void repositionAuxiliaryPanes();
    bool isLockScreenVisible() const override;
    bool isDashboardVisible() const;
    bool isWorkspaceVisible() const;
    void lockScreen();
    void reloadQss() override;
    // reloadQss for a change the user made (a theme, the icon colour, the options): it takes
    // effect however soon after the previous reload; the pause between reloads only merges
    // the ones that a single change sets off.
    void reloadQssAfterChange();
    void reloadQssFiles(const QStringList& vFiles);
    // The joined style-sheet text of the files before macro expansion: comments removed,
    // line ends made LF, one "\n" after each non-empty file.
    static QString joinQssFiles(const QStringList& vFiles);
    // The floating panes as scripts show and hide them.
    void showEventLogView(bool bShow) override;
    void showRemindPane(bool bShow) override;
    void showSearchForm(bool bShow) override;

public slots:
    void onToggleReminderPane();
    void onToggleSearchForm();
    void onToggleSearchResPane();
    void onUI_TextFontFamilyValue();
    void onUI_TextFontSizeValue();
    void getRunTimeStatus(QStringList& vStatus) const;
    void onForeColorChanged(const QColor& clr);
    void onBackColorChanged(const QColor& clr);
    void onClearSearchResPane();
    void onShowStatusMsgOnFocus(const QString& sMsg);
    void onLinkHover(const QUrl& xUrl);
    void onLinkLeave();
    void onUnlockScreen();
    void onToggleEventViewer();
    void onToggleNavPane();
    void onSplitterMoved(int nPos, int nIndex);
    void onReloadQss();

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;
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
    void positionAuxiliaryPane(QWidget* pPane, double dWidth, double dHeight);
    void setActionsLockedOut(bool bLocked);
    void paintColorBar(const QString& sActionKey, QToolButton* pButton, const QColor& clr);

    // ---- search results, editor mode, links, reminders, recent list (app/QMainWndViews.cpp) ----
public:
    bool getCurrentSearchResult(_CQueryResult2& xOut) const;
    int getSelectedSearchResults(std::vector<_CQueryResult2>& vOut) const;
    int getSelectedSearchResults(std::vector<_CQueryResult>& vOut, const QString& sDbPath) const;
    int getSearchResults(const _CDbItem* pDb, std::vector<_CQueryResult2>& vOut) const;
    int delistSearchResults(const QString& sDbPath, const QStringList& vQsfPaths) override;
    int getSelectedSearchResultsOfDb(QList<QPair<QString, QString>>& vOut,
                                     const QString& sDbPath) const override;
    int countOfSearchResults(bool bInclDbItems) const;
    int countOfSelectedSearchResults() const override;
    bool searchResPaneHasFocus() const override;
    bool isSearchResPaneVisible() const override;
    // The editor-mode button's text for the current view's editor (empty without one).
    QString editorModeText() const;
    // The same text for an editor of that kind (1 HTML, 2 rich text, 3 plain text) showing
    // sDocFile; an empty document with bHasFolder is an item shown as an image gallery.
    static QString editorModeTextOf(int nKind, const QString& sDocFile, bool bHasFolder, bool bReadonly);

public slots:
    void onClearMru();
    void onUI_ClearMru();
    void onPrepareMenuDbMru();
    void onOpenMru();
    void onAbout();
    void onReminderOpenInfoItem(const QString& sDbPath, const QString& sQsfPath);
    void onReminderRefresh();
    void onDbViewAction();
    void onOpenSearchResultEntry(const _CQueryResult2& xResult);
    void onOpenHyperlinkCrossDb(const QString& sDbPath, const QString& sLink);
    void onDocOpenedInplace(bool bDone);
    void onOpenMruFromDashboard(const QString& sPath);
    void onDetectReminder(const std::vector<_CAlarmEntry>& vEntries);
    void onContentEditorChanged();
    void onUI_TextFontSizeList();

    // ---- search entry and the results protocol of scripts (app/QMainWndSearch.cpp) ----
public:
    void showResultsPane(bool bVisible, bool bClear) override;
    // Runs a query without questions: iDb a tab index (beyond the last: the current tab),
    // -1 the current view, -2 every view, other negatives none. With bListOut the results
    // go to the results pane, else they are appended to vOut. True when a target ran.
    bool runQuery(int iDb, const _CQueryItem& xQuery, std::vector<_CQueryResult2>& vOut, bool bListOut);
    // Scripts filling the results pane: a row for an open database (false when it is not
    // open or the row is listed already), showing, and the update bracket.
    bool appendToResults(const QString& sDbPath, const QString& sQsfPath, const QString& sEntryName) const;
    bool beginUpdateResultsList(const QString& sTitle, bool bClear);
    int endUpdateResultsList(const QString& sPhrase, bool bAddToHistory);

public slots:
    void onTriggerSearchAsType(const QString& sFindStr);
    void onSearchAsYouType();
    void onAdvancedSearch(const _CQueryItem& xQI);
    void onDragDropSearch(qint64 nID, const QString& sDbFile);
    void onSearchResPaneVisibilityChanged(bool bVisible);

    // ---- plug-in actions, runs, paste and capture (app/QMainWndPlugins.cpp) ----
public:
    bool runPluginScriptCode(QJSEngine& xEngine, const QString& sCode, const QJSValue& xArg, bool bQuiet,
                             const _CPluginItem* pItem);
    bool runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& xArg,
                             bool bQuiet) override;
    bool runPluginScriptByID(const QString& sID, const QJSValue& xArg, bool bQuiet) override;
    bool pasteMimeData(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData) override;
    // On a fresh engine with an undefined argument (so without the paste settings).
    bool pasteMimeData(const QMimeData* pData);
    QString curInfoItemOfView(int iPos = -1) const override;
    // A real folder of this user's that neither group nor others may write to.
    static bool isPrivateFolder(const QString& sDir);
    // Whether the capture folder holds a message file or a ready marker not yet taken.
    static bool hasWaitingCaptures(const QString& sDir);
    // Capture folders whose change waits for its plug-in run.
    QStringList pendingCaptures() const { return m_vPendingCaptures; }
    // How often a due capture run found the window busy, locked or in another plug-in run
    // and was put off to a retry.
    int putOffCaptureRuns() const { return m_nCaptureRunsPutOff; }

public slots:
    void onClipnestRequest(const QString& sDir);
    void onEvaluatePluginScript();
    void onUI_UpdateStateForPlugins();

private:
    void createPluginActions();
    void releasePluginActions();
    void runPendingCaptures();

    // ---- commands: the action table (app/QMainWndActions.cpp) ----
public:
    // The eighteen tool-bar bands: band name and display name, in table order.
    static const QVector<QPair<QString, QString>>& toolbarBands();
    // The bands a fresh start shows, in order.
    static constexpr const char* kDefaultToolBars = "database|history|pane|edit|font|color|format|find";
    // Makes an action by key (text, shortcut and icon by key); the id overload keeps the id
    // as data and lists the action among the command actions unless the id is -1.
    QAction* createAction(int nID, const QString& sKey, const QString& sDefText, bool bCheckable = false);
    QAction* createAction(const QString& sKey, const QString& sDefText, bool bCheckable = false);
    const QList<QAction*>& dbViewActions() const { return m_vDbViewActions; }
    const QList<QAction*>& toolBarActions() const { return m_vToolBarActions; }
    const QList<QAction*>& langActions() const { return m_vLangActions; }
    QMenu* editorMenu() const { return m_pMenuEditor; }

public slots:
    void onThreadHowToUse();
    void onThreadSearchFor();

private:
    void createActions();
    QAction* makeAction(const QString& sKey, const QString& sText, bool bCheckable = false);
    void createLanguageActions();
    void connectCommandSlots();

    // ---- commands: the menu bar, themes and icon colours (app/QMainWndMenus.cpp) ----
public:
    QMenu* menuByKey(const QString& sTitleKey) const { return m_mMenus.value(sTitleKey); }
    // Recolours the SVG icons of the current theme; the number of icons recoloured.
    int changeColorForSvgIcons();

public slots:
    void onPrepareMenuThemes();

private:
    void createMenus();
    QMenu* createMenu(const QString& sTitleKey, const QString& sDefTitle, QMenu* pParent);
    void createMenuCapture(QMenu* pHost);
    void createMenuShare(QMenu* pHost);
    void createMenuSearch(QMenu* pHost);
    void createMenuInsert(QMenu* pHost);
    void createMenuTable(QMenu* pHost);
    void createMenuAttachments(QMenu* pHost);
    void createMenuParagraph(QMenu* pHost);
    void createMenuStylesheet(QMenu* pHost);
    void createMenuBookmarks(QMenu* pHost);
    void createMenuHistory(QMenu* pHost);
    void addActions(QMenu* pMenu, std::initializer_list<const char*> vKeys);
    void applyTheme(const QString& sTheme, const QString& sThemeFile);
    void onIconColorPicked(const QColor& clr);

    // ---- commands: menus refilled before they show (app/QMainWndMenusDemand.cpp) ----
public:
    // The current tab's view; null while another page (or none) is current.
    QDbView* currentDbView() const;

public slots:
    void onPrepareMenuNewAttachment();
    void onPrepareMenuHistory();
    void onPrepareMenuSearch();
    void onPrepareMenuGoBack();
    void onPrepareMenuGoForward();
    void onPrepareMenuBookmarks1();
    void onPrepareMenuSyntaxHighlight();
    void onPrepareMenuExpandToLevel();
    void onSyntaxHighlight();
    // Fills the expand-to-level and stylesheet menus ahead of time, so that shortcuts on
    // their entries work before they are first opened (3 s after start-up).
    void activateDynamicPopupActions();

private:
    void connectDemandMenus();

    // ---- commands: tool bars and their widgets (app/QMainWndToolbars.cpp) ----
public:
    QToolBarEx* createToolbar(const QString& sName, bool bTracked);
    QString getLayoutOfToolbars() const;
    const QList<QToolBarEx*>& toolBars() const { return m_vToolBars; }
    QToolBarEx* getToolbar(const QString& sName) const;
    void layoutToolbars();
    QLineEditQueryInput* searchInput() const { return m_pSearchAsYouType; }
    QComboBoxFontFamily* fontFamilyBox() const { return m_pFontFamilyBox; }
    QComboBoxFontSize* fontSizeBox() const { return m_pFontSizeBox; }
    QToolButton* openDbButton() const { return m_pBtnOpenDb; }

public slots:
    void onShowAllToolBars();
    void onShowNoneToolBars();
    void onShowDefToolbars();
    void onToggleToolBar();

private:
    void createWidgetsOnToolbar();
    void createToolbars();

    // ---- commands: state refresh (app/QMainWndUiState.cpp) ----
public:
    // Sets the idle label when its text differs.
    void showAppIdleStatus(const QString& sText);
    // The window's application title: product, edition and version words.
    static QString appTitle();
    // The save commands' states, brought up to date between the ticks as well (see
    // installCommitStateOnInput).
    void onUI_CommitCommands();

private:
    // From now on every key and mouse press the application receives brings the save
    // commands' states up to date before it reaches a shortcut, a menu or a button.
    static void installCommitStateOnInput();

public slots:
    void onUI_UpdateState();
    void onUI_UpdateStateForDbView();
    void onUI_UpdateStateForMainWnd();
    void onUI_MainWnd();
    void onUI_FindPhraseLineEdit();
    void onEditSelectionChanged();
    void onUI_NewDb();
    void onUI_OpenDb();
    void onUI_CommitDb();
    void onUI_CommitAllDbs();
    void onUI_CloseDb();
    void onUI_CloseAllDbs();
    void onUI_CloseOtherDbs();
    void onUI_BtnEditor();
    void onUI_SearchAsType();
    void onUI_AdvSearchForm();
    void onUI_TextFontFamilyState();
    void onUI_TextFontSizeState();
    void onUI_TextForeColor();
    void onUI_TextBackColor();
    void onUI_DefineStylesheet();
    void onUI_ManageStylesheet();
    void onUI_StylesheetItems();
    void onUI_ManagePlugins();
    void onUI_FullScreen();
    void onUI_ToggleSearchResPane();
    void onUI_ToggleStatusBar();
    void onUI_ShowAllToolBars();
    void onUI_ShowNoneToolBars();
    void onUI_ShowDefToolBars();
    void onUI_ToggleToolBar();
    void onUI_DbTabNext();
    void onUI_Options();
    void onUI_ToggleNavPane();
    void onUI_ToggleNavPaneTabs();
    void onUI_ToggleNavPaneToolBar();
    void onUI_ShowTabOutline();
    void onUI_ShowTabLabel();
    void onUI_ShowTabThread();
    void onUI_ShowTabCalendar();
    void onUI_ShowTabSearch();
    void onUI_ShowTabOverview();
    void onUI_ToggleRelationPane();
    void onUI_ToggleRelationPaneToolBar();
    void onUI_ShowRelationPane();
    void onUI_HideRelationPane();
    void onUI_ShowRelationPaneAuto();
    void onUI_ShowIndirectLinks();
    void onUI_DefLang();
    void onUI_ChangeUiLanguage();
    void onUI_ClearSearchResPane();
    void onUI_ToggleReminderPane();
    void onUI_ToggleSearchForm();

private:
    // Rule E: text formatting allowed; rule S: named text styles allowed.
    bool isTextFormattingAllowed() const;
    bool isTextStyleAllowed() const;
    // A style entry: rule S, and a selection when the editor rather than the outline has the focus.
    bool isStyleEntryAllowed() const;
    // Sets the enabled state of an action by key (null actions skipped).
    void setActionEnabled(const char* pszKey, bool bEnabled);
    void setActionChecked(const char* pszKey, bool bChecked);
    // Layout toggles of every view.
    void forEachView(const std::function<void(QDbView*)>& fn) const;

    // ---- commands: view, colour, language, help pages (app/QMainWndViewCmds.cpp) ----
public:
    // The web pages of the Help menu: "<base>/<topic>" on the program's website.
    static const char* const s_pszWebBase;
    static QUrl webPageUrl(const QString& sPage);
    void visitWebsite(const QString& sPage);

public slots:
    void onFullScreen();
    void onDbTabNext();
    void onPrepareMenuDbList();
    void onOpenDbTab();
    void onPrepareMenuItemLinking();
    void onToggleNavPaneTabs();
    void onToggleNavPaneToolBar();
    void onToggleRelationPaneToolBar();
    void onShowTabOutline();
    void onShowTabLabel();
    void onShowTabThread();
    void onShowTabCalendar();
    void onShowTabSearch();
    void onShowTabOverview();
    void onToggleRelationPane();
    void onShowRelationPane();
    void onHideRelationPane();
    void onShowRelationPaneAuto();
    void onShowIndirectLinks();
    void onDefLang();
    void onChangeUiLanguage();
    void onViewWebPage();
    void onSetForeColor();
    void onSetBackColor();
    void onApplyForeColor(const QColor& clr);
    void onApplyBackColor(const QColor& clr);
    void onChooseForeColor();
    void onChooseBackColor();

    // ---- commands: named text styles (app/QMainWndStyles.cpp) ----
public:
    // Appends the named-style entries to the menu; the number added.
    int prepareMenuStylesheetEntries(QMenu* pMenu);

public slots:
    void onPrepareMenuStylesheet1();
    void onApplyStylesheet();
    void onDefineStylesheet();
    void onManageStylesheet();
    void onUpdateMenusStylesheet();

    // ---- commands: options and plug-in manager (app/QMainWndOptionsCmds.cpp) ----
public:
    // The settings compared before and after the options dialog.
    struct _COptionsBefore
    {
        int nAutoSave = 0;
        QString sTheme, sSvgColor, sCharset;
    };
    static _COptionsBefore optionsBefore();
    // What the window re-applies after an accepted options dialog; asks about a restart
    // when vRelaunchItems (captions of restart-only changes) is not empty.
    void afterOptions(const _COptionsBefore& xBefore, const QStringList& vRelaunchItems);

public slots:
    void onOptions();
    void onManagePlugins();

    // ---- context menus (app/QMainWndContextMenus.cpp) ----
public:
    // What an editor menu depends on: the editor kind, Markdown, and the request's flags.
    struct _CEditorKind
    {
        bool bHtml = false, bRich = false, bPlain = false, bMarkdown = false;
        bool bReadonly = false, bImage = false, bTable = false, bLink = false;
    };
    // Fill a context menu; pCategories (when given) receives the plug-in categories asked.
    // Panes: "outline", "labels", "threads", "calendar", "searches", "overview",
    // "tagresults", "searchresults".
    void fillPaneContextMenu(QMenu* pMenu, const QString& sPane, QStringList* pCategories);
    void fillRelationContextMenu(QMenu* pMenu, int nItemType, QStringList* pCategories);
    void fillEditContextMenu(QMenu* pMenu, const _CEditorKind& xKind, QStringList* pCategories);
    int dbTabOfContextMenu() const { return m_nDbTabOfContextMenu; }

public slots:
    void onToolbarContextMenu();
    void onPrepareMenuEditor();
    void onInfoItemContextMenu();
    void onLabelItemContextMenu();
    void onThreadItemContextMenu();
    void onCalendarContextMenu();
    void onSavedSearchContextMenu();
    void onOverviewContextMenu();
    void onTagResultsContextMenu();
    void onSearchResContextMenu();
    void onRelationListContextMenu(int nItemType);
    void onEditContextMenu(const QPoint& pt, const _CContextMenuData& xData);

private:
    void onPaneContextMenu(const QString& sPane);
    // Entries: an action key, "" a separator, "@key" a main-menu sub-menu, "+category" plug-ins.
    void addEntries(QMenu* pMenu, std::initializer_list<const char*> vEntries, QStringList* pCategories);
    void addPluginCategory(QMenu* pMenu, const QString& sCategory, QStringList* pCategories);

    // ---- members: the frame half's made by app/QMainWnd.cpp, the actions, menus and tool-bar
    // widgets by app/QMainWndActions.cpp, app/QMainWndMenus.cpp and app/QMainWndToolbars.cpp ----
private:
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
    QPointer<QWidget> m_pFocusBeforeMenuKey; // where F10 took the focus from into the menus
    bool m_bFindByKey = false;               // the Find command came by its key
    bool m_bQuitAfterSave = false;           // a quit asked during a save, carried out at its end
    bool m_bRemindersUnseen = false;         // listed behind the lock screen, not shown yet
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
    QList<QToolBarEx*> m_vToolBars; // tracked tool bars, in creation order
    int m_nDbTabOfContextMenu = -1;
    bool m_bInitializing = true;
    bool m_bClosing = false;
    QFileSystemWatcher m_xCaptureWatcher;
    // Plug-in runs and capture (app/QMainWndPlugins.cpp).
    QStringList m_vPendingCaptures;
    // What each capture folder held when its last run ended (captureFolderState), by folder.
    QHash<QString, QByteArray> m_mCaptureFolderAfterRun;
    QTimer* m_pTimerCapture = nullptr;
    bool m_bCapturing = false;
    int m_nCaptureRunsPutOff = 0;
    // The command half's.
    QList<QAction*> m_vLangActions;
    QActionGroup* m_pLangGroup = nullptr;
    QMenu* m_pMenuEditor = nullptr;
    QHash<QString, QMenu*> m_mMenus; // by title key
    QMenu* m_pMenuThemes = nullptr;
    QMenuNamedColors* m_pMenuIconColors = nullptr;
    QMenu* m_pMenuItemLinking = nullptr;
    QMenu* m_pMenuNewAttachment = nullptr;
    QMenu* m_pMenuBookmarks = nullptr;
    QMenu* m_pMenuHistory = nullptr;
    QMenu* m_pMenuGoBack = nullptr;
    QMenu* m_pMenuGoForward = nullptr;
    QMenu* m_pMenuDatabases = nullptr;
    QActionGroup* m_pDbListGroup = nullptr;
    QList<QPointer<QAction>> m_vStylesheetActions;
    QToolButtonTransparent* m_pBtnGoBack = nullptr;
    QToolButtonTransparent* m_pBtnGoForward = nullptr;
    QToolButtonTransparent* m_pBtnRelation = nullptr;
    QToolButtonTransparent* m_pBtnNewAttachment = nullptr;
    QToolButtonTransparent* m_pBtnStylesheet = nullptr;
    QToolButtonTransparent* m_pBtnBookmarks = nullptr;
    QMenuNamedColors* m_pMenuForeColor = nullptr;
    QMenuNamedColors* m_pMenuBackColor = nullptr;
};
