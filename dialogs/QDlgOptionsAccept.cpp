// Writing the options dialog back: one table maps every control (by its object name, the
// caption key) to a settings key, its member and a conversion. accept() reads the whole
// table into a change set first and applies it only when nothing failed.
#include "dialogs/OptionsPage_p.h"
#include "dialogs/QDlgOptions.h"

#include "core/ColorUtils.h"
#include "core/KeyValEntries.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/QTreeWidgetEx.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTextCodec>

#include <variant>
#include <vector>

namespace {

using S = _CAppSettings;

// How a control's state becomes a setting. "Skip" below means the setting keeps its value.
enum class _TConv {
    Checked,         // check box: checked state
    PromptChecked,   // Prompt page entry: checked exactly when Qt::Checked
    Spin,            // spin box: value
    DataInt,         // combo: current data as int; skip without a current item
    DataIntOr0,      // combo: current data as int, 0 without a current item
    DataIntPositive, // combo: current data as int; skip without a current item or when <= 0
    DataUIntMax2,    // combo: current data as unsigned (0 without a current item); skip above 2
    DataText,        // combo: current data as text; skip without a current item
    ItemText,        // combo: the current item's text; skip without a current item
    CurrentText,     // editable combo: its text, also when empty
    ScaleText,       // editable combo: its text as a number; skip outside 1..1000
    PositiveText,    // editable combo: its text as a number; skip when <= 0
    ProxyType,       // combo: current data when past the first ("N/A") item, else empty
    Color,           // colour combo: colour text ("transparent" stays)
    ColorCleared,    // colour combo: colour text, transparent stored as no colour
    Text,            // line edit: text as typed
    TextTrimmed,     // line edit: text trimmed
    TextNumber,      // line edit: trimmed text as a number, 0 when it is none
    Paragraph,       // paragraph combo: a value starting with a digit, else empty
    SearchDelay,     // check box: 500 when checked, -1 when not
    IndexFolder,     // line edit: a folder that does not exist is warned about and cleared
    BackupFolder,    // line edit: a folder that does not exist is warned about and kept
    Sample,          // text sample: its display attributes
    Charset,         // combo: a new codec name, also made the locale codec
    Passcode,        // password field: the digest of a changed passcode
};

// Changes that take effect after a restart, in the order they are listed.
enum _TRelaunch : int { NoRelaunch = 0, RelaunchMenuIcons, RelaunchZoom, RelaunchMenuBar, RelaunchFsIcons };

using _TMember = std::variant<bool S::*, int S::*, unsigned int S::*, QString S::*, _CWidgetDispAttr S::*,
                              _CTreeViewDispAttr S::*>;

// One line of the write-back table. eConv and xMember have to agree: readChanges() produces the
// value by eConv, and applyChanges() later reads it as the member's type. A text value on an int
// row would compile and silently become whatever QVariant::toInt() makes of it, usually 0.
struct _CRow
{
    // For Prompt page rows this is matched against the entry's Qt::UserRole data instead of an
    // object name. It has to be unique in the table's scope, since both lookups stop at the first
    // match.
    QString sCtl; // object name of the control: its caption key
    QString sKey; // the settings key
    // Also fixes the class of the control. Several conversions use the cast control without a null
    // test (Spin, CurrentText, Text, Color and Sample among them), so the widget carrying this
    // name must be of the class the conversion expects.
    _TConv eConv;
    // Pointer to member rather than a reference, so the table holds no values itself: reading and
    // writing go through g_xOpt at the time of the call.
    _TMember xMember;
    // NoRelaunch for settings that need no restart; otherwise the index of the flag in
    // _CChangeSet::vRelaunch that a changed value sets.
    _TRelaunch eRelaunch;
};

// M is deduced from the member pointer, so one helper serves all alternatives of _TMember. A
// member of a type that is not in the variant fails to compile here, which is the sign that
// differs() and applyChanges() need a branch for it too.
template <typename M>
_CRow row(const char* pszCtl, const char* pszKey, _TConv eConv, M pMember, _TRelaunch eRelaunch = NoRelaunch)
{
    return {QString::fromLatin1(pszCtl), QString::fromLatin1(pszKey), eConv, _TMember(pMember), eRelaunch};
}

// The table is built on the first call and never altered afterwards. That matters to
// _CChange::pRow, which keeps addresses of its elements. Controls are read, and settings written,
// in the order of the rows.
const std::vector<_CRow>& writeBackTable()
{
    using C = _TConv;
    // A lambda called on the spot lets the vector be const although it is filled in two steps: the
    // fixed rows, then one row for each entry of promptEntries().
    static const std::vector<_CRow> s_vRows = [] {
        std::vector<_CRow> v = {
            // General page; the interface sample first (the theme revert follows it)
            row("Dlg.Options.General.SampleText", "App.UI", C::Sample, &S::m_xAppUI),
            row("Dlg.Options.General.Icons.SysTrayIcon", "App.UI.TrayIcon", C::Checked, &S::m_bAppUITrayIcon),
            row("Dlg.Options.General.Icons.MenuIcons", "App.UI.ShowMenuIcons", C::Checked,
                &S::m_bAppUIShowMenuIcons, RelaunchMenuIcons),
            row("Dlg.Options.General.Selection.ForeColor", "App.UI.Selection.ForeColor", C::ColorCleared,
                &S::m_sAppUISelectionForeColor),
            row("Dlg.Options.General.Selection.BackColor", "App.UI.Selection.BackColor", C::ColorCleared,
                &S::m_sAppUISelectionBackColor),
            row("Dlg.Options.General.TreeLineStyle", "App.UI.TreeLinePenStyle", C::DataIntOr0,
                &S::m_nAppUITreeLinePenStyle),
            row("Dlg.Options.General.TreeLine.Color", "App.UI.TreeLineColor", C::Color,
                &S::m_sAppUITreeLineColor),
            row("Dlg.Options.General.TreeLine.Width", "App.UI.TreeLineWidth", C::Spin,
                &S::m_nAppUITreeLineWidth),
            row("Dlg.Options.General.Mru.AutoLoad", "MRU.DBs.AutoLoad.Enabled", C::Checked,
                &S::m_bMRUDBsAutoLoadEnabled),
            row("Dlg.Options.General.Mru.MaxNum", "MRU.DBs.CacheList.MaxNum", C::Spin,
                &S::m_nMRUDBsCacheListMaxNum),
            row("Dlg.Options.General.Charset.Descr", "App.Tweak.Charset", C::Charset, &S::m_sAppTweakCharset),
            row("Dlg.Options.General.Icons.Size", "App.UI.IconSize.ZoomLevel", C::DataInt,
                &S::m_nAppUIIconSizeZoomLevel, RelaunchZoom),
            row("Dlg.Options.General.SvgIconColor", "App.UI.SvgIconColor", C::ColorCleared,
                &S::m_sAppUISvgIconColor),
            row("Menu.Popup.Capture", "App.UI.MenuBar.Capture", C::Checked, &S::m_bAppUIMenuBarCapture,
                RelaunchMenuBar),
            row("Menu.Popup.Share", "App.UI.MenuBar.Share", C::Checked, &S::m_bAppUIMenuBarShare,
                RelaunchMenuBar),
            row("Menu.Popup.Search", "App.UI.MenuBar.Search", C::Checked, &S::m_bAppUIMenuBarSearch,
                RelaunchMenuBar),
            row("Menu.Popup.Attachments", "App.UI.MenuBar.Attachments", C::Checked,
                &S::m_bAppUIMenuBarAttachments, RelaunchMenuBar),
            row("Menu.Popup.Paragraph", "App.UI.MenuBar.Paragraph", C::Checked, &S::m_bAppUIMenuBarParagraph,
                RelaunchMenuBar),
            row("Menu.Popup.Stylesheet", "App.UI.MenuBar.Stylesheet", C::Checked,
                &S::m_bAppUIMenuBarStylesheet, RelaunchMenuBar),
            row("Menu.Popup.Bookmarks", "App.UI.MenuBar.Bookmarks", C::Checked, &S::m_bAppUIMenuBarBookmarks,
                RelaunchMenuBar),
            row("Menu.Popup.Insert", "App.UI.MenuBar.Insert", C::Checked, &S::m_bAppUIMenuBarInsert,
                RelaunchMenuBar),
            row("Menu.Popup.Table", "App.UI.MenuBar.Table", C::Checked, &S::m_bAppUIMenuBarTable,
                RelaunchMenuBar),
            row("Menu.Popup.History", "App.UI.MenuBar.History", C::Checked, &S::m_bAppUIMenuBarHistory,
                RelaunchMenuBar),
            row("Dlg.Options.General.LockScreen.IdleMinutes", "App.UI.IdleMinutesToLock", C::Spin,
                &S::m_nAppUIIdleMinutesToLock),
            row("Dlg.Options.General.LockScreen.OnMinimized", "App.UI.LockOnMinimized", C::Checked,
                &S::m_bAppUILockOnMinimized),
            row("Dlg.Options.General.SetPasscode", "App.UI.PasscodeToUnlock", C::Passcode,
                &S::m_sAppUIPasscodeToUnlock),

            // Outline, Label and Thread pages
            row("Dlg.Options.Outline.SampleText", "Nav.Outline", C::Sample, &S::m_xNavOutline),
            row("Dlg.Options.Outline.ShowIcons", "Nav.Outline.ShowCustomIcons", C::Checked,
                &S::m_bNavOutlineShowCustomIcons),
            row("Dlg.Options.Outline.IndicateNewItems", "Nav.Outline.IndicateNewItems", C::Checked,
                &S::m_bNavOutlineIndicateNewItems),
            row("Dlg.Options.Outline.IndicateAttachments", "Nav.Outline.IndicateAttachments", C::Checked,
                &S::m_bNavOutlineIndicateAttachments),
            row("Dlg.Options.Outline.UseLabelIcon", "Nav.Outline.ApplyIconOnLabelling", C::Checked,
                &S::m_bNavOutlineApplyIconOnLabelling),
            row("Dlg.Options.Outline.AutoLinkCalendar", "Nav.Outline.LinkCalendarWithNewItems", C::Checked,
                &S::m_bNavOutlineLinkCalendarWithNewItems),
            row("Dlg.Options.Outline.TooltipDetails", "Nav.Outline.TooltipDetailed", C::Checked,
                &S::m_bNavOutlineTooltipDetailed),
            row("Dlg.Options.Outline.IconHueAsBackground", "Nav.Outline.IconHueAsBackground", C::Checked,
                &S::m_bNavOutlineIconHueAsBackground),
            row("Dlg.Options.Outline.JumpToReal", "Nav.Outline.JumpToRealItem", C::Checked,
                &S::m_bNavOutlineJumpToRealItem),
            row("Dlg.Options.Outline.EnableDragDrop", "Nav.Outline.DragDrop", C::Checked,
                &S::m_bNavOutlineDragDrop),
            row("Dlg.Options.Outline.FileSystemIcons", "Nav.Outline.FileSystemIcons", C::Checked,
                &S::m_bNavOutlineFileSystemIcons, RelaunchFsIcons),
            row("Dlg.Options.Outline.ShowCalDate", "Nav.Outline.CalDatePosition", C::DataUIntMax2,
                &S::m_uNavOutlineCalDatePosition),
            row("Dlg.Options.Label.SampleText", "Nav.Label", C::Sample, &S::m_xNavLabel),
            row("Dlg.Options.Label.SearchSubLabels", "Nav.Label.SearchSubLabels", C::Checked,
                &S::m_bNavLabelSearchSubLabels),
            row("Dlg.Options.Label.ShowIcons", "Nav.Label.ShowCustomIcons", C::Checked,
                &S::m_bNavLabelShowCustomIcons),
            row("Dlg.Options.Label.ShowCount", "Nav.Label.CountingItems", C::Checked,
                &S::m_bNavLabelCountingItems),
            row("Dlg.Options.Label.EnableDragDrop", "Nav.Label.DragDrop", C::Checked,
                &S::m_bNavLabelDragDrop),
            row("Dlg.Options.Thread.SampleText", "Nav.Thread", C::Sample, &S::m_xNavThread),
            row("Dlg.Options.Thread.ShowCount", "Nav.Thread.CountingItems", C::Checked,
                &S::m_bNavThreadCountingItems),
            row("Dlg.Options.Thread.AutoDetection", "Content.AutoDetectThreads", C::Checked,
                &S::m_bContentAutoDetectThreads),

            // Content page, with the HTML page's code style among it
            row("Dlg.Options.Content.OnlineContents", "HtmlEdit.EnableOnlineContents", C::Checked,
                &S::m_bHtmlEditEnableOnlineContents),
            row("Dlg.Options.Content.EnableImageGallery", "HtmlEdit.ImageGallery", C::Checked,
                &S::m_bHtmlEditImageGallery),
            row("Dlg.Options.Content.RenderMarkdown", "HtmlEdit.RenderMarkdown", C::Checked,
                &S::m_bHtmlEditRenderMarkdown),
            row("Dlg.Options.Content.SyntaxSrcFiles", "Content.AutoSyntaxHighlight", C::Checked,
                &S::m_bContentAutoSyntaxHighlight),
            row("Dlg.Options.Content.EditableDefContents", "Content.OpenInEditMode.DefContents", C::Checked,
                &S::m_bContentOpenInEditModeDefContents),
            row("Dlg.Options.Content.EditableAttachments", "Content.OpenInEditMode.Attachments", C::Checked,
                &S::m_bContentOpenInEditModeAttachments),
            row("Dlg.Options.Content.EditableMakrdown", "Content.OpenInEditMode.MarkdownDocs", C::Checked,
                &S::m_bContentOpenInEditModeMarkdownDocs),
            row("Dlg.Options.Content.AutoTOC", "Markdown.UseTocJs", C::Checked, &S::m_bMarkdownUseTocJs),
            row("Dlg.Options.Content.RenderFlowchart", "Markdown.UseMermaidJs", C::Checked,
                &S::m_bMarkdownUseMermaidJs),
            row("Dlg.Options.Content.SyntaxCodeBlocks", "Markdown.UseHighlightJs", C::Checked,
                &S::m_bMarkdownUseHighlightJs),
            row("Dlg.Options.HtmlEdit.CodeStyle", "HtmlEdit.SyntaxHighlightStyleName", C::ItemText,
                &S::m_sHtmlEditSyntaxHighlightStyleName),
            row("Dlg.Options.Content.DefDocType", "Content.DefContentType", C::DataText,
                &S::m_sContentDefContentType),
            row("Dlg.Options.Content.CodeViewer", "Content.DefViewerForSourceCode", C::DataInt,
                &S::m_nContentDefViewerForSourceCode),
            row("Dlg.Options.Content.MathRender", "Content.Math.Renderers", C::DataText,
                &S::m_sContentMathRenderers),
            row("Dlg.Options.Content.Mathjax.LocalDir", "App.Path.Mathjax", C::Text, &S::m_sAppPathMathjax),
            row("Dlg.Options.Content.Mathjax.Config", "Content.Mathjax.Config", C::CurrentText,
                &S::m_sContentMathjaxConfig),
            row("Dlg.Options.Content.Mathjax.Scale", "Content.Mathjax.Scale", C::ScaleText,
                &S::m_nContentMathjaxScale),
            row("Dlg.Options.Content.NetProxy", "App.NetworkProxy.Type", C::ProxyType,
                &S::m_sAppNetworkProxyType),
            row("Dlg.Options.Content.NetProxy.Host", "App.NetworkProxy.Hostname", C::TextTrimmed,
                &S::m_sAppNetworkProxyHostname),
            row("Dlg.Options.Content.NetProxy.Port", "App.NetworkProxy.Port", C::TextNumber,
                &S::m_nAppNetworkProxyPort),
            row("Dlg.Options.Content.NetProxy.User", "App.NetworkProxy.Username", C::Text,
                &S::m_sAppNetworkProxyUsername),
            row("Dlg.Options.Content.NetProxy.Passwd", "App.NetworkProxy.Passwd", C::Text,
                &S::m_sAppNetworkProxyPasswd),
            row("Dlg.Options.Content.Preferred", "FileTypes.Content.AutoLoad", C::Text,
                &S::m_sFileTypesContentAutoLoad),

            // HTML document page
            row("Dlg.Options.HtmlEdit.SampleText", "HtmlEdit.DefTxtFmt", C::Sample, &S::m_xHtmlEditDefTxtFmt),
            row("Dlg.Options.HtmlEdit.CustomCss.FilePath", "HtmlEdit.ExternalCssFile", C::Text,
                &S::m_sHtmlEditExternalCssFile),
            row("Dlg.Options.HtmlEdit.TabWidth", "HtmlEdit.TabWidth", C::DataIntPositive,
                &S::m_nHtmlEditTabWidth),
            row("Dlg.Options.HtmlEdit.ImgMaxWidth", "HtmlEdit.ConstrainImgMaxWidth", C::Checked,
                &S::m_bHtmlEditConstrainImgMaxWidth),
            row("Dlg.Options.HtmlEdit.ParaSpacingBefore", "HtmlEdit.DefMarginTop", C::Paragraph,
                &S::m_sHtmlEditDefMarginTop),
            row("Dlg.Options.HtmlEdit.ParaSpacingAfter", "HtmlEdit.DefMarginBottom", C::Paragraph,
                &S::m_sHtmlEditDefMarginBottom),
            row("Dlg.Options.HtmlEdit.LineSpacing", "HtmlEdit.DefLineSpacing", C::Paragraph,
                &S::m_sHtmlEditDefLineSpacing),
            row("Dlg.Options.HtmlEdit.StartIndent", "HtmlEdit.DefStartIndent", C::Paragraph,
                &S::m_sHtmlEditDefStartIndent),
            row("Dlg.Options.HtmlEdit.LeftIndent", "HtmlEdit.DefMarginLeft", C::Paragraph,
                &S::m_sHtmlEditDefMarginLeft),
            row("Dlg.Options.HtmlEdit.RightIndent", "HtmlEdit.DefMarginRight", C::Paragraph,
                &S::m_sHtmlEditDefMarginRight),

            // Rich-text and plain-text pages
            row("Dlg.Options.RichEdit.SampleText", "RichEdit.DefTxtFmt", C::Sample, &S::m_xRichEditDefTxtFmt),
            row("Dlg.Options.RichEdit.DetectUrls", "RichEdit.DetectUrls", C::Checked,
                &S::m_bRichEditDetectUrls),
            row("Dlg.Options.RichEdit.HighlightNumbers", "RichEdit.HighlightNumbers", C::Checked,
                &S::m_bRichEditHighlightNumbers),
            row("Dlg.Options.RichEdit.HighlightDatestamps", "RichEdit.HighlightDatestamps", C::Checked,
                &S::m_bRichEditHighlightDatestamps),
            row("Dlg.Options.RichEdit.HighlightTimestamps", "RichEdit.HighlightTimestamps", C::Checked,
                &S::m_bRichEditHighlightTimestamps),
            row("Dlg.Options.RichEdit.TabWidth", "RichEdit.TabStop.Width", C::PositiveText,
                &S::m_nRichEditTabStopWidth),
            row("Dlg.Options.TextEdit.SampleText", "PlainEdit.DefTxtFmt", C::Sample,
                &S::m_xPlainEditDefTxtFmt),
            row("Dlg.Options.TextEdit.DetectUrls", "PlainEdit.DetectUrls", C::Checked,
                &S::m_bPlainEditDetectUrls),
            row("Dlg.Options.PlainEdit.HighlightNumbers", "PlainEdit.HighlightNumbers", C::Checked,
                &S::m_bPlainEditHighlightNumbers),
            row("Dlg.Options.PlainEdit.HighlightDatestamps", "PlainEdit.HighlightDatestamps", C::Checked,
                &S::m_bPlainEditHighlightDatestamps),
            row("Dlg.Options.PlainEdit.HighlightTimestamps", "PlainEdit.HighlightTimestamps", C::Checked,
                &S::m_bPlainEditHighlightTimestamps),
            row("Dlg.Options.TextEdit.TabWidth", "PlainEdit.TabStop.Width", C::PositiveText,
                &S::m_nPlainEditTabStopWidth),

            // Relation and results lists
            row("Dlg.Options.Relation.SampleText", "Relation.Pane", C::Sample, &S::m_xRelationPane),
            row("Dlg.Options.Relation.EnableDragDrop", "Relation.List.DragDrop", C::Checked,
                &S::m_bRelationListDragDrop),
            row("Dlg.Options.Relation.TooltipDetails", "Relation.List.TooltipDetailed", C::Checked,
                &S::m_bRelationListTooltipDetailed),
            row("Dlg.Options.Relation.ShowIndirectLinks", "Relation.List.ShowIndirectLinks", C::Checked,
                &S::m_bRelationListShowIndirectLinks),
            row("Dlg.Options.Relation.AutoLoadLabelledItems", "Relation.List.AutoLoadLabelledItems",
                C::Checked, &S::m_bRelationListAutoLoadLabelledItems),
            row("Dlg.Options.Relation.AutoLoadThreadedItems", "Relation.List.AutoLoadThreadedItems",
                C::Checked, &S::m_bRelationListAutoLoadThreadedItems),
            row("Dlg.Options.Results.SampleText", "Results.List", C::Sample, &S::m_xResultsList),
            row("Dlg.Options.Results.SingleClickToTrigger", "Results.List.SingleClickToTrigger", C::Checked,
                &S::m_bResultsListSingleClickToTrigger),
            row("Dlg.Options.Results.TooltipDetails", "Results.List.TooltipDetailed", C::Checked,
                &S::m_bResultsListTooltipDetailed),
            row("Dlg.Options.Results.EnableDragDrop", "Results.List.DragDrop", C::Checked,
                &S::m_bResultsListDragDrop),

            // Search, Backup and Auto-save pages
            row("Dlg.Options.Search.AutoIndex", "Index.AutoExec.OnSave", C::Checked,
                &S::m_bIndexAutoExecOnSave),
            row("Dlg.Options.Search.AsYouType", "App.Tweak.DelaySearchAsType", C::SearchDelay,
                &S::m_nAppTweakDelaySearchAsType),
            row("Dlg.Options.Search.AutoRegExp", "Query.AutoDetectRegExp", C::Checked,
                &S::m_bQueryAutoDetectRegExp),
            row("Dlg.Options.Search.IndexDir.Descr", "Index.CustomPath", C::IndexFolder,
                &S::m_sIndexCustomPath),
            row("Dlg.Options.Backup.Policy.OnLoading", "Backup.OnDbOpen", C::Checked, &S::m_bBackupOnDbOpen),
            row("Dlg.Options.Backup.Policy.OnMaintenance", "Backup.OnDbMaintenance", C::Checked,
                &S::m_bBackupOnDbMaintenance),
            row("Dlg.Options.Backup.Policy.Datestamp", "Backup.InsertDateStamp", C::Checked,
                &S::m_bBackupInsertDateStamp),
            row("Dlg.Options.Backup.Policy.KeepSuffix", "Backup.KeepKvxExt", C::Checked,
                &S::m_bBackupKeepKvxExt),
            row("Dlg.Options.Backup.Policy.OnceADay", "Backup.OnceADay", C::Checked, &S::m_bBackupOnceADay),
            row("Dlg.Options.Backup.DirPath.Descr", "Backup.CustomPath", C::BackupFolder,
                &S::m_sBackupCustomPath),
            row("Dlg.Options.AutoSave.Descr", "App.Tweak.IntervalAutoSave", C::Spin,
                &S::m_nAppTweakIntervalAutoSave),
        };
        // Prompt page
        for (const options_p::_CPromptEntry& x : options_p::promptEntries())
            v.push_back(row(x.pszCaption, x.pszKey, C::PromptChecked, x.pMember));
        return v;
    }();
    return s_vRows;
}

// The colour text of a colour combo; with bCleared a transparent colour means none.
QString colorText(const QComboBoxColor* pCmb, bool bCleared)
{
    // Equality with Qt::transparent holds for black with alpha 0. A colour with alpha 0 but other
    // RGB parts, such as (255, 0, 0, 0), is not equal to it and goes on to smartName() even when
    // bCleared is set.
    const QColor clr = pCmb->currentColor();
    if (bCleared && (!clr.isValid() || clr == QColor(Qt::transparent)))
        return QString();
    return _CColorUtils::smartName(clr);
}

// Whether the value differs from what the member holds.
bool differs(const _TMember& xMember, const QVariant& v)
{
    // Converts the value just as applyChanges() does, so the comparison is between the old setting
    // and exactly what would be stored. It must run before applyChanges(), while g_xOpt still
    // holds the old values.
    return std::visit(
        [&v](auto pMember) -> bool {
            using T = std::decay_t<decltype(g_xOpt.*pMember)>;
            // The branches have to be if constexpr: the visitor is instantiated for each member
            // type, and comparing a QString member with a bool, for example, would not compile.
            // Display attributes end in the last branch and report no difference, because their
            // value travels in xAttr and not in v; no Sample row asks for a relaunch.
            if constexpr (std::is_same_v<T, bool>)
                return g_xOpt.*pMember != v.toBool();
            else if constexpr (std::is_same_v<T, int>)
                return g_xOpt.*pMember != v.toInt();
            else if constexpr (std::is_same_v<T, unsigned int>)
                return g_xOpt.*pMember != v.toUInt();
            else if constexpr (std::is_same_v<T, QString>)
                return g_xOpt.*pMember != v.toString();
            else
                return false;
        },
        xMember);
}

// Turns the flags, indexed by _TRelaunch, into captions for the user. Several settings can share
// one flag, so changing three menu bar check boxes still gives a single "Custom menu bar" caption.
QStringList relaunchCaptions(const QVector<bool>& vRelaunch)
{
    // The order here is the order of the resulting list. A new _TRelaunch value needs a line here,
    // or its flag is set without ever producing a caption.
    struct
    {
        _TRelaunch e;
        const char* pszKey;
        const char* pszDef;
    } const vCaptions[] = {
        {RelaunchMenuIcons, "Dlg.Options.Relaunch.ShowMenuIcons", "Show icons in menus"},
        {RelaunchZoom, "Dlg.Options.Relaunch.IconZoomLevel", "Zoom level for tool buttons and icons"},
        {RelaunchMenuBar, "Dlg.Options.Relaunch.CustomMenuBar", "Custom menu bar"},
        {RelaunchFsIcons, "Dlg.Options.Relaunch.FileSystemIcons", "Use file-system icons"},
    };
    QStringList v;
    for (const auto& x : vCaptions) {
        // value() returns false for an index past the end, so a flag vector shorter than the enum
        // is read as "not changed" instead of out of bounds.
        if (vRelaunch.value(x.e))
            v << options_p::msg(x.pszKey, x.pszDef);
    }
    return v;
}

} // namespace

