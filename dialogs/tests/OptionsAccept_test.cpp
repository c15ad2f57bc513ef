// Accepting the options dialog: every control through the write-back table into the
// settings file, the normalisations of an untouched OK, Cancel, the named rows, the
// keyboard shortcuts, and the all-or-nothing failures (file, digest, settings save).
#include "dialogs/QDlgOptions.h"
#include "dialogs/tests/OptionsTestUtil.h"

#include "core/ColorUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

#include <gtest/gtest.h>

using namespace options_test;

namespace {

// Suffixes of the look attributes that follow each sample's key prefix, for example "Nav.Outline"
// + ".Bold". The full-table test uses them to count all nine keys of a pane as belonging to its
// sample, whichever of them iniPut wrote. An attribute missing here would be reported there as an
// unrelated key that changed.
const char* const c_vAttrKeys[] = {".FontFamily",       ".FontSize",         ".Bold",
                                   ".Italic",           ".Underline",        ".Strikeout",
                                   ".Foreground.Color", ".Background.Color", ".Background.ImgFn"};

// Sets a control (or a Prompt entry) the way a user would leave it.
void setControl(QDlgOptions& xDlg, const QString& sName, const QVariant& v)
{
    // Prompt names belong to entries of the PromptList tree and not to widgets, so they are
    // matched against the name kept in each entry's Qt::UserRole data. A name without a matching
    // entry changes nothing here, so a wrong Prompt name in a table shows as an unchanged value
    // after the accept.
    if (sName.startsWith("Dlg.Options.Prompt.")) {
        auto* pList = ctl<QTreeWidgetEx>(xDlg, "PromptList");
        for (int i = 0; i < pList->topLevelItemCount(); ++i) {
            if (pList->topLevelItem(i)->data(0, Qt::UserRole).toString() == sName)
                pList->topLevelItem(i)->setCheckState(0, v.toBool() ? Qt::Checked : Qt::Unchecked);
        }
        return;
    }
    QWidget* p = ctl<QWidget>(xDlg, sName);
    ASSERT_TRUE(p) << sName.toStdString();
    if (auto* pChk = qobject_cast<QCheckBox*>(p)) {
        pChk->setChecked(v.toBool());
    } else if (auto* pSpin = qobject_cast<QSpinBox*>(p)) {
        // QSpinBox::setValue clamps to the spin box's range, so a table value outside that range
        // would end up as another number in the settings.
        pSpin->setValue(v.toInt());
    } else if (auto* pColor = qobject_cast<QComboBoxColor*>(p)) {
        // The colour combo is asked for before the plain QComboBox, so that a colour goes through
        // setCurrentColor and not through the data and text lookup below.
        pColor->setCurrentColor(v.value<QColor>());
    } else if (auto* pCmb = qobject_cast<QComboBox*>(p)) {
        if (pCmb->isEditable()) {
            // Editable combos take the text exactly as typed, blanks included. That is what lets a
            // row such as " 5pt " show that the accept does the trimming.
            pCmb->setEditText(v.toString());
        } else {
            // Item data is tried first, so a row can give the stored value, such as 200 for the
            // zoom level. The visible text is the fallback and has to match completely, case
            // included.
            int i = pCmb->findData(v);
            if (i < 0)
                i = pCmb->findText(v.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            // setCurrentIndex(-1) would clear the selection without any complaint, so an unknown
            // value has to fail here.
            ASSERT_GE(i, 0) << sName.toStdString();
            pCmb->setCurrentIndex(i);
        }
    } else if (auto* pEdit = qobject_cast<QLineEdit*>(p)) {
        pEdit->setText(v.toString());
    } else {
        FAIL() << "no setter for " << sName.toStdString();
    }
}

// The settings entries after a save to a file and a load of that file into a fresh
// settings object.
QMap<QString, QString> roundTrip(const QString& sFile)
{
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed save the function still returns a map, built from whatever the file holds.
    EXPECT_TRUE(g_xOpt.saveAppSettings(sFile));
    const QByteArray xBytes = readBytes(sFile);
    // The file may start with the three-byte UTF-8 mark. It is cut off before parsing, since it
    // would otherwise become part of the first key.
    _CKeyValEntries xRead(QString::fromUtf8(xBytes.startsWith("\xEF\xBB\xBF") ? xBytes.mid(3) : xBytes));
    _CAppSettings xBack;
    // The second argument gives the direction: true fills the settings from the entries, false
    // writes the settings into the entries.
    xBack._ddx_settings(xRead, true);
    _CKeyValEntries xOut;
    xBack._ddx_settings(xOut, false);
    return xOut.entries();
}

// A key that is missing must not look like a key with an empty value, as QMap's own default would
// make it. An expected "" therefore passes only if the key exists, and a key found in just one of
// two maps always compares as different.
QString value(const QMap<QString, QString>& m, const QString& sKey)
{
    return m.value(sKey, "<absent>");
}

} // namespace

// Checks the table in both directions: first each row must lead to a known settings key and an
// existing control, then each input found in the dialog must have a row. The second direction is
// the one that catches a control added to the dialog without being stored.
TEST(OptionsAccept, EveryInputControlIsInTheTableAndEveryRowKeyIsASetting)
{
    resetSettings();
    Actions xActions;
    xActions.add("Menu.Edit.Copy", "Copy", "Copy the selection");
    QDlgOptions xDlg(nullptr);
    const auto vRows = QDlgOptions::writeBackRows();
    QStringList vCtls;
    const QStringList vKeys = _CAppSettings::settingsKeyNames();
    for (const auto& x : vRows) {
        vCtls << x.first;
        EXPECT_TRUE(vKeys.contains(x.second)) << x.second.toStdString();
        // Prompt rows name tree entries, which a widget lookup cannot find. They are covered by
        // the loop over PromptList further down.
        if (!x.first.startsWith("Dlg.Options.Prompt.")) {
            EXPECT_TRUE(ctl<QWidget>(xDlg, x.first)) << x.first.toStdString();
        }
    }
    // removeDuplicates returns how many entries it dropped, so 0 means that no control has two
    // rows competing for its value.
    EXPECT_EQ(vCtls.removeDuplicates(), 0);
    // 136 is the 127 plain rows of the next test plus its nine samples. The number is fixed on
    // purpose: a new row fails here, which is the reminder to add it to that test's table and to
    // raise the count.
    EXPECT_EQ(vRows.size(), 136);

    QWidget* pKeyboard = ctl<QWidget>(xDlg, "keyboardShortcuts");
    int nInputs = 0;
    for (QWidget* p : xDlg.findChildren<QWidget*>()) {
        const bool bInput = qobject_cast<QCheckBox*>(p) || qobject_cast<QComboBox*>(p) ||
                            qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QLineEdit*>(p) ||
                            qobject_cast<QTextSampleWidget*>(p);
        // Inputs on the keyboard shortcuts page have no rows, because shortcuts go into a file of
        // their own and not through the table.
        if (!bInput || pKeyboard->isAncestorOf(p))
            continue;
        // findChildren searches all levels, so it also returns the QLineEdit that Qt places inside
        // an editable combo or a spin box. Counting it would give one control two inputs, the
        // inner one without a row.
        if (qobject_cast<QComboBox*>(p->parentWidget()) || qobject_cast<QAbstractSpinBox*>(p->parentWidget()))
            continue; // the edit field inside a combo or spin box
        ++nInputs;
        EXPECT_TRUE(vCtls.contains(p->objectName()))
            << p->metaObject()->className() << " '" << p->objectName().toStdString() << "'";
    }
    auto* pPrompts = ctl<QTreeWidgetEx>(xDlg, "PromptList");
    for (int i = 0; i < pPrompts->topLevelItemCount(); ++i) {
        ++nInputs;
        EXPECT_TRUE(vCtls.contains(pPrompts->topLevelItem(i)->data(0, Qt::UserRole).toString())) << i;
    }
    // Each input was found among the rows above; the equal count covers the reverse. A row naming
    // a widget that is no input, such as a label, passes the lookup in the first loop but leaves
    // this count one short.
    EXPECT_EQ(nInputs, vRows.size());
}

// Sets each control to something new, accepts, and compares the saved file with the entries from
// before. Keys owned by a row or a sample must hold the expected text; the remaining keys must be
// as they were. A row writing to a wrong key is thus caught twice, at its own key and at the one
// it hit.
TEST(OptionsAccept, EveryRowReachesTheSettingsFileAndNoOtherKeyChanges)
{
    CodecGuard xCodec;
    // The starting zoom is fixed at 100, so choosing 200 below is a real change and also brings
    // the zoom entry into the relaunch list.
    resetSettings({{"App.UI.IconSize.ZoomLevel", "100"}});
    tarnel_test::TempDir xDir;
    const QString sFolder = q(xDir.path());
    const QString sDigest = _CAppSettings::passcodeDigest("abc");
    // An empty digest would make the passcode row expect "", which skips the check that the value
    // is new, so the test stops here instead.
    ASSERT_FALSE(sDigest.isEmpty());

    // The expected text shows what the accept does to a value. The proxy host "  proxy.example "
    // and the port " 8080 " lose their blanks, while the user name " alice" and the folder "
    // /opt/mathjax" keep theirs. Unticking AsYouType stores a delay of "-1", not "0". The password
    // row expects an empty entry because the password goes to the credential store.
    struct
    {
        const char* pszCtl;
        const char* pszKey;
        // Has to be of the type that setControl reads for this control, and has to differ from the
        // value after resetSettings, or the check that the row was not set already fails.
        QVariant vSet;
        QString sExpect; // as the settings file holds it
    } const vRows[] = {
        {"Dlg.Options.General.Icons.SysTrayIcon", "App.UI.TrayIcon", true, "1"},
        {"Dlg.Options.General.Icons.MenuIcons", "App.UI.ShowMenuIcons", true, "1"},
        {"Dlg.Options.General.Selection.ForeColor", "App.UI.Selection.ForeColor", QColor("red"), "red"},
        {"Dlg.Options.General.Selection.BackColor", "App.UI.Selection.BackColor", QColor("#123456"),
         "#123456"},
        {"Dlg.Options.General.TreeLineStyle", "App.UI.TreeLinePenStyle", 1, "1"},
        {"Dlg.Options.General.TreeLine.Color", "App.UI.TreeLineColor", QColor(Qt::transparent),
         "transparent"},
        {"Dlg.Options.General.TreeLine.Width", "App.UI.TreeLineWidth", 4, "4"},
        {"Dlg.Options.General.Mru.AutoLoad", "MRU.DBs.AutoLoad.Enabled", false, "0"},
        {"Dlg.Options.General.Mru.MaxNum", "MRU.DBs.CacheList.MaxNum", 12, "12"},
        {"Dlg.Options.General.Charset.Descr", "App.Tweak.Charset", "ISO-8859-1", "ISO-8859-1"},
        {"Dlg.Options.General.Icons.Size", "App.UI.IconSize.ZoomLevel", 200, "200"},
        {"Dlg.Options.General.SvgIconColor", "App.UI.SvgIconColor", QColor("blue"), "blue"},
        {"Menu.Popup.Capture", "App.UI.MenuBar.Capture", true, "1"},
        {"Menu.Popup.Share", "App.UI.MenuBar.Share", true, "1"},
        {"Menu.Popup.Search", "App.UI.MenuBar.Search", false, "0"},
        {"Menu.Popup.Attachments", "App.UI.MenuBar.Attachments", true, "1"},
        {"Menu.Popup.Paragraph", "App.UI.MenuBar.Paragraph", true, "1"},
        {"Menu.Popup.Stylesheet", "App.UI.MenuBar.Stylesheet", true, "1"},
        {"Menu.Popup.Bookmarks", "App.UI.MenuBar.Bookmarks", false, "0"},
        {"Menu.Popup.Insert", "App.UI.MenuBar.Insert", true, "1"},
        {"Menu.Popup.Table", "App.UI.MenuBar.Table", true, "1"},
        {"Menu.Popup.History", "App.UI.MenuBar.History", true, "1"},
        {"Dlg.Options.General.LockScreen.IdleMinutes", "App.UI.IdleMinutesToLock", 30, "30"},
        {"Dlg.Options.General.LockScreen.OnMinimized", "App.UI.LockOnMinimized", true, "1"},
        {"Dlg.Options.General.SetPasscode", "App.UI.PasscodeToUnlock", "abc", sDigest},
        {"Dlg.Options.Outline.ShowIcons", "Nav.Outline.ShowCustomIcons", false, "0"},
        {"Dlg.Options.Outline.IndicateNewItems", "Nav.Outline.IndicateNewItems", true, "1"},
        {"Dlg.Options.Outline.IndicateAttachments", "Nav.Outline.IndicateAttachments", false, "0"},
        {"Dlg.Options.Outline.UseLabelIcon", "Nav.Outline.ApplyIconOnLabelling", false, "0"},
        {"Dlg.Options.Outline.AutoLinkCalendar", "Nav.Outline.LinkCalendarWithNewItems", true, "1"},
        {"Dlg.Options.Outline.TooltipDetails", "Nav.Outline.TooltipDetailed", false, "0"},
        {"Dlg.Options.Outline.IconHueAsBackground", "Nav.Outline.IconHueAsBackground", true, "1"},
        {"Dlg.Options.Outline.JumpToReal", "Nav.Outline.JumpToRealItem", true, "1"},
        {"Dlg.Options.Outline.EnableDragDrop", "Nav.Outline.DragDrop", false, "0"},
        {"Dlg.Options.Outline.FileSystemIcons", "Nav.Outline.FileSystemIcons", false, "0"},
        {"Dlg.Options.Outline.ShowCalDate", "Nav.Outline.CalDatePosition", 1u, "1"},
        {"Dlg.Options.Label.SearchSubLabels", "Nav.Label.SearchSubLabels", false, "0"},
        {"Dlg.Options.Label.ShowIcons", "Nav.Label.ShowCustomIcons", false, "0"},
        {"Dlg.Options.Label.ShowCount", "Nav.Label.CountingItems", false, "0"},
        {"Dlg.Options.Label.EnableDragDrop", "Nav.Label.DragDrop", false, "0"},
        {"Dlg.Options.Thread.ShowCount", "Nav.Thread.CountingItems", false, "0"},
        {"Dlg.Options.Thread.AutoDetection", "Content.AutoDetectThreads", false, "0"},
        {"Dlg.Options.Content.OnlineContents", "HtmlEdit.EnableOnlineContents", false, "0"},
        {"Dlg.Options.Content.EnableImageGallery", "HtmlEdit.ImageGallery", false, "0"},
        {"Dlg.Options.Content.RenderMarkdown", "HtmlEdit.RenderMarkdown", false, "0"},
        {"Dlg.Options.Content.SyntaxSrcFiles", "Content.AutoSyntaxHighlight", false, "0"},
        {"Dlg.Options.Content.EditableDefContents", "Content.OpenInEditMode.DefContents", false, "0"},
        {"Dlg.Options.Content.EditableAttachments", "Content.OpenInEditMode.Attachments", true, "1"},
        {"Dlg.Options.Content.EditableMakrdown", "Content.OpenInEditMode.MarkdownDocs", true, "1"},
        {"Dlg.Options.Content.AutoTOC", "Markdown.UseTocJs", false, "0"},
        {"Dlg.Options.Content.RenderFlowchart", "Markdown.UseMermaidJs", false, "0"},
        {"Dlg.Options.Content.SyntaxCodeBlocks", "Markdown.UseHighlightJs", false, "0"},
        {"Dlg.Options.HtmlEdit.CodeStyle", "HtmlEdit.SyntaxHighlightStyleName", "github", "github"},
        {"Dlg.Options.Content.DefDocType", "Content.DefContentType", "md", "md"},
        {"Dlg.Options.Content.CodeViewer", "Content.DefViewerForSourceCode", 3, "3"},
        {"Dlg.Options.Content.MathRender", "Content.Math.Renderers", "mathjax2", "mathjax2"},
        {"Dlg.Options.Content.Mathjax.LocalDir", "App.Path.Mathjax", " /opt/mathjax", " /opt/mathjax"},
        {"Dlg.Options.Content.Mathjax.Config", "Content.Mathjax.Config", "TeX-AMS_SVG", "TeX-AMS_SVG"},
        {"Dlg.Options.Content.Mathjax.Scale", "Content.Mathjax.Scale", "175", "175"},
        {"Dlg.Options.Content.NetProxy", "App.NetworkProxy.Type", "socks5", "socks5"},
        {"Dlg.Options.Content.NetProxy.Host", "App.NetworkProxy.Hostname", "  proxy.example ",
         "proxy.example"},
        {"Dlg.Options.Content.NetProxy.Port", "App.NetworkProxy.Port", " 8080 ", "8080"},
        {"Dlg.Options.Content.NetProxy.User", "App.NetworkProxy.Username", " alice", " alice"},
        {"Dlg.Options.Content.NetProxy.Passwd", "App.NetworkProxy.Passwd", "s3cret", ""}, // kept apart
        {"Dlg.Options.Content.Preferred", "FileTypes.Content.AutoLoad", "md;html", "md;html"},
        {"Dlg.Options.HtmlEdit.CustomCss.FilePath", "HtmlEdit.ExternalCssFile", " /srv/a b.css",
         " /srv/a b.css"},
        {"Dlg.Options.HtmlEdit.TabWidth", "HtmlEdit.TabWidth", 4, "4"},
        {"Dlg.Options.HtmlEdit.ImgMaxWidth", "HtmlEdit.ConstrainImgMaxWidth", false, "0"},
        {"Dlg.Options.HtmlEdit.ParaSpacingBefore", "HtmlEdit.DefMarginTop", "2em", "2em"},
        {"Dlg.Options.HtmlEdit.ParaSpacingAfter", "HtmlEdit.DefMarginBottom", " 5pt ", "5pt"},
        {"Dlg.Options.HtmlEdit.LineSpacing", "HtmlEdit.DefLineSpacing", "1.5em", "1.5em"},
        {"Dlg.Options.HtmlEdit.StartIndent", "HtmlEdit.DefStartIndent", "10px", "10px"},
        {"Dlg.Options.HtmlEdit.LeftIndent", "HtmlEdit.DefMarginLeft", "0.5em", "0.5em"},
        {"Dlg.Options.HtmlEdit.RightIndent", "HtmlEdit.DefMarginRight", "3.3mm", "3.3mm"},
        {"Dlg.Options.RichEdit.DetectUrls", "RichEdit.DetectUrls", false, "0"},
        {"Dlg.Options.RichEdit.HighlightNumbers", "RichEdit.HighlightNumbers", true, "1"},
        {"Dlg.Options.RichEdit.HighlightDatestamps", "RichEdit.HighlightDatestamps", true, "1"},
        {"Dlg.Options.RichEdit.HighlightTimestamps", "RichEdit.HighlightTimestamps", true, "1"},
        {"Dlg.Options.RichEdit.TabWidth", "RichEdit.TabStop.Width", "70", "70"},
        {"Dlg.Options.TextEdit.DetectUrls", "PlainEdit.DetectUrls", false, "0"},
        {"Dlg.Options.PlainEdit.HighlightNumbers", "PlainEdit.HighlightNumbers", true, "1"},
        {"Dlg.Options.PlainEdit.HighlightDatestamps", "PlainEdit.HighlightDatestamps", true, "1"},
        {"Dlg.Options.PlainEdit.HighlightTimestamps", "PlainEdit.HighlightTimestamps", true, "1"},
        {"Dlg.Options.TextEdit.TabWidth", "PlainEdit.TabStop.Width", "135", "135"},
        {"Dlg.Options.Relation.EnableDragDrop", "Relation.List.DragDrop", false, "0"},
        {"Dlg.Options.Relation.TooltipDetails", "Relation.List.TooltipDetailed", false, "0"},
        {"Dlg.Options.Relation.ShowIndirectLinks", "Relation.List.ShowIndirectLinks", false, "0"},
        {"Dlg.Options.Relation.AutoLoadLabelledItems", "Relation.List.AutoLoadLabelledItems", true, "1"},
        {"Dlg.Options.Relation.AutoLoadThreadedItems", "Relation.List.AutoLoadThreadedItems", true, "1"},
        {"Dlg.Options.Results.SingleClickToTrigger", "Results.List.SingleClickToTrigger", false, "0"},
        {"Dlg.Options.Results.TooltipDetails", "Results.List.TooltipDetailed", false, "0"},
        {"Dlg.Options.Results.EnableDragDrop", "Results.List.DragDrop", false, "0"},
        {"Dlg.Options.Search.AutoIndex", "Index.AutoExec.OnSave", false, "0"},
        {"Dlg.Options.Search.AsYouType", "App.Tweak.DelaySearchAsType", false, "-1"},
        {"Dlg.Options.Search.AutoRegExp", "Query.AutoDetectRegExp", false, "0"},
        {"Dlg.Options.Search.IndexDir.Descr", "Index.CustomPath", sFolder, sFolder},
        {"Dlg.Options.Backup.Policy.OnLoading", "Backup.OnDbOpen", true, "1"},
        {"Dlg.Options.Backup.Policy.OnMaintenance", "Backup.OnDbMaintenance", false, "0"},
        {"Dlg.Options.Backup.Policy.Datestamp", "Backup.InsertDateStamp", true, "1"},
        {"Dlg.Options.Backup.Policy.KeepSuffix", "Backup.KeepKvxExt", true, "1"},
        {"Dlg.Options.Backup.Policy.OnceADay", "Backup.OnceADay", true, "1"},
        {"Dlg.Options.Backup.DirPath.Descr", "Backup.CustomPath", sFolder + "/", sFolder + "/"},
        {"Dlg.Options.AutoSave.Descr", "App.Tweak.IntervalAutoSave", 15, "15"},
        {"Dlg.Options.Prompt.OnOpenRandomFiles", "App.Prompt.OnOpenRandomFiles", false, "0"},
        {"Dlg.Options.Prompt.OnDbMaintain", "App.Prompt.OnDbMaintenance", false, "0"},
        {"Dlg.Options.Prompt.OnDbBackup", "App.Prompt.OnDbBackup", false, "0"},
        {"Dlg.Options.Prompt.OnItemDeletion", "App.Prompt.OnInfoItemDeletion", false, "0"},
        {"Dlg.Options.Prompt.OnLabelDeletion", "App.Prompt.OnLabelItemDeletion", false, "0"},
        {"Dlg.Options.Prompt.OnAttachDeletion", "App.Prompt.OnAttachmentsDeletion", false, "0"},
        {"Dlg.Options.Prompt.OnCustomIconDeletion", "App.Prompt.OnCustomIconsDeletion", false, "0"},
        {"Dlg.Options.Prompt.OnSavedSearchesDeletion", "App.Prompt.OnSearchesDeletion", false, "0"},
        {"Dlg.Options.Prompt.OnUnlabel", "App.Prompt.OnInfoItemUnlabel", false, "0"},
        {"Dlg.Options.Prompt.OnUncalendar", "App.Prompt.OnInfoItemUncalendar", false, "0"},
        {"Dlg.Options.Prompt.OnItemUnlink", "App.Prompt.OnInfoItemUnlink", false, "0"},
        {"Dlg.Options.Prompt.OnCancelSymlink", "App.Prompt.OnCancelSymlink", false, "0"},
        {"Dlg.Options.Prompt.OnCancelHyperlink", "App.Prompt.OnCancelHyperlink", false, "0"},
        {"Dlg.Options.Prompt.OnMruDeletion", "App.Prompt.OnClearMruList", false, "0"},
        {"Dlg.Options.Prompt.OnIndexesOutdated", "App.Prompt.OnDbIndexOutdated", false, "0"},
        {"Dlg.Options.Prompt.OnOpenDocExternally", "App.Prompt.OnOpenDocExternally", false, "0"},
        {"Dlg.Options.Prompt.OnStylesheetDeletion", "App.Prompt.OnStylesheetDeletion", false, "0"},
        {"Dlg.Options.Prompt.OnBookmarkDeletion", "App.Prompt.OnBookmarkDeletion", false, "0"},
        {"Dlg.Options.Prompt.OnQuickCalendar", "App.Prompt.OnQuickCalendar", false, "0"},
        {"Dlg.Options.Prompt.OnQuickLabel", "App.Prompt.OnQuickLabel", false, "0"},
        {"Dlg.Options.Prompt.OnPasteToApplyLabels", "App.Prompt.OnPasteToApplyLabels", false, "0"},
        {"Dlg.Options.Prompt.OnPasteToReplicateInfoItems", "App.Prompt.OnPasteToReplicateInfoItems", false,
         "0"},
        {"Dlg.Options.Prompt.OnPasteToNewAttachment", "App.Prompt.OnPasteToNewAttachment", false, "0"},
        {"Dlg.Options.Prompt.OnPasteToNewImgFile", "App.Prompt.OnPasteToNewImgFile", false, "0"},
    };
    // The nine samples: each gets attributes of its own.
    struct
    {
        const char* pszCtl;
        // Start of the settings keys for this sample's pane; the suffixes in c_vAttrKeys complete
        // it.
        const char* pszPrefix;
    } const vSamples[] = {{"Dlg.Options.General.SampleText", "App.UI"},
                          {"Dlg.Options.Outline.SampleText", "Nav.Outline"},
                          {"Dlg.Options.Label.SampleText", "Nav.Label"},
                          {"Dlg.Options.Thread.SampleText", "Nav.Thread"},
                          {"Dlg.Options.HtmlEdit.SampleText", "HtmlEdit.DefTxtFmt"},
                          {"Dlg.Options.RichEdit.SampleText", "RichEdit.DefTxtFmt"},
                          {"Dlg.Options.TextEdit.SampleText", "PlainEdit.DefTxtFmt"},
                          {"Dlg.Options.Relation.SampleText", "Relation.Pane"},
                          {"Dlg.Options.Results.SampleText", "Results.List"}};
    // Set before mBefore is read, so the flag belongs to the state that the accept has to leave
    // alone. Its value is checked again after the round trip.
    g_xOpt.m_xNavOutline.m_bAlternatingColors = true; // a pane's own flag is not the sample's

    // Has to be read before the accept, which writes to the same g_xOpt that this snapshot comes
    // from.
    const QMap<QString, QString> mBefore = savedEntries();
    QDlgOptions xDlg(nullptr);
    for (const auto& r : vRows)
        setControl(xDlg, r.pszCtl, r.vSet);
    _CKeyValEntries xExpectAttrs;
    int n = 0;
    for (const auto& s : vSamples) {
        _CWidgetDispAttr x;
        // n runs from 1 to 9 and makes each look unique, so samples swapped between two panes are
        // noticed. The first gets "Family 1", size 11, strikeout on, foreground (1, 2, 3) and
        // background (200, 199, 100); the ninth gets "Family 9", size 19, foreground (9, 18, 27)
        // and background (200, 191, 100).
        x.m_sFontFamily = QStringLiteral("Family %1").arg(++n);
        x.m_dFontSize = 10 + n;
        x.m_bItalic = true;
        x.m_bStrikeout = n % 2;
        x.m_clrForeground = QColor(n, 2 * n, 3 * n);
        x.m_clrBackground = QColor(200, 200 - n, 100);
        x.m_sBackgroundImgFn = QStringLiteral("/img/%1.png").arg(n);
        // The look is put straight into the sample's m_xDispAttr, where the accept picks it up, so
        // no font or colour dialog has to be driven.
        ctl<QTextSampleWidget>(xDlg, s.pszCtl)->m_xDispAttr = x;
        // Writing the same look with iniPut gives the expected entries, so the text form of fonts
        // and colours need not be spelled out here.
        iniPut(xExpectAttrs, s.pszPrefix, x);
    }
    xDlg.accept();
    // A refused accept applies nothing, and the comparisons below would then only produce a long
    // list of follow-up failures.
    ASSERT_EQ(xDlg.result(), QDialog::Accepted);

    const QMap<QString, QString> mAfter = roundTrip(sFolder + "/settings.ini");
    QSet<QString> vRowKeys;
    for (const auto& r : vRows) {
        vRowKeys << r.pszKey;
        EXPECT_EQ(value(mAfter, r.pszKey), r.sExpect) << r.pszCtl;
        // Proves that the accept wrote the value and that it was not simply the default. If a
        // default changes to the value in the table, this fails and the row needs another value.
        // The only row left out is the proxy password, whose expected entry is empty.
        if (r.sExpect != "") {
            EXPECT_NE(value(mBefore, r.pszKey), r.sExpect) << r.pszKey << " was set already";
        }
    }
    for (auto it = xExpectAttrs.entries().cbegin(); it != xExpectAttrs.entries().cend(); ++it) {
        vRowKeys << it.key();
        EXPECT_EQ(value(mAfter, it.key()), it.value()) << it.key().toStdString();
    }
    // Adds the full set of suffixes for each pane, so that an attribute iniPut may leave out is
    // not taken for an unrelated key in the last loop.
    for (const auto& s : vSamples) {
        for (const char* psz : c_vAttrKeys)
            vRowKeys << QString::fromLatin1(s.pszPrefix) + psz;
    }
    EXPECT_EQ(value(mAfter, "Nav.Outline.AlternatingColors"), "1");
    // The store is read under " alice" with its leading blank, the same text that the user name
    // setting holds. If only one of the two were trimmed, the password could no longer be found.
    EXPECT_EQ(_CCredentialStore::instance().read("Tarnel.NetworkProxy", " alice"), "s3cret");
    // The charset takes effect at once: the locale codec of the whole process is replaced, not
    // just the setting.
    EXPECT_EQ(QString::fromLatin1(QTextCodec::codecForLocale()->name()), "ISO-8859-1");

    // Keys from both snapshots are compared, so an entry that appeared or vanished during the
    // accept is found as well as one with a new value.
    QStringList vAllKeys = mBefore.keys() + mAfter.keys();
    vAllKeys.removeDuplicates();
    for (const QString& sKey : vAllKeys) {
        if (!vRowKeys.contains(sKey)) {
            EXPECT_EQ(value(mAfter, sKey), value(mBefore, sKey)) << sKey.toStdString();
        }
    }
    // Although many controls were changed, only four kinds ask for a relaunch, and the ten
    // Menu.Popup rows share a single entry.
    EXPECT_EQ(xDlg.m_vRelaunchItems,
              QStringList({"Show icons in menus", "Zoom level for tool buttons and icons", "Custom menu bar",
                           "Use file-system icons"}));
}

// An OK without any edit still sends each value through its control, and a control can only give
// back what it can hold. The fixture stores values outside those limits, and the test pins exactly
// which of them come back changed.
TEST(OptionsAccept, AnUntouchedOkChangesOnlyTheNormalisations)
{
    CodecGuard xCodec;
    resetSettings(); // loads the storage library for the digest below
    // Some of these values must survive unchanged and are therefore missing from mChanged: the top
    // margin "1.25em", the zoom 105, the scale 125, the type "rtf", the tab width 7 and the
    // passcode digest. They show that an unusual but usable value is not rounded to the nearest
    // choice.
    resetSettings({{"App.Tweak.DelaySearchAsType", "300"},
                   {"App.UI.TreeLinePenStyle", "7"},
                   {"Nav.Outline.CalDatePosition", "5"},
                   {"MRU.DBs.CacheList.MaxNum", "120"},
                   {"App.Tweak.IntervalAutoSave", "120"},
                   {"App.UI.TreeLineWidth", "9"},
                   {"HtmlEdit.DefMarginBottom", "auto"},
                   {"HtmlEdit.DefMarginTop", "1.25em"},
                   {"RichEdit.TabStop.Width", "-1"},
                   {"App.UI.Selection.BackColor", "transparent"},
                   {"App.NetworkProxy.Type", "ftp"},
                   {"App.NetworkProxy.Hostname", " host "},
                   {"App.UI.IconSize.ZoomLevel", "105"},
                   {"Content.Mathjax.Scale", "125"},
                   {"Content.DefContentType", "rtf"},
                   {"HtmlEdit.TabWidth", "7"},
                   {"App.UI.PasscodeToUnlock", _CAppSettings::passcodeDigest("1234")},
                   {"App.Tweak.Charset", ""}});
    const QMap<QString, QString> mBefore = savedEntries();
    QDlgOptions xDlg(nullptr);
    xDlg.accept();
    const QMap<QString, QString> mAfter = savedEntries();
    // The full list of permitted changes. For example, 120 recent files come back as 99, a tree
    // line width of 9 as 5, a search delay of 300 as 500 and a tab stop of -1 as 40. The bottom
    // margin "auto" becomes empty, and " host " loses its blanks.
    const QMap<QString, QString> mChanged = {
        {"App.Tweak.DelaySearchAsType", "500"},
        {"App.UI.TreeLinePenStyle", "0"},
        {"Nav.Outline.CalDatePosition", "0"},
        {"MRU.DBs.CacheList.MaxNum", "99"},
        {"App.Tweak.IntervalAutoSave", "99"},
        {"App.UI.TreeLineWidth", "5"},
        {"HtmlEdit.DefMarginBottom", ""},
        {"RichEdit.TabStop.Width", "40"},
        {"App.UI.Selection.BackColor", ""},
        {"App.NetworkProxy.Type", ""},
        {"App.NetworkProxy.Hostname", "host"},
        {"App.Tweak.Charset", "UTF-8"},
        {"App.UI.TreeLineColor", _CColorUtils::smartName(QColor("gray"))}}; // the table's name of #808080
    QStringList vAllKeys = mBefore.keys() + mAfter.keys();
    vAllKeys.removeDuplicates();
    // A key without an entry in mChanged falls back to its old value, so one comparison covers
    // both the permitted changes and the keys that must stay the same.
    for (const QString& sKey : vAllKeys)
        EXPECT_EQ(value(mAfter, sKey), mChanged.value(sKey, value(mBefore, sKey))) << sKey.toStdString();
    EXPECT_TRUE(xDlg.m_vRelaunchItems.isEmpty());
    // The shortcuts file is written only when a shortcut was changed, so an untouched OK must not
    // create it.
    EXPECT_FALSE(QFileInfo::exists(g_xOpt.getUserKeyboardShortcutsFilePath(false)));
}

// Makes edits of different kinds, including a pending shortcut, then cancels. Saving the settings
// again to the same file and comparing the bytes shows that no setting in memory was touched.
TEST(OptionsAccept, CancelChangesNothingInMemoryOrFile)
{
    CodecGuard xCodec;
    resetSettings({{"App.Tweak.DelaySearchAsType", "300"}});
    Actions xActions;
    QAction* pSave = xActions.add("Menu.Database.Save", "Save changes", "Commit changes", "Ctrl+S");
    tarnel_test::TempDir xDir;
    const QString sFile = q(xDir.file("s.ini"));
    ASSERT_TRUE(g_xOpt.saveAppSettings(sFile));
    const QByteArray xBefore = readBytes(sFile);
    // Qt hands out one shared object per codec, so comparing pointers is enough to see whether the
    // locale codec was replaced.
    QTextCodec* pCodec = QTextCodec::codecForLocale();
    {
        QDlgOptions xDlg(nullptr);
        setControl(xDlg, "Dlg.Options.General.Icons.SysTrayIcon", true);
        setControl(xDlg, "Dlg.Options.General.Charset.Descr", "ISO-8859-1");
        setControl(xDlg, "Dlg.Options.General.SetPasscode", "abc");
        setControl(xDlg, "Dlg.Options.Prompt.OnQuickLabel", false);
        ctl<QTreeWidgetEx>(xDlg, "CommandList")
            ->setCurrentItem(ctl<QTreeWidgetEx>(xDlg, "CommandList")->topLevelItem(0));
        // With the command selected, a key press in the list becomes its new shortcut. It stays an
        // edit of the dialog until OK, so Ctrl+S must still be on the action after the cancel.
        QTest::keyClick(ctl<QTreeWidgetEx>(xDlg, "CommandList"), Qt::Key_F8);
        ctl<QPushButtonEx>(xDlg, "Dlg.Btn.Cancel")->click();
        EXPECT_EQ(xDlg.result(), QDialog::Rejected);
    }
    ASSERT_TRUE(g_xOpt.saveAppSettings(sFile));
    EXPECT_EQ(readBytes(sFile), xBefore);
    EXPECT_EQ(QTextCodec::codecForLocale(), pCodec);
    EXPECT_EQ(pSave->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_FALSE(QFileInfo::exists(g_xOpt.getUserKeyboardShortcutsFilePath(false)));
}

// Each case starts from its own settings, makes a few edits, accepts, and checks only the keys it
// names. Every case has to be accepted without a message, so input that cannot be used is dropped
// quietly and does not block the OK.
TEST(OptionsAccept, NamedRowsConvertAsSpecified)
{
    resetSettings(); // loads the storage library, which computes the digests below
    tarnel_test::TempDir xDir;
    const QString sMissing = q(xDir.file("gone"));
    struct
    {
        const char* pszName;
        // Edits in the order in which they are made; an empty list is an OK with nothing touched.
        QList<QPair<const char*, QVariant>> vSet;
        QMap<QString, QString> mFixture;
        // Where input is to be ignored, this repeats the fixture's value. The scale 80 survives
        // "0", "1001" and "big", while "1000" replaces it, so 1000 is the highest scale stored.
        QMap<QString, QString> mExpect;
    } const vCases[] = {
        {"N/A gives an empty type",
         {{"Dlg.Options.Content.NetProxy", "none"}},
         {{"App.NetworkProxy.Type", "http"}},
         {{"App.NetworkProxy.Type", ""}}},
        {"transparent selection and icon colours are none, a tree line keeps it",
         {{"Dlg.Options.General.Selection.ForeColor", QColor(0, 0, 0, 0)},
          {"Dlg.Options.General.SvgIconColor", QColor(Qt::transparent)},
          {"Dlg.Options.General.TreeLine.Color", QColor(Qt::transparent)}},
         {{"App.UI.Selection.ForeColor", "red"}, {"App.UI.SvgIconColor", "red"}},
         {{"App.UI.Selection.ForeColor", ""},
          {"App.UI.SvgIconColor", ""},
          {"App.UI.TreeLineColor", "transparent"}}},
        {"scale 0 is ignored",
         {{"Dlg.Options.Content.Mathjax.Scale", "0"}},
         {{"Content.Mathjax.Scale", "80"}},
         {{"Content.Mathjax.Scale", "80"}}},
        {"scale 1001 is ignored",
         {{"Dlg.Options.Content.Mathjax.Scale", "1001"}},
         {{"Content.Mathjax.Scale", "80"}},
         {{"Content.Mathjax.Scale", "80"}}},
        {"scale text is ignored",
         {{"Dlg.Options.Content.Mathjax.Scale", "big"}},
         {{"Content.Mathjax.Scale", "80"}},
         {{"Content.Mathjax.Scale", "80"}}},
        {"scale 1000 is stored",
         {{"Dlg.Options.Content.Mathjax.Scale", "1000"}},
         {{"Content.Mathjax.Scale", "80"}},
         {{"Content.Mathjax.Scale", "1000"}}},
        {"tab stops of 0 and no number are ignored",
         {{"Dlg.Options.RichEdit.TabWidth", "0"}, {"Dlg.Options.TextEdit.TabWidth", "wide"}},
         {{"RichEdit.TabStop.Width", "30"}, {"PlainEdit.TabStop.Width", "50"}},
         {{"RichEdit.TabStop.Width", "30"}, {"PlainEdit.TabStop.Width", "50"}}},
        {"a paragraph word is the default",
         {{"Dlg.Options.HtmlEdit.LineSpacing", "auto"}},
         {{"HtmlEdit.DefLineSpacing", "150%"}},
         {{"HtmlEdit.DefLineSpacing", ""}}},
        {"passcode untouched",
         {},
         {{"App.UI.PasscodeToUnlock", _CAppSettings::passcodeDigest("1234")}},
         {{"App.UI.PasscodeToUnlock", _CAppSettings::passcodeDigest("1234")}}},
        {"passcode cleared",
         {{"Dlg.Options.General.SetPasscode", ""}},
         {{"App.UI.PasscodeToUnlock", _CAppSettings::passcodeDigest("1234")}},
         {{"App.UI.PasscodeToUnlock", ""}}},
        {"passcode typed",
         {{"Dlg.Options.General.SetPasscode", "abc"}},
         {{"App.UI.PasscodeToUnlock", _CAppSettings::passcodeDigest("1234")}},
         {{"App.UI.PasscodeToUnlock", _CAppSettings::passcodeDigest("abc")}}},
        {"an empty folder is no folder to check",
         {{"Dlg.Options.Search.IndexDir.Descr", ""}, {"Dlg.Options.Backup.DirPath.Descr", ""}},
         {},
         {{"Index.CustomPath", ""}, {"Backup.CustomPath", ""}}},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CodecGuard xCodec;
        // Settings are global, so each case begins with a reset; otherwise the edits of one case
        // would be the starting point of the next.
        resetSettings(c.mFixture);
        _CUiResponder::_CScope xResponder;
        QDlgOptions xDlg(nullptr);
        for (const auto& x : c.vSet)
            setControl(xDlg, x.first, x.second);
        xDlg.accept();
        EXPECT_EQ(xDlg.result(), QDialog::Accepted);
        // Matters most for the empty folders: an empty path means that none is set, and must not
        // bring up the warning for a folder that does not exist.
        EXPECT_TRUE(_CUiResponder::shown().isEmpty());
        const QMap<QString, QString> mAfter = savedEntries();
        for (auto it = c.mExpect.cbegin(); it != c.mExpect.cend(); ++it)
            EXPECT_EQ(value(mAfter, it.key()), it.value()) << it.key().toStdString();
    }
}

// Both folders are missing, yet the OK goes through with two warnings, the index folder first. The
// two are treated differently: the index path is emptied in the settings, while the backup path is
// kept as entered.
TEST(OptionsAccept, MissingFoldersAreWarnedTheIndexOneCleared)
{
    tarnel_test::TempDir xDir;
    const QString sMissing = q(xDir.file("gone"));
    resetSettings({{"Index.CustomPath", sMissing}, {"Backup.CustomPath", sMissing + "-bak"}});
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    xDlg.accept();
    EXPECT_EQ(xDlg.result(), QDialog::Accepted);
    EXPECT_TRUE(g_xOpt.m_sIndexCustomPath.isEmpty());
    EXPECT_EQ(g_xOpt.m_sBackupCustomPath, sMissing + "-bak");
    const auto& v = _CUiResponder::shown();
    // ASSERT, because the lines below index the first two messages and would read past the end of
    // a shorter list.
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].sKind, "Warning");
    EXPECT_EQ(
        textLines(v[0].vLines),
        QStringList({"The custom index path does not exist; You'll need to re-configure it.", sMissing}));
    EXPECT_EQ(
        textLines(v[1].vLines),
        QStringList({"The custom backup folder does not exist; You'll need to re-configure it to enable "
                     "Auto-backup.",
                     sMissing + "-bak"}));
}

