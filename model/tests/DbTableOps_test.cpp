// The model tables inside a real database: defaults of a new database, commit and reopen,
// read-only refusal, clean-up on removal, and the tables in the local 8-bit encoding.
#include "model/DbTableOps.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "model/BookmarkItems.h"
#include "model/CalendarItems.h"
#include "model/DbLayout.h"
#include "model/IndexedTextStyles.h"
#include "model/InfoItemTextFormatting.h"
#include "model/LabelRoot.h"
#include "model/QueryItems.h"
#include "model/ThreadItems.h"
#include "model/tests/ModelTestEnv.h"
#include "settings/TextStyle.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTextCodec>

using model_test::qs;

namespace {

const QString s_sRoot = _CDbLayout::sDataRoot;
// The closing slash makes this a folder path, so tests can append a file name or a subfolder to it
// directly.
QString item(const char* pszName)
{
    return s_sRoot + QString::fromUtf8(pszName) + QLatin1Char('/');
}
QString table(int nTable)
{
    return _CDbItem::linkTablePath(nTable);
}

_CTextStyle boldStyle()
{
    _CTextStyle x;
    x.m_bStyleSet = true;
    x.m_bBold = true;
    return x;
}

class DbTableOps : public ::testing::Test
{
protected:
    // A failed assertion or a skip in SetUp keeps the test body from running, so the bodies use
    // m_pDb and the table pointers without checking them first.
    void SetUp() override
    {
        ASSERT_TRUE(model_test::loadQsf5());
        m_sPath = qs(m_xDir.file("t.kvx"));
        m_pDb = model_test::createDb(m_sPath);
        ASSERT_TRUE(m_pDb);
        if (!_CDbTableOps::hasModelTables(*m_pDb))
            GTEST_SKIP() << "the model tables are not handed out by _CDbItem::_makeModelTable yet";
    }

    // Commits, closes and opens the database again.
    void reopen(bool bReadonly = false)
    {
        int nErr = 0;
        // The commit comes first even for a read-only reopen, because changes still in memory
        // would be lost with the old object. Table pointers fetched before this call are invalid
        // afterwards.
        ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
        // The old object has to be gone before the file is opened again. Assigning the result of
        // openDb directly would open the file while the old object still held it.
        m_pDb.reset();
        m_pDb = model_test::openDb(m_sPath, bReadonly, &nErr);
        ASSERT_TRUE(m_pDb) << nErr;
    }

    // The result code of the read is dropped, so a failed read is not reported here. It shows up
    // when the caller compares the bytes with the ones it expects.
    QByteArray bytesOf(const QString& sPath) const
    {
        QByteArray x;
        (void)m_pDb->catchFileToMem(sPath, x);
        return x;
    }

    // A folder item with an id.
    qint64 makeItem(const char* pszName)
    {
        // Passing true gives the new folder an id. Tests that need an item without one call
        // getFolder with false instead.
        EXPECT_TRUE(m_pDb->getFolder(item(pszName), true));
        return m_pDb->idOfQsfPathReadonly(item(pszName));
    }

    // Gives the item an entry in every table.
    void populate(const char* pszName, qint64 nId)
    {
        _CDbItem& x = *m_pDb;
        _CDbTableOps::labels(x)->appendChild(QStringLiteral("L"))->m_vItemIds << nId;
        // The id was put straight into the node's vector, which the table cannot notice. It has to
        // be marked by hand so that the next commit writes it.
        _CDbTableOps::labels(x)->setModified();
        _CDbTableOps::calendar(x)->insert(_CCalendarItem(nId, QDate(2024, 6, 3), QDate(), 0, 1));
        _CDbTableOps::calendar(x)->setModified();
        // The call returns the id of the new bookmark. Ids start at 300, and -1 means that nothing
        // was added.
        EXPECT_GE(_CDbTableOps::addBookmark(x, QStringLiteral("bm"), item(pszName), QStringLiteral("a.txt"),
                                            QString()),
                  300);
        // The result counts changed memberships: the item joins one thread, so it is 1.
        EXPECT_EQ(_CDbTableOps::updateThreadListWith(x, item(pszName), QStringLiteral("[[T]]")), 1);
        EXPECT_TRUE(_CDbTableOps::setInfoItemStyle(x, item(pszName), boldStyle()));
        EXPECT_TRUE(x.m_xItemLinks.addPair(nId, nId + 100));
    }

