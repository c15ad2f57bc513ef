// Typed values in key=value entries: numbers, flags, lists, colours, byte arrays,
// geometry and string maps.
#include "core/IniValues.h"

#include <gtest/gtest.h>

namespace {

// Checks how typed values are read from and written to key=value entries. Reading tests parse
// literal text through the helper below and call the iniGet overload for the type, passing a
// default for single values; lists and string maps take none. Writing tests fill empty entries
// with iniPut and compare the serialized text, which comes out in key order whatever the order of
// the calls. Most out variables are reused or start with a stale value, so a getter that leaves
// its target untouched shows up as a wrong result.
_CKeyValEntries entriesOf(const char* pszText)
{
    return _CKeyValEntries(QString::fromUtf8(pszText));
}

struct IntCase
{
    const char* pszText; // file text; the key is "k"
    int nExpected;       // with default 7
};

// A missing key and an empty value both give the default 7, but text that is present and not a
// whole int gives 0. So 12x is not cut to 12, 0x10 is not taken as hex, and 99999999999, too large
// for an int, is not clamped. A leading blank or plus sign is accepted.
const IntCase s_vIntCases[] = {
    {"", 7},      {"k=", 7},     {"k=abc", 0},         {"k= 42", 42}, {"k=-13", -13},
    {"k=12x", 0}, {"k=0x10", 0}, {"k=99999999999", 0}, {"k=1.5", 0},  {"k=+8", 8},
};

TEST(IniValues, IntTable)
{
    for (const IntCase& c : s_vIntCases) {
        // -100 is neither the default nor a result in the table, so a getter that writes nothing
        // fails on each row.
        int nVal = -100;
        iniGet(entriesOf(c.pszText), QStringLiteral("k"), nVal, 7);
        EXPECT_EQ(nVal, c.nExpected) << c.pszText;
    }
}

TEST(IniValues, WideIntegers)
{
    // -9000000000 does not fit 32 bits and 18446744073709551615 is 2^64 - 1, the largest unsigned
    // 64-bit value, so a detour through a narrower or signed type would change them.
    const _CKeyValEntries x = entriesOf("a=-9000000000\nb=18446744073709551615\nc=-1\nd=x");
    long long nA = 0;
    iniGet(x, QStringLiteral("a"), nA, 1LL);
    EXPECT_EQ(nA, -9000000000LL);
    // This part needs a long of 64 bits, since a 32-bit one cannot hold -9000000000.
    long nL = 0;
    iniGet(x, QStringLiteral("a"), nL, 1L);
    EXPECT_EQ(nL, -9000000000L);
    unsigned long long nB = 0;
    iniGet(x, QStringLiteral("b"), nB, 1ULL);
    EXPECT_EQ(nB, 18446744073709551615ULL);
    iniGet(x, QStringLiteral("c"), nB, 1ULL);
    EXPECT_EQ(nB, 0ULL); // out of range for unsigned
    iniGet(x, QStringLiteral("missing"), nB, 5ULL);
    EXPECT_EQ(nB, 5ULL);
    // Text that is no number gives 0 here too, not the default 5, which is kept for missing or
    // empty values.
    iniGet(x, QStringLiteral("d"), nA, 5LL);
    EXPECT_EQ(nA, 0LL);

    _CKeyValEntries y;
    iniPut(y, QStringLiteral("n"), -9000000000LL);
    iniPut(y, QStringLiteral("u"), 18446744073709551615ULL);
    iniPut(y, QStringLiteral("i"), -5);
    EXPECT_EQ(y.serialize(), QStringLiteral("i=-5\nn=-9000000000\nu=18446744073709551615"));
}

TEST(IniValues, BoolAndDouble)
{
    // A flag is read as a number: 2 counts as true, while the word true is no number and gives
    // false even with a default of true. Empty and missing values take the default. Doubles accept
    // an exponent but need a point, so 2,5 gives 0 and not 9.
    const _CKeyValEntries x = entriesOf("two=2\nword=true\nzero=0\nempty=\nd=2.5\nde=1e-3\ndbad=2,5");
    bool b = false;
    iniGet(x, QStringLiteral("two"), b, false);
    EXPECT_TRUE(b);
    iniGet(x, QStringLiteral("word"), b, true);
    EXPECT_FALSE(b);
    iniGet(x, QStringLiteral("zero"), b, true);
    EXPECT_FALSE(b);
    iniGet(x, QStringLiteral("empty"), b, true);
    EXPECT_TRUE(b);
    iniGet(x, QStringLiteral("missing"), b, true);
    EXPECT_TRUE(b);

    double d = 0;
    iniGet(x, QStringLiteral("d"), d, 9.0);
    EXPECT_DOUBLE_EQ(d, 2.5);
    iniGet(x, QStringLiteral("de"), d, 9.0);
    EXPECT_DOUBLE_EQ(d, 0.001);
    iniGet(x, QStringLiteral("dbad"), d, 9.0);
    EXPECT_DOUBLE_EQ(d, 0.0);
    iniGet(x, QStringLiteral("missing"), d, 9.0);
    EXPECT_DOUBLE_EQ(d, 9.0);

    _CKeyValEntries y;
    iniPut(y, QStringLiteral("b"), true); // flags go out as the int 1
    EXPECT_EQ(y.serialize(), QStringLiteral("b=1"));
}

TEST(IniValues, Lists)
{
    // The count decides the length, not the items found: Count=3 with only Item[0] gives three
    // strings, the last two empty. The stale string must be gone, as reading replaces the list and
    // does not append to it.
    QStringList v{QStringLiteral("stale")};
    iniGet(entriesOf("L.Count=3\nL.Item[0]=a"), QStringLiteral("L"), v);
    EXPECT_EQ(v, (QStringList{QStringLiteral("a"), QString(), QString()}));

    // With no count, or one that is empty, zero, negative or not a number, the list must be
    // emptied rather than left as it was.
    for (const char* pszCount : {"", "L.Count=", "L.Count=0", "L.Count=-2", "L.Count=two"}) {
        v = QStringList{QStringLiteral("stale")};
        iniGet(entriesOf(pszCount), QStringLiteral("L"), v);
        EXPECT_TRUE(v.isEmpty()) << pszCount;
    }

    _CKeyValEntries x;
    iniPut(x, QStringLiteral("L"), QStringList{"1", "2", "3", "4", "5"});
    // Writing a shorter list over a longer one leaves the old items beyond the new count in place:
    // L.Item[4] still holds 5. Reading stays right because L.Count is now 2 and nothing past it is
    // looked at.
    iniPut(x, QStringLiteral("L"), QStringList{"x", "y"});
    QString sStale;
    EXPECT_TRUE(iniGet(x, QStringLiteral("L.Item[4]"), sStale, QString()));
    EXPECT_EQ(sStale, QStringLiteral("5"));
    iniGet(x, QStringLiteral("L"), v);
    EXPECT_EQ(v, (QStringList{"x", "y"}));
    EXPECT_EQ(iniListItemKey(QStringLiteral("Query"), 12), QStringLiteral("Query.Item[12]"));
}

struct ColorCase
{
    const char* pszText; // key "c"
    QColor xDefault;
    QColor xExpected; // invalid QColor() for "invalid"
};

// An empty value gives an invalid colour here, even with a valid default, unlike numbers, where it
// gives the default. Eight hex digits put alpha first: #80102030 is alpha 0x80, red 0x10. A
// missing key gives the default made opaque, so half red with alpha 128 comes back with 255, but a
// default of alpha 0 stays fully transparent. The word transparent is matched without regard to
// case or surrounding blanks.
TEST(IniValues, ColorTable)
{
    const QColor xHalfRed(255, 0, 0, 128);
    const ColorCase vCases[] = {
        {"c=  TransParent ", QColor(Qt::blue), QColor(0, 0, 0, 0)},
        {"c=", QColor(Qt::blue), QColor()},
        {"c=#80102030", QColor(), QColor(0x10, 0x20, 0x30, 0x80)},
        {"", xHalfRed, QColor(255, 0, 0, 255)},
        {"", QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)},
        {"", QColor(), QColor()},
        {"c=#ABC", QColor(), QColor(0xaa, 0xbb, 0xcc)},
        {"c=Navy", QColor(), QColor(0, 0, 128)},
        {"c=nosuchcolour", QColor(Qt::blue), QColor()},
    };
    for (const ColorCase& c : vCases) {
        QColor xVal(Qt::green);
        iniGet(entriesOf(c.pszText), QStringLiteral("c"), xVal, c.xDefault);
        // Validity is compared on its own because rgba() does not tell an invalid colour from a
        // valid one.
        EXPECT_EQ(xVal.isValid(), c.xExpected.isValid()) << c.pszText;
        if (c.xExpected.isValid()) {
            EXPECT_EQ(xVal.rgba(), c.xExpected.rgba()) << c.pszText;
        }
    }
}