// The first part changes two menu bar entries and expects one relaunch entry. The second makes its
// four edits in exactly the reverse of the expected order, so the list cannot simply follow the
// order of the edits.
TEST(OptionsAccept, RelaunchEntriesComeOncePerKindInTheirOrder)
{
    resetSettings();
    {
        QDlgOptions xDlg(nullptr);
        setControl(xDlg, "Menu.Popup.Table", true);
        setControl(xDlg, "Menu.Popup.Share", true);
        xDlg.accept();
        EXPECT_EQ(xDlg.m_vRelaunchItems, QStringList({"Custom menu bar"}));
    }
    resetSettings();
    QDlgOptions xDlg(nullptr);
    setControl(xDlg, "Dlg.Options.Outline.FileSystemIcons", false);
    setControl(xDlg, "Menu.Popup.History", true);
    // Has to be a zoom level that the combo offers and that differs from the one after
    // resetSettings, or there is no zoom entry to expect.
    setControl(xDlg, "Dlg.Options.General.Icons.Size", 120);
    setControl(xDlg, "Dlg.Options.General.Icons.MenuIcons", true);
    xDlg.accept();
    EXPECT_EQ(xDlg.m_vRelaunchItems,
              QStringList({"Show icons in menus", "Zoom level for tool buttons and icons", "Custom menu bar",
                           "Use file-system icons"}));
}