    // Members are destroyed in reverse order, so the database declared below closes before its
    // directory is removed. Keep this declaration first.
    tarnel_test::TempDir m_xDir;
    QString m_sPath;
    std::unique_ptr<_CDbItem> m_pDb;
};

} // namespace

TEST_F(DbTableOps, NewDatabaseHoldsExactlyTheDefaults)
{
    _CDbTableOps::importDefSearches(*m_pDb);
    _CDbTableOps::importDefInfoItems(*m_pDb);
    reopen();

    const _CQueryItems* pQueries = _CDbTableOps::queries(*m_pDb);
    ASSERT_EQ(pQueries->m_vItems.size(), 1);
    // 300 is the first id given to a query, as it is for bookmarks and styles.
    EXPECT_EQ(pQueries->m_vItems.at(0).m_nID, 300);
    EXPECT_EQ(pQueries->m_vItems.at(0).m_sName, QStringLiteral("List all entries"));
    EXPECT_TRUE(pQueries->m_vItems.at(0).m_bTweakMergeTitles);

    std::vector<_CQsfEntryEx> vFolders;
    m_pDb->listFolders(s_sRoot, vFolders, true);
    ASSERT_EQ(vFolders.size(), 1u);
    EXPECT_EQ(vFolders.at(0).sName, QStringLiteral("0"));
    EXPECT_EQ(m_pDb->getHint(item("0")), QStringLiteral("Add your info items here"));
    // 0 is a valid item id. A path without an id yields -1, so callers must not test the result
    // for being non-zero.
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(item("0")), 0);
    // The 17 bytes are the 3 bytes of the UTF-8 mark and the 14 of the first line, line feed
    // included.
    EXPECT_EQ(bytesOf(table(_CDbItem::TblQueries)).left(17), QByteArray("\xEF\xBB\xBFQuery.Count=1\n"));
}

