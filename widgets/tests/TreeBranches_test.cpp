// The branches of tree rows drawn level by level only where they show, against the tree
// view's own drawing: the same style calls, with the same rectangles and states, for every
// branch that reaches the painted area.
#include "widgets/TreeBranches.h"

#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct _CBranchCall
{
    QRect rect;
    int nState;
    int nFeatures;
    bool operator==(const _CBranchCall& o) const
    {
        return rect == o.rect && nState == o.nState && nFeatures == o.nFeatures;
    }
};

std::ostream& operator<<(std::ostream& os, const _CBranchCall& x)
{
    return os << "{" << x.rect.x() << "," << x.rect.y() << " " << x.rect.width() << "x" << x.rect.height()
              << " state 0x" << std::hex << x.nState << " features 0x" << x.nFeatures << std::dec << "}";
}

// Records every branch the view asks for, and draws nothing.
class _CRecordingStyle : public QProxyStyle
{
public:
    std::vector<_CBranchCall>* m_pCalls = nullptr;
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget) const override
    {
        if (pe == PE_IndicatorBranch && m_pCalls) {
            const auto* pItem = qstyleoption_cast<const QStyleOptionViewItem*>(pOption);
            m_pCalls->push_back({pOption->rect, int(pOption->state), pItem ? int(pItem->features) : -1});
            return;
        }
        QProxyStyle::drawPrimitive(pe, pOption, pPainter, pWidget);
    }
};

// A tree whose branches are drawn by Qt's own code or by drawTreeBranches.
class _CTree : public QTreeWidget
{
public:
    bool m_bOwn = false;
    std::vector<_CBranchCall>* m_pCalls = nullptr;

protected:
    void drawBranches(QPainter* pPainter, const QRect& rc, const QModelIndex& xIndex) const override
    {
        // Each call of the style belongs to the row it was made for.
        if (m_pCalls)
            m_pCalls->push_back({QRect(), -1, xIndex.row()});
        if (!m_bOwn || !drawTreeBranches(*this, viewOptions(), pPainter, rc, xIndex))
            QTreeWidget::drawBranches(pPainter, rc, xIndex);
    }
};

class TreeBranches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xStyle.setParent(nullptr);
        m_xTree.setStyle(&m_xStyle);
        m_xTree.setHeaderHidden(true);
        m_xTree.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        m_xTree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A chain with siblings on its way, the last of them with children.
        QTreeWidgetItem* p = new QTreeWidgetItem(&m_xTree, {QStringLiteral("top")});
        new QTreeWidgetItem(&m_xTree, {QStringLiteral("second")});
        m_vChain.push_back(p);
        for (int i = 1; i < kDepth; ++i) {
            QTreeWidgetItem* pNext = new QTreeWidgetItem(p, {QStringLiteral("L%1").arg(i)});
            if (i % 7 == 3)
                new QTreeWidgetItem(p, {QStringLiteral("after L%1").arg(i)});
            if (i % 11 == 5)
                new QTreeWidgetItem(new QTreeWidgetItem(p, {QStringLiteral("branch at L%1").arg(i)}),
                                    {QStringLiteral("leaf")});
            m_vChain.push_back(pNext);
            p = pNext;
        }
        new QTreeWidgetItem(p, {QStringLiteral("below the last")});
        m_xTree.expandAll();
        m_xTree.collapseItem(p);
        m_xTree.resize(300, 200);
    }

    // The branch calls of one painting of the view, into an image of its viewport's size.
    std::vector<_CBranchCall> paint(bool bOwn)
    {
        std::vector<_CBranchCall> v;
        m_xTree.m_bOwn = bOwn;
        m_xTree.m_pCalls = &v;
        m_xStyle.m_pCalls = &v;
        QImage xImage(m_xTree.viewport()->size(), QImage::Format_ARGB32);
        m_xTree.viewport()->render(&xImage);
        m_xTree.m_pCalls = nullptr;
        m_xStyle.m_pCalls = nullptr;
        return v;
    }

    // Qt's calls that can show in the viewport, a style drawing at most as far again beyond
    // a branch as the branch is large.
    std::vector<_CBranchCall> shown(const std::vector<_CBranchCall>& v) const
    {
        const QRect rcView(QPoint(), m_xTree.viewport()->size());
        std::vector<_CBranchCall> vShown;
        for (const _CBranchCall& x : v) {
            const QRect& r = x.rect;
            if (x.nState == -1 ||
                r.adjusted(-r.width(), -r.height(), r.width(), r.height()).intersects(rcView))
                vShown.push_back(x);
        }
        return vShown;
    }

    void expectSameAsQt(const char* pszWhat)
    {
        SCOPED_TRACE(pszWhat);
        const std::vector<_CBranchCall> vQt = paint(false);
        const std::vector<_CBranchCall> vOwn = paint(true);
        ASSERT_FALSE(vOwn.empty());
        EXPECT_EQ(vOwn, shown(vQt));
    }

    void scrollToDeepRow(int iLevel)
    {
        m_xTree.scrollToItem(m_vChain[size_t(iLevel)]);
        QApplication::processEvents();
    }

    static constexpr int kDepth = 60;
    _CRecordingStyle m_xStyle;
    _CTree m_xTree;
    std::vector<QTreeWidgetItem*> m_vChain;
};

// Every state the tree view passes to its branches comes out the same: selection, focus,
// hover over a row and over its expander, alternating rows, no root decoration, right to
// left, hidden rows and scrolling by pixels; at the top and deep in the chain, with the view
// scrolled sideways so that the levels in view lie in the middle of the rows.
TEST_F(TreeBranches, DrawsWhatTheTreeViewDrawsWhereItShows)
{
    m_xTree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_xTree));
    expectSameAsQt("at the top");
    scrollToDeepRow(kDepth - 1);
    expectSameAsQt("deep");
    m_xTree.horizontalScrollBar()->setValue(m_xTree.horizontalScrollBar()->maximum() / 2);
    expectSameAsQt("scrolled sideways");

    m_vChain[kDepth - 2]->setSelected(true);
    m_vChain[kDepth - 1]->setSelected(true);
    m_xTree.setFocus();
    expectSameAsQt("selected, focused");

    const QRect rcRow = m_xTree.visualItemRect(m_vChain[kDepth - 3]);
    for (const QPoint& pt :
         {rcRow.center(), QPoint(rcRow.left() - m_xTree.indentation() / 2, rcRow.center().y())}) {
        QHoverEvent xHover(QEvent::HoverMove, pt, QPoint(-1, -1));
        QApplication::sendEvent(m_xTree.viewport(), &xHover);
        expectSameAsQt("hovered");
    }

    m_xTree.setAlternatingRowColors(true);
    expectSameAsQt("alternating rows");
    m_xTree.setRootIsDecorated(false);
    expectSameAsQt("no root decoration");
    m_xTree.setLayoutDirection(Qt::RightToLeft);
    expectSameAsQt("right to left");
    m_xTree.setLayoutDirection(Qt::LeftToRight);
    m_xTree.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A row after the chain, deep down, hidden.
    for (size_t i = m_vChain.size() - 1; i > 0; --i) {
        if (m_vChain[i]->childCount() > 1) {
            m_vChain[i]->child(1)->setHidden(true);
            break;
        }
    }
    scrollToDeepRow(kDepth - 8);
    expectSameAsQt("hidden rows, scrolled by pixels");
}

} // namespace