// The sample copy and the theme revert both write to m_xAppUI, so their order decides the result.
// The revert has to come second, or the sample would overwrite the look that the theme has just
// restored.
TEST(OptionsAccept, ReturningToTheDefaultLookRevertsTheThemeAfterTheSampleCopy)
{
    resetSettings({{"App.UI.CurTheme", "dark"}});
    g_xOpt.m_sAppUICurTheme = "light"; // the Defaults button refuses in dark mode
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    auto* pSample = ctl<QTextSampleWidget>(xDlg, "Dlg.Options.General.SampleText");
    // Neither name is what the revert sets, so "light" and "common" after the accept can only come
    // from the revert and not from the start of the test.
    g_xOpt.m_sAppUICurTheme = "none-such";
    g_xOpt.m_sAppUIBaseTheme = "";
    pSample->findChild<QPushButtonEx*>("Defaults")->click();
    // Edited after the Defaults click to make the order visible. If the revert ran before the
    // sample copy, "Chosen Face" would end up in m_xAppUI; the empty family checked below shows
    // that it was cleared afterwards.
    pSample->m_xDispAttr.m_sFontFamily = "Chosen Face";
    tarnel_test::LogCapture xLog;
    xDlg.accept();
    EXPECT_EQ(g_xOpt.m_sAppUICurTheme, "light");
    EXPECT_EQ(g_xOpt.m_sAppUIBaseTheme, "common");
    EXPECT_TRUE(g_xOpt.m_xAppUI.m_sFontFamily.isEmpty());
    EXPECT_EQ(g_xOpt.m_xAppUI.m_sBackgroundImgFn, g_xOpt.getDefWallpaperImageFile());
    EXPECT_FALSE(xLog.starting("D Revert to default UI theme:").isEmpty());
}

