// The advanced search form offscreen: defaults and reset, the query it builds, Return
// versus Shift+Return, a slash-form phrase switching the match type, the 22 named periods
// on fixed dates, the label field, and the label browser answered through the UI responder.
#include "search/QAdvSearchForm.h"

#include "SearchFixture.h"
#include "core/Clock.h"
#include "model/MainWndDb.h"
#include "panes/QDbLabelView.h"
#include "settings/AppSettings.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace search_test;

// The date edits of a new form start at this day, so the tests do not depend on the real date.
const QDateTime c_tNow(QDate(2024, 3, 1), QTime(10, 30));

// Finds a control by type and object name, which makes the names in the form part of what these
// tests rely on: a renamed control is reported here by its old name.
template <typename T> T* child(QAdvSearchForm& f, const char* pszName)
{
    T* p = f.findChild<T*>(QLatin1String(pszName));
    EXPECT_NE(p, nullptr) << pszName;
    return p;
}

bool checked(QAdvSearchForm& f, const char* pszName)
{
    // The search also accepts derived classes, so asking for the common button base serves check
    // boxes and radio buttons alike.
    return child<QAbstractButton>(f, pszName)->isChecked();
}

bool enabled(QAdvSearchForm& f, const char* pszName)
{
    return child<QWidget>(f, pszName)->isEnabled();
}

// The settings are global and some tests change them, so they are reset on both sides of each
// test; otherwise a switched option would leak into the next one.
class QAdvSearchFormTest : public ::testing::Test
{
protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }
    // As a member, the fixed clock is in place before SetUp and lasts until the fixture object is
    // destroyed, so it covers forms built anywhere in a test.
    _CClock::_CFixed m_xClock{c_tNow};
};

TEST_F(QAdvSearchFormTest, DefaultsAndReset)
{
    QAdvSearchForm f;
    EXPECT_TRUE(child<QLineEdit>(f, "Phrase")->text().isEmpty());
    for (const char* psz : {"Titles", "Notes", "Attachments", "Indexes", "LabelAny"})
        EXPECT_TRUE(checked(f, psz)) << psz;
    for (const char* psz : {"CurBranch", "AllDbs", "WithinResults", "PartialWords", "RegExp", "Labels",
                            "LabelAll", "SubLabels", "LastModified", "Calendar"})
        EXPECT_FALSE(checked(f, psz)) << psz;
    // LabelAny is checked and disabled at the same time: the choice is kept while the label filter
    // is off.
    for (const char* psz : {"LabelAll", "LabelAny", "SubLabels", "EditLabels", "ModifiedStart", "ModifiedEnd",
                            "CalendarStart", "CalendarEnd"})
        EXPECT_FALSE(enabled(f, psz)) << psz;
    // These stay usable while their filters are off, because picking labels or a period through
    // them switches the filter on.
    for (const char* psz : {"BrowseLabels", "ModifiedPeriod", "CalendarPeriod"})
        EXPECT_TRUE(enabled(f, psz)) << psz;
    for (const char* psz : {"ModifiedStart", "ModifiedEnd", "CalendarStart", "CalendarEnd"})
        EXPECT_EQ(child<QDateEdit>(f, psz)->date(), c_tNow.date()) << psz;
    EXPECT_EQ(child<QLabel>(f, "Title")->text(), QStringLiteral("Advanced search form"));

    // The switches enable their controls.
    child<QCheckBox>(f, "Labels")->setChecked(true);
    child<QCheckBox>(f, "LastModified")->setChecked(true);
    EXPECT_TRUE(enabled(f, "EditLabels"));
    EXPECT_TRUE(enabled(f, "ModifiedEnd"));
    // The two date ranges are switched separately, so turning on the last-modified range must
    // leave the calendar fields disabled.
    EXPECT_FALSE(enabled(f, "CalendarEnd"));

    // Moves both radio groups away from their defaults, which also unchecks Indexes and LabelAny,
    // so that the checks after Reset have something to prove.
    child<QRadioButton>(f, "RegExp")->setChecked(true);
    child<QRadioButton>(f, "LabelAll")->setChecked(true);
    child<QAbstractButton>(f, "Reset")->click();
    EXPECT_TRUE(checked(f, "Indexes"));
    EXPECT_TRUE(checked(f, "LabelAny"));
    EXPECT_FALSE(checked(f, "Labels"));
    // Reset has to bring back the enabled state too, not only the check marks.
    EXPECT_FALSE(enabled(f, "EditLabels"));
}