// Everything accept() is to apply, read from the controls.
struct QDlgOptions::_CChangeSet
{
    // One setting to write. It exists for each row that was read and not skipped, also when the
    // value equals the present one; only the relaunch flags depend on a real difference.
    struct _CChange
    {
        // Points into the static table, which outlives every change set, so nothing is owned here.
        const _CRow* pRow = nullptr;
        // The converted value. It stays invalid for Sample rows, which use xAttr instead.
        QVariant v;
        _CWidgetDispAttr xAttr; // Sample rows
        // Kept back until the change is applied, so a read that fails later on has not already
        // shown the user messages about folders.
        QStringList vWarning;   // shown when applied (a folder that does not exist)
    };
    // A command whose keys differ from those its action has now. The tooltip is composed while
    // reading, so applying only has to set both.
    struct _CShortcutChange
    {
        // Becomes null by itself if the action is destroyed between reading and applying;
        // applyChanges() tests it for that reason.
        QPointer<QAction> pAction;
        QKeySequence xKeys;
        QString sToolTip;
    };
    std::vector<_CChange> vChanges;
    // One flag for each enum value, 0 to 4, so the vector can be indexed by _TRelaunch directly;
    // slot 0 (NoRelaunch) stays false. The size is taken from RelaunchFsIcons, which therefore has
    // to remain the largest value of the enum.
    QVector<bool> vRelaunch = QVector<bool>(RelaunchFsIcons + 1, false);
    // The complete list of command ids with their shortcut text, not just the changed ones. It is
    // used only when vShortcutChanges is not empty.
    _CKeyValEntries xShortcuts;
    QVector<_CShortcutChange> vShortcutChanges;
};