TEST_F(DbTableOps, TablesSurviveCommitAndReopen)
{
    const qint64 nA = makeItem("a");
    populate("a", nA);
    // The item is already in T, so this text keeps that membership and adds Lonely.
    _CDbTableOps::updateThreadListWith(*m_pDb, item("a"), QStringLiteral("[[T]] [[Lonely]]"));
    reopen();

    EXPECT_EQ(_CDbTableOps::labels(*m_pDb)->serialize(), QStringLiteral("0\t-1\tL\t1\t%1").arg(nA));
    EXPECT_EQ(_CDbTableOps::calendar(*m_pDb)->m_vItems.size(), 1);
    EXPECT_EQ(_CDbTableOps::countOfBookmarks(*m_pDb), 1);
    EXPECT_EQ(_CDbTableOps::listThreads(*m_pDb, true),
              (QStringList{QStringLiteral("Lonely"), QStringLiteral("T")}));
    _CTextStyle xStyle;
    EXPECT_TRUE(_CDbTableOps::styleOfInfoItem(*m_pDb, item("a"), xStyle));
    EXPECT_TRUE(xStyle == boldStyle());
    EXPECT_TRUE(bytesOf(table(_CDbItem::TblLabels)).startsWith("\xEF\xBB\xBF"));

    // The last bookmark and the last thread member go: the files keep only the mark.
    EXPECT_TRUE(_CDbTableOps::removeBookmark(*m_pDb, 300));
    // The empty text takes the item out of both T and Lonely, hence 2 changes.
    EXPECT_EQ(_CDbTableOps::updateThreadListWith(*m_pDb, item("a"), QString()), 2);
    reopen();
    EXPECT_EQ(bytesOf(table(_CDbItem::TblBookmarks)), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(bytesOf(table(_CDbItem::TblThreads)), QByteArray("\xEF\xBB\xBF"));
    EXPECT_TRUE(_CDbTableOps::listThreads(*m_pDb, true).isEmpty());
}

TEST_F(DbTableOps, ReadOnlyRefusesEveryChangeAndAnswersTheSame)
{
    const qint64 nA = makeItem("a");
    populate("a", nA);
    (void)_CDbTableOps::addQuery(*m_pDb, _CQueryItem(), false);
    // The entries made above are committed on the way, so the read-only object has something to
    // answer with and something to refuse to change.
    reopen(true);
    _CDbItem& x = *m_pDb;
    ASSERT_TRUE(x.isReadonly());

    // The answer is kept and compared again after the refused calls, to show that they did not
    // alter the tables in memory either.
    const QStringList vThreads = _CDbTableOps::listThreadsByInfoItem(x, item("a"), true, true);
    EXPECT_EQ(vThreads, QStringList{QStringLiteral("T")});
    _CBookmarkItem xBm;
    EXPECT_TRUE(_CDbTableOps::selectBookmark(x, 300, xBm));
    EXPECT_TRUE(_CDbTableOps::bookmarkExists(x, QStringLiteral("bm")));

    EXPECT_EQ(_CDbTableOps::addBookmark(x, QStringLiteral("n"), item("a"), QString(), QString()), -1);
    EXPECT_FALSE(_CDbTableOps::renameBookmark(x, 300, QStringLiteral("n")));
    EXPECT_FALSE(_CDbTableOps::moveBookmarkDown(x, 300));
    EXPECT_FALSE(_CDbTableOps::removeBookmark(x, 300));
    EXPECT_EQ(_CDbTableOps::updateThreadListWith(x, item("a"), QStringLiteral("[[Other]]")), 0);
    // Removing the style with an empty one is refused just like replacing it with italics below.
    EXPECT_FALSE(_CDbTableOps::setInfoItemStyle(x, item("a"), _CTextStyle()));
    _CTextStyle xItalic;
    xItalic.m_bStyleSet = true;
    xItalic.m_bItalic = true;
    EXPECT_FALSE(_CDbTableOps::setInfoItemStyle(x, item("a"), xItalic));
    EXPECT_EQ(_CDbTableOps::addQuery(x, _CQueryItem(), false).m_nID, -1);
    EXPECT_FALSE(_CDbTableOps::removeQuery(x, 300));
    // This call returns nothing, so its refusal shows in the flags checked below and in the query
    // count, which stays at 1.
    _CDbTableOps::importDefSearches(x);

    for (int i = 0; i < _CDbItem::TblCount; ++i) {
        // An index may have no table behind it, so the pointer is tested before use.
        if (const _CLinkEntryTable* p = x.linkEntryTable(i)) {
            EXPECT_FALSE(p->isModified()) << i;
        }
    }
    EXPECT_EQ(_CDbTableOps::listThreadsByInfoItem(x, item("a"), true, true), vThreads);
    EXPECT_EQ(_CDbTableOps::countOfBookmarks(x), 1);
    EXPECT_EQ(_CDbTableOps::queries(x)->m_vItems.size(), 1);
    _CTextStyle xStyle;
    EXPECT_TRUE(_CDbTableOps::styleOfInfoItem(x, item("a"), xStyle));
}

// Trashing on a read-only database used to rename the entry in memory, report success and
// drop the item's id, links and bookmarks; it is refused before anything is touched.
TEST_F(DbTableOps, TrashingOnAReadOnlyDatabaseTouchesNothing)
{
    const qint64 nA = makeItem("a");
    populate("a", nA);
    const QString sFile = item("a") + QStringLiteral("a.txt");
    ASSERT_GE(m_pDb->saveUtf8(sFile, QStringLiteral("x"), false, true), 0);
    reopen(true);
    _CDbItem& x = *m_pDb;
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    EXPECT_FALSE(x.trashFile(sFile, true));
    EXPECT_FALSE(x.trashFolder(item("a"), true));
    EXPECT_FALSE(x.trashEntry(item("a")));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to trash qsf file:")));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to trash qsf folder:")));
    EXPECT_TRUE(x.isFile(sFile));
    EXPECT_TRUE(x.isFolder(item("a")));
    // "a.~.1/" is the name the folder would have taken in the trash: the old name, the mark and a
    // number.
    EXPECT_FALSE(x.exists(s_sRoot + QStringLiteral("a.~.1/")));
    EXPECT_EQ(x.idOfQsfPathReadonly(item("a")), nA);
    EXPECT_EQ(_CDbTableOps::countOfBookmarks(x), 1);
    EXPECT_EQ(x.m_xItemLinks.count(), 1);
    EXPECT_EQ(_CDbTableOps::labels(x)->at(0)->m_vItemIds, QVector<qint64>{nA});
    for (int i = 0; i < _CDbItem::TblCount; ++i) {
        if (const _CLinkEntryTable* p = x.linkEntryTable(i)) {
            EXPECT_FALSE(p->isModified()) << i;
        }
    }
}

