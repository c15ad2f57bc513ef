// The global settings object g_xOpt: every user setting as a member bound to one key of
// the settings file, plus run-time state derived from the support files.
#pragma once

#include "core/KeyValEntries.h"
#include "core/QueryItem.h"
#include "settings/MruDbEntry.h"
#include "settings/NamedTextStyles.h"
#include "settings/TextCharFormat.h"
#include "settings/TreeViewDispAttr.h"
#include "settings/WidgetDispAttr.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class QAbstractButton;
class QAction;
class QIcon;
class QNetworkProxy;
class QPixmap;
class QWidget;

// Members bound to settings keys are named mechanically from the key: "m_", a type
// prefix (b bool, n int or 64-bit int, u unsigned, d double, s string, sz size, rc rect,
// clr colour, v list, x record, m map) and the key without its dots. So the member of
// "App.Tweak.IntervalUpdateUI" is m_nAppTweakIntervalUpdateUI. The key table that binds
// them (names, defaults, order) is in AppSettingsKeys.cpp and is the only place that
// lists the keys; a key it does not name is dropped from the file at the next save.
class _CAppSettings
{
public:
    _CAppSettings();
    _CAppSettings(const _CAppSettings&) = delete;
    _CAppSettings& operator=(const _CAppSettings&) = delete;

    // --- key tables (true loads every key, a missing one taking its default; false saves) ---
    // Loading g_xOpt also installs the lookup through which queries read their settings
    // and texts (installQueryItemLookup).
    void _ddx_settings(_CKeyValEntries& xEntries, bool bLoad);
    // Points _CQueryItem at the live values of g_xOpt ("Query.DeepScanPolicy",
    // "Query.AutoDetectRegExp", msgOf).
    static void installQueryItemLookup();
    void _ddx_uitheme_settings(_CKeyValEntries& xEntries, bool bLoad);
    // Every key name of both tables, in table order (record keys are prefixes).
    static QStringList settingsKeyNames();

    // --- repairs after loading ---
    void _validate_settings();
    void _validate_uitheme_settings();
    // The extensions of one file-type list file joined by ";" (empty when unreadable).
    static QString loadFileTypeList(const QString& sPath);

    // --- settings file and side files ---
    // The layout the command line asks for: "-portable", "--portableIni", "--portableConfig"
    // choose the portable layout, "--userIni", "--localIni", "--userConfig", "--localConfig"
    // the per-user one (any number of leading dashes, any letter case; a later switch
    // wins); bDefault without such a switch.
    static bool isPortableCommandLine(const QStringList& vArgs, bool bDefault);
    QString getAppIniConfigFilePath(bool bPortable) const;
    QString getUserKeyboardShortcutsFilePath(bool bPortable) const;
    QString getDefKeyboardShortcutsFilePath() const;
    QString getBtnIconIniFilePath() const;
    QString getSpecsFilePath(const QString& sFileName) const;
    // Reads the settings file (a missing one gives every default), repairs the values and
    // reads the side files and the language file.
    void loadAppSettings(const QString& sPath);
    // Rewrites the settings file atomically (owner read/write only). False, with the old
    // file left intact and a warning logged, when it cannot be written.
    [[nodiscard]] bool saveAppSettings(const QString& sPath, QString* psError = nullptr);
    // Rewrites the user keyboard-shortcuts file the same way.
    [[nodiscard]] bool saveAppShortcuts(QString* psError = nullptr);
    // Writes xShortcuts as that file without touching m_xShortcutEntries, so a caller can
    // adopt them only once the file is written. The path is the user's shortcuts file.
    [[nodiscard]] bool saveAppShortcuts(const _CKeyValEntries& xShortcuts, QString* psError = nullptr) const;
    // The MIME type of a file extension (no leading dot), empty when unknown.
    QString mimeTypeOf(const QString& sExt) const;

    // --- support folders (each call reads the setting afresh) ---
    QString getPathToAppSubDir(const QString& sValue) const;
    QString getPathToApp() const;
    QString getPathToDllFiles() const;
    QString getPathToSpecs() const;
    QString getPathToLangFiles() const;
    QString getPathToScripts() const;
    QString getPathToHlqt() const;
    QString getPathToPlugins() const; // several folders joined by ";"
    QString getPathToDefaultIcons() const;
    QString getPathToNewFiles() const;
    QString getPathToWallpapers() const;
    QString getPathToTempFiles() const;
    QString getPathToMathjax() const;
    QString getPathToQsfDll() const;
    QString getPathToIndexerDll() const;
    QString getPathToGmpDll() const;
    QString getPathToZipDll() const;
    QString getPathToParserDll() const;
    // The web-capture drop folder ~/.clipnest; with bCreate a missing one is created
    // (owner-only access). Empty when there is no home folder or creation failed.
    QString getPathToClipnestCacheDir(bool bCreate) const;
    QString getScriptFilePath(const QString& sFileName) const;
    QString getDefNoteFn(const QString& sFormat) const;

    // --- UI theme folders and switching ---
    QString getPathToUIThemes() const;
    QString getPathToCurUITheme() const;
    QString getPathToDefaultUITheme() const;
    QString getPathToLegacyUITheme() const;
    QString getPathToCommonUITheme() const;
    QString getPathToBaseUITheme() const;
    QString getDefWallpaperImageFile() const;
    QString getPathToHljsStyles() const;
    void switchToUiTheme(const QString& sTheme);
    void revertToDefautUiTheme();
    bool isDarkMode() const;
    // Applies a theme's settings file: keys it names change, fixed-default theme keys it
    // omits are reset, "current" keys keep their value.
    void injectUIThemeSettings(const QString& sPath);
    QStringList getQssFiles() const;

