// The view of one open database: the navigation panes in a tab widget, the tag-result
// list, the content editors with their find panels and the relation pane, in one
// horizontal splitter; it opens, loads, saves and commits the documents of that database.
// Each section below names the file that implements it; what the panes and editors report
// is answered by the view's _CDbViewEvents (dbview/DbViewEvents_p.h).
#pragma once

#include "core/FileIdentity.h"
#include "core/QueryItem.h"
#include "editors/EditInterface.h"
#include "editors/FindOptions.h"
#include "model/AlarmEntry.h"
#include "panes/CalendarPeriod.h"
#include "widgets/CalendarItem.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QPointer>
#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QMimeData;
class QMsgBox;
class QPrinter;
class QTimer;
class QToolBar;
class QTreeWidgetItem;
class QDbOutlineView;
class QDbLabelView;
class QDbThreadsView;
class QDbCalendarView;
class QDbSavedSearchesList;
class QDbOverviewList;
class QDbRelationList;
class QDbTagResList;
class QHtmlEditQwk;
class QRichTextEditEx;
class QPlainTextEditEx;
class QPanelFindReplace;
class QTabWidgetEx;
class _CDbItem;
class _CDbViewEvents;
class _CEditInterface;
class _CMruDbEntry;
class _CTextStyle;
using _TIconID = qint64;

Q_DECLARE_METATYPE(std::vector<_CAlarmEntry>)

// Panes the view does not build yet stay null; every operation skips a null pane. The
// database (m_pDb) is owned by the open-database list and outlives the view.
class QDbView : public QSplitter
{
    Q_OBJECT
    // The handlers of what the panes and editors report work on the members below.
    friend class _CDbViewEvents;

    // ---- frame: widget tree, wiring, timers, small frame operations (dbview/QDbView.cpp) ----
public:
    // The caption key and default of a navigation tab (0-5), with or without tab icons,
    // and the icon key; empty strings for another number.
    struct _CNavTabInfo
    {
        QString sIconKey;
        QString sCaptionKey;
        QString sDefault;
    };
    static _CNavTabInfo navTabInfo(int nTab, bool bWithIcons);

    QDbView(QWidget* pParent, _CDbItem* pDb, int nNavTab);
    // nSizingWidth: the width the first pane sizes are computed for, where the parent is not
    // yet as wide as the view will be (the form above takes the parent's width).
    QDbView(QWidget* pParent, _CDbItem* pDb, int nNavTab, int nSizingWidth);
    ~QDbView() override;
    QString dbFile() const;
    _CDbItem* db() const { return m_pDb; }
    // The storage reports read-only, else the view's lock.
    bool isReadonly() const;
    void loadItemsInitially();
    void refreshInterface();
    void detectReminder();
    void refreshThreadView();
    void refreshTagResList();
    void cleanUpExternalOpens();
    void prepareToClose() {}

    QDbOutlineView* outlineView() const { return m_pOutlineView; }
    QDbLabelView* labelView() const { return m_pLabelView; }
    QDbThreadsView* threadsView() const { return m_pThreadsView; }
    QDbCalendarView* calendarView() const { return m_pCalendarView; }
    QHtmlEditQwk* htmlEdit() const { return m_pHtmlEdit; }
    QDbSavedSearchesList* savedSearchesList() const { return m_pSavedSearchesList; }
    QDbOverviewList* overviewList() const { return m_pOverviewList; }
    QDbRelationList* relationList() const { return m_pRelationList; }
    QDbTagResList* tagResList() const { return m_pTagResList; }
    QRichTextEditEx* richEdit() const { return m_pRichEdit; }
    QPlainTextEditEx* plainEdit() const { return m_pPlainEdit; }
    QPanelFindReplace* textFindPanel() const { return m_pTextFindPanel; }
    QPanelFindReplace* navFindPanel() const { return m_pNavFindPanel; }
    QTabWidgetEx* navTabs() const { return m_pNavTabs; }
    QWidget* navArea() const { return m_pNavArea; }
    QWidget* tagResArea() const { return m_pTagResArea; }
    QWidget* relationPane() const { return m_pRelationPane; }
    QSplitter* contentSplitter() const;
    // The handlers of the pane and editor events (dbview/DbViewEvents_p.h), for the view's
    // own files and tests.
    _CDbViewEvents* events() const { return m_pEvents.get(); }

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;

protected slots:
    void onLinkHover(const QUrl& xUrl) { emit linkHover(xUrl); }
    void onLinkLeave() { emit linkLeave(); }
    void onStatusMsgChanged(const QString& sMsg) { emit statusMsgChanged(sMsg); }
    void onReminder();

private:
    // The connections of the panes' signals (made once by the constructor).
    void connectPaneEvents();
    // The connections of the find panels and the editor events (called by the constructor).
    void connectCommandSignals();
    QWidget* paneOfTab(int nTab) const;
    // Runs fn after nMs on the event loop, bound to pContext, only while the main window
    // still has this database open.
    void afterDelayIfOpen(QObject* pContext, int nMs, std::function<void()> fn) const;

