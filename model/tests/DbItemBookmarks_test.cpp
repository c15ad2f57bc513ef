// The bookmark interface of the database object over a real database.
#include "model/DbItem.h"

#include "model/BookmarkItems.h"
#include "model/DbTableOps.h"
#include "model/tests/MetaDbFixture.h"

using model_test::itemPath;

namespace {
class Bookmarks : public model_test::MetaDbTest
{
protected:
    // Lists the bookmarks as name=id in table order, so one comparison checks names, ids and
    // positions together.
    QStringList names() const
    {
        QList<_CBookmarkItem> v;
        m_pDb->bookmarks(v);
        QStringList vNames;
        for (const _CBookmarkItem& x : v)
            vNames << x.m_sName + QLatin1Char('=') + QString::number(x.m_nID);
        return vNames;
    }
};
} // namespace

TEST_F(Bookmarks, TheInterfaceOfTheDatabase)
{
    const QString sA = makeItem(QStringLiteral("a"));
    EXPECT_EQ(m_pDb->addBookmark(QStringLiteral("one"), sA, QStringLiteral("x.txt"), QStringLiteral("#p")),
              300);
    EXPECT_EQ(m_pDb->addBookmark(QStringLiteral("two"), sA, QString(), QString()), 301);
    // Frees 300 while 301 stays in use. The next bookmark takes the freed id, not 302.
    ASSERT_TRUE(m_pDb->removeBookmark(300));
    EXPECT_EQ(m_pDb->addBookmark(QStringLiteral("three"), sA, QString(), QString()), 300);
    // The same name replaces the old one, at the end.
    EXPECT_EQ(m_pDb->addBookmark(QStringLiteral("two"), sA, QString(), QString()), 301);
    // Replacing "two" released 301 before the new id was chosen, so the new entry has the same id
    // as the old one.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("three=300"), QStringLiteral("two=301")}));
    EXPECT_TRUE(m_pDb->bookmarkExists(QStringLiteral("two")));
    EXPECT_FALSE(m_pDb->bookmarkExists(QStringLiteral("Two")));

    _CBookmarkItems& xTable = *_CDbTableOps::bookmarks(*m_pDb);
    // Cleared so that only the renames below can set it. Renaming to the present name returns
    // false and must leave the table unmodified.
    xTable.setModified(false);
    EXPECT_FALSE(m_pDb->renameBookmark(300, QStringLiteral("three")));
    EXPECT_FALSE(xTable.isModified());
    // Unlike adding, renaming does not replace a bookmark that has the name already: both stay,
    // told apart by id.
    EXPECT_TRUE(m_pDb->renameBookmark(300, QStringLiteral("two")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("two=300"), QStringLiteral("two=301")}));

    // 300 is first and 301 last, so neither can move further. The move after that swaps them.
    EXPECT_FALSE(m_pDb->moveBookmarkUp(300));
    EXPECT_FALSE(m_pDb->moveBookmarkDown(301));
    EXPECT_TRUE(m_pDb->moveBookmarkDown(300));
    EXPECT_EQ(m_pDb->indexOfBookmark(300), 1);
    EXPECT_EQ(m_pDb->indexOfBookmark(999), -1);
    EXPECT_EQ(m_pDb->countOfBookmarks(), 2);

    EXPECT_EQ(m_pDb->addBookmark(QStringLiteral("five"), sA, QString(), QString()), 302);
    QList<_CBookmarkItem> v;
    // The result follows the order of the ids asked for, not the table's order of 301, 300, 302.
    // The unknown 999 is skipped and not counted.
    EXPECT_EQ(m_pDb->selectBookmarks({302, 300, 999}, v), 2);
    EXPECT_EQ(v.at(0).m_nID, 302);
    EXPECT_EQ(v.at(1).m_nID, 300);
    _CBookmarkItem x;
    x.m_sName = QStringLiteral("untouched");
    // A miss must leave the caller's object as it was.
    EXPECT_FALSE(m_pDb->selectBookmark(999, x));
    EXPECT_EQ(x.m_sName, QStringLiteral("untouched"));
    ASSERT_TRUE(m_pDb->selectBookmark(302, x));
    EXPECT_EQ(x.m_nItemId, m_pDb->idOfQsfPathReadonly(sA));

    // An item without an id on a read-only database gets no bookmark.
    const QString sB = itemPath(QStringLiteral("b"));
    // This folder is not made through makeItem and has no id. On a read-only database none can be
    // assigned, so adding a bookmark fails with -1 and the count stays at 3.
    ASSERT_TRUE(m_pDb->getFolder(sB, false));
    reopen(true);
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(sB), -1);
    EXPECT_EQ(m_pDb->addBookmark(QStringLiteral("ro"), sB, QString(), QString()), -1);
    EXPECT_EQ(m_pDb->countOfBookmarks(), 3);
}