    // --- version, UI font and language texts ---
    void loadAppVerInfo();
    void init();
    QFont getAppUIFontWithLocale(const QFont& xFont) const;
    QString msgOf(const QString& sKey, const QString& sDef) const;
    QString capOf(const QString& sKey, const QString& sDef) const;
    QString hintOf(const QString& sKey, const QString& sDefHint) const;
    // Puts the predefined named styles (ids 0-8 and 30-34) into m_xTextStyle, each
    // replacing the entry of its id and so moving after the user's styles.
    void createDefTextStyles();
    QString getLanguageIniFilePath() const;
    void loadAppLocale();

    // --- private text packing (keeps texts out of plain sight; protects nothing) ---
    static QString textEncodingPrivate(const QString& sText, int nMethod);
    static QString textDecodingPrivate(const QString& sPacked);

    // --- tool bars ("App.UI.ToolBars") ---
    bool isToolbarEnabled(const QString& sName) const;
    QString getToolbarNameByIndex(int iIndex) const;
    bool hasSeparatorBefore(const QString& sName) const;
    void enableToolbar(const QString& sName, bool bEnable);

    // --- screen-lock passcode and network proxy ---
    [[nodiscard]] bool setScreenLockPasscode(const QString& sPasscode);
    bool verifyScreenLockPasscode(const QString& sPasscode) const;
    // The digest stored for a passcode: 40 characters, one pair per SHA-1 byte (a byte
    // below 0x10 as "_" and its digit), computed by the storage library; empty for an
    // empty passcode or when the storage library is not loaded.
    static QString passcodeDigest(const QString& sPasscode);
    QNetworkProxy networkProxy() const;

    // --- UI resources: one-line entry points over _CUiIcons, _CCommonIcons, _CAppActions
    // and _CUiMacros, where the work and its contracts are (AppSettingsUi.cpp). Actions go
    // to the program's registry (appActions(), over g_xOpt), macros to its one table. ---
    QString getImgFilePathByName(const QString& sName) const;
    QPixmap pixmapByName(const QString& sName, const QSize& xSize) const;
    QIcon iconByName(const QString& sName, const QSize& xSize) const;
    static QString svgWithColor(const QString& sSvg, const QString& sColor);
    QString svgWithIconColor(const QString& sSvg) const;
    QString getImgFilePathByKey(const QString& sKey) const;
    QPixmap pixmapByKey(const QString& sKey, const QSize& xSize) const;
    QIcon iconByKey(const QString& sKey, const QSize& xSize) const;
    void loadCommonIcons();
    QAction* createActionSimply(const QString& sId, const QString& sText, const QString& sHint,
                                QWidget* pParent, bool bRegister);
    QAction* createAction(const QString& sId, const QString& sDefText, QWidget* pParent,
                          bool bRegister = true);
    QAction* createActionForPopup(const QString& sId, const QString& sDefText, bool bCheckable,
                                  QWidget* pParent);
    void setButtonDispInfo(const QString& sKey, const QString& sDefText, QAbstractButton* pButton) const;
    int resizeDynamicActions(const QString& sPrefix, int nMax);
    QString idOfAppAction(const QAction* pAction) const;
    int updateAppUiMacros();
    QString applyAppUiMacros(const QString& sText, bool bCleanUp) const;

    // --- records ---
    // Copies the first recent-database record of the same file into xEntry.
    bool getRecentDbInfo(const QString& sDbPath, _CMruDbEntry& xEntry) const;
    // Puts the record first in the recent-database list (in place of the file's old one)
    // and notes that this copy recorded the file: a write of the settings file keeps it
    // before what another copy of the program recorded meanwhile.
    void recordRecentDb(const _CMruDbEntry& xEntry);

    // --- run-time state (never written to the settings file) ---
    bool m_bPortableIni = false; // settings and shortcuts files beside the program
    QString m_sProductName;
    QString m_sEditionName;
    int m_nVerMajor = -1;
    int m_nVerMinor = -1;
    int m_nVerRevision = -1;
    QString m_sVerState;
    QFont m_xUIFont;
    _CKeyValEntries m_xLangEntries;
    _CKeyValEntries m_xBtnIconEntries;
    _CKeyValEntries m_xShortcutEntries;
    _CKeyValEntries m_xMimeTypeEntries;

    // Extension lists derived from the file-type lists (sorted case-insensitively).
    QStringList m_vExtsHtmlEditable;
    QStringList m_vExtsHtmlViewable;
    QStringList m_vExtsHtmlContent;
    QStringList m_vExtsRichEditable;
    QStringList m_vExtsRichViewable;
    QStringList m_vExtsPlainEditable;
    QStringList m_vExtsTextDocs;
    QStringList m_vExtsIgnored;
    QStringList m_vExtsWebHtml;
    QStringList m_vExtsWebRtf;
    QStringList m_vExtsParseAsText;
    QStringList m_vExtsHtmlDocs;
    QStringList m_vExtsRichDocs;
    QStringList m_vExtsMarkdown;
    QStringList m_vExtsRtf;
    QStringList m_vExtsSourceCode;
    QStringList m_vExtsImages;
    QVector<int> m_vBareHotKeys; // keys accepted as shortcuts without a modifier

    QStringList m_vRecentSearchPhrases; // newest first
    int m_nRecentSearchPhrasesMax = 32; // the search bar cuts the list to this many

    // Named colours: in file order (sorted when App.UI.SortColorList), by lower-case
    // name, and by QColor::name() to the name as written.
    QVector<QPair<QString, QColor>> m_vNamedColors;
    QMap<QString, QColor> m_mColorsByName;
    QMap<QString, QString> m_mNamesByColor;

    int m_nFormatBrushMode = 0;
    _CTextCharFormat m_xFormatBrush;
    bool m_bStorageCanEncrypt = false;
    // The navigation list or calendar that took the keyboard focus last; null once it
    // lost it (or was destroyed). Panes set it on focus-in and clear it on focus-out; the
    // search results list sets it on focus-in.
    QPointer<QWidget> m_pFocusWidget;
    // Folder of the document-parser libraries ("./" the program folder, "~/" home); no
    // settings key sets it. Parsers are never loaded from the program folder itself.
    QString m_sPathParserDll = QStringLiteral("./parsers/");
    unsigned int m_nLaunchCount = 0; // stored under "Stats.LaunchCount"

