// The action factory and registry: captions, hints, tool tips with shortcuts, icons,
// re-registration and the shrinking of dynamic menus.
#include "settings/AppActions.h"

#include "settings/CommonIcons.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QWidget>

namespace {

using settings_test::q;

// Gives each test fresh settings, a temporary theme folder with a single SVG image, and small
// tables for icons, shortcuts and captions, so the expected values do not depend on an installed
// theme or language.
class AppActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOpt = settings_test::loadedFrom();
        m_pOpt->m_sAppPathThemes = q(m_xDir.file("themes/"));
        QDir().mkpath(q(m_xDir.file("themes/light")));
        m_pOpt->m_sAppUICurTheme = QStringLiteral("light");
        settings_test::writeText(
            q(m_xDir.file("themes/light/newdb.svg")),
            QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                           "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>"));
        m_pOpt->m_xBtnIconEntries = _CKeyValEntries(QStringLiteral("Menu.Database.New=newdb"));
        // The second entry is deliberately malformed, for the shortcut check at the end of the
        // first test.
        m_pOpt->m_xShortcutEntries =
            _CKeyValEntries(QStringLiteral("Menu.Database.New=Ctrl+Shift+N\nMenu.Bad=Ctrl+Nonsense+\n"));
        // One entry for each caption form: text and hint, no bar, nothing before the bar, blank,
        // and two bars.
        m_pOpt->m_xLangEntries =
            _CKeyValEntries(QStringLiteral("Menu.Database.New=New database ...|Create a new "
                                           "database\nMenu.NoBar=Plain\nMenu.LeadingBar=|Only hint\n"
                                           "Menu.Empty=\nBtn.Two=Go|Run it|now\n"));
        m_pOpt->m_bAppUIShowMenuIcons = false;
        // Receives the settings object itself; a test that changes m_pOpt later expects these
        // actions to follow.
        m_pActions = std::make_unique<_CAppActions>(*m_pOpt);
    }
    // The ids in registry order, which the tests compare along with the content.
    QStringList ids() const
    {
        QStringList v;
        for (const auto& x : m_pActions->registry())
            v << x.first;
        return v;
    }

    // The order of these members counts, since they are destroyed from the last to the first: the
    // parent widget with its actions, then the factory, then the settings it works on, and the
    // folder at the end.
    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CAppSettings> m_pOpt;
    std::unique_ptr<_CAppActions> m_pActions;
    QWidget m_xParent;
};

