// Save-search dialog: the proposed name and its cut, the criteria lines, and the OK state;
// the readable phrase and the criterion captions it shows.
#include "dialogs/QDlgSaveSearch.h"

#include "DialogsTestEnv.h"
#include "core/QueryItem.h"
#include "model/QueryItems.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks the texts and the OK state that a save-search dialog derives from a query. The tests
// reset the settings, build the query with queryOf, construct the dialog without running its event
// loop, and read its child widgets by object name. lineOf does the reading for labels and gives
// back "<missing>" when no such label exists, so a renamed widget shows up as a failed comparison
// instead of a null dereference.
QString lineOf(QDlgSaveSearch& d, const char* pszName)
{
    const auto* p = d.findChild<QLabel*>(QLatin1String(pszName));
    return p ? p->text() : QStringLiteral("<missing>");
}

// The mode flag goes in before findPhrase is called, so that call already sees whether the phrase
// is a regular expression.
_CQueryItem queryOf(const QString& sPhrase, bool bRegExp = false)
{
    _CQueryItem x;
    x.m_bMatchRegExp = bRegExp;
    x.findPhrase(sPhrase, -1);
    return x;
}

TEST(QDlgSaveSearchTest, ProposedNameAndLines)
{
    dialogs_test::resetSettings();
    // The run of three blanks must come out as one, both in the proposed name and in the phrase
    // line.
    QDlgSaveSearch d(nullptr, nullptr, queryOf(QStringLiteral("budget   2026")));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Name"))->text(), QStringLiteral("Find [budget 2026]"));
    EXPECT_EQ(lineOf(d, "FindPhrase"), QStringLiteral("Find phrase: budget 2026"));
    EXPECT_EQ(lineOf(d, "Match"), QStringLiteral("Match type: [Indexes]"));
    EXPECT_EQ(lineOf(d, "Scope"), QStringLiteral("Find scope: [Titles, Contents, Attachments]"));
    EXPECT_EQ(lineOf(d, "LastModified"), QStringLiteral("Last modified: --"));
    EXPECT_EQ(lineOf(d, "Calendar"), QStringLiteral("Calendar: --"));
    EXPECT_EQ(lineOf(d, "Labels"), QStringLiteral("Labels: --"));
}

TEST(QDlgSaveSearchTest, CutsAndFilters)
{
    dialogs_test::resetSettings();
    const QString s50 = QString(QLatin1Char('a')).repeated(50);
    QDlgSaveSearch d50(nullptr, nullptr, queryOf(s50));
    // The name and the phrase line have different limits. Fifty characters exceed the 40 allowed
    // in the name, so 40 remain with three dots inside the bracket, while the phrase line still
    // shows all 50.
    EXPECT_EQ(d50.findChild<QLineEdit*>(QStringLiteral("Name"))->text(),
              QStringLiteral("Find [") + s50.left(40) + QStringLiteral("...]"));
    EXPECT_EQ(lineOf(d50, "FindPhrase"), QStringLiteral("Find phrase: ") + s50);
    const QString s100 = QString(QLatin1Char('b')).repeated(100);
    QDlgSaveSearch d100(nullptr, nullptr, queryOf(s100));
    // The phrase line cuts at 80: of 100 characters the first 80 stay, followed by three dots.
    EXPECT_EQ(lineOf(d100, "FindPhrase"),
              QStringLiteral("Find phrase: ") + s100.left(80) + QStringLiteral("..."));

    QDlgSaveSearch dRe(nullptr, nullptr, queryOf(QStringLiteral("\\bcost[0-9]{2}\\b"), true));
    // The name keeps only the literal text of the pattern: the word boundaries, the digit class
    // and the repeat count all drop out of \bcost[0-9]{2}\b.
    EXPECT_EQ(dRe.findChild<QLineEdit*>(QStringLiteral("Name"))->text(), QStringLiteral("Find [cost]"));
    EXPECT_EQ(lineOf(dRe, "Match"), QStringLiteral("Match type: [RegExp]"));

    _CQueryItem x = queryOf(QStringLiteral("plan"));
    x.m_bLastModified = true;
    // Noon UTC is the same calendar day in zones from twelve hours behind to just under twelve
    // ahead, so the plain dates expected below do not depend on the local zone there.
    x.m_tLastModifiedStart = QDateTime(QDate(2024, 1, 2), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    x.m_tLastModifiedEnd = QDateTime(QDate(2024, 2, 3), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    x.m_bCalendar = true;
    x.m_tCalendarStart = x.m_tLastModifiedStart;
    x.m_tCalendarEnd = x.m_tLastModifiedStart;
    x.m_vLabels = QStringList{QStringLiteral("/work"), QStringLiteral("/home")};
    x.m_bLabels = true;
    // Turning notes off removes Contents from the scope line, and searching all databases appends
    // AllDBs after the remaining scopes.
    x.m_bScopeNotes = false;
    x.m_bRangeAllDbs = true;
    QDlgSaveSearch dAll(nullptr, nullptr, x);
    const QString sStart = QLocale().toString(QDate(2024, 1, 2), QLocale::ShortFormat);
    const QString sEnd = QLocale().toString(QDate(2024, 2, 3), QLocale::ShortFormat);
    EXPECT_EQ(lineOf(dAll, "LastModified"), QStringLiteral("Last modified: [%1 - %2]").arg(sStart, sEnd));
    // Start and end are equal here, and the line still spells out a range with the date on both
    // sides.
    EXPECT_EQ(lineOf(dAll, "Calendar"), QStringLiteral("Calendar: [%1 - %1]").arg(sStart));
    EXPECT_EQ(lineOf(dAll, "Labels"), QStringLiteral("Labels: /work; /home"));
    EXPECT_EQ(lineOf(dAll, "Scope"), QStringLiteral("Find scope: [Titles, Attachments, AllDBs]"));
    // Labels kept with the search while it does not filter by them are not told.
    x.m_bLabels = false;
    QDlgSaveSearch dUnused(nullptr, nullptr, x);
    EXPECT_EQ(lineOf(dUnused, "Labels"), QStringLiteral("Labels: --"));
}

TEST(QDlgSaveSearchTest, OkFollowsTheName)
{
    dialogs_test::resetSettings();
    QDlgSaveSearch d(nullptr, nullptr, queryOf(QStringLiteral("x")));
    QPushButton* pOk = nullptr;
    // The button is found by its caption. The assertion after the loop ends the test before a null
    // pointer could be used.
    for (auto* p : d.findChildren<QPushButton*>())
        if (p->text() == QLatin1String("OK"))
            pOk = p;
    ASSERT_TRUE(pOk);
    auto* pName = d.findChild<QLineEdit*>(QStringLiteral("Name"));
    EXPECT_TRUE(pOk->isEnabled());
    pName->clear();
    EXPECT_FALSE(pOk->isEnabled());
    // The name is not trimmed before the emptiness check: a cleared field disables OK, a single
    // blank enables it again, and name() returns that blank unchanged.
    pName->setText(QStringLiteral(" "));
    EXPECT_TRUE(pOk->isEnabled());
    pOk->click();
    EXPECT_EQ(d.name(), QStringLiteral(" "));
}

} // namespace
