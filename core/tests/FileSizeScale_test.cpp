// Size and date display texts. The size table's expected texts were produced with
// Python's "%.*f" formatting; both agree on every band edge.
#include "core/Clock.h"
#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Compares the display texts for sizes, grouped numbers and dates with fixed expectations. The
// size texts depend on a unit word that is shared by the process, and the date texts depend on the
// default locale and the program's clock. Tests that change the unit word or the locale set it
// back before they end, since the tests after them rely on the usual values.
struct SizeCase
{
    qint64 nSize;
    const char* pszText;
};

TEST(FileSizeScale, BandsAgreeWithPythonFormatting)
{
    // The unit is chosen from the byte count before rounding, so 1048575 stays in KiB and shows as
    // 1024.0. KiB and MiB get one decimal, GiB and TiB two, PiB and EiB three. Rounding turns at
    // the half: 1075 / 1024 = 1.0498 gives 1.0, while 1076 / 1024 = 1.0508 gives 1.1.
    const SizeCase vCases[] = {
        {1LL, "1 Bytes"},
        {1023LL, "1023 Bytes"},
        {1024LL, "1.0 KiB"},
        {1075LL, "1.0 KiB"},
        {1076LL, "1.1 KiB"},
        {1536LL, "1.5 KiB"},
        {1048575LL, "1024.0 KiB"},
        {1048576LL, "1.0 MiB"},
        {1073741823LL, "1024.0 MiB"},
        {1073741824LL, "1.00 GiB"},
        {1079110533LL, "1.00 GiB"},
        {1099511627775LL, "1024.00 GiB"},
        {1099511627776LL, "1.00 TiB"},
        {1125899906842623LL, "1024.00 TiB"},
        {1125899906842624LL, "1.000 PiB"},
        {1152921504606846975LL, "1024.000 PiB"},
        {1152921504606846976LL, "1.000 EiB"},
        {9223372036854775807LL, "8.000 EiB"},
        {10291LL, "10.0 KiB"},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(_CFileSizeScale(c.nSize, QStringLiteral("-"), true)._format(),
                  QString::fromLatin1(c.pszText))
            << c.nSize;
}

TEST(FileSizeScale, EmptyTextSpaceFlagAndUnitText)
{
    // Zero and negative sizes give the caller's text unchanged, without a unit.
    EXPECT_EQ(_CFileSizeScale(0, QStringLiteral("--"), true)._format(), QStringLiteral("--"));
    EXPECT_EQ(_CFileSizeScale(-7, QString(), false)._format(), QString());
    EXPECT_EQ(_CFileSizeScale(1536, QString(), false)._format(), QStringLiteral("1.5KiB"));
    EXPECT_EQ(_CFileSizeScale(5, QString(), false)._format(), QStringLiteral("5Bytes"));
    _CFileSizeScale::setBytesUnitText(QStringLiteral("Octets"));
    EXPECT_EQ(_CFileSizeScale(5)._format(), QStringLiteral("5 Octets"));
    _CFileSizeScale::setBytesUnitText(QStringLiteral("Bytes"));
}

TEST(FileSizeScale, DecimalPointIgnoresLocale)
{
    // A German locale writes a decimal comma, so "1.5" shows that the default locale is not used.
    // The check below is an EXPECT, so the locale is reset even when it fails.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(_CFileSizeScale(1536)._format(), QStringLiteral("1.5 KiB"));
    QLocale::setDefault(QLocale::c());
}

// Unlike the size text, zero is shown as a number here; only the negative value gives the
// replacement text.
TEST(FileSizeScale, ThousandthsTable)
{
    const struct
    {
        qint64 n;
        const char* psz;
    } vCases[] = {{0, "0"},
                  {999, "999"},
                  {1000, "1,000"},
                  {1234567, "1,234,567"},
                  {100000, "100,000"},
                  {9223372036854775807LL, "9,223,372,036,854,775,807"},
                  {-5, "--"}};
    for (const auto& c : vCases)
        EXPECT_EQ(_CFileSizeScale::thousandths(c.n, QStringLiteral("--")), QString::fromLatin1(c.psz)) << c.n;
}

TEST(DateTimeSmart, TodayShowsTimeOtherDaysTheShortDate)
{
    const QDate xToday = QDate::currentDate();
    EXPECT_EQ(_CDateTimeSmart(QDateTime(xToday, QTime(9, 5))).smartString(), QStringLiteral("09:05"));
    // Seconds are cut off and not rounded, so 23:59:59 does not become 00:00.
    EXPECT_EQ(_CDateTimeSmart(QDateTime(xToday, QTime(23, 59, 59))).smartString(), QStringLiteral("23:59"));
    const QDate xYesterday = xToday.addDays(-1);
    EXPECT_EQ(_CDateTimeSmart(QDateTime(xYesterday, QTime(9, 5))).smartString(),
              QLocale().toString(xYesterday, QLocale::ShortFormat));
    EXPECT_TRUE(_CDateTimeSmart(QDateTime()).smartString().isEmpty());
    // "Today" is the program clock's.
    _CClock::_CFixed xClock(QDateTime(QDate(2020, 2, 3), QTime(8, 0)));
    EXPECT_EQ(_CDateTimeSmart(QDateTime(QDate(2020, 2, 3), QTime(9, 5))).smartString(),
              QStringLiteral("09:05"));
    // With the clock fixed in 2020, the real current day is just another day and gets its date.
    EXPECT_EQ(_CDateTimeSmart(QDateTime(xToday, QTime(9, 5))).smartString(),
              QLocale().toString(xToday, QLocale::ShortFormat));
}

} // namespace
