// Query input line: delayed, immediate and Enter-only searches and the clear button.
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/tests/ViewTestUtil.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace view_test;

namespace {

// Types into a shown query line with synthetic key events and counts the search signals that come
// out. The sign of m_nSearchDelay picks the behaviour: zero searches per key, a negative value
// waits for Enter, a positive one runs a timer. Each test gets a fresh widget from the fixture,
// sets the delay before typing, and attaches its spy before the input it wants counted.
class QueryInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetViewSettings();
        m_pLine = new QLineEditQueryInput;
        m_pLine->show();
        // A fatal failure here skips the test body, but TearDown still runs and deletes the
        // widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pLine));
    }
    void TearDown() override { delete m_pLine; }

    QLineEditQueryInput* m_pLine = nullptr;
};

} // namespace

TEST_F(QueryInputTest, ZeroDelaySearchesOnEveryKeystroke)
{
    m_pLine->m_nSearchDelay = 0;
    QSignalSpy xSpy(m_pLine, &QLineEditQueryInput::search);
    QTest::keyClicks(m_pLine, QStringLiteral("abc"));
    // Fatal, because the lines below index the spy up to entry 2.
    ASSERT_EQ(xSpy.count(), 3);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(xSpy.at(2).at(0).toString(), QStringLiteral("abc"));
}

TEST_F(QueryInputTest, NegativeDelaySearchesOnlyOnEnter)
{
    m_pLine->m_nSearchDelay = -1;
    QSignalSpy xSpy(m_pLine, &QLineEditQueryInput::search);
    QTest::keyClicks(m_pLine, QStringLiteral("abc"));
    EXPECT_EQ(xSpy.count(), 0);
    // No timer is started at all, so the text waits for Enter.
    EXPECT_FALSE(m_pLine->delayTimer()->isActive());
    QTest::keyClick(m_pLine, Qt::Key_Return);
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QStringLiteral("abc"));
}

TEST_F(QueryInputTest, PositiveDelaySearchesOnceAfterThePause)
{
    m_pLine->m_nSearchDelay = 50;
    QSignalSpy xSpy(m_pLine, &QLineEditQueryInput::search);
    QTest::keyClicks(m_pLine, QStringLiteral("abc"));
    // Holds as long as typing three keys takes less than the 50 ms delay.
    EXPECT_EQ(xSpy.count(), 0);
    EXPECT_TRUE(m_pLine->delayTimer()->isActive());
    EXPECT_EQ(m_pLine->delayTimer()->interval(), 50);
    // Runs the event loop until the first signal, at most 5 s. One search carrying "abc" shows
    // that the three keystrokes were merged.
    ASSERT_TRUE(xSpy.wait(5000));
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QStringLiteral("abc"));
    EXPECT_FALSE(m_pLine->delayTimer()->isActive());
}

TEST_F(QueryInputTest, EnterDropsThePendingDelayedSearch)
{
    m_pLine->m_nSearchDelay = 60000; // never runs out during the test
    QSignalSpy xSpy(m_pLine, &QLineEditQueryInput::search);
    QTest::keyClicks(m_pLine, QStringLiteral("ab"));
    ASSERT_TRUE(m_pLine->delayTimer()->isActive());
    QTest::keyClick(m_pLine, Qt::Key_Enter);
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QStringLiteral("ab"));
    EXPECT_FALSE(m_pLine->delayTimer()->isActive()); // nothing left to fire later
}

TEST_F(QueryInputTest, ClearButton)
{
    QToolButtonTransparent* pClear = m_pLine->clearButton();
    ASSERT_NE(pClear, nullptr);
    EXPECT_TRUE(pClear->isHidden());
    m_pLine->m_nSearchDelay = 30;
    QTest::keyClicks(m_pLine, QStringLiteral("xy"));
    EXPECT_FALSE(pClear->isHidden());

    // The timer started by typing "xy" may still be pending here. A single search with empty text
    // shows that clearing replaced it.
    QSignalSpy xSpy(m_pLine, &QLineEditQueryInput::search);
    pClear->click();
    EXPECT_TRUE(m_pLine->text().isEmpty());
    EXPECT_TRUE(pClear->isHidden());
    EXPECT_EQ(xSpy.count(), 0); // the button follows the normal delay
    ASSERT_TRUE(xSpy.wait(5000));
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QString());

    m_pLine->setClearButtonVisible(false);
    QTest::keyClicks(m_pLine, QStringLiteral("zz"));
    EXPECT_TRUE(pClear->isHidden());
    // The text "zz" is already there, so the button must appear without another keystroke.
    m_pLine->setClearButtonVisible(true);
    EXPECT_FALSE(pClear->isHidden());
}

TEST_F(QueryInputTest, ClearTextSlotSearchesAtOnceAndKeepsTheDelay)
{
    m_pLine->m_nSearchDelay = -1;
    QTest::keyClicks(m_pLine, QStringLiteral("abc"));
    QSignalSpy xSpy(m_pLine, &QLineEditQueryInput::search);
    m_pLine->onClearText();
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QString());
    // The immediate search must not leave a changed delay behind.
    EXPECT_EQ(m_pLine->m_nSearchDelay, -1);
}
