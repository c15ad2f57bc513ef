// The id/path table: normalisation, numbering, re-rooting and both file readers.
#include "model/ItemIdTable.h"

#include "ModelTestEnv.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(ItemIdTable, NormalizesWholeDotSegmentsOnly)
{
    const struct
    {
        const char* in;
        const char* out;
    } v[] = {
        {"a\\b//c/./d", "a/b/c/d/"},
        {"", ""},
        {"/Viduruvid/data//a", "/Viduruvid/data/a/"},
        {"/x./b", "/x./b/"}, // a name ending in "." keeps it
        {"/a/b./c/", "/a/b./c/"},
        {"/a/./././b", "/a/b/"},
        {"/a/.", "/a/"},
        // Ending in "/" already, yet not left as they are.
        {"./a/", "/a/"},
        {"/a/./", "/a/"},
        {"a\\b/", "a/b/"},
        {"//a/", "/a/"},
        {"/a//", "/a/"},
        {"./", "/"},
        {"/./", "/"},
        {"/a/.b/./c/", "/a/.b/c/"},
        // Left as they are.
        {"/.a/", "/.a/"},
        {"/a/../", "/a/../"},
        {"/.../", "/.../"},
    };
    for (const auto& c : v)
        EXPECT_EQ(_CItemIdTable::normalizeQsfPath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
}

TEST(ItemIdTable, NextIdIsFirstFreeAtOrAboveCount)
{
    const struct
    {
        std::vector<int> ids;
        int next;
    } v[] = {{{0, 1, 2, 5}, 4}, {{4, 5, 6}, 3}, {{0, 1, 3}, 4}, {{0, 5}, 2}, {{1, 2}, 3}, {{}, 0}};
    for (const auto& c : v) {
        _CItemIdTable t;
        for (int n : c.ids)
            t.setPair(n, QStringLiteral("/p%1/").arg(n));
        EXPECT_EQ(t.nextFreeId(), c.next);
        EXPECT_EQ(t.ensureIdOfQsfPath(QStringLiteral("/new")), c.next);
        EXPECT_TRUE(t.isModified());
        EXPECT_EQ(t.ensureIdOfQsfPath(QStringLiteral("/new/")), c.next); // same path keeps it
    }
}

TEST(ItemIdTable, ReadsAnyLineEndsAndKeepsFirstOfDuplicates)
{
    const char* v[] = {"1\t/a/\n2\t/b/\n3\t/c/", "1\t/a/\r2\t/b/\r3\t/c/", "1\t/a/\r\n2\t/b/\n\n3\t/c/\r"};
    for (const char* s : v) {
        _CItemIdTable t;
        t.unserialize(QString::fromLatin1(s));
        EXPECT_EQ(t.count(), 3) << s;
        EXPECT_EQ(t.pathOf(2), QStringLiteral("/b/"));
    }
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    _CItemIdTable t;
    t.unserialize(
        QStringLiteral("1\t/Viduruvid/data/a/\r\n2\t/Viduruvid/data//a\r\n1\t/x/\r\n-1\t/y/\r\n4\t\r\nbad"));
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(t.idOfQsfPath(QStringLiteral("/Viduruvid/data/a")), 1);
    EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected;")), 2);
    EXPECT_EQ(xLog.count(QStringLiteral("Invalid path-ref:")), 2);
    EXPECT_FALSE(t.isModified());
}

// The table writes its ids in ascending order; a file edited by hand may hold them in any
// order and repeat them: every id is kept once, with the first path given for it.
TEST(ItemIdTable, ReadsIdsInAnyOrder)
{
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    _CItemIdTable t;
    t.unserialize(QStringLiteral("5\t/e/\n3\t/c/\n9\t/i/\n4\t/d/\n3\t/x/\n9\t/y/\n12\t/c/\n1000000000\t/g/\n"
                                 "1\t/a/"));
    EXPECT_EQ(t.serialize(),
              QStringLiteral("1\t/a/\r\n3\t/c/\r\n4\t/d/\r\n5\t/e/\r\n9\t/i/\r\n1000000000\t/g/"));
    EXPECT_EQ(t.idOf(QStringLiteral("/c/")), 3);
    EXPECT_EQ(t.idOf(QStringLiteral("/g/")), 1000000000);
    EXPECT_FALSE(t.hasPath(QStringLiteral("/x/")) || t.hasPath(QStringLiteral("/y/")) || t.hasId(12));
    EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected;")), 3);
}

// Each line alone: what the reader keeps (the id and the path it files it under, or -1) and
// which warning it gives.
TEST(ItemIdTable, ReaderLineByLine)
{
    const struct
    {
        const char* pszLine;
        int nId;
        const char* pszPath;
        const char* pszWarning;
    } v[] = {
        {"7\t/Viduruvid/data/a/", 7, "/Viduruvid/data/a/", nullptr},
        {"7\t/Viduruvid/data\\a", 7, "/Viduruvid/data/a/", nullptr},
        {"7\t/Viduruvid/./data//a/.", 7, "/Viduruvid/data/a/", nullptr},
        {" 7 \t/a/", 7, "/a/", nullptr},
        {"+7\t/a/", 7, "/a/", nullptr},
        {"007\t/a/", 7, "/a/", nullptr},
        {"0\t/a b/", 0, "/a b/", nullptr},
        {"7\t /a/ ", 7, " /a/ /", nullptr},
        {"7", -1, nullptr, nullptr},
        {"", -1, nullptr, nullptr},
        {"\t/a/", -1, nullptr, "Invalid path-ref:"},
        {"x\t/a/", -1, nullptr, "Invalid path-ref:"},
        {"7x\t/a/", -1, nullptr, "Invalid path-ref:"},
        {"-7\t/a/", -1, nullptr, "Invalid path-ref:"},
        {"4294967303\t/a/", -1, nullptr, "Invalid path-ref:"},
        {"7\t", -1, nullptr, "Invalid path-ref:"},
        {"7\t/a/\t", -1, nullptr, "Invalid path-ref:"},
        {"7\t/a/\tb", -1, nullptr, "Invalid path-ref:"},
    };
    for (const auto& c : v) {
        SCOPED_TRACE(c.pszLine);
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        _CItemIdTable t;
        t.unserialize(QStringLiteral("1\t/first/\n") + QString::fromLatin1(c.pszLine) +
                      QStringLiteral("\r\n"));
        EXPECT_EQ(t.count(), c.nId >= 0 ? 2 : 1);
        if (c.nId >= 0) {
            EXPECT_EQ(t.pathOf(c.nId), QString::fromLatin1(c.pszPath));
            EXPECT_EQ(t.idOf(QString::fromLatin1(c.pszPath)), c.nId);
        }
        EXPECT_EQ(xLog.count(QStringLiteral("Invalid path-ref:")), c.pszWarning ? 1 : 0);
        EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected;")), 0);
        EXPECT_EQ(t.pathOf(1), QStringLiteral("/first/"));
    }
    // A path met again in another spelling is a duplicate, and the first line keeps it.
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    _CItemIdTable t;
    t.unserialize(QStringLiteral("1\t/a/\n2\t/a\n3\t\\a\\\n1\t/b/"));
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(t.pathOf(1), QStringLiteral("/a/"));
    EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected;")), 3);
}

// Read a few lines at a time, as the idle steps read the table, every shape of text gives
// the maps, the written text and the warnings of the reading in one go; each part reads no
// more lines than it was given, and the count of lines read comes to the whole.
TEST(ItemIdTable, ReadInPartsGivesWhatOneReadGives)
{
    QString sMany;
    for (int i = 0; i < 1000; ++i) {
        const QString sGroup = QStringLiteral("/Viduruvid/data/g%1/").arg(i / 10);
        sMany += QString::number(i) + QLatin1Char('\t') +
                 (i % 10 == 0 ? sGroup : sGroup + QStringLiteral("n%1/").arg(i)) + QStringLiteral("\r\n");
    }
    sMany.chop(2);
    const struct
    {
        const char* pszCase;
        QString sText;
    } vCases[] = {
        {"empty", QString()},
        {"line ends only", QStringLiteral("\r\n\n\r")},
        {"one id", QStringLiteral("0\t/Viduruvid/data/a/")},
        {"one id, line ends after", QStringLiteral("0\t/Viduruvid/data/a/\r\n\r\n")},
        {"many ids", sMany},
        // Bad lines, repeats, other spellings, ids out of order and every kind of line end.
        {"damaged",
         QStringLiteral("\n\n3\t/Viduruvid/data/c/\r1\t/Viduruvid/data//a\r\n1\t/x/\n-1\t/y/\r\n4\t\r\nbad\n"
                        "7\t/a/\tb\n5\t/Viduruvid/data/a/\n2\t/Viduruvid/data/c/d/\r\n\t/z/\n"
                        "6\t/Viduruvid/data/c/d/e\n0\t/Viduruvid/./data/f/\r\r")},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCase);
        tarnel_test::LogCapture xWhole(tarnel_test::LogCapture::_TPassOn::Nothing);
        _CItemIdTable xOne;
        xOne.unserialize(c.sText);
        const QStringList vWarnings = xWhole.warnings();
        for (const int nLines : {1, 2, 7, 256}) {
            SCOPED_TRACE(nLines);
            tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
            _CItemIdTable xParts;
            _CItemIdTable::_CReadPos xAt;
            int nParts = 0;
            for (bool bDone = false; !bDone; ++nParts) {
                ASSERT_LT(nParts, 100000);
                const int nBefore = xAt.nLines;
                bDone = xParts.unserializePart(c.sText, xAt, nLines);
                EXPECT_LE(xAt.nLines - nBefore, nLines);
            }
            EXPECT_EQ(xParts.idToPath(), xOne.idToPath());
            EXPECT_EQ(xParts.serialize(), xOne.serialize());
            for (const _CItemIdTable::_CEntry& x : xOne.entries())
                EXPECT_EQ(xParts.idOf(x.sPath), x.nId);
            // Ranked as one read ranks, by the call after the last lines.
            ASSERT_EQ(xParts.entries().size(), xOne.entries().size());
            for (size_t i = 0; i < xOne.entries().size(); ++i)
                EXPECT_EQ(xParts.entries()[i].nRank, xOne.entries()[i].nRank) << i;
            EXPECT_EQ(xLog.warnings(), vWarnings);
            EXPECT_FALSE(xParts.isModified());
            // Read to the end: a further part reads nothing.
            EXPECT_TRUE(xParts.unserializePart(c.sText, xAt, nLines));
            EXPECT_EQ(xParts.idToPath(), xOne.idToPath());
        }
        _CItemIdTable xAll;
        _CItemIdTable::_CReadPos xAt;
        EXPECT_TRUE(xAll.unserializePart(c.sText, xAt, -1));
        EXPECT_EQ(xAll.serialize(), xOne.serialize());
    }
}

