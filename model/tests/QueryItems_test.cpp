// Saved searches: ids from 300, replacing by name, and the key=value file in key order.
#include "model/QueryItems.h"

#include "core/Clock.h"

#include <gtest/gtest.h>

namespace {

// Puts tables of named searches through adding, removing, writing as text and reading back. This
// helper fills in a phrase and a name; the id and the time come from add, which returns the search
// with both set. The text from serialize is read into a second, empty table, so the tests see what
// the text carries and not what the first table still holds in memory.
_CQueryItem query(const QString& sName, const QString& sPhrase = QString())
{
    _CQueryItem x(sPhrase);
    x.m_sName = sName;
    return x;
}

} // namespace

TEST(QueryItems, IdsFillGapsAndReplaceSameNameAppends)
{
    // The clock has to be fixed before the first add, because the time given to a search is
    // compared to the second below.
    _CClock::_CFixed xClock(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    _CQueryItems xTable;
    EXPECT_EQ(xTable.add(query(QStringLiteral("a")), false).m_nID, 300);
    EXPECT_EQ(xTable.add(query(QStringLiteral("b")), false).m_nID, 301);
    EXPECT_EQ(xTable.add(query(QStringLiteral("c")), false).m_nID, 302);
    EXPECT_TRUE(xTable.remove(301));
    // The second call finds nothing left under 301 and says so; it is no error.
    EXPECT_FALSE(xTable.remove(301));
    const _CQueryItem xD = xTable.add(query(QStringLiteral("d")), false);
    // Ids 300 and 302 are taken, so the gap at 301 is filled before 303 is used.
    EXPECT_EQ(xD.m_nID, 301);
    EXPECT_EQ(xD.m_tTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch());

    // Replacing "a" removes it first and appends the new one with the smallest free id.
    const _CQueryItem xA = xTable.add(query(QStringLiteral("a"), QStringLiteral("new")), true);
    // The old "a" has to go before the new id is chosen: with 300, 301 and 302 all taken the new
    // one would get 303.
    EXPECT_EQ(xA.m_nID, 300);
    ASSERT_EQ(xTable.m_vItems.size(), 3);
    EXPECT_EQ(xTable.m_vItems.last().m_sName, QStringLiteral("a"));
    EXPECT_EQ(xTable.m_vItems.last().findPhrase(false), QStringLiteral("new"));
    // The order is now c, d, a: ids do not decide the place in the list.
    EXPECT_EQ(xTable.m_vItems.first().m_sName, QStringLiteral("c"));
    EXPECT_TRUE(xTable.isModified());
}

TEST(QueryItems, FileIsInKeyOrderAndReadsBackEqual)
{
    _CQueryItems xTable;
    xTable.add(query(QStringLiteral("first"), QStringLiteral("alpha beta")), false);
    _CQueryItem xLabels = query(QStringLiteral("second"));
    xLabels.m_bLabels = true;
    xLabels.m_vLabels = QStringList{QStringLiteral("Work/Acme"), QStringLiteral("Home")};
    xLabels.m_nLabelsLogicOpr = 2;
    xLabels.m_bCalendar = true;
    xLabels.m_tCalendarStart = 1000;
    xLabels.m_tCalendarEnd = 2000;
    xTable.add(xLabels, false);

    const QString sText = xTable.serialize();
    // The count comes first by the key order too, since "Query.Count" sorts before "Query.Item".
    EXPECT_TRUE(sText.startsWith(QStringLiteral("Query.Count=2\n"))) << qPrintable(sText);
    EXPECT_FALSE(sText.contains(QLatin1Char('\r')));
    // A line break at the end would give the split below an empty last key, which would sort to
    // the front and break the comparison.
    EXPECT_FALSE(sText.endsWith(QLatin1Char('\n')));
    QStringList vKeys;
    for (const QString& sLine : sText.split(QLatin1Char('\n')))
        vKeys << sLine.section(QLatin1Char('='), 0, 0);
    QStringList vSorted = vKeys;
    // The sort goes by character codes, so capitals and brackets count as they are; the reader of
    // the file must not rely on a numeric order.
    vSorted.sort();
    EXPECT_EQ(vKeys.join(QLatin1Char(' ')), vSorted.join(QLatin1Char(' ')));
    EXPECT_LT(sText.indexOf(QStringLiteral("Query.Item[0].Calendar=")),
              sText.indexOf(QStringLiteral("Query.Item[0].Find.Phrase=")));
    EXPECT_LT(sText.indexOf(QStringLiteral("Query.Item[0].Find.Phrase=")),
              sText.indexOf(QStringLiteral("Query.Item[0].ID=")));
    EXPECT_LT(sText.indexOf(QStringLiteral("Query.Item[0].")),
              sText.indexOf(QStringLiteral("Query.Item[1].")));

    _CQueryItems xBack;
    xBack.unserialize(sText);
    ASSERT_EQ(xBack.m_vItems.size(), 2);
    EXPECT_EQ(xBack.m_vItems.at(0).m_sName, QStringLiteral("first"));
    EXPECT_EQ(xBack.m_vItems.at(0).findPhrase(false), QStringLiteral("alpha beta"));
    EXPECT_EQ(xBack.m_vItems.at(1).m_vLabels, xLabels.m_vLabels);
    EXPECT_EQ(xBack.m_vItems.at(1).m_nLabelsLogicOpr, 2);
    EXPECT_EQ(xBack.m_vItems.at(1).m_tCalendarEnd, 2000);
    // Writing the table again and comparing the whole text also covers the written values that are
    // not checked one by one above.
    EXPECT_EQ(xBack.serialize(), sText);
}

TEST(QueryItems, TwelveSearchesSortByTextButReadInIndexOrder)
{
    _CQueryItems xTable;
    for (int i = 0; i < 12; ++i)
        xTable.add(query(QStringLiteral("q%1").arg(i)), false);
    const QString sText = xTable.serialize();
    const int i0 = sText.indexOf(QStringLiteral("Query.Item[0]."));
    const int i10 = sText.indexOf(QStringLiteral("Query.Item[10]."));
    const int i11 = sText.indexOf(QStringLiteral("Query.Item[11]."));
    const int i1 = sText.indexOf(QStringLiteral("Query.Item[1]."));
    // After "Item[1" comes "]" in one key and a digit in the others. Digits have lower codes than
    // "]", so the text order is 0, 10, 11, 1.
    EXPECT_LT(i0, i10);
    EXPECT_LT(i10, i11);
    EXPECT_LT(i11, i1);

    _CQueryItems xBack;
    xBack.unserialize(sText);
    ASSERT_EQ(xBack.m_vItems.size(), 12);
    // Taking the searches in the order of the lines would put q10 at place 1. The index in the key
    // decides, and the ids 300 to 311 come back with their searches.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(xBack.m_vItems.at(i).m_sName, QStringLiteral("q%1").arg(i));
        EXPECT_EQ(xBack.m_vItems.at(i).m_nID, 300 + i);
    }
}

