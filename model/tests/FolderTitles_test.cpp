// Titles cached for one listing of hits give the texts the database gives without the
// cache, whatever the order of the questions and the form of the paths.
#include "model/FolderTitles.h"

#include "ModelTestEnv.h"
#include "model/DbItem.h"
#include "testsupport/TempDir.h"

#include <QStringList>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

using namespace model_test;

namespace {
const QString kRoot = QStringLiteral("/Viduruvid/data/");
}

TEST(FolderTitles, SameTextsAsTheUncachedLookUps)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    std::unique_ptr<_CDbItem> pDb = createDb(qs(xDir.file("t.kvx")));
    ASSERT_TRUE(pDb);
    // Folders with and without titles (of plain letters and others), a file beside them and a
    // file named as a folder.
    const struct
    {
        const char* pszPath;
        const char* pszTitle;
    } aFolders[] = {{"a/", "Alpha"}, {"a/b/", ""},        {"a/b/c/", "Gamma"},
                    {"d/", "Delta"}, {"d/e/", "Eps / x"}, {"d/\xC3\xBC/", "\xC3\xA9t\xC3\xA9"}};
    for (const auto& f : aFolders) {
        const QString sPath = kRoot + QString::fromUtf8(f.pszPath);
        ASSERT_NE(pDb->getFolder(sPath, true), nullptr) << f.pszPath;
        if (*f.pszTitle)
            ASSERT_TRUE(pDb->setHint(sPath, QString::fromUtf8(f.pszTitle)));
    }
    for (const char* pszFile : {"a/f.txt", "d/e/c"}) {
        const QString sFile = kRoot + QLatin1String(pszFile);
        ASSERT_GE(pDb->importFileFromMem(sFile, "x", 1, false), 0) << pszFile;
        ASSERT_TRUE(pDb->setHint(sFile, QStringLiteral("file %1").arg(QLatin1String(pszFile))));
    }

    QStringList vPaths;
    for (const char* psz :
         {"a/", "a", "a/b/", "a/b", "a/b/c/", "a/b/c", "a//b/c/", "a/./b/c/", "a/b/../b/c/", "a/x/", "a/x/y/",
          "a/f.txt", "a/f.txt/", "d/e/", "d/e/c/", "d/e/c", "d/\xC3\xBC/", "d/\xC3\x9C/", ""})
        vPaths << kRoot + QString::fromUtf8(psz);
    vPaths << QStringLiteral("/Viduruvid/") << QStringLiteral("/Other/a/") << QString();

    // In list order, in reverse, shuffled; each cache asked every question twice.
    std::vector<QStringList> vOrders{vPaths, QStringList(vPaths.crbegin(), vPaths.crend()), vPaths};
    std::mt19937 xGen(11);
    std::shuffle(vOrders[2].begin(), vOrders[2].end(), xGen);
    for (const QStringList& vOrder : vOrders) {
        _CFolderTitles xTitles(*pDb);
        for (int nPass = 0; nPass < 2; ++nPass) {
            for (const QString& s : vOrder) {
                SCOPED_TRACE(s.toStdString());
                EXPECT_EQ(xTitles.hint(s), pDb->getHint(s));
                EXPECT_EQ(xTitles.locationText(s, QStringLiteral(" > ")),
                          pDb->getLocationText(s, QStringLiteral(" > ")));
            }
        }
    }
}