TEST_F(DbTableOps, RemovalCleansEveryTableAndAReusedIdCarriesNothing)
{
    const qint64 nKeep = makeItem("keep");
    const qint64 nGone = makeItem("gone");
    populate("gone", nGone);
    // A second member in the same thread shows that the removal takes out the one id and leaves
    // the rest of the list alone.
    _CDbTableOps::updateThreadListWith(*m_pDb, item("keep"), QStringLiteral("[[T]]"));
    ASSERT_TRUE(m_pDb->removeFolder(item("gone"), true));

    _CDbItem& x = *m_pDb;
    EXPECT_EQ(_CDbTableOps::labels(x)->at(0)->m_vItemIds.size(), 0);
    EXPECT_TRUE(_CDbTableOps::calendar(x)->m_vItems.isEmpty());
    EXPECT_EQ(_CDbTableOps::countOfBookmarks(x), 0);
    EXPECT_EQ(_CDbTableOps::threads(x)->itemOf(QStringLiteral("T"))->m_vMembers, QVector<qint64>{nKeep});
    EXPECT_EQ(_CDbTableOps::itemStyles(x)->styleIdOf(nGone), -1);
    EXPECT_EQ(x.m_xItemLinks.count(), 0);
    EXPECT_EQ(x.idOfQsfPathReadonly(item("gone")), -1);
    // Without these flags the cleaned tables would not be written, and the entries of the removed
    // item would be back after a reopen.
    for (int i : {_CDbItem::TblLabels, _CDbItem::TblCalendar, _CDbItem::TblBookmarks, _CDbItem::TblItemStyles,
                  _CDbItem::TblThreads})
        EXPECT_TRUE(x.linkEntryTable(i)->isModified()) << i;

    // A new item gets the freed id and none of the old entries.
    const qint64 nNew = makeItem("new");
    // The id is handed out again, which is why the removal has to clean the tables: whatever it
    // left behind would now belong to the new item.
    EXPECT_EQ(nNew, nGone);
    _CTextStyle xStyle;
    EXPECT_FALSE(_CDbTableOps::styleOfInfoItem(x, item("new"), xStyle));
    EXPECT_TRUE(_CDbTableOps::listThreadsByInfoItem(x, item("new"), true, true).isEmpty());
    QList<_CBookmarkItem> v;
    EXPECT_EQ(_CDbTableOps::bookmarks(x, v), 0);
    reopen();
    EXPECT_TRUE(_CDbTableOps::threads(*m_pDb)->serialize().endsWith(QStringLiteral("\t%1").arg(nKeep)));
    EXPECT_TRUE(_CDbTableOps::calendar(*m_pDb)->m_vItems.isEmpty());
}