    // ---- visibility, focus, counts, current items, requests (dbview/QDbViewState.cpp) ----
public:
    void showNavigationPane(bool bShow);
    void showNavigationPaneTabs(bool bShow);
    void showNavFindPanel(bool bShow);
    void showTextFindPanel(bool bShow);
    void showRelationPane(bool bShow);
    void showRelationPaneToolBar(bool bShow);
    void showTagResultsList(bool bShow);
    void showAttachmentsPane(bool) { showRelationPane(true); }
    void showItemLinksPane(bool) { showRelationPane(true); }
    void showSymLinksPane(bool) { showRelationPane(true); }
    void showCategoriesPane(bool) { showRelationPane(true); }
    void showContentHeader(bool) {}
    void showRelationPaneTabs(bool) {}
    bool isContentHeaderVisible() const { return false; }
    bool isNavigationPaneVisible() const;
    bool isNavigationPaneTabsVisible() const;
    bool isNavigationPaneToolBarVisible() const;
    bool isRelationPaneVisible() const;
    bool isRelationPaneToolBarVisible() const;
    bool isNavFindPanelVisible() const;
    bool isTextFindPanelVisible() const;
    bool isHtmlEditorVisible() const;
    bool isRichEditorVisible() const;
    bool isPlainEditorVisible() const;
    bool isTagResListVisible() const;

    void showOutlinePane() { selectNavigationTab(0); }
    void showLabelPane() { selectNavigationTab(1); }
    void showThreadPane() { selectNavigationTab(2); }
    void showCalendarPane() { selectNavigationTab(3); }
    void showSavedSearchesPane() { selectNavigationTab(4); }
    void showOverviewPane() { selectNavigationTab(5); }
    int curNavTab() const;
    bool isOutlinePaneVisible() const { return curNavTab() == 0; }
    bool isLabelPaneVisible() const { return curNavTab() == 1; }
    bool isThreadPaneVisible() const { return curNavTab() == 2; }
    bool isCalendarPaneVisible() const { return curNavTab() == 3; }
    bool isSavedSearchesPaneVisible() const { return curNavTab() == 4; }
    bool isOverviewPaneVisible() const { return curNavTab() == 5; }

    bool outlinePaneHasFocus() const;
    bool labelPaneHasFocus() const;
    bool threadPaneHasFocus() const;
    bool calendarViewHasFocus() const;
    bool overviewListHasFocus() const;
    bool savedSearchesListHasFocus() const;
    bool tagResListHasFocus() const;
    bool relationPaneHasFocus() const;
    bool htmlEditHasFocus() const;
    bool richEditHasFocus() const;
    bool plainEditHasFocus() const;
    QString getFocusPane() const;

    int countOfSelectedInfoItems() const;
    int countOfSelectedSearches() const;
    int countOfSelectedAttachments() const;
    int countOfSelectedItemLinks() const;
    int countOfSelectedSymLinks() const;
    int countOfSelectedCategories() const;
    int countOfSelectedRelationItems() const;
    int countOfSelectedOverviewItems() const;
    int countOfSelectedTagResults() const;
    QString curRelatedInfoItem() const;
    QString curTagResult() const;
    int getSelectedTagResults(QStringList& vPaths) const;
    int getSelectedAttachments(QStringList& vList, bool bFullPath) const;
    int getSelectedItemLinks(QStringList& v) const;
    int getSelectedSymbolicLinks(QStringList& v) const;
    int getSelectedLabels(QStringList& v) const;
    int getSelectedLabeledItems(QStringList& v) const;
    int getSelectedThreads(QStringList& v) const;
    int getSelectedThreadedItems(QStringList& v) const;
    int getSelectedOverviewItems(QStringList& v) const;
    bool hasCurTagResult() const;
    bool reloadOverview();
    void htmlEditDragDropEnabled(bool bEnable);
    QString curDocFile() const;
    int getSelectedInfoItems(QStringList& vPaths) const;
    bool hasCurInfoItem() const;
    int countOfSelectedCalendarDays() const;
    int countOfSelectedCalendarMonths() const;
    QString curLabelItem() const;
    QString curThreadItem() const;
    QDate curCalendarDate() const;
    bool hasCurLabelItem() const;
    bool setCurLabelItem(const QString& sLabelPath, bool bShowTab);
    bool setCurThreadItem(const QString& sThread, bool bShowTab);
    bool reloadLabelTree();
    bool reloadCalendar();
    bool canGoBack() const;
    bool canGoForward() const;
    int getWatchListLength() const;
    void refreshInfoItems(const QStringList& vPaths);
    bool reloadChildInfoItems(const QString& sPath);
    void expandBranch(const QString& sPath, bool bExpand, bool bRecursive);
    void tabStopWidthChanged();
    void onUI_DbView();
    void updateRelationHintInfo() {}

private:
    // The items a link, label or calendar command works on and the name of the pane they
    // came from ("N/A" when none); nOrder picks the command's order of panes.
    enum _TFocusOrder { FocusLink, FocusLabel, FocusCalendar };
    QStringList itemsOfFocus(_TFocusOrder nOrder, QString& sFocusName) const;
    // The items the calendar unlink and reminder commands work on.
    QStringList itemsForCalendarCommand() const;
    QStringList selectedOutlineItems() const;
    QString relationListItem() const;

