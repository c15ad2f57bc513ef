// The one-pass row layout against Qt's own, on trees with every kind of row: both fill the
// view's row table, which must come out the same, field by field.
#include "widgets/TreeRowsLayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QtWidgets/private/qtreeview_p.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct _CRow
{
    QString sText;
    QRect rect;
    int iParent;
    bool bExpanded, bSpanning, bHasChildren, bMoreSiblings;
    uint nTotal, nLevel;
    int nHeight;
    bool operator==(const _CRow& o) const
    {
        return sText == o.sText && rect == o.rect && iParent == o.iParent && bExpanded == o.bExpanded &&
               bSpanning == o.bSpanning && bHasChildren == o.bHasChildren &&
               bMoreSiblings == o.bMoreSiblings && nTotal == o.nTotal && nLevel == o.nLevel &&
               nHeight == o.nHeight;
    }
};

std::ostream& operator<<(std::ostream& os, const _CRow& r)
{
    return os << "{" << r.sText.toStdString() << " parent " << r.iParent << " expanded " << r.bExpanded
              << " spanning " << r.bSpanning << " children " << r.bHasChildren << " more " << r.bMoreSiblings
              << " total " << r.nTotal << " level " << r.nLevel << " height " << r.nHeight << " at "
              << r.rect.x() << "," << r.rect.y() << " " << r.rect.width() << "x" << r.rect.height() << "}";
}

std::vector<_CRow> rowsOf(QTreeView& view)
{
    const auto& d = *static_cast<QTreeViewPrivate*>(QObjectPrivate::get(&view));
    std::vector<_CRow> v;
    for (const QTreeViewItem& it : d.viewItems)
        v.push_back({it.index.data().toString(), view.visualRect(it.index), it.parentItem, bool(it.expanded),
                     bool(it.spanning), bool(it.hasChildren), bool(it.hasMoreSiblings), it.total, it.level,
                     it.height});
    return v;
}

// A view laid out by the one-pass layout, as the program's outline is.
template <class View> class _COnePass : public View
{
public:
    int m_nLayouts = 0;
    void doItemsLayout() override
    {
        ++m_nLayouts;
        layOutTreeRows(*this);
    }
};

// Two views of the same rows, one laid out by Qt's layout and one by the one-pass layout,
// through the events a change of rows sends, must agree in their row tables and in what they
// show of them.
template <class View> void expectSameLayout(const std::function<void(View&)>& fill)
{
    View qt;
    _COnePass<View> one;
    for (View* p : {&qt, static_cast<View*>(&one)}) {
        p->resize(300, 200);
        p->show();
        fill(*p);
    }
    // The layouts run in the first round of events; the scroll bars show or hide in the next.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_GT(one.m_nLayouts, 0);
    EXPECT_EQ(rowsOf(one), rowsOf(qt));
    EXPECT_EQ(one.verticalScrollBar()->maximum(), qt.verticalScrollBar()->maximum());
}

QTreeWidgetItem* addItem(QTreeWidget& tree, QTreeWidgetItem* pParent, const QString& sText)
{
    auto* p = pParent ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(&tree);
    p->setText(0, sText);
    return p;
}

// A tree of every kind of row: expanded and collapsed branches, a collapsed branch that
// shows an indicator with no children, hidden rows (a last child among them), a branch whose
// children are all hidden, an expanded row without children and a spanned row.
void mixedTree(QTreeWidget& tree)
{
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* pTop = addItem(tree, nullptr, QString("top %1").arg(i));
        for (int j = 0; j < 3; ++j) {
            QTreeWidgetItem* pMid = addItem(tree, pTop, QString("mid %1.%2").arg(i).arg(j));
            for (int k = 0; k < j; ++k)
                addItem(tree, pMid, QString("leaf %1.%2.%3").arg(i).arg(j).arg(k));
            pMid->setExpanded(j != 1);
        }
        pTop->setExpanded(i != 2);
    }
    QTreeWidgetItem* pTop0 = tree.topLevelItem(0);
    pTop0->child(2)->child(1)->setHidden(true); // the last child
    pTop0->child(1)->setHidden(true);
    QTreeWidgetItem* pTop1 = tree.topLevelItem(1);
    pTop1->child(1)->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    pTop1->child(1)->takeChildren();
    pTop1->child(0)->setExpanded(true); // no children
    for (int k = 0; k < 2; ++k)
        pTop1->child(2)->child(k)->setHidden(true);
    tree.topLevelItem(3)->setFirstColumnSpanned(true);
    tree.topLevelItem(3)->child(0)->setFirstColumnSpanned(true);
    tree.topLevelItem(2)->setHidden(true);
}

void deepChain(QTreeWidget& tree)
{
    QTreeWidgetItem* p = nullptr;
    for (int i = 0; i < 300; ++i) {
        p = addItem(tree, p, QString("level %1").arg(i));
        addItem(tree, p, QString("side %1").arg(i)); // every level has a collapsed sibling below
    }
    for (QTreeWidgetItem* q = tree.topLevelItem(0); q; q = q->childCount() ? q->child(0) : nullptr)
        q->setExpanded(true);
}

TEST(TreeRowsLayout, LaysRowsOutAsQtDoes)
{
    struct _CCase
    {
        const char* pszName;
        std::function<void(QTreeWidget&)> fill;
    };
    const _CCase vCases[] = {
        {"empty", [](QTreeWidget&) {}},
        {"mixed", mixedTree},
        {"deep chain", deepChain},
        {"from a root below the top",
         [](QTreeWidget& tree) {
             mixedTree(tree);
             tree.setRootIndex(tree.model()->index(0, 0));
         }},
        {"after rows were removed",
         [](QTreeWidget& tree) {
             mixedTree(tree);
             tree.doItemsLayout();
             delete tree.topLevelItem(0)->child(0);
             delete tree.topLevelItem(1);
         }},
        {"all collapsed",
         [](QTreeWidget& tree) {
             mixedTree(tree);
             tree.collapseAll();
         }},
        {"one height for all rows",
         [](QTreeWidget& tree) {
             mixedTree(tree);
             tree.setUniformRowHeights(true);
         }},
    };
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        expectSameLayout<QTreeWidget>(c.fill);
    }
}

// Rows fetched on demand: the top branch fetches its rows when it is laid out.
class _CFetchingModel : public QStandardItemModel
{
public:
    _CFetchingModel() = default;
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !m_bFetched; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || m_bFetched)
            return;
        m_bFetched = true;
        for (int i = 0; i < 3; ++i)
            appendRow(new QStandardItem(QString("fetched %1").arg(i)));
    }
    bool hasChildren(const QModelIndex& parent) const override
    {
        return !parent.isValid() ? true : QStandardItemModel::hasChildren(parent);
    }

private:
    bool m_bFetched = false;
};

// A view of its own model, so that a test can make two alike.
class _CFetchingView : public QTreeView
{
public:
    _CFetchingView() { setModel(&m_model); }

private:
    _CFetchingModel m_model;
};

TEST(TreeRowsLayout, LeavesRowsFetchedOnDemandToQt)
{
    expectSameLayout<_CFetchingView>([](_CFetchingView& view) { view.doItemsLayout(); });
    _COnePass<_CFetchingView> view;
    view.show();
    view.doItemsLayout();
    ASSERT_EQ(rowsOf(view).size(), 3u);
    EXPECT_EQ(rowsOf(view)[2].sText, "fetched 2");
}

} // namespace
