// The find/replace bar: the options its requests carry, Return and Shift+Return, the
// highlight delay, error colours, the options menu and the phrase cut.
#include "EditorsTestEnv.h"
#include "editors/QPanelFindReplace.h"
#include "settings/AppSettings.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/UiResponder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives a stand-alone find/replace panel and checks what it would tell an editor. A test writes
// the global options in g_xOpt, builds its own panel, then acts on it through setters, slots, key
// events or button clicks. Requests come back as signals recorded by QSignalSpy, and the helpers
// below turn their option argument into something comparable. Options that the panel reads while
// it is built, such as the highlight delay, have to be set before the constructor runs.
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QSignalSpy looks up the argument types when it is constructed, so the options type has
        // to be registered before a test creates its spies.
        qRegisterMetaType<_CFindOptions>();
        editors_test::resetSettings();
    }
    // g_xOpt outlives the fixture, so changed options would otherwise reach tests of other suites
    // in the same process.
    void TearDown() override { editors_test::resetSettings(); }

    // iCall is the index of the emission and iArg the position of the options in the signal: 1 for
    // findNext and highlightMatchOccurrences, 2 for replace and replaceAll, where the replacement
    // text comes before them. iCall must be below the spy's count.
    static _CFindOptions optsOf(const QSignalSpy& xSpy, int iCall, int iArg)
    {
        return qvariant_cast<_CFindOptions>(xSpy.at(iCall).at(iArg));
    }
    // Joining the flags into one string lets a comparison fail on an unexpected extra flag as well
    // as on a missing one. No flags give an empty string.
    static QString flags(const _CFindOptions& x) { return x.toString(QStringLiteral(",")); }
};

TEST_F(PanelTest, EachRequestCarriesItsFlags)
{
    g_xOpt.m_bFindTextCaseSensitive = true;
    QPanelFindReplace xPanel;
    xPanel.enableReplace(true);
    xPanel.setPattern(QStringLiteral("cat"));
    xPanel.replaceInput()->setText(QStringLiteral("dog"));
    QSignalSpy xFind(&xPanel, &QPanelFindReplace::findNext);
    QSignalSpy xReplace(&xPanel, &QPanelFindReplace::replace);
    QSignalSpy xReplaceAll(&xPanel, &QPanelFindReplace::replaceAll);

    // One row per slot: the slot, the spy that must see its signal, the position of the options
    // and the exact flags expected. Both find directions arrive through findNext and differ just
    // by Backward.
    const struct
    {
        void (QPanelFindReplace::*pSlot)();
        QSignalSpy* pSpy;
        int iOptsArg;
        const char* pszFlags;
    } vRows[] = {
        {&QPanelFindReplace::onFindNext, &xFind, 1, "CaseSensitive,WrapAround"},
        {&QPanelFindReplace::onFindPrevious, &xFind, 1, "CaseSensitive,Backward,WrapAround"},
        {&QPanelFindReplace::onReplace, &xReplace, 2, "CaseSensitive,WrapAround"},
        {&QPanelFindReplace::onReplaceAll, &xReplaceAll, 2, "CaseSensitive,WrapAround"},
    };
    for (const auto& r : vRows) {
        // The two find rows share a spy, so the count is compared with its value before the call:
        // n is 0 for the first row and 1 for the second. It is also the index of the new emission.
        const int n = r.pSpy->count();
        (xPanel.*r.pSlot)();
        // A fatal check, because last() and the lookup at index n need the emission to exist.
        ASSERT_EQ(r.pSpy->count(), n + 1) << r.pszFlags;
        EXPECT_EQ(r.pSpy->last().at(0).toString(), QStringLiteral("cat"));
        EXPECT_EQ(flags(optsOf(*r.pSpy, n, r.iOptsArg)), QLatin1String(r.pszFlags));
    }
    EXPECT_EQ(xReplace.last().at(1).toString(), QStringLiteral("dog"));

    // An empty find text makes every request do nothing.
    xPanel.setPattern(QString());
    xPanel.onFindNext();
    xPanel.onReplace();
    xPanel.onReplaceAll();
    // The counts are still those of the table: two finds, one replace, one replace-all.
    EXPECT_EQ(xFind.count(), 2);
    EXPECT_EQ(xReplace.count(), 1);
    EXPECT_EQ(xReplaceAll.count(), 1);
}