// Gives out the table as pairs of control name and settings key, in table order, without exposing
// the row type, which is local to this file. It reads neither the controls nor the settings.
QList<QPair<QString, QString>> QDlgOptions::writeBackRows()
{
    QList<QPair<QString, QString>> v;
    for (const _CRow& x : writeBackTable())
        v << qMakePair(x.sCtl, x.sKey);
    return v;
}

// Fills xSet from the controls and compares with g_xOpt, but assigns nothing to it. It returns
// false in one case, a passcode whose digest can't be computed; xSet is then only partly filled
// and has to be thrown away. psError may be null.
bool QDlgOptions::readChanges(_CChangeSet& xSet, QString* psError)
{
    using C = _TConv;
    for (const _CRow& xRow : writeBackTable()) {
        _CChangeSet::_CChange xChange;
        xChange.pRow = &xRow;
        QTreeWidgetItem* pEntry = nullptr;
        QWidget* pCtl = nullptr;
        // Prompt entries are items of a tree, not widgets, so findChild() cannot reach them and
        // they are searched by the caption key in their user data.
        if (xRow.eConv == C::PromptChecked) {
            for (int i = 0; i < m_pLstPrompts->topLevelItemCount() && !pEntry; ++i) {
                if (m_pLstPrompts->topLevelItem(i)->data(0, Qt::UserRole).toString() == xRow.sCtl)
                    pEntry = m_pLstPrompts->topLevelItem(i);
            }
        } else {
            // Searches the whole widget tree below the dialog, so the control may sit on any page,
            // shown or not.
            pCtl = findChild<QWidget*>(xRow.sCtl);
        }
        // A missing control costs only its own row: it is logged and the setting keeps its value,
        // while the rest of the dialog is still saved.
        if (!pCtl && !pEntry) {
            qWarning().noquote() << "Options control not found:" << xRow.sCtl;
            continue;
        }
        // At most one of the three casts gives a pointer. For prompt rows pCtl is null, and
        // qobject_cast passes null through.
        auto* pChk = qobject_cast<QCheckBox*>(pCtl);
        auto* pCmb = qobject_cast<QComboBox*>(pCtl);
        auto* pEdit = qobject_cast<QLineEdit*>(pCtl);
        // -1 stands both for a combo without a current item and for a control that is no combo, so
        // the tests on iCur below also guard the use of pCmb.
        const int iCur = pCmb ? pCmb->currentIndex() : -1;
        // Conversions that have to leave the setting alone clear this, and the row then never
        // enters the change set.
        bool bStore = true;
        switch (xRow.eConv) {
        case C::Checked:
            // A control that is not a check box reads as unchecked, and that false is stored.
            xChange.v = pChk && pChk->isChecked();
            break;
        case C::PromptChecked:
            xChange.v = pEntry->checkState(0) == Qt::Checked;
            break;
        case C::Spin:
            xChange.v = qobject_cast<QSpinBox*>(pCtl)->value();
            break;
        case C::DataInt:
            // Without this test a combo with nothing selected would deliver 0 and overwrite the
            // setting with it.
            bStore = iCur >= 0;
            xChange.v = bStore ? pCmb->currentData().toInt() : 0;
            break;
        case C::DataIntOr0:
            xChange.v = iCur >= 0 ? pCmb->currentData().toInt() : 0;
            break;
        case C::DataIntPositive:
            // The missing item is mapped to 0 so that the single test below covers it too: data 4
            // is stored, while data 0, a negative number or no current item are all skipped.
            xChange.v = iCur >= 0 ? pCmb->currentData().toInt() : 0;
            bStore = xChange.v.toInt() > 0;
            break;
        case C::DataUIntMax2:
            // Unlike the signed conversion above, 0 is valid here. No current item gives 0, which
            // passes the test and is stored; data 3 fails it and the old value stays.
            xChange.v = iCur >= 0 ? pCmb->currentData().toUInt() : 0u;
            bStore = xChange.v.toUInt() <= 2;
            break;
        case C::DataText:
            bStore = iCur >= 0;
            xChange.v = bStore ? pCmb->currentData().toString() : QString();
            break;
        case C::ItemText:
            bStore = iCur >= 0;
            xChange.v = bStore ? pCmb->itemText(iCur) : QString();
            break;
        case C::CurrentText:
            xChange.v = pCmb->currentText();
            break;
        case C::ScaleText: {
            // toInt() gives 0 for text that is not a whole number, so one range test rejects both
            // bad text and bad numbers: "120" is stored, while "120%", "0" and "1001" leave the
            // setting as it is.
            const int n = pCmb->currentText().toInt();
            bStore = n >= 1 && n <= 1000;
            xChange.v = n;
            break;
        }
        case C::PositiveText: {
            const int n = pCmb->currentText().toInt();
            // As with the scale, text that is no number arrives as 0 and is skipped; there is no
            // upper limit here.
            bStore = n > 0;
            xChange.v = n;
            break;
        }
        case C::ProxyType:
            // Index 0 and -1 both give an empty text, and this is stored rather than skipped, so
            // choosing the first item really clears a proxy type set before.
            xChange.v = iCur > 0 ? pCmb->currentData().toString() : QString();
            break;
        case C::Color:
        case C::ColorCleared:
            xChange.v = colorText(qobject_cast<QComboBoxColor*>(pCtl), xRow.eConv == C::ColorCleared);
            break;
        case C::Text:
            // Not trimmed, so blanks at either end survive; this conversion also serves the proxy
            // password, where they may be significant.
            xChange.v = pEdit->text();
            break;
        case C::TextTrimmed:
            xChange.v = pEdit->text().trimmed();
            break;
        case C::TextNumber:
            // Bad input is not skipped here but stored as 0: " 8080 " gives 8080, "http" gives 0.
            xChange.v = pEdit->text().trimmed().toInt();
            break;
        case C::Paragraph:
            xChange.v = _valueOfParagraphAttrCmb(pCmb);
            break;
        case C::SearchDelay:
            // The && binds tighter than the ?:, so this reads as (pChk && checked) ? 500 : -1; a
            // control that is no check box also gives -1.
            xChange.v = pChk && pChk->isChecked() ? 500 : -1;
            break;
        case C::IndexFolder:
        case C::BackupFolder: {
            QString sPath = pEdit->text();
            // An empty path is accepted without a warning. isDir() is false for a path that names
            // an ordinary file as well, so that is treated like a missing folder.
            if (!sPath.isEmpty() && !QFileInfo(sPath).isDir()) {
                if (xRow.eConv == C::IndexFolder) {
                    xChange.vWarning << options_p::msg("Prompt.Warn.IdxDirNotExisting",
                                                       "The custom index path does not exist; You'll need to "
                                                       "re-configure it.")
                                     << sPath;
                    // Has to come after the path was added to the warning, otherwise the message
                    // would show an empty line in its place. The setting is then stored as empty,
                    // replacing any earlier folder.
                    sPath.clear();
                } else {
                    // sPath is left alone in this branch, so the folder is stored although it does
                    // not exist at the moment.
                    xChange.vWarning << options_p::msg(
                                            "Prompt.Warn.BakDirNotExisting",
                                            "The custom backup folder does not exist; You'll need to "
                                            "re-configure it to enable Auto-backup.")
                                     << sPath;
                }
            }
            xChange.v = sPath;
            break;
        }
        case C::Sample:
            // Takes a copy of the attributes as they are now, so the change no longer depends on
            // the widget.
            xChange.xAttr = qobject_cast<QTextSampleWidget*>(pCtl)->m_xDispAttr;
            break;
        case C::Charset: {
            const QString sName = iCur >= 0 ? pCmb->currentData().toString().trimmed() : QString();
            // Choosing the codec already in use is no change, which keeps applyChanges() from
            // setting the locale codec again for nothing.
            bStore = !sName.isEmpty() && sName != g_xOpt.m_sAppTweakCharset;
            xChange.v = sName;
            break;
        }
        case C::Passcode: {
            // The field shows the stored digest; only a changed text is a new passcode.
            const QString sText = pEdit->text();
            // The comparison must be made on the raw text. Without it, pressing OK on an untouched
            // field would take the digest of the stored digest and the user's passcode would no
            // longer match. A field that was emptied differs from a stored digest and is kept as
            // an empty text, which clears the passcode.
            bStore = sText != g_xOpt.m_sAppUIPasscodeToUnlock;
            if (bStore && !sText.isEmpty()) {
                const QString sDigest = _CAppSettings::passcodeDigest(sText);
                // An empty digest means failure. Storing it would clear the passcode the user just
                // tried to set, so the whole write-back is stopped instead.
                if (sDigest.isEmpty()) {
                    if (psError)
                        *psError =
                            options_p::msg("Prompt.Warn.PasscodeDigest",
                                           "The new passcode cannot be stored: no digest can be computed "
                                           "(the storage library is not loaded).");
                    // Leaves in the middle of the table. Since the rows before this one were only
                    // collected, no setting has changed yet.
                    return false;
                }
                xChange.v = sDigest;
            } else {
                xChange.v = QString();
            }
            break;
        }
        }
        // Comes before the relaunch test, so a skipped row cannot announce a restart for a value
        // that is not going to be stored.
        if (!bStore)
            continue;
        // Tested here and not while applying, because the old value is gone once it has been
        // written. Example: unticking Menu.Popup.Table while its member is true sets flag 3,
        // RelaunchMenuBar; leaving it ticked sets nothing.
        if (xRow.eRelaunch != NoRelaunch && differs(xRow.xMember, xChange.v))
            xSet.vRelaunch[xRow.eRelaunch] = true;
        xSet.vChanges.push_back(xChange);
    }

    // Keyboard page: every row (hidden ones too) goes into the file once any shortcut changed.
    const auto& vRegistry = appActions().registry();
    for (int i = 0; i < m_pLstCommands->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pRow = m_pLstCommands->topLevelItem(i);
        // The command id is kept as user data in column 4 and the shortcut in column 2. Rows
        // without an id carry no command and are passed over.
        const QString sId = pRow->data(4, Qt::UserRole).toString();
        if (sId.isEmpty())
            continue;
        const QString sShortcut = pRow->data(2, Qt::UserRole).toString();
        // Matched by id and not by position, so the rows of the list and the registry need not be
        // in the same order.
        const auto it =
            std::find_if(vRegistry.cbegin(), vRegistry.cend(),
                         [&sId](const QPair<QString, QPointer<QAction>>& x) { return x.first == sId; });
        // A command without a living action cannot count as changed, but its row is still added to
        // xShortcuts below and so is not lost from the file.
        if (it != vRegistry.cend() && it->second) {
            const QKeySequence xKeys(sShortcut, QKeySequence::PortableText);
            // Key sequences are compared, not texts, so "ctrl+s" and "Ctrl+S" are the same. An
            // empty text gives an empty sequence, which equals that of an action without a
            // shortcut.
            if (xKeys != it->second->shortcut()) {
                QString sTip = g_xOpt.capOf(sId, it->second->text());
                // With the keys Ctrl+S the tip ends in " ( Ctrl+S )"; when the shortcut was
                // removed only the caption remains.
                if (!sShortcut.isEmpty())
                    sTip += QStringLiteral(" ( %1 )").arg(sShortcut);
                xSet.vShortcutChanges.append({it->second, xKeys, sTip});
            }
        }
        // Stands outside the test for changes on purpose: the set is saved as a whole, so
        // unchanged commands have to be in it as well.
        iniPut(xSet.xShortcuts, sId, sShortcut);
    }
    return true;
}

