// Hit keys over an id table whose ids do not follow its paths' order: keys equal exactly for
// equal texts (a path given as text finds the table's item), rows handed on in the order of
// a result set, and ids the table lost meanwhile left out (the others keep their paths).
#include "model/IndexHitKeys.h"

#include "model/ItemIdTable.h"

#include <gtest/gtest.h>

#include <algorithm>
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
