// The saved searches list: columns, status texts, running, renaming rules and warnings,
// the sort toggle and restore, deleting with and without confirmation, moves that mirror
// the table, icons, the drag payload, and a read-only database refusing every change.
#include "search/QDbSavedSearchesList.h"

#include "SearchFixture.h"
#include "SearchUiTestUtil.h"
#include "model/DbItems.h"
#include "model/DbTableOps.h"
#include "model/QueryItems.h"
#include "search/QueryItemDrag.h"
#include "settings/AppSettings.h"
#include "widgets/LabelDispAttr.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"

#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace search_test;

// Seeds a database with three saved searches and checks that a list widget on it and the
// database's query table stay in step. Each test builds its own list on m_pDb and fills it with
// loadSavedSearches(); what it then does is checked twice, in the rows through rowNames() or
// cells() and in the table through tableNames() or isModified(). Message boxes are answered by
// _CUiResponder, so an answer has to be queued before the call that opens the box. Settings in
// g_xOpt and the drag handler are global and are put back in TearDown().
class QDbSavedSearchesListTest : public SearchDbTest
{
protected:
    void SetUp() override
    {
        SearchDbTest::SetUp();
        // A fatal assertion in the base SetUp() only leaves that function, so without this check
        // the code below would use a database that may not be open.
        if (HasFatalFailure())
            return;
        // Only the name and the phrase are set here, so this row shows what the defaults look
        // like: "[Indexes]", all three scopes and "--" in the date columns.
        _CQueryItem a(QStringLiteral("alpha"));
        a.m_sName = QStringLiteral("beta search");
        _CQueryItem b(QStringLiteral("gamma -beta"));
        b.m_sName = QStringLiteral("Alpha labels");
        b.m_bMatchPartialWords = true;
        b.m_bLabels = true;
        b.m_vLabels = QStringList{QStringLiteral("Work"), QStringLiteral("Home")};
        // 0 is the value that the list shows as "All" in column 5.
        b.m_nLabelsLogicOpr = 0;
        b.m_bLastModified = true;
        // Local noon is far from midnight at both ends, and the column shows just the dates: "[2
        // January - 3 February]" in the locale's short form.
        b.m_tLastModifiedStart = QDateTime(QDate(2024, 1, 2), QTime(12, 0)).toSecsSinceEpoch();
        b.m_tLastModifiedEnd = QDateTime(QDate(2024, 2, 3), QTime(12, 0)).toSecsSinceEpoch();
        _CQueryItem c;
        c.m_sName = QStringLiteral("calendar");
        c.m_bScopeTitles = false;
        c.m_bCalendar = true;
        c.m_tCalendarStart = QDateTime(QDate(2023, 5, 1), QTime(12, 0)).toSecsSinceEpoch();
        c.m_tCalendarEnd = c.m_tCalendarStart;
        // Insertion order gives the table indexes the tests rely on: 0 "beta search", 1 "Alpha
        // labels", 2 "calendar". An m_nID of -1 means the search was not added.
        for (const _CQueryItem* p : {&a, &b, &c})
            ASSERT_NE(_CDbTableOps::addQuery(*m_pDb, *p, false).m_nID, -1);
        // With the flag cleared, a later isModified() tells only of what the test itself changed.
        table()->setModified(false);
    }
    void TearDown() override
    {
        // The handler set by the drag test captures a local variable of that test by reference, so
        // it must not outlive it. Doing this here also covers a test that an assertion ended
        // early.
        _CUiChoices::setDragHandler(nullptr);
        SearchDbTest::TearDown();
        resetSettings();
    }
    // Looked up on each call and not kept, because reopenReadonly() replaces the database object
    // behind m_pDb.
    _CQueryItems* table() { return _CDbTableOps::queries(*m_pDb); }
    QStringList tableNames()
    {
        QStringList v;
        for (const _CQueryItem& x : table()->m_vItems)
            v << x.m_sName;
        return v;
    }
    static QStringList rowNames(const QDbSavedSearchesList& x)
    {
        QStringList v;
        for (int i = 0; i < x.topLevelItemCount(); ++i)
            v << x.topLevelItem(i)->text(0);
        return v;
    }
    static QStringList cells(const QTreeWidgetItem* p)
    {
        QStringList v;
        for (int i = 0; i < 8; ++i)
            v << p->text(i);
        return v;
    }
    // Reopens the database read-only (committed first).
    void reopenReadonly()
    {
        int nErr = 0;
        table()->setModified(true); // SetUp cleared the flag; the table must be written
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
        // The old item leaves the global list before reset() destroys it; otherwise the list would
        // keep a pointer to a deleted object.
        g_vDbItems.take(m_pDb.get());
        m_pDb.reset(new _CDbItem);
        ASSERT_TRUE(m_pDb->open(m_sDbPath, true, 0, QString(), nErr)) << nErr;
        g_vDbItems.append(m_pDb.get());
    }
};

