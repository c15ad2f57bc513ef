// Hit keys over an id table whose ids do not follow its paths' order: keys equal exactly for
// equal texts (a path given as text finds the table's item), rows handed on in the order of
// a result set, whether the table ranked their paths or took them since, and ids the table
// lost meanwhile left out (the others keep their paths).
#include "model/IndexHitKeys.h"

#include "model/ItemIdTable.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

namespace {
const QString R = QStringLiteral("/Viduruvid/data/");
using _CRows = std::vector<std::pair<QString, QString>>;
} // namespace

TEST(IndexHitKeys, KeysStandForTheirTextsAndRowsComeInTextOrder)
{
    _CItemIdTable xIds;
    const struct
    {
        qint64 nId;
        const char* pszPath;
    } vItems[] = {{0, "b/"}, {1, "a/"}, {2, "a/b/"}, {3, "a0/"}, {5, "a/b/c/"}, {8, "B/"}, {9, "a/a/"}};
    for (const auto& x : vItems)
        ASSERT_TRUE(xIds.setPair(x.nId, R + QLatin1String(x.pszPath)));

    _CIndexHitKeys xKeys(xIds);
    const QString sNote = QStringLiteral("_~_~_notes.html");
    std::vector<_CIndexHitKey> v;
    std::set<std::pair<QString, QString>> vWant;
    auto fnAdd = [&](const _CIndexHitKey& k, const QString& sItem, const QString& sName) {
        v.push_back(k);
        vWant.emplace(sItem, sName);
    };
    for (const auto& x : vItems) {
        const QString sPath = R + QLatin1String(x.pszPath);
        fnAdd(xKeys.keyOf(x.nId, sNote), sPath, sNote);
        // Made from the texts (the title's key leads its item's keys): the key keeps the
        // table's place of the id.
        fnAdd(xKeys.keyOf(sPath, QString()), sPath, QString());
        fnAdd(xKeys.keyOf(x.nId, QStringLiteral("z.txt")), sPath, QStringLiteral("z.txt"));
        fnAdd(xKeys.keyOf(x.nId, QStringLiteral("A.txt")), sPath, QStringLiteral("A.txt"));
    }
    // A table path given as text is the table's item; other paths are kept by the keys.
    EXPECT_EQ(xKeys.keyOf(R + QStringLiteral("a/b/"), sNote), xKeys.keyOf(2, sNote));
    for (const char* psz : {"a/b", "a//b/", "a/b/d/", "A/", "/", ""}) {
        const QString sPath = R + QLatin1String(psz);
        const _CIndexHitKey k = xKeys.keyOf(sPath, QStringLiteral("n.txt"));
        EXPECT_LT(k.m_nItem, 0) << psz;
        EXPECT_EQ(k, xKeys.keyOf(sPath, QStringLiteral("n.txt"))) << psz;
        EXPECT_EQ(xKeys.itemPathOf(k.m_nItem), sPath) << psz;
        fnAdd(k, sPath, QStringLiteral("n.txt"));
    }
    EXPECT_EQ(xKeys.itemPathOf(5), R + QStringLiteral("a/b/c/"));

    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    ASSERT_EQ(v.size(), vWant.size()); // equal keys exactly for equal texts
    auto fnRows = [&] {
        _CRows vGot;
        // Kept by a move, as a result set keeps them: an item's rows each get its path.
        xKeys.visitInTextOrder(
            v, [&](QString&& sItem, const QString& sName) { vGot.emplace_back(std::move(sItem), sName); });
        return vGot;
    };
    EXPECT_EQ(fnRows(), _CRows(vWant.begin(), vWant.end()));

    // An id the table no longer holds gives no rows; the ids after it, now at other places
    // of the table than their keys tell, still give their own paths.
    ASSERT_TRUE(xIds.remove(2));
    for (auto it = vWant.begin(); it != vWant.end();)
        it = it->first == R + QStringLiteral("a/b/") ? vWant.erase(it) : std::next(it);
    EXPECT_EQ(fnRows(), _CRows(vWant.begin(), vWant.end()));
}

