// The script object "plugin" ("ui", "app"): the running application as scripts see it.
// This file holds the object, its database addressing and the application and script
// information functions; the database, selection, editor and printing families are added
// beside them.
#pragma once

#include "core/QueryItem.h"

#include <QJSValue>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QDbView;
class QWidget;
class _CDbItem;
class _CEditInterface;
class _CPluginContext;
struct _CQueryResult2;

// Database position iDbPos: the tab position from 0 in tab order; a negative position or
// one past the last tab means the current tab; without tabs there is none. Every function
// reports failure through its result (false, "", undefined), never by throwing.
class _CPluginScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CPluginScriptable() = default;

    // The content editor of the view at a position; tests install their own lookup (an
    // empty function restores the views' editors).
    using EditorLookup = std::function<_CEditInterface*(int iDbPos)>;
    static void installEditorLookup(EditorLookup fn);
    static _CEditInterface* editorAt(int iDbPos);
    // The view and the database at a position (positions below -1 count as -1); null when
    // there is no main window or no tab.
    static QWidget* dbViewAt(int iDbPos);
    static QDbView* viewAt(int iDbPos);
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

    // ---- databases and views (PluginScriptableDbs.cpp) ----
    // Positions at or beyond the tab count fail for closeDb, reopenDb and the commit
    // functions; elsewhere they mean the current tab.
    Q_INVOKABLE bool openDb(const QString& sDbFn, bool bRO = false) const;
    Q_INVOKABLE bool closeDb(int iDbPos = -1, bool bSaveChanges = false) const;
    Q_INVOKABLE bool reopenDb(int iDbPos = -1, bool bForcedly = false) const;
    Q_INVOKABLE void commitAllDbs() const;
    Q_INVOKABLE void closeAllDbs() const;
    Q_INVOKABLE void setAppBusy(bool b) const;
    Q_INVOKABLE int getDbCount() const;
    Q_INVOKABLE int getDbIndex(const QString& sDbFn) const;
    Q_INVOKABLE int getCurDbIndex() const;
    Q_INVOKABLE bool getDbLock(int iDbPos = -1) const;
    Q_INVOKABLE bool isLocked(int iDbPos = -1) const;
    Q_INVOKABLE bool isReadonly(int iDbPos = -1) const;
    Q_INVOKABLE bool isDirty(int iDbPos = -1) const;
    Q_INVOKABLE bool isModified(int iDbPos = -1) const;
    Q_INVOKABLE bool commitCurrentChanges(int iDbPos = -1) const;
    Q_INVOKABLE bool commitExternalChanges(int iDbPos = -1) const;
    Q_INVOKABLE bool commitChanges(int iDbPos = -1) const;
    Q_INVOKABLE bool saveDb(int iDbPos = -1) const;
    Q_INVOKABLE bool backupOnDbMaintenance(int iDbPos = -1) const;
    Q_INVOKABLE bool watchPeerFile(int iDbPos = -1, const QString& sQsfFn = QString(),
                                   const QString& sTmpFn = QString(), bool bAutoDelete = false) const;
    Q_INVOKABLE int getWatchListLength(int iDbPos = -1) const;
    // The program's own local copy of a stored file for an outside program (owner-only
    // folder, changes written back, deleted with the view's copies); "" on failure.
    Q_INVOKABLE QString prepareLocalCopy(int iDbPos = -1, const QString& sQsfFn = QString()) const;
    Q_INVOKABLE int refreshDocViews(int iDbPos = -1, const QString& sQsfPath = QString()) const;
    Q_INVOKABLE int refreshRelationPane(int iDbPos = -1, const QString& sQsfPath = QString()) const;
    Q_INVOKABLE int refreshOutline(int iDbPos = -1, const QString& sQsfPath = QString()) const;
    Q_INVOKABLE int refreshLabels(int iDbPos = -1) const;
    Q_INVOKABLE int refreshCalendar(int iDbPos = -1) const;
    Q_INVOKABLE int refreshOverview(int iDbPos = -1) const;
    Q_INVOKABLE int refreshTagResList(int iDbPos = -1) const;
    Q_INVOKABLE int clearContentEditors(int iDbPos = -1, bool bAllViews = false) const;
    Q_INVOKABLE QString getCurNavigationTab(int iDbPos = -1) const;
    Q_INVOKABLE QString getFocusPane(int iDbPos = -1) const;
    Q_INVOKABLE QString getCurInfoItem(int iDbPos = -1) const;
    Q_INVOKABLE QString getCurDocFile(int iDbPos = -1) const;
    Q_INVOKABLE QString getCurDocPath(int iDbPos = -1) const;
    Q_INVOKABLE QString getCurDocName(int iDbPos = -1) const;
    Q_INVOKABLE QString getCurLabelItem(int iDbPos = -1) const;
    Q_INVOKABLE QJSValue getCurCalendarDate(int iDbPos = -1) const;
    Q_INVOKABLE QJSValue getCalendarAttr(int iDbPos = -1, const QString& sQsfPath = QString()) const;
    Q_INVOKABLE bool openInfoItem(int iDbPos = -1, const QString& sQsfPath = QString(),
                                  const QString& sQsfName = QString(), bool bShowPane = false) const;
    Q_INVOKABLE bool selectInfoItem(int iDbPos = -1, const QString& sQsfPath = QString(),
                                    const QString& sQsfName = QString(), bool bShowPane = false) const;
    Q_INVOKABLE bool openLabelItem(int iDbPos = -1, const QString& sLabelPath = QString(),
                                   bool bShowPane = false) const;
    Q_INVOKABLE bool selectLabelItem(int iDbPos = -1, const QString& sLabelPath = QString(),
                                     bool bShowPane = false) const;
    Q_INVOKABLE bool openThreadItem(int iDbPos = -1, const QString& sThreadName = QString(),
                                    bool bShowPane = false) const;
    Q_INVOKABLE void setNavigationPaneVisible(int iDbPos = -1, bool bVisible = true) const;
    Q_INVOKABLE void setRelationPaneVisible(int iDbPos = -1, bool bVisible = true) const;
    Q_INVOKABLE void showEventLogView(bool bVisible, const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE void showReminderPane(bool bVisible, const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE void showSearchForm(bool bVisible, const QJSValue& xOpt = QJSValue()) const;

    // ---- selections, searches, results list, progress (PluginScriptableSearch.cpp) ----
    // Undefined without a view; an array of strings, or the entries joined by sDelimiter.
    Q_INVOKABLE QJSValue getSelectedInfoItems(int iDbPos = -1, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedTagResults(int iDbPos = -1, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedAttachments(int iDbPos = -1, bool bFullPath = false,
                                                const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedItemLinks(int iDbPos = -1, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedSymbolicLinks(int iDbPos = -1,
                                                  const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedLabels(int iDbPos = -1, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedLabeledItems(int iDbPos = -1,
                                                 const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedThreads(int iDbPos = -1, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedThreadedItems(int iDbPos = -1,
                                                  const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedOverviewItems(int iDbPos = -1,
                                                  const QString& sDelimiter = QString()) const;
    // iFlag 0 the current row, 1 the selected rows, else every row of the results pane.
    Q_INVOKABLE QJSValue getSearchResults(int iFlag = -1, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getQueryResults(int iFlag = -1, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QJSValue getSelectedResults(const QString& sDelimiter = QString()) const;
    // Runs the window's query (runWindowQuery) with the options: iDbPos -2 searches every
    // tab, a position below -2 none; true once listed, else the hits; undefined when nothing ran.
    Q_INVOKABLE QJSValue runQuery(const QJSValue& p) const;
    // What runQuery reads from its option object.
    struct _CScriptQuery
    {
        _CQueryItem xQuery{QString()};
        int iDbPos = -1;
        QString sDelimiter;
        bool bListOut = true;
    };
    static _CScriptQuery scriptQueryOf(const QJSValue& p);
    Q_INVOKABLE void showResultsPane(bool bVisible = true, bool bClear = false) const;
    Q_INVOKABLE bool beginUpdateResultsList(const QString& sTitle = QString(), bool bCleanUp = false) const;
    Q_INVOKABLE bool appendToResults(const QString& sDbFn = QString(), const QString& sQsfPath = QString(),
                                     const QString& sQsfName = QString()) const;
    Q_INVOKABLE int endUpdateResultsList(const QString& sToHilite = QString(), bool bCache = false) const;
    Q_INVOKABLE int initProgressRange(const QString& sTitle, int nMax = 0) const;
    Q_INVOKABLE bool showProgressMsg(const QString& sMsg, bool bNonBlocking = false) const;
    Q_INVOKABLE bool ctrlProgressBar(const QString& sMsg, int nStep = 1, bool bNonBlocking = false) const;
    Q_INVOKABLE bool destroyProgressBar() const;

    // ---- the content editor (PluginScriptableEdit.cpp) ----
    // Changes on a read-only editor are refused (false); otherwise the editor's own result.
    Q_INVOKABLE QString getSelText(int iDbPos, bool bRich) const;
    Q_INVOKABLE QString getSelectedText(int iDbPos = -1, bool bRich = false) const;
    Q_INVOKABLE QString getTextContent(int iDbPos = -1, bool bRich = false) const;
    Q_INVOKABLE QString getSelectedHyperlink(int iDbPos = -1, bool bDetect = false) const;
    Q_INVOKABLE QString getCurrentHyperlink(int iDbPos = -1, bool bDetect = false) const;
    Q_INVOKABLE QString getCurDocUri(int iDbPos = -1) const;
    Q_INVOKABLE QString getCurUrl(int iDbPos = -1) const;
    Q_INVOKABLE QString getCurEditorType(int iDbPos = -1) const;
    Q_INVOKABLE QJSValue getContentViewSize(int iDbPos = -1) const;
    Q_INVOKABLE bool isContentEditable(int iDbPos = -1) const;
    Q_INVOKABLE bool replaceSelectedText(int iDbPos = -1, const QString& sNewTxt = QString(),
                                         bool bRich = false, const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE QJSValue runDomScript(int iDbPos = -1, const QString& sScript = QString(),
                                      const QJSValue& d = QJSValue()) const;
    Q_INVOKABLE bool selectAllText(int iDbPos = -1) const;
    Q_INVOKABLE bool removeFormatting(int iDbPos = -1) const;
    Q_INVOKABLE QString getDocumentMargin(int iDbPos = -1, const QString& sTag = QString()) const;
    Q_INVOKABLE bool setDocumentMargin(int iDbPos = -1, const QString& sTop = QString(),
                                       const QString& sRight = QString(), const QString& sBottom = QString(),
                                       const QString& sLeft = QString()) const;
    Q_INVOKABLE QString getIndent(int iDbPos = -1, const QString& sTag = QString()) const;
    Q_INVOKABLE bool setIndent(int iDbPos = -1, const QString& sIndent = QString(),
                               const QString& sLeft = QString(), const QString& sRight = QString()) const;
    Q_INVOKABLE QString getLineHeight(int iDbPos = -1) const;
    Q_INVOKABLE bool setLineHeight(int iDbPos = -1, const QString& sLineHeight = QString()) const;
    Q_INVOKABLE QString getParagraphSpacing(int iDbPos = -1, const QString& sTag = QString()) const;
    Q_INVOKABLE bool setParagraphSpacing(int iDbPos = -1, const QString& sBefore = QString(),
                                         const QString& sAfter = QString()) const;
    // The name as the script interface has always spelt it.
    Q_INVOKABLE QString getFontFamilay(int iDbPos = -1) const;
    Q_INVOKABLE double getFontPointSize(int iDbPos = -1) const;
    Q_INVOKABLE bool insertColumnBefore(int iDbPos = -1) const;
    Q_INVOKABLE bool insertColumnAfter(int iDbPos = -1) const;
    Q_INVOKABLE bool insertRowBefore(int iDbPos = -1) const;
    Q_INVOKABLE bool insertRowAfter(int iDbPos = -1) const;
    Q_INVOKABLE bool deleteColumn(int iDbPos = -1) const;
    Q_INVOKABLE bool deleteRow(int iDbPos = -1) const;
    Q_INVOKABLE bool deleteTable(int iDbPos = -1) const;
    Q_INVOKABLE QString getColumnWidth(int iDbPos = -1) const;
    Q_INVOKABLE bool setColumnWidth(int iDbPos = -1, const QString& sWidths = QString()) const;
    Q_INVOKABLE QString getCellBackColor(int iDbPos = -1) const;
    Q_INVOKABLE bool setCellBackColor(int iDbPos = -1, const QString& sColor = QString()) const;
    Q_INVOKABLE QString getImageUrl(int iDbPos = -1) const;
    Q_INVOKABLE QString getDataUrlOfImageInContext(int iDbPos = -1) const;
    Q_INVOKABLE QJSValue getImageDimension(int iDbPos = -1, bool bNatural = true) const;
    Q_INVOKABLE bool setImageDimension(int iDbPos = -1, const QJSValue& w = QJSValue(),
                                       const QJSValue& h = QJSValue()) const;
    Q_INVOKABLE bool rotateImage(int iDbPos = -1, double a = -1.0) const;

    // ---- printing, new databases, branch copies, in-place files (PluginScriptablePrint.cpp) ----
    Q_INVOKABLE bool print(int iDbPos = -1, const QString& sFn = QString(), const QString& sFmt = QString(),
                           const QString& sPaper = QString(), const QString& sMode = QString()) const;
    // {sDbFn, sPasswd, bUtf8} on OK, undefined on Cancel; the password goes to the script only.
    Q_INVOKABLE QJSValue newDbForm(const QString& sTitle = QString()) const;
    Q_INVOKABLE bool importKvxFile(int iDbPos = -1, const QString& sDbSrc = QString(),
                                   const QString& sPathSrc = QString(), bool bChildren = false,
                                   bool bAsSub = true) const;
    Q_INVOKABLE bool exportKvxFile(int iDbPos = -1, const QString& sDbDst = QString(),
                                   const QString& sPathDst = QString()) const;
    Q_INVOKABLE bool openQsfFileInplace(int iDbPos = -1, const QString& sQsfFn = QString(),
                                        const QString& sEditor = QString(),
                                        const QString& sAnchor = QString()) const;
    Q_INVOKABLE int watchClipnestCacheDir(bool bCreateIfNotPresent = false) const;
    Q_INVOKABLE QString getClipnestCacheDir(bool bCreateIfNotPresent = false) const;
    // The page size a paper name selects (any case; A4 for another name); the editor kind of
    // an editor word (0: the view chooses).
    static int pageSizeIdOf(const QString& sPaper);
    // The printer print sets up: resolution mode, output file, 10 mm margins, PDF or the
    // native format, paper.
    static std::unique_ptr<QPrinter> printerFor(const QString& sFn, const QString& sFmt,
                                                const QString& sPaper, const QString& sMode);
    static int editorKindOfWord(const QString& sEditor);

private:
    _CPluginContext* context() const;
    // The tab position for functions that fail beyond the tabs: a negative one is the
    // current tab's; -1 when there is no such tab.
    static int existingTabPos(int iDbPos);
};