TEST(QueryItems, AnyReadsAsOrAndJunkGivesNoSearches)
{
    _CQueryItems xTable;
    xTable.unserialize(QStringLiteral("Query.Count=1\nQuery.Item[0].Name=n\nQuery.Item[0].Labels=1\n"
                                      "Query.Item[0].Labels.LogicOpr=any"));
    ASSERT_EQ(xTable.m_vItems.size(), 1);
    // The word "any" is accepted on reading as 1, but the same value is written as "OR", so such a
    // file changes its wording when it is saved.
    EXPECT_EQ(xTable.m_vItems.at(0).m_nLabelsLogicOpr, 1);
    EXPECT_TRUE(xTable.serialize().contains(QStringLiteral("Query.Item[0].Labels.LogicOpr=OR")));

    // The table still holds the search read above, so an empty result shows that reading replaces
    // the contents even when the text has no usable keys.
    xTable.unserialize(QStringLiteral("not a key value file\r\nat all"));
    EXPECT_TRUE(xTable.m_vItems.isEmpty());
    xTable.unserialize(QString());
    EXPECT_TRUE(xTable.m_vItems.isEmpty());
}

TEST(QueryItems, LineBreaksInValuesStayOnOneLine)
{
    _CQueryItems xTable;
    xTable.add(query(QStringLiteral("two\nlines")), false);
    const QString sText = xTable.serialize();
    // A raw line break in the name would leave a line that reads just "lines", without the
    // "Query." start. The value therefore has to be escaped on writing and turned back on reading.
    for (const QString& sLine : sText.split(QLatin1Char('\n')))
        EXPECT_TRUE(sLine.startsWith(QStringLiteral("Query."))) << qPrintable(sLine);
    _CQueryItems xBack;
    xBack.unserialize(sText);
    ASSERT_EQ(xBack.m_vItems.size(), 1);
    EXPECT_EQ(xBack.m_vItems.at(0).m_sName, QStringLiteral("two\nlines"));
}
