// Calendar links and reminders: occurrences checked against python-dateutil's rrule (the
// Debian package), due reminders under a fixed clock, and the database operations.
#include "model/DbItem.h"

#include "core/Clock.h"
#include "model/CalendarItems.h"
#include "model/DbTableOps.h"
#include "model/tests/MetaDbFixture.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Python.h"

#include <QProcess>

#include <random>

using model_test::itemPath;

namespace {
// One question put to both sides: does the rule that starts at dStart occur between dFirst and
// dLast, both days included? A null dEnd means the rule has no end.
struct _COccurCase
{
    QDate dStart, dEnd;
    int nRepeat;
    QDate dFirst, dLast;
};

// The reference: an occurrence of the rule (dtstart, until = end) between the two days.
const char kReference[] = R"PY(
import sys, datetime
from dateutil.rrule import rrule, DAILY, WEEKLY, MONTHLY, YEARLY
kinds = {1: DAILY, 2: WEEKLY, 3: MONTHLY, 4: YEARLY}
day = lambda s: datetime.datetime.strptime(s, "%Y-%m-%d")
for line in sys.stdin:
    start, end, repeat, first, last = line.split()
    start, first, last, repeat = day(start), day(first), day(last), int(repeat)
    end = None if end == "-" else day(end)
    if repeat == 0:
        hit = first <= start <= last
    elif repeat in kinds:
        hit = bool(rrule(kinds[repeat], dtstart=start, until=end).between(first, last, inc=True))
    else:
        hit = False
    print(1 if hit else 0)
)PY";