// Writes a completely read change set to g_xOpt and to the actions. It has no way to report a
// failure, so whatever can stop the operation has to be done before the call, as accept() does.
void QDlgOptions::applyChanges(const _CChangeSet& xSet)
{
    // Follows the table order. The App.UI sample is the first row, so the theme revert it may
    // trigger happens before the remaining rows are written, and their values win over anything
    // the revert sets.
    for (const auto& xChange : xSet.vChanges) {
        const _CRow& xRow = *xChange.pRow;
        std::visit(
            [&xChange](auto pMember) {
                // Must be a reference, since the branches below assign through it; decay then
                // strips that reference so the type tests can match.
                auto& xTarget = g_xOpt.*pMember;
                using T = std::decay_t<decltype(xTarget)>;
                if constexpr (std::is_same_v<T, bool>)
                    xTarget = xChange.v.toBool();
                else if constexpr (std::is_same_v<T, int>)
                    xTarget = xChange.v.toInt();
                else if constexpr (std::is_same_v<T, unsigned int>)
                    xTarget = xChange.v.toUInt();
                else if constexpr (std::is_same_v<T, QString>)
                    xTarget = xChange.v.toString();
                else // display attributes: only the sample's fields, a pane keeps its own flag
                    static_cast<_CWidgetDispAttr&>(xTarget) = xChange.xAttr;
            },
            xRow.xMember);

        // Several rows are Sample rows, hence the test on the key as well. The revert comes after
        // the sample's attributes were stored, so it works on top of them and not the other way
        // round.
        if (xRow.eConv == _TConv::Sample && xRow.sKey == QLatin1String("App.UI")) {
            if (m_bRevertToDefaultTheme)
                g_xOpt.revertToDefautUiTheme();
            if (m_bThemeCustomized)
                qDebug().noquote() << "Current UI theme settings customized particularly:"
                                   << g_xOpt.m_sAppUICurTheme.trimmed() << "(Customized)";
        } else if (xRow.eConv == _TConv::Charset) {
            const QString sName = xChange.v.toString();
            // Null for a name Qt does not know. The setting then holds the new name while the
            // locale codec stays as it was.
            if (QTextCodec* pCodec = QTextCodec::codecForName(sName.toLatin1())) {
                // Acts on the whole process: conversions between QString and local 8-bit text use
                // this codec from here on.
                QTextCodec::setCodecForLocale(pCodec);
                qDebug().noquote() << "charset: " + QString::fromLatin1(pCodec->name());
            }
        }
        // The value has been stored by now. Each row shows its own message, so two missing folders
        // give two messages, the index folder first.
        if (!xChange.vWarning.isEmpty())
            options_p::showMessage(this, xChange.vWarning, true);
    }

    // The same condition guards the save in accept(), so the entries in memory are replaced
    // exactly when the file was written and the two stay in step.
    if (!xSet.vShortcutChanges.isEmpty()) {
        g_xOpt.m_xShortcutEntries = xSet.xShortcuts;
        for (const auto& x : xSet.vShortcutChanges) {
            // The action was destroyed after it was read. Its new keys are still in
            // m_xShortcutEntries; there is just nothing left to update.
            if (!x.pAction)
                continue;
            x.pAction->setShortcut(x.xKeys);
            x.pAction->setToolTip(x.sToolTip);
        }
    }
    // Appends to the list, so captions already in it are kept.
    m_vRelaunchItems << relaunchCaptions(xSet.vRelaunch);
}