// Colours are stored as #rrggbb, so partial alpha is lost: alpha 128 goes out as #abcdef and
// returns opaque. Alpha 0 becomes the word transparent and drops the red, green and blue parts.
TEST(IniValues, ColorWriting)
{
    _CKeyValEntries x;
    iniPut(x, QStringLiteral("half"), QColor(0xAB, 0xCD, 0xEF, 128));
    iniPut(x, QStringLiteral("none"), QColor(1, 2, 3, 0));
    iniPut(x, QStringLiteral("named"), Qt::red);
    iniPut(x, QStringLiteral("keep"), QStringLiteral("#010203"));
    // Putting an invalid colour writes nothing, so the text stored under the same key just before
    // must survive.
    iniPut(x, QStringLiteral("keep"), QColor());
    EXPECT_EQ(x.serialize(), QStringLiteral("half=#abcdef\nkeep=#010203\nnamed=#ff0000\nnone=transparent"));
    QColor xBack;
    iniGet(x, QStringLiteral("half"), xBack, QColor());
    EXPECT_EQ(xBack.rgba(), QColor(0xAB, 0xCD, 0xEF).rgba());
}

TEST(IniValues, ByteArrays)
{
    _CKeyValEntries x;
    // The length 7 is given because the data starts with a zero byte, which would end a plain C
    // string at once. The literal is split before abc since those letters are hex digits and would
    // otherwise be read as part of the \xff escape.
    const QByteArray xData("\x00\x01\xfe\xff"
                           "abc",
                           7);
    iniPut(x, QStringLiteral("b"), xData);
    iniPut(x, QStringLiteral("e"), QByteArray());
    EXPECT_EQ(x.serialize(), QStringLiteral("b=AAH+/2FiYw==\ne="));
    QByteArray xBack;
    iniGet(x, QStringLiteral("b"), xBack, QByteArray("d"));
    EXPECT_EQ(xBack, xData);
    // An empty array is stored as an empty value, and reading that gives the default, so an empty
    // array does not come back as empty when the default is not.
    iniGet(x, QStringLiteral("e"), xBack, QByteArray("def"));
    EXPECT_EQ(xBack, QByteArray("def"));
    iniGet(entriesOf("b=YW*Jj"), QStringLiteral("b"), xBack, QByteArray());
    EXPECT_EQ(xBack, QByteArray("abc")); // characters outside the alphabet are skipped
}

