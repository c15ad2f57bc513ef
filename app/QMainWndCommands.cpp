// The main window's command half, in the least form the frame needs: the actions the
// frame connects, the menus that hold them, the tool-bar widgets and the tool bars. The
// commands of later subsystems get their slots there.
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "app/QMenuMruDbList.h"
#include "settings/AppSettings.h"
#include "widgets/QComboBoxFontFamily.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QToolButtonTransparent.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace
{
struct _CActionDef
{
    const char* pszKey;
    const char* pszText; // "caption|hint"
    bool bCheckable;
    uint nID = 0; // command id of a view command, 0 for the window's own
};

// The actions the frame uses, with their built-in texts.
const _CActionDef s_vActions[] = {
    {"Menu.Database.New", "New database ...|Create a new database", false},
    {"Menu.Database.Open", "Open database ...|Open existing databases", false},
    {"Menu.Database.Save", "Save changes|Commit changes to current database", false},
    {"Menu.Database.SaveAll", "Save all|Commit changes to all open databases", false},
    {"Menu.Database.Close", "Close database|Close the current database", false},
    {"Menu.Database.CloseAll", "Close all databases|Close all databases", false},
    {"Menu.Database.CloseOthers", "Close other databases|Close all databases except the current one", false},
    {"Menu.Mru.Clear", "Clear this list|Clear the recently used databases list", false},
    {"Menu.App.Exit", "Exit|Quit the program", false},
    {"Menu.App.Sample", "Sample database|Load the sample database for demonstration", false},
    {"Menu.App.Manual", "User's manual|Read the user's manual", false},
    {"Menu.App.Faq", "Questions and answers|Frequently asked questions", false},
    {"Menu.App.Contact", "Contact us|Send us a message", false},
    {"Menu.App.Website", "Website|Visit the website", false},
    {"Menu.App.About", "About|About this program", false},
    {"Menu.View.EventViewer", "Event log|Show or hide the event log", true},
    {"Menu.View.ReminderPane", "Reminders|Show or hide the reminder pane", true},
    {"Menu.View.SearchForm", "Advanced search|Show or hide the advanced search form", true},
    {"Menu.View.SearchResPane", "Search results|Show or hide the search results pane", true},
    {"Menu.View.StatusBar", "Status bar|Show or hide the status bar", true},
    {"Menu.View.NavigationPane", "Navigation pane|Show or hide the navigation pane", true},
    {"Menu.View.RelationPane", "Relation pane|Show or hide the relation pane", false},
    {"Menu.Results.Clear", "Clear results|Clear the search results", false},
    {"Menu.Item.NewChild", "New child item|Add a child item", false},
    {"Menu.Item.NewBefore", "New item before|Add an item before the current one", false},
    {"Menu.Item.NewAfter", "New item after|Add an item after the current one", false},
    {"Menu.Item.MoveUp", "Move up|Move the item up", false},
    {"Menu.Item.MoveDown", "Move down|Move the item down", false},
    {"Menu.Edit.SelectAll", "Select all|Select all items or contents", false, 21},
    {"Menu.Edit.InvertSelection", "Invert selection|Invert the selection", false, 22},
    {"Menu.Edit.Deselect", "Deselect|Clear the selection", false, 23},
    {"Menu.Results.Open", "Open result|Open the current search result", false, 102},
    {"Menu.Text.ForeColor", "Text color|Text color", false},
    {"Menu.Text.BackColor", "Background color|Background color", false},
    {"Menu.Stylesheet.Define", "Define text style ...|Define a text style", false},
    {"Menu.Stylesheet.Manage", "Manage text styles ...|Manage the text styles", false},
};
} // namespace

QAction* QMainWnd::makeAction(const QString& sKey, const QString& sText, bool bCheckable)
{
    QAction* p = g_xOpt.createAction(sKey, sText, this);
    p->setObjectName(sKey);
    p->setCheckable(bCheckable);
    m_mActions.insert(sKey, p);
    return p;
}

