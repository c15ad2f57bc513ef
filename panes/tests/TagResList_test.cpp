// The tag result list: the four listings and their repetition, rows, sorting, status,
// opening items, renaming, dragging out and drops onto a row.
#include "panes/tests/ItemListsTestEnv.h"

#include "core/LocalFile.h"
#include "model/DbTableOps.h"
#include "model/DragStamp.h"
#include "panes/ItemPanes_p.h"
#include "panes/QDbTagResList.h"
#include "settings/AppSettings.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <set>
#include <stdexcept>

using namespace panes_test;
using _CAnswer = _CUiResponder::_CAnswer;

namespace {
// Runs a QDbTagResList over a small real database of four items, whose labels, threads and dates
// overlap so that each listing has a different expected result. Tests load a listing by label,
// thread, period or given paths, and compare its rows by letter; modify times a minute apart make
// the newest-first order certain. Renames and drops are observed as signals, which carry the
// request out of the list. For drops, tests build the dragged data themselves and queue the menu
// answers before the drop, since the menu opens while the drop is being handled.
class TagResList : public ItemListTest
{
protected:
    void SetUp() override
    {
        ItemListTest::SetUp();
        m_sA = addItem(*m_pDb, root(), QStringLiteral("a"), QStringLiteral("Alpha"));
        m_sB = addItem(*m_pDb, root(), QStringLiteral("b"));
        // C is a child of A, which gives it a two-part location. B is the one item without a
        // title, for the placeholder text.
        m_sC = addItem(*m_pDb, m_sA, QStringLiteral("c"), QStringLiteral("Gamma"));
        m_sD = addItem(*m_pDb, root(), QStringLiteral("d"), QStringLiteral("Delta"));
        ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("Work"), -1).isEmpty());
        ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("Work"), QStringLiteral("Sub"), -1).isEmpty());
        // A carries Work, B carries Work/Sub, C carries both and D none. C would therefore turn up
        // twice in a search of Work with its sub-labels if duplicates were not removed.
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), m_sA));
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work/Sub"), m_sB));
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), m_sC));
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work/Sub"), m_sC));
        // Thread t1 holds A and C, thread t2 holds C and D, so C is again the overlap.
        _CDbTableOps::updateThreadListWith(*m_pDb, m_sA, QStringLiteral("[[t1]]"));
        _CDbTableOps::updateThreadListWith(*m_pDb, m_sC, QStringLiteral("[[t1, t2]]"));
        _CDbTableOps::updateThreadListWith(*m_pDb, m_sD, QStringLiteral("[[t2]]"));
        // Only A and C have a date, in different months, so a period can select one of them or
        // both.
        ASSERT_TRUE(m_pDb->linkWithCalendar(m_sA, QDate(2024, 1, 10), QDate(), 0, 0));
        ASSERT_TRUE(m_pDb->linkWithCalendar(m_sC, QDate(2024, 2, 1), QDate(), 0, 0));
        // A is the oldest, D the newest.
        const QStringList vItems{m_sA, m_sB, m_sC, m_sD};
        // Gives A 1700000060, B 1700000120, C 1700000180 and D 1700000240. Equal times would leave
        // the row order open.
        for (int i = 0; i < vItems.size(); ++i)
            setModifyTime(vItems.at(i), 1700000000 + 60 * (i + 1));
        // The last argument lets titles be edited; the rename test makes a second list with false,
        // where goEditMode fails.
        m_pList = std::make_unique<QDbTagResList>(nullptr, m_pDb.get(), true);
    }
    void TearDown() override
    {
        // The list was given a raw pointer to the database, so it has to go before the base class
        // tears down.
        m_pList.reset();
        ItemListTest::TearDown();
    }
    // The listed items by letter, in row order.
    QStringList rows() const
    {
        QStringList v;
        for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
            const QString s = m_pList->pathOf(m_pList->topLevelItem(i));
            // A path that is none of the four is kept in full, so a failed comparison shows which
            // item was listed.
            v << (s == m_sA ? "A" : s == m_sB ? "B" : s == m_sC ? "C" : s == m_sD ? "D" : s);
        }
        return v;
    }
    // Builds dragged data holding one item path per line. A null database leaves out the stamp,
    // for data of unknown origin. The fixture keeps ownership in m_vData, so callers must not
    // delete the result, and it stays valid throughout the test.
    QMimeData* itemsData(const QStringList& vPaths, const _CDbItem* pFrom)
    {
        auto* p = new QMimeData;
        p->setData(_CDragStamp::infoItemsFormat(), vPaths.join(QLatin1Char('\n')).toUtf8());
        if (pFrom)
            _CDragStamp::stamp(*p, *pFrom);
        m_vData.emplace_back(p);
        return p;
    }
    QString m_sA, m_sB, m_sC, m_sD;
    std::unique_ptr<QDbTagResList> m_pList;
    std::vector<std::unique_ptr<QMimeData>> m_vData;
};
} // namespace

