// The results list on the fixture database: the seven columns of title, note, attachment
// and shortcut hits, sorting (also under a Latin-1 locale codec), the header settings, the
// drag data byte for byte, drops, following moves, delist, status texts and tooltips.
#include "search/QSearchResList.h"

#include "SearchFixture.h"
#include "SearchUiTestUtil.h"
#include "core/Clock.h"
#include "core/DateTimeSmart.h"
#include "core/LocalFile.h"
#include "model/DbItems.h"
#include "model/MainWndDb.h"
#include "search/QSearchResList_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/CalendarItem.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QDrag>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

namespace {

using namespace search_test;

class QSearchResListTest : public SearchDbTest
{
protected:
    void TearDown() override
    {
        _CMainWndDb::install(nullptr);
        SearchDbTest::TearDown();
        resetSettings();
    }
    // Lists the rows (in the form of rowsOf) and returns the list's rows in display order.
    QStringList listed(QSearchResList& x, const QString& sRows)
    {
        x.listOut(m_pDb.get(), rowsOf(sRows), nullptr);
        return shown(x);
    }
    // The listed rows, sorted (the list's own order depends on the modification times).
    static QStringList shown(const QSearchResList& x)
    {
        QStringList v = shownInOrder(x);
        v.sort();
        return v;
    }
    static QStringList shownInOrder(const QSearchResList& x)
    {
        QStringList v;
        for (int i = 0; i < x.topLevelItemCount(); ++i) {
            for (int k = 0; k < x.topLevelItem(i)->childCount(); ++k) {
                _CQueryResult r;
                QSearchResList::getResultData(x.topLevelItem(i)->child(k), r);
                v << rowText(r);
            }
        }
        return v;
    }
    static QStringList cells(const QTreeWidgetItem* p)
    {
        QStringList v;
        for (int i = 0; i < 7; ++i)
            v << p->text(i);
        return v;
    }
    // n items "n0" ... with a plain-text note each; their note rows in the form of rowsOf.
    QString makeNotes(int n)
    {
        QStringList v;
        for (int i = 0; i < n; ++i) {
            const QString sName = QStringLiteral("n%1").arg(i);
            makeFile(makeItem(sName, QStringLiteral("Note %1").arg(i)), QStringLiteral("_~_~_notes.txt"),
                     QByteArray("text"));
            v << sName + QStringLiteral("/_~_~_notes.txt");
        }
        return v.join(QLatin1Char(' '));
    }
    QTreeWidgetItem* rowOf(QSearchResList& x, const QString& sRow)
    {
        const _CQueryResult r = *rowsOf(sRow).begin();
        QTreeWidgetItem* pDb = x.dbItemOf(m_pDb.get());
        for (int k = 0; pDb && k < pDb->childCount(); ++k) {
            _CQueryResult y;
            if (QSearchResList::getResultData(pDb->child(k), y) && y == r)
                return pDb->child(k);
        }
        return nullptr;
    }
};

TEST_F(QSearchResListTest, ColumnsOfEachKindOfHit)
{
    // No theme is loaded here: the outline icons get a picture, as a theme gives them.
    struct IconsKept
    {
        _CCommonIcons xKept = commonIcons();
        ~IconsKept() { commonIcons() = xKept; }
    } xIconsKept;
    QPixmap xPix(16, 16);
    xPix.fill(Qt::darkCyan);
    commonIcons().m_icoOutlineRoot = commonIcons().m_icoOutlineBranch = commonIcons().m_icoOutlineLeaf =
        QIcon(xPix);
    const QString sEmpty = makeFile(itemPath(QStringLiteral("5")), QStringLiteral("empty.txt"), QByteArray());
    QSearchResList x;
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(x.listOut(m_pDb.get(),
                        rowsOf(QStringLiteral("1 1/_~_~_notes.html 1/plan.txt 1/link.url 5/empty.txt "
                                              "6 1/gone.txt 2/3")),
                        nullptr),
              6);
    EXPECT_TRUE(
        xLog.contains(QStringLiteral("Entry no longer existing:"))); // the trashed item, a missing file
    ASSERT_EQ(x.topLevelItemCount(), 1);
    const QTreeWidgetItem* pDbRow = x.topLevelItem(0);
    EXPECT_EQ(pDbRow->text(0), QStringLiteral("search"));
    EXPECT_EQ(pDbRow->type(), int(QSearchResList::ItemTypeDb));
    EXPECT_FALSE(pDbRow->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(pDbRow->isExpanded());

    _CCalendarItem xCal;
    ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(itemPath(QStringLiteral("1")), xCal));
    const QString sCal = xCal.displayText();
    ASSERT_FALSE(sCal.isEmpty());
    QTreeWidgetItem* pTitle = rowOf(x, QStringLiteral("1"));
    ASSERT_TRUE(pTitle);
    const QString sFolderTime =
        _CDateTimeSmart(QDateTime::fromSecsSinceEpoch(m_pDb->getModifyTime(itemPath(QStringLiteral("1")))))
            .smartString();
    EXPECT_EQ(cells(pTitle), (QStringList{QStringLiteral("Alpha project"), QStringLiteral("<Title>"),
                                          sFolderTime, QStringLiteral("--"), QStringLiteral("Work"), sCal,
                                          QStringLiteral("Alpha project")}));
    EXPECT_TRUE(pTitle->icon(1).isNull());
    EXPECT_FALSE(pTitle->icon(0).isNull());
    EXPECT_EQ(pTitle->data(3, Qt::UserRole).toLongLong(), -1);

    QTreeWidgetItem* pNote = rowOf(x, QStringLiteral("1/_~_~_notes.html"));
    ASSERT_TRUE(pNote);
    EXPECT_EQ(pNote->text(1), QStringLiteral("<Default Content>"));
    EXPECT_TRUE(pNote->icon(1).isNull());
    QTreeWidgetItem* pPlan = rowOf(x, QStringLiteral("1/plan.txt"));
    ASSERT_TRUE(pPlan);
    EXPECT_EQ(pPlan->text(1), QStringLiteral("plan.txt"));
    EXPECT_EQ(pPlan->text(3), QStringLiteral("11 Bytes"));
    EXPECT_EQ(pPlan->textAlignment(3), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(pPlan->icon(1).isNull());

    // A shortcut shows its target's time and size; a size of 0 shows "--", its tooltip 0.
    QTreeWidgetItem* pLink = rowOf(x, QStringLiteral("1/link.url"));
    ASSERT_TRUE(pLink);
    EXPECT_EQ(pLink->text(3), QStringLiteral("12 Bytes"));
    QTreeWidgetItem* pZero = rowOf(x, QStringLiteral("5/empty.txt"));
    ASSERT_TRUE(pZero) << sEmpty.toStdString();
    EXPECT_EQ(pZero->text(3), QStringLiteral("--"));
    EXPECT_EQ(x.getTooltipForResultEntry(pZero, 3), QStringLiteral("0 Bytes"));
    EXPECT_EQ(rowOf(x, QStringLiteral("2/3"))->text(6), QStringLiteral("Beta notes/Gamma child"));
    EXPECT_EQ(rowOf(x, QStringLiteral("2/3"))->text(4), QStringLiteral("Work/Plans"));

    ASSERT_TRUE(QFile::remove(m_sTarget));
    ASSERT_TRUE(x.refreshResultItem(pLink, nullptr));
    EXPECT_EQ(pLink->text(2), QStringLiteral("--"));
    EXPECT_EQ(pLink->text(3), QStringLiteral("--"));
    EXPECT_TRUE(x.getTooltipForResultEntry(pLink, 3).isEmpty());

    // Listed once only through the single-hit form.
    xLog.clear();
    EXPECT_FALSE(x.listOut(m_pDb.get(), *rowsOf(QStringLiteral("1/plan.txt")).begin()));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Entry already listed: sQsfPath=")));
    EXPECT_TRUE(x.listOut(m_pDb.get(), *rowsOf(QStringLiteral("4")).begin()));
    EXPECT_EQ(x.getCount(false), 7);
    EXPECT_EQ(x.getCount(true), 8);
}

// Hits whose entries the database does not hold (an index answering for another file):
// no row, and no empty database row either, through the listing and the single-hit form;
// a database row already there stays.
TEST_F(QSearchResListTest, HitsOfEntriesTheDatabaseDoesNotHoldLeaveNoRow)
{
    QSearchResList x;
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(x.listOut(m_pDb.get(), rowsOf(QStringLiteral("9 9/_~_~_notes.txt 1/gone.txt")), nullptr), 0);
    EXPECT_EQ(x.topLevelItemCount(), 0);
    EXPECT_FALSE(x.listOut(m_pDb.get(), *rowsOf(QStringLiteral("9")).begin()));
    EXPECT_EQ(x.topLevelItemCount(), 0);
    EXPECT_EQ(x.listOut(m_pDb.get(), rowsOf(QStringLiteral("1")), nullptr), 1);
    EXPECT_EQ(x.listOut(m_pDb.get(), rowsOf(QStringLiteral("9")), nullptr), 0);
    EXPECT_FALSE(x.listOut(m_pDb.get(), *rowsOf(QStringLiteral("9/_~_~_notes.txt")).begin()));
    ASSERT_EQ(x.topLevelItemCount(), 1);
    EXPECT_EQ(x.topLevelItem(0)->childCount(), 1);
}

// A listing reads the zone and today once: its time texts are those of the C library's
// local time, also in a zone with summer time and on a day other than the entries'.
TEST_F(QSearchResListTest, TimeTextsFollowTheLocalZone)
{
    const QByteArray xTz = qgetenv("TZ");
    const QString sRows = QStringLiteral("1 1/_~_~_notes.html 1/plan.txt 2/3 4 5");
    for (const char* pszZone : {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kolkata"}) {
        SCOPED_TRACE(pszZone);
        qputenv("TZ", pszZone);
        tzset();
        for (int nDays : {0, 1}) {
            const QDateTime tNow = QDateTime::currentDateTime().addDays(nDays);
            _CClock::_CFixed xClock(tNow);
            QSearchResList x;
            ASSERT_EQ(x.listOut(m_pDb.get(), rowsOf(sRows), nullptr), 6);
            for (const QString& sRow : sRows.split(QLatin1Char(' '))) {
                const _CQueryResult r = *rowsOf(sRow).begin();
                const qint64 t =
                    m_pDb->getModifyTime(_CLocalFile::concatenate(r.m_sItemPath, r.m_sEntryName));
                ASSERT_GT(t, 0) << qPrintable(sRow);
                EXPECT_EQ(rowOf(x, sRow)->text(QSearchResList::ColModified),
                          _CDateTimeSmart(QDateTime::fromSecsSinceEpoch(t)).smartString())
                    << qPrintable(sRow);
            }
        }
    }
    if (xTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", xTz);
    tzset();
}

// The offsets a listing keeps between a zone's transitions give every time the wall clock
// the zone itself gives, in any order of times: across summer-time changes, half-hour and
// 45-minute zones, the zone's history before 1970 and its rules after the last transition.
TEST(ZoneOffsets, WallClockAsTheZoneGivesIt)
{
    const qint64 t1900 = -2208988800, t2100 = 4102444800;
    for (const char* pszZone : {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kolkata",
                                "Australia/Lord_Howe", "Pacific/Chatham", "America/Sao_Paulo"}) {
        SCOPED_TRACE(pszZone);
        const QTimeZone xZone(pszZone);
        ASSERT_TRUE(xZone.isValid());
        // Every transition and a second either side, then a sweep over two centuries.
        std::vector<qint64> vTimes;
        for (const QTimeZone::OffsetData& d :
             xZone.transitions(QDateTime::fromSecsSinceEpoch(t1900, Qt::UTC),
                               QDateTime::fromSecsSinceEpoch(t2100, Qt::UTC))) {
            const qint64 t = d.atUtc.toSecsSinceEpoch();
            vTimes.insert(vTimes.end(), {t - 1, t, t + 1});
        }
        for (qint64 t = t1900; t < t2100; t += 86400 * 5 + 3607)
            vTimes.push_back(t);
        std::vector<qint64> vShuffled = vTimes;
        std::mt19937 xGen(7);
        std::shuffle(vShuffled.begin(), vShuffled.end(), xGen);
        for (const std::vector<qint64>* pOrder : {&vTimes, &vShuffled}) {
            _CZoneOffsets xOffsets(xZone);
            int nWrong = 0;
            for (qint64 t : *pOrder) {
                const QDateTime a = xOffsets.localTime(t), b = QDateTime::fromSecsSinceEpoch(t, xZone);
                if ((a.date() != b.date() || a.time() != b.time()) && ++nWrong <= 3)
                    ADD_FAILURE() << t << ": " << qPrintable(a.toString(Qt::ISODate)) << " instead of "
                                  << qPrintable(b.toString(Qt::ISODate));
            }
            EXPECT_EQ(nWrong, 0);
        }
    }
}

TEST_F(QSearchResListTest, ProgressTextsAndCancel)
{
    QSearchResList x;
    _CProgressIndicator xProgress(QStringLiteral("List"), 3);
    _CProgressHook::_CScope xEsc(3);
    EXPECT_EQ(x.listOut(m_pDb.get(), rowsOf(QStringLiteral("1 2 4")), &xProgress), 2); // stopped at the third
    EXPECT_EQ(shown(x), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(_CProgressHook::stepsSeen(), 3);
}

TEST_F(QSearchResListTest, RowsShowWhileListingAndStopWithAClearedList)
{
    // Every step lets events run; at each round the rows made so far are in the list, and
    // when the list is cleared the listing ends without adding a row to it.
    QSearchResList x;
    _CProgressHook::_CInterval xEvery(0);
    _CProgressIndicator xProgress(QStringLiteral("List"), 5);
    std::vector<int> vSeen;
    QTimer xTimer;
    QObject::connect(&xTimer, &QTimer::timeout, [&] {
        vSeen.push_back(x.getCount(false));
        if (vSeen.back() == 2)
            x.clear();
    });
    xTimer.start(0);
    EXPECT_EQ(x.listOut(m_pDb.get(), rowsOf(QStringLiteral("1 2 4 5 2/3")), &xProgress), 2);
    xTimer.stop();
    vSeen.erase(std::unique(vSeen.begin(), vSeen.end()), vSeen.end());
    EXPECT_EQ(vSeen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(x.getCount(true), 0);
}

TEST_F(QSearchResListTest, AnEntryTrashedWhileTheListingRunsIsLeftOut)
{
    // The listing reads its hits' entries ahead; when events run between reading an entry
    // and making its row, the row shows the entry as it is then: a file trashed in that
    // round of events gets no row, as when the listing reached it only after the trashing.
    QSearchResList x;
    _CProgressHook::_CInterval xEvery(0);
    _CProgressIndicator xProgress(QStringLiteral("List"), 3);
    const _CQueryResults vRows = rowsOf(QStringLiteral("1/plan.txt 2/_~_~_notes.txt 2/list.txt"));
    const _CQueryResult rLast = *vRows.rbegin();
    ASSERT_EQ(rowText(rLast), QStringLiteral("2/list.txt"));
    // Trashed in the round of events of the last hit's own step, when the two rows before
    // it are in the list: after any read ahead of that step, before its row is made.
    bool bTrashed = false;
    QTimer xTimer;
    QObject::connect(&xTimer, &QTimer::timeout, [&] {
        if (!bTrashed && x.getCount(false) == 2)
            bTrashed =
                m_pDb->trashFile(_CLocalFile::concatenate(rLast.m_sItemPath, rLast.m_sEntryName), false);
    });
    xTimer.start(0);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
    EXPECT_EQ(x.listOut(m_pDb.get(), vRows, &xProgress), 2);
    xTimer.stop();
    EXPECT_TRUE(bTrashed);
    EXPECT_EQ(shown(x), (QStringList{QStringLiteral("1/plan.txt"), QStringLiteral("2/_~_~_notes.txt")}));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Entry no longer existing:")));
}

TEST_F(QSearchResListTest, AListingReadsTheRowsThatShowAndTheOthersWhenAsked)
{
    // Enough items that a short shown list cannot show them all, beside the fixture's
    // kinds of hit (title, notes, attachment, shortcut).
    const _CQueryResults vRows = rowsOf(
        QStringLiteral("1 1/_~_~_notes.html 1/plan.txt 1/link.url 2 2/list.txt 2/3 4 ") + makeNotes(60));
    // The same hits added one by one, each filled at once.
    QSearchResList xWhole;
    for (const _CQueryResult& r : vRows)
        ASSERT_TRUE(xWhole.listOut(m_pDb.get(), r));

    QSearchResList x;
    x.resize(500, 160);
    x.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&x));
    ASSERT_EQ(x.listOut(m_pDb.get(), vRows, nullptr), int(vRows.size()));
    x.repaint();
    const QTreeWidgetItem* pDbRow = x.topLevelItem(0);
    ASSERT_TRUE(pDbRow);
    auto fnPending = [](const QTreeWidgetItem* p) {
        return static_cast<const QSearchResList::_CTreeWidgetItem*>(p)->isPending();
    };
    int nPending = 0;
    for (int k = 0; k < pDbRow->childCount(); ++k)
        nPending += fnPending(pDbRow->child(k)) ? 1 : 0;
    EXPECT_GT(nPending, pDbRow->childCount() / 2);
    int nShown = 0;
    for (int y = 0; y < x.viewport()->height(); y += 4) {
        const QTreeWidgetItem* p = x.itemAt(5, y);
        if (p && p->parent()) {
            ++nShown;
            EXPECT_FALSE(fnPending(p)) << y;
        }
    }
    EXPECT_GT(nShown, 0);

    // Read when asked: every cell, icon and sort value as the rows filled at once.
    for (const _CQueryResult& r : vRows) {
        const QString sRow = rowText(r);
        QTreeWidgetItem* pLazy = rowOf(x, sRow);
        QTreeWidgetItem* pWhole = rowOf(xWhole, sRow);
        ASSERT_TRUE(pLazy && pWhole) << sRow.toStdString();
        EXPECT_EQ(cells(pLazy), cells(pWhole)) << sRow.toStdString();
        for (int nCol : {int(QSearchResList::ColModified), int(QSearchResList::ColSize),
                         int(QSearchResList::ColCalendar)})
            EXPECT_EQ(pLazy->data(nCol, Qt::UserRole), pWhole->data(nCol, Qt::UserRole))
                << sRow.toStdString();
        for (int nCol : {int(QSearchResList::ColTitle), int(QSearchResList::ColOccurrence)})
            EXPECT_EQ(pLazy->icon(nCol).isNull(), pWhole->icon(nCol).isNull()) << sRow.toStdString();
        EXPECT_FALSE(fnPending(pLazy));
    }

    // Sorting by a column the listing did not read reads the rows it needs.
    QSearchResList y;
    y.listOut(m_pDb.get(), vRows, nullptr);
    y.sortByColumn(QSearchResList::ColLocation, Qt::AscendingOrder);
    const QTreeWidgetItem* pFirst = y.topLevelItem(0)->child(0);
    EXPECT_EQ(pFirst->text(QSearchResList::ColLocation), QStringLiteral("Alpha project"));
}

TEST_F(QSearchResListTest, RowsNotShownYetKeepTheirCellsWhenTheirDatabaseCloses)
{
    const _CQueryResults vRows = rowsOf(QStringLiteral("1 1/plan.txt 2/3 ") + makeNotes(40));
    auto fnPending = [](const QSearchResList& xList) {
        QStringList v;
        const QTreeWidgetItem* pDbRow = xList.topLevelItem(0);
        for (int k = 0; pDbRow && k < pDbRow->childCount(); ++k) {
            _CQueryResult r;
            if (static_cast<const QSearchResList::_CTreeWidgetItem*>(pDbRow->child(k))->isPending() &&
                QSearchResList::getResultData(pDbRow->child(k), r))
                v << rowText(r);
        }
        return v;
    };
    // Never shown: only the rows the view measured were read.
    QSearchResList x, xLate;
    for (QSearchResList* p : {&x, &xLate}) {
        p->resize(400, 100);
        ASSERT_EQ(p->listOut(m_pDb.get(), vRows, nullptr), int(vRows.size()));
    }
    const QStringList vPending = fnPending(x);
    ASSERT_FALSE(vPending.isEmpty());
    ASSERT_EQ(fnPending(xLate), vPending);

    // Read before the database goes, the rows show what they would have shown.
    EXPECT_EQ(x.fillPendingRows(m_pDb.get()), vPending.size());
    EXPECT_EQ(x.fillPendingRows(nullptr), 0);
    EXPECT_TRUE(fnPending(x).isEmpty());
    QMap<QString, QStringList> mCells;
    for (const QString& sRow : vPending)
        mCells[sRow] = cells(rowOf(x, sRow));
    g_vDbItems.take(m_pDb.get());
    for (const QString& sRow : vPending)
        EXPECT_EQ(cells(rowOf(x, sRow)), mCells[sRow]) << sRow.toStdString();

    // Rows read only after it went show what the listing read: the kind of hit, time and size.
    for (const QString& sRow : vPending) {
        const QStringList v = cells(rowOf(xLate, sRow)), vWhole = mCells[sRow];
        for (int nCol : {int(QSearchResList::ColOccurrence), int(QSearchResList::ColModified),
                         int(QSearchResList::ColSize)})
            EXPECT_EQ(v.at(nCol), vWhole.at(nCol)) << sRow.toStdString();
        EXPECT_EQ(v.at(QSearchResList::ColTitle), QStringLiteral("...."));
    }
    g_vDbItems.append(m_pDb.get());
}

TEST_F(QSearchResListTest, ARowReadWhenShownShowsTheTimeItIsSortedBy)
{
    const _CQueryResults vRows = rowsOf(makeNotes(40));
    QSearchResList xWhole; // filled at once
    for (const _CQueryResult& r : vRows)
        ASSERT_TRUE(xWhole.listOut(m_pDb.get(), r));
    QSearchResList x;
    x.resize(400, 100);
    ASSERT_EQ(x.listOut(m_pDb.get(), vRows, nullptr), int(vRows.size()));
    const QTreeWidgetItem* pDbRow = x.topLevelItem(0);
    QTreeWidgetItem* pRow = nullptr;
    for (int k = 0; !pRow && k < pDbRow->childCount(); ++k) {
        if (static_cast<QSearchResList::_CTreeWidgetItem*>(pDbRow->child(k))->isPending())
            pRow = pDbRow->child(k);
    }
    ASSERT_TRUE(pRow);
    _CQueryResult r;
    ASSERT_TRUE(QSearchResList::getResultData(pRow, r));
    // Its note changes after the listing: the row keeps the time and size it is sorted by.
    const _CDbEntry hNote = m_pDb->getFile(_CLocalFile::concatenate(r.m_sItemPath, r.m_sEntryName), false);
    ASSERT_TRUE(hNote);
    ASSERT_TRUE(m_pDb->setModifyTime(hNote, m_pDb->getModifyTime(r.m_sItemPath) + 86400 * 400));
    const QStringList vShown = cells(pRow), vListed = cells(rowOf(xWhole, rowText(r)));
    EXPECT_EQ(vShown.at(QSearchResList::ColModified), vListed.at(QSearchResList::ColModified));
    EXPECT_EQ(vShown.at(QSearchResList::ColSize), vListed.at(QSearchResList::ColSize));
    EXPECT_EQ(vShown.at(QSearchResList::ColLocation), vListed.at(QSearchResList::ColLocation));
}

// A listing of a database as opened, none of its tables read: every row shows what it shows
// once its tables are read, also the second time (the listing keeps none of them), and
// after changes made since the listing read them aside.
TEST_F(QSearchResListTest, RowsOfTablesNeverReadShowWhatTheyShowOnceRead)
{
    const QString sNotes = makeNotes(40);
    makeFile(makeItem(QStringLiteral("2/3/9"), QStringLiteral("Deep leaf")), QStringLiteral("deep.txt"),
             QByteArray("omega deep"));
    const QString sRows = QStringLiteral("1 1/_~_~_notes.html 1/plan.txt 1/link.url 2 2/list.txt 2/3 "
                                         "2/3/_~_~_notes.md 2/3/9/deep.txt 4/_~_~_notes.rtf 6 ") +
                          sNotes;
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    const auto fnReopen = [&] {
        g_vDbItems.take(m_pDb.get());
        m_pDb = std::make_unique<_CDbItem>();
        ASSERT_TRUE(m_pDb->open(m_sDbPath, false, 0, QString(), nErr)) << nErr;
        g_vDbItems.append(m_pDb.get());
    };
    // Each row's cells and sort values, every row read.
    const auto fnRows = [&](const QString& sListed) {
        QSearchResList x;
        x.listOut(m_pDb.get(), rowsOf(sListed), nullptr);
        x.fillPendingRows(nullptr);
        QMap<QString, QStringList> m;
        for (const QString& sRow : shown(x)) {
            const QTreeWidgetItem* p = rowOf(x, sRow);
            QStringList v = cells(p);
            for (int nCol : {int(QSearchResList::ColModified), int(QSearchResList::ColSize)})
                v << p->data(nCol, Qt::UserRole).toString();
            m.insert(sRow, v);
        }
        return m;
    };
    // The hits as the database read whole shows them: each item's tables read first.
    const auto fnReadWhole = [&](const QString& sListed) {
        for (const _CQueryResult& r : rowsOf(sListed))
            (void)m_pDb->readHitEntry(r.m_sItemPath, r.m_sEntryName,
                                      *std::make_unique<_CDbItem::_CHitEntry>());
        return fnRows(sListed);
    };
    fnReopen();
    const QMap<QString, QStringList> mNeverRead = fnRows(sRows), mAgain = fnRows(sRows);
    fnReopen();
    const QMap<QString, QStringList> mWhole = fnReadWhole(sRows);
    EXPECT_EQ(mWhole.size(), 50); // the trashed item and the file in it are no rows
    EXPECT_EQ(mNeverRead, mWhole);
    EXPECT_EQ(mAgain, mWhole);

    // Changed after a listing read their tables aside: a note grows, a file is added to an
    // item, a note goes to the bin.
    fnReopen();
    (void)fnRows(sRows);
    ASSERT_GT(m_pDb->saveUtf8(itemPath(QStringLiteral("n5")) + QStringLiteral("_~_~_notes.txt"),
                              QStringLiteral("a longer text"), false, false),
              0);
    makeFile(itemPath(QStringLiteral("n7")), QStringLiteral("added.txt"), QByteArray("added"));
    ASSERT_TRUE(m_pDb->trashFile(itemPath(QStringLiteral("n9")) + QStringLiteral("_~_~_notes.txt"), false));
    const QString sChanged = sRows + QStringLiteral(" n7/added.txt");
    const QMap<QString, QStringList> mChanged = fnRows(sChanged);
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    fnReopen();
    EXPECT_EQ(mChanged, fnReadWhole(sChanged));
    EXPECT_TRUE(mChanged.contains(QStringLiteral("n7/added.txt")));
    EXPECT_FALSE(mChanged.contains(QStringLiteral("n9/_~_~_notes.txt")));
    EXPECT_EQ(mChanged.value(QStringLiteral("n5/_~_~_notes.txt")).value(QSearchResList::ColSize),
              QStringLiteral("13 Bytes"));
}

TEST_F(QSearchResListTest, SortRules)
{
    makeFile(itemPath(QStringLiteral("4")), QStringLiteral("big.txt"), QByteArray(3000, 'x'));
    QSearchResList x;
    listed(x, QStringLiteral("1 1/plan.txt 2/3 4/big.txt 5"));
    x.sortByColumn(QSearchResList::ColSize, Qt::AscendingOrder);
    QStringList v = shownInOrder(x);
    EXPECT_EQ(v.mid(3), (QStringList{QStringLiteral("1/plan.txt"), QStringLiteral("4/big.txt")}));
    v = v.mid(0, 3);
    v.sort();
    EXPECT_EQ(
        v, (QStringList{QStringLiteral("1"), QStringLiteral("2/3"), QStringLiteral("5")})); // no size first
    x.sortByColumn(QSearchResList::ColCalendar, Qt::AscendingOrder);
    v = shownInOrder(x);
    EXPECT_EQ(v.mid(0, 2), (QStringList{QStringLiteral("5"), QStringLiteral("4/big.txt")})); // no date first
    EXPECT_EQ(v.last(), QStringLiteral("2/3"));
    x.sortByColumn(QSearchResList::ColLabels, Qt::AscendingOrder);
    EXPECT_EQ(shownInOrder(x).first(), QStringLiteral("5"));       // no labels
    EXPECT_EQ(shownInOrder(x).at(1), QStringLiteral("4/big.txt")); // "Home"
    EXPECT_EQ(shownInOrder(x).last(), QStringLiteral("2/3"));      // "Work/Plans"

    // Text columns compare in the local 8-bit encoding: under Latin-1 a title it cannot
    // write ("?") comes before one it can.
    ASSERT_TRUE(m_pDb->setHint(itemPath(QStringLiteral("7")), QString::fromUtf8("\xc3\xbf"))); // U+00FF
    ASSERT_TRUE(m_pDb->setHint(itemPath(QStringLiteral("8")), QString::fromUtf8("\xc4\x80"))); // U+0100
    QTextCodec* pOld = QTextCodec::codecForLocale();
    for (const char* pszCodec : {"UTF-8", "ISO-8859-1"}) {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(pszCodec));
        QSearchResList y;
        listed(y, QStringLiteral("7 8"));
        y.sortByColumn(QSearchResList::ColTitle, Qt::AscendingOrder);
        const QStringList vOrder = shownInOrder(y);
        if (QLatin1String(pszCodec) == QLatin1String("UTF-8"))
            EXPECT_EQ(vOrder, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
        else
            EXPECT_EQ(vOrder, (QStringList{QStringLiteral("8"), QStringLiteral("7")}));
    }
    QTextCodec::setCodecForLocale(pOld);
}

// The hit, time and size a row holds read back as they were set, whatever their type; the
// sort values follow them.
TEST_F(QSearchResListTest, UserDataReadsBackAsSet)
{
    QSearchResList x;
    listed(x, QStringLiteral("1/plan.txt 4"));
    QTreeWidgetItem* p = rowOf(x, QStringLiteral("1/plan.txt"));
    ASSERT_TRUE(p);
    const struct
    {
        int nColumn;
        QVariant v;
    } vCases[] = {
        {QSearchResList::ColModified, QVariant::fromValue<quint64>(1700000000)},
        {QSearchResList::ColModified, QVariant(QStringLiteral("12"))},
        {QSearchResList::ColSize, QVariant::fromValue<qint64>(-1)},
        {QSearchResList::ColSize, QVariant(7)},
        {QSearchResList::ColTitle,
         QVariant::fromValue(_CQueryResult(itemPath(QStringLiteral("4")), QString()))},
        {QSearchResList::ColTitle, QVariant(QStringLiteral("no hit"))},
    };
    for (const auto& c : vCases) {
        p->setData(c.nColumn, Qt::UserRole, c.v);
        EXPECT_EQ(p->data(c.nColumn, Qt::UserRole), c.v) << c.nColumn << " " << c.v.typeName();
    }
    _CQueryResult r;
    EXPECT_FALSE(QSearchResList::getResultData(p, r)); // a text is no hit
    x.sortByColumn(QSearchResList::ColSize, Qt::DescendingOrder);
    EXPECT_EQ(x.topLevelItem(0)->child(0), p); // 7 bytes before none
    x.sortByColumn(QSearchResList::ColModified, Qt::AscendingOrder);
    EXPECT_EQ(x.topLevelItem(0)->child(0), p); // 12 seconds before the other row's time
}

TEST_F(QSearchResListTest, HeaderSettingsRoundTrip)
{
    {
        QSearchResList x;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(x.header()->sectionSize(i),
                      QStringLiteral("300,150,150,100,300,150").split(',').at(i).toInt())
                << i;
        EXPECT_TRUE(g_xOpt.m_sResultsListColWidth.isEmpty()); // restoring writes nothing back
        EXPECT_EQ(x.sortColumn(), int(QSearchResList::ColModified));
        EXPECT_EQ(x.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
    // Widths above the header's minimum section size; a hidden section shows size 0, so
    // columns 3 and 5 are checked once they are shown again below.
    g_xOpt.m_sResultsListColWidth = QStringLiteral("50,0,x,40,55,60,70");
    g_xOpt.m_sResultsListColPosition = QStringLiteral("1,0,2,3,4,5,6");
    g_xOpt.m_sResultsListHiddenCols = QStringLiteral("3,5");
    QSearchResList x;
    const int vWidths[] = {50, 150, 150, 40, 55, 60};
    for (int i : {0, 1, 2, 4})
        EXPECT_EQ(x.header()->sectionSize(i), vWidths[i]) << i;
    EXPECT_EQ(x.header()->logicalIndex(0), 1);
    EXPECT_EQ(x.header()->logicalIndex(1), 0);
    EXPECT_TRUE(x.header()->isSectionHidden(3));
    EXPECT_TRUE(x.header()->isSectionHidden(5));
    EXPECT_FALSE(x.header()->isSectionHidden(4));

    x.header()->resizeSection(2, 77);
    EXPECT_EQ(g_xOpt.m_sResultsListColWidth.split(',').size(), 7);
    EXPECT_EQ(g_xOpt.m_sResultsListColWidth.split(',').at(2), QStringLiteral("77"));
    x.header()->moveSection(0, 6);
    EXPECT_EQ(g_xOpt.m_sResultsListColPosition, QStringLiteral("0,2,3,4,5,6,1"));

    // The header menu toggles sections; Info Item is never offered.
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Size")));
    x.onHeaderContextMenu();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_FALSE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("Info Item")));
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines.size(), 6);
    EXPECT_EQ(g_xOpt.m_sResultsListHiddenCols, QStringLiteral("5"));
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Calendar")));
    x.onHeaderContextMenu();
    EXPECT_EQ(g_xOpt.m_sResultsListHiddenCols, QString());
    EXPECT_EQ(x.header()->sectionSize(3), vWidths[3]); // the stored widths of the hidden columns
    EXPECT_EQ(x.header()->sectionSize(5), vWidths[5]);
}

TEST_F(QSearchResListTest, DragDataByteForByte)
{
    ViewMainWnd xWnd;
    _CDbItem* pDb = m_pDb.get();
    _CMainWndDb::install([pDb](int) { return pDb; });
    QSearchResList x;
    listed(x, QStringLiteral("1 1/plan.txt 1/_~_~_notes.html 2"));
    // A row of another database.
    auto* pOther = x.addDbItem(QStringLiteral("/elsewhere/other.kvx"));
    auto* pOtherRow = new QSearchResList::_CTreeWidgetItem;
    pOtherRow->setData(0, Qt::UserRole,
                       QVariant::fromValue(_CQueryResult(itemPath(QStringLiteral("4")), QString())));
    pOther->addChild(pOtherRow);

    const QString s1 = itemPath(QStringLiteral("1"));
    QList<QPair<QString, QIcon>> vPicture;
    std::unique_ptr<QMimeData> pData(
        x.makeDragData({rowOf(x, QStringLiteral("1")), rowOf(x, QStringLiteral("1/plan.txt")),
                        rowOf(x, QStringLiteral("1/_~_~_notes.html")), pOtherRow},
                       vPicture));
    ASSERT_TRUE(pData);
    EXPECT_EQ(pData->formats(),
              (QStringList{QStringLiteral("application/kvx-infoitems"), QStringLiteral("text/html"),
                           QStringLiteral("application/kvx-attachments")}));
    EXPECT_EQ(pData->data(QStringLiteral("application/kvx-infoitems")), s1.toUtf8());
    EXPECT_EQ(pData->data(QStringLiteral("application/kvx-attachments")),
              (s1 + QStringLiteral("plan.txt")).toUtf8());
    const QString sLinkTitle =
        m_pDb->makeHyperlinkOfQsfEntry(m_sDbPath, s1, QString(), QStringLiteral("Alpha project"), false);
    const QString sLinkPlan = m_pDb->makeHyperlinkOfQsfEntry(m_sDbPath, s1, QStringLiteral("plan.txt"),
                                                             QStringLiteral("plan.txt"), false);
    EXPECT_EQ(pData->html(),
              QStringLiteral("<div><a href='%1'>Alpha project</a></div><div><a href='%2'>plan.txt</a></div>"
                             "<div><a href='%1'>Alpha project</a></div>")
                  .arg(sLinkTitle, sLinkPlan));
    ASSERT_EQ(vPicture.size(), 3);
    EXPECT_EQ(vPicture.at(1).first, QStringLiteral("plan.txt"));

    // One row: a bare anchor.
    pData.reset(x.makeDragData({rowOf(x, QStringLiteral("2"))}, vPicture));
    ASSERT_TRUE(pData);
    EXPECT_EQ(pData->data(QStringLiteral("application/kvx-infoitems")),
              itemPath(QStringLiteral("2")).toUtf8());
    EXPECT_FALSE(pData->hasFormat(QStringLiteral("application/kvx-attachments")));
    EXPECT_FALSE(pData->html().startsWith(QStringLiteral("<div>")));
    EXPECT_FALSE(pData->hasText());
    EXPECT_FALSE(pData->hasUrls());

    // Only rows of another database, no view, or dragging off: no drag.
    EXPECT_EQ(x.makeDragData({pOtherRow}, vPicture), nullptr);
    xWnd.m_bWithView = false;
    EXPECT_EQ(x.makeDragData({rowOf(x, QStringLiteral("2"))}, vPicture), nullptr);
    xWnd.m_bWithView = true;
    g_xOpt.m_bResultsListDragDrop = false;
    EXPECT_EQ(x.makeDragData({rowOf(x, QStringLiteral("2"))}, vPicture), nullptr);
    g_xOpt.m_bResultsListDragDrop = true;

    // A real drag started with the mouse goes to the drag handler.
    QStringList vFormats;
    _CUiChoices::setDragHandler([&vFormats](QDrag* pDrag, Qt::DropActions xActions, Qt::DropAction) {
        vFormats = pDrag->mimeData()->formats();
        EXPECT_EQ(xActions, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        EXPECT_FALSE(pDrag->pixmap().isNull());
        return Qt::CopyAction;
    });
    x.setDragDropEnabled(true);
    x.resize(600, 300);
    x.show();
    x.expandAll();
    QTreeWidgetItem* pRow = rowOf(x, QStringLiteral("2"));
    const QPoint pt = x.visualItemRect(pRow).center();
    QTest::mousePress(x.viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    QMouseEvent xMove(QEvent::MouseMove, pt + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    tarnel_test::LogCapture xLog;
    QCoreApplication::sendEvent(x.viewport(), &xMove);
    _CUiChoices::setDragHandler(nullptr);
    QTest::mouseRelease(x.viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    EXPECT_EQ(vFormats,
              (QStringList{QStringLiteral("application/kvx-infoitems"), QStringLiteral("text/html")}));
    EXPECT_TRUE(xLog.contains(
        QStringLiteral("SearchResults/DragStart/MimeTypes: (application/kvx-infoitems, text/html)")));
}

TEST_F(QSearchResListTest, Drops)
{
    _CDbItem* pDb = m_pDb.get();
    _CMainWndDb::install([pDb](int) { return pDb; });
    QSearchResList x;
    x.setDragDropEnabled(true);
    QSignalSpy xSpy(&x, &QSearchResList::dragDropSearch);

    auto drop = [&x](const QString& sFormat, const QByteArray& xBytes) {
        auto* p = new QMimeData;
        p->setData(sFormat, xBytes);
        const bool b = dropOn(x.viewport(), p);
        delete p;
        return b;
    };
    EXPECT_TRUE(drop(QStringLiteral("application/kvx-queryitem"), "12;/a/b.kvx;13;/c/d.kvx"));
    ASSERT_EQ(xSpy.count(), 2);
    EXPECT_EQ(xSpy.at(0).at(0).value<_TQueryID>(), 12);
    EXPECT_EQ(xSpy.at(0).at(1).toString(), QStringLiteral("/a/b.kvx"));
    EXPECT_EQ(xSpy.at(1).at(0).value<_TQueryID>(), 13);
    EXPECT_EQ(xSpy.at(1).at(1).toString(), QStringLiteral("/c/d.kvx"));
    EXPECT_FALSE(drop(QStringLiteral("application/kvx-queryitem"), "12;/a/b.kvx;13"));
    EXPECT_EQ(xSpy.count(), 2);
    // A path with ";" and "%" arrives whole; a part that is no number is id 0.
    EXPECT_TRUE(drop(QStringLiteral("application/kvx-queryitem"), "x;/a%3Bb%25c.kvx"));
    ASSERT_EQ(xSpy.count(), 3);
    EXPECT_EQ(xSpy.at(2).at(0).value<_TQueryID>(), 0);
    EXPECT_EQ(xSpy.at(2).at(1).toString(), QStringLiteral("/a;b%c.kvx"));

    // Items and attachments of the current database become rows.
    const QString s2 = itemPath(QStringLiteral("2"));
    EXPECT_TRUE(drop(QStringLiteral("application/kvx-infoitems"),
                     (s2.left(s2.size() - 1) + "\n\n/nothing/").toUtf8()));
    EXPECT_TRUE(drop(QStringLiteral("application/kvx-attachments"), (s2 + "list.txt").toUtf8()));
    EXPECT_EQ(shown(x), (QStringList{QStringLiteral("2"), QStringLiteral("2/list.txt")}));
}

TEST_F(QSearchResListTest, FollowingMovesAndDelist)
{
    QSearchResList x;
    listed(x, QStringLiteral("1 1/plan.txt 2 2/list.txt 2/3 2/3/_~_~_notes.md 4"));

    // An entry without a name removes its item's title row and every row below the item,
    // not the item's own files; an entry with a name removes that row.
    EXPECT_EQ(x.delist(m_pDb.get(), rowsOf(QStringLiteral("2 1/plan.txt"))), 4);
    EXPECT_EQ(shown(x),
              (QStringList{QStringLiteral("1"), QStringLiteral("2/list.txt"), QStringLiteral("4")}));
    EXPECT_EQ(x.delist(nullptr, rowsOf(QStringLiteral("1"))), 0);
    EXPECT_EQ(x.topLevelItemCount(), 1);

    // Moves: the item paths are rewritten, siblings that merely start alike stay; the view
    // hears of the changed row.
    QTreeWidgetItem* pList = rowOf(x, QStringLiteral("2/list.txt"));
    const QString s4 = itemPath(QStringLiteral("4"));
    QSignalSpy xChanged(x.model(), &QAbstractItemModel::dataChanged);
    x.onInfoItemMoved(m_sDbPath, itemPath(QStringLiteral("2")).chopped(1), s4 + QStringLiteral("2"));
    _CQueryResult r;
    ASSERT_TRUE(QSearchResList::getResultData(pList, r));
    EXPECT_EQ(r.m_sItemPath, s4 + QStringLiteral("2/"));
    EXPECT_EQ(pList->data(0, Qt::UserRole).value<_CQueryResult>(), r);
    const int nRow = pList->parent()->indexOfChild(pList);
    const int nDbRow = x.indexOfTopLevelItem(pList->parent());
    EXPECT_TRUE(std::any_of(xChanged.begin(), xChanged.end(), [&](const QList<QVariant>& v) {
        const QModelIndex a = v.at(0).toModelIndex(), b = v.at(1).toModelIndex();
        return a.row() <= nRow && b.row() >= nRow && a.parent().row() == nDbRow &&
               !a.parent().parent().isValid();
    }));
    ASSERT_TRUE(QSearchResList::getResultData(rowOf(x, QStringLiteral("4")), r)); // ".../4/" untouched

    // Attachments: renamed, moved to another item, or removed.
    listed(x, QStringLiteral("1/plan.txt"));
    const QString s1 = itemPath(QStringLiteral("1"));
    x.onAttachmentMoved(m_sDbPath, s1 + QStringLiteral("plan.txt"), QStringLiteral("n.txt"));
    EXPECT_TRUE(rowOf(x, QStringLiteral("1/n.txt")));
    x.onAttachmentMoved(m_sDbPath, s1 + QStringLiteral("n.txt"), s4 + QStringLiteral("n.txt"));
    EXPECT_TRUE(rowOf(x, QStringLiteral("4/n.txt")));
    x.onAttachmentMoved(m_sDbPath, s4 + QStringLiteral("n.txt"), QString());
    EXPECT_FALSE(rowOf(x, QStringLiteral("4/n.txt")));
    x.onAttachmentMoved(QString(), s4 + QStringLiteral("n.txt"), QString()); // no database: nothing
}

TEST_F(QSearchResListTest, StatusTriggersAndNavigation)
{
    QSearchResList x;
    QSignalSpy xStatus(&x, &QSearchResList::statusMsgChanged);
    QSignalSpy xTrigger(&x, &QSearchResList::triggerSearchResultItem);
    x.updateStatusMsg();
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Query Results"));
    listed(x, QStringLiteral("1 1/plan.txt 2 4 5"));
    x.updateStatusMsg();
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Query Results: 5"));
    rowOf(x, QStringLiteral("2"))->setSelected(true);
    rowOf(x, QStringLiteral("4"))->setSelected(true);
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Query Results: 2 / 5"));

    x.onItemClicked(rowOf(x, QStringLiteral("4")), 0);
    ASSERT_EQ(xTrigger.count(), 1);
    EXPECT_EQ(xTrigger.at(0).at(0).value<_CQueryResult2>().m_sDbPath, m_sDbPath);
    g_xOpt.m_bResultsListSingleClickToTrigger = false;
    x.onItemClicked(rowOf(x, QStringLiteral("4")), 0);
    EXPECT_EQ(xTrigger.count(), 1);
    x.onItemDoubleClicked(rowOf(x, QStringLiteral("4")), 0);
    x.onItemDoubleClicked(x.topLevelItem(0), 0); // a database row with rows opens nothing
    EXPECT_EQ(xTrigger.count(), 2);

    // Navigation skips database rows.
    const QString sOther = QString::fromStdString(m_xDir.file("other.kvx"));
    _CDbItem xOther;
    int nErr = 0;
    ASSERT_TRUE(xOther.create(sOther, 0, QString(), true, nErr));
    ASSERT_TRUE(xOther.getFolder(itemPath(QStringLiteral("9")), true));
    x.listOut(&xOther, rowsOf(QStringLiteral("9")), nullptr);
    x.sortByColumn(QSearchResList::ColTitle, Qt::AscendingOrder);
    const QTreeWidgetItem* pSecond = x.topLevelItem(1);
    x.setCurrentItem(pSecond->child(0));
    EXPECT_TRUE(x.previousQueryResult());
    EXPECT_EQ(x.currentItem(), x.topLevelItem(0)->child(x.topLevelItem(0)->childCount() - 1));
    x.setCurrentItem(x.topLevelItem(0)->child(0));
    EXPECT_FALSE(x.previousQueryResult());
    EXPECT_TRUE(x.nextQueryResult());
    x.clearSelection();
    x.setCurrentItem(nullptr);
    EXPECT_FALSE(x.nextQueryResult());
}

TEST_F(QSearchResListTest, DetailedTooltips)
{
    QSearchResList x;
    listed(x, QStringLiteral("1/_~_~_notes.html 1/plan.txt"));
    x.setHighlightText(QStringLiteral("alpha|beta"));
    QTreeWidgetItem* pNote = rowOf(x, QStringLiteral("1/_~_~_notes.html"));
    const QString sTip = pNote->data(0, Qt::ToolTipRole).toString();
    EXPECT_EQ(sTip,
              m_pDb->getTooltipForInfoItem(itemPath(QStringLiteral("1")), QStringLiteral("alpha|beta")));
    EXPECT_GE(sTip.count(QStringLiteral("<span")), 2) << sTip.toStdString(); // both words marked
    const QTreeWidgetItem* pPlan = rowOf(x, QStringLiteral("1/plan.txt"));
    EXPECT_EQ(pPlan->data(1, Qt::ToolTipRole).toString(),
              m_pDb->getTooltipForAttachment(itemPath(QStringLiteral("1")) + QStringLiteral("plan.txt"),
                                             QStringLiteral("alpha|beta")));
    EXPECT_EQ(pPlan->data(3, Qt::ToolTipRole).toString(), QStringLiteral("11 Bytes"));
    EXPECT_EQ(pPlan->data(6, Qt::ToolTipRole).toString(), QStringLiteral("Alpha project"));
    g_xOpt.m_bResultsListTooltipDetailed = false;
    EXPECT_EQ(pNote->data(1, Qt::ToolTipRole).toString(), QStringLiteral("&lt;Default Content&gt;"));
    EXPECT_EQ(pPlan->data(3, Qt::ToolTipRole).toString(), QStringLiteral("11 Bytes"));
}

} // namespace
