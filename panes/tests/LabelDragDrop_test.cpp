// Dragging labels in the label tree and dropping labels or info items onto its rows.
#include "panes/tests/NavPanesTestEnv.h"

#include "model/DragStamp.h"
#include "panes/QDbLabelView.h"
#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace panes_test;

namespace {
// Drags labels and info items over a label tree with synthetic mouse and drop events, then
// compares the rows with the labels stored in the database. A test makes its labels first and then
// calls makeView, which loads and shows them. dragged() starts a drag in the view and returns a
// copy of its data, which dragTo delivers to the viewport. A drop that opens a menu takes its
// answer from the responder, so the answer is pushed before the drop.
class LabelDragDrop : public NavDbTest
{
protected:
    void TearDown() override
    {
        // The view works on a bare pointer to the database, so it goes before the base class tears
        // down.
        m_pView.reset();
        NavDbTest::TearDown();
    }
    void makeView()
    {
        m_pView = std::make_unique<QDbLabelView>(nullptr, m_pDb.get());
        m_pView->setDragDropEnabled(true);
        // Null stands for the top level; the cast picks the overload that takes a row. Expanding
        // afterwards gives nested rows such as a/b a place on screen, which at() needs.
        m_pView->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
        m_pView->expandItem(nullptr, true, true);
        // The height matters: the drop at (5, 390) in a later test counts on empty space below the
        // rows.
        m_pView->resize(300, 400);
        m_pView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
    }
    QPoint at(const char* pszPath)
    {
        return m_pView->visualItemRect(m_pView->exactItemOf(QLatin1String(pszPath))).center();
    }
    // Label data as this pane writes it: from a real drag of the row, caught by the handler.
    QMimeData* dragged(const char* pszPath)
    {
        // Stays null when no drag starts, which the read-only test checks. A copy is needed
        // because the drag owns its data and deletes it; the caller gets the copy.
        QMimeData* pCopy = nullptr;
        _CUiChoices::setDragHandler([&pCopy](QDrag* pDrag, Qt::DropActions, Qt::DropAction) {
            pCopy = new QMimeData;
            for (const QString& s : pDrag->mimeData()->formats())
                pCopy->setData(s, pDrag->mimeData()->data(s));
            // Dynamic properties are not among the formats, so the first loop alone would lose
            // them.
            for (const QByteArray& x : pDrag->mimeData()->dynamicPropertyNames())
                pCopy->setProperty(x.constData(), pDrag->mimeData()->property(x.constData()));
            return Qt::IgnoreAction;
        });
        const QPoint pt = at(pszPath);
        QTest::mousePress(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
        // Five pixels beyond the drag threshold: with a distance of 10 the pointer moves 15 down.
        // A move has no button of its own, but the left one must count as held.
        QMouseEvent xMove(QEvent::MouseMove, pt + QPoint(0, QApplication::startDragDistance() + 5),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &xMove);
        QTest::mouseRelease(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
        // The handler refers to the local pCopy, so it must not outlive this call.
        _CUiChoices::setDragHandler(nullptr);
        return pCopy;
    }
    QStringList top()
    {
        QStringList v;
        for (int i = 0; i < m_pView->topLevelItemCount(); ++i)
            v << QDbLabelView::nameOf(m_pView->topLevelItem(i));
        return v;
    }
    QStringList stored()
    {
        std::vector<_CLabelInfo> v;
        m_pDb->listChildLabels(QString(), v);
        QStringList vNames;
        for (const _CLabelInfo& x : v)
            vNames << x.m_sName;
        return vNames;
    }

    std::unique_ptr<QDbLabelView> m_pView;
};
} // namespace

TEST_F(LabelDragDrop, DragCarriesTheStampedLabelPath)
{
    label(QStringLiteral("a/b"));
    makeView();
    // Capturing starts after the view is built, so the count of 1 covers this drag alone.
    tarnel_test::LogCapture xLog;
    QMimeData* p = dragged("a/b");
    ASSERT_TRUE(p);
    EXPECT_EQ(QString::fromUtf8(p->data(_CDragStamp::labelItemFormat())), QStringLiteral("a/b"));
    EXPECT_TRUE(_CDragStamp::isFrom(p, m_pDb.get()));
    EXPECT_EQ(xLog.count(QStringLiteral("Labels/DragStart/MimeTypes: (application/kvx-labelitem)")), 1);
    delete p;
}

TEST_F(LabelDragDrop, DropMenuMovesSiblings)
{
    // The cases move rows both up and down, since taking out a row above the target shifts the
    // target. A after C: without A the rows are B, C, D with C at 1, so A goes in at 2, giving B,
    // C, A, D.
    struct
    {
        const char* pszDragged;
        const char* pszTarget;
        const char* pszEntry;
        QStringList vAfter;
    } vCases[] = {
        {"D", "B", "Insert before", {"A", "D", "B", "C"}},
        {"A", "C", "Insert after", {"B", "C", "A", "D"}},
        {"A", "C", "Insert before", {"B", "A", "C", "D"}},
        {"D", "B", "Insert after", {"A", "B", "D", "C"}},
    };
    for (const char* psz : {"A", "B", "C", "D"})
        label(QLatin1String(psz));
    for (const auto& c : vCases) {
        makeView();
        _CUiResponder::_CScope xResponder;
        _CUiResponder::push(_CUiResponder::_CAnswer::pick(QLatin1String(c.pszEntry)));
        EXPECT_TRUE(dragTo(m_pView->viewport(), dragged(c.pszDragged), at(c.pszTarget), true));
        EXPECT_EQ(top(), c.vAfter) << c.pszDragged << " " << c.pszEntry << " " << c.pszTarget;
        EXPECT_EQ(stored(), c.vAfter) << c.pszDragged << " " << c.pszEntry << " " << c.pszTarget;
        // Back to A, B, C, D for the next case.
        for (int i = 0; i < 4; ++i)
            m_pView->moveItem(m_pView->exactItemOf(QString(QChar('A' + i))), i);
        // A wrong starting order would spoil the cases that follow, hence ASSERT. From A, D, B, C
        // the loop puts B at 1 (A, B, D, C), then C at 2, and the order is restored.
        ASSERT_EQ(stored(), (QStringList{"A", "B", "C", "D"}));
    }
}

TEST_F(LabelDragDrop, MenuEntriesEnabledByPosition)
{
    label(QStringLiteral("A/x"));
    label(QStringLiteral("B"));
    label(QStringLiteral("C"));
    makeView();
    auto enabledOf = [this](const char* pszDragged, const char* pszTarget) {
        _CUiResponder::_CScope xResponder;
        _CUiResponder::push(_CUiResponder::_CAnswer::pick(QString()));
        dragTo(m_pView->viewport(), dragged(pszDragged), at(pszTarget), true);
        // An empty list stands for no menu at all, so the comparison fails rather than last()
        // being called on nothing.
        return _CUiResponder::shown().isEmpty() ? QList<bool>() : _CUiResponder::shown().last().vEnabled;
    };
    // Entries: Insert before, Insert after, Move as child item, Cancel.
    EXPECT_EQ(enabledOf("A", "B"), (QList<bool>{false, true, true, true}));
    // C already follows B directly, so inserting it after B would change nothing and that entry is
    // off.
    EXPECT_EQ(enabledOf("C", "B"), (QList<bool>{true, false, true, true}));
    // x is already a child of A; the two insert entries stay on because they would take it out to
    // A's own level.
    EXPECT_EQ(enabledOf("A/x", "A"), (QList<bool>{true, true, false, true}));
    EXPECT_EQ(top(), (QStringList{"A", "B", "C"}));
}

TEST_F(LabelDragDrop, MovesRefusedWhereTheyCannotGo)
{
    label(QStringLiteral("a/b"));
    label(QStringLiteral("c"));
    makeView();
    _CUiResponder::_CScope xResponder;
    EXPECT_FALSE(dragTo(m_pView->viewport(), dragged("a"), at("a"), false));
    // A label can't go below its own descendant, as the tree would then contain a loop.
    EXPECT_FALSE(dragTo(m_pView->viewport(), dragged("a"), at("a/b"), false));
    EXPECT_TRUE(dragTo(m_pView->viewport(), dragged("a"), at("c"), false));
    // A modifier held, or label data from another pane or database: no drop.
    EXPECT_FALSE(dragTo(m_pView->viewport(), dragged("a"), at("c"), true, Qt::ControlModifier));
    EXPECT_FALSE(dragTo(m_pView->viewport(), labelData(QStringLiteral("a"), m_pDb.get()), at("c"), true));
    EXPECT_FALSE(dragTo(m_pView->viewport(), labelData(QStringLiteral("a"), nullptr), at("c"), true));
    // The refusals above come without a menu, and so does the accepted hover of a over c.
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Move as child item")));
    EXPECT_TRUE(dragTo(m_pView->viewport(), dragged("c"), at("a/b"), true));
    // itemOf can fall back to an ancestor's row when the label is missing, so the path of the
    // found row is compared too.
    EXPECT_EQ(m_pView->pathOf(m_pView->itemOf(QStringLiteral("a/b/c"))), QStringLiteral("a/b/c"));
}

TEST_F(LabelDragDrop, InfoItemsDroppedOnALabel)
{
    const QString x = item(QStringLiteral("x")), y = item(QStringLiteral("y"));
    label(QStringLiteral("a/b"));
    makeView();
    QSignalSpy xSpy(m_pView.get(), &QDbLabelView::labelInfoItems);
    EXPECT_TRUE(dragTo(m_pView->viewport(), infoItemsData({x, y}, m_pDb.get()), at("a/b"), true));
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy[0].at(0).toStringList(), (QStringList{x, y}));
    EXPECT_EQ(xSpy[0].at(1).toStringList(), QStringList{QStringLiteral("a/b")});