    // ---- navigation tabs, pane tool bars, splitter layouts (dbview/QDbViewLayout.cpp) ----
public:
    void selectNavigationTab(int nTab) const;
    void setToolbarForOutlineView(QToolBar* pBar) { setNavToolBar(0, pBar); }
    void setToolbarForLabelView(QToolBar* pBar) { setNavToolBar(1, pBar); }
    void setToolbarForThreadView(QToolBar* pBar) { setNavToolBar(2, pBar); }
    void setToolbarForCalendar(QToolBar* pBar) { setNavToolBar(3, pBar); }
    void setToolbarForSavedSearches(QToolBar* pBar) { setNavToolBar(4, pBar); }
    void setToolbarForOverview(QToolBar* pBar) { setNavToolBar(5, pBar); }
    void setToolbarForRelationPane(QToolBar* pBar);
    void showNavigationPaneToolBar(int nTab, bool bShow) const;
    const QList<int>& sizesOneList() const { return m_vSizesOneList; }
    const QList<int>& sizesTwoLists() const { return m_vSizesTwoLists; }
    const QList<int>& movedSizesOneList() const { return m_vMovedSizesOneList; }
    const QList<int>& movedSizesTwoLists() const { return m_vMovedSizesTwoLists; }
    // The initial sizes of both layouts from a recent-database entry and the parent's width.
    static void initialSizes(const _CMruDbEntry& xEntry, int nWidth, QList<int>& vOneList,
                             QList<int>& vTwoLists);

protected slots:
    void onSwitchNavTabs(int nTab);
    void onSwitchQueryTabs(int);
    void onSwitchRelaTabs(int) {}
    void onSplitterMoved(int nPos, int nIndex);

private:
    void setNavToolBar(int nTab, QToolBar* pBar);

    // ---- opening an item, loading documents, new content (dbview/QDbViewOpen.cpp) ----
public:
    bool openInfoItemSmart(const QString& sQsfPath);
    bool setCurInfoItem(const QString& sQsfPath, const QString& sQsfFn, bool bShowOutline);
    void selectItemInitially(const QString& sQsfPath);
    void refreshDocView(const QString& sQsfPath);
    QString curInfoItem() const;
    QString curDocPath() const;
    QString curDocName() const;
    void refreshRelationPane(const QString& sQsfPath);
    bool isRelationPaneEmpty() const;
    bool openQsfFileInplace(const QString& sQsfFn, int nKind, const QString& sAnchor);
    bool openQsfFileWithHtmlEditor(const QString& sQsfFn, const QString& sAnchor);
    bool openQsfFileWithRichEditor(const QString& sQsfFn, const QString& sAnchor);
    bool openQsfFileWithPlainEditor(const QString& sQsfFn, const QString& sAnchor);
    // Who asks for a stored file to go to the program the system chooses for it: a link or a
    // bookmark of a stored document (asked first: the database may be someone else's), or
    // the user's own choice of the file in the attachment list.
    enum class _TOutsideOpen { FromLink, UsersChoice };
    bool openQsfFileAuto(const QString& sQsfFn, const QString& sAnchor,
                         _TOutsideOpen eBy = _TOutsideOpen::FromLink);
    bool selectContentEditor(int nKind);
    QString curContentTitle() const;
    // The editor kind openQsfFileInplace chooses for a file when asked for kind 0.
    int editorKindOf(const QString& sQsfFn) const;
    bool openDefNote(const QString& sQsfPath);
    bool prepareForNewItemContent(const QString& sQsfPath, const QString& sFormat);
    bool openImageGallery(const QString& sQsfPath, bool bImagesOnly);
    // Opens a stored file with the program the system chooses (p.OpenExternally): a
    // shortcut's target only after confirmOutsideOpen, any other file asked for by a link
    // only after confirmStoredFileOpen.
    bool openQsfFileExternally(const QString& sQsfFn, _TOutsideOpen eBy = _TOutsideOpen::FromLink);
    // The one-shot request of the next open (consumed by openInfoItemSmart).
    QString m_sFileToOpen;
    QString m_sAnchorToJump;

protected slots:
    void onOpenInfoItem(const QString& sCurrentPath, const QString& sPreviousPath);

private:
    // Whether a document the editor may edit opens for editing (the HTML editor counts
    // only the HTML default note as the default note).
    bool editableByDefault(const QString& sQsfFn, bool bHtmlEditor) const;
    // The common end of the loaders: mode, binding, unmodified, editor switch.
    void finishLoad(_CEditInterface* p, const QString& sQsfFn, bool bReadonly, int nKind);

    // ---- current editor, status line, scroll memory, highlighting (dbview/QDbViewStatus.cpp) ----
public:
    // One remembered scroll position of a document in one editor kind.
    struct _CScrollPos
    {
        QString sQsfFn;
        int nEditor = 0;
        qlonglong nH = 0;
        qlonglong nV = 0;
    };
    _CEditInterface* curContentEditor() const;
    void clearContentEditors(bool bAll);
    void setFormatBrushCursor();
    void unsetFormatBrushCursor();
    void saveScrollBarValue();
    QPair<qlonglong, qlonglong> scrollBarValueOf(const QString& sQsfFn, int nEditor) const;
    const std::vector<_CScrollPos>& scrollPositions() const { return m_vScrollPositions; }
    void showContentEditorStatsMsg();
    // The text showContentEditorStatsMsg sends.
    QString contentEditorStatsMsg() const;
    bool updateThreadList();
    void highlightMatchOccurrences(const QString& sPhrase, const _CFindOptions& xOpts, bool bAllViews);
    void clearMacthOccurrences(bool bAllViews);
    void updateContentFacilities();

protected slots:
    void onEditModeChanged();
    void onEditorSelectionChanged();
    void onEditorContentsChanged();
    void onHtmlEditModifiedChanged();
    void onHtmlEditLoadFinished();
    void onEditorFocusIn();
    void onEditorFocusOut();

private:
    _CEditInterface* editorOf(int nKind) const;
    void clearAllEditors();
    void setAllEditorsClean();
    bool isMainText(const QString& sFolder, const QString& sName) const;

