// Calendar table: line normalisation, date text, one entry per item and the repeat texts.
#include "model/CalendarItems.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QVariant>

namespace {

// "id start end repeat reminder lastReminded" of one entry, dates as written.
QString describe(const _CCalendarItem& x)
{
    // Bars make the tabs visible in a failure message. An empty field shows as two bars side by
    // side, so a dropped end date can be told from a shifted column.
    return x.serialize().replace(QLatin1Char('\t'), QLatin1Char('|'));
}

} // namespace

TEST(CalendarItem, LinesNormaliseAsTheyAreRead)
{
    // Each line is read with unserialize and written back with serialize, so one text comparison
    // covers all six fields and both directions.
    struct
    {
        const char* pszLine;
        const char* pszEntry;
    } const vCases[] = {
        {"17\t2024-6-3\t\t2\t1\t2024-6-10", "17|2024-6-3||2|1|2024-6-10"},
        // Repeat 0 drops the end; with a repeat the end stays.
        {"5\t2024-6-3\t2024-6-30\t0\t0\t", "5|2024-6-3||0|0|"},
        {"5\t2024-6-3\t2024-6-30\t2\t0\t", "5|2024-6-3|2024-6-30|2|0|"},
        // A reversed range is swapped; an end equal to the start is dropped.
        {"5\t2024-6-30\t2024-6-3\t1\t0\t", "5|2024-6-3|2024-6-30|1|0|"},
        {"5\t2024-6-3\t2024-6-3\t1\t0\t", "5|2024-6-3||1|0|"},
        // Leading zeros read fine; impossible dates read as null.
        {"5\t2024-02-09\t\t0\t0\t", "5|2024-2-9||0|0|"},
        {"5\t2023-2-29\t\t0\t0\t", "5|||0|0|"},
        {"5\t2024-13-1\t2024-6-0\t3\t0\t2024-x-1", "5|||3|0|"},
        // Missing and bad numbers read as 0; the repeat is kept out of range.
        {"abc\t2024-6-3", "0|2024-6-3||0|0|"},
        {"-4\t2024-6-3\t2024-7-1\t9\tz\t", "0|2024-6-3|2024-7-1|9|0|"},
    };
    // A fresh entry for each line keeps a value left over from the line before from hiding a field
    // that was not read.
    for (const auto& c : vCases) {
        _CCalendarItem x;
        x.unserialize(QString::fromUtf8(c.pszLine));
        EXPECT_EQ(describe(x), QString::fromUtf8(c.pszEntry)) << c.pszLine;
    }
    // Numbers the table never writes read as the string conversions read them.
    for (const char* psz : {"+7", " 12", "12 ", "0012", "123456789", "1234567890", "99999999999", "-3", "",
                            "1e3", "\xd9\xa3"}) {
        // The expected values come from QString's own conversions at run time, so the reader is
        // held to the same answers for signs, blanks, leading zeros and overflow. For
        // "99999999999" both conversions overflow and give 0.
        const QString s = QString::fromUtf8(psz);
        _CCalendarItem x;
        // The same text fills the id, repeat and reminder columns. The id is compared as unsigned
        // and the other two as signed, so "-3" gives id 0 but repeat and reminder -3.
        x.unserialize(s + QStringLiteral("\t2024-6-3\t2024-7-1\t") + s + QLatin1Char('\t') + s);
        EXPECT_EQ(x.m_nItemId, qint64(s.toUInt())) << psz;
        EXPECT_EQ(x.m_nRepeat, s.toInt()) << psz;
        EXPECT_EQ(x.m_nReminder, s.toInt()) << psz;
        _CCalendarItem y;
        // Here the text stands as the month. "0012" gives 3 December; "123456789" is a number but
        // no month, so QDate is null on both sides of the comparison.
        y.unserialize(QStringLiteral("1\t2024-") + s + QStringLiteral("-3"));
        EXPECT_EQ(y.m_dStart, s.toInt() > 0 ? QDate(2024, s.toInt(), 3) : QDate()) << psz;
    }
}

