// What trashing takes from items comes back with them: labels, item links in both
// directions, symbolic links, calendar dates and reminders, bookmarks, text styles,
// threads and the same item ids, also across a commit and a reopen; while in the bin the
// items show nowhere, and emptying the bin or a removal for good forgets what they kept.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "core/Clock.h"
#include "core/QLibraryEx.h"
#include "model/BookmarkItems.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/IndexDb.h"
#include "model/InfoItemTextFormatting.h"
#include "model/StoreDeadline.h"
#include "model/tests/DamagedFolderTable.h"
#include "model/tests/TablesAsWritten.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QDate>
#include <QList>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

using namespace model_test;

namespace {
QString item(const char* pszNames)
{
    return _CDbLayout::sDataRoot + QLatin1String(pszNames) + QLatin1Char('/');
}

const QString kMon = item("journal/mon");
const QString kMonBin = item("journal/mon.~.1");
const QString kSub = item("journal/mon/sub");
const QString kReview = item("journal/review");
const QString kGarden = item("garden");
const QString kLink = item("shortcut");

// A database whose item "Monday meeting notes" (with a child item) carries something in
// every table that holds entries of items, beside other items that carry some too.
class DbItemTrash : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(loadQsf5()); }

    void build(const char* pszFile)
    {
        m_sPath = qs(m_xDir.file(pszFile));
        m_pDb = createDb(m_sPath);
        ASSERT_TRUE(m_pDb);
        _CDbItem& x = *m_pDb;
        // Monday and its child last: their ids are the highest, which a new item would
        // take if they were free.
        for (const QString& s : {item("journal"), kReview, kGarden, kLink, kMon, kSub})
            ASSERT_TRUE(x.getFolder(s, true));
        ASSERT_TRUE(x.setHint(kMon, QStringLiteral("Monday meeting notes")));
        ASSERT_GE(x.importFileFromMem(kMon + QStringLiteral("minutes.pdf"), "pdf", 3, false), 0);
        ASSERT_GE(
            x.saveUtf8(kMon + QStringLiteral("_~_~_notes.txt"), QStringLiteral("agendaw"), false, false), 0);
        ASSERT_FALSE(x.createLabel(QString(), QStringLiteral("Work"), -1).isEmpty());
        ASSERT_FALSE(x.createLabel(QStringLiteral("Work"), QStringLiteral("Meetings"), -1).isEmpty());
        ASSERT_FALSE(x.createLabel(QString(), QStringLiteral("Home"), -1).isEmpty());
        // Monday in the middle of its label's members.
        ASSERT_TRUE(x.labelInfoItem(QStringLiteral("Work/Meetings"), kReview));
        ASSERT_TRUE(x.labelInfoItem(QStringLiteral("Work/Meetings"), kMon));
        ASSERT_TRUE(x.labelInfoItem(QStringLiteral("Work/Meetings"), kGarden));
        ASSERT_TRUE(x.labelInfoItem(QStringLiteral("Home"), kSub));
        // Links in both directions, and one of the child.
        ASSERT_TRUE(x.makeItemLink(kMon, kReview));
        ASSERT_TRUE(x.makeItemLink(kGarden, kMon));
        ASSERT_TRUE(x.makeItemLink(kSub, kGarden));
        ASSERT_TRUE(x.makeSymLink(kLink, kMon));
        _CCalendarItem xCal(-1, QDate(2026, 1, 5), QDate(), _CCalendarItem::RepeatWeekly, 1);
        xCal.m_dLastReminded = QDate(2026, 1, 12);
        ASSERT_TRUE(x.linkWithCalendar(kMon, xCal));
        ASSERT_TRUE(x.linkWithCalendar(kReview, QDate(2026, 3, 30), QDate(), 0, 0));
        ASSERT_GE(x.addBookmark(QStringLiteral("Review"), kReview, QString(), QString()), 0);
        ASSERT_GE(x.addBookmark(QStringLiteral("Agenda"), kMon, QStringLiteral("_~_~_notes.txt"),
                                QStringLiteral("top")),
                  0);
        ASSERT_GE(x.addBookmark(QStringLiteral("Minutes"), kMon, QStringLiteral("minutes.pdf"), QString()),
                  0);
        ASSERT_GE(x.addBookmark(QStringLiteral("Garden"), kGarden, QString(), QString()), 0);
        ASSERT_TRUE(_CDbTableOps::itemStyles(x)->setStyleId(x.idOfQsfPathReadonly(kMon), 301));
        ASSERT_GT(_CDbTableOps::updateThreadListWith(x, kReview, QStringLiteral("[[Tour]]")), 0);
        ASSERT_GT(_CDbTableOps::updateThreadListWith(x, kMon, QStringLiteral("[[Tour]] [[Weekly]]")), 0);
        commit();
        m_nMon = x.idOfQsfPathReadonly(kMon);
        m_nSub = x.idOfQsfPathReadonly(kSub);
        ASSERT_GE(m_nMon, 0);
        ASSERT_GE(m_nSub, 0);
    }
    // A database of the items given, nothing else in it.
    void buildItems(const char* pszFile, const QStringList& vItems)
    {
        m_sPath = qs(m_xDir.file(pszFile));
        m_pDb = createDb(m_sPath);
        ASSERT_TRUE(m_pDb);
        for (const QString& s : vItems)
            ASSERT_TRUE(m_pDb->getFolder(s, true));
    }
    void commit()
    {
        int nErr = 0;
        ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    }
    void reopen()
    {
        commit();
        m_pDb.reset();
        int nErr = 0;
        m_pDb = openDb(m_sPath, false, &nErr);
        ASSERT_TRUE(m_pDb) << nErr;
    }
    // Every table as its file would hold it.
    QStringList tables() const { return tarnel_test::tablesAsWritten(*m_pDb, true); }
    QStringList labelled(const char* pszLabel) const
    {
        QStringList v;
        m_pDb->listLabelledPaths(QLatin1String(pszLabel), v, false);
        return v;
    }
    QStringList linkedWith(const QString& sItem) const
    {
        QStringList v;
        m_pDb->selectItemLinks(sItem, v, false);
        return v;
    }
    QStringList bookmarkNames() const
    {
        QList<_CBookmarkItem> v;
        _CDbTableOps::bookmarks(*m_pDb, v);
        QStringList vNames;
        for (const _CBookmarkItem& x : v)
            vNames << x.m_sName + QLatin1Char('@') + x.m_sFileName;
        return vNames;
    }
    // Nothing of the branch of Monday is listed: labels, links, symbolic link, calendar,
    // reminders, bookmarks, threads, text style.
    void expectNowhere(const char* pszWhen) const
    {
        SCOPED_TRACE(pszWhen);
        EXPECT_EQ(labelled("Work/Meetings"), (QStringList{kReview, kGarden}));
        EXPECT_TRUE(labelled("Home").isEmpty());
        EXPECT_TRUE(linkedWith(kReview).isEmpty());
        EXPECT_TRUE(linkedWith(kGarden).isEmpty());
        EXPECT_EQ(m_pDb->seekDstPath(kLink, false), kLink);
        QStringList vInPeriod;
        m_pDb->selectInfoItemsInPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31), vInPeriod);
        EXPECT_EQ(vInPeriod, QStringList{kReview});
        std::vector<_CCalendarItem> vReminders;
        EXPECT_EQ(m_pDb->listAllReminderItems(vReminders), 0);
        EXPECT_EQ(bookmarkNames(), (QStringList{QStringLiteral("Review@"), QStringLiteral("Garden@")}));
        EXPECT_EQ(_CDbTableOps::listInfoItemsByThread(*m_pDb, QStringLiteral("Tour")), QStringList{kReview});
        EXPECT_TRUE(_CDbTableOps::listInfoItemsByThread(*m_pDb, QStringLiteral("Weekly")).isEmpty());
        EXPECT_FALSE(_CDbTableOps::hasItemStyles(*m_pDb));
    }
    // The ids go into the bin with the items.
    void expectIdsInBin() const
    {
        EXPECT_EQ(m_pDb->idOfQsfPathReadonly(kMonBin), m_nMon);
        EXPECT_EQ(m_pDb->idOfQsfPathReadonly(kMonBin + QStringLiteral("sub/")), m_nSub);
        EXPECT_EQ(m_pDb->idOfQsfPathReadonly(kMon), -1);
    }

    tarnel_test::TempDir m_xDir;
    QString m_sPath;
    std::unique_ptr<_CDbItem> m_pDb;
    qint64 m_nMon = -1, m_nSub = -1;
};
} // namespace