    // ---- saving, committing (dbview/QDbViewSave.cpp) ----
public:
    bool saveCurrentChanges();
    QString defaultTextEncoding() const { return QString(); }
    void setDefaultTextEncoding(const QString& sEncoding);
    bool isDirty() const;
    // Before anything is written: true while the database file is the one opened and holds
    // what was last committed. Otherwise the user is told once, in one box, and for a file
    // replaced under the program, or found damaged while it had changes, may save the
    // database under another name (the database then goes on from there: true); one written
    // over in place may keep the open document's text in a file of its own (false: the
    // database still cannot be saved); false when nothing may be saved.
    bool ensureDbFileIntact();
    bool commitChanges();
    // A save (commitChanges) is under way: one whose index update lets events run.
    bool isSaving() const { return m_nSaving > 0; }
    // The save the autosave timer makes: as commitChanges, except that a box this view has
    // told already (the damage found, the file replaced or written over) is not shown again;
    // the changes then stay as they are, for the user's own save or a copy. False when
    // nothing was saved.
    bool autoSaveChanges();
    // The database's file cannot take its changes any more (a read found a folder table
    // that cannot be read, or damage of the container, while the database was writable);
    // they are kept for a copy, which the save offers when the copy can take them.
    bool keepsChangesForACopy() const;
    // The file was written over in place by another program: the box tells so and, when the
    // open document has unsaved text, offers to save that text in a file of its own.
    void offerDocumentTextOfChangedFile();
    // At an end nobody answers (a signal), after the closing save: the text of every open
    // document whose changes are still unsaved (the database could not take them) goes into
    // a recovery file of its own beside the database, or in sOtherFolder when no new file
    // can be made there; created new, never through a link, open to whom the database file
    // is. Logged; the paths written.
    QStringList keepUnsavedTextsForRecovery(const QString& sOtherFolder);
    // There are changes a save would take: the view is dirty and writable, or it keeps its
    // changes for a copy (the save then offers it). What Save, Save all and the questions
    // at a close or at the end go by.
    bool hasChangesToSave() const;
    bool saveExternalChanges();

private:
    // The text of an editor's document as it is kept in a file of its own: the HTML the
    // editor holds (the HTML and rich-text editors) or its plain text, the extension that
    // goes with it and a file name from the item's title ("note" when that cannot be one).
    struct _CDocumentText
    {
        bool bHtml = false;
        QString sExt, sName, sText;
    };
    _CDocumentText documentTextOf(_CEditInterface& xEdit) const;
    // Once per database after an index save failed: says that searches may miss recent
    // changes and how to bring the index up to date.
    void tellIndexNotSaved();
    // Once per database after the stored data of a file could not be read: says that the
    // database is damaged and names the entry (as an unreadable folder table is told).
    void tellDamagedEntry(const QString& sPath);
    void refreshThreadsAfterSave(const QString& sFolder, const QString& sPlainText);
    // Writes the bytes as the new version of sDocFile (see saveCurrentChanges).
    bool storeNewVersion(const QString& sDocFile, const QByteArray& xBytes);

    // ---- outside programs (dbview/QDbViewExtern.cpp) ----
public:
    bool openQsfFileWith(const QString& sQsfFn, const QString& sProgram);
    // The local copy of a stored file for an outside program: the recorded one (brought up
    // to date), else a new one in privateCopyFolder(), registered so that its changes are
    // written back and it is deleted with the view's other temporary copies. Empty on
    // failure, which a box has reported.
    QString prepareLocalCopy(const QString& sQsfFn);
    bool watchPeerFile(const QString& sQsfFn, const QString& sTmpFn, bool bAutoDelete);
    bool addToFsWatchList(const QString& sDskFn);
    qint64 captureExternalChanges(const QString& sDskFn);
    // The folder of this user's outside copies below the temporary-files folder (mode
    // 0700); empty when it cannot be made or is not a folder of this user.
    static QString privateCopyFolder();
    // Creates a new empty file for a copy of sName in sFolder under a name not taken yet;
    // its path, or empty.
    static QString createCopyFile(const QString& sFolder, const QString& sName);

protected slots:
    void onExternalDocumentChanged(const QString& sDskFn);
    void onDelayCaptureExternalChanges();

    // ---- opening attachments (dbview/QDbViewAttach.cpp) ----
public:
    void openAttachmentInplace();
    void openAttachmentWith();
    int prepareOpenWithMenu(QMenu* pMenu);
    bool openAutoSelect(const QString& sQsfPath);
    bool openImageGallery(const QString& sQsfPath);
    void openAttachmentExternally();

protected slots:
    void onOpenAttachment(const QString& sQsfFn);
    void onOpenAttachmentWith();

private:
    // The storage path of the relation list's current attachment row; empty for none.
    QString curAttachment() const;

    // ---- branch copies (dbview/QDbViewBranch.cpp) ----
public:
    bool importKvxFile(const QString& sDbSrc, const QString& sPathSrc, bool bChildren, bool bAsSub);
    bool exportKvxFile(const QString& sDbDst, const QString& sPathDst);

    // ---- captured data (dbview/QDbViewCapture.cpp) ----
public:
    void captureMimeData(const QMimeData* pMime, const QString& sKind, bool bNewItem, const QString& sTitle);

    // ---- printing (dbview/QDbViewPrint.cpp) ----
public:
    // Straight to a printer with an output file, else through the preview; false only
    // without a current editor. The printer stays the caller's.
    bool print(QPrinter* pPrinter);
    // The document's name in the preview's title: the file name, or for a default note
    // the item's title (the outline's current item's, else "....").
    QString printJobTitle() const;

protected slots:
    void onPrintPaintRequested(QPrinter* pPrinter);