TEST_F(DbTableOps, TrashingAFolderCleansItsBranch)
{
    const qint64 nTop = makeItem("top");
    ASSERT_TRUE(m_pDb->getFolder(item("top") + QStringLiteral("sub/"), true));
    const qint64 nSub = m_pDb->idOfQsfPathReadonly(item("top") + QStringLiteral("sub/"));
    ASSERT_GE(nSub, 0);
    _CDbTableOps::updateThreadListWith(*m_pDb, item("top") + QStringLiteral("sub/"), QStringLiteral("[[S]]"));
    _CDbTableOps::calendar(*m_pDb)->insert(_CCalendarItem(nSub, QDate(2024, 1, 1), QDate(), 0, 0));
    // The label holds both ids, while the thread and the calendar hold just the id of the
    // subfolder. Cleaning up after the top folder alone would fail the checks below.
    _CDbTableOps::labels(*m_pDb)->appendChild(QStringLiteral("L"))->m_vItemIds << nTop << nSub;
    ASSERT_TRUE(m_pDb->trashFolder(item("top"), true));
    EXPECT_TRUE(_CDbTableOps::labels(*m_pDb)->at(0)->m_vItemIds.isEmpty());
    EXPECT_TRUE(_CDbTableOps::calendar(*m_pDb)->m_vItems.isEmpty());
    // The thread itself stays in the table without members, so itemOf still finds it.
    EXPECT_TRUE(_CDbTableOps::threads(*m_pDb)->itemOf(QStringLiteral("S"))->m_vMembers.isEmpty());
}

TEST_F(DbTableOps, RemovingAFileTakesItsBookmarksOnly)
{
    ASSERT_GE(makeItem("a"), 0);
    ASSERT_GE(m_pDb->saveUtf8(item("a") + QStringLiteral("a.txt"), QStringLiteral("x"), false, true), 0);
    ASSERT_GE(m_pDb->saveUtf8(item("a") + QStringLiteral("b.txt"), QStringLiteral("x"), false, true), 0);
    _CDbTableOps::addBookmark(*m_pDb, QStringLiteral("1"), item("a"), QStringLiteral("a.txt"), QString());
    _CDbTableOps::addBookmark(*m_pDb, QStringLiteral("2"), item("a"), QStringLiteral("b.txt"), QString());
    // The item folder stays, so its bookmark on b.txt has to survive. Matching bookmarks by folder
    // alone would drop both.
    ASSERT_TRUE(m_pDb->removeFile(item("a") + QStringLiteral("a.txt"), true));
    QList<_CBookmarkItem> v;
    EXPECT_EQ(_CDbTableOps::bookmarks(*m_pDb, v), 1);
    EXPECT_EQ(v.at(0).m_sFileName, QStringLiteral("b.txt"));
}

TEST_F(DbTableOps, StylesShareIdsAndAFullTableKeepsTheOldStyle)
{
    makeItem("a");
    makeItem("b");
    EXPECT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, item("a"), boldStyle()));
    EXPECT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, item("b"), boldStyle()));
    // Setting the style an item already has changes nothing and returns false, so false does not
    // by itself mean a failure.
    EXPECT_FALSE(_CDbTableOps::setInfoItemStyle(*m_pDb, item("b"), boldStyle()));
    _CIndexedTextStyles* pStyles = _CDbTableOps::textStyles(*m_pDb);
    // Two items with equal styles share one entry, and both refer to it by its id, 300.
    EXPECT_EQ(pStyles->m_mStyles.size(), 1);
    EXPECT_EQ(_CDbTableOps::itemStyles(*m_pDb)->styleIdOf(m_pDb->idOfQsfPathReadonly(item("b"))), 300);

    // An item without an id gets one when it is given a style.
    m_pDb->itemIds().setModified(false);
    // With false the folder gets no id. The modified flag checked below can then come from the
    // style call alone.
    ASSERT_TRUE(m_pDb->getFolder(item("c"), false));
    EXPECT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, item("c"), boldStyle()));
    EXPECT_TRUE(m_pDb->itemIds().isModified());

    // Bold already holds 300, so filling 301 to 65535 takes up the whole range of 65236 ids and
    // leaves none for a new style.
    for (qint64 n = 301; n <= 65535; ++n) {
        _CTextStyle x;
        x.m_bSizeSet = true;
        // The sizes run from 302 to 65536, so no two entries are equal and none matches the style
        // tried next.
        x.m_dFontSize = 1.0 + n;
        pStyles->m_mStyles.insert(n, x);
    }
    _CTextStyle xNew;
    xNew.m_bStyleSet = true;
    xNew.m_bItalic = true;
    // The lack of a free id has to be noticed before the old style is let go, or the item would
    // end up with no style. Removing a style needs no new id and still works.
    EXPECT_FALSE(_CDbTableOps::setInfoItemStyle(*m_pDb, item("a"), xNew));
    _CTextStyle xHas;
    ASSERT_TRUE(_CDbTableOps::styleOfInfoItem(*m_pDb, item("a"), xHas));
    EXPECT_TRUE(xHas == boldStyle());
    // An empty style still removes it.
    EXPECT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, item("a"), _CTextStyle()));
    EXPECT_FALSE(_CDbTableOps::styleOfInfoItem(*m_pDb, item("a"), xHas));
}

