// Bookmark table: ids from 300, replacing by name, moves, selection and the line form.
#include "model/BookmarkItems.h"

#include <gtest/gtest.h>

namespace {

// Builds bookmark tables in memory and checks them against expected texts. Tables are filled from
// ready-made bookmarks or from raw table text; ids, names and places are then compared at once as
// "id:name" parts, or the written lines as a whole. Where a test asks whether an action marks the
// table modified, the flag left by the filling is cleared first. Each test has its own tables, so
// ids start afresh and no test relies on another.
_CBookmarkItem bookmark(const char* pszName, qint64 nItemId = 1, const char* pszFile = "_~_~_notes.html")
{
    _CBookmarkItem x;
    x.m_sName = QString::fromUtf8(pszName);
    x.m_nItemId = nItemId;
    x.m_sFileName = QString::fromUtf8(pszFile);
    return x;
}

QString order(const _CBookmarkItems& xTable)
{
    QStringList v;
    for (const _CBookmarkItem& x : xTable.m_vItems)
        v << QStringLiteral("%1:").arg(x.m_nID) + x.m_sName;
    return v.join(QLatin1Char(' '));
}

} // namespace

TEST(BookmarkItems, IdsStartAt300AndReuseGaps)
{
    _CBookmarkItems xTable;
    EXPECT_EQ(xTable.add(bookmark("a"), true).m_nID, 300);
    EXPECT_EQ(xTable.add(bookmark("b"), true).m_nID, 301);
    EXPECT_TRUE(xTable.isModified());
    EXPECT_TRUE(xTable.remove(300));
    EXPECT_FALSE(xTable.remove(300));
    // The removal freed 300, which is given out again before 302 would be; the new entry still
    // goes to the end, so table order is not id order.
    EXPECT_EQ(xTable.add(bookmark("c"), true).m_nID, 300);
    EXPECT_EQ(order(xTable), QStringLiteral("301:b 300:c"));
}

TEST(BookmarkItems, AddingUnderAnExistingNameKeepsOneAtTheEnd)
{
    _CBookmarkItems xTable;
    xTable.add(bookmark("x"), true);
    xTable.add(bookmark("y"), true);
    xTable.add(bookmark("z"), true);
    // The old x gives up its id 300 and its first place: the new one gets the id again but stands
    // last.
    const _CBookmarkItem xNew = xTable.add(bookmark("x", 9), true);
    EXPECT_EQ(order(xTable), QStringLiteral("301:y 302:z 300:x"));
    EXPECT_EQ(xNew.m_nItemId, 9);
    EXPECT_TRUE(xTable.exists(QStringLiteral("x")));
    // Names are compared with regard to letter case.
    EXPECT_FALSE(xTable.exists(QStringLiteral("X")));
    // Without replacement both stay.
    xTable.add(bookmark("y"), false);
    // 300 to 302 are in use, so the second y gets 303.
    EXPECT_EQ(order(xTable), QStringLiteral("301:y 302:z 300:x 303:y"));
}