// Covers three situations: no change and no file, no change with an existing file, and one change.
// Only the last may write, and it then writes the complete list of commands and not just the
// changed one.
TEST(OptionsAccept, AChangedShortcutReachesTheActionAndTheWholeListTheFile)
{
    resetSettings();
    Actions xActions;
    QAction* pSave = xActions.add("Menu.Database.Save", "Save changes", "Commit changes");
    QAction* pCopy = xActions.add("Menu.Edit.Copy", "Copy", "Copy the selection", "Ctrl+C");
    xActions.add("Menu.Edit.Find", "Find", "Find text");
    const QString sUser = g_xOpt.getUserKeyboardShortcutsFilePath(false);
    {
        QDlgOptions xDlg(nullptr);
        xDlg.accept(); // no shortcut changed: no file
    }
    EXPECT_FALSE(QFileInfo::exists(sUser));
    // The content is no valid shortcut list on purpose. If the accept rewrote the file without
    // need, the word would be gone.
    ASSERT_TRUE(writeBytes(sUser, "old"));
    {
        QDlgOptions xDlg(nullptr);
        xDlg.accept();
    }
    EXPECT_EQ(readBytes(sUser), QByteArray("old"));

    QDlgOptions xDlg(nullptr);
    auto* pList = ctl<QTreeWidgetEx>(xDlg, "CommandList");
    // The first entry is the command Menu.Database.Save, so the key press below is meant for
    // pSave.
    pList->setCurrentItem(pList->topLevelItem(0));
    QTest::keyClick(pList, Qt::Key_S, Qt::ControlModifier);
    xDlg.accept();
    EXPECT_EQ(pSave->shortcut(), QKeySequence("Ctrl+S"));
    // The tool tip is rebuilt together with the shortcut, so the two cannot disagree.
    EXPECT_EQ(pSave->toolTip(), "Save changes ( Ctrl+S )");
    EXPECT_EQ(pCopy->shortcut(), QKeySequence("Ctrl+C"));
    // The list starts with the UTF-8 mark, includes the command without a shortcut as an empty
    // entry, and ends without a line break. In the literal, \xBF may be followed directly by the M
    // only because M is no hex digit; a key starting with A to F would be read as part of the
    // escape.
    EXPECT_EQ(readBytes(sUser),
              QByteArray("\xEF\xBB\xBFMenu.Database.Save=Ctrl+S\nMenu.Edit.Copy=Ctrl+C\nMenu.Edit.Find="));
    // Only the owner may read or write the file. The mode also has to hold when the file existed
    // before, as it does here.
    EXPECT_EQ(modeOf(sUser), 0600u);
    QString s;
    // The copy in g_xOpt is updated along with the file and the action, so code reading the
    // entries later sees the new shortcut.
    iniGet(g_xOpt.m_xShortcutEntries, "Menu.Database.Save", s, QString());
    EXPECT_EQ(s, "Ctrl+S");
}