    // --- keys that later parts read beyond the three main tables ---
    int m_nContentCountDocFormatHtml = 0; // Content.CountDocFormat.Html
    int m_nContentCountDocFormatRich = 0; // Content.CountDocFormat.Rich
    int m_nContentCountDocFormatText = 0; // Content.CountDocFormat.Text
    int m_nContentCountDocFormatMd = 0;   // Content.CountDocFormat.Md

    // --- Application keys: App.Path, App.Prompt, App.Tweak, App.UI, App.NetworkProxy, Backup, Index, Query,
    // FindText, Parser, MRU, Dlg, p ---
    QString m_sAppPathDllQsf5;                           // App.Path.Dll.Qsf5
    QString m_sAppPathDllIndexer;                        // App.Path.Dll.Indexer
    QString m_sAppPathDllGmp;                            // App.Path.Dll.Gmp
    QString m_sAppPathDllZip;                            // App.Path.Dll.Zip
    QString m_sAppPathLanguages;                         // App.Path.Languages
    QString m_sAppPathThemes;                            // App.Path.Themes
    QString m_sAppPathWallpapers;                        // App.Path.Wallpapers
    QString m_sAppPathIconsDef;                          // App.Path.Icons.Def
    QString m_sAppPathIconsExtra;                        // App.Path.Icons.Extra
    QString m_sAppPathScripts;                           // App.Path.Scripts
    QString m_sAppPathSpecs;                             // App.Path.Specs
    QString m_sAppPathNewFiles;                          // App.Path.NewFiles
    QString m_sAppPathPluginFiles;                       // App.Path.PluginFiles
    QString m_sAppPathTempFiles;                         // App.Path.TempFiles
    QString m_sAppPathDbFiles;                           // App.Path.DbFiles
    QString m_sAppPathUserFiles;                         // App.Path.UserFiles
    QString m_sAppPathMathjax;                           // App.Path.Mathjax
    bool m_bAppPromptOnDbIndexOutdated{};                // App.Prompt.OnDbIndexOutdated
    bool m_bAppPromptOnAttachmentsDeletion{};            // App.Prompt.OnAttachmentsDeletion
    bool m_bAppPromptOnCustomIconsDeletion{};            // App.Prompt.OnCustomIconsDeletion
    bool m_bAppPromptOnSearchesDeletion{};               // App.Prompt.OnSearchesDeletion
    bool m_bAppPromptOnBookmarksDeletion{};              // App.Prompt.OnBookmarksDeletion
    bool m_bAppPromptOnDbMaintenance{};                  // App.Prompt.OnDbMaintenance
    bool m_bAppPromptOnDbBackup{};                       // App.Prompt.OnDbBackup
    bool m_bAppPromptOnInfoItemDeletion{};               // App.Prompt.OnInfoItemDeletion
    bool m_bAppPromptOnLabelItemDeletion{};              // App.Prompt.OnLabelItemDeletion
    bool m_bAppPromptOnInfoItemUnlabel{};                // App.Prompt.OnInfoItemUnlabel
    bool m_bAppPromptOnInfoItemUncalendar{};             // App.Prompt.OnInfoItemUncalendar
    bool m_bAppPromptOnInfoItemUnlink{};                 // App.Prompt.OnInfoItemUnlink
    bool m_bAppPromptOnCancelSymlink{};                  // App.Prompt.OnCancelSymlink
    bool m_bAppPromptOnCancelHyperlink{};                // App.Prompt.OnCancelHyperlink
    bool m_bAppPromptOnBookmarkDeletion{};               // App.Prompt.OnBookmarkDeletion
    bool m_bAppPromptOnClearMruList{};                   // App.Prompt.OnClearMruList
    bool m_bAppPromptOnOpenRandomFiles{};                // App.Prompt.OnOpenRandomFiles
    bool m_bAppPromptOnOpenLegacyRtfNotes{};             // App.Prompt.OnOpenLegacyRtfNotes
    bool m_bAppPromptOnSaveShortcut{};                   // App.Prompt.OnSaveShortcut
    bool m_bAppPromptOnOpenDocExternally{};              // App.Prompt.OnOpenDocExternally
    bool m_bAppPromptOnStylesheetDeletion{};             // App.Prompt.OnStylesheetDeletion
    bool m_bAppPromptOnQuickCalendar{};                  // App.Prompt.OnQuickCalendar
    bool m_bAppPromptOnQuickLabel{};                     // App.Prompt.OnQuickLabel
    bool m_bAppPromptOnDownloadImages{};                 // App.Prompt.OnDownloadImages
    bool m_bAppPromptOnDragImgDatToAttach{};             // App.Prompt.OnDragImgDatToAttach
    bool m_bAppPromptOnLoadLargeKvxFiles{};              // App.Prompt.OnLoadLargeKvxFiles
    bool m_bAppPromptOnPasteToApplyLabels{};             // App.Prompt.OnPasteToApplyLabels
    bool m_bAppPromptOnPasteToReplicateInfoItems{};      // App.Prompt.OnPasteToReplicateInfoItems
    bool m_bAppPromptOnPasteToNewAttachment{};           // App.Prompt.OnPasteToNewAttachment
    bool m_bAppPromptOnPasteToNewImgFile{};              // App.Prompt.OnPasteToNewImgFile
    int m_nAppTweakIntervalAutoSave{};                   // App.Tweak.IntervalAutoSave
    int m_nAppTweakIntervalUpdateUI{};                   // App.Tweak.IntervalUpdateUI
    int m_nAppTweakIntervalTrackExternOpens{};           // App.Tweak.IntervalTrackExternOpens
    int m_nAppTweakIntervalReloadQss{};                  // App.Tweak.IntervalReloadQss
    int m_nAppTweakDelaySearchAsType{};                  // App.Tweak.DelaySearchAsType
    int m_nAppTweakDelayHighlightAsType{};               // App.Tweak.DelayHighlightAsType
    int m_nAppTweakDelayRemindingAfterOpenDb{};          // App.Tweak.DelayRemindingAfterOpenDb
    int m_nAppTweakAdvanceAlarm{};                       // App.Tweak.AdvanceAlarm
    int m_nAppTweakExpiredAlarm{};                       // App.Tweak.ExpiredAlarm
    QString m_sAppTweakUriSchemes;                       // App.Tweak.UriSchemes
    bool m_bAppTweakLegacyRtfNotes{};                    // App.Tweak.LegacyRtfNotes
    bool m_bAppTweakCreateClipnestCacheDir{};            // App.Tweak.CreateClipnestCacheDir
    bool m_bAppTweakRevealDefNoteFn{};                   // App.Tweak.RevealDefNoteFn
    QString m_sAppTweakPreferredFormatToSaveImage;       // App.Tweak.PreferredFormatToSaveImage
    QString m_sAppTweakFnToSaveBase64Image;              // App.Tweak.FnToSaveBase64Image
    int m_nAppTweakTooltipTextMaxLen{};                  // App.Tweak.TooltipTextMaxLen
    QString m_sAppTweakCharset;                          // App.Tweak.Charset
    int m_nAppTweakMaxImgSizeInTooltip{};                // App.Tweak.MaxImgSizeInTooltip
    unsigned int m_uAppTweakTreeViewDragDropDefAction{}; // App.Tweak.TreeViewDragDropDefAction
    qint64 m_nAppTweakSizeLimitOfDbFile{};               // App.Tweak.SizeLimitOfDbFile
    QString m_sAppTweakFixedPitchFontFamily;             // App.Tweak.FixedPitchFontFamily
    bool m_bAppTweakShowFullLocationInTitleBar{};        // App.Tweak.ShowFullLocationInTitleBar
    QString m_sAppTweakPasteImgIntoHtmlAs;               // App.Tweak.PasteImgIntoHtmlAs
    QString m_sAppTweakPasteImgIntoMdAs;                 // App.Tweak.PasteImgIntoMdAs
    bool m_bAppTweakDumpAppQssToFile{};                  // App.Tweak.DumpAppQssToFile
    QString m_sAppUICurTheme;                            // App.UI.CurTheme
    QString m_sAppUILanguage;                            // App.UI.Language
    bool m_bAppUIAutoDetectLang{};                       // App.UI.AutoDetectLang
    bool m_bAppUITrayIcon{};                             // App.UI.TrayIcon
    QString m_sAppUIToolBars;                            // App.UI.ToolBars
    bool m_bAppUIShowMenuIcons{};                        // App.UI.ShowMenuIcons
    bool m_bAppUIShowTabIcons{};                         // App.UI.ShowTabIcons
    bool m_bAppUISetPaneDispAttrByToolBar{};             // App.UI.SetPaneDispAttrByToolBar
    bool m_bAppUIFullScreen{};                           // App.UI.FullScreen
    bool m_bAppUIFrameMaximized{};                       // App.UI.FrameMaximized
    QSize m_szAppUIFrameMinSize;                         // App.UI.FrameMinSize
    QRect m_rcAppUIFrameGeometry;                        // App.UI.FrameGeometry
    int m_nAppUIScreenIndex{};                           // App.UI.ScreenIndex
    double m_dAppUISearchResPaneSize{};                  // App.UI.SearchResPaneSize
    int m_nAppUIColNumOfColorList{};                     // App.UI.ColNumOfColorList
    bool m_bAppUISortColorList{};                        // App.UI.SortColorList
    bool m_bAppUIMenuBarCapture{};                       // App.UI.MenuBar.Capture
    bool m_bAppUIMenuBarShare{};                         // App.UI.MenuBar.Share
    bool m_bAppUIMenuBarSearch{};                        // App.UI.MenuBar.Search
    bool m_bAppUIMenuBarAttachments{};                   // App.UI.MenuBar.Attachments
    bool m_bAppUIMenuBarParagraph{};                     // App.UI.MenuBar.Paragraph
    bool m_bAppUIMenuBarStylesheet{};                    // App.UI.MenuBar.Stylesheet
    bool m_bAppUIMenuBarBookmarks{};                     // App.UI.MenuBar.Bookmarks
    bool m_bAppUIMenuBarInsert{};                        // App.UI.MenuBar.Insert
    bool m_bAppUIMenuBarTable{};                         // App.UI.MenuBar.Table
    bool m_bAppUIMenuBarHistory{};                       // App.UI.MenuBar.History
    QString m_sAppUIPasscodeToUnlock;                    // App.UI.PasscodeToUnlock
    int m_nAppUIIdleMinutesToLock{};                     // App.UI.IdleMinutesToLock
    bool m_bAppUILockOnMinimized{};                      // App.UI.LockOnMinimized
    QString m_sAppNetworkProxyType;                      // App.NetworkProxy.Type
    QString m_sAppNetworkProxyHostname;                  // App.NetworkProxy.Hostname
    int m_nAppNetworkProxyPort{};                        // App.NetworkProxy.Port
    QString m_sAppNetworkProxyUsername;                  // App.NetworkProxy.Username
    QString m_sAppNetworkProxyPasswd;                    // App.NetworkProxy.Passwd
    QString m_sBackupCustomPath;                         // Backup.CustomPath
    bool m_bBackupOnDbOpen{};                            // Backup.OnDbOpen
    bool m_bBackupOnDbMaintenance{};                     // Backup.OnDbMaintenance
    bool m_bBackupOnceADay{};                            // Backup.OnceADay
    bool m_bBackupInsertDateStamp{};                     // Backup.InsertDateStamp
    bool m_bBackupKeepKvxExt{};                          // Backup.KeepKvxExt
    int m_nIndexParseMaxFileSize{};                      // Index.Parse.MaxFileSize
    int m_nIndexCacheSizePath{};                         // Index.CacheSize.Path
    int m_nIndexCacheSizeEntry{};                        // Index.CacheSize.Entry
    bool m_bIndexAutoExecOnSave{};                       // Index.AutoExec.OnSave
    bool m_bIndexUseLegacyIndexPath{};                   // Index.UseLegacyIndexPath
    QString m_sIndexCustomPath;                          // Index.CustomPath
    _CQueryItem m_xQueryItemDef;                         // Query.Item.Def
    int m_nQueryDeepScanPolicy{};                        // Query.DeepScanPolicy
    bool m_bQueryAutoDetectRegExp{};                     // Query.AutoDetectRegExp
    int m_nQueryMenuMaxSavedSearches{};                  // Query.Menu.MaxSavedSearches
    bool m_bFindTextCaseSensitive{};                     // FindText.CaseSensitive
    bool m_bFindTextHighlightAll{};                      // FindText.HighlightAll
    bool m_bParserCacheParsedDocuments{};                // Parser.CacheParsedDocuments
    int m_nMRUInfoItemsCacheListMaxLen{};                // MRU.InfoItems.CacheList.MaxLen
    int m_nMRUInfoItemsHistoryMenuMaxLen{};              // MRU.InfoItems.HistoryMenu.MaxLen
    int m_nMRUInfoItemsGoBackMenuMaxLen{};               // MRU.InfoItems.GoBackMenu.MaxLen
    int m_nMRUDBsCacheListMaxNum{};                      // MRU.DBs.CacheList.MaxNum
    int m_nMRUDBsAutoLoadMaxNum{};                       // MRU.DBs.AutoLoad.MaxNum
    bool m_bMRUDBsAutoLoadEnabled{};                     // MRU.DBs.AutoLoad.Enabled
    QVector<_CMruDbEntry> m_vMRUDBs;                     // MRU.DBs
    int m_nDlgCustomTimeStampDatePicture{};              // Dlg.CustomTimeStamp.DatePicture
    int m_nDlgCustomTimeStampTimePicture{};              // Dlg.CustomTimeStamp.TimePicture
    QString m_sDlgReplaceFmtText;                        // Dlg.ReplaceFmt.Text
    _CTextCharFormat m_xDlgReplaceFmtFormat;             // Dlg.ReplaceFmt.Format
    bool m_bDlgPluginListShowDetails{};                  // Dlg.PluginList.ShowDetails
    double m_dDlgTextBoxFontSize{};                      // Dlg.TextBox.FontSize
    QString m_sDlgMsgBoxLineHeight;                      // Dlg.MsgBox.LineHeight
    bool m_bDlgCBMonitorPasteNewItem{};                  // Dlg.CBMonitor.PasteNewItem
    QString m_sDlgCBMonitorContentType;                  // Dlg.CBMonitor.ContentType
    QMap<QString, QString> m_mP;                         // p
    QStringList
        m_vAppRecoveryFiles; // App.Recovery.Files: unsaved texts kept at an end, told at the next start