    // ---- backups, index, recycle bin, optimization (dbview/QDbViewMaint.cpp) ----
public:
    void backupDbManually();
    // True only when a backup file was written.
    bool autoBackupDb();
    void updateIndexData();
    void clearIndexData();
    void undeleteItems();
    void emptyRecycleBin();
    void optimizeForSize();

private:
    // The outcome of an automatic backup, for the maintenance commands: a skipped backup
    // (declined, or today's exists) lets them go on, a failed one stops them.
    enum _TBackupResult { BackupWritten, BackupSkipped, BackupFailed };
    _TBackupResult autoBackup();
    // The database path with its size: "path [size]".
    QString dbFileLine() const;
    // A read-only view changes nothing: shows the locked warning and answers true.
    bool refuseWhenLocked() const;

    // ---- the first item, and the reads while idle (dbview/QDbViewFirstItem.cpp) ----
public:
    // What a new view does once it is in its tab: its panes filled 50 ms from now, its
    // first item (sLastQsfPath, else the view's choice) shown 300 ms after the fill began
    // (firstItemShown() then), and from then on the reads the open left, while idle.
    void fillPanesThenShowFirstItem(const QString& sLastQsfPath);
    // Reads what the open of the database left (_CReadsAfterOpen), a millisecond or so at
    // a time while the program is idle.
    void readWhileIdle();
    // Those reads started and not ended yet.
    bool isReadingWhileIdle() const;

private:
    // The first item shown, once the panes are filled.
    void showFirstItem(const QString& sLastQsfPath);
    // One slice of the reads while idle.
    void readOneIdleSlice();
    // From construction on: when a read of the database (the open's, the panes', any later
    // one) finds a folder table that cannot be read, the view turns read-only and, once,
    // either offers to keep its changes in a copy (a save, see ensureDbFileIntact) or, with
    // none, emits folderTableDamaged(). A read that failed because another program wrote
    // over the file is told as that change, once.
    void watchWhatReadsFind();
    void tellWhatReadsFound();
    // What the damage found so far is, as a key: a box told for one key is not told again
    // for it (a new kind of damage, or a new folder, is told again). Empty: none found.
    QString damageKey() const;
    // The panes and editors stop taking edits, once, for damage found while the database is
    // only read.
    void holdReadonlyForDamage();
    // The box that offers the open document's text in a file of its own, after xBox's lines
    // (the text is kept only when the document has unsaved text; else xBox is only shown).
    void offerDocumentText(QMsgBox& xBox);

    // ---- password, read-only lock (dbview/QDbViewLock.cpp) ----
public:
    void setPasswd();
    void lockDb();
    bool isLockedReadonly() const { return m_bLockedReadonly; }

private:
    // A read-only view refuses a change silently: true when refused.
    bool refuseChange() const { return !m_pDb || isReadonly(); }
    // The outline, label, saved-search and relation panes take edits or not.
    void setPanesEditable(bool bEditable);
    // Every editor goes read-only, each one's mode kept for the document it shows (a mode
    // already kept stays); giveEditorsTheirModes() gives each back while it still shows
    // that document. The lock and a database found damaged use them.
    void holdEditorsReadonly();
    void giveEditorsTheirModes();

    // ---- navigation history, recent entry (dbview/QDbViewHistory.cpp) ----
public:
    // The visited items of the History menu: storage paths of item folders, most recently
    // left first, each at most once, none ending in a separator.
    class _CNavHistoryEntries
    {
    public:
        void add(const QString& sPath);
        std::vector<QString> m_vEntries;
    };
    void getHistoryItems(std::vector<QString>& v) const;
    void setHistoryItems(const std::vector<QString>& v);
    bool goBackForward(int nStep);
    int goBackForwardPos() const { return m_nGoBackForwardPos; }
    const std::vector<QString>& goBackForwardList() const { return m_vGoBackForward; }
    void addToMruList() const;
    // For the History, Go Back and Go Forward menus; the number of item entries added.
    int prepareMenuGoBack(QMenu* pMenu);
    int prepareMenuGoForward(QMenu* pMenu);
    int prepareMenuHistory(QMenu* pMenu);

protected slots:
    void onGoHistoryItem();
    void onGoBackForward();

private:
    void recordOpening(const QString& sCurrentPath, const QString& sPreviousPath);
    int prepareMenuGoBackForward(QMenu* pMenu, bool bForward);
    // The recent-database record this view would write, from xPrev (the one kept so far).
    void fillMruEntry(_CMruDbEntry& xEntry) const;

    // ---- command dispatcher (dbview/QDbViewDispatch.cpp) ----
public:
    // Carries out the view command with that id (0-122); true when one ran.
    bool execCommand(uint nCmdID);
    // Shows a search hit: the item of the storage path (an item folder and entry name
    // joined) with the phrase to highlight; true when the item became current.
    bool openSearchResultEntry(const QString& sQsfPath, const QString& sTxtToHilite);

private:
    void newItemAt(int nPos);
    void formatBrush();
    void lineSpacing(int nCmdID);

    // ---- command state (dbview/QDbViewCmdState.cpp) ----
public:
    // Enabled state of a command id; writes bChecked only for the ids that have a checked
    // state and bVisible only for the calendar ids 109-117. False while the main window is
    // missing or busy, without a current editor, and for ids above 122.
    bool queryCommandState(uint nCmdID, bool& bChecked, bool& bVisible, QString* pText = nullptr) const;
    // One refresh of a range of ids: the pane counts and focus are taken once for all.
    struct _CCommandState
    {
        bool bEnabled = false;
        bool bChecked = false;
        bool bVisible = true;
    };
    void queryCommandStates(uint nFirst, uint nLast, std::vector<_CCommandState>& vOut) const;
    // Every command id with its action key (empty for ids without an action: 20, 28, 85).
    static QString commandKeyOf(uint nCmdID);
    static constexpr uint s_nLastCmdID = 122;

private:
    struct _CCmdContext;
    bool commandState(_CCmdContext& c, uint nCmdID, bool& bChecked, bool& bVisible) const;