TEST_F(QDbSavedSearchesListTest, ColumnsAndStatus)
{
    // The last argument makes the list editable; the rename and read-only tests pass false.
    QDbSavedSearchesList x(nullptr, m_pDb.get(), true);
    QSignalSpy xStatus(&x, &QDbSavedSearchesList::statusMsgChanged);
    // Asked before loading, the status has no count: an empty list shows the bare title.
    x.updateStatusMsg();
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Saved Searches"));
    x.loadSavedSearches();
    ASSERT_EQ(x.getCount(), 3);
    EXPECT_EQ(x.headerItem()->text(7), QStringLiteral("Calendar"));
    EXPECT_EQ(cells(x.topLevelItem(0)),
              (QStringList{QStringLiteral("beta search"), QStringLiteral("alpha"),
                           QStringLiteral("[Indexes]"), QStringLiteral("[Titles, Contents, Attachments]"),
                           QString(), QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")}));
    // The expected dates are formatted with the default locale, so the comparison does not depend
    // on the machine's regional settings.
    const QString d1 = QLocale().toString(QDate(2024, 1, 2), QLocale::ShortFormat);
    const QString d2 = QLocale().toString(QDate(2024, 2, 3), QLocale::ShortFormat);
    EXPECT_EQ(
        cells(x.topLevelItem(1)),
        (QStringList{QStringLiteral("Alpha labels"), QStringLiteral("gamma -beta"),
                     QStringLiteral("[Partial Words]"), QStringLiteral("[Titles, Contents, Attachments]"),
                     QStringLiteral("Work; Home"), QStringLiteral("All"),
                     QStringLiteral("[%1 - %2]").arg(d1, d2), QStringLiteral("--")}));
    // Besides its text "Work; Home", the label cell holds one display attribute per label under
    // Qt::UserRole.
    EXPECT_EQ(x.topLevelItem(1)->data(4, Qt::UserRole).value<QList<_CLabelDispAttr>>().size(), 2);
    EXPECT_EQ(x.topLevelItem(2)->text(3), QStringLiteral("[Contents, Attachments]"));
    // A search without a modification range stores a null date as its sort value, which is why
    // such rows come first when column 6 is sorted ascending.
    EXPECT_TRUE(x.topLevelItem(2)->data(6, Qt::UserRole).toDateTime().isNull());

    x.updateStatusMsg();
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Saved Searches: 3"));
    // Selecting rows emits the status without a call to updateStatusMsg(). takeLast() reads the
    // newest text, after the second selection: 2 of 3.
    x.topLevelItem(0)->setSelected(true);
    x.topLevelItem(2)->setSelected(true);
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Saved Searches: 2 / 3"));

    // Double-clicking runs the row's search; nothing without a row.
    QSignalSpy xRun(&x, &QDbSavedSearchesList::runSavedSearch);
    // The call with a null row comes first, so the count of 1 below shows that it emitted nothing
    // and the double click emitted once.
    x.onRunSavedSearch(nullptr);
    emit x.itemDoubleClicked(x.topLevelItem(1), 0);
    ASSERT_EQ(xRun.count(), 1);
    EXPECT_EQ(xRun.at(0).at(0).value<_CQueryItem>().m_sName, QStringLiteral("Alpha labels"));
    EXPECT_TRUE(x.itemOf(table()->m_vItems.at(2)) == x.topLevelItem(2));
    // No row gives an item with the id -1, the same value that marks a failed addQuery().
    EXPECT_EQ(x.queryItemOf(nullptr).m_nID, -1);
}

TEST_F(QDbSavedSearchesListTest, RenameRulesAndWarnings)
{
    QDbSavedSearchesList x(nullptr, m_pDb.get(), true);
    x.loadSavedSearches();
    QTreeWidgetItem* p = x.topLevelItem(0);
    _CUiResponder::_CScope xUi;

    // The cases run in this order on one row, so each starts from the name the one before left.
    // The first three leave "beta search" in place; only the last changes it.
    const struct
    {
        const char* pszNew;
        const char* pszShown; // what the row shows afterwards
        bool bWarning;
    } vCases[] = {
        {"", "beta search", false},
        {"beta search", "beta search", false},
        {"Alpha labels", "beta search", true},
        {"renamed", "renamed", false},
    };
    for (const auto& c : vCases) {
        if (c.bWarning)
            _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        // shown() keeps the boxes of the whole scope, so a case is judged by the difference: 1 for
        // the taken name, 0 for the others.
        const int nShown = _CUiResponder::shown().size();
        QString s = QString::fromLatin1(c.pszNew);
        // The string goes in as the wanted name and comes back as the one to show. For "Alpha
        // labels", which row 1 already has, it comes back as "beta search".
        x.onRenameSaveSearch(p, s);
        EXPECT_EQ(s, QLatin1String(c.pszShown)) << c.pszNew;
        EXPECT_EQ(_CUiResponder::shown().size() - nShown, c.bWarning ? 1 : 0) << c.pszNew;
    }
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines.at(0), QStringLiteral("The query item already exists."));
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines.last(), QStringLiteral("Alpha labels")); // the detail line
    EXPECT_EQ(tableNames().at(0), QStringLiteral("renamed"));
    EXPECT_TRUE(table()->isModified());

    // A row whose search is gone cannot be renamed.
    ASSERT_TRUE(_CDbTableOps::removeQuery(*m_pDb, table()->m_vItems.at(2).m_nID));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    QString s = QStringLiteral("new");
    // The search was removed from the table only, so the list still has row 2. With no stored name
    // to go back to, the string comes back empty.
    x.onRenameSaveSearch(x.topLevelItem(2), s);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(_CUiResponder::shown().last().vLines.at(0), QStringLiteral("Failed to rename the query item."));

    // In place: the editor's text goes through the same rules.
    x.show();
    ASSERT_TRUE(x.goEditMode(x.topLevelItem(1)));
    // Item views create their editors as children of the viewport, so the line edit is looked up
    // there.
    auto* pEditor = x.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(pEditor);
    pEditor->setText(QStringLiteral("edited"));
    QTest::keyClick(pEditor, Qt::Key_Return); // the delegate closes the editor queued
    ASSERT_TRUE(QTest::qWaitFor([&] { return !x.itemInEdit(); }, 2000));
    EXPECT_EQ(x.topLevelItem(1)->text(0), QStringLiteral("edited"));
    EXPECT_EQ(tableNames().at(1), QStringLiteral("edited"));

    // A list that is not editable never renames.
    QDbSavedSearchesList y(nullptr, m_pDb.get(), false);
    y.loadSavedSearches();
    EXPECT_FALSE(y.goEditMode(y.topLevelItem(0)));
    s = QStringLiteral("other");
    // Called directly, past the refused edit mode, the rename still does not reach the table:
    // entry 0 keeps "renamed" from the cases above.
    y.onRenameSaveSearch(y.topLevelItem(0), s);
    EXPECT_EQ(tableNames().at(0), QStringLiteral("renamed"));
}

TEST_F(QDbSavedSearchesListTest, SortToggleAndRestore)
{
    QDbSavedSearchesList x(nullptr, m_pDb.get(), true);
    x.loadSavedSearches();
    EXPECT_FALSE(x.isSortingEnabled());
    // Emitting the signal bypasses the header's own mouse handling, so only the list's reaction is
    // tested: the first click turns sorting on by that column.
    emit x.header()->sectionClicked(0);
    EXPECT_TRUE(x.isSortingEnabled());
    // Byte order: capitals first.
    EXPECT_EQ(rowNames(x), (QStringList{QStringLiteral("Alpha labels"), QStringLiteral("beta search"),
                                        QStringLiteral("calendar")}));
    emit x.header()->sectionClicked(6);
    EXPECT_EQ(x.sortColumn(), 0); // further clicks are the header's own
    x.sortByColumn(6, Qt::AscendingOrder);
    EXPECT_EQ(rowNames(x).last(), QStringLiteral("Alpha labels")); // invalid dates first
    // Only "Alpha labels" has labels, so descending order brings it to the top.
    x.sortByColumn(4, Qt::DescendingOrder);
    EXPECT_EQ(rowNames(x).first(), QStringLiteral("Alpha labels"));
    // A double click on a section other than the sorted one also ends sorting, and the rows return
    // to the table's order: beta, Alpha, calendar.
    emit x.header()->sectionDoubleClicked(3);
    EXPECT_FALSE(x.isSortingEnabled());
    EXPECT_EQ(rowNames(x), tableNames());
}

TEST_F(QDbSavedSearchesListTest, DeleteMoveAndIcons)
{
    QDbSavedSearchesList x(nullptr, m_pDb.get(), true);
    x.loadSavedSearches();
    _CUiResponder::_CScope xUi;

    // Moves mirror the table; the row stays current.
    x.setCurrentSavedSearch(x.topLevelItem(0));
    // The first row cannot go further up, and the return value says so. The move down that follows
    // swaps it with "Alpha labels" in both list and table.
    EXPECT_FALSE(x.moveItemUp());
    EXPECT_TRUE(x.moveItemDown());
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("Alpha labels"), QStringLiteral("beta search"),
                                         QStringLiteral("calendar")}));
    EXPECT_EQ(rowNames(x), tableNames());
    EXPECT_EQ(x.curSearch().m_sName, QStringLiteral("beta search"));
    EXPECT_TRUE(table()->isModified());
    // The order becomes Alpha, calendar, beta; the next move down is refused at the bottom, and
    // the move up restores Alpha, beta, calendar. The deletion below depends on this order.
    EXPECT_TRUE(x.moveItemDown());
    EXPECT_FALSE(x.moveItemDown());
    EXPECT_TRUE(x.moveItemUp());
    EXPECT_EQ(rowNames(x), tableNames());

    // Icons.
    const qint64 nOld = table()->m_vItems.at(0).m_nIcon;
    EXPECT_TRUE(x.setItemIcon(x.topLevelItem(0), 7));
    // The result tells whether something changed, so setting the same icon again gives false. The
    // check that nOld is not 7 proves that the first call was a real change.
    EXPECT_FALSE(x.setItemIcon(x.topLevelItem(0), 7));
    EXPECT_EQ(table()->m_vItems.at(0).m_nIcon, 7);
    EXPECT_NE(nOld, 7);

    // Deleting asks first; No keeps everything.
    x.clearSelection();
    // After the moves, rows 0 and 2 are "Alpha labels" and "calendar", so a confirmed deletion
    // leaves just "beta search".
    x.topLevelItem(0)->setSelected(true);
    x.topLevelItem(2)->setSelected(true);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    // The return value is the number of searches deleted, hence 0 after No.
    EXPECT_EQ(x.deleteSelectedSearches(), 0);
    EXPECT_EQ(x.getCount(), 3);
    EXPECT_EQ(_CUiResponder::shown().last().vLines.at(0),
              QStringLiteral("Deleting the selected query items; Are you sure?"));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_EQ(x.deleteSelectedSearches(), 2);
    EXPECT_EQ(tableNames(), QStringList{QStringLiteral("beta search")});
    EXPECT_EQ(rowNames(x), tableNames());

    g_xOpt.m_bAppPromptOnSearchesDeletion = false;
    // No answer is queued from here on; an unchanged number of boxes proves that the option
    // suppresses the question.
    const int nShown = _CUiResponder::shown().size();
    x.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(x.deleteSelectedSearches(), 1);
    EXPECT_EQ(_CUiResponder::shown().size(), nShown); // no question
    EXPECT_EQ(x.getCount(), 0);
}