    // --- Keys of views and editors: View, Nav, Content, HtmlEdit, Markdown, TextStyle, RichEdit, PlainEdit,
    // Relation, FileTypes, Results, TagResults ---
    bool m_bViewNavigationPaneVisible{};               // View.NavigationPane.Visible
    bool m_bViewNavigationPaneTabsVisible{};           // View.NavigationPane.Tabs.Visible
    bool m_bViewNavigationPaneToolBarVisible{};        // View.NavigationPane.ToolBar.Visible
    bool m_bViewSearchResPaneVisible{};                // View.SearchResPane.Visible
    bool m_bViewStatusBarVisible{};                    // View.StatusBar.Visible
    int m_nViewRelationPaneDisplayMode{};              // View.RelationPane.DisplayMode
    bool m_bViewRelationPaneToolBarVisible{};          // View.RelationPane.ToolBar.Visible
    QString m_sViewEventLogFilter;                     // View.EventLog.Filter
    double m_dViewEventLogWidth{};                     // View.EventLog.Width
    double m_dViewEventLogHeight{};                    // View.EventLog.Height
    double m_dViewReminderPaneWidth{};                 // View.ReminderPane.Width
    double m_dViewReminderPaneHeight{};                // View.ReminderPane.Height
    double m_dViewAdvSearchFormWidth{};                // View.AdvSearchForm.Width
    double m_dViewAdvSearchFormHeight{};               // View.AdvSearchForm.Height
    int m_nNavOutlineItemTextMaxLen{};                 // Nav.Outline.ItemTextMaxLen
    bool m_bNavOutlineShowCustomIcons{};               // Nav.Outline.ShowCustomIcons
    bool m_bNavOutlineDragDrop{};                      // Nav.Outline.DragDrop
    bool m_bNavOutlineIndicateItemLinks{};             // Nav.Outline.IndicateItemLinks
    bool m_bNavOutlineIndicateAttachments{};           // Nav.Outline.IndicateAttachments
    bool m_bNavOutlineIndicateNewItems{};              // Nav.Outline.IndicateNewItems
    bool m_bNavOutlineJumpToRealItem{};                // Nav.Outline.JumpToRealItem
    bool m_bNavOutlineMultiSelecting{};                // Nav.Outline.MultiSelecting
    unsigned int m_uNavOutlineCalDatePosition{};       // Nav.Outline.CalDatePosition
    bool m_bNavOutlineFileSystemIcons{};               // Nav.Outline.FileSystemIcons
    bool m_bNavOutlineTooltipDetailed{};               // Nav.Outline.TooltipDetailed
    bool m_bNavOutlineSetItemStyleByToolBtns{};        // Nav.Outline.SetItemStyleByToolBtns
    bool m_bNavOutlineApplyIconOnLabelling{};          // Nav.Outline.ApplyIconOnLabelling
    int m_nNavOutlineItemPadding{};                    // Nav.Outline.ItemPadding
    bool m_bNavOutlineDblClickToExpand{};              // Nav.Outline.DblClickToExpand
    bool m_bNavOutlineLinkCalendarWithNewItems{};      // Nav.Outline.LinkCalendarWithNewItems
    bool m_bNavOutlineIconHueAsBackground{};           // Nav.Outline.IconHueAsBackground
    bool m_bNavOutlineBackColorFromTitleText{};        // Nav.Outline.BackColorFromTitleText
    bool m_bNavLabelSearchSubLabels{};                 // Nav.Label.SearchSubLabels
    bool m_bNavLabelShowCustomIcons{};                 // Nav.Label.ShowCustomIcons
    bool m_bNavLabelDragDrop{};                        // Nav.Label.DragDrop
    bool m_bNavLabelCountingItems{};                   // Nav.Label.CountingItems
    bool m_bNavLabelDblClickToExpand{};                // Nav.Label.DblClickToExpand
    int m_nNavLabelItemPadding{};                      // Nav.Label.ItemPadding
    bool m_bNavThreadCountingItems{};                  // Nav.Thread.CountingItems
    bool m_bNavCalendarDragDrop{};                     // Nav.Calendar.DragDrop
    unsigned int m_uNavCalendarViewMode{};             // Nav.Calendar.ViewMode
    bool m_bNavCalendarSundayFirst{};                  // Nav.Calendar.SundayFirst
    bool m_bNavSavedSearchesShowCustomIcons{};         // Nav.SavedSearches.ShowCustomIcons
    bool m_bNavSavedSearchesDragDrop{};                // Nav.SavedSearches.DragDrop
    bool m_bNavOverviewShowStgStats{};                 // Nav.Overview.ShowStgStats
    bool m_bNavOverviewShowIcons{};                    // Nav.Overview.ShowIcons
    int m_nContentDefViewerForHtml{};                  // Content.DefViewerForHtml
    int m_nContentDefViewerForMarkdown{};              // Content.DefViewerForMarkdown
    int m_nContentDefViewerForSourceCode{};            // Content.DefViewerForSourceCode
    QString m_sContentDefContentType;                  // Content.DefContentType
    QString m_sContentStyleNameToHighlightOccurrences; // Content.StyleNameToHighlightOccurrences
    double m_dContentDefDocumentMargin{};              // Content.DefDocumentMargin
    bool m_bContentCtrlWheelToZoom{};                  // Content.CtrlWheelToZoom
    bool m_bContentAutoSyntaxHighlight{};              // Content.AutoSyntaxHighlight
    bool m_bContentOpenInEditModeDefContents{};        // Content.OpenInEditMode.DefContents
    bool m_bContentOpenInEditModeAttachments{};        // Content.OpenInEditMode.Attachments
    bool m_bContentOpenInEditModeMarkdownDocs{};       // Content.OpenInEditMode.MarkdownDocs
    QString m_sContentMathjaxConfig;                   // Content.Mathjax.Config
    int m_nContentMathjaxScale{};                      // Content.Mathjax.Scale
    QString m_sContentMathRenderers;                   // Content.Math.Renderers
    bool m_bContentAutoDetectThreads{};                // Content.AutoDetectThreads
    _CWidgetDispAttr m_xHtmlEditDefTxtFmt;             // HtmlEdit.DefTxtFmt
    QString m_sHtmlEditDefLineSpacing;                 // HtmlEdit.DefLineSpacing
    QString m_sHtmlEditDefMarginTop;                   // HtmlEdit.DefMarginTop
    QString m_sHtmlEditDefMarginBottom;                // HtmlEdit.DefMarginBottom
    QString m_sHtmlEditDefStartIndent;                 // HtmlEdit.DefStartIndent
    QString m_sHtmlEditDefMarginLeft;                  // HtmlEdit.DefMarginLeft
    QString m_sHtmlEditDefMarginRight;                 // HtmlEdit.DefMarginRight
    bool m_bHtmlEditEnableOnlineContents{};            // HtmlEdit.EnableOnlineContents
    bool m_bHtmlEditImageGallery{};                    // HtmlEdit.ImageGallery
    bool m_bHtmlEditRenderMarkdown{};                  // HtmlEdit.RenderMarkdown
    bool m_bHtmlEditRenderRtf{};                       // HtmlEdit.RenderRtf
    bool m_bHtmlEditBeautifyHtmlSrc{};                 // HtmlEdit.BeautifyHtmlSrc
    QString m_sHtmlEditSyntaxHighlightStyleName;       // HtmlEdit.SyntaxHighlightStyleName
    int m_nHtmlEditTimeoutSyncRunJsMajor{};            // HtmlEdit.TimeoutSyncRunJsMajor
    int m_nHtmlEditTimeoutSyncRunJsMinor{};            // HtmlEdit.TimeoutSyncRunJsMinor
    int m_nHtmlEditDelayRunCppInWebChannel{};          // HtmlEdit.DelayRunCppInWebChannel
    int m_nHtmlEditIntervalReplaceAll{};               // HtmlEdit.IntervalReplaceAll
    int m_nHtmlEditTabWidth{};                         // HtmlEdit.TabWidth
    bool m_bHtmlEditDragDrop{};                        // HtmlEdit.DragDrop
    double m_dHtmlEditZoomFactor{};                    // HtmlEdit.ZoomFactor
    QString m_sHtmlEditExternalCssFile;                // HtmlEdit.ExternalCssFile
    QString m_sHtmlEditWebsiteHostPattern;             // HtmlEdit.WebsiteHostPattern
    bool m_bHtmlEditConstrainImgMaxWidth{};            // HtmlEdit.ConstrainImgMaxWidth
    bool m_bHtmlEditDblClickCodeToCopy{};              // HtmlEdit.DblClickCodeToCopy
    bool m_bMarkdownUseTocJs{};                        // Markdown.UseTocJs
    bool m_bMarkdownUseMermaidJs{};                    // Markdown.UseMermaidJs
    bool m_bMarkdownUseFlowchartJs{};                  // Markdown.UseFlowchartJs
    bool m_bMarkdownUseHighlightJs{};                  // Markdown.UseHighlightJs
    bool m_bMarkdownUsePanguJs{};                      // Markdown.UsePanguJs
    _CNamedTextStyles m_xTextStyle;                    // TextStyle
    _CWidgetDispAttr m_xRichEditDefTxtFmt;             // RichEdit.DefTxtFmt
    bool m_bRichEditWordWrappable{};                   // RichEdit.WordWrappable
    int m_nRichEditTabStopWidth{};                     // RichEdit.TabStop.Width
    bool m_bRichEditDetectUrls{};                      // RichEdit.DetectUrls
    bool m_bRichEditTrackUrls{};                       // RichEdit.TrackUrls
    bool m_bRichEditHighlightNumbers{};                // RichEdit.HighlightNumbers
    bool m_bRichEditHighlightDatestamps{};             // RichEdit.HighlightDatestamps
    bool m_bRichEditHighlightTimestamps{};             // RichEdit.HighlightTimestamps
    _CWidgetDispAttr m_xPlainEditDefTxtFmt;            // PlainEdit.DefTxtFmt
    bool m_bPlainEditWordWrappable{};                  // PlainEdit.WordWrappable
    int m_nPlainEditTabStopWidth{};                    // PlainEdit.TabStop.Width
    bool m_bPlainEditDetectUrls{};                     // PlainEdit.DetectUrls
    bool m_bPlainEditTrackUrls{};                      // PlainEdit.TrackUrls
    bool m_bPlainEditHighlightNumbers{};               // PlainEdit.HighlightNumbers
    bool m_bPlainEditHighlightDatestamps{};            // PlainEdit.HighlightDatestamps
    bool m_bPlainEditHighlightTimestamps{};            // PlainEdit.HighlightTimestamps
    bool m_bRelationListDragDrop{};                    // Relation.List.DragDrop
    bool m_bRelationListTooltipDetailed{};             // Relation.List.TooltipDetailed
    bool m_bRelationListShowIndirectLinks{};           // Relation.List.ShowIndirectLinks
    bool m_bRelationListDblClickToExpand{};            // Relation.List.DblClickToExpand
    bool m_bRelationListAutoLoadLabelledItems{};       // Relation.List.AutoLoadLabelledItems
    bool m_bRelationListAutoLoadThreadedItems{};       // Relation.List.AutoLoadThreadedItems
    QString m_sRelationListThreadTitlePicture;         // Relation.List.ThreadTitlePicture
    QString m_sRelationListColWidth;                   // Relation.List.ColWidth
    QString m_sRelationListColPosition;                // Relation.List.ColPosition
    QString m_sRelationListHiddenCols;                 // Relation.List.HiddenCols
    _CTreeViewDispAttr m_xRelationAttachment;          // Relation.Attachment
    bool m_bRelationAttachmentDragDrop{};              // Relation.Attachment.DragDrop
    bool m_bRelationAttachmentTooltipDetailed{};       // Relation.Attachment.TooltipDetailed
    QString m_sRelationAttachmentColWidth;             // Relation.Attachment.ColWidth
    QString m_sRelationAttachmentColPosition;          // Relation.Attachment.ColPosition
    QString m_sRelationAttachmentHiddenCols;           // Relation.Attachment.HiddenCols
    QStringList m_vRelationAttachmentOpenWithPrograms; // Relation.Attachment.OpenWith.Programs
    QString m_sRelationAttachmentOpenWithLastInvoked;  // Relation.Attachment.OpenWith.LastInvoked
    _CTreeViewDispAttr m_xRelationItemLink;            // Relation.ItemLink
    _CTreeViewDispAttr m_xRelationSymLink;             // Relation.SymLink
    _CTreeViewDispAttr m_xRelationCategory;            // Relation.Category
    QString m_sFileTypesContentAutoLoad;               // FileTypes.Content.AutoLoad
    bool m_bResultsListDragDrop{};                     // Results.List.DragDrop
    bool m_bResultsListSingleClickToTrigger{};         // Results.List.SingleClickToTrigger
    QString m_sResultsListColWidth;                    // Results.List.ColWidth
    QString m_sResultsListColPosition;                 // Results.List.ColPosition
    QString m_sResultsListHiddenCols;                  // Results.List.HiddenCols
    bool m_bResultsListTooltipDetailed{};              // Results.List.TooltipDetailed
    int m_nResultsHistoryMaxNum{};                     // Results.History.MaxNum
    QString m_sTagResultsListColWidth;                 // TagResults.List.ColWidth
    QString m_sTagResultsListColPosition;              // TagResults.List.ColPosition
    QString m_sTagResultsListHiddenCols;               // TagResults.List.HiddenCols