// Numbers are split at commas. Once the key has a value the default no longer counts: a part that
// is absent or not a number becomes 0, and surplus parts are ignored, so 3,x gives (3, 0) and
// 1,2,3 gives (1, 2).
TEST(IniValues, Geometry)
{
    const _CKeyValEntries x = entriesOf("p1=5\np2=3,x\np3=1,2,3\nr=10,20,30,40\ns=7,8\nr2=1");
    QPoint xPt;
    iniGet(x, QStringLiteral("p1"), xPt, QPoint(9, 9));
    EXPECT_EQ(xPt, QPoint(5, 0));
    iniGet(x, QStringLiteral("p2"), xPt, QPoint(9, 9));
    EXPECT_EQ(xPt, QPoint(3, 0));
    iniGet(x, QStringLiteral("p3"), xPt, QPoint(9, 9));
    EXPECT_EQ(xPt, QPoint(1, 2));
    iniGet(x, QStringLiteral("missing"), xPt, QPoint(9, 9));
    EXPECT_EQ(xPt, QPoint(9, 9));

    QRect xRc;
    iniGet(x, QStringLiteral("r"), xRc, QRect());
    // The four numbers are x, y, width and height, not two corners. QRect::right() is x + width -
    // 1, so 10 + 30 - 1 = 39, and bottom() is 20 + 40 - 1 = 59.
    EXPECT_EQ(xRc.right(), 39);
    EXPECT_EQ(xRc.bottom(), 59);
    iniGet(x, QStringLiteral("r2"), xRc, QRect(1, 1, 1, 1));
    EXPECT_EQ(xRc, QRect(1, 0, 0, 0));
    QSize xSz;
    iniGet(x, QStringLiteral("s"), xSz, QSize());
    EXPECT_EQ(xSz, QSize(7, 8));

    _CKeyValEntries y;
    iniPut(y, QStringLiteral("r"), QRect(10, 20, 30, 40));
    iniPut(y, QStringLiteral("p"), QPoint(-1, 2));
    iniPut(y, QStringLiteral("s"), QSize(3, 4));
    EXPECT_EQ(y.serialize(), QStringLiteral("p=-1,2\nr=10,20,30,40\ns=3,4"));
}