// The reference answers, one per case; empty when the interpreter could not run.
QStringList referenceAnswers(const std::vector<_COccurCase>& vCases)
{
    QByteArray xInput;
    // A null date is written as "-", since the script splits on blanks and an empty field would
    // shift the ones after it.
    auto iso = [](const QDate& d) {
        return d.isValid() ? d.toString(Qt::ISODate).toLatin1() : QByteArray("-");
    };
    for (const _COccurCase& c : vCases)
        xInput += iso(c.dStart) + ' ' + iso(c.dEnd) + ' ' + QByteArray::number(c.nRepeat) + ' ' +
                  iso(c.dFirst) + ' ' + iso(c.dLast) + '\n';
    // The Debian interpreter, where python3-dateutil is installed.
    const QString sPython = QString::fromLatin1(tarnel_test::python3Program());
    QProcess xProc;
    xProc.start(sPython, {QStringLiteral("-c"), QString::fromLatin1(kReference)});
    if (!xProc.waitForStarted(30000))
        return {};
    // All cases go in at once, then the channel is closed. The script reads until its input ends,
    // so without the close it would wait until the timeout.
    xProc.write(xInput);
    xProc.closeWriteChannel();
    // A failed run reports the script's error text and returns an empty list, which the size check
    // in expectMatchesReference then rejects.
    if (!xProc.waitForFinished(120000) || xProc.exitCode() != 0) {
        ADD_FAILURE() << xProc.readAllStandardError().constData();
        return {};
    }
    // Skipping empty parts drops the piece after the last newline, which would otherwise make one
    // answer too many.
    return QString::fromLatin1(xProc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void expectMatchesReference(const std::vector<_COccurCase>& vCases)
{
    const QStringList vWant = referenceAnswers(vCases);
    // The answers are matched to the cases by position, so a differing count would make the
    // lookups below meaningless or out of range.
    ASSERT_EQ(vWant.size(), int(vCases.size()))
        << "python3-dateutil (scripts/install-deps.sh) must be installed";
    for (size_t i = 0; i < vCases.size(); ++i) {
        const _COccurCase& c = vCases[i];
        _CCalendarItem x;
        // The fields are set directly because the constructor would swap or drop dates. This way
        // occursWithin sees the same values as the script, including an end on an entry that does
        // not repeat.
        x.m_dStart = c.dStart;
        x.m_dEnd = c.dEnd;
        x.m_nRepeat = c.nRepeat;
        EXPECT_EQ(x.occursWithin(c.dFirst, c.dLast), vWant.at(int(i)) == QLatin1String("1"))
            << "start " << c.dStart.toString(Qt::ISODate).toStdString() << " end "
            << c.dEnd.toString(Qt::ISODate).toStdString() << " repeat " << c.nRepeat << " period "
            << c.dFirst.toString(Qt::ISODate).toStdString() << ".."
            << c.dLast.toString(Qt::ISODate).toStdString();
    }
}

QDate d(int y, int m, int dd)
{
    return QDate(y, m, dd);
}
} // namespace

TEST(CalendarOccurrence, TheEdgeCasesMatchTheReference)
{
    // Months and years that lack the start's day are skipped, not moved to a nearby day: from 31
    // January the monthly rule hits March but not February or April, and from 29 February the
    // yearly rule hits 2028 but not 2025. Weekly from 3 June falls on the 10th and 17th, so 12 to
    // 18 June is a hit and 11 to 15 June is not. The end day itself still counts, and an unknown
    // repeat such as 7 never occurs.
    expectMatchesReference({
        {d(2024, 1, 31), {}, 3, d(2024, 3, 1), d(2024, 3, 31)},
        {d(2024, 1, 31), {}, 3, d(2024, 2, 1), d(2024, 2, 29)},
        {d(2024, 1, 31), {}, 3, d(2024, 4, 1), d(2024, 4, 30)},
        {d(2024, 2, 29), {}, 4, d(2028, 2, 1), d(2028, 3, 31)},
        {d(2024, 2, 29), {}, 4, d(2025, 2, 1), d(2025, 3, 31)},
        {d(2024, 6, 3), {}, 2, d(2024, 6, 12), d(2024, 6, 18)},
        {d(2024, 6, 3), {}, 2, d(2024, 6, 11), d(2024, 6, 15)},
        {d(2024, 6, 3), {}, 2, d(2024, 5, 1), d(2024, 6, 2)},
        {d(2024, 6, 10), {}, 0, d(2024, 6, 10), d(2024, 6, 10)},
        {d(2024, 6, 10), d(2024, 6, 20), 1, d(2024, 6, 20), d(2024, 7, 1)},
        {d(2024, 6, 10), d(2024, 6, 20), 1, d(2024, 6, 21), d(2024, 7, 1)},
        // An end inside the period: the matching day after the end is no occurrence.
        {d(2024, 6, 3), d(2024, 6, 12), 2, d(2024, 6, 12), d(2024, 6, 18)},
        {d(2024, 1, 15), d(2024, 3, 10), 3, d(2024, 3, 1), d(2024, 3, 31)},
        {d(2020, 7, 4), d(2023, 7, 1), 4, d(2023, 1, 1), d(2023, 12, 31)},
        {d(2024, 6, 3), {}, 7, d(2024, 6, 1), d(2024, 6, 30)},
    });
}

TEST(CalendarOccurrence, ASeededSweepMatchesTheReference)
{
    // The fixed seed repeats the same cases from run to run with one standard library. Another
    // library may map the numbers differently, which does no harm because the expected answers are
    // computed for the cases actually drawn.
    std::mt19937 xGen(20240603);
    auto pick = [&xGen](int nLo, int nHi) { return std::uniform_int_distribution<int>(nLo, nHi)(xGen); };
    std::vector<_COccurCase> vCases;
    const QDate dBase(2020, 1, 1);
    for (int i = 0; i < 600; ++i) {
        _COccurCase c;
        c.dStart = dBase.addDays(pick(0, 3650));
        // Starts on the days where months and years differ most.
        if (pick(0, 3) == 0)
            c.dStart = QDate(c.dStart.year(), c.dStart.month(), 1).addMonths(1).addDays(-pick(1, 3));
        // Gives 2020, 2024 or 2028, all leap years, so 29 February exists. It comes after the
        // month-end choice and may replace it.
        if (pick(0, 5) == 0)
            c.dStart = QDate(2020 + 4 * pick(0, 2), 2, 29);
        // 5 lies outside the known repeats, so the sweep also covers a rule that must never occur.
        c.nRepeat = pick(0, 5);
        // About one case in three gets an end; it is never before the start, though it may fall on
        // the same day.
        c.dEnd = pick(0, 2) == 0 ? c.dStart.addDays(pick(0, 1500)) : QDate();
        // The period may begin up to 400 days before the start, so some periods close before the
        // rule begins.
        c.dFirst = c.dStart.addDays(pick(-400, 2000));
        // Half of the periods are at most 40 days long, short enough to fall between two
        // occurrences; the others run up to 800 days. The last day is never before the first.
        c.dLast = c.dFirst.addDays(pick(0, 1) ? pick(0, 40) : pick(0, 800));
        vCases.push_back(c);
    }
    expectMatchesReference(vCases);
}

TEST(CalendarOccurrence, DueForReminderByTheClock)
{
    // Holds today at 20 June 2024 for as long as the object lives, so the day counts in the table
    // stay true whenever the test runs.
    const _CClock::_CFixed xNow(QDateTime(QDate(2024, 6, 20), QTime(12, 0)));
    struct
    {
        int nRepeat;
        int nDaysAgo; // -1: never dismissed
        bool bDue;
    } const vCases[] = {
        {0, -1, true},  {0, 400, false}, {1, -1, true},  {1, 0, false}, {1, 1, true},
        {2, 7, false},  {2, 8, true},    {3, 28, false}, {3, 29, true}, {4, 365, false},
        {4, 366, true}, {5, -1, false},  {2, -3, false},
    };
    for (const auto& c : vCases) {
        _CCalendarItem x(1, QDate(2024, 1, 1), QDate(), c.nRepeat, 1);
        // -1 leaves the date null, while -3 places the dismissal three days ahead, on 23 June,
        // which must not count as due.
        if (c.nDaysAgo >= 0 || c.nDaysAgo == -3)
            x.m_dLastReminded = QDate(2024, 6, 20).addDays(-c.nDaysAgo);
        // A repeating entry is due again once more than 0, 7, 28 or 365 days have passed for
        // repeats 1 to 4: weekly is quiet at 7 days and due at 8. Repeat 0 is due only until it is
        // dismissed, and the unknown repeat 5 is not due even when never dismissed.
        EXPECT_EQ(x.isDueForReminder(), c.bDue) << c.nRepeat << " " << c.nDaysAgo;
    }
}

namespace {
class Calendar : public model_test::MetaDbTest
{
protected:
    // Fetched from the database at each call, so no test holds a reference to the table across a
    // reopen.
    _CCalendarItems& table() { return *_CDbTableOps::calendar(*m_pDb); }
};
} // namespace

TEST_F(Calendar, LinkingReplacesAndFollowsTheConstructionRule)
{
    const QString sA = makeItem(QStringLiteral("a"), QStringLiteral("A"));
    // An end is passed, but repeat 0 drops it, as the check below shows.
    ASSERT_TRUE(m_pDb->linkWithCalendar(sA, d(2024, 6, 10), d(2024, 6, 20), 0, 0));
    _CCalendarItem x;
    ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(sA, x));
    EXPECT_EQ(x.m_dStart, d(2024, 6, 10));
    EXPECT_FALSE(x.m_dEnd.isValid());
    // Linking the same item again replaces its entry, so the table still holds one. With repeat 1
    // the end is kept this time.
    ASSERT_TRUE(m_pDb->linkWithCalendar(sA, d(2024, 6, 10), d(2024, 6, 20), 1, 1));
    ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(sA, x));
    EXPECT_EQ(x.m_dEnd, d(2024, 6, 20));
    EXPECT_EQ(table().m_vItems.size(), 1);
    EXPECT_TRUE(table().isModified());

    // Captures the log so the refusal of a null start can be checked by its message as well as by
    // its result.
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    EXPECT_FALSE(m_pDb->linkWithCalendar(sA, QDate(), QDate(), 0, 0));
    EXPECT_TRUE(xLog.contains(QStringLiteral("linkWithCalendar:")));
    EXPECT_TRUE(xLog.contains(QStringLiteral("[Failed]")));
    EXPECT_FALSE(m_pDb->linkWithCalendar(itemPath(QStringLiteral("missing")), d(2024, 1, 1), QDate(), 0, 0));
    // The refused call must not have given the missing path an id along the way.
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(itemPath(QStringLiteral("missing"))), -1);

    const QString sB = makeItem(QStringLiteral("b"));
    // False here means there was no entry to remove.
    EXPECT_FALSE(m_pDb->unlinkWithCalendar(sB));
    EXPECT_TRUE(m_pDb->isReminder(sA));
    EXPECT_FALSE(m_pDb->setReminder(sA)); // already on
    EXPECT_FALSE(m_pDb->setReminder(sB)); // no entry
    ASSERT_TRUE(m_pDb->unlinkWithCalendar(sA));
    EXPECT_FALSE(m_pDb->hasCalendarAttr(sA));
    EXPECT_TRUE(table().m_vItems.isEmpty());
}