    // ---- edit commands (dbview/QDbViewEditCmds.cpp) ----
public:
    void toggleEditModeByFocus();
    void toggleEditModeForItemContents();
    void toggleHtmlEditMode();
    void toggleRichEditMode();
    void togglePlainEditMode();
    // Runs the copy plug-in; true when it reported success.
    bool copy() const;
    void paste(int nCmdID) const;
    void deleteSelectedContent();
    void delPermanently();
    void selectAll();
    void invertSelect();
    void deselect();
    void setTextFont();

private:
    // Before a delete or trash road: saves the current document; false stops the road.
    bool saveBeforeTrash();
    // Clears the editors whose document is gone (after a trash or delete).
    void clearEditorsOfGoneDocuments();
    void searchResultDeletion();

    // ---- find and replace (dbview/QDbViewFind.cpp) ----
public:
    // The Find command as its key gives it: the panel of what has the focus (the title
    // search of a navigation pane, else the document's find bar).
    void findReplaceText();
    // The find bar of the current document, wherever the focus is (Edit > Find chosen in a
    // menu or on a tool bar).
    void openTextFindPanel();

protected slots:
    void onNavFindNext(const QString& sExp, const _CFindOptions& xOpts);
    void onNavFindPanelVisibilityChanged(bool bVisible);
    void onTextHighlightMatchOccurrences(const QString& sExp, const _CFindOptions& xOpts);
    void onTextFindNext(const QString& sExp, const _CFindOptions& xOpts);
    void onTextReplace(const QString& sExp, const QString& sRepl, const _CFindOptions& xOpts);
    void onTextReplaceAll(const QString& sExp, const QString& sRepl, const _CFindOptions& xOpts);
    void onTextFindPanelVisibilityChanged(bool bVisible);

private:
    // The phrase and options with "/pattern/i" detection for the rich and plain editors.
    void detectRegExp(QString& sExp, _CFindOptions& xOpts) const;

    // ---- hyperlinks, insert and internal commands (dbview/QDbViewHyperlinks.cpp) ----
public:
    // Resolves and opens a link of the shown document; true when something was opened (or
    // handed on). A link without a scheme is the document's own (resolved against its entry
    // URL, so a bare name is a file of its item), a "www." text excepted, which is a web
    // address. A local file and any scheme but http, https and mailto go to the system only
    // after the question (confirmOutsideOpen).
    bool openHyperlink(const QString& sLink);

    void editHtmlSrcInplace();
    void renderMarkdownInplace();
    void editCurHyperlink();
    void cancelCurHyperlink();
    void openCurHyperlink();
    void copyCurHyperlink();
    void insertSymbol();
    void insertCustomTimeStamp();
    void insertItemLink();
    void insertAttachmentLink();
    // The links to attachments (URL, stored name): one between two non-breaking spaces when
    // one attachment was chosen, else one "<div>" line each, joined by "\n".
    static QString attachmentLinksHtml(const QList<QPair<QString, QString>>& vLinks, bool bSingle);
    // True when sUrl is an internal-command link (run only from the format picker page).
    bool _executeInternalCommands(const QString& sUrl);

    // The hyperlink editor on sUrl (the document's item sDocPath): the accepted link; *pOk
    // false when cancelled.
    QString askHyperlink(const QString& sUrl, const QString& sDocPath, bool* pOk);

protected slots:
    void onOpenHyperlink(const QUrl& xUrl);

private:
    QString curHyperlink() const;

public:
    // Whether a target that a stored document or a shortcut names may go to the program the
    // system chooses for it: web and mail addresses go (a mail link whose decoded text names
    // "attach" anywhere after its first separator does not: a file to attach); a local file
    // (one named through the database's variables too) and any other scheme (a network
    // share, another program's handler) only when the user, shown the link and its resolved
    // target, says yes. Asked every time: the database may be someone else's. A "no" sets
    // m_bOutsideOpenDeclined.
    bool confirmOutsideOpen(const QString& sLink, const QUrl& xTarget);
    static bool opensOutsideWithoutAsking(const QUrl& xTarget);
    // The same question for a stored file of this database that a link or bookmark asks to
    // open with the program the system chooses: the file's name and its type as the system
    // tells it from the name and the first bytes (a script, a launcher).
    bool confirmStoredFileOpen(const QString& sQsfFn);
    // The mail link as it goes to the mail program: its address and query items only, each
    // item encoded whole (no fragment, no separator a mail program splits at left in a key
    // or a value), so that what goes out is what opensOutsideWithoutAsking checked.
    static QUrl mailLinkToHandOut(const QUrl& xMail);

private:
    // The question of confirmOutsideOpen with these lines; default No; a "no" sets
    // m_bOutsideOpenDeclined.
    bool askOutsideOpen(const QStringList& vLines);

public:
    // ---- bookmarks (dbview/QDbViewBookmarks.cpp) ----
public:
    void addBookmark();
    void manageBookmarks();
    int prepareMenuBookmark(QMenu* pMenu);
    // A bookmark's file that no editor shows goes out as a link's does (asked first).
    bool triggerBookmarkItem(long nID);
    // The bookmark-name dialog: the accepted name; *pOk false when cancelled.
    static QString askBookmarkName(QWidget* pParent, const QString& sProposed, bool* pOk);
    // The name addBookmark proposes: on the anchor road the first selected line of 3-128
    // characters (else the first non-empty line), else the file name; the item's title
    // for none or a default note.
    static QString bookmarkNameProposal(const QString& sSelText, bool bAnchorRoad, const QString& sFile,
                                        const QString& sTitle);

protected slots:
    void onTriggerBookmarkItem();

