// The options dialog's settings pages: General, Outline, Label, Thread, Content, Relation,
// Search, Backup, Auto-save and Prompt. Each control starts from g_xOpt.
#include "dialogs/OptionsPage_p.h"
#include "dialogs/QDlgOptions.h"

#include "core/ColorUtils.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/QTreeWidgetEx.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextCodec>
#include <QVBoxLayout>

#include <algorithm>

using namespace options_p;

namespace {

// A combo box item whose data equals v, or -1.
int indexOfData(const QComboBox* pCmb, const QVariant& v)
{
    // Returns the first match, so duplicate data further down is not reached. Callers either pass
    // -1 on, which clears the selection, or replace it with 0. A null QString equals an empty one
    // here, so an item with QString() as data matches an empty setting.
    for (int i = 0; i < pCmb->count(); ++i) {
        if (pCmb->itemData(i) == v)
            return i;
    }
    return -1;
}

QComboBoxColor* colorCombo(QWidget* pParent, const char* pszKey, bool bTransparentFirst,
                           const QString& sColor)
{
    // Without the transparent choice an invalid QColor is passed, which is a different value from
    // Qt::transparent. The tree line colour is the one caller that asks for the transparent
    // choice.
    auto* pCmb = new QComboBoxColor(pParent, bTransparentFirst ? QColor(Qt::transparent) : QColor());
    // The key names the control, and callers give the same key to label() for the text beside it.
    // Changing one without the other separates the control from its caption key.
    pCmb->setObjectName(QString::fromLatin1(pszKey));
    pCmb->setMaxVisibleItems(32);
    pCmb->setCurrentColor(_CColorUtils::fromString(sColor));
    return pCmb;
}

// A titled group holding a vertical layout with the sample.
QGroupBox* sampleGroup(QWidget* pParent, QTextSampleWidget* pSample)
{
    QGroupBox* pGroup = group(pParent);
    auto* pLayout = new QVBoxLayout(pGroup);
    // The sample was created with the dialog as its parent. Adding it to a layout that is
    // installed on the group makes the group its new parent.
    pLayout->addWidget(pSample);
    return pGroup;
}

// A group with the check boxes in one column.
QGroupBox* switchColumn(QWidget* pParent, const QList<QWidget*>& vChecks)
{
    QGroupBox* pGroup = group(pParent);
    auto* pLayout = new QVBoxLayout(pGroup);
    // The callers create these boxes on the page. The layout moves them into the group, so they
    // are shown, hidden and deleted together with it. The order of the list is the order on
    // screen.
    for (QWidget* p : vChecks)
        pLayout->addWidget(p);
    return pGroup;
}

// The character-set names offered: every codec but the UTF ones other than UTF-8,
// sorted without regard to letter case.
QStringList charsetNames()
{
    QStringList vNames;
    for (const QByteArray& xName : QTextCodec::availableCodecs()) {
        // A codec name may carry a zero byte with further bytes behind it. Just the part before it
        // is kept, so the zero byte reaches neither the visible text nor the item data.
        const int iZero = xName.indexOf('\0');
        const QString sName = QString::fromLatin1(iZero < 0 ? xName : xName.left(iZero));
        // "UTF-16LE" and "UTF-32" are skipped and "UTF-8" stays. The exception is case-sensitive
        // while the search is not, so a spelling such as "utf-8" is skipped as well. A name
        // without the hyphen is not caught by this test.
        if (sName.contains(QLatin1String("UTF-"), Qt::CaseInsensitive) && sName != QLatin1String("UTF-8"))
            continue;
        // The test comes after the cut at the zero byte, because two different raw names can
        // become equal by it. Names that differ just in letter case both stay.
        if (!vNames.contains(sName))
            vNames << sName;
    }
    // A plain comparison would put capital letters before small ones. Here "big5" comes before
    // "EUC-KR", as a reader of the list expects.
    std::sort(vNames.begin(), vNames.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return vNames;
}

} // namespace

// Builds the groups one after the other and arranges them at the end. Apart from the sample, the
// controls are kept in local variables, so later code can reach them by object name but not
// through a member.
void QDlgOptions::_createGeneralTabPage()
{
    auto* pPage = new QWidget(this);

    m_pSampleUI = sample(this, "Dlg.Options.General.SampleText",
                         "Sample text for common widgets of user interface", true, g_xOpt.m_xAppUI);
    // The two signals set separate flags, and neither handler clears the other's flag. Both can
    // therefore be true after a revert that is followed by a manual change.
    connect(m_pSampleUI, &QTextSampleWidget::revertToUIDefaults, this,
            [this] { m_bRevertToDefaultTheme = true; });
    connect(m_pSampleUI, &QTextSampleWidget::globalDispAttrChanged, this,
            [this] { m_bThemeCustomized = true; });

    // Icons
    QGroupBox* pGrpIcons = group(pPage, "Dlg.Options.General.Icons", "Icons");
    QCheckBox* pChkTray = check(pGrpIcons, "Dlg.Options.General.Icons.SysTrayIcon", "Show system tray icon",
                                g_xOpt.m_bAppUITrayIcon);
    QCheckBox* pChkMenuIcons = check(pGrpIcons, "Dlg.Options.General.Icons.MenuIcons", "Show menu icons",
                                     g_xOpt.m_bAppUIShowMenuIcons);
    QComboBoxEx* pCmbZoom = combo(pGrpIcons, "Dlg.Options.General.Icons.Size");
    {
        // Display names for five of the zoom steps. Each n must be a value the loop below reaches,
        // that is a multiple of 10 from 100 to 300, or its name is never shown.
        struct
        {
            int n;
            const char* pszKey;
            const char* pszDef;
        } const vNamed[] = {{100, "Dlg.Options.General.Icons.Normal", "Normal"},
                            {150, "Dlg.Options.General.Icons.Medium", "Medium"},
                            {200, "Dlg.Options.General.Icons.Large", "Large"},
                            {250, "Dlg.Options.General.Icons.XLarge", "Extra large"},
                            {300, "Dlg.Options.General.Icons.XXLarge", "Extra extra large"}};
        // Gives 21 items whose data is the number itself. The sixth one, n = 150, reads "150%
        // Medium", while n = 160 has no name and reads "160%".
        for (int n = 100; n <= 300; n += 10) {
            QString sText = QString::number(n) + QLatin1Char('%');
            for (const auto& x : vNamed) {
                if (x.n != n)
                    continue;
                const QString sName = msg(x.pszKey, x.pszDef);
                // An empty translation leaves the bare percentage, without a trailing blank.
                if (!sName.isEmpty())
                    sText += QLatin1Char(' ') + sName;
            }
            pCmbZoom->addItem(sText, n);
        }
        // A stored level that is not one of the steps, such as 125, yields -1 and leaves the box
        // without a selection. The level 200 is found at index 10.
        pCmbZoom->setCurrentIndex(indexOfData(pCmbZoom, g_xOpt.m_nAppUIIconSizeZoomLevel));
    }
    QComboBoxColor* pCmbSvg =
        colorCombo(pGrpIcons, "Dlg.Options.General.SvgIconColor", false, g_xOpt.m_sAppUISvgIconColor);
    pCmbSvg->setToolTip(QStringLiteral("Only applicable to svg icons in default theme"));
    {
        auto* pLayout = new QVBoxLayout(pGrpIcons);
        pLayout->addWidget(pChkTray);
        pLayout->addWidget(pChkMenuIcons);
        // The grid has no parent when it is made. It gets one through addLayout() below, while its
        // labels and boxes already belong to the group.
        auto* pGrid = new QGridLayout;
        pGrid->addWidget(label(pGrpIcons, "Dlg.Options.General.Icons.Size", "Icon size"), 0, 0);
        pGrid->addWidget(pCmbZoom, 0, 1);
        pGrid->addWidget(label(pGrpIcons, "Dlg.Options.General.SvgIconColor", "Icon color"), 1, 0);
        pGrid->addWidget(pCmbSvg, 1, 1);
        pLayout->addLayout(pGrid);
    }

    // Selection colours
    QGroupBox* pGrpSel = group(pPage, "Dlg.Options.General.Selection", "Selection colors");
    {
        auto* pGrid = new QGridLayout(pGrpSel);
        pGrid->addWidget(label(pGrpSel, "Dlg.Options.General.Selection.ForeColor", "Text color"), 0, 0);
        pGrid->addWidget(colorCombo(pGrpSel, "Dlg.Options.General.Selection.ForeColor", false,
                                    g_xOpt.m_sAppUISelectionForeColor),
                         0, 1);
        pGrid->addWidget(label(pGrpSel, "Dlg.Options.General.Selection.BackColor", "Background"), 1, 0);
        pGrid->addWidget(colorCombo(pGrpSel, "Dlg.Options.General.Selection.BackColor", false,
                                    g_xOpt.m_sAppUISelectionBackColor),
                         1, 1);
    }

    // Tree lines
    QGroupBox* pGrpLine = group(pPage, "Dlg.Options.General.TreeLine", "Line style of tree view");
    {
        QComboBoxEx* pCmbStyle = combo(pGrpLine, "Dlg.Options.General.TreeLineStyle");
        // The position of a row is also its stored value, and the order follows Qt::PenStyle from
        // NoPen = 0 to DashDotLine = 4. Inserting or moving a row would change the meaning of
        // saved settings.
        const char* const vStyles[][2] = {{"Dlg.Options.General.TreeLine.None", "None"},
                                          {"Dlg.Options.General.TreeLine.Solid", "Solid"},
                                          {"Dlg.Options.General.TreeLine.Dash", "Dash"},
                                          {"Dlg.Options.General.TreeLine.Dot", "Dot"},
                                          {"Dlg.Options.General.TreeLine.DashDot", "Dash dot"}};
        // The bound is written out, so it has to grow together with the table above.
        for (int i = 0; i < 5; ++i)
            pCmbStyle->addItem(msg(vStyles[i][0], vStyles[i][1]), i);
        // A style outside the table, such as 5, gives -1 from the search and is shown as "None" at
        // index 0. The zoom box above has no such fallback.
        pCmbStyle->setCurrentIndex(std::max(0, indexOfData(pCmbStyle, g_xOpt.m_nAppUITreeLinePenStyle)));
        auto* pGrid = new QGridLayout(pGrpLine);
        pGrid->addWidget(label(pGrpLine, "Dlg.Options.General.TreeLineStyle", "Line style"), 0, 0);
        pGrid->addWidget(pCmbStyle, 0, 1);
        pGrid->addWidget(label(pGrpLine, "Dlg.Options.General.TreeLine.Color", "Line color"), 1, 0);
        // This colour may also be transparent, unlike the icon and selection colours on this page.
        pGrid->addWidget(
            colorCombo(pGrpLine, "Dlg.Options.General.TreeLine.Color", true, g_xOpt.m_sAppUITreeLineColor), 1,
            1);
        pGrid->addWidget(label(pGrpLine, "Dlg.Options.General.TreeLine.Width", "Line width"), 2, 0);
        pGrid->addWidget(
            spin(pGrpLine, "Dlg.Options.General.TreeLine.Width", 0, 5, g_xOpt.m_nAppUITreeLineWidth), 2, 1);
    }

    // Recent databases
    QGroupBox* pGrpMru = group(pPage, "Dlg.Options.General.Mru", "Most recently used databases (MRU)");
    {
        auto* pRow = new QHBoxLayout(pGrpMru);
        pRow->addWidget(label(pGrpMru, "Dlg.Options.General.Mru.MaxNum", "Max length of the MRU list:"));
        QSpinBox* pSpin =
            spin(pGrpMru, "Dlg.Options.General.Mru.MaxNum", 0, 99, g_xOpt.m_nMRUDBsCacheListMaxNum);
        pSpin->setMaximumWidth(120);
        pRow->addWidget(pSpin);
        pRow->addSpacing(10);
        pRow->addWidget(check(pGrpMru, "Dlg.Options.General.Mru.AutoLoad",
                              "Load last used databases at startup", g_xOpt.m_bMRUDBsAutoLoadEnabled));
        pRow->addStretch();
    }

    // Character set: the one in effect is current, not the stored text.
    QGroupBox* pGrpCharset =
        group(pPage, "Dlg.Options.General.Charset", "Character set for non-unicode circumstances");
    {
        QComboBoxEx* pCmb = combo(pGrpCharset, "Dlg.Options.General.Charset.Descr");
        for (const QString& sName : charsetNames()) {
            const QString sDescr = g_xOpt.msgOf(QStringLiteral("Info.Charset.") + sName, QString()).trimmed();
            // The description is only for display: the item data is the bare codec name, and the
            // search for the current codec depends on that. Passing both texts to one arg() call
            // keeps a "%2" inside the name from being replaced by mistake.
            pCmb->addItem(sDescr.isEmpty() ? sName : QStringLiteral("%1 (%2)").arg(sName, sDescr), sName);
        }
        const QTextCodec* pLocale = QTextCodec::codecForLocale();
        // Without a locale codec, or with one that charsetNames() leaves out, such as UTF-16,
        // nothing is selected. The codec's own name has to match the list entry exactly, including
        // letter case.
        pCmb->setCurrentIndex(pLocale ? indexOfData(pCmb, QString::fromLatin1(pLocale->name())) : -1);
        auto* pRow = new QHBoxLayout(pGrpCharset);
        pRow->addWidget(label(pGrpCharset, "Dlg.Options.General.Charset.Descr", "Character set:"));
        pRow->addWidget(pCmb);
        pRow->addStretch();
    }

    // Screen lock: the field holds the stored digest, never a passcode in clear.
    QGroupBox* pGrpLock = group(pPage, "Dlg.Options.General.LockScreen", "Lock screen");
    {
        QLineEdit* pEdtPass =
            lineEdit(pGrpLock, "Dlg.Options.General.SetPasscode", g_xOpt.m_sAppUIPasscodeToUnlock);
        // The masked characters stand for the stored digest, so their number reflects the digest
        // and not the length of the passcode.
        pEdtPass->setEchoMode(QLineEdit::Password);
        pEdtPass->setMaximumWidth(200);
        QSpinBox* pSpinIdle = spin(pGrpLock, "Dlg.Options.General.LockScreen.IdleMinutes", 0, 99,
                                   g_xOpt.m_nAppUIIdleMinutesToLock);
        pSpinIdle->setMaximumWidth(120);
        auto* pRow = new QHBoxLayout(pGrpLock);
        pRow->addWidget(label(pGrpLock, "Dlg.Options.General.SetPasscode", "Set passcode"));
        pRow->addWidget(pEdtPass);
        pRow->addSpacing(10);
        pRow->addWidget(
            label(pGrpLock, "Dlg.Options.General.LockScreen.IdleMinutes", "Lock when idle for (minutes)"));
        pRow->addWidget(pSpinIdle);
        pRow->addSpacing(10);
        pRow->addWidget(check(pGrpLock, "Dlg.Options.General.LockScreen.OnMinimized", "Lock after minimized",
                              g_xOpt.m_bAppUILockOnMinimized));
        pRow->addStretch();
    }

    // Main menu bar: the boxes are made first, their states set once all ten exist.
    QGroupBox* pGrpMenu = group(pPage, "Dlg.Options.General.MenuBar", "Main menu bar");
    {
        // Each row pairs a caption with its current setting, copied from g_xOpt when the page is
        // built. The keys are those of the menus themselves, so box and menu share one
        // translation.
        struct
        {
            const char* pszKey;
            const char* pszDef;
            bool bOn;
        } const vMenus[] = {{"Menu.Popup.Capture", "Capture", g_xOpt.m_bAppUIMenuBarCapture},
                            {"Menu.Popup.Share", "Share", g_xOpt.m_bAppUIMenuBarShare},
                            {"Menu.Popup.Search", "Search", g_xOpt.m_bAppUIMenuBarSearch},
                            {"Menu.Popup.Attachments", "Attachments", g_xOpt.m_bAppUIMenuBarAttachments},
                            {"Menu.Popup.Paragraph", "Paragraph", g_xOpt.m_bAppUIMenuBarParagraph},
                            {"Menu.Popup.Stylesheet", "Stylesheet", g_xOpt.m_bAppUIMenuBarStylesheet},
                            {"Menu.Popup.Bookmarks", "Bookmarks", g_xOpt.m_bAppUIMenuBarBookmarks},
                            {"Menu.Popup.Insert", "Insert", g_xOpt.m_bAppUIMenuBarInsert},
                            {"Menu.Popup.Table", "Table", g_xOpt.m_bAppUIMenuBarTable},
                            {"Menu.Popup.History", "History", g_xOpt.m_bAppUIMenuBarHistory}};
        auto* pRow = new QHBoxLayout(pGrpMenu);
        QList<QCheckBox*> vChecks;
        for (const auto& x : vMenus) {
            // The box is made without a parent and gets one in the next step, because the row
            // layout is already installed on the group. From then on the group owns it.
            QCheckBox* pChk = check(nullptr, x.pszKey, x.pszDef, false);
            pRow->addWidget(pChk);
            vChecks << pChk;
        }
        // Box i belongs to row i of the table. This holds because the loop above appends exactly
        // one box for each row, in table order; skipping a row there would shift the states.
        for (int i = 0; i < vChecks.size(); ++i)
            vChecks[i]->setChecked(vMenus[i].bOn);
    }

    // From top to bottom: the sample, a row with icons, selection colours and tree lines, a row
    // with recent databases and character set, then screen lock and menu bar. The closing stretch
    // takes the spare height so the groups keep their size.
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(sampleGroup(pPage, m_pSampleUI));
    auto* pRow1 = new QHBoxLayout;
    pRow1->addWidget(pGrpIcons);
    pRow1->addWidget(pGrpSel);
    pRow1->addWidget(pGrpLine);
    pLayout->addLayout(pRow1);
    auto* pRow2 = new QHBoxLayout;
    pRow2->addWidget(pGrpMru);
    pRow2->addWidget(pGrpCharset);
    pLayout->addLayout(pRow2);
    pLayout->addWidget(pGrpLock);
    pLayout->addWidget(pGrpMenu);
    pLayout->addStretch();
    // The page is handed over after its layout is complete. The tab caption comes from the same
    // message lookup as the other texts.
    addPage(pPage, msg("Dlg.Options.General.Caption", "General"));
}

void QDlgOptions::_createOutlineTabPage()
{
    auto* pPage = new QWidget(this);
    QTextSampleWidget* pSample = sample(this, "Dlg.Options.Outline.SampleText",
                                        "Sample text for outline tree view", false, g_xOpt.m_xNavOutline);

    QGroupBox* pGrp = group(pPage);
    auto* pGrid = new QGridLayout(pGrp);
    // Elements of a braced list are evaluated from left to right, so the boxes are created in the
    // order written here. Qt's default tab order follows creation, so moving an entry also changes
    // how the Tab key walks through the group.
    fillColumns(
        pGrid,
        {check(pGrp, "Dlg.Options.Outline.ShowIcons", "Show custom icons for info items",
               g_xOpt.m_bNavOutlineShowCustomIcons),
         check(pGrp, "Dlg.Options.Outline.IndicateNewItems", "Show indicator for new/empty info items",
               g_xOpt.m_bNavOutlineIndicateNewItems),
         check(pGrp, "Dlg.Options.Outline.IndicateAttachments", "Show indicator for attachments",
               g_xOpt.m_bNavOutlineIndicateAttachments),
         check(pGrp, "Dlg.Options.Outline.TooltipDetails", "Show more details in tooltip",
               g_xOpt.m_bNavOutlineTooltipDetailed),
         check(pGrp, "Dlg.Options.Outline.FileSystemIcons", "Use file-system icons",
               g_xOpt.m_bNavOutlineFileSystemIcons),
         check(pGrp, "Dlg.Options.Outline.IconHueAsBackground", "Use icon hue as background",
               g_xOpt.m_bNavOutlineIconHueAsBackground),
         check(pGrp, "Dlg.Options.Outline.JumpToReal", "Jump to real items on clicking symbolic links",
               g_xOpt.m_bNavOutlineJumpToRealItem),
         check(pGrp, "Dlg.Options.Outline.UseLabelIcon", "Automatically apply custom icon on labelling",
               g_xOpt.m_bNavOutlineApplyIconOnLabelling),
         check(pGrp, "Dlg.Options.Outline.AutoLinkCalendar", "Automatically link calendar with new items",
               g_xOpt.m_bNavOutlineLinkCalendarWithNewItems),
         check(pGrp, "Dlg.Options.Outline.EnableDragDrop", "Enable drag-and-drop",
               g_xOpt.m_bNavOutlineDragDrop)});

    QComboBoxEx* pCmbCal = combo(pPage, "Dlg.Options.Outline.ShowCalDate");
    {
        QVector<QPair<QString, int>> vPairs;
        // The number is assigned through the result of the call and becomes the item data below: 0
        // for no date, 1 for before the title, 2 for after it. These are the values compared with
        // the stored setting, so they must not be renumbered.
        findOrAppendPair(vPairs, msg("Dlg.Options.Outline.ShowCalDateNone", "Don't show calendar date")) = 0;
        findOrAppendPair(
            vPairs, msg("Dlg.Options.Outline.ShowCalDateBefore", "Show calendar date before title text")) = 1;
        findOrAppendPair(
            vPairs, msg("Dlg.Options.Outline.ShowCalDateAfter", "Show calendar date after title text")) = 2;
        for (const auto& x : vPairs)
            pCmbCal->addItem(x.first, static_cast<unsigned int>(x.second));
        const int i = indexOfData(pCmbCal, g_xOpt.m_uNavOutlineCalDatePosition);
        // An unknown position falls back to index 0, which shows no date. The upper bound cannot
        // be exceeded by a search result; the part that matters is the test for -1.
        pCmbCal->setCurrentIndex(i >= 0 && i < pCmbCal->count() ? i : 0);
    }
    QLabel* pLblCal = label(pPage, "Dlg.Options.Outline.ShowCalDate", "Calendar date");
    // With a buddy set, a mnemonic in the label's text moves the focus to the combo box.
    pLblCal->setBuddy(pCmbCal);
    auto* pRowCal = new QHBoxLayout;
    pRowCal->addWidget(pLblCal);
    pRowCal->addWidget(pCmbCal);
    pRowCal->addStretch();

    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(sampleGroup(pPage, pSample));
    pLayout->addWidget(pGrp);
    pLayout->addLayout(pRowCal);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.Outline.Caption", "Outline"));
}

// The sample edits the display attributes of the label tree, and the switches below it cover the
// tree's behaviour. No control is kept in a member, so object names are the way to find them
// again.
void QDlgOptions::_createLabelTabPage()
{
    auto* pPage = new QWidget(this);
    QTextSampleWidget* pSample = sample(this, "Dlg.Options.Label.SampleText",
                                        "Sample text for label tree view", false, g_xOpt.m_xNavLabel);
    // The boxes start as children of the page and switchColumn() moves them into its group. The
    // group has no title, as none is passed.
    QGroupBox* pGrp = switchColumn(
        pPage, {check(pPage, "Dlg.Options.Label.SearchSubLabels",
                      "Include sub labels on listing labelled items", g_xOpt.m_bNavLabelSearchSubLabels),
                check(pPage, "Dlg.Options.Label.ShowIcons", "Show custom icons for label items",
                      g_xOpt.m_bNavLabelShowCustomIcons),
                check(pPage, "Dlg.Options.Label.ShowCount", "Show count of labelled items",
                      g_xOpt.m_bNavLabelCountingItems),
                check(pPage, "Dlg.Options.Label.EnableDragDrop", "Enable drag-and-drop",
                      g_xOpt.m_bNavLabelDragDrop)});
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(sampleGroup(pPage, pSample));
    pLayout->addWidget(pGrp);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.Label.Caption", "Label"));
}

void QDlgOptions::_createThreadTabPage()
{
    auto* pPage = new QWidget(this);
    QTextSampleWidget* pSample = sample(this, "Dlg.Options.Thread.SampleText",
                                        "Sample text for thread list view", false, g_xOpt.m_xNavThread);
    // The second switch reads a content setting, m_bContentAutoDetectThreads, though it is shown
    // on this page. Code that handles settings by page has to take this into account.
    QGroupBox* pGrp = switchColumn(
        pPage, {check(pPage, "Dlg.Options.Thread.ShowCount", "Show count of threaded items",
                      g_xOpt.m_bNavThreadCountingItems),
                check(pPage, "Dlg.Options.Thread.AutoDetection", "Detect threads within text contents",
                      g_xOpt.m_bContentAutoDetectThreads)});
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(sampleGroup(pPage, pSample));
    pLayout->addWidget(pGrp);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.Thread.Caption", "Thread"));
}

// The order matters in the MathJax part: the path field, the configuration list and their group
// must exist before the renderer is selected, because that selection runs slots which use all
// three without testing for null.
void QDlgOptions::_createContentTabPage()
{
    auto* pPage = new QWidget(this);

    QGroupBox* pGrpPref = group(pPage, "Dlg.Options.Content.Preferred",
                                "Preferred file types to auto-open when clicking on info items");
    (new QVBoxLayout(pGrpPref))
        ->addWidget(lineEdit(pGrpPref, "Dlg.Options.Content.Preferred", g_xOpt.m_sFileTypesContentAutoLoad));

    QGroupBox* pGrpSwitches = group(pPage);
    fillColumns(
        new QGridLayout(pGrpSwitches),
        {check(pGrpSwitches, "Dlg.Options.Content.OnlineContents", "Enable online contents (e.g. images)",
               g_xOpt.m_bHtmlEditEnableOnlineContents),
         check(pGrpSwitches, "Dlg.Options.Content.EnableImageGallery", "Enable image gallery",
               g_xOpt.m_bHtmlEditImageGallery),
         check(pGrpSwitches, "Dlg.Options.Content.SyntaxSrcFiles",
               "Enable syntax highlighter for attached source files", g_xOpt.m_bContentAutoSyntaxHighlight),
         check(pGrpSwitches, "Dlg.Options.Content.RenderMarkdown", "Enable Markdown renderer",
               g_xOpt.m_bHtmlEditRenderMarkdown),
         check(pGrpSwitches, "Dlg.Options.Content.SyntaxCodeBlocks", "Enable syntax highlighter for Markdown",
               g_xOpt.m_bMarkdownUseHighlightJs),
         check(pGrpSwitches, "Dlg.Options.Content.RenderFlowchart",
               "Enable flowchart/diagram renderer for Markdown", g_xOpt.m_bMarkdownUseMermaidJs),
         check(pGrpSwitches, "Dlg.Options.Content.AutoTOC", "Show Table of Contents for Markdown/Html",
               g_xOpt.m_bMarkdownUseTocJs),
         check(pGrpSwitches, "Dlg.Options.Content.EditableDefContents", "Open default contents in edit mode",
               g_xOpt.m_bContentOpenInEditModeDefContents),
         check(pGrpSwitches, "Dlg.Options.Content.EditableAttachments",
               "Open attached documents in edit mode", g_xOpt.m_bContentOpenInEditModeAttachments),
         check(pGrpSwitches, "Dlg.Options.Content.EditableMakrdown", "Open Markdown documents in edit mode",
               g_xOpt.m_bContentOpenInEditModeMarkdownDocs)});

    // One combo box per group; the stored value selects the item of that data.
    auto choiceGroup = [pPage](const char* pszKey, const char* pszDef,
                               const QList<QPair<QPair<const char*, const char*>, QVariant>>& vItems,
                               const QVariant& vCurrent) {
        // The key serves both the group title and the combo box. The lambda returns both widgets,
        // but the calls below use just the group, for the layout at the end of the method.
        QGroupBox* pGroup = group(pPage, pszKey, pszDef);
        QComboBoxEx* pCmb = combo(pGroup, pszKey);
        pCmb->setMinimumWidth(50);
        for (const auto& x : vItems)
            pCmb->addItem(msg(x.first.first, x.first.second), x.second);
        // No fallback is applied: a stored value without a matching item leaves the box empty,
        // which shows that none of the offered choices is in effect.
        pCmb->setCurrentIndex(indexOfData(pCmb, vCurrent));
        (new QVBoxLayout(pGroup))->addWidget(pCmb);
        return qMakePair(pGroup, pCmb);
    };
    // The setting is trimmed and lowered before the search, so " HTML " selects "html" at index 1.
    // An empty setting matches the first item, whose data is an empty string, and so means "always
    // ask".
    const auto xDocType = choiceGroup(
        "Dlg.Options.Content.DefDocType", "Content type for new info items",
        {{{"Dlg.Options.Content.DefDocType.AlwaysAsk", "Always ask on new info items"}, QString()},
         {{"Dlg.Options.Content.DefDocType.Html", "HTML document"}, QStringLiteral("html")},
         {{"Dlg.Options.Content.DefDocType.Rich", "Rich text document"}, QStringLiteral("qrich")},
         {{"Dlg.Options.Content.DefDocType.Plain", "Plain text document"}, QStringLiteral("txt")},
         {{"Dlg.Options.Content.DefDocType.Markdown", "Markdown document"}, QStringLiteral("md")}},
        g_xOpt.m_sContentDefContentType.trimmed().toLower());
    // The data runs from 1 to 3 while the indexes run from 0 to 2, so the stored number must not
    // be used as an index. A stored 2 selects the rich text editor at index 1.
    const auto xViewer = choiceGroup("Dlg.Options.Content.CodeViewer", "Source code viewer",
                                     {{{"Dlg.Options.Content.CodeViewer.HtmlEdit", "HTML editor"}, 1},
                                      {{"Dlg.Options.Content.CodeViewer.RichEdit", "Rich text editor"}, 2},
                                      {{"Dlg.Options.Content.CodeViewer.PlainEdit", "Plain text editor"}, 3}},
                                     g_xOpt.m_nContentDefViewerForSourceCode);

    // The renderer is selected last, once the MathJax controls exist.
    QGroupBox* pGrpRender = group(pPage, "Dlg.Options.Content.MathRender", "Mathematics renderer");
    // Kept in a member because currentMathRenderer() reads the choice from it. The data strings of
    // the two MathJax items must stay equal to the keys that the MathJax code compares with.
    m_pCmbMathRender = combo(pGrpRender, "Dlg.Options.Content.MathRender");
    m_pCmbMathRender->setMinimumWidth(50);
    // Adding the first item to an empty combo box makes it current, so "No mathematics" is the
    // renderer in effect until the stored one is selected further down.
    m_pCmbMathRender->addItem(msg("Dlg.Options.Content.MathRender.None", "No mathematics"), QString());
    m_pCmbMathRender->addItem(msg("Dlg.Options.Content.MathRender.Katex", "Katex"), QStringLiteral("katex"));
    m_pCmbMathRender->addItem(msg("Dlg.Options.Content.MathRender.MathJax2", "MathJax v2"),
                              QStringLiteral("mathjax2"));
    m_pCmbMathRender->addItem(msg("Dlg.Options.Content.MathRender.MathJax3", "MathJax v3"),
                              QStringLiteral("mathjax3"));
    (new QVBoxLayout(pGrpRender))->addWidget(m_pCmbMathRender);

    m_pGrpMathjax = group(pPage, "Dlg.Options.Content.Mathjax", "Use local copy of MathJax library");
    {
        // The field is created empty on purpose of order: the stored path is set after the signal
        // is connected, so that it passes through the same check as a typed one.
        m_pEdtMathjaxPath = lineEdit(m_pGrpMathjax, "Dlg.Options.Content.Mathjax.LocalDir", QString());
        auto* pBtnPath = new QPushButtonEx(QStringLiteral("..."), m_pGrpMathjax, false);
        pBtnPath->setObjectName(QStringLiteral("Dlg.Options.Content.Mathjax.Browse"));
        pBtnPath->setMinimumWidth(30);
        pBtnPath->setMaximumWidth(50);
        m_pCmbMathjaxConfig = combo(m_pGrpMathjax, "Dlg.Options.Content.Mathjax.Config", 36);
        // Being editable lets the user enter a configuration that is not in the list. It also lets
        // _loadMathjaxConfigList() show a default through setEditText() when the stored name is
        // not found.
        m_pCmbMathjaxConfig->setEditable(true);
        m_pCmbMathjaxConfig->setMinimumContentsLength(20);
        QComboBoxEx* pCmbScale = combo(m_pGrpMathjax, "Dlg.Options.Content.Mathjax.Scale", 36);
        pCmbScale->setEditable(true);
        pCmbScale->setMinimumWidth(30);
        // Offers 26 values from 50 to 300. They carry no item data, so the scale is searched and
        // read as text.
        for (int n = 50; n <= 300; n += 10)
            pCmbScale->addItem(QString::number(n));
        const QString sScale = QString::number(g_xOpt.m_nContentMathjaxScale);
        // A stored 100 is found at index 5. A value between the steps, such as 125, is not in the
        // list and is written into the edit field instead, so it is shown unchanged.
        const int iScale = pCmbScale->findText(sScale, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (iScale >= 0)
            pCmbScale->setCurrentIndex(iScale);
        else
            pCmbScale->setEditText(sScale);

        auto* pRow = new QHBoxLayout(m_pGrpMathjax);
        pRow->addWidget(label(m_pGrpMathjax, "Dlg.Options.Content.Mathjax.LocalDir", "Path"));
        pRow->addWidget(m_pEdtMathjaxPath, 1);
        pRow->addWidget(pBtnPath);
        pRow->addSpacing(10);
        pRow->addWidget(label(m_pGrpMathjax, "Dlg.Options.Content.Mathjax.Config", "Config"));
        pRow->addWidget(m_pCmbMathjaxConfig);
        pRow->addSpacing(10);
        pRow->addWidget(label(m_pGrpMathjax, "Dlg.Options.Content.Mathjax.Scale", "Scale(%)"));
        pRow->addWidget(pCmbScale);

        // Connected before the stored path is set, so a non-empty path is checked and its
        // configurations are listed at once. The renderer is still the first item at this moment;
        // selecting another one below repeats the check for that renderer.
        connect(m_pEdtMathjaxPath, &QLineEdit::textChanged, this, &QDlgOptions::onMathjaxDirChanged);
        connect(pBtnPath, &QPushButton::clicked, this, &QDlgOptions::onBtnMathjaxPath);
        m_pEdtMathjaxPath->setText(g_xOpt.getPathToMathjax());
    }
    auto applyRenderer = [this] {
        // Both "mathjax2" and "mathjax3" contain the searched text. For "katex", for an empty
        // renderer and for no selection the whole group is greyed out, though its contents stay.
        m_pGrpMathjax->setEnabled(currentMathRenderer().contains(QLatin1String("mathjax")));
    };
    connect(m_pCmbMathRender, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, applyRenderer] {
                // The path is unchanged, but its verdict depends on the renderer: a folder with
                // just "es5" in it fits version 3 and fails for version 2. The configuration list
                // has to be rebuilt for the same reason.
                onMathjaxDirChanged(m_pEdtMathjaxPath->text());
                applyRenderer();
            });
    // Selecting a different item fires the handler above, which checks the path and fills the
    // list. An unknown renderer gives -1, and currentMathRenderer() then returns an empty string.
    m_pCmbMathRender->setCurrentIndex(
        indexOfData(m_pCmbMathRender, g_xOpt.m_sContentMathRenderers.trimmed().toLower()));
    // Needed because setCurrentIndex() sends no signal if the index stays the same. With an empty
    // setting the index is already 0, and without this call the MathJax group would stay enabled.
    applyRenderer();

    QGroupBox* pGrpProxy =
        group(pPage, "Dlg.Options.Content.NetProxy", "Network proxy for downloading online images");
    {
        m_pCmbProxyType = combo(pGrpProxy, "Dlg.Options.Content.NetProxy");
        m_pCmbProxyType->setMinimumWidth(40);
        // The position matters as well as the data: index 0 must be the entry for no proxy,
        // because the enabling code and the selection below both work with plain indexes.
        m_pCmbProxyType->addItem(QStringLiteral("N/A"), QStringLiteral("none"));
        m_pCmbProxyType->addItem(QStringLiteral("http"), QStringLiteral("http"));
        m_pCmbProxyType->addItem(QStringLiteral("socks5"), QStringLiteral("socks5"));
        auto field = [pGrpProxy](const char* pszKey, const char* pszDef, const QString& sText,
                                 int nMinWidth) {
            QLineEdit* pEdit = lineEdit(pGrpProxy, pszKey, sText);
            // The caption is shown as a placeholder inside the field, which takes the place of a
            // separate label. It is visible only while the field is empty.
            pEdit->setPlaceholderText(msg(pszKey, pszDef));
            pEdit->setMinimumWidth(nMinWidth);
            return pEdit;
        };
        const int nPort = g_xOpt.m_nAppNetworkProxyPort;
        // The order is host, port, user, password, and later code depends on it: last() must be
        // the password. A port of 0 or less becomes an empty text, so the placeholder appears
        // instead of a meaningless number; 8080 is shown as "8080".
        m_vProxyFields = {
            field("Dlg.Options.Content.NetProxy.Host", "Host name", g_xOpt.m_sAppNetworkProxyHostname, 80),
            field("Dlg.Options.Content.NetProxy.Port", "Port", nPort > 0 ? QString::number(nPort) : QString(),
                  20),
            field("Dlg.Options.Content.NetProxy.User", "User name", g_xOpt.m_sAppNetworkProxyUsername, 30),
            field("Dlg.Options.Content.NetProxy.Passwd", "Password", g_xOpt.m_sAppNetworkProxyPasswd, 30)};
        m_vProxyFields.last()->setEchoMode(QLineEdit::Password);
        auto* pRow = new QHBoxLayout(pGrpProxy);
        pRow->addWidget(m_pCmbProxyType);
        for (QLineEdit* pEdit : qAsConst(m_vProxyFields))
            pRow->addWidget(pEdit);

        auto applyType = [this](int iIndex) {
            // Index 0 turns the four fields off, and so does -1, the state without a selection.
            // The texts are kept, so switching the type back brings the earlier entries into use
            // again.
            for (QLineEdit* pEdit : qAsConst(m_vProxyFields))
                pEdit->setEnabled(iIndex > 0);
        };
        connect(m_pCmbProxyType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, applyType);
        const QString sType = g_xOpt.m_sAppNetworkProxyType.toLower();
        // The comparison ignores the letter case of the setting, so "SOCKS5" selects index 2.
        // Anything unknown, including an empty text, is shown as no proxy.
        m_pCmbProxyType->setCurrentIndex(sType == QLatin1String("http")     ? 1
                                         : sType == QLatin1String("socks5") ? 2
                                                                            : 0);
        // Index 0 is current since the first item was added, so selecting it again sends no
        // signal. This direct call makes sure the fields are greyed out in that case too.
        applyType(m_pCmbProxyType->currentIndex());
    }

    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(pGrpPref);
    pLayout->addWidget(pGrpSwitches);
    // The three choice groups share one row. The MathJax group follows directly below the renderer
    // it belongs to and takes the full width for its path field.
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(xDocType.first);
    pRow->addWidget(xViewer.first);
    pRow->addWidget(pGrpRender);
    pLayout->addLayout(pRow);
    pLayout->addWidget(m_pGrpMathjax);
    pLayout->addWidget(pGrpProxy);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.Content.Caption", "Content"));
}

void QDlgOptions::_createRelationTabPage()
{
    auto* pPage = new QWidget(this);
    QTextSampleWidget* pSample = sample(this, "Dlg.Options.Relation.SampleText",
                                        "Sample text for relation list view", false, g_xOpt.m_xRelationPane);
    // These switches belong to the relation list itself. Two of them decide whether labelled and
    // threaded items are loaded without being asked for, and they are independent of the switch
    // for indirect links.
    QGroupBox* pGrp = switchColumn(
        pPage, {check(pPage, "Dlg.Options.Relation.ShowIndirectLinks",
                      "Show all related items that are linked directly and indirectly",
                      g_xOpt.m_bRelationListShowIndirectLinks),
                check(pPage, "Dlg.Options.Relation.TooltipDetails", "Show more details in tooltip",
                      g_xOpt.m_bRelationListTooltipDetailed),
                check(pPage, "Dlg.Options.Relation.AutoLoadLabelledItems",
                      "Automatically load labelled info items", g_xOpt.m_bRelationListAutoLoadLabelledItems),
                check(pPage, "Dlg.Options.Relation.AutoLoadThreadedItems",
                      "Automatically load threaded info items", g_xOpt.m_bRelationListAutoLoadThreadedItems),
                check(pPage, "Dlg.Options.Relation.EnableDragDrop", "Enable drag-and-drop",
                      g_xOpt.m_bRelationListDragDrop)});
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(sampleGroup(pPage, pSample));
    pLayout->addWidget(pGrp);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.Relation.Caption", "Relation"));
}

namespace {

// A titled group with a label, the folder field and a browse button.
QGroupBox* folderGroup(QWidget* pPage, const char* pszGroupKey, const char* pszGroupDef, const char* pszKey,
                       const char* pszDef, const QString& sPath, QLineEdit*& pEdit, QPushButtonEx*& pBtn)
{
    // The field and the button are returned through the two reference parameters, so a caller can
    // have its own member filled directly. Both pointers are overwritten whatever they held
    // before.
    QGroupBox* pGroup = group(pPage, pszGroupKey, pszGroupDef);
    pEdit = lineEdit(pGroup, pszKey, sPath);
    pBtn = QPushButtonEx::browseBtn(pGroup);
    auto* pRow = new QHBoxLayout(pGroup);
    pRow->addWidget(label(pGroup, pszKey, pszDef));
    // The stretch factor of 1 gives all spare width to the path, while label and button keep their
    // natural size.
    pRow->addWidget(pEdit, 1);
    pRow->addWidget(pBtn);
    return pGroup;
}

} // namespace

void QDlgOptions::_createSearchTabPage()
{
    auto* pPage = new QWidget(this);
    QTextSampleWidget* pSample =
        sample(this, "Dlg.Options.Results.SampleText", "Sample text for searches list and results list",
               false, g_xOpt.m_xResultsList);
    // The second box has no setting of its own: it is derived from the search delay. A delay of 0
    // or more ticks it, a negative one such as -1 clears it. Writing it back must therefore
    // produce a delay and not a truth value.
    QGroupBox* pGrp = switchColumn(
        pPage,
        {check(pPage, "Dlg.Options.Search.AutoIndex", "Automatically update indexes when saving changes",
               g_xOpt.m_bIndexAutoExecOnSave),
         check(pPage, "Dlg.Options.Search.AsYouType",
               "Search as you type (If unchecked, press Enter to start searching)",
               g_xOpt.m_nAppTweakDelaySearchAsType >= 0),
         check(pPage, "Dlg.Options.Search.AutoRegExp",
               "Automatically detect regular expressions like /pattern/i", g_xOpt.m_bQueryAutoDetectRegExp),
         check(pPage, "Dlg.Options.Results.SingleClickToTrigger",
               "Single click to open result item (If unchecked, double-click or press Enter/Spacebar to "
               "trigger)",
               g_xOpt.m_bResultsListSingleClickToTrigger),
         check(pPage, "Dlg.Options.Results.TooltipDetails", "Show more details in tooltip",
               g_xOpt.m_bResultsListTooltipDetailed),
         check(pPage, "Dlg.Options.Results.EnableDragDrop", "Enable drag-and-drop",
               g_xOpt.m_bResultsListDragDrop)});
    QPushButtonEx* pBtn = nullptr;
    // Fills m_pEdtIndexPath, which has to outlive this method because the path field is a member
    // of the dialog. The button is needed just long enough to name and connect it.
    QGroupBox* pGrpDir = folderGroup(pPage, "Dlg.Options.Search.IndexDir", "Directory to save index files",
                                     "Dlg.Options.Search.IndexDir.Descr", "Index directory",
                                     g_xOpt.m_sIndexCustomPath, m_pEdtIndexPath, pBtn);
    // folderGroup() sets no name on the button, so each caller gives it one, made of the group's
    // key and ".Browse".
    pBtn->setObjectName(QStringLiteral("Dlg.Options.Search.IndexDir.Browse"));
    connect(pBtn, &QPushButton::clicked, this, &QDlgOptions::onBtnIndexPath);
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(sampleGroup(pPage, pSample));
    pLayout->addWidget(pGrp);
    pLayout->addWidget(pGrpDir);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.Search.Caption", "Search"));
}

void QDlgOptions::_createBackupTabPage()
{
    auto* pPage = new QWidget(this);
    // The switches combine freely as far as this page is concerned: ticking "only once a day" does
    // not disable the two that choose the occasion for a backup.
    QGroupBox* pGrp = switchColumn(
        pPage, {check(pPage, "Dlg.Options.Backup.Policy.OnLoading", "Create backup on loading databases",
                      g_xOpt.m_bBackupOnDbOpen),
                check(pPage, "Dlg.Options.Backup.Policy.OnMaintenance",
                      "Create backup on database maintenance (e.g. Optimize for size, Empty recycle bin...)",
                      g_xOpt.m_bBackupOnDbMaintenance),
                check(pPage, "Dlg.Options.Backup.Policy.Datestamp",
                      "Insert datestamp into backup filenames (to preserve backup for each day)",
                      g_xOpt.m_bBackupInsertDateStamp),
                check(pPage, "Dlg.Options.Backup.Policy.KeepSuffix",
                      "Keep .kvx extension name in backup filename", g_xOpt.m_bBackupKeepKvxExt),
                check(pPage, "Dlg.Options.Backup.Policy.OnceADay",
                      "Only once a day (Backup occurs at the first time loading databases in a day)",
                      g_xOpt.m_bBackupOnceADay)});
    // switchColumn() makes its group without a title, so the title is set afterwards.
    pGrp->setTitle(msg("Dlg.Options.Backup.Policy", "Backup options"));
    QPushButtonEx* pBtn = nullptr;
    // Works like the index folder on the Search page: the field is stored in a member, and the
    // local button is named and connected right after the call.
    QGroupBox* pGrpDir = folderGroup(pPage, "Dlg.Options.Backup.DirPath", "Directory to save backup files",
                                     "Dlg.Options.Backup.DirPath.Descr", "Backup directory",
                                     g_xOpt.m_sBackupCustomPath, m_pEdtBackupPath, pBtn);
    pBtn->setObjectName(QStringLiteral("Dlg.Options.Backup.DirPath.Browse"));
    connect(pBtn, &QPushButton::clicked, this, &QDlgOptions::onBtnBackupPath);
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(pGrp);
    pLayout->addWidget(pGrpDir);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.Backup.Caption", "Backup"));
}

void QDlgOptions::_createAutoSaveTabPage()
{
    auto* pPage = new QWidget(this);
    QGroupBox* pGrp = group(pPage);
    auto* pRows = new QVBoxLayout(pGrp);
    pRows->setSpacing(20);
    pRows->addWidget(label(pGrp, "Dlg.Options.AutoSave.Descr",
                           "Set a time interval for databases to automatically commit changes."));
    // The range starts at 0 because that value has a meaning: it switches the automatic saving
    // off, as the note below tells the user. Other values are minutes, up to 99.
    QSpinBox* pSpin = spin(pGrp, "Dlg.Options.AutoSave.Descr", 0, 99, g_xOpt.m_nAppTweakIntervalAutoSave);
    pSpin->setMaximumWidth(100);
    // The inner row keeps the number and its unit together at the left edge. It has no parent
    // until addLayout() hands it to the group's layout.
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(5);
    pRow->addWidget(pSpin);
    pRow->addWidget(label(pGrp, "Dlg.Options.AutoSave.Unit", "( Minutes )"));
    pRow->addStretch();
    pRows->addLayout(pRow);
    QLabel* pNote =
        label(pGrp, "Dlg.Options.AutoSave.Note",
              "To disable the Auto-save feature, just enter a '0', you'll need manually click the Save "
              "button or press Ctrl/Cmd+S to save changes.");
    // Without wrapping, this long sentence would ask for its full width on one line and widen the
    // page with it.
    pNote->setWordWrap(true);
    pRows->addWidget(pNote);
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(pGrp);
    pLayout->addStretch();
    addPage(pPage, msg("Dlg.Options.AutoSave.Caption", "Auto-save"));
}

// Shows the prompts as a flat list of check boxes, one for each entry of promptEntries(). The
// entries also say which setting each box stands for, so a new prompt needs no change here.
void QDlgOptions::_createPromptTabPage()
{
    m_pLstPrompts = new QTreeWidgetEx(this);
    m_pLstPrompts->setObjectName(QStringLiteral("PromptList"));
    m_pLstPrompts->setHeaderHidden(true);
    // There are no child items, so the space for expand arrows is dropped and the check boxes
    // stand at the left edge.
    m_pLstPrompts->setRootIsDecorated(false);
    m_pLstPrompts->setAlternatingRowColors(false);
    m_pLstPrompts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pLstPrompts->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pLstPrompts->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pLstPrompts->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pLstPrompts->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pLstPrompts->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The check marks carry the user's choice, so selecting a row would have no meaning and is
    // turned off. Ticking a box still works.
    m_pLstPrompts->setSelectionMode(QAbstractItemView::NoSelection);
    m_pLstPrompts->setFrameShape(QFrame::StyledPanel);
    // With this policy a right click makes the list emit customContextMenuRequested() instead of
    // opening a menu by itself, so a menu appears only if something is connected to that signal.
    m_pLstPrompts->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pLstPrompts->setColumnCount(1);
    for (const _CPromptEntry& xEntry : promptEntries()) {
        // Passing the list to the constructor appends the item and makes the list its owner, so
        // nothing has to be deleted here.
        auto* pItem = new QTreeWidgetItem(m_pLstPrompts, QStringList(msg(xEntry.pszCaption, xEntry.pszText)));
        // The untranslated key is kept beside the visible text. It identifies the entry in any
        // interface language, which the caption cannot do.
        pItem->setData(0, Qt::UserRole, QString::fromLatin1(xEntry.pszCaption));
        // The entry holds a pointer to a member of the settings, and this reads that member from
        // g_xOpt. Setting a check state is also what makes the box appear: an item without one
        // shows just its text.
        pItem->setCheckState(0, g_xOpt.*xEntry.pMember ? Qt::Checked : Qt::Unchecked);
    }
    // The page is the widget returned by this call and not the list itself, so addPage() must be
    // given pPage.
    QWidget* pPage = _CGuiUtils::blankOverlaid(m_pLstPrompts, this);
    addPage(pPage, msg("Dlg.Options.Prompt.Caption", "Prompt"));
}