TEST_F(TagResList, ListingsAreRememberedAndRepeated)
{
    EXPECT_EQ(m_pList->listKind(), QDbTagResList::ListNone);
    // With no listing chosen yet there is nothing to repeat, and the list stays empty.
    m_pList->reloadItems();
    EXPECT_EQ(m_pList->topLevelItemCount(), 0);
    EXPECT_TRUE(m_pList->curInfoItem().isEmpty());

    tarnel_test::LogCapture xLog;
    m_pList->loadLabelledItems(QStringLiteral("Work"));
    EXPECT_EQ(rows(), (QStringList{"C", "B", "A"})); // newest first; C once
    EXPECT_EQ(xLog.count(QStringLiteral("D List labelled items: <Work>")), 1);
    // The option is read when the listing runs, and reloading repeats the label without being
    // given it again. B has only the sub-label and drops out; C stays because it carries Work
    // itself.
    g_xOpt.m_bNavLabelSearchSubLabels = false;
    m_pList->reloadItems();
    EXPECT_EQ(rows(), (QStringList{"C", "A"}));

    // The empty name between the commas is skipped. The result is the union of both threads, with
    // C listed once although it is in each.
    m_pList->loadThreadedItems(QStringLiteral("t1,,t2"));
    EXPECT_EQ(rows(), (QStringList{"D", "C", "A"}));
    EXPECT_EQ(xLog.count(QStringLiteral("D List threaded items: <t1,,t2>")), 1);

    // The periods overlap: A's 10 January lies in the first and the second, C's 1 February in the
    // second. Each item must still get just one row.
    const QList<_CCalendarPeriod> vPeriods = {
        _CCalendarPeriod(QDate(2024, 1, 1), QDate(2024, 1, 31)),
        _CCalendarPeriod(QDate(2024, 1, 5), QDate(2024, 2, 5)),
        _CCalendarPeriod(QDate(2024, 1, 1), QDate()),
    };
    m_pList->loadDatedItems(vPeriods);
    EXPECT_EQ(rows(), (QStringList{"C", "A"}));
    EXPECT_EQ(xLog.starting(QStringLiteral("D List canlendar items: [")).size(), 1);
    // A period without a start lists nothing and logs nothing, yet it replaces the three
    // remembered periods, as the size of 1 further down shows.
    m_pList->loadDatedItems({_CCalendarPeriod(QDate(), QDate(2024, 1, 1))});
    EXPECT_EQ(m_pList->topLevelItemCount(), 0);
    EXPECT_EQ(xLog.starting(QStringLiteral("D List canlendar items:")).size(), 1); // none for it

    // The path that no longer exists gets no row but stays in the remembered argument, which still
    // counts three paths below. The given order does not matter, since the rows are sorted.
    m_pList->loadInfoItems({m_sB, root() + QStringLiteral("gone/"), m_sD});
    EXPECT_EQ(rows(), (QStringList{"D", "B"}));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), m_sD));
    m_pList->loadLabelledItems(QString()); // an empty argument still becomes the listing
    EXPECT_EQ(m_pList->listKind(), QDbTagResList::ListLabel);
    // Empty although by now all four items carry a label, so an empty label does not mean any
    // label.
    EXPECT_EQ(m_pList->topLevelItemCount(), 0);
    // Each kind keeps its argument.
    EXPECT_EQ(m_pList->listedThreads(), QStringLiteral("t1,,t2"));
    EXPECT_EQ(m_pList->listedPeriods().size(), 1);
    EXPECT_EQ(m_pList->listedPaths().size(), 3);
}