// The shortcuts file is the step that can fail, so it has to be written before any setting, codec
// or action is changed. Each of these is checked for its old value, then a second OK shows that
// the edits are still in the dialog.
TEST(OptionsAccept, AFailedShortcutsWriteAppliesNothingAndKeepsTheDialogOpen)
{
    CodecGuard xCodec;
    resetSettings();
    Actions xActions;
    QAction* pSave = xActions.add("Menu.Database.Save", "Save changes", "Commit changes", "Ctrl+S");
    const QString sUser = g_xOpt.getUserKeyboardShortcutsFilePath(false);
    ASSERT_TRUE(writeBytes(sUser, "Menu.Database.Save=Ctrl+S"));
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    setControl(xDlg, "Dlg.Options.General.Icons.SysTrayIcon", true);
    setControl(xDlg, "Dlg.Options.General.Charset.Descr", "ISO-8859-1");
    auto* pList = ctl<QTreeWidgetEx>(xDlg, "CommandList");
    pList->setCurrentItem(pList->topLevelItem(0));
    QTest::keyClick(pList, Qt::Key_F12, Qt::ShiftModifier);
    QTextCodec* pCodec = QTextCodec::codecForLocale();
    {
        // The new line Menu.Database.Save=Shift+F12 alone has 28 characters, so a limit of 16
        // makes the write fail. The limit is confined to this block because the second accept has
        // to be able to write.
        FileSizeLimit xLimit(16);
        xDlg.accept();
    }
    // QDialog::result is 0 both for a dialog that has not finished and for a rejected one, so this
    // can only rule out acceptance. That the dialog is still usable is shown by the second accept.
    EXPECT_NE(xDlg.result(), QDialog::Accepted);
    EXPECT_FALSE(g_xOpt.m_bAppUITrayIcon);
    EXPECT_TRUE(g_xOpt.m_sAppTweakCharset.isEmpty());
    EXPECT_EQ(QTextCodec::codecForLocale(), pCodec);
    EXPECT_EQ(pSave->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(g_xOpt.m_xShortcutEntries.isEmpty());
    // The old file has to survive byte for byte, so a failed write must not have emptied or cut it
    // first.
    EXPECT_EQ(readBytes(sUser), QByteArray("Menu.Database.Save=Ctrl+S"));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const QStringList vLines = textLines(_CUiResponder::shown()[0].vLines);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, "Warning");
    ASSERT_EQ(vLines.size(), 3);
    EXPECT_EQ(vLines[0], "Failed to save the keyboard shortcuts; nothing was changed.");
    EXPECT_EQ(vLines[1], sUser);
    EXPECT_FALSE(vLines[2].isEmpty()); // the reason

    // The dialog is still there with its edits: the next OK succeeds.
    xDlg.accept();
    EXPECT_EQ(xDlg.result(), QDialog::Accepted);
    EXPECT_TRUE(g_xOpt.m_bAppUITrayIcon);
    EXPECT_EQ(pSave->shortcut(), QKeySequence("Shift+F12"));
}

