// The open-database list: canonical identity, sharing rules and deletion at the end.
#include "model/DbItems.h"

#include "ModelTestEnv.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace model_test;

TEST(DbItems, OneObjectPerFileByCanonicalPath)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    const QString sA = qs(xDir.file("a.kvx"));
    const QString sUpper = qs(xDir.file("A.kvx"));
    ASSERT_TRUE(createDb(sA));
    ASSERT_TRUE(createDb(sUpper));
    // The link has a name of its own but leads to a.kvx, so comparing path texts would miss it.
    // The list has to compare the resolved files.
    ASSERT_TRUE(QFile::link(sA, qs(xDir.file("alias.kvx"))));
    _CDbItems vList;
    int nErr = 0;
    _CDbItem* p = vList.open(sA, false, 0, QString(), nErr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vList.open(qs(xDir.path()) + "/./a.kvx", false, 0, QString(), nErr), p);
    // The entry was opened for writing, which also serves a read-only request, so the same object
    // comes back.
    EXPECT_EQ(vList.open(qs(xDir.file("alias.kvx")), true, 0, QString(), nErr), p);
    _CDbItem* q = vList.open(sUpper, false, 0, QString(), nErr);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p); // files that differ in case are two databases
    EXPECT_EQ(vList.size(), 2);
    // The null lands at index 2, behind both databases, so the lookups below that end in -1 have
    // to step over it without using it.
    vList.append(nullptr); // a freed slot
    // Every spelling of a file finds its entry, its own spelling without the file system.
    const struct
    {
        QString sPath;
        int nIndex;
    } kCases[] = {
        {sA, 0},
        {qs(xDir.path()) + "//a.kvx", 0},
        {qs(xDir.path()) + "/./a.kvx", 0},
        {qs(xDir.file("alias.kvx")), 0},
        {sUpper, 1},
        {qs(xDir.path()) + "/../" + QFileInfo(qs(xDir.path())).fileName() + "/A.kvx", 1},
        {qs(xDir.file("none.kvx")), -1},
        {QString(), -1},
    };
    for (const auto& k : kCases)
        EXPECT_EQ(vList.indexOf(k.sPath), k.nIndex) << k.sPath.toStdString();
    EXPECT_EQ(_CDbItems().indexOf(sA), -1);
}

TEST(DbItems, SharingNeedsACompatibleModeAndThePassword)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    const QString sRo = qs(xDir.file("ro.kvx"));
    const QString sPw = qs(xDir.file("pw.kvx"));
    ASSERT_TRUE(createDb(sRo));
    ASSERT_TRUE(createDb(sPw, QStringLiteral("pw")));
    _CDbItems vList;
    int nErr = 0;
    _CDbItem* pRo = vList.open(sRo, true, 0, QString(), nErr);
    ASSERT_NE(pRo, nullptr);
    EXPECT_EQ(vList.open(sRo, true, 0, QString(), nErr), pRo);
    // The entry is already open read-only and cannot serve a writer. The call fails with -5
    // instead of opening a second object on the same file.
    EXPECT_EQ(vList.open(sRo, false, 0, QString(), nErr), nullptr);
    EXPECT_EQ(nErr, -5);

    EXPECT_EQ(vList.open(sPw, false, 0, QStringLiteral("bad"), nErr), nullptr);
    EXPECT_EQ(nErr, -20);
    EXPECT_EQ(vList.size(), 1); // no slot for a failed open
    _CDbItem* pPw = vList.open(sPw, false, 0, QStringLiteral("pw"), nErr);
    ASSERT_NE(pPw, nullptr);
    // The failed open above left -20 in nErr. Resetting it proves that the next call reports the
    // missing password itself, although the database is already open.
    nErr = 0;
    EXPECT_EQ(vList.open(sPw, true, 0, QString(), nErr), nullptr);
    EXPECT_EQ(nErr, -20);
    EXPECT_EQ(vList.open(sPw, true, 0, QStringLiteral("pw"), nErr), pPw);
}

TEST(DbItems, ClearDeletesInOrderWithoutCommitting)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    _CDbItems vList;
    QStringList vPaths;
    for (int i = 0; i < 3; ++i) {
        vPaths << qs(xDir.file("d" + std::to_string(i) + ".kvx"));
        ASSERT_TRUE(createDb(vPaths.last()));
        int nErr = 0;
        _CDbItem* p = vList.open(vPaths.last(), false, 0, QString(), nErr);
        ASSERT_NE(p, nullptr);
        // The text is saved but not committed, so at this point it is a pending change of the open
        // database.
        ASSERT_GE(p->saveUtf8(QStringLiteral("/Viduruvid/data/x.txt"), QStringLiteral("x"), false, false), 0);
    }
    vList.append(nullptr);
    // The capture starts after the opens, so the closing messages collected below come from
    // clear().
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    vList.clear();
    EXPECT_EQ(vList.size(), 0);
    QStringList vClosed;
    for (const QString& s : xLog.texts())
        if (s.startsWith(QLatin1String("CloseDB:")))
            vClosed << s;
    ASSERT_EQ(vClosed.size(), 3);
    // Message i has to name path i, which shows that the databases close in the order they were
    // opened.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(vClosed[i].contains(vPaths[i]));
    // A fresh read-only open shows what reached the disk. Finding no x.txt means that clear()
    // dropped the pending change.
    auto p = openDb(vPaths[0], true);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->exists(QStringLiteral("/Viduruvid/data/x.txt")));
}