    // ---- saved-search menus (dbview/QDbViewSearchMenus.cpp) ----
public:
    int prepareMenuSearch(QMenu* pMenu);

public slots:
    void onSaveSearch(const _CQueryItem& xQI);

protected slots:
    void onTriggerQueryItem();

private:
    // The save-search dialog and the overwrite question; false when cancelled. sName is
    // left empty when the user declined to overwrite.
    bool askSaveSearchName(const _CQueryItem& xQI, QString& sName);

    // ---- attachments: commands, new files, drops (dbview/QDbViewAttachMgmt.cpp) ----
public:
    void importFilesAsAttachments();
    void importFilesAsShortcuts();
    void exportAttachmentFiles();
    void commentOnAttachment();

public slots:
    void onNewAttachment();
    void onAttachmentAboutToTrash(const QString& sFn, bool& bCancel);
    void onAttachmentTrashed(const QString& sFn);
    void onAttachmentRenamed(const QString& sFnOld, const QString& sFnNew);
    void onDragDropAddAttachments(const QString& sQsfPath, const QStringList& vFiles);
    void onDragDropAddShortcuts(const QString& sQsfPath, const QStringList& vFiles);
    void onDragDropMoveAttachments(const QStringList& vAttachments, const QString& sQsfPath);
    void onDragDropKeepImageDataAsAttachment(const QStringList& vImgData);

private:
    // The item a new file goes to: the current editor's item, else the outline's.
    QString targetItemOfNewFile() const;

    // ---- item links (dbview/QDbViewItemLinks.cpp) ----
public:
    void linkInfoItems();
    void unlinkInfoItems();

public slots:
    void onDragDropLinkInfoItems(const QStringList& vSrcQsfPath, const QString& sDstQsfPath);

    // ---- symbolic links (dbview/QDbViewSymlinks.cpp) ----
public:
    void symLinkToInfoItem();
    void cancelSymLink();
    void jumpToRealItem();

public slots:
    void onDragDropSymlinkInfoItem(const QStringList& vSrcQsfPath, const QString& sDstQsfPath);
    void onCancelSymLinkFinished();

    // ---- moving and sorting in the pane of the current tab (dbview/QDbViewMoveSort.cpp) ----
public:
    void moveItemsUp();
    void moveItemsDown();
    void moveItemsTo();
    void promoteItemsToTopLevel();
    void sortChildItems();
    void expandToLevel(int nDepth);

    // ---- icons and styles (dbview/QDbViewIcons.cpp) ----
public:
    void customizeItemIcon();
    void revertToDefIcon() { applyCustomIcon(-1); }
    void applyCustomIcon(_TIconID nID);
    void customItemStyle();
    int applyStyleToInfoItems(const _CTextStyle& xStyle, const QStringList& vQsfPaths);

public slots:
    void onCustomIconDeleted(const std::vector<_TIconID>& vIds);
    void onCustomIconReplaced(_TIconID nID, const QString& sImageFile);
    void onPrepareMenuQuickIcon();
    void onApplyQuickIcon(_TIconID nID) { applyCustomIcon(nID); }

    // ---- labels (dbview/QDbViewLabels.cpp) ----
public:
    void labelInfoItems();
    void labelInfoItems(const QStringList& vQsfPath);
    void labelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath);
    void unlabelInfoItems();
    void unlabelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath);
    void applyLabelToInfoItems();
    void listUnlabelledItems();

public slots:
    void onDragDropLabelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath)
    {
        labelInfoItems(vQsfPath, vLabelPath);
    }
    void onPrepareMenuQuickLabel();
    void onApplyQuickLabel(const QString& sLabelPath);
    void onCancelQuickLabel(const QString& sLabelPath);

private:
    // Picks info items of this database in the browse-outline dialog (several, editable,
    // starting from the current item) under the dialog's own look; true when accepted.
    // bOutlineChanged tells whether the dialog changed the outline meanwhile.
    bool pickInfoItemsFor(const QString& sKey, const QString& sCaption, const QString& sDescr,
                          QStringList& vChosen, bool& bOutlineChanged);

    // ---- calendar links and reminders (dbview/QDbViewCalendar.cpp) ----
public:
    void linkCalendar(const QStringList& vQsfPath, const _CCalendarItem& xCI);
    void linkInfoItemsWithCalendar();
    void linkInfoItemsWithCalendar(const QStringList& vQsfPath, const _CCalendarItem& xCI);
    void unlinkCalendar();
    void unlinkCalendar(const QStringList& vQsfPath);
    void setAsReminder();
    void setReminder(const QStringList& vQsfPath, bool bReminder);
    void linkCalendarWithInfoItems();
    void seekCalendar();

public slots:
    void onPrepareMenuQuickCalendar();
    void onLinkQuickCalendar(const _CCalendarItem& xCI);
    void onToggleReminder(bool bReminder);
    void onUnlinkCalendar() { unlinkCalendar(); }
    void onCalendarListAll();

    // ---- signals (their bodies are generated by moc) ----