// The passcode digest is computed by the storage library, so unloading the library makes that step
// fail. The tray icon edit is there to show that the other settings are held back too.
TEST(OptionsAccept, AFailedDigestAppliesNothing)
{
    resetSettings();
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    setControl(xDlg, "Dlg.Options.General.Icons.SysTrayIcon", true);
    setControl(xDlg, "Dlg.Options.General.SetPasscode", "abc");
    // Unloaded only after the dialog has been built and edited, so the accept is the step that
    // meets the missing library.
    ASSERT_TRUE(g_xQsfDll.unload());
    tarnel_test::LogCapture xLog;
    xDlg.accept();
    // Loaded again before the checks, because a failing ASSERT below leaves the test early and
    // would otherwise leave the library unloaded for the tests that follow.
    ASSERT_TRUE(g_xQsfDll.load());
    EXPECT_NE(xDlg.result(), QDialog::Accepted);
    EXPECT_FALSE(g_xOpt.m_bAppUITrayIcon);
    EXPECT_TRUE(g_xOpt.m_sAppUIPasscodeToUnlock.isEmpty());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, "Warning");
    // The failure may be logged, but the typed passcode must not appear in any line.
    for (const QString& s : xLog.lines())
        EXPECT_FALSE(s.contains("abc")) << s.toStdString();
}