// A read ranks the paths of an ordinary table; a deep chain's table, whose paths make its
// text millions of units long, is left unranked (its ranking would take seconds).
TEST(ItemIdTable, ADeepTreesTableIsLeftUnranked)
{
    for (const int nLevels : {100, 2200}) {
        SCOPED_TRACE(nLevels);
        QStringList vLines;
        QString sPath = QStringLiteral("/Viduruvid/data/");
        for (int i = 0; i < nLevels; ++i) {
            sPath += QStringLiteral("ab/");
            vLines << QString::number(i) + QLatin1Char('\t') + sPath;
        }
        _CItemIdTable x;
        x.unserialize(vLines.join(QLatin1String("\r\n")));
        ASSERT_EQ(x.count(), nLevels);
        const bool bRanked = nLevels == 100;
        EXPECT_EQ(x.rankSpan(), bRanked ? quint32(nLevels) : 0u);
        for (const _CItemIdTable::_CEntry& e : x.entries())
            ASSERT_EQ(e.nRank, bRanked ? quint32(e.nId) : _CItemIdTable::kUnranked);
    }
}

TEST(ItemIdTable, FieldsNeverCarryTabsOrLineBreaksAndReaderRejectsThem)
{
    _CItemIdTable t;
    t.setPair(0, QStringLiteral("/a\tb/c\r\nd/"));
    EXPECT_EQ(t.pathOf(0), QStringLiteral("/a b/c  d/"));
    const QString s = t.serialize();
    EXPECT_EQ(s.count(QLatin1Char('\t')), 1);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    _CItemIdTable r;
    r.unserialize(QStringLiteral("0\t/a\tb/"));
    EXPECT_EQ(r.count(), 0);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Invalid path-ref:")));
}