TEST_F(Calendar, PeriodListingAndReminderLists)
{
    // The items are made in the order a, b, c but linked as c, a, b. The listing can then only
    // match if it is sorted by id and not by the order of linking.
    const QString sA = makeItem(QStringLiteral("a")), sB = makeItem(QStringLiteral("b"));
    const QString sC = makeItem(QStringLiteral("c"));
    ASSERT_TRUE(m_pDb->linkWithCalendar(sC, d(2024, 6, 3), QDate(), 2, 1));
    ASSERT_TRUE(m_pDb->linkWithCalendar(sA, d(2024, 6, 12), QDate(), 0, 0));
    ASSERT_TRUE(m_pDb->linkWithCalendar(sB, d(2024, 1, 31), QDate(), 3, 1));
    QStringList v;
    // The week runs from Monday 10 to Sunday 16 June. c repeats weekly from Monday 3 June and hits
    // the 10th, a falls on the 12th, and b needs a 31st, which June does not have.
    EXPECT_EQ(m_pDb->selectInfoItemsInPeriod(d(2024, 6, 10), d(2024, 6, 16), v), 2);
    EXPECT_EQ(v, (QStringList{sA, sC})); // ascending ids
    // An item that lost its path is handed on as empty text.
    ASSERT_TRUE(m_pDb->itemIds().remove(m_pDb->idOfQsfPathReadonly(sA)));
    v.clear();
    EXPECT_EQ(m_pDb->selectInfoItemsInPeriod(d(2024, 6, 10), d(2024, 6, 16), v), 2);
    EXPECT_TRUE(v.contains(QString()));

    const _CClock::_CFixed xNow(QDateTime(QDate(2024, 6, 20), QTime(9, 0)));
    std::vector<_CCalendarItem> vAll, vReminded;
    // b and c were linked with a reminder and a without one.
    EXPECT_EQ(m_pDb->listAllReminderItems(vAll), 2);
    m_pDb->setReminded(sB);
    // Only b has been dismissed, and its date comes from the fixed clock.
    EXPECT_EQ(m_pDb->selectRemindedEntries(vReminded), 1);
    EXPECT_EQ(vReminded.at(0).m_dLastReminded, d(2024, 6, 20));
}