TEST(OptionsAccept, AFailedSettingsSaveAfterOkLeavesTheOldFileAsItWas)
{
    resetSettings();
    tarnel_test::TempDir xDir;
    const QString sFile = q(xDir.file("s.ini"));
    ASSERT_TRUE(g_xOpt.saveAppSettings(sFile));
    const QByteArray xBefore = readBytes(sFile);
    QDlgOptions xDlg(nullptr);
    setControl(xDlg, "Dlg.Options.General.Icons.SysTrayIcon", true);
    xDlg.accept();
    // The tray icon is now on in memory. Writing it to the settings file is a separate call, and
    // that is the one made to fail below.
    ASSERT_TRUE(g_xOpt.m_bAppUITrayIcon);
    QString sError;
    {
        FileSizeLimit xLimit(1024);
        EXPECT_FALSE(g_xOpt.saveAppSettings(sFile, &sError));
    }
    EXPECT_FALSE(sError.isEmpty());
    // Had the save written directly over the old file, the limit would have left a cut-off
    // version. Equal bytes show that the old content is replaced only by a complete new one.
    EXPECT_EQ(readBytes(sFile), xBefore);
}

// Looks for the password in each place where it could leak: the settings entry, the log and the
// files below the home folder. Reading it back from the store shows that it was kept and not just
// dropped.
TEST(OptionsAccept, AProxyPasswordEndsOnlyInTheCredentialStore)
{
    resetSettings({{"App.NetworkProxy.Type", "http"}, {"App.NetworkProxy.Username", "bob"}});
    // Long and unusual enough that a match in a log line or a file cannot be a coincidence.
    const QString sSecret = "Pr0xy-Secret-4711";
    // Started before the dialog is built, so lines logged while the password is being entered are
    // searched as well as those from the accept.
    tarnel_test::LogCapture xLog;
    QDlgOptions xDlg(nullptr);
    setControl(xDlg, "Dlg.Options.Content.NetProxy.Passwd", sSecret);
    xDlg.accept();
    // Saved below the home folder so that the search at the end includes this file.
    const QString sFile = QDir::homePath() + "/settings.ini";
    ASSERT_TRUE(g_xOpt.saveAppSettings(sFile));
    const _CKeyValEntries xFile(QString::fromUtf8(readBytes(sFile).mid(3)));
    QString sStored = "<absent>";
    // The default "<absent>" separates a missing entry from an empty one; the key has to be in the
    // file with nothing after it.
    iniGet(xFile, "App.NetworkProxy.Passwd", sStored, "<absent>");
    EXPECT_EQ(sStored, "");
    EXPECT_EQ(_CCredentialStore::instance().read("Tarnel.NetworkProxy", "bob"), sSecret);
    for (const QString& s : xLog.lines())
        EXPECT_FALSE(s.contains(sSecret)) << s.toStdString();
    // QDir::Hidden brings in dot files too, so a credential store that kept the password there in
    // plain text would be found as well.
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sPath = it.next();
        EXPECT_FALSE(readBytes(sPath).contains(sSecret.toUtf8())) << sPath.toStdString();
    }
}