// Trash, undelete, commit, reopen; and trash, commit, close, reopen, undelete: both give
// back every table as it was, with the same item ids. A new item and a new bookmark made
// while the branch is in the bin take none of its ids.
TEST_F(DbItemTrash, UndeleteGivesBackWhatTrashTookAlsoAcrossAReopen)
{
    const _CClock::_CFixed xNow(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    for (bool bReopenInBin : {false, true}) {
        SCOPED_TRACE(bReopenInBin ? "reopened while in the bin" : "undeleted at once");
        build(bReopenInBin ? "reopen.kvx" : "once.kvx");
        const QStringList vBefore = tables();

        ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
        expectNowhere("in the bin");
        expectIdsInBin();
        if (bReopenInBin) {
            reopen();
            expectNowhere("in the bin, reopened");
            expectIdsInBin();
        }
        // Made while in the bin: ids and a bookmark id of their own.
        const QString sNew = item("new");
        ASSERT_TRUE(m_pDb->getFolder(sNew, true));
        const qint64 nNew = m_pDb->idOfQsfPathReadonly(sNew);
        EXPECT_NE(nNew, m_nMon);
        EXPECT_NE(nNew, m_nSub);
        const QSet<qint64> vKeptBookmarks = m_pDb->keptBookmarkIds();
        EXPECT_EQ(vKeptBookmarks.size(), 2);
        const qint64 nNewBookmark = m_pDb->addBookmark(QStringLiteral("New"), sNew, QString(), QString());
        EXPECT_FALSE(vKeptBookmarks.contains(nNewBookmark));
        ASSERT_TRUE(_CDbTableOps::removeBookmark(*m_pDb, nNewBookmark));
        ASSERT_TRUE(m_pDb->removeFolder(sNew, true));

        QString sName;
        ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin, &sName));
        EXPECT_EQ(sName, QStringLiteral("mon"));
        EXPECT_TRUE(m_pDb->trashKept().isEmpty());
        reopen();
        EXPECT_EQ(tables(), vBefore);
        EXPECT_EQ(m_pDb->idOfQsfPathReadonly(kMon), m_nMon);
        EXPECT_EQ(m_pDb->idOfQsfPathReadonly(kSub), m_nSub);
        EXPECT_EQ(labelled("Work/Meetings"), (QStringList{kReview, kGarden, kMon}));
        EXPECT_EQ(linkedWith(kGarden), (QStringList{kMon, kSub}));
        EXPECT_EQ(m_pDb->seekDstPath(kLink, false), kMon);
        std::vector<_CCalendarItem> vReminders;
        ASSERT_EQ(m_pDb->listAllReminderItems(vReminders), 1);
        EXPECT_EQ(vReminders[0].m_dLastReminded, QDate(2026, 1, 12));
        EXPECT_TRUE(m_pDb->trashKept().isEmpty());
    }
}