TEST_F(QDbSavedSearchesListTest, ReadonlyDatabaseRefusesChanges)
{
    reopenReadonly();
    QDbSavedSearchesList x(nullptr, m_pDb.get(), false);
    x.loadSavedSearches();
    ASSERT_EQ(x.getCount(), 3);
    _CUiResponder::_CScope xUi;
    // With the question switched off, a result of 0 below comes from the read-only database and
    // not from an unconfirmed box.
    g_xOpt.m_bAppPromptOnSearchesDeletion = false;
    x.setCurrentSavedSearch(x.topLevelItem(0));
    x.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(x.deleteSelectedSearches(), 0);
    EXPECT_FALSE(x.moveItemDown());
    EXPECT_FALSE(x.setItemIcon(x.topLevelItem(0), 9));
    EXPECT_EQ(x.applyCustomIcon(9), 0);
    // No result is checked here; the unchanged count and names show that nothing was added.
    x.saveSearch(_CQueryItem(QStringLiteral("new")));
    EXPECT_EQ(x.getCount(), 3);
    EXPECT_EQ(rowNames(x), tableNames());
    EXPECT_FALSE(table()->isModified());

    // Editable by mistake: renaming still refuses on the database.
    x.m_bEditable = true;
    // The flag opens only the list's own guard. The refusal now comes with a message box, and the
    // old name is handed back for the row.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    QString s = QStringLiteral("renamed");
    x.onRenameSaveSearch(x.topLevelItem(0), s);
    EXPECT_EQ(s, QStringLiteral("beta search"));
    EXPECT_EQ(tableNames().at(0), QStringLiteral("beta search"));
}