void QMainWnd::createActions()
{
    for (const _CActionDef& x : s_vActions) {
        QAction* p = makeAction(QLatin1String(x.pszKey), QString::fromUtf8(x.pszText), x.bCheckable);
        if (x.nID > 0) {
            p->setData(x.nID);
            m_vDbViewActions << p;
        }
    }
    action(QStringLiteral("Menu.View.StatusBar"))->setChecked(g_xOpt.m_bViewStatusBarVisible);
    action(QStringLiteral("Menu.View.NavigationPane"))->setChecked(true);
    // Commands that come with later subsystems are shown disabled until then.
    for (const char* pszKey : {"Menu.App.Manual", "Menu.App.Faq", "Menu.App.Contact", "Menu.App.Website",
                               "Menu.View.RelationPane", "Menu.Item.NewChild", "Menu.Item.NewBefore",
                               "Menu.Item.NewAfter", "Menu.Item.MoveUp", "Menu.Item.MoveDown",
                               "Menu.Text.ForeColor", "Menu.Text.BackColor", "Menu.Stylesheet.Define",
                               "Menu.Stylesheet.Manage"})
        action(QLatin1String(pszKey))->setEnabled(false);
}

void QMainWnd::createMenus()
{
    auto fnAdd = [this](QMenu* pMenu, std::initializer_list<const char*> vKeys) {
        for (const char* psz : vKeys) {
            if (!psz)
                pMenu->addSeparator();
            else if (QAction* p = action(QLatin1String(psz)))
                pMenu->addAction(p);
        }
    };
    QMenu* pDb = menuBar()->addMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.Database"), QStringLiteral("&Database")));
    pDb->setObjectName(QStringLiteral("Menu.Popup.Database"));
    fnAdd(pDb, {"Menu.Database.New", "Menu.Database.Open", nullptr, "Menu.Database.Save", "Menu.Database.SaveAll",
                nullptr, "Menu.Database.Close", "Menu.Database.CloseAll", "Menu.Database.CloseOthers", nullptr});
    m_pMenuRecentDbs = pDb->addMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.RecentDbs"),
                                                 QStringLiteral("Recently used databases")));
    m_pMenuRecentDbs->setObjectName(QStringLiteral("Menu.Popup.RecentDbs"));
    connect(m_pMenuRecentDbs, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuDbMru);
    pDb->addSeparator();
    fnAdd(pDb, {"Menu.App.Exit"});

    QMenu* pEdit = menuBar()->addMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.Edit"), QStringLiteral("&Edit")));
    pEdit->setObjectName(QStringLiteral("Menu.Popup.Edit"));
    fnAdd(pEdit, {"Menu.Edit.SelectAll", "Menu.Edit.InvertSelection", "Menu.Edit.Deselect"});

    QMenu* pView = menuBar()->addMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.View"), QStringLiteral("&View")));
    pView->setObjectName(QStringLiteral("Menu.Popup.View"));
    fnAdd(pView, {"Menu.View.NavigationPane", "Menu.View.RelationPane", nullptr, "Menu.View.SearchForm",
                  "Menu.View.SearchResPane", "Menu.View.ReminderPane", "Menu.View.EventViewer", nullptr,
                  "Menu.Results.Open", "Menu.Results.Clear", nullptr, "Menu.View.StatusBar"});

    QMenu* pHelp = menuBar()->addMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.Help"), QStringLiteral("&Help")));
    pHelp->setObjectName(QStringLiteral("Menu.Popup.Help"));
    fnAdd(pHelp, {"Menu.App.Manual", "Menu.App.Sample", "Menu.App.Faq", nullptr, "Menu.App.Website",
                  "Menu.App.Contact", nullptr, "Menu.App.About"});

    m_pMenuStylesheet = new QMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.Stylesheet"), QStringLiteral("Stylesheet")), this);
    m_pMenuStylesheet->setObjectName(QStringLiteral("Menu.Popup.Stylesheet"));
    connect(m_pMenuStylesheet, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuStylesheet1);
    m_pMenuRelation = new QMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.Relation"), QStringLiteral("Relation")), this);
    m_pMenuRelation->setObjectName(QStringLiteral("Menu.Popup.Relation"));
}