// A move into a trashed folder and a rename into the bin take what the branch's items
// carry out of the tables and keep it, as the trash does; the move and the rename back out
// give it back as the undelete does, once, also across a reopen in the bin.
TEST_F(DbItemTrash, AMoveOrARenameAcrossTheBinsEdgeKeepsAndGivesBackAsTrashAndUndelete)
{
    const _CClock::_CFixed xNow(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    build("across.kvx");
    const QString sBox = item("box");
    ASSERT_TRUE(m_pDb->getFolder(sBox, true));
    ASSERT_TRUE(m_pDb->trashFolder(sBox, true));
    const QString sInBox = item("box.~.1/mon");
    const QStringList vBefore = tables();

    ASSERT_TRUE(m_pDb->moveEntry(kMon, item("box.~.1"), -1));
    expectNowhere("moved into the bin");
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(sInBox), m_nMon);
    reopen();
    expectNowhere("moved into the bin, reopened");
    ASSERT_TRUE(m_pDb->moveEntry(sInBox, item("journal"), -1));
    EXPECT_EQ(tables(), vBefore);
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());

    int nErr = 0;
    ASSERT_TRUE(m_pDb->setName(kMon, QStringLiteral("mon.~.5"), nErr)) << nErr;
    expectNowhere("renamed into the bin");
    ASSERT_TRUE(m_pDb->setName(item("journal/mon.~.5"), QStringLiteral("mon"), nErr)) << nErr;
    reopen();
    EXPECT_EQ(tables(), vBefore);
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());
}