TEST(CalendarItem, ConstructionRuleAndDateText)
{
    // The two dates are passed in reverse, and the constructor swaps them as the reader does. The
    // repeat is 4 because a repeat of 0 would drop the end.
    const _CCalendarItem x(3, QDate(2024, 3, 7), QDate(2024, 3, 1), 4, 1);
    EXPECT_EQ(x.m_dStart, QDate(2024, 3, 1));
    EXPECT_EQ(x.m_dEnd, QDate(2024, 3, 7));
    EXPECT_TRUE(x.m_dLastReminded.isNull());
    EXPECT_EQ(_CCalendarItem::serializeDate(QDate(2024, 3, 7)), QStringLiteral("2024-3-7"));
    EXPECT_EQ(_CCalendarItem::serializeDate(QDate()), QString());

    // The entry travels inside a QVariant under its registered name.
    EXPECT_EQ(QMetaType::type("_CCalendarItem"), qMetaTypeId<_CCalendarItem>());
    const QVariant v = QVariant::fromValue(x);
    EXPECT_EQ(v.value<_CCalendarItem>().m_nItemId, 3);
}

TEST(CalendarItems, OneEntryPerItemSortedByItem)
{
    _CCalendarItems xCal;
    // Set before reading, so the two lines for item 9 end up as one entry. The later line wins,
    // and item 3 sorts ahead of it.
    xCal.m_bOneEntryPerItem = true;
    xCal.unserialize(QStringLiteral("9\t2024-1-1\t\t0\t0\t\r\n"
                                    "3\t2024-2-2\t\t0\t0\t\r\n"
                                    "  \r\n"
                                    "9\t2024-5-5\t\t0\t1\t"));
    // An ASSERT, because the at() calls further down need the entries to exist.
    ASSERT_EQ(xCal.m_vItems.size(), 2);
    EXPECT_EQ(xCal.serialize(), QStringLiteral("3\t2024-2-2\t\t0\t0\t\r\n9\t2024-5-5\t\t0\t1\t"));
    EXPECT_FALSE(xCal.isModified()); // the reader leaves the flag alone

    // Insert overwrites the item's entry and says so.
    EXPECT_FALSE(xCal.insert(_CCalendarItem(3, QDate(2024, 4, 4), QDate(), 0, 0)));
    // Item 1 is new, so insert returns true and the entry sorts to the front. Item 3 moves to
    // index 1, carrying the start its overwrite gave it.
    EXPECT_TRUE(xCal.insert(_CCalendarItem(1, QDate(2024, 4, 4), QDate(), 0, 0)));
    EXPECT_EQ(xCal.m_vItems.at(0).m_nItemId, 1);
    EXPECT_EQ(xCal.m_vItems.at(1).m_dStart, QDate(2024, 4, 4));

    // The result is the number of entries taken out, so a second call for the same item gives 0.
    EXPECT_EQ(xCal.removeItemRefs(3), 1);
    EXPECT_TRUE(xCal.isModified());
    EXPECT_EQ(xCal.removeItemRefs(3), 0);
    // The two calls may run in either order; each removes one entry, so the sum is 2 and the table
    // ends up empty.
    EXPECT_EQ(xCal.remove(1) + xCal.remove(9), 2);
    EXPECT_EQ(xCal.serialize(), QString());
}

TEST(CalendarItems, WithoutOneEntryPerItemNewEntriesGoFirst)
{
    // With the flag left at its default, insert neither merges nor sorts. After the three calls
    // the starts run 3, 2, 1 January, which puts 2 January at index 1.
    _CCalendarItems xCal;
    EXPECT_TRUE(xCal.insert(_CCalendarItem(2, QDate(2024, 1, 1), QDate(), 0, 0)));
    EXPECT_TRUE(xCal.insert(_CCalendarItem(2, QDate(2024, 1, 2), QDate(), 0, 0)));
    EXPECT_TRUE(xCal.insert(_CCalendarItem(1, QDate(2024, 1, 3), QDate(), 0, 0)));
    ASSERT_EQ(xCal.m_vItems.size(), 3);
    EXPECT_EQ(xCal.m_vItems.at(1).m_dStart, QDate(2024, 1, 2));
    // Both entries of item 2 go in one call.
    EXPECT_EQ(xCal.remove(2), 2);
}

