// Shortening of long texts with the full length appended.
#include "core/StrUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(StrUtilsTest, Ellipsis)
{
    const QString s250(250, QLatin1Char('x'));
    // The suffix gives the full length, not the number of characters removed.
    const QString sCut = QString(100, QLatin1Char('x')) + QStringLiteral("...(250)");
    EXPECT_EQ(_CStrUtils::ellipsis(s250, 100), sCut);
    // A maximum of zero or below falls back to 100, so these two calls expect the same cut as the
    // call above.
    EXPECT_EQ(_CStrUtils::ellipsis(s250, 0), sCut);
    EXPECT_EQ(_CStrUtils::ellipsis(s250, -5), sCut);
    const QString s100(100, QLatin1Char('y'));
    EXPECT_EQ(_CStrUtils::ellipsis(s100, 100), s100);
    EXPECT_EQ(_CStrUtils::ellipsis(QStringLiteral("abcde"), 3), QStringLiteral("abc...(5)"));
    EXPECT_EQ(_CStrUtils::ellipsis(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));
    // A line break counts as one character like the others: two of the five stay.
    EXPECT_EQ(_CStrUtils::ellipsis(QStringLiteral("a\nb\nc"), 2), QStringLiteral("a\n...(5)"));
    EXPECT_EQ(_CStrUtils::ellipsis(QString(), 3), QString());
}

TEST(StrUtilsTest, EllipsisCountsCodePointsAndReportsCodeUnits)
{
    const QString sFace = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString sText = sFace + sFace + QStringLiteral("ab");  // 4 characters, 6 units
    // The limit counts characters, the suffix UTF-16 units: two faces fill a limit of 2, yet the
    // text is reported as 6 long.
    EXPECT_EQ(_CStrUtils::ellipsis(sText, 2), sFace + sFace + QStringLiteral("...(6)"));
    // Six units are still only four characters, so nothing is cut.
    EXPECT_EQ(_CStrUtils::ellipsis(sText, 4), sText);
    EXPECT_EQ(_CStrUtils::ellipsis(sFace + sFace, 1), sFace + QStringLiteral("...(4)"));
}

TEST(StrUtilsTest, EllipsisWithLargeMaximum)
{
    const QString sLong(200000, QLatin1Char('z'));
    EXPECT_EQ(_CStrUtils::ellipsis(sLong, 150000),
              QString(150000, QLatin1Char('z')) + QStringLiteral("...(200000)"));
}

} // namespace
