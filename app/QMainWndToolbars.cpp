// The eighteen tool bars, the widgets on them and their layout: one text setting names
// the shown tool bars in docking order, an empty item starting a new row; it is read when
// the window is built and written back from the bars' positions when it closes.
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "app/QMenuMruDbList.h"

#include "plugins/PluginItems.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxFontFamily.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMenuNamedColors.h"
#include "widgets/QStyledWidgetColor.h"
#include "widgets/QToolButtonTransparent.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

// Builds the widgets that sit on the tool bars, then the bars themselves and their order in the
// window. createWidgetsOnToolbar has to run before createToolbars, which looks the widgets up by
// "@" keys and leaves out those still null; the actions and pop-up menus must exist before both.
// createToolbars collects the bars in m_vToolBars and ends in layoutToolbars, which docks them by
// the text in g_xOpt.m_sAppUIToolBars. getLayoutOfToolbars goes the other way, from positions to
// text, and the show, hide and toggle commands change the same setting.
void QMainWnd::createWidgetsOnToolbar()
{
    // A button with two parts: its face runs the default action, its arrow opens the menu. Either
    // may be null, and the button is then made without it.
    auto fnButton = [this](QAction* pDefault, QMenu* pMenu) {
        auto* p = new QToolButtonTransparent(this);
        if (pDefault)
            p->setDefaultAction(pDefault);
        p->setToolButtonStyle(Qt::ToolButtonIconOnly);
        p->setPopupMode(QToolButton::MenuButtonPopup);
        if (pMenu)
            p->setMenu(pMenu);
        return p;
    };
    auto fnPopupButton = [this, &fnButton](const char* pszKey, const char* pszText, QMenu* pMenu) {
        QAction* pAct =
            g_xOpt.createActionForPopup(QLatin1String(pszKey), QLatin1String(pszText), false, this);
        QToolButtonTransparent* p = fnButton(pAct, pMenu);
        // Such a button has no command of its own, so a click on its face opens the same menu as
        // the arrow.
        if (pAct)
            connect(pAct, &QAction::triggered, p, &QToolButton::showMenu);
        return p;
    };

    // The open-database button: its own action, and the recent databases as its pop-up.
    m_pMenuMruDbList = new QMenuMruDbList(this);
    m_pMenuMruDbList->setObjectName(QStringLiteral("MruDbList"));
    m_pBtnOpenDb = fnButton(action(QStringLiteral("Menu.Database.Open")), m_pMenuMruDbList);
    connect(m_pMenuMruDbList, &QMenu::aboutToShow, m_pMenuMruDbList, &QMenuMruDbList::prepareMenuItems);
    // Runs whenever the list closes, whether or not a database was picked; the dashboard may not
    // exist at that moment.
    connect(m_pMenuMruDbList, &QMenu::aboutToHide, this, [this] {
        if (m_pDashboard)
            m_pDashboard->refreshInterface();
    });
    connect(m_pMenuMruDbList, &QMenuMruDbList::openMruItems, this, [this](const QStringList& vPaths) {
        // Override cursors stack, so this one needs exactly one restore. An early return put in
        // between would leave the wait cursor on for the whole application.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_pMenuMruDbList->closeSafely();
        for (const QString& s : vPaths)
            openMountDb(s, false);
        QApplication::restoreOverrideCursor();
    });
    // Without its history menu the button stays unmade, and createToolbars then skips its "@" key.
    if (m_pMenuGoBack)
        m_pBtnGoBack = fnButton(action(QStringLiteral("Menu.Item.Goback")), m_pMenuGoBack);
    if (m_pMenuGoForward)
        m_pBtnGoForward = fnButton(action(QStringLiteral("Menu.Item.Forward")), m_pMenuGoForward);
    m_pBtnRelation = fnButton(action(QStringLiteral("Menu.View.RelationPane")), m_pMenuRelation);

    m_pFontFamilyBox = new QComboBoxFontFamily(this);
    m_pFontFamilyBox->setObjectName(QStringLiteral("FontFamily"));
    m_pFontSizeBox = new QComboBoxFontSize(this, -1);
    m_pFontSizeBox->setObjectName(QStringLiteral("FontSize"));
    for (QComboBox* p : std::initializer_list<QComboBox*>{m_pFontFamilyBox, m_pFontSizeBox}) {
        p->setMaxVisibleItems(20);
        // Both boxes start disabled; onUI_TextFontFamilyState and onUI_TextFontSizeState enable
        // them once an editor accepts formatting.
        p->setEnabled(false);
        p->setEditable(false);
        // Picking a font must not take the keyboard focus from the editor, since the text style
        // rules ask which pane has it.
        p->setFocusPolicy(Qt::NoFocus);
    }
    // The size box's list follows the editor (seven sizes for HTML, more for the others, none
    // before a note shows): its width is a fixed number of digits, so the tool bar comes out
    // the same whenever the box is measured, at a start or after a theme switch.
    m_pFontSizeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pFontSizeBox->setMinimumContentsLength(4);

    m_pMenuForeColor = new QMenuNamedColors(true, true, this);
    m_pMenuForeColor->setObjectName(QStringLiteral("ForeColor"));
    m_pMenuBackColor = new QMenuNamedColors(true, true, this);
    m_pMenuBackColor->setObjectName(QStringLiteral("BackColor"));
    m_pBtnForeColor = fnButton(action(QStringLiteral("Menu.Text.ForeColor")), m_pMenuForeColor);
    m_pBtnBackColor = fnButton(action(QStringLiteral("Menu.Text.BackColor")), m_pMenuBackColor);
    connect(m_pMenuForeColor, &QMenuNamedColors::colorPicked, this, &QMainWnd::onApplyForeColor);
    connect(m_pMenuBackColor, &QMenuNamedColors::colorPicked, this, &QMainWnd::onApplyBackColor);
    onForeColorChanged(Qt::black);
    onBackColorChanged(Qt::white);

    m_pBtnNewAttachment = fnPopupButton("Menu.Popup.NewAttachment", "New attachment", m_pMenuNewAttachment);
    m_pBtnStylesheet = fnPopupButton("Menu.Popup.Stylesheet", "Stylesheet", m_pMenuStylesheet);
    m_pBtnBookmarks = fnPopupButton("Menu.Popup.Bookmarks", "Bookmarks", m_pMenuBookmarks);

    m_pSearchAsYouType = new QLineEditQueryInput(this);
    m_pSearchAsYouType->setObjectName(QStringLiteral("SearchAsYouType"));
    m_pSearchAsYouType->setMinimumWidth(_CGuiUtils::sizeOfWidget(m_pSearchAsYouType, 0.15, 0, true).width());
    m_pSearchAsYouType->setMaximumWidth(_CGuiUtils::sizeOfWidget(m_pSearchAsYouType, 0.35, 0, true).width());
}