// Works in a fixed order: read everything, save the shortcuts file, change the settings, close.
// Either failure returns before QDialog::accept(), so the dialog stays open with the user's input
// and g_xOpt has not been assigned to.
void QDlgOptions::accept()
{
    _CChangeSet xSet;
    QString sError;
    if (!readChanges(xSet, &sError)) {
        options_p::showMessage(this, {sError}, true);
        return;
    }
    // The file is written before any setting is touched, because this step can fail and its
    // message promises that nothing was changed. With no changed shortcut the file is left alone.
    if (!xSet.vShortcutChanges.isEmpty()) {
        // sError is still empty here, as a failed read has already returned, so it can be reused
        // for the reason of a failed save.
        if (!g_xOpt.saveAppShortcuts(xSet.xShortcuts, &sError)) {
            options_p::showMessage(
                this,
                {options_p::msg("Prompt.Warn.SaveShortcutsFailed",
                                "Failed to save the keyboard shortcuts; nothing was changed."),
                 g_xOpt.getUserKeyboardShortcutsFilePath(g_xOpt.m_bPortableIni), sError},
                true);
            return;
        }
    }
    // From here on nothing returns early, so settings, actions and the shortcuts file end up with
    // the same state before the dialog closes.
    applyChanges(xSet);
    QDialog::accept();
}