TEST(ItemIdTable, ChangeRootMovesOrDropsTheBranch)
{
    _CItemIdTable t;
    t.setPair(0, QStringLiteral("/r/A/"));
    t.setPair(1, QStringLiteral("/r/A/x/"));
    t.setPair(2, QStringLiteral("/r/AB/"));
    EXPECT_EQ(t.changeRoot(QStringLiteral("/r/A/"), QStringLiteral("/r/B/")), 2);
    EXPECT_EQ(t.pathOf(0), QStringLiteral("/r/B/"));
    EXPECT_EQ(t.pathOf(1), QStringLiteral("/r/B/x/"));
    EXPECT_EQ(t.pathOf(2), QStringLiteral("/r/AB/"));
    EXPECT_TRUE(t.isModified());
    EXPECT_EQ(t.changeRoot(QStringLiteral("/r/B"), QStringLiteral("/r/B/")), 0);
    EXPECT_EQ(t.changeRoot(QStringLiteral("/r/B/"), QString()), 2);
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(t.changePath(QStringLiteral("/r/AB"), QStringLiteral("/r/C")), 2);
    EXPECT_EQ(t.idOfQsfPath(QStringLiteral("/r/C/")), 2);
}

// A look-up from any place on gives what a look-up without one gives: ids before the place,
// at it, a few entries or far after it, between entries and past the last one.
TEST(ItemIdTable, LookupFromAnyPlaceFindsWhatASearchFinds)
{
    _CItemIdTable t;
    std::vector<qint64> vIds;
    for (qint64 n = 0; n < 400; n += 1 + n % 7) // runs of neighbours and gaps of up to 7
        vIds.push_back(n);
    for (const qint64 n : vIds)
        ASSERT_TRUE(t.setPair(n, QStringLiteral("/p%1/").arg(n)));
    ASSERT_EQ(t.count(), int(vIds.size()));
    for (qint64 nId = -1; nId <= 402; ++nId) {
        const auto it = std::find(vIds.begin(), vIds.end(), nId);
        const int iWant = it == vIds.end() ? -1 : int(it - vIds.begin());
        for (int iNear = -1; iNear <= t.count(); ++iNear)
            ASSERT_EQ(t.placeOf(nId, iNear), iWant) << nId << " from " << iNear;
        if (iWant >= 0)
            EXPECT_EQ(t.entries()[size_t(iWant)].nId, nId);
    }
}