// Emptying the bin, and a removal for good of the trashed branch (the recycle-bin
// browser's delete), forget what it kept and free its ids; a new item may then take one.
TEST_F(DbItemTrash, EmptyingTheBinOrDeletingForGoodForgetsWhatWasKept)
{
    struct Case
    {
        const char* pszRoad;
        std::function<bool(_CDbItem&)> fnGo;
    } const vCases[] = {
        {"emptying the bin", [](_CDbItem& x) { return x.emptyRecycleBin(nullptr) == 1; }},
        {"deleting for good", [](_CDbItem& x) { return x.removeFolder(kMonBin, true); }},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszRoad);
        build(c.pszRoad[0] == 'e' ? "empty.kvx" : "delete.kvx");
        ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
        ASSERT_FALSE(m_pDb->trashKept().isEmpty());
        reopen();
        ASSERT_TRUE(c.fnGo(*m_pDb));
        EXPECT_TRUE(m_pDb->trashKept().isEmpty());
        EXPECT_EQ(m_pDb->idOfQsfPathReadonly(kMonBin), -1);
        EXPECT_TRUE(m_pDb->keptBookmarkIds().isEmpty());
        reopen();
        EXPECT_TRUE(m_pDb->trashKept().isEmpty());
        EXPECT_EQ(m_pDb->loadText(_CDbItem::trashKeptPath(), QString()), QString());
        const QString sNew = item("new");
        ASSERT_TRUE(m_pDb->getFolder(sNew, true));
        const qint64 nNew = m_pDb->idOfQsfPathReadonly(sNew);
        EXPECT_TRUE(nNew == m_nMon || nNew == m_nSub) << nNew;
        EXPECT_TRUE(linkedWith(sNew).isEmpty());
        expectNowhere("gone for good");
    }
}

// The program is ending and its stores' time is up when a commit comes (a plug-in commits
// after its large store was abandoned): the item just put back is committed with its
// tables, its id and its kept entries taken back, so that the file holds one state when
// the session kills the program before its closing commit.
TEST_F(DbItemTrash, ACommitAfterTheStoresTimeIsUpWritesTheTablesWithTheEntries)
{
    struct _CLift
    {
        ~_CLift() { _CStoreDeadline::lift(); }
    } xLift;
    // The threads note when a member joins: one clock, so that the tables compare whole.
    const _CClock::_CFixed xNow(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    build("ending.kvx");
    const QStringList vBefore = tables();
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    commit();
    ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin));
    _CStoreDeadline::endWithin(0);
    int nErr = 0;
    EXPECT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    // Killed: nothing more is committed.
    m_pDb.reset();
    _CStoreDeadline::lift();
    m_pDb = openDb(m_sPath, false, &nErr);
    ASSERT_TRUE(m_pDb) << nErr;
    ASSERT_TRUE(m_pDb->isFolder(kMon));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(kMon), m_nMon);
    EXPECT_EQ(tables(), vBefore);
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());
}

// A link between two trashed items comes back with the second of them to come back; a
// link to an item deleted for good meanwhile does not come back, also not to a new item
// that took the freed id; an item put back under another name keeps its id and links.
TEST_F(DbItemTrash, ALinkToAnotherTrashedItemWaitsForIt)
{
    build("wait.kvx");
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    ASSERT_TRUE(m_pDb->trashFolder(kReview, true));
    ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin));
    EXPECT_EQ(linkedWith(kMon), QStringList{kGarden});
    reopen();
    ASSERT_TRUE(m_pDb->undeleteEntry(item("journal/review.~.1")));
    EXPECT_EQ(linkedWith(kMon), (QStringList{kReview, kGarden}));

    const QString sOld = item("old");
    ASSERT_TRUE(m_pDb->getFolder(sOld, true));
    const qint64 nOld = m_pDb->idOfQsfPathReadonly(sOld);
    ASSERT_TRUE(m_pDb->makeItemLink(sOld, kMon));
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    ASSERT_TRUE(m_pDb->removeFolder(sOld, true));
    const QString sNew = item("new");
    ASSERT_TRUE(m_pDb->getFolder(sNew, true));
    ASSERT_EQ(m_pDb->idOfQsfPathReadonly(sNew), nOld);
    ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin));
    EXPECT_EQ(linkedWith(kMon), (QStringList{kReview, kGarden}));
    EXPECT_TRUE(linkedWith(sNew).isEmpty());

    // Put back under another name (its own taken meanwhile): the same id, the links with it.
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    ASSERT_TRUE(m_pDb->getFolder(kMon, true));
    QString sName;
    ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin, &sName));
    ASSERT_EQ(sName, QStringLiteral("mon_1"));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(item("journal/mon_1")), m_nMon);
    EXPECT_EQ(linkedWith(item("journal/mon_1")), (QStringList{kReview, kGarden}));
    EXPECT_EQ(linkedWith(item("journal/mon_1/sub")), QStringList{kGarden});
}