TEST_F(PanelTest, ReturnSearchesForwardAndShiftReturnBackward)
{
    QPanelFindReplace xPanel;
    xPanel.show();
    QSignalSpy xFind(&xPanel, &QPanelFindReplace::findNext);
    // The buttons are disabled while the find signal is delivered.
    QList<bool> vButtonsDuringSignal;
    // The lambda runs inside the emission, in the same thread, so it sees the button as it is
    // while a receiver works on the request.
    QObject::connect(&xPanel, &QPanelFindReplace::findNext, [&]() {
        vButtonsDuringSignal
            << xPanel.findChild<QToolButtonTransparent*>(QStringLiteral("FindNext"))->isEnabled();
    });
    QTest::keyClicks(xPanel.findInput(), QStringLiteral("abc"));
    QTest::keyClick(xPanel.findInput(), Qt::Key_Return);
    QTest::keyClick(xPanel.findInput(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(xFind.count(), 2);
    EXPECT_FALSE(optsOf(xFind, 0, 1).bBackward);
    EXPECT_TRUE(optsOf(xFind, 1, 1).bBackward);
    // One entry per request, both disabled; the next check shows that the button is enabled again
    // afterwards.
    EXPECT_EQ(vButtonsDuringSignal, (QList<bool>{false, false}));
    EXPECT_TRUE(xPanel.findChild<QToolButtonTransparent*>(QStringLiteral("FindNext"))->isEnabled());
}

TEST_F(PanelTest, ButtonsFollowTheFindText)
{
    QPanelFindReplace xPanel;
    xPanel.enableReplace(true);
    const QStringList vNames = {QStringLiteral("FindNext"), QStringLiteral("FindPrevious"),
                                QStringLiteral("Replace"), QStringLiteral("ReplaceAll")};
    // A new panel has no find text, so the four buttons start disabled even with replacing
    // enabled.
    for (const QString& s : vNames)
        EXPECT_FALSE(xPanel.findChild<QToolButtonTransparent*>(s)->isEnabled()) << qPrintable(s);
    xPanel.setPattern(QStringLiteral("x"));
    EXPECT_TRUE(xPanel.isFindEnabled());
    for (const QString& s : vNames)
        EXPECT_TRUE(xPanel.findChild<QToolButtonTransparent*>(s)->isEnabled()) << qPrintable(s);
}

TEST_F(PanelTest, WithoutDelayEveryChangeRemovesTheHighlighting)
{
    // Set before the panel is built: with a delay of 0 it creates no timer at all.
    g_xOpt.m_nAppTweakDelayHighlightAsType = 0;
    g_xOpt.m_bFindTextHighlightAll = true;
    QPanelFindReplace xPanel;
    EXPECT_EQ(xPanel.highlightTimer(), nullptr);
    QSignalSpy xSpy(&xPanel, &QPanelFindReplace::highlightMatchOccurrences);
    xPanel.setPattern(QStringLiteral("a"));
    xPanel.setPattern(QStringLiteral("ab"));
    ASSERT_EQ(xSpy.count(), 2);
    // Both signals carry no text and no flags although highlight-all is on. They take away marks
    // of the old text and do not mark the new one.
    for (const auto& v : xSpy) {
        EXPECT_TRUE(v.at(0).toString().isEmpty());
        EXPECT_EQ(flags(qvariant_cast<_CFindOptions>(v.at(1))), QString());
    }
}

TEST_F(PanelTest, WithDelayTheHighlightingFollowsThePause)
{
    g_xOpt.m_nAppTweakDelayHighlightAsType = 30;
    g_xOpt.m_bFindTextHighlightAll = true;
    g_xOpt.m_bFindTextCaseSensitive = true;
    QPanelFindReplace xPanel;
    ASSERT_NE(xPanel.highlightTimer(), nullptr);
    QSignalSpy xSpy(&xPanel, &QPanelFindReplace::highlightMatchOccurrences);
    xPanel.setPattern(QStringLiteral("a"));
    // Both changes happen without returning to the event loop, so the timer cannot fire between
    // them and a single signal must cover both.
    xPanel.setPattern(QStringLiteral("ab"));
    EXPECT_EQ(xSpy.count(), 0); // nothing until the pause is over
    EXPECT_TRUE(xPanel.highlightTimer()->isActive());
    // Runs the event loop until the signal arrives; 2000 ms is just an upper limit for a slow
    // machine.
    ASSERT_TRUE(xSpy.wait(2000));
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QStringLiteral("ab"));
    EXPECT_EQ(flags(optsOf(xSpy, 0, 1)), QStringLiteral("CaseSensitive,AllOccurrences"));
    // The timer does not repeat: it stays idle until the text changes again.
    EXPECT_FALSE(xPanel.highlightTimer()->isActive());
}

TEST_F(PanelTest, ErrorColours)
{
    // With no colour configured the panel is expected to fall back to red.
    g_xOpt.m_sAppUIErrMsgColor = QString();
    QPanelFindReplace xPanel;
    xPanel.enableReplace(true);
    xPanel.setPattern(QStringLiteral("Cat"));
    xPanel.setFound(false);
    EXPECT_EQ(xPanel.findInput()->styleSheet(), QStringLiteral("QLineEdit{color: red;}"));
    xPanel.setFound(true);
    EXPECT_TRUE(xPanel.findInput()->styleSheet().isEmpty());
    xPanel.setPattern(QString());
    xPanel.setFound(false); // an empty find text is never an error
    EXPECT_TRUE(xPanel.findInput()->styleSheet().isEmpty());

    // A replacement equal to the find text but for case is an error only case-insensitively.
    g_xOpt.m_sAppUIErrMsgColor = QStringLiteral(" #ff00ff ");
    xPanel.setPattern(QStringLiteral("Cat"));
    g_xOpt.m_bFindTextCaseSensitive = false;
    xPanel.replaceInput()->setText(QStringLiteral("cat"));
    // The blanks around the configured colour are trimmed before it goes into the style sheet.
    EXPECT_EQ(xPanel.replaceInput()->styleSheet(), QStringLiteral("QLineEdit{color: #ff00ff;}"));
    g_xOpt.m_bFindTextCaseSensitive = true;
    // Writing to g_xOpt notifies nobody, so the slot is called by hand to judge the same text
    // again. "cat" and "Cat" now differ and the error goes away.
    xPanel.onReplaceTextChanged();
    EXPECT_TRUE(xPanel.replaceInput()->styleSheet().isEmpty());
    // Identical text stays an error under case-sensitive search, since replacing it would change
    // nothing.
    xPanel.replaceInput()->setText(QStringLiteral("Cat"));
    EXPECT_FALSE(xPanel.replaceInput()->styleSheet().isEmpty());
}

TEST_F(PanelTest, PhraseIsCutAt512Characters)
{
    QPanelFindReplace xPanel;
    // The limit belongs to the phrase setter: 600 characters become 512 here, while setPattern
    // below keeps its 600.
    xPanel.setFindPrhase(QString(600, QLatin1Char('x')));
    EXPECT_EQ(xPanel.getFindPhrase().size(), 512);
    xPanel.setPattern(QString(600, QLatin1Char('y')));
    EXPECT_EQ(xPanel.pattern().size(), 600);
}

TEST_F(PanelTest, ShowingAndHidingHighlightsAndNotifies)
{
    g_xOpt.m_bFindTextHighlightAll = false;
    QPanelFindReplace xPanel;
    xPanel.setPattern(QStringLiteral("x"));
    QSignalSpy xHighlight(&xPanel, &QPanelFindReplace::highlightMatchOccurrences);
    QSignalSpy xVisible(&xPanel, &QPanelFindReplace::visibilityChanged);
    xPanel.show();
    ASSERT_EQ(xHighlight.count(), 1);
    EXPECT_TRUE(xHighlight.at(0).at(0).toString().isEmpty()); // highlight-all is off
    ASSERT_EQ(xVisible.count(), 1);
    EXPECT_TRUE(xVisible.at(0).at(0).toBool());
    xPanel.show(); // already visible: no notification
    EXPECT_EQ(xVisible.count(), 1);

    g_xOpt.m_bFindTextHighlightAll = true;
    // The panel is already visible, yet the call sends the highlight request again, now with the
    // text because highlight-all is on.
    xPanel.setVisible(true);
    EXPECT_EQ(xHighlight.last().at(0).toString(), QStringLiteral("x"));

    xPanel.findChild<QToolButtonTransparent*>(QStringLiteral("Close"))->click();
    EXPECT_FALSE(xPanel.isVisible());
    // Closing sends an empty text even with highlight-all on, so no marks remain once the bar is
    // gone.
    EXPECT_TRUE(xHighlight.last().at(0).toString().isEmpty());
    ASSERT_EQ(xVisible.count(), 2);
    EXPECT_FALSE(xVisible.last().at(0).toBool());
}

TEST_F(PanelTest, ReplaceRowAndItsFocus)
{
    QPanelFindReplace xPanel;
    xPanel.show();
    QApplication::setActiveWindow(&xPanel);
    EXPECT_FALSE(xPanel.replaceInput()->isVisible());
    // The replace row is still hidden, so asking for its focus must have no effect.
    xPanel.setFocusOnReplaceInput();
    EXPECT_FALSE(xPanel.replaceInput()->hasFocus());
    xPanel.enableReplace(true);
    EXPECT_TRUE(xPanel.isReplaceEnabled());
    EXPECT_TRUE(xPanel.replaceInput()->isVisible());
    xPanel.setFocusOnReplaceInput();
    // Focus may arrive through the event loop, hence the polling for up to a second instead of an
    // immediate check.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return xPanel.replaceInput()->hasFocus(); }, 1000));
}

TEST_F(PanelTest, OptionsMenuTogglesMatchCase)
{
    g_xOpt.m_bFindTextCaseSensitive = false;
    g_xOpt.m_bFindTextHighlightAll = true;
    QPanelFindReplace xPanel;
    xPanel.setPattern(QStringLiteral("q"));
    xPanel.showOptions(true);
    // Created after setPattern, so the one signal counted below comes from the menu choice.
    QSignalSpy xHighlight(&xPanel, &QPanelFindReplace::highlightMatchOccurrences);
    _CUiResponder::_CScope xScope;
    // The answer is queued before the click because the menu is opened and answered within click()
    // itself.
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Match case")));
    xPanel.findChild<QToolButtonTransparent*>(QStringLiteral("FindOptions"))->click();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines, QStringList{QStringLiteral("Match case")});
    EXPECT_TRUE(g_xOpt.m_bFindTextCaseSensitive);
    ASSERT_EQ(xHighlight.count(), 1);
    // The request sent after the toggle already carries the new case setting, so existing marks
    // are refreshed to match it.
    EXPECT_EQ(flags(optsOf(xHighlight, 0, 1)), QStringLiteral("CaseSensitive,AllOccurrences"));

    xPanel.showOptions(false);
    xPanel.findChild<QToolButtonTransparent*>(QStringLiteral("FindOptions"))->click();
    EXPECT_EQ(_CUiResponder::shown().size(), 1); // no menu any more
}

