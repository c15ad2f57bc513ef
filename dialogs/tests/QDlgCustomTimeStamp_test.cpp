// Custom time-stamp dialog with the clock seam: the joined stamp, empty date or time
// entries, the OK state, a new date keeping both positions, the remembered indices and a
// stored index out of range.
#include "dialogs/QDlgCustomTimeStamp.h"

#include "DialogsTestEnv.h"
#include "core/Clock.h"
#include "settings/AppSettings.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the dialog at a fixed time, so the previews can be compared as literal text.
class QDlgCustomTimeStampTest : public ::testing::Test
{
protected:
    void SetUp() override { dialogs_test::resetSettings(); }
    // Month, day, hour, minute and second are all below ten, which makes padded and unpadded
    // patterns differ: "09:07", "9:07" and "9:7" are the same time. As a member it is in place
    // before a test creates its dialog.
    const _CClock::_CFixed m_xNow{QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4))};

    static QComboBox* dates(QDlgCustomTimeStamp& d)
    {
        return d.findChild<QComboBox*>(QStringLiteral("DatePicture"));
    }
    static QComboBox* times(QDlgCustomTimeStamp& d)
    {
        return d.findChild<QComboBox*>(QStringLiteral("TimePicture"));
    }
    static QString preview(QDlgCustomTimeStamp& d)
    {
        return d.findChild<QLineEdit*>(QStringLiteral("Preview"))->text();
    }
    // The button is recognised by its caption, so a changed or translated "OK" gives null here.
    static QPushButton* ok(QDlgCustomTimeStamp& d)
    {
        for (auto* p : d.findChildren<QPushButton*>())
            if (p->text() == QLatin1String("OK"))
                return p;
        return nullptr;
    }
};

TEST_F(QDlgCustomTimeStampTest, StampFromTheChosenPatterns)
{
    QDlgCustomTimeStamp d(nullptr);
    // The valid indices are 0 to 12, and 12 is the empty entry in both boxes. The cases below
    // depend on these positions.
    ASSERT_EQ(dates(d)->count(), 13);
    ASSERT_EQ(times(d)->count(), 13);
    EXPECT_EQ(dates(d)->currentIndex(), 0);
    EXPECT_EQ(times(d)->currentIndex(), 0);
    EXPECT_EQ(preview(d), QStringLiteral("2024/3/5 9:07:04"));
    struct
    {
        int iDate;
        int iTime;
        const char* pszStamp;
    } const vCases[] = {
        {8, 1, "2024-03-05 09:07"},
        {12, 9, "9:07 am"},
        {3, 12, "Mar 05, 2024"},
        {7, 10, "Tuesday, March 05, 2024 9:7 am"},
        {12, 12, ""},
    };
    for (const auto& c : vCases) {
        dates(d)->setCurrentIndex(c.iDate);
        times(d)->setCurrentIndex(c.iTime);
        // An empty part takes the separating blank with it: date 12 with time 9 gives "9:07 am",
        // not " 9:07 am". With both empty there is no stamp, and OK is off.
        EXPECT_EQ(preview(d), QLatin1String(c.pszStamp)) << c.iDate << "/" << c.iTime;
        EXPECT_EQ(ok(d)->isEnabled(), *c.pszStamp != 0);
    }
    // Accepting remembers both indices and keeps the stamp.
    dates(d)->setCurrentIndex(8);
    times(d)->setCurrentIndex(1);
    d.accept();
    EXPECT_EQ(d.m_sResult, QStringLiteral("2024-03-05 09:07"));
    EXPECT_EQ(g_xOpt.m_nDlgCustomTimeStampDatePicture, 8);
    EXPECT_EQ(g_xOpt.m_nDlgCustomTimeStampTimePicture, 1);

    // A second dialog proves that the indices are read back from the settings.
    QDlgCustomTimeStamp d2(nullptr);
    EXPECT_EQ(dates(d2)->currentIndex(), 8);
    EXPECT_EQ(times(d2)->currentIndex(), 1);
    d2.reject();
    EXPECT_EQ(g_xOpt.m_nDlgCustomTimeStampDatePicture, 8);
}

TEST_F(QDlgCustomTimeStampTest, ANewDateKeepsBothPositions)
{
    // Set before the dialog is built, as the calendar takes its first weekday at construction.
    g_xOpt.m_bNavCalendarSundayFirst = false;
    QDlgCustomTimeStamp d(nullptr);
    EXPECT_EQ(d.findChild<QDateEdit*>(QStringLiteral("Date"))->calendarWidget()->firstDayOfWeek(),
              Qt::Monday);
    dates(d)->setCurrentIndex(8);
    times(d)->setCurrentIndex(1);
    // The date entries display the chosen date, so they have to be rewritten when it changes. The
    // positions must survive that, and the time still comes from the fixed clock.
    d.findChild<QDateEdit*>(QStringLiteral("Date"))->setDate(QDate(2025, 12, 31));
    EXPECT_EQ(dates(d)->currentIndex(), 8);
    EXPECT_EQ(times(d)->currentIndex(), 1);
    EXPECT_EQ(preview(d), QStringLiteral("2025-12-31 09:07"));
}

TEST_F(QDlgCustomTimeStampTest, AStoredIndexOutOfRangeLeavesThePreviewEmpty)
{
    g_xOpt.m_nDlgCustomTimeStampDatePicture = 40;
    QDlgCustomTimeStamp d(nullptr);
    // 40 is beyond the last index 12, so nothing is selected. Unlike the empty entry 12, this
    // blanks the whole preview even though the time box holds a valid entry.
    EXPECT_EQ(dates(d)->currentIndex(), -1);
    EXPECT_TRUE(preview(d).isEmpty());
    EXPECT_FALSE(ok(d)->isEnabled());
    // Choosing a date repairs the state at once, with the time from its untouched index 0.
    dates(d)->setCurrentIndex(9);
    EXPECT_EQ(preview(d), QStringLiteral("2024-3-5 9:07:04"));
}

} // namespace