// A label renamed or moved while its item is in the bin takes the item back under its
// new path; a label deleted meanwhile does not come back
// to life with it, also not when a label of that path is made again.
TEST_F(DbItemTrash, AnItemComesBackIntoItsLabelAsTheLabelIsNow)
{
    struct Case
    {
        const char* pszFile;
        std::function<bool(_CDbItem&)> fnChange;
        const char* pszLabelNow;
        QStringList vMembers;
    } const vCases[] = {
        {"rename.kvx",
         [](_CDbItem& x) { return x.renameLabel(QStringLiteral("Work"), QStringLiteral("Job")) == 1; },
         "Job/Meetings",
         {kReview, kGarden, kMon}},
        {"move.kvx",
         [](_CDbItem& x) {
             return !x.moveLabel(QStringLiteral("Work/Meetings"), QStringLiteral("Home"), -1).isEmpty();
         },
         "Home/Meetings",
         {kReview, kGarden, kMon}},
        {"delete.kvx",
         [](_CDbItem& x) {
             return x.deleteLabel(QStringLiteral("Work/Meetings")) &&
                    !x.createLabel(QStringLiteral("Work"), QStringLiteral("Meetings"), -1).isEmpty();
         },
         "Work/Meetings",
         {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszFile);
        build(c.pszFile);
        ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
        reopen();
        ASSERT_TRUE(c.fnChange(*m_pDb));
        reopen();
        ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin));
        EXPECT_EQ(labelled(c.pszLabelNow), c.vMembers);
        EXPECT_EQ(labelled("Home"), QStringList{kSub});
        EXPECT_TRUE(m_pDb->trashKept().isEmpty());
    }
}

// A trashed attachment keeps the bookmarks into it; put back under another name (its own
// was taken meanwhile) they come back at their place, opening that name. Emptying the bin
// forgets the bookmarks of a trashed file; a rename that takes one out of the bin (a
// script's) gives them back as the undelete does.
TEST_F(DbItemTrash, ATrashedAttachmentKeepsItsBookmarks)
{
    build("file.kvx");
    const QStringList vAll = bookmarkNames();
    ASSERT_TRUE(m_pDb->trashFile(kMon + QStringLiteral("minutes.pdf"), true));
    EXPECT_FALSE(bookmarkNames().contains(QStringLiteral("Minutes@minutes.pdf")));
    ASSERT_GE(m_pDb->importFileFromMem(kMon + QStringLiteral("minutes.pdf"), "new", 3, false), 0);
    reopen();
    QString sName;
    ASSERT_TRUE(m_pDb->undeleteEntry(kMon + QStringLiteral("minutes.pdf.~.1"), &sName));
    EXPECT_EQ(sName, QStringLiteral("minutes_1.pdf"));
    QStringList vExpected = vAll;
    vExpected.replace(vExpected.indexOf(QStringLiteral("Minutes@minutes.pdf")),
                      QStringLiteral("Minutes@minutes_1.pdf"));
    EXPECT_EQ(bookmarkNames(), vExpected);

    ASSERT_TRUE(m_pDb->trashFile(kMon + QStringLiteral("minutes_1.pdf"), true));
    ASSERT_FALSE(m_pDb->trashKept().isEmpty());
    EXPECT_EQ(m_pDb->emptyRecycleBin(nullptr), 1);
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());

    const QString sNote = kMon + QStringLiteral("_~_~_notes.txt");
    ASSERT_TRUE(m_pDb->trashFile(sNote, true));
    EXPECT_FALSE(bookmarkNames().contains(QStringLiteral("Agenda@_~_~_notes.txt")));
    reopen();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->setName(sNote + QStringLiteral(".~.1"), QStringLiteral("_~_~_notes.txt"), nErr))
        << nErr;
    vExpected.removeOne(QStringLiteral("Minutes@minutes_1.pdf"));
    EXPECT_EQ(bookmarkNames(), vExpected);
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());
}