signals:
    void infoItemMoved(QString sDbFn, QString sFrom, QString sTo);
    void attachmentMoved(QString sDbFn, QString sFnOld, QString sFnNew);
    void infoItemsLabelled(QString sDbFn, QStringList vQsfPath, QStringList vLabelPath);
    void infoItemsUnlabelled(QString sDbFn, QStringList vQsfPath, QStringList vLabelPath);
    void infoItemContextMenu();
    void labelItemContextMenu();
    void calendarContextMenu();
    void savedSearchContextMenu();
    void overviewContextMenu();
    void relationListContextMenu(int iType);
    void infoItemListContextMenu();
    // A read of the database found damage, told by no save (there was nothing to save): a
    // folder table that cannot be read (damagedFolder() of the database names it) or damage
    // of the container (readsAfterOpen().containerDamage()); the view is read-only now.
    void databaseDamaged();
    // The outermost save of this view has returned (commitChanges).
    void saveEnded();
    // The first item of a new view was chosen (fillPanesThenShowFirstItem).
    void firstItemShown();
    void threadItemContextMenu();
    void reminderDetected(std::vector<_CAlarmEntry> vAlarmEntries);
    void statusMsgChanged(QString sMsg);
    void docOpenedInplace(bool bDone);
    // A link into another database file: the main window opens it there.
    void openHyperlinkCrossDb(QString sDbFn, QString sUrl);
    void contentEditorChanged();
    void linkHover(QUrl xUrl);
    void linkLeave();
    void editSelectionChanged();
    void advancedSearch(_CQueryItem xQI);
    void savedSearchSelected(_CQueryItem xCur, _CQueryItem xPre);
    void editContextMenu(QPoint pt, _CContextMenuData xData);

    // ---- members (the constructor in dbview/QDbView.cpp makes the panes and editors) ----
private:
    _CDbItem* m_pDb;
    int m_nCurEditor = -1;
    QHtmlEditQwk* m_pHtmlEdit = nullptr;
    QRichTextEditEx* m_pRichEdit = nullptr;
    QPlainTextEditEx* m_pPlainEdit = nullptr;
    QPanelFindReplace* m_pTextFindPanel = nullptr;
    QPanelFindReplace* m_pNavFindPanel = nullptr;
    QTabWidgetEx* m_pNavTabs = nullptr;
    QDbOutlineView* m_pOutlineView = nullptr;
    QDbLabelView* m_pLabelView = nullptr;
    QDbThreadsView* m_pThreadsView = nullptr;
    QDbCalendarView* m_pCalendarView = nullptr;
    QDbSavedSearchesList* m_pSavedSearchesList = nullptr;
    QDbOverviewList* m_pOverviewList = nullptr;
    QWidget* m_pRelationPane = nullptr;
    QDbRelationList* m_pRelationList = nullptr;
    QDbTagResList* m_pTagResList = nullptr;
    QWidget* m_pNavArea = nullptr;
    QWidget* m_pTagResArea = nullptr;
    QWidget* m_pEditorArea = nullptr;
    QMap<int, QToolBar*> m_mNavToolBars;
    QToolBar* m_pRelationToolBar = nullptr;
    bool m_bRecordGoBackForward = true;
    _CNavHistoryEntries m_xHistory;
    bool m_bFollowSymLinks = true;
    int m_nGoBackForwardPos = -1;
    std::vector<QString> m_vGoBackForward;
    int m_nPrevNavTab = 0;
    QList<int> m_vSizesOneList;
    QList<int> m_vSizesTwoLists;
    QList<int> m_vMovedSizesOneList;
    QList<int> m_vMovedSizesTwoLists;
    bool m_bLockedReadonly = false;
    // The user declined the last question of confirmOutsideOpen; callers that reset it
    // before opening report no failure then.
    bool m_bOutsideOpenDeclined = false;
    // The mode of each editor (HTML, rich, plain) when the lock went on, or when the
    // database was found damaged (holdEditorsReadonly).
    struct _CEditorModeBeforeLock
    {
        QString sDocFile;
        bool bReadonly = false;
        bool bKept = false;
    };
    _CEditorModeBeforeLock m_vModeBeforeLock[3];
    // The first item's delay, and whether the panes are being filled meanwhile (the first
    // item is chosen among the filled rows: a delay that ends first waits for the fill).
    QTimer* m_pFirstItemTimer = nullptr;
    bool m_bFillingPanes = false;
    QTimer* m_pIdleReadTimer = nullptr; // the reads while idle, once started
    bool m_bDamageShown = false;        // the view went read-only for the damage a read found
    QString m_sDamageTold;              // the damageKey() of the damage last told
    bool m_bChangeTold = false;         // the change of the file a read met was told
    // The state of the file last told by ensureDbFileIntact (Same: none told).
    _CFileIdentity::_TState m_nFileStateTold = _CFileIdentity::Same;
    int m_nSaving = 0; // commitChanges calls under way
    std::vector<_CScrollPos> m_vScrollPositions;
    QStringList m_vPendingExternChanges;
    // The open "now empty, replace?" question of each outside copy (by local path).
    QMap<QString, QPointer<QDialog>> m_mEmptiedCopyQuestions;
    // The actions of the previous fill of the bookmark and search menus (deleted at the
    // next fill so that refilled menus keep nothing old).
    QList<QPointer<QAction>> m_vBookmarkActions;
    QList<QPointer<QAction>> m_vSearchActions;
    QString m_sDbFile; // taken at construction, for the deferred actions
    // Declared last: it goes first, so that no pane's last signal reaches a handler.
    std::unique_ptr<_CDbViewEvents> m_pEvents;
};