// Whether a path lies in the recycle bin is known to the table on every road a path comes
// in by: read, set, numbered, moved into the bin and out of it again; db refs never are.
TEST(ItemIdTable, EveryEntryKnowsWhetherItLiesInTheRecycleBin)
{
    const QString R = QStringLiteral("/Viduruvid/data/");
    const auto fnInBin = [](const _CItemIdTable& t, const QString& sPath) {
        const int i = t.placeOf(t.idOf(sPath));
        EXPECT_GE(i, 0) << qPrintable(sPath);
        return i >= 0 && t.entries()[size_t(i)].bInRecycleBin;
    };
    _CItemIdTable t;
    t.unserialize(QString::number(4) + QLatin1Char('\t') + R + QStringLiteral("a.~.1/b/\n1\t") + R +
                  QStringLiteral("a/\n2\t") + R + QStringLiteral("a/c.~.x/"));
    EXPECT_TRUE(fnInBin(t, R + QStringLiteral("a.~.1/b/")));  // read out of order
    EXPECT_FALSE(fnInBin(t, R + QStringLiteral("a/")));       // read in order
    EXPECT_FALSE(fnInBin(t, R + QStringLiteral("a/c.~.x/"))); // no digits: no mark
    ASSERT_TRUE(t.setPair(7, R + QStringLiteral("d.~.12/")));
    EXPECT_TRUE(fnInBin(t, R + QStringLiteral("d.~.12/")));
    const qint64 nNew = t.ensureIdOfQsfPath(R + QStringLiteral("a/e/"));
    EXPECT_FALSE(fnInBin(t, R + QStringLiteral("a/e/")));
    // A branch trashed and put back: the table follows both renames.
    EXPECT_EQ(t.changeRoot(R + QStringLiteral("a/"), R + QStringLiteral("a.~.2/")), 3);
    for (const char* psz : {"a.~.2/", "a.~.2/c.~.x/", "a.~.2/e/"})
        EXPECT_TRUE(fnInBin(t, R + QLatin1String(psz))) << psz;
    EXPECT_EQ(t.changeRoot(R + QStringLiteral("a.~.2/"), R + QStringLiteral("a/")), 3);
    for (const char* psz : {"a/", "a/c.~.x/", "a/e/"})
        EXPECT_FALSE(fnInBin(t, R + QLatin1String(psz))) << psz;
    ASSERT_TRUE(t.setPair(nNew, R + QStringLiteral("f.~.3/")));
    EXPECT_TRUE(fnInBin(t, R + QStringLiteral("f.~.3/")));

    _CItemIdTable xRefs(_CItemIdTable::DbRefs);
    ASSERT_TRUE(xRefs.setPair(0, QStringLiteral("/home/u/x.~.1/a.kvx")));
    EXPECT_FALSE(fnInBin(xRefs, QStringLiteral("/home/u/x.~.1/a.kvx")));
}