// The kept entries are a table file of their own, which other readers of the database
// skip: one line "item id, entry, table, kept entry" each. Lines that cannot be read, and
// lines of items no longer in the bin (put back by a build that kept nothing), are left
// out when the file is read.
TEST_F(DbItemTrash, TheKeptEntriesFileAndWhatItsReaderLeavesOut)
{
    const QString kMon = item("mon"), kMonBin = item("mon.~.1"), kReview = item("review");
    ASSERT_NO_FATAL_FAILURE(buildItems("form.kvx", {kMon, kReview}));
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Work"), -1).isEmpty());
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), kMon));
    ASSERT_TRUE(m_pDb->makeItemLink(kMon, kReview));
    const qint64 nMon = m_pDb->idOfQsfPathReadonly(kMon);
    const qint64 nReview = m_pDb->idOfQsfPathReadonly(kReview);
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    reopen();
    const QByteArray xFile = [&] {
        QByteArray x;
        (void)m_pDb->catchFileToMem(_CDbItem::trashKeptPath(), x);
        return x;
    }();
    EXPECT_EQ(xFile, QByteArray("\xEF\xBB\xBF") +
                         QStringLiteral("%1\t\t__itemlinking.txt\t%1\t%2\r\n%1\t\t__labelling.txt\t0\tWork")
                             .arg(nMon)
                             .arg(nReview)
                             .toUtf8());
    // The other tables keep their own forms: the id table names the item in the bin.
    EXPECT_EQ(m_pDb->loadText(_CDbItem::linkTablePath(_CDbItem::TblItemIds), QString()),
              QStringLiteral("%1\t%2\r\n%3\t%4").arg(nMon).arg(kMonBin).arg(nReview).arg(kReview));

    // Put back by a build that keeps nothing (the entry renamed back in the library, its
    // id following it), with a line that breaks the form: both are left out at the next
    // read.
    int nErr = 0;
    auto fnSetName = g_xQsfDll.resolveAs<decltype(&set_name)>("set_name");
    ASSERT_TRUE(fnSetName);
    ASSERT_TRUE(fnSetName(m_pDb->storageHandle(), kMonBin.toUtf8().constData(), "mon", &nErr)) << nErr;
    ASSERT_EQ(m_pDb->itemIds().changeRoot(kMonBin, kMon), 1);
    ASSERT_GE(m_pDb->saveUtf8(_CDbItem::trashKeptPath(),
                              QString::fromUtf8(xFile.mid(3)) + QStringLiteral("\r\nnot a line"), false,
                              true),
              0);
    reopen();
    tarnel_test::LogCapture xLog;
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Invalid trash-kept entry:")), 1);
    EXPECT_FALSE(m_pDb->hasUncommittedChanges());
    EXPECT_TRUE(linkedWith(kMon).isEmpty());
}

// What the bin keeps is the last row of the table list, read at its first need: before that
// need it holds no change and a commit of other tables leaves its file as it is (a line its
// read would leave out included); the list's own look-up is such a need.
TEST_F(DbItemTrash, TheKeptTableIsTheLastRowOfTheListReadAtItsFirstNeed)
{
    build("row.kvx");
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    const QString sPath = _CDbItem::linkTablePath(_CDbItem::TblTrashKept);
    EXPECT_EQ(sPath, _CDbItem::trashKeptPath());
    reopen();
    const QString sKept = m_pDb->loadText(sPath, QString());
    ASSERT_FALSE(sKept.isEmpty());
    // A line of an item that is not in the bin.
    const QString sText =
        sKept + QStringLiteral("\r\n%1\t\t__labelling.txt\t0\tHome").arg(m_pDb->idOfQsfPathReadonly(kReview));
    ASSERT_GE(m_pDb->saveUtf8(sPath, sText, false, true), 0);
    reopen();

    EXPECT_FALSE(m_pDb->hasUncommittedChanges());
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Later"), -1).isEmpty());
    commit();
    EXPECT_EQ(m_pDb->loadText(sPath, QString()), sText);

    const _CLinkEntryTable* p = m_pDb->linkEntryTable(_CDbItem::TblTrashKept);
    ASSERT_EQ(p, &m_pDb->trashKept());
    EXPECT_EQ(p->linkEntryText(), sKept);
    EXPECT_FALSE(m_pDb->hasUncommittedChanges());
    ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin));
    EXPECT_TRUE(labelled("Work/Meetings").contains(kMon));
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());
}