TEST_F(QDbSavedSearchesListTest, SaveSearchAndDragPayload)
{
    QDbSavedSearchesList x(nullptr, m_pDb.get(), true);
    x.loadSavedSearches();
    _CQueryItem q(QStringLiteral("delta"));
    q.m_sName = QStringLiteral("calendar");
    // The replacement keeps the third position instead of being appended, and it becomes the
    // current search, as its phrase "delta" shows.
    x.saveSearch(q); // replaces the search of the same name
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("beta search"), QStringLiteral("Alpha labels"),
                                         QStringLiteral("calendar")}));
    EXPECT_EQ(rowNames(x), tableNames());
    EXPECT_EQ(x.curSearch().findPhrase(false), QStringLiteral("delta"));

    const qint64 n1 = table()->m_vItems.at(0).m_nID, n2 = table()->m_vItems.at(1).m_nID;
    QList<QPair<QString, QIcon>> vPicture;
    // The caller owns the returned data, hence the unique_ptr. vPicture receives one name and icon
    // per dragged row.
    std::unique_ptr<QMimeData> pData(x.makeDragData({x.topLevelItem(0), x.topLevelItem(1)}, vPicture));
    ASSERT_TRUE(pData);
    EXPECT_EQ(pData->formats(), QStringList{QStringLiteral("application/kvx-queryitem")});
    // The payload alternates id and database path, separated by semicolons. %2 stands twice
    // because both rows come from the same database: ids 1 and 2 would give "1;path;2;path".
    EXPECT_EQ(pData->data(QStringLiteral("application/kvx-queryitem")),
              QStringLiteral("%1;%2;%3;%2").arg(n1).arg(m_sDbPath).arg(n2).toUtf8());
    EXPECT_EQ(vPicture.size(), 2);
    QList<QPair<_TQueryID, QString>> vBack;
    ASSERT_TRUE(parseQueryItemDragData(pData->data(QStringLiteral("application/kvx-queryitem")), vBack));
    EXPECT_EQ(vBack.size(), 2);
    // In a path ";" becomes %3B, since it separates the parts, and "%" becomes %25, so that
    // decoding stays unambiguous.
    EXPECT_EQ(queryItemDragData({{5, QStringLiteral("/a;b%.kvx")}}), QByteArray("5;/a%3Bb%25.kvx"));

    ViewMainWnd xWnd;
    // Three conditions each prevent a drag: a busy main window, the option switched off, and an
    // empty set of rows. Each is restored before the next is tried, so that one cause is tested at
    // a time.
    xWnd.setBusy(true);
    EXPECT_EQ(x.makeDragData({x.topLevelItem(0)}, vPicture), nullptr);
    xWnd.setBusy(false);
    g_xOpt.m_bNavSavedSearchesDragDrop = false;
    EXPECT_EQ(x.makeDragData({x.topLevelItem(0)}, vPicture), nullptr);
    g_xOpt.m_bNavSavedSearchesDragDrop = true;
    EXPECT_EQ(x.makeDragData({}, vPicture), nullptr);

    // A real drag offers the move action.
    Qt::DropActions xOffered;
    // The handler takes the place of the blocking system drag: it records the offered actions and
    // reports a finished move.
    _CUiChoices::setDragHandler([&xOffered](QDrag*, Qt::DropActions x, Qt::DropAction) {
        xOffered = x;
        return Qt::MoveAction;
    });
    x.setDragDropEnabled(true);
    x.resize(500, 200);
    x.show();
    const QPoint pt = x.visualItemRect(x.topLevelItem(0)).center();
    QTest::mousePress(x.viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    // The move is built by hand with the left button among the held buttons, and 40 pixels is
    // beyond Qt's default start distance. sendEvent() delivers it synchronously, so xOffered is
    // set when it returns.
    QMouseEvent xMove(QEvent::MouseMove, pt + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(x.viewport(), &xMove);
    QTest::mouseRelease(x.viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    EXPECT_EQ(xOffered, Qt::DropActions(Qt::MoveAction));
}

} // namespace