// One rule for string maps everywhere: split at the first "=", keep the item only when
// both sides are non-empty (untrimmed), a later duplicate replaces the earlier value.
TEST(IniValues, StringMapRule)
{
    // Count is 7 but Item[6] is absent, which must add nothing to the map. Item[1] has an empty
    // key and Item[3] an empty value, so both are dropped, while Item[5] keeps the blanks around
    // its key and the second equals sign in its value.
    const _CKeyValEntries x = entriesOf("p.Count=7\n"
                                        "p.Item[0]=a=1\n"
                                        "p.Item[1]==skipped\n"
                                        "p.Item[2]=noequals\n"
                                        "p.Item[3]=empty=\n"
                                        "p.Item[4]=a=2\n"
                                        "p.Item[5]= sp =x=y\n");
    QMap<QString, QString> m{{QStringLiteral("stale"), QStringLiteral("1")}};
    iniGet(x, QStringLiteral("p"), m);
    QMap<QString, QString> mExpected{{QStringLiteral("a"), QStringLiteral("2")},
                                     {QStringLiteral(" sp "), QStringLiteral("x=y")}};
    EXPECT_EQ(m, mExpected);

    _CKeyValEntries y;
    iniPut(y, QStringLiteral("p"), QMap<QString, QString>{{"b", "2"}, {"a", "1\nz"}});
    // The line break puts the whole item, key included, into the escape form that starts with a
    // backslash and a colon. Reading must undo that before splitting at the equals sign, or the
    // key would come back with the prefix on it.
    EXPECT_EQ(y.serialize(), QStringLiteral("p.Count=2\np.Item[0]=\\:a=1\\nz\np.Item[1]=b=2"));
    QMap<QString, QString> mBack;
    iniGet(_CKeyValEntries(y.serialize()), QStringLiteral("p"), mBack);
    EXPECT_EQ(mBack.value(QStringLiteral("a")), QStringLiteral("1\nz"));
}

// A damaged count key must not hang loading: the getters stop at the number of entries
// (plus a small allowance for missing items) and still read the items that are there.
TEST(IniValues, DamagedListCountIsBounded)
{
    for (const char* pszCount : {"2000000000", "2147483647"}) {
        const _CKeyValEntries x(QStringLiteral("L.Count=%1\nL.Item[0]=a\nL.Item[1]=b=2\n").arg(pszCount));
        // The text holds three entries, so the bound is 3 + 256 = 259 items instead of two
        // thousand million.
        EXPECT_LE(iniListCount(x, QStringLiteral("L")), x.count() + 256) << pszCount;

        QStringList v;
        iniGet(x, QStringLiteral("L"), v);
        ASSERT_GE(v.size(), 2) << pszCount;
        EXPECT_LE(v.size(), x.count() + 256) << pszCount;
        EXPECT_EQ(v.at(0), QStringLiteral("a"));
        EXPECT_EQ(v.at(1), QStringLiteral("b=2"));
        EXPECT_TRUE(v.at(2).isEmpty());

        QMap<QString, QString> m;
        iniGet(x, QStringLiteral("L"), m);
        // As a map the same items give one pair: the text a has no equals sign, and the missing
        // items read as empty, so both kinds are dropped.
        EXPECT_EQ(m, (QMap<QString, QString>{{QStringLiteral("b"), QStringLiteral("2")}})) << pszCount;
    }
    // Counts that fit the entries are kept exactly, missing items included.
    EXPECT_EQ(iniListCount(entriesOf("L.Count=3\nL.Item[0]=a"), QStringLiteral("L")), 3);
    // Without a count key the result is -1, which tells it apart from a stored count of 0.
    EXPECT_EQ(iniListCount(entriesOf(""), QStringLiteral("L")), -1);
}

} // namespace