// A received database whose kept entries name thousands of bookmarks under ids that the
// live list and the other kept lines already hold: undeleting puts every one back, in its
// place, each under an id of its own (a free kept id stays), and a bookmark made after takes
// none of them. A search for a free id that looked the list through for every candidate
// spent minutes on these lines.
TEST_F(DbItemTrash, ThousandsOfKeptBookmarksWithCollidingIdsComeBackEachUnderItsOwnId)
{
    const QString kMon = item("mon"), kMonBin = item("mon.~.1"), kReview = item("review");
    ASSERT_NO_FATAL_FAILURE(buildItems("crafted.kvx", {kMon, kReview}));
    for (const char* psz : {"L0", "L1", "L2"})
        ASSERT_GE(m_pDb->addBookmark(QLatin1String(psz), kReview, QString(), QString()), 300);
    const qint64 nMon = m_pDb->idOfQsfPathReadonly(kMon);
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    // Every line claims the id of the first live bookmark but one, which claims an id
    // nobody has.
    const int nLines = 10000;
    const qint64 nLone = 4000000000LL;
    QStringList vLines;
    for (int i = 0; i < nLines; ++i) {
        const qint64 nId = i == nLines - 1 ? nLone : 300;
        vLines << QStringLiteral("%1\t\t__bookmarking.txt\t%2\t%3\t%1\t\t\tB%2").arg(nMon).arg(i).arg(nId);
    }
    ASSERT_GE(m_pDb->saveUtf8(_CDbItem::trashKeptPath(), vLines.join(QStringLiteral("\r\n")), false, true),
              0);
    reopen();
    ASSERT_EQ(m_pDb->keptBookmarkIds(), (QSet<qint64>{300, nLone}));

    ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin));
    EXPECT_TRUE(m_pDb->trashKept().isEmpty());
    QList<_CBookmarkItem> vAll;
    ASSERT_EQ(_CDbTableOps::bookmarks(*m_pDb, vAll), nLines + 3);
    QSet<qint64> vIds;
    for (int i = 0; i < vAll.size(); ++i) {
        const _CBookmarkItem& x = vAll.at(i);
        EXPECT_EQ(x.m_sName,
                  i < nLines ? QStringLiteral("B%1").arg(i) : QStringLiteral("L%1").arg(i - nLines));
        EXPECT_GE(x.m_nID, 300) << i;
        vIds << x.m_nID;
    }
    EXPECT_EQ(vIds.size(), nLines + 3);
    EXPECT_EQ(vAll.at(nLines - 1).m_nID, nLone);
    const qint64 nNew = m_pDb->addBookmark(QStringLiteral("New"), kMon, QString(), QString());
    EXPECT_GE(nNew, 300);
    EXPECT_FALSE(vIds.contains(nNew));
}

// An item in the bin whose parent's table cannot be read is not gone: whether it still waits
// there cannot be told, so what it kept stays when the kept entries are read (here by the
// next trash, which the damage then refuses), also in a copy the database goes on in and
// through the commits made there.
TEST_F(DbItemTrash, WhatAnItemHiddenByADamagedTableKeptStaysWithIt)
{
    build("hidden.kvx");
    ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
    commit();
    const auto fnKeptOfMon = [this] {
        int n = 0;
        for (const _CTrashKeptRefs::_CRef& x : m_pDb->trashKept().refs())
            n += x.nItemId == m_nMon || x.nItemId == m_nSub ? 1 : 0;
        return n;
    };
    const int nKept = fnKeptOfMon();
    ASSERT_GT(nKept, 0);
    m_pDb.reset();
    ASSERT_TRUE(tarnel_test::damageFolderTable(m_sPath, "Viduruvid/data/journal"));
    int nErr = 0;
    m_pDb = openDb(m_sPath, false, &nErr);
    ASSERT_TRUE(m_pDb) << nErr;
    EXPECT_FALSE(m_pDb->trashFolder(kGarden, true));
    EXPECT_EQ(m_pDb->damagedFolder(), item("journal"));
    EXPECT_EQ(fnKeptOfMon(), nKept);
    m_sPath = qs(m_xDir.file("hidden-copy.kvx"));
    ASSERT_TRUE(m_pDb->saveAsNewFile(m_sPath, nErr)) << nErr;
    ASSERT_TRUE(m_pDb->trashFolder(kGarden, true));
    reopen();
    EXPECT_EQ(fnKeptOfMon(), nKept);
    EXPECT_FALSE(m_pDb->isFolder(kMonBin));
    EXPECT_EQ(m_pDb->damagedFolder(), item("journal"));
}