TEST_F(PanelTest, ToggleHighlightAllFlipsTheSetting)
{
    g_xOpt.m_bFindTextHighlightAll = false;
    QPanelFindReplace xPanel;
    xPanel.setPattern(QStringLiteral("w"));
    QSignalSpy xSpy(&xPanel, &QPanelFindReplace::highlightMatchOccurrences);
    xPanel.onToggleHiliteMatches();
    EXPECT_TRUE(g_xOpt.m_bFindTextHighlightAll);
    // Switching on sends the current text with the all-occurrences flag; switching off sends an
    // empty text, which clears the marks.
    EXPECT_EQ(xSpy.last().at(0).toString(), QStringLiteral("w"));
    EXPECT_TRUE(optsOf(xSpy, 0, 1).bAllOccurrences);
    xPanel.onToggleHiliteMatches();
    EXPECT_FALSE(g_xOpt.m_bFindTextHighlightAll);
    EXPECT_TRUE(xSpy.last().at(0).toString().isEmpty());
}

TEST_F(PanelTest, KeysOfThePanel)
{
    QPanelFindReplace xPanel;
    xPanel.show();
    QApplication::setActiveWindow(&xPanel);
    xPanel.setPattern(QStringLiteral("k"));
    QSignalSpy xFind(&xPanel, &QPanelFindReplace::findNext);
    // The standard sequences differ between platforms, so the test sends whatever keys the current
    // one binds to them.
    QTest::keySequence(&xPanel, QKeySequence(QKeySequence::FindNext));
    QTest::keySequence(&xPanel, QKeySequence(QKeySequence::FindPrevious));
    ASSERT_EQ(xFind.count(), 2);
    EXPECT_FALSE(optsOf(xFind, 0, 1).bBackward);
    EXPECT_TRUE(optsOf(xFind, 1, 1).bBackward);
    QTest::keyClick(&xPanel, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return xPanel.findInput()->hasFocus(); }, 1000));
    // The text is selected along with the focus, so typing replaces the old search.
    EXPECT_EQ(xPanel.findInput()->selectedText(), QStringLiteral("k"));
}

} // namespace