    // This point lies below the last row, so there is no label to take the items.
    EXPECT_FALSE(dragTo(m_pView->viewport(), infoItemsData({x}, m_pDb.get()), QPoint(5, 390), true));
    EXPECT_FALSE(dragTo(m_pView->viewport(), infoItemsData({x}, nullptr), at("a"), true));
    const auto pOther = otherDb();
    EXPECT_FALSE(dragTo(m_pView->viewport(), infoItemsData({x}, pOther.get()), at("a"), true));
    EXPECT_FALSE(dragTo(m_pView->viewport(), labelData(QStringLiteral("a"), pOther.get()), at("a/b"), true));
    EXPECT_FALSE(
        dragTo(m_pView->viewport(), infoItemsData({x}, m_pDb.get()), at("a"), true, Qt::ShiftModifier));
    // Still the one signal from the first drop: none of the refused drops emitted another.
    EXPECT_EQ(xSpy.count(), 1);
}

TEST_F(LabelDragDrop, ReadonlyDatabaseTakesNoDrop)
{
    const QString x = item(QStringLiteral("x"));
    label(QStringLiteral("a"));
    reopen(true);
    makeView();
    // No drag starts from a read-only database, so the handler never runs and the result stays
    // null.
    EXPECT_EQ(dragged("a"), nullptr);
    QSignalSpy xSpy(m_pView.get(), &QDbLabelView::labelInfoItems);
    EXPECT_FALSE(dragTo(m_pView->viewport(), infoItemsData({x}, m_pDb.get()), at("a"), true));
    EXPECT_EQ(xSpy.count(), 0);
}