void QMainWnd::createWidgetsOnToolbar()
{
    m_pFontFamilyBox = new QComboBoxFontFamily(this);
    m_pFontFamilyBox->setObjectName(QStringLiteral("FontFamily"));
    m_pFontSizeBox = new QComboBoxFontSize(this, QComboBoxFontSize::ModePreset);
    m_pFontSizeBox->setObjectName(QStringLiteral("FontSize"));
    m_pSearchAsYouType = new QLineEditQueryInput(this);
    m_pSearchAsYouType->setObjectName(QStringLiteral("SearchAsYouType"));
    m_pBtnForeColor = new QToolButton(this);
    m_pBtnForeColor->setDefaultAction(action(QStringLiteral("Menu.Text.ForeColor")));
    m_pBtnBackColor = new QToolButton(this);
    m_pBtnBackColor->setDefaultAction(action(QStringLiteral("Menu.Text.BackColor")));
    onForeColorChanged(Qt::black);
    onBackColorChanged(Qt::white);
    m_pBtnEditorMode = new QToolButtonTransparent(this);
    m_pBtnEditorMode->setText(g_xOpt.msgOf(QStringLiteral("Info.Editor.Caption"), QStringLiteral("Editor")));
    m_pBtnEditorMode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // The open-database button: its own action, and the recent databases as its pop-up.
    m_pBtnOpenDb = new QToolButton(this);
    m_pBtnOpenDb->setDefaultAction(action(QStringLiteral("Menu.Database.Open")));
    m_pBtnOpenDb->setPopupMode(QToolButton::MenuButtonPopup);
    m_pMenuMruDbList = new QMenuMruDbList(this);
    m_pMenuMruDbList->setObjectName(QStringLiteral("MruDbList"));
    m_pBtnOpenDb->setMenu(m_pMenuMruDbList);
    connect(m_pMenuMruDbList, &QMenu::aboutToShow, m_pMenuMruDbList, &QMenuMruDbList::prepareMenuItems);
    connect(m_pMenuMruDbList, &QMenu::aboutToHide, this, [this] {
        if (m_pDashboard)
            m_pDashboard->refreshInterface();
    });
    connect(m_pMenuMruDbList, &QMenuMruDbList::openMruItems, this, [this](const QStringList& vPaths) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_pMenuMruDbList->closeSafely();
        for (const QString& s : vPaths)
            openMountDb(s, false);
        QApplication::restoreOverrideCursor();
    });
}

QToolBar* QMainWnd::createToolbar(const QString& sName, bool bAddToWindow)
{
    auto* p = new QToolBar(sName, this);
    p->setObjectName(sName);
    if (bAddToWindow) {
        addToolBar(p);
        m_vToolBars << p;
        QAction* pToggle = p->toggleViewAction();
        m_vToolBarActions << pToggle;
    }
    return p;
}

void QMainWnd::createToolbars()
{
    QToolBar* pDb = createToolbar(QStringLiteral("database"), true);
    pDb->addWidget(m_pBtnOpenDb);
    pDb->addAction(action(QStringLiteral("Menu.Database.Save")));
    pDb->addWidget(m_pBtnEditorMode);
    QToolBar* pFont = createToolbar(QStringLiteral("font"), true);
    pFont->addWidget(m_pFontFamilyBox);
    pFont->addWidget(m_pFontSizeBox);
    pFont->addWidget(m_pBtnForeColor);
    pFont->addWidget(m_pBtnBackColor);
    QToolBar* pFind = createToolbar(QStringLiteral("find"), true);
    pFind->addWidget(m_pSearchAsYouType);
    for (QToolBar* p : m_vToolBars)
        p->setVisible(g_xOpt.isToolbarEnabled(p->objectName()));
}

QString QMainWnd::getLayoutOfToolbars() const
{
    QStringList v;
    for (QToolBar* p : m_vToolBars) {
        if (!p->isHidden())
            v << p->objectName();
    }
    // Tool bars this window does not build yet keep their place in the layout.
    for (const QString& s : g_xOpt.m_sAppUIToolBars.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool bOurs = false;
        for (QToolBar* p : m_vToolBars)
            bOurs = bOurs || p->objectName().compare(s, Qt::CaseInsensitive) == 0;
        if (!bOurs && !v.contains(s))
            v << s;
    }
    return v.join(QLatin1Char('|'));
}
