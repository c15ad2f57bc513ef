// The item-pair tables: reading rules and the add rules of the two kinds.
#include "model/ItemIdPairs.h"

#include <gtest/gtest.h>

TEST(ItemIdPairs, ReaderDropsEqualAndNoneButKeepsDuplicates)
{
    const struct
    {
        const char* text;
        const char* written;
    } v[] = {
        {"1\t2\r\n3\t3\r\n-1\t4\r\n1\t2", "1\t2\r\n1\t2"},
        {"1\t2\n3\t4", ""}, // LF alone does not end a line: one bad line
        {"", ""},
        {"5\t6\t7\r\n8\t9", "8\t9"}, // a third field breaks the format
        {"x\t2", "0\t2"},            // a field that is no number reads as 0
    };
    for (const auto& c : v) {
        _CItemLinks t;
        t.readLinkEntryText(QString::fromLatin1(c.text));
        EXPECT_EQ(t.serialize(), QString::fromLatin1(c.written)) << c.text;
        EXPECT_FALSE(t.isModified());
    }
}

TEST(ItemIdPairs, KindsAddAndRemove)
{
    _CItemLinks xLinks;
    EXPECT_TRUE(xLinks.addPair(1, 2));
    EXPECT_FALSE(xLinks.addPair(2, 1));
    EXPECT_FALSE(xLinks.addPair(3, 3));
    EXPECT_TRUE(xLinks.addPair(3, 1));
    EXPECT_EQ(xLinks.removeItemRefs(1), 2);
    EXPECT_EQ(xLinks.count(), 0);
    EXPECT_TRUE(xLinks.isModified());

    _CSymLinks xSym;
    EXPECT_TRUE(xSym.addPair(1, 2));
    EXPECT_TRUE(xSym.addPair(1, 3));
    EXPECT_FALSE(xSym.addPair(4, 4));
    ASSERT_EQ(xSym.count(), 1);
    EXPECT_EQ(xSym.pairs()[0].second, 3);

    _CItemIdPairs xPlain;
    xPlain.addPair(7, 7);
    xPlain.addPair(-1, 2);
    EXPECT_EQ(xPlain.removeIdPairsIf({0, 0, 4}), 1);
    EXPECT_EQ(xPlain.removeIdPairsIf({7, 7, 3}), 1);
}