TEST_F(Calendar, AlarmEntriesWithTheClockFixed)
{
    const QString sOnce = makeItem(QStringLiteral("once")), sDaily = makeItem(QStringLiteral("daily"));
    const QString sWeekly = makeItem(QStringLiteral("weekly")), sGone = makeItem(QStringLiteral("gone"));
    const QString sQuiet = makeItem(QStringLiteral("quiet")), sEnded = makeItem(QStringLiteral("ended"));
    const QDate dToday(2024, 6, 20);
    const _CClock::_CFixed xNow(QDateTime(dToday, QTime(9, 0)));
    ASSERT_TRUE(m_pDb->linkWithCalendar(sOnce, dToday, QDate(), 0, 1));
    // Started a month ago and never dismissed, so it is due. Its reported day is the latest
    // occurrence in reach, not the start.
    ASSERT_TRUE(m_pDb->linkWithCalendar(sDaily, dToday.addMonths(-1), QDate(), 1, 1));
    // The id -1 is only a placeholder; the entry is attached to the item whose path is passed to
    // linkWithCalendar.
    _CCalendarItem xWeekly(-1, d(2024, 5, 1), QDate(), 2, 1); // a Wednesday
    // Eight days is one more than a weekly reminder stays quiet, so this entry is due again.
    xWeekly.m_dLastReminded = dToday.addDays(-8);
    ASSERT_TRUE(m_pDb->linkWithCalendar(sWeekly, xWeekly));
    ASSERT_TRUE(m_pDb->linkWithCalendar(sGone, dToday, QDate(), 0, 1));
    ASSERT_TRUE(m_pDb->linkWithCalendar(sQuiet, dToday, QDate(), 0, 0));
    // Weekly on Mondays, ended on the Sunday before the window's first Monday: no
    // occurrence in the window, so it is not reported.
    ASSERT_TRUE(m_pDb->linkWithCalendar(sEnded, _CCalendarItem(-1, d(2024, 4, 1), d(2024, 5, 26), 2, 1)));
    // Removed only after linking, because a missing path cannot be linked. This leaves an entry
    // whose folder is gone, and it must not be reported.
    ASSERT_TRUE(m_pDb->removeFolder(sGone, false));

    std::vector<_CAlarmEntry> v;
    // The first argument looks 3 days ahead, to 23 June. Of the six entries, once, daily and
    // weekly are reported; gone has no folder, quiet has no reminder, and ended has no occurrence
    // in the window.
    EXPECT_EQ(m_pDb->selectAlarmEntries(3, 30, v), 3);
    // Keyed by path so the checks do not depend on the order of the entries. Looking up a missing
    // path with [] yields a null date and a plain failure.
    std::map<QString, QDate> mDue;
    for (const _CAlarmEntry& x : v) {
        EXPECT_EQ(x.m_sDbPath, m_sPath);
        mDue[x.m_sItemPath] = x.m_dDue;
    }
    EXPECT_EQ(mDue[sOnce], dToday);
    EXPECT_EQ(mDue[sDaily], dToday.addDays(3));
    EXPECT_EQ(mDue[sWeekly], d(2024, 6, 19)); // the latest Wednesday up to 23 June
    EXPECT_EQ(mDue.count(sEnded), 0u);

    // Stamps the dismissal with the clock's day, 20 June. As the entry does not repeat, it must
    // stay quiet from then on.
    m_pDb->setReminded(sOnce);
    // Moves today to 21 June while the first fixed clock still exists, so the check covers the day
    // after the dismissal.
    const _CClock::_CFixed xTomorrow(QDateTime(dToday.addDays(1), QTime(9, 0)));
    v.clear();
    m_pDb->selectAlarmEntries(3, 30, v);
    for (const _CAlarmEntry& x : v)
        EXPECT_NE(x.m_sItemPath, sOnce);
}

TEST_F(Calendar, ReadOnlyRefusesChangesAndDismissals)
{
    const QString sA = makeItem(QStringLiteral("a"));
    // Must come before the reopen, since linking is refused on a read-only database.
    ASSERT_TRUE(m_pDb->linkWithCalendar(sA, d(2024, 6, 10), QDate(), 0, 1));
    reopen(true);
    EXPECT_FALSE(m_pDb->linkWithCalendar(sA, d(2024, 7, 1), QDate(), 0, 1));
    EXPECT_FALSE(m_pDb->unlinkWithCalendar(sA));
    // setReminded returns nothing, so its refusal shows only in the unmodified table and the
    // dismissal date that is still null.
    m_pDb->setReminded(sA);
    EXPECT_FALSE(table().isModified());
    _CCalendarItem x;
    ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(sA, x));
    EXPECT_TRUE(x.m_dLastReminded.isNull());
    EXPECT_FALSE(m_pDb->isReminder(sA)); // its rule: false on a read-only database
    // The entry is still there, so the false from isReminder comes from the read-only state and
    // not from a lost entry.
    EXPECT_TRUE(m_pDb->hasCalendarAttr(sA));
}