    // --- UI theme keys (also read from a theme's settings file) ---
    _CWidgetDispAttr m_xAppUI;                   // App.UI
    QString m_sAppUIBaseTheme;                   // App.UI.BaseTheme
    int m_nAppUIForegroundOpacity{};             // App.UI.Foreground.Opacity
    int m_nAppUIBackgroundOpacity{};             // App.UI.Background.Opacity
    int m_nAppUILighterColorFactor1{};           // App.UI.LighterColor.Factor1
    int m_nAppUILighterColorFactor2{};           // App.UI.LighterColor.Factor2
    int m_nAppUILighterColorFactor3{};           // App.UI.LighterColor.Factor3
    int m_nAppUIDarkerColorFactor1{};            // App.UI.DarkerColor.Factor1
    int m_nAppUIDarkerColorFactor2{};            // App.UI.DarkerColor.Factor2
    int m_nAppUIDarkerColorFactor3{};            // App.UI.DarkerColor.Factor3
    QString m_sAppUISelectionForeColor;          // App.UI.Selection.ForeColor
    QString m_sAppUISelectionBackColor;          // App.UI.Selection.BackColor
    QString m_sAppUISvgIconColor;                // App.UI.SvgIconColor
    QString m_sAppUIDocFmtPickerColor;           // App.UI.DocFmtPickerColor
    QString m_sAppUIErrMsgColor;                 // App.UI.ErrMsgColor
    QString m_sAppUITreeLineColor;               // App.UI.TreeLineColor
    int m_nAppUITreeLineWidth{};                 // App.UI.TreeLineWidth
    int m_nAppUITreeLinePenStyle{};              // App.UI.TreeLinePenStyle
    QString m_sAppUITooltipForeColor;            // App.UI.Tooltip.ForeColor
    QString m_sAppUITooltipBackColor;            // App.UI.Tooltip.BackColor
    QString m_sAppUITooltipHighlightedForeColor; // App.UI.Tooltip.Highlighted.ForeColor
    QString m_sAppUITooltipHighlightedBackColor; // App.UI.Tooltip.Highlighted.BackColor
    QString m_sAppUITabNormalBackground;         // App.UI.TabNormal.Background
    QString m_sAppUITabSelectedBackground;       // App.UI.TabSelected.Background
    QString m_sAppUITabHoverBackground;          // App.UI.TabHover.Background
    QString m_sAppUITabNormalForeground;         // App.UI.TabNormal.Foreground
    QString m_sAppUITabSelectedForeground;       // App.UI.TabSelected.Foreground
    QString m_sAppUITabHoverForeground;          // App.UI.TabHover.Foreground
    int m_nAppUIIconSizeZoomLevel{};             // App.UI.IconSize.ZoomLevel
    int m_nAppUIIconSizeCommon{};                // App.UI.IconSize.Common
    int m_nAppUIIconSizeButton{};                // App.UI.IconSize.Button
    int m_nAppUIIconSizeListItem{};              // App.UI.IconSize.ListItem
    int m_nAppUIIconSizeMenuItem{};              // App.UI.IconSize.MenuItem
    int m_nAppUIIconSizeBadge{};                 // App.UI.IconSize.Badge
    _CTreeViewDispAttr m_xNavOutline;            // Nav.Outline
    _CTreeViewDispAttr m_xNavLabel;              // Nav.Label
    _CTreeViewDispAttr m_xNavThread;             // Nav.Thread
    _CWidgetDispAttr m_xNavCalendar;             // Nav.Calendar
    _CTreeViewDispAttr m_xNavSavedSearches;      // Nav.SavedSearches
    _CTreeViewDispAttr m_xNavOverview;           // Nav.Overview
    bool m_bNavLabelShowBackColor{};             // Nav.Label.ShowBackColor
    QColor m_clrNavLabelDefBackColor;            // Nav.Label.DefBackColor
    QString m_sNavCalendarCellForeColor;         // Nav.Calendar.Cell.ForeColor
    QString m_sNavCalendarCellBackColor;         // Nav.Calendar.Cell.BackColor
    QString m_sNavCalendarTodayForeColor;        // Nav.Calendar.Today.ForeColor
    QString m_sNavCalendarTodayBackColor;        // Nav.Calendar.Today.BackColor
    _CTreeViewDispAttr m_xRelationPane;          // Relation.Pane
    _CTreeViewDispAttr m_xResultsList;           // Results.List
    QString m_sDocumentHyperlinkColor;           // Document.HyperlinkColor
    QString m_sDocumentMatchOccurForeColor;      // Document.MatchOccur.ForeColor
    QString m_sDocumentMatchOccurBackColor;      // Document.MatchOccur.BackColor
    QString m_sDocumentHighlightingForeColor;    // Document.Highlighting.ForeColor
    QString m_sDocumentHighlightingBackColor;    // Document.Highlighting.BackColor

private:
    void loadNamedColors(const QString& sText);
    // Before a write of the settings file at sPath: the lists another running copy may have
    // changed there are merged with the file's (settings/SettingsMerge_p.h). Afterwards, or
    // after a read, what the file holds becomes the base of the next merge.
    void mergeListsWithFile(const QString& sPath);
    void takeListsAsBase();