TEST_F(AppActions, CaptionsHintsAndShortcuts)
{
    // The default text "x" must not show up, because the language table has an entry for this id.
    QAction* p =
        m_pActions->createAction(QStringLiteral("Menu.Database.New"), QStringLiteral("x"), &m_xParent);
    EXPECT_EQ(p->text(), QStringLiteral("New database ..."));
    EXPECT_EQ(p->statusTip(), QStringLiteral("Create a new database"));
    EXPECT_EQ(p->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // Built with NativeText because the way a shortcut is displayed differs between platforms.
    EXPECT_EQ(p->toolTip(),
              QStringLiteral("New database ... ( %1 )")
                  .arg(QKeySequence(QStringLiteral("Ctrl+Shift+N")).toString(QKeySequence::NativeText)));
    EXPECT_EQ(p->parent(), &m_xParent);
    EXPECT_TRUE(p->isShortcutVisibleInContextMenu());

    // The last argument keeps this action out of the registry, which the check of ids() at the end
    // relies on. A single "&" in an action's text would mark a mnemonic, so it has to be doubled
    // there.
    QAction* pAmp =
        m_pActions->createActionSimply(QStringLiteral("Menu.Database.New"), QStringLiteral("Save & Close"),
                                       QStringLiteral("h"), &m_xParent, false);
    EXPECT_EQ(pAmp->text(), QStringLiteral("Save && Close")) << "the ampersand shows literally";
    EXPECT_TRUE(pAmp->toolTip().startsWith(QStringLiteral("Save & Close ( ")))
        << "the tool tip keeps the text";

    const struct
    {
        const char* pszId;
        const char* pszDef;
        const char* pszText;
        const char* pszStatus;
    } vCases[] = {
        {"Menu.NoBar", "d", "Plain", "Plain"},
        {"Menu.LeadingBar", "d", "", "Only hint"},
        {"Menu.Empty", "Default|hint", "Default", "hint"}, // a blank entry keeps the built-in text
        {"Menu.Missing", "Default|Its hint", "Default", "Its hint"},
        {"Menu.Missing", "", "", "???"},
        {"Btn.Two", "", "Go", "Run it|now"},
    };
    for (const auto& c : vCases) {
        QAction* pA =
            m_pActions->createAction(QLatin1String(c.pszId), QLatin1String(c.pszDef), &m_xParent, false);
        EXPECT_EQ(pA->text(), QLatin1String(c.pszText)) << c.pszId;
        EXPECT_EQ(pA->statusTip(), QLatin1String(c.pszStatus)) << c.pszId << " / " << c.pszDef;
        EXPECT_TRUE(pA->shortcut().isEmpty());
    }
    QAction* pBad =
        m_pActions->createAction(QStringLiteral("Menu.Bad"), QStringLiteral("Bad"), &m_xParent, false);
    // What Qt makes of the malformed text is left open; the tool tip is checked only when no
    // sequence came out of it.
    if (pBad->shortcut().isEmpty()) {
        EXPECT_FALSE(pBad->toolTip().contains(QStringLiteral(" ( "))) << "no sequence: no suffix";
    }

    QAction* pPopup =
        m_pActions->createActionForPopup(QStringLiteral("Menu.NoBar"), QString(), true, &m_xParent);
    EXPECT_TRUE(pPopup->isCheckable());
    EXPECT_EQ(ids(), QStringList{QStringLiteral("Menu.Database.New")})
        << "popup actions and unregistered ones stay out of the registry";
}

TEST_F(AppActions, IconsAndTheirIds)
{
    QAction* pIcon = m_pActions->createAction(QStringLiteral("Menu.Database.New"), QString(), &m_xParent);
    EXPECT_FALSE(pIcon->icon().isNull());
    EXPECT_EQ(m_pActions->idOfAppAction(pIcon), QStringLiteral("Menu.Database.New"));
    EXPECT_FALSE(pIcon->isIconVisibleInMenu());

    // No icon entry and menu icons switched off: the action gets no icon at all.
    QAction* pNone = m_pActions->createAction(QStringLiteral("Menu.NoBar"), QString(), &m_xParent);
    EXPECT_TRUE(pNone->icon().isNull());

    m_pOpt->m_bAppUIShowMenuIcons = true;
    // Loaded before the next action is created, as that one is expected to carry the common blank
    // icon.
    commonIcons().load(*m_pOpt);
    QAction* pBlank = m_pActions->createAction(QStringLiteral("Menu.Other"), QString(), &m_xParent);
    EXPECT_FALSE(pBlank->icon().isNull()) << "the blank icon keeps menu texts aligned";
    EXPECT_TRUE(pBlank->isIconVisibleInMenu());
    EXPECT_EQ(m_pActions->idOfAppAction(pBlank), QString()) << "a blank icon records no id";
    EXPECT_EQ(m_pActions->idOfAppAction(nullptr), QString());
}

TEST_F(AppActions, RegistrationReplacesAndSkipsEmptyIds)
{
    // Asks for registration, but an empty id is not entered.
    m_pActions->createActionSimply(QString(), QStringLiteral("t"), QStringLiteral("h"), &m_xParent, true);
    EXPECT_TRUE(ids().isEmpty());
    QAction* pFirst = m_pActions->createAction(QStringLiteral("A"), QString(), &m_xParent);
    m_pActions->createAction(QStringLiteral("B"), QString(), &m_xParent);
    QAction* pSecond = m_pActions->createAction(QStringLiteral("A"), QString(), &m_xParent);
    // Registering "A" again removes the old entry and appends the new one, so "A" moves behind
    // "B".
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(m_pActions->registry().last().second.data(), pSecond);
    EXPECT_NE(pFirst, pSecond);
    m_pActions->createAction(QStringLiteral("a"), QString(), &m_xParent);
    EXPECT_EQ(ids().size(), 3) << "ids compare with case";
}

TEST_F(AppActions, DynamicActionsShrink)
{
    for (const char* psz : {"Menu.Bookmark.Item1", "X", "Menu.Bookmark.Item2", "Menu.Bookmark.Item3", "Y",
                            "Menu.Bookmark.Item4", "Menu.Bookmark.Item5"})
        m_pActions->createAction(QLatin1String(psz), QString(), &m_xParent);
    // The prefix matches without regard to case, unlike the ids themselves. Five items cut to two
    // give -3; items 3 to 5 go, while X and Y keep their places between the others.
    EXPECT_EQ(m_pActions->resizeDynamicActions(QStringLiteral("menu.bookmark.item"), 2), -3);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("Menu.Bookmark.Item1"), QStringLiteral("X"),
                                  QStringLiteral("Menu.Bookmark.Item2"), QStringLiteral("Y")}));
    EXPECT_EQ(m_pActions->resizeDynamicActions(QStringLiteral("Menu.Bookmark.Item"), 0), -2);
    // Nothing is left to remove, so the change is 0.
    EXPECT_EQ(m_pActions->resizeDynamicActions(QStringLiteral("Menu.Bookmark.Item"), 0), 0);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
}

TEST_F(AppActions, ButtonDisplayInfo)
{
    QPushButton xButton;
    // Set beforehand so that the next check can tell a cleared tool tip from one never touched.
    xButton.setToolTip(QStringLiteral("old"));
    m_pActions->setButtonDispInfo(QStringLiteral("Menu.NoBar"), QStringLiteral("d"), &xButton);
    EXPECT_EQ(xButton.text(), QStringLiteral("Plain"));
    EXPECT_EQ(xButton.toolTip(), QString()) << "no bar: the tool tip is cleared";
    m_pActions->setButtonDispInfo(QStringLiteral("Btn.Two"), QString(), &xButton);
    EXPECT_EQ(xButton.text(), QStringLiteral("Go"));
    EXPECT_EQ(xButton.toolTip(), QStringLiteral("Run it|now"));
    m_pActions->setButtonDispInfo(QStringLiteral("Menu.Empty"), QStringLiteral("Def|Hint"), &xButton);
    EXPECT_EQ(xButton.text(), QStringLiteral("Def")) << "a blank text takes the default";
    // Has no expectation of its own: the test passes when a null button is accepted without a
    // crash.
    m_pActions->setButtonDispInfo(QStringLiteral("Btn.Two"), QString(), nullptr);
}

} // namespace
