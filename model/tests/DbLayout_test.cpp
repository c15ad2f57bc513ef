// Names of the layout: base-36 child names, trash marks and default notes.
#include "model/DbLayout.h"

#include <gtest/gtest.h>

TEST(DbLayout, Base36LeastSignificantDigitFirst)
{
    const struct
    {
        quint32 n;
        const char* s;
    } v[] = {{0, "0"}, {10, "a"}, {35, "z"}, {36, "01"}, {1296, "001"}, {32767, "7ap"}};
    // The lowest digit comes first: 36 is 0 + 1*36 and gives "01", and 32767 is 7 + 10*36 +
    // 25*1296 and gives "7ap".
    for (const auto& c : v)
        EXPECT_EQ(base36LsdFirst(c.n), QString::fromLatin1(c.s)) << c.n;
}

TEST(DbLayout, TrashMarkAndDefaultNotes)
{
    const struct
    {
        const char* s;
        bool b;
    } v[] = {{"x.~.12", true}, {".~.1", false}, {"x.~.1a", false}, {"a.txt.~.2", true}, {"/a/x.~.1/", false}};
    // A mark needs a name before it and nothing but digits after it, so ".~.1", "x.~.1a" and the
    // path with a closing slash fail.
    for (const auto& c : v)
        EXPECT_EQ(isTrashedName(QString::fromLatin1(c.s)), c.b) << c.s;
    EXPECT_TRUE(isDefNoteFn(QStringLiteral("_~_~_notes.md"), false));
    EXPECT_FALSE(isDefNoteFn(QStringLiteral("_~_~_notes.rtf"), false));
    EXPECT_TRUE(isDefNoteFn(QStringLiteral("_~_~_notes.rtf"), true));
    EXPECT_FALSE(isDefNoteFn(QStringLiteral("_~_~_Notes.html"), true));
}