TEST(BookmarkItems, MovesRenamesAndSelection)
{
    _CBookmarkItems xTable;
    for (const char* psz : {"a", "b", "c"})
        xTable.add(bookmark(psz), true);
    xTable.setModified(false);

    // The moves run in turn on one table, so each row starts from the order the row before
    // expects. A move past either end or of an unknown id gives false and changes nothing. Moving
    // 300 down puts it second, moving 302 up then pushes it to the end, and so the next move down
    // of 300 is refused.
    struct
    {
        bool bUp;
        qint64 nID;
        bool bResult;
        const char* pszOrder;
    } const vMoves[] = {
        {true, 300, false, "300:a 301:b 302:c"}, {false, 302, false, "300:a 301:b 302:c"},
        {true, 999, false, "300:a 301:b 302:c"}, {false, 300, true, "301:b 300:a 302:c"},
        {true, 302, true, "301:b 302:c 300:a"},  {false, 300, false, "301:b 302:c 300:a"},
        {true, 301, false, "301:b 302:c 300:a"},
    };
    for (const auto& c : vMoves) {
        EXPECT_EQ(c.bUp ? xTable.moveUp(c.nID) : xTable.moveDown(c.nID), c.bResult) << c.nID;
        EXPECT_EQ(order(xTable), QString::fromUtf8(c.pszOrder)) << c.nID;
    }
    EXPECT_TRUE(xTable.isModified());

    xTable.setModified(false);
    // The name is the one it already has, which counts as no change and leaves the flag clear.
    EXPECT_FALSE(xTable.rename(301, QStringLiteral("b")));
    EXPECT_FALSE(xTable.isModified());
    // 302 is already called c, yet the rename is accepted: unlike a replacing add, it does not
    // keep names unique.
    EXPECT_TRUE(xTable.rename(301, QStringLiteral("c")));
    EXPECT_FALSE(xTable.rename(777, QStringLiteral("q")));

    _CBookmarkItem xOut = bookmark("untouched");
    EXPECT_FALSE(xTable.select(999, xOut));
    EXPECT_EQ(xOut.m_sName, QStringLiteral("untouched"));
    QList<_CBookmarkItem> vOut;
    // The unknown id 999 is passed over and not counted, while the other two are still delivered.
    EXPECT_EQ(xTable.select(QList<qint64>{302, 300, 999}, vOut), 2);
    ASSERT_EQ(vOut.size(), 2);
    EXPECT_EQ(vOut.at(0).m_nID, 302);
    EXPECT_EQ(vOut.at(1).m_nID, 300);
    EXPECT_EQ(xTable.list(vOut), 3);
    EXPECT_EQ(xTable.indexOf(300), 2);
}

TEST(BookmarkItems, LineFormAndReader)
{
    _CBookmarkItems xTable;
    // The lines are, in turn, a full entry, a blank line that is skipped, a bare id whose other
    // fields become 0 or empty, a second entry with that id, and a line whose unreadable id and
    // negative item id both read as 0 and whose surplus sixth field is dropped.
    xTable.unserialize(QStringLiteral("300\t4\tnote.html\tsec1\tTrailing   \r\n"
                                      "  \r\n"
                                      "301\r\n"
                                      "301\t5\ta.txt\t\tSame id\r\n"
                                      "x\t-3\tf\ta\tn\textra"));
    ASSERT_EQ(xTable.m_vItems.size(), 4);
    EXPECT_EQ(xTable.m_vItems.at(0).m_sName, QStringLiteral("Trailing   "));
    EXPECT_EQ(xTable.m_vItems.at(1).m_nItemId, 0);
    EXPECT_TRUE(xTable.m_vItems.at(1).m_sFileName.isEmpty());
    EXPECT_TRUE(xTable.m_vItems.at(1).m_sName.isEmpty());
    EXPECT_EQ(xTable.m_vItems.at(3).m_nID, 0);
    EXPECT_EQ(xTable.m_vItems.at(3).m_nItemId, 0);
    EXPECT_EQ(xTable.m_vItems.at(3).m_sName, QStringLiteral("n"));

    EXPECT_EQ(xTable.m_vItems.at(0).serialize(), QStringLiteral("300\t4\tnote.html\tsec1\tTrailing   "));
    // Two bookmarks with one id go together.
    EXPECT_TRUE(xTable.remove(301));
    EXPECT_EQ(xTable.m_vItems.size(), 2);
    // The zeros read for the last line are written back as such, and "extra" does not return.
    EXPECT_EQ(xTable.serialize(), QStringLiteral("300\t4\tnote.html\tsec1\tTrailing   \r\n0\t0\tf\ta\tn"));
}