TEST(CalendarItems, LfOnlyFileIsOneLine)
{
    _CCalendarItems xCal;
    xCal.m_bOneEntryPerItem = true;
    // Only CR LF parts lines. The bare LF therefore stays inside the sixth field of item 4, and
    // the rest of item 5 trails behind as surplus fields, so no second entry appears.
    xCal.unserialize(QStringLiteral("4\t2024-1-1\t\t0\t0\t\n5\t2024-1-2\t\t0\t0\t"));
    ASSERT_EQ(xCal.m_vItems.size(), 1);
    EXPECT_EQ(xCal.m_vItems.at(0).m_nItemId, 4);
}

TEST(CalendarItem, RepeatAndDisplayTexts)
{
    struct
    {
        int nRepeat;
        const char* pszText;
    } const vCases[] = {{0, ""},       {1, "Daily"}, {2, "Weekly"}, {3, "Monthly"},
                        {4, "Yearly"}, {5, ""},      {-1, ""}};
    // Values outside 1 to 4 give empty text, not an error.
    for (const auto& c : vCases)
        EXPECT_EQ(_CCalendarItem::textOfRepeat(c.nRepeat), QString::fromUtf8(c.pszText)) << c.nRepeat;

    // The expected dates are formatted with the same default locale, so the test holds whatever
    // the machine's settings are.
    const QLocale xLoc;
    const QDate d1(2024, 6, 3), d2(2024, 6, 30);
    const QString s1 = xLoc.toString(d1, QLocale::ShortFormat);
    const QString s2 = xLoc.toString(d2, QLocale::ShortFormat);
    EXPECT_EQ(_CCalendarItem(1, d1, QDate(), 0, 0).displayText(), s1);
    // The end equals the start and is dropped, so no range is shown.
    EXPECT_EQ(_CCalendarItem(1, d1, d1, 2, 0).displayText(), s1 + QStringLiteral(" Weekly"));
    EXPECT_EQ(_CCalendarItem(1, d1, d2, 1, 1).displayText(),
              s1 + QStringLiteral(" - ") + s2 + QStringLiteral(" Daily *"));
    // Without a start there is nothing to show, even though a repeat and a reminder are set.
    EXPECT_EQ(_CCalendarItem(1, QDate(), QDate(), 4, 1).displayText(), QString());

    const _CCalendarItem xTrip(1, d1, QDate(), 4, 1);
    const QString sDate = QLatin1Char('[') + s1 + QStringLiteral(" Yearly *]");
    // Mode 2 puts the bracketed date after the title and mode 1 before it. Any other mode tried
    // here, or a null entry, returns the title unchanged.
    EXPECT_EQ(_CCalendarItem::titleWithDate(QStringLiteral("Trip"), &xTrip, 2),
              QStringLiteral("Trip ") + sDate);
    EXPECT_EQ(_CCalendarItem::titleWithDate(QStringLiteral("Trip"), &xTrip, 1),
              sDate + QStringLiteral(" Trip"));
    EXPECT_EQ(_CCalendarItem::titleWithDate(QStringLiteral("Trip"), &xTrip, 0), QStringLiteral("Trip"));
    EXPECT_EQ(_CCalendarItem::titleWithDate(QStringLiteral("Trip"), &xTrip, 3), QStringLiteral("Trip"));
    EXPECT_EQ(_CCalendarItem::titleWithDate(QStringLiteral("Trip"), nullptr, 2), QStringLiteral("Trip"));
}