TEST(ItemIdTable, DbRefsAreExactAndReadAtCrLfOnly)
{
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    _CItemIdTable t(_CItemIdTable::DbRefs);
    t.readLinkEntryText(
        QStringLiteral("0\t/home/u/a.kvx\r\n1\t/home/u/a.kvx\r\n2\t/home/u//b.kvx\r\n-1\t/c\r\n3\t"));
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.idOf(QStringLiteral("/home/u//b.kvx")), 2);
    EXPECT_EQ(t.idOfQsfPath(QStringLiteral("/home/u/b.kvx")), -1);
    EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected; ")), 1);
    EXPECT_EQ(xLog.count(QStringLiteral("Invalid db-ref: ")), 2);
    EXPECT_EQ(t.serializeDbRefs(), QStringLiteral("0\t/home/u/a.kvx\r\n2\t/home/u//b.kvx"));
}

// Paths asked for one after another, each continuing the one before (as a walk down a
// branch asks), give what a table asked for each path alone gives, however the rest of the
// path is written; and every change of the table shows in the next answer.
TEST(ItemIdTable, LookupsInARowAnswerAsLookupsAlone)
{
    _CItemIdTable t;
    t.setPair(1, QStringLiteral("/d/a/"));
    t.setPair(2, QStringLiteral("/d/a/b/"));
    t.setPair(3, QStringLiteral("/d/a/b/c/"));
    const char* aPaths[] = {"/d/a/",      "/d/a/b/",     "/d/a/b//c/", "/d/a/b/./c/", "/d/a/b/c",
                            "/d/a/b\\c/", "/d/a/b/\tc/", "/d/a/b/c/",  "/d/a/b/c/.",  "/d/a/b/c/d/",
                            "/d/a/b/",    "/d/a/b/c/",   "/d/a/bc/",   "/d/a/b/c/"};
    for (const char* psz : aPaths) {
        const QString s = QString::fromLatin1(psz);
        _CItemIdTable xAlone;
        xAlone.setPair(1, QStringLiteral("/d/a/"));
        xAlone.setPair(2, QStringLiteral("/d/a/b/"));
        xAlone.setPair(3, QStringLiteral("/d/a/b/c/"));
        EXPECT_EQ(t.idOfQsfPath(s), xAlone.idOfQsfPath(s)) << psz;
        EXPECT_EQ(t.idOfQsfPath(s), xAlone.idOfQsfPath(s)) << psz << " (asked again)";
    }
    // Changes after a look-up: the same question gets the new answer.
    const QString sC = QStringLiteral("/d/a/b/c/");
    EXPECT_EQ(t.idOfQsfPath(sC), 3);
    t.remove(3);
    EXPECT_EQ(t.idOfQsfPath(sC), -1);
    const qint64 nNew = t.ensureIdOfQsfPath(sC);
    EXPECT_GE(nNew, 0);
    EXPECT_EQ(t.idOfQsfPath(sC), nNew);
    t.changePath(sC, QStringLiteral("/d/x/"));
    EXPECT_EQ(t.idOfQsfPath(sC), -1);
    t.setPair(7, sC);
    EXPECT_EQ(t.idOfQsfPath(sC), 7);
    t.changeRoot(QStringLiteral("/d/a/"), QString());
    EXPECT_EQ(t.idOfQsfPath(sC), -1);
    t.unserialize(QStringLiteral("9\t/d/a/b/c/"));
    EXPECT_EQ(t.idOfQsfPath(sC), 9);
    t.clear();
    EXPECT_EQ(t.idOfQsfPath(sC), -1);
}