// The same read met by a rename, a move or a trash without its clean-up: the damage it meets
// leaves the database read-only, and the entry stays where it was (the library would rename
// or move it in memory, where no commit can store it).
TEST_F(DbItemTrash, ARenameOrAMoveWhoseReadMeetsADamagedTableIsRefused)
{
    const struct
    {
        const char* pszRoad;
        std::function<bool(_CDbItem&)> fn;
    } vRoads[] = {
        {"rename",
         [](_CDbItem& x) {
             int nErr = 0;
             return x.setName(kGarden, QStringLiteral("yard"), nErr);
         }},
        {"move", [](_CDbItem& x) { return bool(x.moveEntry(kGarden, kLink, -1)); }},
        {"trash without its clean-up", [](_CDbItem& x) { return x.trashFolder(kGarden, false); }},
    };
    int nFile = 0;
    for (const auto& r : vRoads) {
        SCOPED_TRACE(r.pszRoad);
        build(QStringLiteral("refused-%1.kvx").arg(++nFile).toUtf8().constData());
        ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
        commit();
        m_pDb.reset();
        ASSERT_TRUE(tarnel_test::damageFolderTable(m_sPath, "Viduruvid/data/journal"));
        int nErr = 0;
        m_pDb = openDb(m_sPath, false, &nErr);
        ASSERT_TRUE(m_pDb) << nErr;
        EXPECT_FALSE(r.fn(*m_pDb));
        EXPECT_EQ(m_pDb->damagedFolder(), item("journal"));
        EXPECT_TRUE(m_pDb->isFolder(kGarden));
        EXPECT_FALSE(m_pDb->isFolder(item("yard")));
        EXPECT_FALSE(m_pDb->isFolder(item("garden.~.1")));
    }
}

// While the item is in the bin its words are found in no search of the index, also before
// the commit that discards them; put back, they are found again under the item, also when
// a commit discarded them meanwhile (the next update of the index takes them in again).
TEST_F(DbItemTrash, TheIndexFindsNoWordOfAnItemInTheBin)
{
    ASSERT_TRUE(initIndexing());
    for (bool bCommitInBin : {false, true}) {
        SCOPED_TRACE(bCommitInBin ? "a commit while in the bin" : "undeleted before a commit");
        build(bCommitInBin ? "index-commit.kvx" : "index.kvx");
        m_pDb->indexDb();
        auto fnFound = [this] {
            std::vector<int> vIds;
            m_pDb->m_xIndexDb.queryIds(QStringLiteral("agendaw"), vIds);
            QStringList v;
            EXPECT_TRUE(m_pDb->_restoreQsfEntriesFromIndex(
                vIds, [&v](const QString& sItem, const QString& sName) { v << sItem + sName; }));
            for (int nId : vIds)
                if (const QString s = m_pDb->_restoreQsfPathFromIndex(m_pDb->m_xIndexDb.pathOf(nId), false);
                    !s.isEmpty())
                    v << s;
            return v;
        };
        const QString sNote = kMon + QStringLiteral("_~_~_notes.txt");
        ASSERT_EQ(fnFound(), (QStringList{sNote, sNote}));
        ASSERT_TRUE(m_pDb->trashFolder(kMon, true));
        EXPECT_TRUE(fnFound().isEmpty());
        if (bCommitInBin)
            commit();
        EXPECT_TRUE(fnFound().isEmpty());
        ASSERT_TRUE(m_pDb->undeleteEntry(kMonBin));
        // Saved as the view saves: the commit, then the update of what is queued.
        m_pDb->prepareForAutoIndex();
        commit();
        m_pDb->updateIndexes();
        EXPECT_EQ(fnFound(), (QStringList{sNote, sNote}));
    }
}