TEST_F(QAdvSearchFormTest, QueryRoundTrip)
{
    _CQueryItem q(QStringLiteral("alpha beta"));
    q.m_bScopeAttachments = false;
    q.m_bRangeCurBranch = q.m_bRangeWithinResults = true;
    q.m_bMatchPartialWords = true;
    q.m_bLabels = true;
    q.m_vLabels = QStringList{QStringLiteral("Work/Plans"), QStringLiteral("Home")};
    q.m_bLabelsInclSub = true;
    q.m_nLabelsLogicOpr = 0;
    q.m_bCalendar = true;
    // Midnight, because the form edits dates without a time; any other time of day would be lost
    // on the way through the form. The end is likewise the start of its last day.
    q.m_tCalendarStart = QDateTime(QDate(2024, 2, 1), QTime(0, 0)).toSecsSinceEpoch();
    q.m_tCalendarEnd = QDateTime(QDate(2024, 2, 29), QTime(0, 0)).toSecsSinceEpoch();
    q.m_tLastModifiedStart = q.m_tLastModifiedEnd = 0; // what the form gives for a range that is off

    QAdvSearchForm f;
    f.fillSearchFormWith(q);
    EXPECT_EQ(child<QLineEdit>(f, "EditLabels")->text(), QStringLiteral("Work/Plans; Home"));
    _CQueryItem r;
    f.retrieveQueryItem(r);
    // The equality covers the whole trip: query into controls, controls into a query that began
    // with defaults.
    EXPECT_TRUE(r == q) << r.toString().toStdString() << " / " << q.toString().toStdString();
    EXPECT_TRUE(r.m_bRangeWithinResults);
    EXPECT_FALSE(r.m_bLastModified);

    // Label logic 2 leaves the All/Any choice; retrieving gives 0 or 1.
    q.m_nLabelsLogicOpr = 2;
    // The form is reused on purpose: it still shows All from the fill with logic 0, and a new form
    // would show Any. Since 2 has no control of its own, the query read back says 0.
    f.fillSearchFormWith(q);
    EXPECT_TRUE(checked(f, "LabelAll"));
    f.retrieveQueryItem(r);
    EXPECT_EQ(r.m_nLabelsLogicOpr, 0);

    // The label field splits at runs of "," and ";" with the blanks around them.
    child<QLineEdit>(f, "EditLabels")->setText(QStringLiteral(" a ;; b,c , ;d;"));
    // The blank before a stays because no separator is next to it. The run " ;; " counts as one
    // separator, as does " , ;", and the last semicolon adds no empty label.
    EXPECT_EQ(f.getLabels(), (QStringList{QStringLiteral(" a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("d")}));
    f.setLabels(QStringList{QStringLiteral("x"), QStringLiteral("y/z")});
    // The labels are joined with a semicolon and a blank, a form that getLabels splits again.
    EXPECT_EQ(child<QLineEdit>(f, "EditLabels")->text(), QStringLiteral("x; y/z"));
}

TEST_F(QAdvSearchFormTest, SlashFormPhraseSelectsRegExp)
{
    QAdvSearchForm f;
    child<QLineEdit>(f, "Phrase")->setText(QStringLiteral("/gam+a/i"));
    EXPECT_TRUE(checked(f, "Indexes")); // nothing reacts to typing
    // Toggling a check box is what makes the form look at the phrase again; AllDbs itself has
    // nothing to do with the match type.
    child<QCheckBox>(f, "AllDbs")->setChecked(true);
    EXPECT_TRUE(checked(f, "RegExp"));
    _CQueryItem r;
    f.retrieveQueryItem(r);
    // The slashes and the flag are not part of the phrase handed on; the flag i turns match case
    // off.
    EXPECT_EQ(r.findPhrase(false), QStringLiteral("gam+a"));
    EXPECT_FALSE(r.m_bMatchCase);

    g_xOpt.m_bQueryAutoDetectRegExp = false; // read live
    // A second form is needed, since the first already stands on RegExp and could not show that
    // the switch was left out.
    QAdvSearchForm f2;
    child<QLineEdit>(f2, "Phrase")->setText(QStringLiteral("/gam+a/i"));
    child<QCheckBox>(f2, "AllDbs")->setChecked(true);
    EXPECT_TRUE(checked(f2, "Indexes"));
}

TEST_F(QAdvSearchFormTest, ReturnStartsASearchShiftReturnDoesNot)
{
    QAdvSearchForm f;
    // Shown from the start, so that Close has a visible form to hide at the end.
    f.show();
    QSignalSpy xSearch(&f, &QAdvSearchForm::advancedSearch);
    QSignalSpy xSave(&f, &QAdvSearchForm::saveSearch);
    QLineEdit* pPhrase = child<QLineEdit>(f, "Phrase");
    QTest::keyClicks(pPhrase, QStringLiteral("alpha"));
    QTest::keyClick(pPhrase, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(xSearch.count(), 0);
    QTest::keyClick(pPhrase, Qt::Key_Return);
    // An assertion that ends the test, because the next line reads the first recorded signal.
    ASSERT_EQ(xSearch.count(), 1);
    EXPECT_EQ(xSearch.at(0).at(0).value<_CQueryItem>().findPhrase(false), QStringLiteral("alpha"));
    QTest::keyClick(pPhrase, Qt::Key_Enter, Qt::KeypadModifier); // the keypad flag counts as a modifier
    EXPECT_EQ(xSearch.count(), 1);
    child<QAbstractButton>(f, "Search")->click();
    child<QAbstractButton>(f, "Start")->click();
    // One search from plain Return and one from each of the two buttons; the Shift and keypad
    // presses added none.
    EXPECT_EQ(xSearch.count(), 3);
    child<QAbstractButton>(f, "Save")->click();
    EXPECT_EQ(xSave.count(), 1);

    // Created only now, so that the signal of showing the form is not counted and the one entry
    // belongs to Close.
    QSignalSpy xVisible(&f, &QAdvSearchForm::visibilityChanged);
    child<QAbstractButton>(f, "Close")->click();
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(xVisible.count(), 1);
    EXPECT_FALSE(xVisible.at(0).at(0).toBool());
}

// One day under one choice of the first weekday, with the expected ends of the first eight
// periods, both days included. In order they are today, yesterday, this week, last week, this
// month, last month, this year and last year; the current week, month and year end today.
struct PeriodCase
{
    QDate dToday;
    // Changes only periods 2 and 3. On Sunday 3 March 2024 this week is that single day when weeks
    // start on Sunday, but runs from 26 February when they start on Monday.
    bool bSundayFirst;
    QDate vStart[8], vEnd[8]; // periods 0 ... 7
};

TEST_F(QAdvSearchFormTest, NamedPeriodsOnFixedDates)
{
    // Lengths in days of the periods from 8 on. The 14 entries follow the eight above and give
    // numbers 8 to 21, so their order must match the menu.
    const int vRecent[] = {7, 14, 21, 30, 60, 90, 100, 120, 150, 180, 200, 250, 300, 365};
    auto d = [](int y, int m, int dd) { return QDate(y, m, dd); };
    const PeriodCase vCases[] = {
        // 1 January 2024, a Monday.
        {d(2024, 1, 1),
         true,
         {d(2024, 1, 1), d(2023, 12, 31), d(2023, 12, 31), d(2023, 12, 24), d(2024, 1, 1), d(2023, 12, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 1, 1), d(2023, 12, 31), d(2024, 1, 1), d(2023, 12, 30), d(2024, 1, 1), d(2023, 12, 31),
          d(2024, 1, 1), d(2023, 12, 31)}},
        {d(2024, 1, 1),
         false,
         {d(2024, 1, 1), d(2023, 12, 31), d(2024, 1, 1), d(2023, 12, 25), d(2024, 1, 1), d(2023, 12, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 1, 1), d(2023, 12, 31), d(2024, 1, 1), d(2023, 12, 31), d(2024, 1, 1), d(2023, 12, 31),
          d(2024, 1, 1), d(2023, 12, 31)}},
        // 1 March of a leap year, a Friday.
        {d(2024, 3, 1),
         true,
         {d(2024, 3, 1), d(2024, 2, 29), d(2024, 2, 25), d(2024, 2, 18), d(2024, 3, 1), d(2024, 2, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 3, 1), d(2024, 2, 29), d(2024, 3, 1), d(2024, 2, 24), d(2024, 3, 1), d(2024, 2, 29),
          d(2024, 3, 1), d(2023, 12, 31)}},
        {d(2024, 3, 1),
         false,
         {d(2024, 3, 1), d(2024, 2, 29), d(2024, 2, 26), d(2024, 2, 19), d(2024, 3, 1), d(2024, 2, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 3, 1), d(2024, 2, 29), d(2024, 3, 1), d(2024, 2, 25), d(2024, 3, 1), d(2024, 2, 29),
          d(2024, 3, 1), d(2023, 12, 31)}},
        // A Sunday.
        {d(2024, 3, 3),
         true,
         {d(2024, 3, 3), d(2024, 3, 2), d(2024, 3, 3), d(2024, 2, 25), d(2024, 3, 1), d(2024, 2, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 3, 3), d(2024, 3, 2), d(2024, 3, 3), d(2024, 3, 2), d(2024, 3, 3), d(2024, 2, 29),
          d(2024, 3, 3), d(2023, 12, 31)}},
        {d(2024, 3, 3),
         false,
         {d(2024, 3, 3), d(2024, 3, 2), d(2024, 2, 26), d(2024, 2, 19), d(2024, 3, 1), d(2024, 2, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 3, 3), d(2024, 3, 2), d(2024, 3, 3), d(2024, 2, 25), d(2024, 3, 3), d(2024, 2, 29),
          d(2024, 3, 3), d(2023, 12, 31)}},
        // A Monday.
        {d(2024, 3, 4),
         true,
         {d(2024, 3, 4), d(2024, 3, 3), d(2024, 3, 3), d(2024, 2, 25), d(2024, 3, 1), d(2024, 2, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 3, 4), d(2024, 3, 3), d(2024, 3, 4), d(2024, 3, 2), d(2024, 3, 4), d(2024, 2, 29),
          d(2024, 3, 4), d(2023, 12, 31)}},
        {d(2024, 3, 4),
         false,
         {d(2024, 3, 4), d(2024, 3, 3), d(2024, 3, 4), d(2024, 2, 26), d(2024, 3, 1), d(2024, 2, 1),
          d(2024, 1, 1), d(2023, 1, 1)},
         {d(2024, 3, 4), d(2024, 3, 3), d(2024, 3, 4), d(2024, 3, 3), d(2024, 3, 4), d(2024, 2, 29),
          d(2024, 3, 4), d(2023, 12, 31)}},
    };
    for (const PeriodCase& c : vCases) {
        // One minute before midnight, to show that a period depends on the date and not on the
        // hour.
        _CClock::setFixedNow(QDateTime(c.dToday, QTime(23, 59)));
        g_xOpt.m_bNavCalendarSundayFirst = c.bSundayFirst;
        QAdvSearchForm f;
        const QList<QAction*> vActions = f.modifiedPeriodMenu()->actions();
        // The loop below indexes the actions by period number, so a wrong count has to end the
        // test here.
        ASSERT_EQ(vActions.size(), QAdvSearchForm::s_nNamedPeriods);
        ASSERT_EQ(f.calendarPeriodMenu()->actions().size(), QAdvSearchForm::s_nNamedPeriods);
        for (int i = 0; i < QAdvSearchForm::s_nNamedPeriods; ++i) {
            // Cleared before every trigger; otherwise the check mark set by the previous period
            // would satisfy the check at the end of the loop.
            child<QCheckBox>(f, "LastModified")->setChecked(false);
            vActions.at(i)->trigger();
            // Today is one of the counted days, hence 1 minus the length: 7 days ending on 1 March
            // 2024 start six days earlier, on 24 February.
            const QDate dStart = i < 8 ? c.vStart[i] : c.dToday.addDays(1 - vRecent[i - 8]);
            const QDate dEnd = i < 8 ? c.vEnd[i] : c.dToday;
            const std::string sWhat = c.dToday.toString(Qt::ISODate).toStdString() +
                                      (c.bSundayFirst ? " Sun " : " Mon ") + std::to_string(i);
            EXPECT_EQ(child<QDateEdit>(f, "ModifiedStart")->date(), dStart) << sWhat;
            EXPECT_EQ(child<QDateEdit>(f, "ModifiedEnd")->date(), dEnd) << sWhat;
            EXPECT_TRUE(checked(f, "LastModified")) << sWhat;
        }
        // The calendar menu fills the calendar range.
        f.calendarPeriodMenu()->actions().at(8)->trigger();
        // Entry 8 is the 7-day period, so it starts six days before today.
        EXPECT_EQ(child<QDateEdit>(f, "CalendarStart")->date(), c.dToday.addDays(-6));
        EXPECT_TRUE(checked(f, "Calendar"));
    }
    EXPECT_EQ(QAdvSearchForm(nullptr).modifiedPeriodMenu()->actions().at(7)->text(),
              QStringLiteral("Last year"));

    // An entry without a period number changes nothing.
    QAdvSearchForm f;
    QAction xOther(QStringLiteral("x"), nullptr);
    // One past the last period number, 21.
    xOther.setData(22);
    // Set to recognisable dates first, so that a refused action can be seen to leave the caller's
    // value alone.
    QDate dStart(2000, 1, 1), dEnd(2000, 1, 2);
    EXPECT_FALSE(f.getNamedDatePeriodFromAction(&xOther, dStart, dEnd));
    EXPECT_EQ(dStart, QDate(2000, 1, 1));
}

using QAdvSearchFormDbTest = SearchDbTest;

// Checks or unchecks a row of the label browser's tree, as a click on its box does.
void markLabel(QDialog* pDlg, const char* pszPath, Qt::CheckState nState)
{
    QDbLabelView* pTree = pDlg->findChild<QDbLabelView*>();
    // A fatal assertion leaves only this helper, not the calling test, and it requires the helper
    // to return void.
    ASSERT_NE(pTree, nullptr);
    QTreeWidgetItem* pRow = pTree->exactItemOf(QString::fromLatin1(pszPath));
    ASSERT_NE(pRow, nullptr) << pszPath;
    pRow->setCheckState(0, nState);
}

TEST_F(QAdvSearchFormDbTest, LabelBrowserThroughTheResponder)
{
    QAdvSearchForm f;
    _CUiResponder::_CScope xUi;
    child<QAbstractButton>(f, "BrowseLabels")->click(); // no current database: no dialog
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    _CDbItem* pDb = m_pDb.get();
    // The provider hands out the fixture's database whatever number it is asked for. It keeps a
    // plain pointer, so it is taken out again at the end of the test, before the fixture lets the
    // database go.
    _CMainWndDb::install([pDb](int) { return pDb; });
    // A non-empty value makes both halves visible: the form blanks it while the dialog is open and
    // puts it back afterwards.
    g_xOpt.m_xNavLabel.m_sBackgroundImgFn = QStringLiteral("wall.png");
    QString sDuring;
    // The answer is queued before the click that opens the dialog. Its function runs while the
    // dialog is open, the only moment at which the temporary setting can be read.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([&sDuring](QDialog* pDlg) {
        sDuring = g_xOpt.m_xNavLabel.m_sBackgroundImgFn;
        markLabel(pDlg, "Home", Qt::Checked);
        // Work is checked to begin with because the field names it; removing it and adding Home
        // must leave just Home in the field.
        markLabel(pDlg, "Work", Qt::Unchecked);
        pDlg->accept();
    }));
    child<QLineEdit>(f, "EditLabels")->setText(QStringLiteral("Work"));
    child<QAbstractButton>(f, "BrowseLabels")->click();
    // Still one, as the click without a database opened nothing.
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).sTitle, QStringLiteral("Select labels for the query ..."));
    EXPECT_TRUE(sDuring.isEmpty()); // plain label-tree attributes while it is open
    EXPECT_EQ(g_xOpt.m_xNavLabel.m_sBackgroundImgFn, QStringLiteral("wall.png"));
    EXPECT_EQ(child<QLineEdit>(f, "EditLabels")->text(), QStringLiteral("Home"));
    // Accepting with a label checked switches the filter on, though nobody touched its check box.
    EXPECT_TRUE(checked(f, "Labels"));

    // Accepted with nothing checked: the field empties and the filter goes off; Cancel
    // changes nothing.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        markLabel(pDlg, "Home", Qt::Unchecked);
        pDlg->accept();
    }));
    child<QAbstractButton>(f, "BrowseLabels")->click();
    EXPECT_TRUE(child<QLineEdit>(f, "EditLabels")->text().isEmpty());
    EXPECT_FALSE(checked(f, "Labels"));
    child<QLineEdit>(f, "EditLabels")->setText(QStringLiteral("Home"));
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    child<QAbstractButton>(f, "BrowseLabels")->click();
    EXPECT_EQ(child<QLineEdit>(f, "EditLabels")->text(), QStringLiteral("Home"));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    _CMainWndDb::install(nullptr);
}

} // namespace