    // The lists as this copy last read or wrote them, and the files it recorded since.
    QVector<_CMruDbEntry> m_vMRUDBsBase;
    QStringList m_vMRUDBsRecorded;
    QMap<QString, QString> m_mPBase;
    QStringList m_vAppRecoveryFilesBase;
    _CNamedTextStyles m_xTextStyleBase;
};

// The one settings object of the program; lives for the whole process.
extern _CAppSettings g_xOpt;

// Load: the member becomes the key's value, or sDef when the key is absent. Save: the
// member is stored under the key.
void ddxString(_CKeyValEntries& xEntries, bool bLoad, const QString& sKey, QString& sVal,
               const QString& sDef);
void ddxBool(_CKeyValEntries& xEntries, bool bLoad, const QString& sKey, bool& bVal, bool bDef);
// Saving writes the shorter of fixed and exponent notation, at most 6 significant digits.
void ddxDouble(_CKeyValEntries& xEntries, bool bLoad, const QString& sKey, double& dVal, double dDef);
// Unsigned 32-bit, base 10; a text that does not convert gives 0.
void iniGetUInt(const _CKeyValEntries& xEntries, const QString& sKey, unsigned int& nVal, unsigned int nDef);
void iniPutUInt(_CKeyValEntries& xEntries, const QString& sKey, unsigned int nVal);