// A read table ranks its paths; paths it took since (new ids, moved items, a moved branch)
// and paths the keys keep are ordered as texts and merged in. Every mix gives the rows of
// the texts' order: few hits or many of a large table, few changed paths or many.
TEST(IndexHitKeys, RankedAndChangedPathsComeInTextOrder)
{
    const struct
    {
        int nEntries, nHitEvery, nChanged;
    } vCases[] = {
        {400, 1, 0},   // every entry a hit, nothing changed since the read
        {400, 1, 6},   // many ranked hits, a few changed paths placed among them
        {400, 1, 300}, // as many changed as ranked
        {400, 40, 6},  // few hits of a large table
        {400, 40, 300}, {3, 1, 2},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.nEntries << " entries, a hit every " << c.nHitEvery << ", "
                                        << c.nChanged << " changed");
        // Paths sharing long beginnings, of several depths, some beyond Latin-1, the ids
        // in another order than the texts.
        std::mt19937 xGen(7);
        const QStringList vParts = {QStringLiteral("a"),      QStringLiteral("a0"),
                                    QStringLiteral("B"),      QStringLiteral("\u00e9t\u00e9"),
                                    QStringLiteral("\u4e2d"), QStringLiteral("a.b")};
        std::uniform_int_distribution<int> xPart(0, int(vParts.size()) - 1), xDepth(1, 4);
        QStringList vLines;
        QSet<QString> vSeen;
        for (int nId = 0; vLines.size() < c.nEntries; ++nId) {
            QString sPath = R;
            for (int n = xDepth(xGen); n > 0; --n)
                sPath += vParts[xPart(xGen)] + QString::number(xPart(xGen)) + QLatin1Char('/');
            if (!vSeen.contains(sPath)) {
                vSeen.insert(sPath);
                vLines << QString::number(nId * 7 % 1009) + QLatin1Char('\t') + sPath;
            }
        }
        _CItemIdTable xIds;
        xIds.unserialize(vLines.join(QLatin1String("\r\n")));
        ASSERT_EQ(xIds.count(), c.nEntries);
        // The read ranked every path as its text orders.
        for (size_t i = 1; i < xIds.entries().size(); ++i) {
            const auto &a = xIds.entries()[i - 1], &b = xIds.entries()[i];
            ASSERT_EQ(a.nRank < b.nRank, a.sPath < b.sPath)
                << qPrintable(a.sPath) << " " << qPrintable(b.sPath);
        }
        // Changes since: moved items, a moved branch, new items, a removed one.
        std::uniform_int_distribution<int> xPlace(0, c.nEntries - 1);
        for (int i = 0; i < c.nChanged; ++i) {
            // A copy: the changes rewrite the entry itself.
            const QString sPath = xIds.entries()[size_t(xPlace(xGen))].sPath;
            switch (i % 3) {
            case 0:
                xIds.changePath(sPath, sPath + QStringLiteral("m%1/").arg(i));
                break;
            case 1:
                ASSERT_TRUE(xIds.setPair(2000 + i, sPath + QStringLiteral("\u00e9%1/").arg(i)));
                break;
            default:
                xIds.changeRoot(sPath, R + QStringLiteral("moved%1/").arg(i));
            }
        }
        if (c.nChanged > 0)
            xIds.remove(xIds.entries()[1].nId);

        _CIndexHitKeys xKeys(xIds);
        std::vector<_CIndexHitKey> v;
        std::set<std::pair<QString, QString>> vWant;
        const QString sNote = QStringLiteral("_~_~_notes.html");
        for (size_t i = 0; i < xIds.entries().size(); i += size_t(c.nHitEvery)) {
            const _CItemIdTable::_CEntry& x = xIds.entries()[i];
            v.push_back(xKeys.keyOf(x.nId, sNote, int(i)));
            vWant.emplace(x.sPath, sNote);
            if (i % 5 == 0) {
                v.push_back(xKeys.keyOf(x.nId, QString(), int(i)));
                vWant.emplace(x.sPath, QString());
            }
        }
        // Paths the table does not hold, kept by the keys.
        for (const char* psz : {"a1/", "zz/", "a/b", ""}) {
            v.push_back(xKeys.keyOf(R + QLatin1String(psz), sNote));
            vWant.emplace(R + QLatin1String(psz), sNote);
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end()); // a table path given as text is its item
        _CRows vGot;
        xKeys.visitInTextOrder(
            v, [&](QString&& sItem, const QString& sName) { vGot.emplace_back(std::move(sItem), sName); });
        // The first row out of place, as texts.
        const _CRows vRows(vWant.begin(), vWant.end());
        const auto it = std::mismatch(vGot.begin(), vGot.end(), vRows.begin(), vRows.end());
        EXPECT_TRUE(it.first == vGot.end() && it.second == vRows.end())
            << (it.first != vGot.end() ? qPrintable(it.first->first + it.first->second) : "(end)")
            << " instead of "
            << (it.second != vRows.end() ? qPrintable(it.second->first + it.second->second) : "(end)")
            << " at " << (it.first - vGot.begin()) << " of " << vRows.size();
    }
}