// Many changes in a row (pairs set over others, ids removed and numbered, paths moved,
// branches dropped) leave the look-up by path answering as the pairs themselves say, also
// after the table grew and let go of many of its ids, and after a read that ranked it.
TEST(ItemIdTable, LookupsByPathFollowEveryChange)
{
    std::mt19937 xGen(7);
    _CItemIdTable x;
    x.unserialize(QStringLiteral("0\t/d/a/\r\n1\t/d/b/\r\n2\t/d/a/c/"));
    const auto fnPath = [&](int n) { return QStringLiteral("/d/%1/x%2/").arg(n % 7).arg(n); };
    for (int nStep = 0; nStep < 4000; ++nStep) {
        const int n = int(xGen() % 600);
        switch (xGen() % 6) {
        case 0:
            x.setPair(n, fnPath(int(xGen() % 600)));
            break;
        case 1:
            x.remove(n);
            break;
        case 2:
            x.ensureIdOfQsfPath(fnPath(n));
            break;
        case 3:
            x.changePath(fnPath(n), fnPath(n + 600));
            break;
        case 4:
            if (n % 50 == 0)
                x.changeRoot(QStringLiteral("/d/%1/").arg(n % 7), QString());
            break;
        default:
            x.setPair(n, fnPath(n));
        }
        if (nStep % 97 != 0)
            continue;
        // Every pair is found by its path, and no path of another id finds one.
        for (const _CItemIdTable::_CEntry& e : x.entries()) {
            ASSERT_EQ(x.idOf(e.sPath), e.nId) << nStep;
            ASSERT_EQ(x.idOfQsfPath(e.sPath.chopped(1)), e.nId) << nStep;
        }
        for (int k = 0; k < 1200; k += 13)
            ASSERT_EQ(x.idOf(fnPath(k)) >= 0, x.pathOf(x.idOf(fnPath(k))) == fnPath(k)) << nStep;
    }
    // Read anew, as a table of its own text, it answers the same.
    _CItemIdTable y;
    y.unserialize(x.serialize());
    ASSERT_EQ(y.idToPath(), x.idToPath());
    for (const _CItemIdTable::_CEntry& e : x.entries())
        EXPECT_EQ(y.idOf(e.sPath), e.nId);
    EXPECT_EQ(y.idOf(QStringLiteral("/d/none/")), -1);
}