TEST_F(TagResList, RowsShowTitleDateLabelsCalendarAndLocation)
{
    m_pList->loadInfoItems({m_sA, m_sB, m_sC, m_sD});
    QTreeWidgetItem* pC = m_pList->itemOf(m_sC);
    // A path without its trailing slash must find the same row.
    QTreeWidgetItem* pB = m_pList->itemOf(_CLocalFile::eliminateTrailingSlashes(m_sB));
    ASSERT_TRUE(pC);
    ASSERT_TRUE(pB);
    EXPECT_EQ(pB->text(0), QStringLiteral("...."));
    EXPECT_EQ(pC->text(0), QStringLiteral("Gamma"));
    // The date is kept as a typed value beside the displayed text. C is the third item, hence
    // 1700000000 + 60 * 3.
    EXPECT_EQ(pC->data(1, Qt::UserRole).toDateTime(), QDateTime::fromSecsSinceEpoch(1700000180));
    EXPECT_EQ(pC->textAlignment(1), 132);
    EXPECT_EQ(pC->text(2), QStringLiteral("Work; Work/Sub"));
    EXPECT_EQ(pC->text(3), QLocale().toString(QDate(2024, 2, 1), QLocale::ShortFormat));
    EXPECT_EQ(pC->data(3, Qt::UserRole).toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(pB->text(3), QStringLiteral("--"));
    // The location is made of titles from the top down, not of the folder names "a" and "c".
    EXPECT_EQ(pC->text(4), QStringLiteral("Alpha/Gamma"));
    EXPECT_EQ(pB->text(4), QStringLiteral("...."));
    // Tooltips other than column 0's are the escaped cell texts.
    EXPECT_TRUE(pC->data(4, Qt::ToolTipRole).toString().contains(QStringLiteral("Alpha/Gamma")));

    // Labels sort byte-wise on their joined text; no labels first.
    m_pList->sortByColumn(2, Qt::AscendingOrder);
    // D has no label and comes first. After the common "Work", the text of A ends, B goes on with
    // "/" (0x2F) and C with ";" (0x3B), which gives this order.
    EXPECT_EQ(rows(), (QStringList{"D", "A", "B", "C"})); // "Work" < "Work/Sub" < "Work; Work/Sub"
    // A rename elsewhere reaches the row through refreshItems.
    ASSERT_TRUE(m_pDb->setHint(m_sB, QStringLiteral("Beta")));
    // Unknown paths are passed over. The row is updated in place, so the pointer pB taken earlier
    // can still be used below.
    m_pList->refreshItems({m_sB, root() + QStringLiteral("gone/")});
    EXPECT_EQ(pB->text(0), QStringLiteral("Beta"));
}

TEST_F(TagResList, BulkFillRestoresSortingWhenAnExceptionPasses)
{
    m_pList->loadInfoItems({m_sA, m_sB});
    ASSERT_TRUE(m_pList->isSortingEnabled());
    try {
        // Switches sorting and repainting off for as long as it lives; its destructor puts both
        // back.
        item_panes::_CBulkFill xFill(m_pList.get());
        EXPECT_FALSE(m_pList->isSortingEnabled());
        EXPECT_FALSE(m_pList->updatesEnabled());
        // Leaves the block by stack unwinding, so the restoring has to be done by the destructor
        // and not by a call after the fill.
        throw std::runtime_error("passes");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(m_pList->isSortingEnabled());
    EXPECT_TRUE(m_pList->updatesEnabled());
    EXPECT_FALSE(m_pList->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(m_pList->sortColumn(), 1);
}

TEST_F(TagResList, StatusSelectionTakingRowsAndOpeningItems)
{
    QSignalSpy xStatus(m_pList.get(), &QDbTagResList::statusMsgChanged);
    m_pList->updateStatusMsg();
    // Taking the signal out of the spy keeps a later check from passing on an old message.
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Tagged Items"));
    m_pList->loadInfoItems({m_sA, m_sB, m_sC, m_sD});
    m_pList->updateStatusMsg();
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Tagged Items: 4"));
    m_pList->itemOf(m_sA)->setSelected(true);
    m_pList->itemOf(m_sD)->setSelected(true);
    // No updateStatusMsg call comes before this: changing the selection sends the status by
    // itself, as selected out of all rows.
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Tagged Items: 2 / 4"));
    // The selected paths are appended to what the list already holds, and the new total is
    // returned: 3 + 2 = 5.
    QStringList v{"1", "2", "3"};
    EXPECT_EQ(m_pList->getSelectedInfoItems(v), 5);

    // The row is handed over to the caller, who has to delete it. For an unknown path the result
    // is null and no row is removed.
    std::unique_ptr<QTreeWidgetItem> pTaken(m_pList->takeItem(m_sD));
    ASSERT_TRUE(pTaken);
    EXPECT_EQ(m_pList->topLevelItemCount(), 3);
    EXPECT_EQ(m_pList->takeItem(root() + QStringLiteral("gone/")), nullptr);
    EXPECT_EQ(m_pList->topLevelItemCount(), 3);

    showWidget(*m_pList);
    QSignalSpy xTrigger(m_pList.get(), &QDbTagResList::itemTrigger);
    const QPoint pt = centreOf(*m_pList, m_pList->itemOf(m_sB));
    QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    ASSERT_EQ(xTrigger.count(), 1);
    EXPECT_EQ(xTrigger.at(0).at(0).toString(), m_sB);
    // Looked up at each click: the same click now triggers nothing and the count stays at 1, while
    // a double click adds one trigger.
    g_xOpt.m_bResultsListSingleClickToTrigger = false;
    QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    EXPECT_EQ(xTrigger.count(), 1);
    QTest::mouseDClick(m_pList->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    EXPECT_EQ(xTrigger.count(), 2);
}

TEST_F(TagResList, RenameStartsFromTheStoredTitleAndEmitsTheFoldedText)
{
    m_pList->loadInfoItems({m_sA, m_sB});
    showWidget(*m_pList);
    QSignalSpy xRenamed(m_pList.get(), &QDbTagResList::infoItemRenamed);
    EXPECT_FALSE(m_pList->goEditMode(root() + QStringLiteral("gone/")));
    // The base class version takes a row and a column. Titles are edited in column 0 only, so the
    // label column is refused.
    EXPECT_FALSE(m_pList->QTreeWidgetEx::goEditMode(m_pList->itemOf(m_sA), 2));

    ASSERT_TRUE(m_pList->goEditMode(m_sB));
    auto* pEdit = m_pList->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(pEdit);
    EXPECT_EQ(pEdit->text(), QString()); // not "...."
    // Outer blanks are cut and each inner run of spaces and tabs becomes one space, which gives
    // "two words" below.
    pEdit->setText(QStringLiteral("  two\t  words  "));
    QTest::keyClick(pEdit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate closes the editor through a queued call
    // Without a running event loop, processEvents leaves deferred deletes pending. Delivering them
    // here removes the old editor, so it cannot be mistaken for the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(xRenamed.count(), 1);
    EXPECT_EQ(xRenamed.at(0).at(0).toString(), m_sB);
    EXPECT_EQ(xRenamed.at(0).at(1).toString(), QStringLiteral("two words"));
    // The view stored nothing: the row shows the stored title again.
    EXPECT_EQ(m_pList->itemOf(m_sB)->text(0), QStringLiteral("...."));

    // Blanks alone fold to an empty title, which is still sent on, so a title can be cleared this
    // way.
    ASSERT_TRUE(renameInPlace(*m_pList, m_pList->itemOf(m_sA), QStringLiteral(" \t ")));
    ASSERT_EQ(xRenamed.count(), 2);
    EXPECT_EQ(xRenamed.at(1).at(1).toString(), QString());

    QDbTagResList xFixed(nullptr, m_pDb.get(), false);
    xFixed.loadInfoItems({m_sA});
    EXPECT_FALSE(xFixed.goEditMode(m_sA));
}

TEST_F(TagResList, DragOutCarriesInfoItemsAndHtmlOnly)
{
    m_pList->loadInfoItems({m_sA, m_sB});
    m_pList->setDragDropEnabled(true);
    showWidget(*m_pList);
    QTreeWidgetItem* pA = m_pList->itemOf(m_sA);
    const CapturedDrag x = dragOut(*m_pList, pA);
    ASSERT_TRUE(x.bStarted);
    // The whole list is compared, so a further format, such as plain text, would fail here.
    EXPECT_EQ(x.vFormats, (QStringList{"application/kvx-infoitems", "text/html"}));
    EXPECT_EQ(QString::fromUtf8(x.mData.value(_CDragStamp::infoItemsFormat())), m_sA);
    EXPECT_TRUE(x.sHtml.startsWith(QStringLiteral("<a href='")));
    // The option is checked when a drag starts, so it works without calling setDragDropEnabled
    // again.
    g_xOpt.m_bResultsListDragDrop = false;
    EXPECT_FALSE(dragOut(*m_pList, pA).bStarted);
}

TEST_F(TagResList, DropsOntoALabelListing)
{
    // The trailing slash is kept as given and comes back in the label signal below, while the menu
    // text uses just the last part, "Sub".
    m_pList->loadLabelledItems(QStringLiteral("Work/Sub/"));
    m_pList->setDragDropEnabled(true);
    showWidget(*m_pList);
    ASSERT_GT(m_pList->topLevelItemCount(), 0);
    QTreeWidgetItem* pRow = m_pList->topLevelItem(0);
    const QString sRow = m_pList->pathOf(pRow);
    const QPoint pt = centreOf(*m_pList, pRow);
    QSignalSpy xLink(m_pList.get(), &QDbTagResList::linkInfoItems);
    QSignalSpy xLabel(m_pList.get(), &QDbTagResList::labelInfoItems);
    QMimeData* pData = itemsData({m_sA, m_sD}, m_pDb.get());

    // With Alt held the drop makes a link at once, without a menu. The signal carries the dragged
    // paths first and the row dropped on second.
    DropResult r = dragOver(*m_pList, *pData, pt, Qt::AltModifier);
    EXPECT_TRUE(r.bEnterAccepted);
    EXPECT_EQ(r.nMoveAction, Qt::LinkAction);
    ASSERT_EQ(xLink.count(), 1);
    EXPECT_EQ(xLink.at(0).at(0).toStringList(), (QStringList{m_sA, m_sD}));
    EXPECT_EQ(xLink.at(0).at(1).toString(), sRow);

    _CUiResponder::_CScope xUi;
    // Queued before the drop, because dragOver does not return until the menu has been answered.
    _CUiResponder::push(_CAnswer::pick(QStringLiteral("Label with Sub")));
    r = dragOver(*m_pList, *pData, pt, Qt::NoModifier);
    EXPECT_TRUE(r.bDropAccepted);
    ASSERT_EQ(xLabel.count(), 1);
    EXPECT_EQ(xLabel.at(0).at(1).toStringList(), QStringList{"Work/Sub/"});
    EXPECT_EQ(_CUiResponder::shown().last().vLines,
              (QStringList{"Label with Sub", "Make item link", "Cancel"}));
    _CUiResponder::push(_CAnswer::pick(QStringLiteral("Cancel")));
    r = dragOver(*m_pList, *pData, pt, Qt::NoModifier);
    EXPECT_TRUE(r.bDropAccepted);
    // Cancelling still accepts the drop but sends nothing: the total stays at the one link and the
    // one label from before.
    EXPECT_EQ(xLabel.count() + xLink.count(), 2);

    // Data of another database object, and data that carries no stamp, are refused.
    _CDbItem xOther;
    int nErr = 0;
    ASSERT_TRUE(xOther.create(qs(m_xDir.file("other.kvx")), 0, QString(), true, nErr));
    // Both entries are cast to the same pointer type, since a braced list with a bare nullptr in
    // it would have no common type to loop over.
    for (const _CDbItem* pFrom :
         {static_cast<const _CDbItem*>(&xOther), static_cast<const _CDbItem*>(nullptr)}) {
        r = dragOver(*m_pList, *itemsData({m_sA}, pFrom), pt, Qt::AltModifier);
        EXPECT_FALSE(r.bEnterAccepted);
        EXPECT_FALSE(r.bMoveAccepted);
        EXPECT_FALSE(r.bDropAccepted);
    }
    EXPECT_EQ(xLink.count(), 1);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(TagResList, DropsOntoACalendarListingAndRefusals)
{
    const _CCalendarPeriod xJan(QDate(2024, 1, 1), QDate(2024, 1, 31));
    const _CCalendarPeriod xFeb(QDate(2024, 2, 1), QDate(2024, 2, 29));
    m_pList->setDragDropEnabled(true);
    showWidget(*m_pList);
    QSignalSpy xCal(m_pList.get(), &QDbTagResList::calendarInfoItems);
    QMimeData* pData = itemsData({m_sB}, m_pDb.get());

    m_pList->loadDatedItems({xJan, xFeb});
    // January finds A and February finds C.
    ASSERT_EQ(m_pList->topLevelItemCount(), 2);
    QPoint pt = centreOf(*m_pList, m_pList->topLevelItem(0));
    // Control asks for tagging with the listed period. With two periods there is no single one to
    // use, so the move is refused, though entering is accepted because a link is still possible.
    DropResult r = dragOver(*m_pList, *pData, pt, Qt::ControlModifier);
    EXPECT_TRUE(r.bEnterAccepted);
    EXPECT_FALSE(r.bMoveAccepted); // two periods: no tag
    EXPECT_EQ(xCal.count(), 0);
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::pick(QString()));
        dragOver(*m_pList, *pData, pt, Qt::NoModifier);
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown().at(0).vLines.first(),
                  "Link with " + QDbTagResList::periodText(xJan));
        // The entry names the first period but is disabled, for the same reason as with Control.
        EXPECT_FALSE(_CUiResponder::shown().at(0).vEnabled.first());
    }

    m_pList->loadDatedItems({xJan});
    // Loading a listing replaces the rows, so the drop point is worked out anew each time.
    pt = centreOf(*m_pList, m_pList->topLevelItem(0));
    r = dragOver(*m_pList, *pData, pt, Qt::ControlModifier);
    EXPECT_EQ(r.nMoveAction, Qt::CopyAction);
    ASSERT_EQ(xCal.count(), 1);
    EXPECT_EQ(xCal.at(0).at(0).toStringList(), QStringList{m_sB});
    EXPECT_EQ(xCal.at(0).at(1).value<_CCalendarPeriod>(), xJan);

    // Given items and threads take no drops; nor does a read-only database.
    m_pList->loadThreadedItems(QStringLiteral("t1"));
    pt = centreOf(*m_pList, m_pList->topLevelItem(0));
    // The row and the stamped data are both valid here, and Alt worked on a label listing, so the
    // refusal comes from the kind of listing alone.
    EXPECT_FALSE(dragOver(*m_pList, *pData, pt, Qt::AltModifier).bEnterAccepted);
    m_pList->loadInfoItems({m_sA});
    pt = centreOf(*m_pList, m_pList->topLevelItem(0));
    EXPECT_FALSE(dragOver(*m_pList, *pData, pt, Qt::AltModifier).bMoveAccepted);
    // A period of one day is written as a single date, not as a range with the same date twice.
    EXPECT_EQ(QDbTagResList::periodText(_CCalendarPeriod(QDate(2024, 3, 1), QDate(2024, 3, 1))),
              "[" + QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat) + "]");
}
