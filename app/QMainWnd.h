// The program's one main window. Its frame half (here and in QMainWnd*.cpp) builds the
// status bar, the central area (database tabs, dashboard, lock screen), the floating event
// log viewer, the timers and the wiring; it opens databases into tabs, closes them, asks
// before unsaved work is lost and watches the capture folder while tabs are shown. The
// command half (QMainWndCommands.cpp) makes the actions, menus and tool bars.
#pragma once

#include "dbview/QDbView.h"
#include "widgets/QMainWndBase.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

class QAction;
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
    int countOfDbViews() const;
    int posOfDb() const;
    int posOfDb(const QString& sDbPath) const override;
    QStringList getMountedDbs() const override;
    int getMountedDbs(std::vector<_CDbItem*>& vOut) const;
    bool closeDb(int nIndex, bool bNoConfirm);
    bool removeDbTab(int nIndex);
    void removeAllDbTabs();

    // ---- opening ----
    QDbView* openMountDb(const QString& sPath, bool bReadonly);
    QDbView* createDbView(_CDbItem* pDb, const QString& sLastQsfPath, int nNavTab);
    QDbView* reopenMountDb(QDbView* pView, bool bNoConfirm);
    int handleCommandLine();
    void openRecentDbs();
    void autoSelectCentralWidget();

    // ---- saving and closing ----
    bool confirmSaveAllDbs();
    bool confirmSaveDb(int nIndex);
    void closeAllDbs();
    // After a signal ended the event loop: the steps of an accepted close without any
    // question (nothing is committed).
    void closeWithoutQuestions();
    void saveSettings();

    // ---- capture folder ----
    int watchClipnestCacheDir(bool bCreate);
    int unwatchClipnestCacheDir();
    QStringList watchedClipnestDirs() const;

    // ---- frame ----
    void setBusy(bool bBusy);
    void showTemporaryStatus(const QString& sText, int nMilliseconds) override;
    void showCurContentStatus(const QString& sText);
    void repositionAuxiliaryPanes();
    bool isLockScreenVisible() const override;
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
    QToolButtonTransparent* m_pBtnReminder = nullptr;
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
