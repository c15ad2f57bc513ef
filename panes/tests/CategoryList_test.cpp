// The item label list: counts, sorting by either column, restoring the load order, and
// the status text.
#include "panes/tests/NavPanesTestEnv.h"

#include "panes/QDbCategoryList.h"
#include "settings/AppSettings.h"

#include <QHeaderView>
#include <QSignalSpy>

using namespace panes_test;

namespace {
class CategoryList : public NavDbTest
{
protected:
    // Reads one column from top to bottom in the order shown, so calls before and after a sort can
    // be compared.
    QStringList column(QDbCategoryList& x, int nCol)
    {
        QStringList v;
        for (int i = 0; i < x.topLevelItemCount(); ++i)
            v << x.topLevelItem(i)->text(nCol);
        return v;
    }
};
} // namespace

TEST_F(CategoryList, CountsSortingAndStatus)
{
    // Ten items let one label reach a count of 10. Next to a count of 2 this tells sorting by
    // number from sorting by text, where "10" would come first.
    QStringList vItems;
    for (int i = 0; i < 10; ++i)
        vItems << item(QStringLiteral("i%1").arg(i));
    for (int i = 0; i < 10; ++i)
        tag(QStringLiteral("alpha"), vItems[i]);
    for (int i = 0; i < 2; ++i)
        tag(QStringLiteral("Zeta"), vItems[i]);
    tag(QStringLiteral("mid/sub"), vItems[3]);
    tag(QStringLiteral("beta"), vItems[4]);
    tag(QStringLiteral("gamma"), vItems[5]);

    QDbCategoryList xList(nullptr, m_pDb.get());
    QSignalSpy xStatus(&xList, &QDbCategoryList::statusMsgChanged);
    xList.loadCategories(vItems);
    // The load order is recorded, not assumed, and is what the double click must bring back later.
    const QStringList vLoaded = column(xList, 0);
    ASSERT_EQ(vLoaded.size(), 5);
    EXPECT_TRUE(vLoaded.contains(QStringLiteral("mid/sub")));
    EXPECT_EQ(xList.itemOf(QStringLiteral("alpha"))->text(1), QStringLiteral("10"));
    EXPECT_EQ(xList.itemOf(QStringLiteral("Zeta"))->text(1), QStringLiteral("2"));
    EXPECT_EQ(xList.headerItem()->text(0), QStringLiteral("Labels"));
    EXPECT_EQ(xList.headerItem()->text(1), QStringLiteral("Count of Items"));

    // The signal is emitted directly in place of a mouse click on the header.
    emit xList.header()->sectionClicked(1);
    const QStringList vByCount = column(xList, 1);
    EXPECT_EQ(vByCount.first(), QStringLiteral("1"));
    EXPECT_EQ(vByCount.indexOf(QStringLiteral("2")) < vByCount.indexOf(QStringLiteral("10")), true);
    xList.sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(column(xList, 0).first(), QStringLiteral("Zeta")) << "bytes: upper case first";
    // A double click on the header turns sorting off and restores the load order.
    emit xList.header()->sectionDoubleClicked(0);
    EXPECT_FALSE(xList.isSortingEnabled());
    EXPECT_EQ(column(xList, 0), vLoaded);

    xList.topLevelItem(0)->setSelected(true);
    xList.topLevelItem(3)->setSelected(true);
    // Selected and total while something is selected, the total alone otherwise.
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Tags: 2 / 5"));
    xList.clearSelection();
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Tags: 5"));

    // The selected label is appended to what the list already holds; the return value counts only
    // the one added.
    QStringList vOut{QStringLiteral("kept")};
    xList.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(xList.getSelectedItems(vOut), 1);
    EXPECT_EQ(vOut.size(), 2);

    xList.loadCategories({});
    xList.updateStatusMsg();
    // With no labels loaded the number is left out altogether rather than shown as 0.
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Tags"));
}

TEST_F(CategoryList, AlternatingColoursFromFourRows)
{
    const QString x = item(QStringLiteral("x"));
    // The setting is global, so it is saved here and put back on the last line. The checks between
    // are EXPECT, which go on after a failure; an ASSERT would return early and leave the setting
    // changed.
    const bool bSaved = g_xOpt.m_xRelationCategory.m_bAlternatingColors;
    g_xOpt.m_xRelationCategory.m_bAlternatingColors = true;
    for (const char* psz : {"a", "b", "c"})
        tag(QLatin1String(psz), x);
    QDbCategoryList xList(nullptr, m_pDb.get());
    xList.loadCategories({x});
    // Three rows stay plain even with the setting on.
    EXPECT_FALSE(xList.alternatingRowColors());
    tag(QStringLiteral("d"), x);
    // The colours are decided on loading, so the fourth label takes effect with this second call.
    xList.loadCategories({x});
    EXPECT_TRUE(xList.alternatingRowColors());
    g_xOpt.m_xRelationCategory.m_bAlternatingColors = bSaved;
}