// A tracked bar belongs to the window's own set: it takes its visibility from the settings, gets
// the context menu and enters m_vToolBars. An untracked one goes back to the caller without these,
// so the layout and the show and hide commands do not touch it.
QToolBarEx* QMainWnd::createToolbar(const QString& sName, bool bTracked)
{
    auto* p = new QToolBarEx(sName, this);
    // The zoom is a percentage and the result is cut, not rounded: 24 at 125 gives 30, 16 at 110
    // gives 17.6 and so 17.
    const int nEdge =
        static_cast<int>(g_xOpt.m_nAppUIIconSizeButton * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    p->setIconSize(QSize(nEdge, nEdge));
    p->setObjectName(QStringLiteral("TB_") + sName);
    p->setContextMenuPolicy(Qt::CustomContextMenu);
    p->setAllowedAreas(Qt::AllToolBarAreas);
    p->setMovable(false);
    p->setFloatable(false);
    if (bTracked) {
        p->setStyle(new QStyledWidgetColor(p->style()));
    } else {
        // A proxy made over the application style takes that style as its child and
        // becomes its proxy, so it can never be deleted while the application style lives.
        // The tool bars each tab makes anew therefore share one rather than leave seven
        // behind per tab.
        static QPointer<QStyledWidgetColor> s_pTabBarStyle;
        // The QPointer turns null if the shared style is destroyed, so the next bar makes a new
        // one instead of using a dead pointer.
        if (!s_pTabBarStyle)
            s_pTabBarStyle = new QStyledWidgetColor(p->style());
        p->setStyle(s_pTabBarStyle);
    }
    if (!bTracked)
        return p;
    p->setVisible(g_xOpt.isToolbarEnabled(sName));
    connect(p, &QWidget::customContextMenuRequested, this, [this] { onToolbarContextMenu(); });
    // The order of creation counts: layoutToolbars docks the bars missing from the setting in this
    // order, and onShowAllToolBars writes their names in it.
    m_vToolBars << p;
    return p;
}

void QMainWnd::createToolbars()
{
    // One entry per bar: actions by key, nullptr a separator, "@..." a widget.
    struct _CBar
    {
        const char* pszName;
        std::initializer_list<const char*> vItems;
    };
    // The table copies the pointers as they are now, so a widget made later would not reach its
    // bar. The editor button is not made in createWidgetsOnToolbar and has to exist by this point
    // as well.
    const QHash<QString, QWidget*> mWidgets = {
        {"@open", m_pBtnOpenDb},          {"@back", m_pBtnGoBack},       {"@forward", m_pBtnGoForward},
        {"@relation", m_pBtnRelation},    {"@editor", m_pBtnEditorMode}, {"@family", m_pFontFamilyBox},
        {"@size", m_pFontSizeBox},        {"@fore", m_pBtnForeColor},    {"@back-color", m_pBtnBackColor},
        {"@attach", m_pBtnNewAttachment}, {"@styles", m_pBtnStylesheet}, {"@bookmarks", m_pBtnBookmarks},
        {"@search", m_pSearchAsYouType}};
    // A bar's name is also its key in the settings, so renaming one loses its saved place. The two
    // bars with empty lists take no action or widget from this table and are just offered to the
    // plug-in items below.
    const _CBar vBars[] = {
        {"database", {"@open", "Menu.Database.Save", "Menu.Database.Close"}},
        {"history", {"@back", "@forward"}},
        {"pane", {"Menu.View.NavigationPane", "@relation", "Menu.View.SearchResPane"}},
        {"content",
         {"Menu.View.DefItemContent", "Menu.View.AutoDetect", "Menu.View.ImageGallery", nullptr,
          "Menu.View.ZoomIn", "Menu.View.ZoomOut", "Menu.View.ZoomReset"}},
        {"edit",
         {"Menu.Edit.Cut", "Menu.Edit.Copy", "Menu.Edit.Paste", nullptr, "Menu.Edit.Delete", nullptr,
          "Menu.Edit.Undo", "Menu.Edit.Redo", nullptr, "@editor"}},
        {"insert",
         {"Menu.Edit.Insert.Timestamp", "Menu.Edit.Insert.Symbol", "Menu.Edit.Insert.ItemLink",
          "Menu.Edit.Insert.AttachmentLink"}},
        {"font", {"@family", "@size"}},
        {"color", {"@fore", "@back-color"}},
        {"format",
         {"Menu.Text.Bold", "Menu.Text.Italic", "Menu.Text.Underline", "Menu.Text.Strikeout", nullptr,
          "Menu.Text.FormatBrush"}},
        {"justify", {"Menu.Text.JustifyLeft", "Menu.Text.JustifyCenter", "Menu.Text.JustifyRight"}},
        {"bullet", {"Menu.Text.OrderedList", "Menu.Text.UnorderedList"}},
        {"indent", {"Menu.Text.Outdent", "Menu.Text.Indent"}},
        {"linespacing", {"Menu.Text.LineSpacing1x", "Menu.Text.LineSpacing15x", "Menu.Text.LineSpacing2x"}},
        {"table", {}},
        {"row", {}},
        {"attachment",
         {"Menu.Attach.Files", "Menu.Attach.Shortcuts", "@attach", nullptr, "Menu.Attach.Comment"}},
        {"misc", {"@styles", "@bookmarks"}},
        {"find", {"@search"}},
    };
    for (const _CBar& x : vBars) {
        const QString sName = QLatin1String(x.pszName);
        QToolBarEx* pBar = createToolbar(sName, true);
        for (const char* psz : x.vItems) {
            if (!psz) {
                pBar->addSeparator();
            } else if (*psz == '@') {
                // The tool bar takes ownership of the widget, so a widget can sit on one bar only.
                // Actions added below are merely shared with the menus.
                if (QWidget* pWidget = mWidgets.value(QLatin1String(psz)))
                    pBar->addWidget(pWidget);
            } else if (QAction* p = action(QLatin1String(psz))) {
                pBar->addAction(p);
            }
        }
        // The category word keeps the band name's letter case ("ToolBar.LineSpacing").
        QString sBand = sName;
        // For example "linespacing" becomes "LineSpacing"; a bar without a matching band keeps its
        // lower-case name.
        for (const auto& b : toolbarBands()) {
            if (b.first.compare(sName, Qt::CaseInsensitive) == 0)
                sBand = b.first;
        }
        _CPluginItems::s_vItems._addToToolBar(pBar, QStringLiteral("ToolBar.") + sBand);
    }
    layoutToolbars();
}

// Finds a bar by its window title, ignoring case, and gives null for an unknown name. The title
// therefore serves as a key; translating it would break the layout, the toggling and the saved
// setting.
QToolBarEx* QMainWnd::getToolbar(const QString& sName) const
{
    for (QToolBarEx* p : m_vToolBars) {
        if (p->windowTitle().compare(sName, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

void QMainWnd::layoutToolbars()
{
    // Names that match no tool bar are skipped, so the ones after them keep their order.
    QList<QToolBarEx*> vDone;
    // Counts the names without the empty row marks: "database|history||edit" gives 3, so i runs
    // from 0 to 2. The loop relies on getToolbarNameByIndex counting in the same way.
    const int nItems = g_xOpt.m_sAppUIToolBars.split(QLatin1Char('|'), Qt::SkipEmptyParts).size();
    for (int i = 0; i < nItems; ++i) {
        const QString sName = g_xOpt.getToolbarNameByIndex(i);
        QToolBarEx* p = getToolbar(sName);
        // A name listed twice docks its bar once, at the first place.
        if (!p || vDone.contains(p))
            continue;
        // No break goes before the first docked bar, so a leading row mark, or one after skipped
        // names, does not open an empty row.
        if (g_xOpt.hasSeparatorBefore(sName) && !vDone.isEmpty())
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, p);
        vDone << p;
    }
    // Bars the setting does not name are docked too, behind the others, so that a later setVisible
    // is enough to show them in place.
    for (QToolBarEx* p : m_vToolBars) {
        if (!vDone.contains(p))
            addToolBar(Qt::TopToolBarArea, p);
    }
}

QString QMainWnd::getLayoutOfToolbars() const
{
    // Sorted maps do the ordering: the outer key y gives the rows from top to bottom, the inner
    // key x the bars from left to right. With database at 0,0, history at 120,0 and edit at 0,30
    // the result is "database|history||edit".
    QMap<int, QMap<int, QString>> mRows;
    QStringList vFloating;
    QList<QToolBarEx*> vDone;
    const int nItems = g_xOpt.m_sAppUIToolBars.split(QLatin1Char('|'), Qt::SkipEmptyParts).size();
    for (int i = 0; i < nItems; ++i) {
        const QString sName = g_xOpt.getToolbarNameByIndex(i);
        QToolBarEx* p = getToolbar(sName);
        if (!p || vDone.contains(p))
            continue;
        vDone << p;
        if (p->isFloating())
            vFloating << sName;
        else
            mRows[p->y()][p->x()] = sName;
    }
    QStringList vOut;
    bool bFirst = true;
    for (auto it = mRows.cbegin(); it != mRows.cend(); ++it) {
        // An empty item between two rows becomes "||" in the joined text, the mark of a new row.
        if (!bFirst)
            vOut << QString();
        bFirst = false;
        for (const QString& s : it.value())
            vOut << s;
    }
    // Floating bars have no row; they follow the last one without a break and would dock there at
    // the next layout.
    vOut << vFloating;
    return vOut.join(QLatin1Char('|'));
}

// Writes the names in order of creation without row marks, so the earlier rows are gone from the
// setting. The bars on screen keep their places, because nothing is docked anew here.
void QMainWnd::onShowAllToolBars()
{
    QStringList v;
    for (QToolBarEx* p : m_vToolBars) {
        p->setVisible(true);
        if (!p->windowTitle().isEmpty())
            v << p->windowTitle().toLower();
    }
    g_xOpt.m_sAppUIToolBars = v.join(QLatin1Char('|'));
}

void QMainWnd::onShowNoneToolBars()
{
    for (QToolBarEx* p : m_vToolBars)
        p->setVisible(false);
    g_xOpt.m_sAppUIToolBars.clear();
}

void QMainWnd::onShowDefToolbars()
{
    // Empty items from row marks do no harm in this list, as they match no title. The comparison
    // is exact, so the default names have to be in lower case.
    const QStringList vDef = QString::fromLatin1(QMainWnd::kDefaultToolBars).split(QLatin1Char('|'));
    for (QToolBarEx* p : m_vToolBars)
        p->setVisible(vDef.contains(p->windowTitle().toLower()));
    g_xOpt.m_sAppUIToolBars = QLatin1String(QMainWnd::kDefaultToolBars);
}

void QMainWnd::onToggleToolBar()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct)
        return;
    const QString sName = pAct->data().toString().toLower();
    QToolBarEx* p = getToolbar(sName);
    if (!p)
        return;
    // isHidden asks whether the bar itself was hidden; a bar that is merely out of sight because
    // its window is not shown still counts as shown.
    const bool bShow = p->isHidden();
    p->setVisible(bShow);
    // The check marks in the menu are read from the setting, so it has to change together with the
    // bar.
    g_xOpt.enableToolbar(sName, bShow);
}