TEST_F(DbTableOps, DisplayDecisions)
{
    makeItem("a");
    ASSERT_TRUE(m_pDb->setHint(item("a"), QStringLiteral("Trip")));
    const QString sA = item("a");
    ASSERT_GE(m_pDb->saveUtf8(sA + QStringLiteral("b.txt"), QStringLiteral("x"), false, true), 0);
    ASSERT_GE(m_pDb->saveUtf8(sA + QStringLiteral("a.png"), QStringLiteral("x"), false, true), 0);
    // A semicolon separates extensions of equal group, and ">" starts a group of lower rank. So
    // b.txt wins over a.png below, although a.png comes first by name.
    const QString sList = QStringLiteral("html;qrich;txt;md;rtf>htm;xhtml>png;jpg;jpeg;gif;bmp");
    EXPECT_EQ(_CDbTableOps::detectPreferredFile(*m_pDb, sA, sList), QStringLiteral("b.txt"));
    ASSERT_GE(m_pDb->saveUtf8(sA + QStringLiteral("home.htm"), QStringLiteral("x"), false, true), 0);
    ASSERT_GE(m_pDb->saveUtf8(sA + QStringLiteral("index.html"), QStringLiteral("x"), false, true), 0);
    EXPECT_EQ(_CDbTableOps::detectPreferredFile(*m_pDb, sA, sList), QStringLiteral("index.html"));
    ASSERT_GE(m_pDb->saveUtf8(sA + QStringLiteral("_~_~_notes.md"), QStringLiteral("x"), false, true), 0);
    // A default note goes before other files, even before index.html, whose extension stands ahead
    // of md in the list.
    EXPECT_EQ(_CDbTableOps::detectPreferredFile(*m_pDb, sA, sList), QStringLiteral("_~_~_notes.md"));
    EXPECT_EQ(_CDbTableOps::detectPreferredFile(*m_pDb, item("missing"), sList), QString());
    // The time shown for an item is that of its preferred file, here the note, and 0 if the item
    // does not exist.
    EXPECT_EQ(_CDbTableOps::getDisplayModifyTime(*m_pDb, sA),
              m_pDb->getModifyTime(sA + QStringLiteral("_~_~_notes.md")));
    EXPECT_EQ(_CDbTableOps::getDisplayModifyTime(*m_pDb, item("missing")), 0);

    _CDbTableOps::calendar(*m_pDb)->insert(
        _CCalendarItem(m_pDb->idOfQsfPathReadonly(sA), QDate(2024, 6, 3), QDate(), 4, 1));
    // The short date format depends on the locale of the machine, so the expected text is built
    // with QLocale instead of being written out.
    const QString sDate = QLatin1Char('[') + QLocale().toString(QDate(2024, 6, 3), QLocale::ShortFormat) +
                          QStringLiteral(" Yearly *]");
    EXPECT_EQ(_CDbTableOps::getDisplayTitle(*m_pDb, sA, 2), QStringLiteral("Trip ") + sDate);
    EXPECT_EQ(_CDbTableOps::getDisplayTitle(*m_pDb, sA, 0), QStringLiteral("Trip"));
    ASSERT_TRUE(m_pDb->setHint(sA, QString()));
    // Without a hint, four dots take the place of the title, not the folder name.
    EXPECT_EQ(_CDbTableOps::getDisplayTitle(*m_pDb, sA, 2), QStringLiteral(".... ") + sDate);

    // The backup name contains the current date, so the clock is held at 7 March 2024, which gives
    // 20240307, until the end of the test.
    _CClock::_CFixed xClock(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    // With an empty second argument the backup goes beside the database. Both flags on add the
    // date and keep the extension; both off leave just "t.bak".
    EXPECT_EQ(_CDbTableOps::makeBackupFn(*m_pDb, QString(), true, true),
              qs(m_xDir.file("t_20240307.kvx.bak")));
    EXPECT_EQ(_CDbTableOps::makeBackupFn(*m_pDb, QString(), false, false), qs(m_xDir.file("t.bak")));
}

TEST_F(DbTableOps, ThreadMembersListBackAsExistingFolders)
{
    makeItem("a");
    makeItem("b");
    _CDbTableOps::updateThreadListWith(*m_pDb, item("a"), QStringLiteral("[[Main]]"));
    _CDbTableOps::updateThreadListWith(*m_pDb, item("b"), QStringLiteral("[[main]]"));
    // An item without an id and without tags is left alone.
    m_pDb->itemIds().setModified(false);
    ASSERT_TRUE(m_pDb->getFolder(item("c"), false));
    // The text contains no tags, so there is nothing to record and no reason to give the item an
    // id. Setting a style, in contrast, does create one.
    EXPECT_EQ(_CDbTableOps::updateThreadListWith(*m_pDb, item("c"), QStringLiteral("none")), 0);
    EXPECT_FALSE(m_pDb->itemIds().isModified());

    // Thread names are compared without regard to case. Both names in the list mean the same
    // thread, and its two members are still listed once.
    EXPECT_EQ(_CDbTableOps::listInfoItemsByThread(*m_pDb, QStringLiteral("Main,MAIN")),
              (QStringList{item("a"), item("b")}));
    // With both flags off the name comes back in upper case, whatever spelling the tags used.
    EXPECT_EQ(_CDbTableOps::listThreadsByInfoItem(*m_pDb, item("a"), false, false),
              QStringList{QStringLiteral("MAIN")});
}

TEST_F(DbTableOps, AFailedTableWriteStaysModified)
{
    reopen(true);
    _CLabelRoot* pLabels = _CDbTableOps::labels(*m_pDb);
    // The table in memory can still be edited on a read-only database; it is the write that fails.
    pLabels->appendChild(QStringLiteral("unsaved"));
    pLabels->setModified();
    EXPECT_FALSE(m_pDb->saveLinkEntries());
    // The flag may be cleared only after a successful write. Clearing it earlier would make the
    // unsaved change look stored.
    EXPECT_TRUE(pLabels->isModified());
}

TEST_F(DbTableOps, DbRefIdsFillFromTheCountAndReadOnlyNumbersNothing)
{
    _CDbItem& x = *m_pDb;
    EXPECT_EQ(x.idOfDbPathEnsure(QString()), -1);
    EXPECT_EQ(x.idOfDbPathEnsure(QStringLiteral("/d/a.kvx")), 0);
    EXPECT_EQ(x.idOfDbPathEnsure(QStringLiteral("/d/A.kvx")), 1);
    // Paths are compared as plain text: a difference in case or a closing slash makes a new entry,
    // while the exact repeat below gets its old id 0.
    EXPECT_EQ(x.idOfDbPathEnsure(QStringLiteral("/d/a.kvx/")), 2);
    EXPECT_EQ(x.idOfDbPathEnsure(QStringLiteral("/d/a.kvx")), 0);
    reopen(true);
    // On a read-only database a known path still gets its id. An unknown one gets -1, and the
    // table stays unmodified.
    EXPECT_EQ(m_pDb->idOfDbPathEnsure(QStringLiteral("/d/A.kvx")), 1);
    EXPECT_EQ(m_pDb->idOfDbPathEnsure(QStringLiteral("/d/new.kvx")), -1);
    EXPECT_EQ(m_pDb->idOfDbPathReadonly(QStringLiteral("/d/new.kvx")), -1);
    EXPECT_FALSE(m_pDb->m_xDbRefs.isModified());
}

TEST(DbRefs, DuplicatePathIsDroppedWithAWarning)
{
    tarnel_test::LogCapture xSpy;
    _CItemIdTable xRefs(_CItemIdTable::DbRefs);
    // Two of the six lines survive. The second repeats a path and the fourth an id, which gives
    // the two duplicate warnings. The line with -1 and the one without a tab are dropped too, with
    // one "Invalid db-ref:" warning between them.
    xRefs.unserializeDbRefs(QStringLiteral("1\t/d/a.kvx\r\n4\t/d/a.kvx\r\n-1\t/d/b.kvx\r\n1\t/d/c.kvx\r\n"
                                           "2\t/d/A.kvx\r\nlonely"));
    EXPECT_EQ(xRefs.serializeDbRefs(), QStringLiteral("1\t/d/a.kvx\r\n2\t/d/A.kvx"));
    EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Duplicate entry detected;")), 2);
    EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Invalid db-ref:")), 1);
    // Ids 1 and 2 were kept, so the next one is 3. The unused 0 is not offered, and the dropped
    // line with 4 leaves no trace.
    EXPECT_EQ(xRefs.nextFreeId(), 3);
}

// The tables written in the local 8-bit encoding (item ids, links) and a table file without
// a byte-order mark, read with a Latin-1 locale codec.
TEST_F(DbTableOps, Latin1LocaleCodec)
{
    QTextCodec* pOld = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    // The locale codec is shared by the whole process. Restoring it in a destructor also covers an
    // ASSERT that leaves the test early, so later tests do not run with Latin-1.
    struct _CRestore
    {
        QTextCodec* p;
        ~_CRestore() { QTextCodec::setCodecForLocale(p); }
    } xRestore{pOld};

    const QString sCafe = s_sRoot + QStringLiteral("caf\u00e9/");
    ASSERT_TRUE(m_pDb->getFolder(sCafe, true));
    const qint64 nId = m_pDb->idOfQsfPathReadonly(sCafe);
    ASSERT_GE(nId, 0);
    EXPECT_TRUE(m_pDb->m_xItemLinks.addPair(nId, 77));
    // A hand-made label file in Latin-1 without a mark.
    const QByteArray xLabels("0\t-1\tCaf\xE9\t1\t5");
    // The bytes go directly into the table file, past the table in memory. The reopen below then
    // has to read them from there.
    ASSERT_GE(
        m_pDb->importFileFromMem(table(_CDbItem::TblLabels), xLabels.constData(), xLabels.size(), false), 0);
    reopen();

    const QByteArray xIds = bytesOf(table(_CDbItem::TblItemIds));
    // In Latin-1 the accented letter is the single byte E9; UTF-8 would have written C3 A9. The
    // hex dump makes a failure readable.
    EXPECT_TRUE(xIds.contains("caf\xE9/")) << xIds.toHex().constData();
    EXPECT_FALSE(xIds.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(sCafe), nId);
    // The label file has no mark, so it is decoded with the locale codec, which turns E9 back into
    // the accented letter.
    EXPECT_EQ(_CDbTableOps::labels(*m_pDb)->at(0)->m_sName, QStringLiteral("Caf\u00e9"));

    // Thread lists sort by their texts in the local encoding, byte by byte.
    _CThreadItems xThreads;
    xThreads.unserialize(QStringLiteral("\u00e9t\u00e9\t1\t1\t1\r\nzoo\t1\t1\t2\r\nabc\t1\t1\t3"));
    // The accented letter is byte E9, above "z" with 7A, so that name comes last. Sorting by
    // language rules would put it between the other two.
    EXPECT_EQ(xThreads.listThreads(true).join(QLatin1Char(',')), QStringLiteral("abc,zoo,\u00e9t\u00e9"));
}