TEST(BookmarkItems, FieldsNeverCarryTabOrLineBreaks)
{
    _CBookmarkItems xTable;
    _CBookmarkItem x = bookmark("na\tme\r\n", 3, "fi\nle");
    x.m_sAnchor = QStringLiteral("an\tchor");
    // A writer that filled in the fields with chained arg() calls would take these marks for
    // places to fill; they must come out unchanged.
    x.m_sName += QStringLiteral("%1%2");
    xTable.add(x, true);
    // Each TAB, CR or LF becomes one blank, so the CR LF at the end of the name leaves two.
    EXPECT_EQ(xTable.serialize(), QStringLiteral("300\t3\tfi le\tan chor\tna me  %1%2"));
    xTable.rename(300, QStringLiteral("new\tname"));
    EXPECT_EQ(xTable.m_vItems.at(0).m_sName, QStringLiteral("new name"));

    _CBookmarkItems xBack;
    xBack.unserialize(xTable.serialize());
    EXPECT_EQ(xBack.serialize(), xTable.serialize());
}

// A name is the last field of its line: reading used to trim the whole line, so trailing
// blanks and stray line breaks of a name were lost at the next open and for good at the
// next commit. The name reads as written, with breaks made blanks as the writer makes them.
TEST(BookmarkItems, NamesReadBackAsWritten)
{
    const struct
    {
        const char* pszName;   // as the table line holds it
        const char* pszLoaded; // after the open, and after a save and another open
    } vCases[] = {
        {"plain", "plain"},
        {"two blanks  ", "two blanks  "},
        {"  leading", "  leading"},
        {"tab at end\t", "tab at end"}, // a TAB ends the field
        {"stray CR\r", "stray CR "},
        {"stray LF\n", "stray LF "},
        {"inner\rCR and\nLF", "inner CR and LF"},
        {" ", " "},
    };
    for (const auto& c : vCases) {
        _CBookmarkItems xTable;
        // The second entry shows that a stray break in the first name neither splits its line nor
        // swallows the next. For "stray CR" the text holds CR CR LF: the split at CR LF leaves one
        // CR in the name, which reads as a blank.
        xTable.unserialize(QStringLiteral("300\t4\tnote.html\tsec1\t") + QString::fromUtf8(c.pszName) +
                           QStringLiteral("\r\n301\t5\tb.html\t\tnext"));
        ASSERT_EQ(xTable.m_vItems.size(), 2) << c.pszName;
        const QString sLoaded = xTable.m_vItems.at(0).m_sName;
        _CBookmarkItems xBack;
        xBack.unserialize(xTable.serialize());
        ASSERT_EQ(xBack.m_vItems.size(), 2) << c.pszName;
        // The first load and the load after a save must both give the expected name, so a further
        // save loses nothing more.
        for (const QString& s : {sLoaded, xBack.m_vItems.at(0).m_sName})
            EXPECT_EQ(s.toStdString(), c.pszLoaded) << c.pszName;
        EXPECT_EQ(xBack.m_vItems.at(1).m_sName, QStringLiteral("next")) << c.pszName;
    }
}

TEST(BookmarkItems, RemovingAnItemOrOneOfItsFiles)
{
    _CBookmarkItems xTable;
    xTable.add(bookmark("n1", 1, "a.html"), true);
    xTable.add(bookmark("n2", 1, "b.txt"), true);
    xTable.add(bookmark("n3", 2, "a.html"), true);
    xTable.add(bookmark("n4", 1, "a.html"), true);
    xTable.setModified(false);
    // Item and file must both match: n1 and n4 go, while n2 has another file and n3 belongs to
    // another item.
    EXPECT_EQ(xTable.removeFileRefs(1, QStringLiteral("a.html")), 2);
    EXPECT_EQ(order(xTable), QStringLiteral("301:n2 302:n3"));
    EXPECT_TRUE(xTable.isModified());
    EXPECT_EQ(xTable.removeFileRefs(7, QStringLiteral("*")), 0);
    // Takes the item's bookmarks whatever their file; here that is n3 alone.
    EXPECT_EQ(xTable.removeItemRefs(2), 1);
    EXPECT_EQ(order(xTable), QStringLiteral("301:n2"));
}
