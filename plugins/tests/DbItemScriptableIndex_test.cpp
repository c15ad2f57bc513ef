// A script's moves and renames of item folders keep the items' ids, links and index; a
// database a script saves (in a plug-in run, or in the script runner while the program is
// closed) has its index brought up to date as the program's saves do.
#include "ScriptDbFixture.h"

#include "RunTimeIndexer.h"
#include "model/tests/IndexHits.h"

#include "core/LocalFile.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

#include <set>

using namespace plugins_test;

namespace {
const QString kData = _CDbLayout::sDataRoot;

// The item folders the index finds for a word, as a search looks them up.
std::set<QString> found(_CDbItem& xDb, const QString& sWord)
{
    return tarnel_test::indexedItemsOf(xDb, sWord);
}

class ScriptIndexTest : public ScriptDbTest
{
protected:
    void SetUp() override { ASSERT_TRUE(loadRunTimeIndexer()); }

    // p1/a (its note "movedw") with a child c ("childw"), p2, and b linking to a; indexed.
    QString makeIndexedDb()
    {
        const QString s = path("moves.kvx");
        _CDbItem x;
        int nErr = 0;
        EXPECT_TRUE(x.create(s, 0, QString(), true, nErr)) << nErr;
        for (const char* psz : {"p1/", "p1/a/", "p1/a/c/", "p2/", "b/"})
            EXPECT_TRUE(x.getFolder(kData + QLatin1String(psz), true)) << psz;
        EXPECT_GT(
            x.saveUtf8(kData + QStringLiteral("p1/a/_~_~_notes.txt"), QStringLiteral("movedw"), false, false),
            0);
        EXPECT_GT(x.saveUtf8(kData + QStringLiteral("p1/a/c/_~_~_notes.txt"), QStringLiteral("childw"), false,
                             false),
                  0);
        EXPECT_TRUE(x.makeItemLink(kData + QStringLiteral("b/"), kData + QStringLiteral("p1/a/")));
        m_nIdA = x.idOfQsfPathEnsure(kData + QStringLiteral("p1/a/"));
        EXPECT_GE(m_nIdA, 0);
        EXPECT_TRUE(x.commitChanges(nErr)) << nErr;
        EXPECT_EQ(found(x, QStringLiteral("movedw")), std::set<QString>{kData + QStringLiteral("p1/a/")});
        EXPECT_TRUE(x.close());
        return s;
    }

    // Runs the script on the database; it ends without an error and gives true.
    void runToTrue(const QString& sScript, const QString& sDb)
    {
        const _CScriptRun r = run(sScript, sDb);
        EXPECT_FALSE(r.bError);
        EXPECT_EQ(r.sResult, QStringLiteral("true"));
    }
    // Closes the database and removes it with its index, for the next case of a table.
    static void closeAndRemove(_CDbItem& x, const QString& sDb)
    {
        EXPECT_TRUE(x.close());
        QFile::remove(sDb);
        QFile::remove(QString(sDb).replace(QStringLiteral(".kvx"), QStringLiteral(".dbindex")));
    }
    // The database opened again after the script's run, as the program opens it.
    static void openAgain(_CDbItem& x, const QString& sDb)
    {
        int nErr = 0;
        ASSERT_TRUE(x.open(sDb, false, 0, QString(), nErr)) << nErr;
    }

    qint64 m_nIdA = -1;
};
} // namespace

// db.moveEntry and db.renameFile on an item folder, then db.save(): the script's own look-ups,
// and after a reopen the ids, the link of the item pointing to it and the search, name where
// the item now is (its child with it), never the old path; with the index in either path form
// (the location form names the old path in the index itself), and with paths the script
// spells in another case than the database stores them.
TEST_F(ScriptIndexTest, AMoveOrRenameByAScriptKeepsTheItemsIdLinksAndIndex)
{
    const struct
    {
        const char* pszRoad;
        const char* pszChange;
        const char* pszNew;
        bool bLocationForm;
    } vCases[] = {
        {"moveEntry", "x.moveEntry(D + 'p1/a/', D + 'p2/', -1)", "p2/a/", false},
        {"renameFile on the folder", "x.renameFile(D + 'p1/a/', 'a2')", "p1/a2/", false},
        {"moveEntry, location form", "x.moveEntry(D + 'p1/a/', D + 'p2/', -1)", "p2/a/", true},
        {"renameFile, location form", "x.renameFile(D + 'p1/a/', 'a2')", "p1/a2/", true},
        // The database finds names whatever their case; the item is where it is stored.
        {"moveEntry, both paths in other case", "x.moveEntry(D + 'P1/A/', D + 'P2/', -1)", "p2/a/", false},
        {"renameFile of a path in other case", "x.renameFile(D + 'P1/A/', 'a2')", "p1/a2/", false},
        {"renameFile to another case only", "x.renameFile(D + 'p1/a/', 'A')", "p1/A/", false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszRoad);
        const _CTempValueChange<bool> xForm(&g_xOpt.m_bIndexUseLegacyIndexPath, c.bLocationForm);
        const QString sDb = makeIndexedDb();
        const QString sNew = kData + QLatin1String(c.pszNew);
        const _CScriptRun r =
            run(QStringLiteral("var x = new CDbItem(); x.open(P); var id = x.getItemIDByPath(D + 'p1/a/');"
                               "var ok = %1; ok = x.save() && ok;"
                               "[ok, x.getPathByItemID(id), x.listItemLinks(D + 'b/').join()].join('|')")
                    .arg(QLatin1String(c.pszChange)),
                sDb);
        EXPECT_FALSE(r.bError);
        EXPECT_EQ(r.sResult, QStringLiteral("true|%1|%1").arg(sNew));

        _CDbItem x;
        ASSERT_NO_FATAL_FAILURE(openAgain(x, sDb));
        int nErr = 0;
        EXPECT_EQ(x.itemIds().pathOf(m_nIdA), sNew);
        QStringList vLinked;
        (void)x.selectItemLinks(kData + QStringLiteral("b/"), vLinked, false);
        EXPECT_EQ(vLinked, QStringList{sNew});
        EXPECT_TRUE(x.indexMissesNothing());
        EXPECT_EQ(found(x, QStringLiteral("movedw")), std::set<QString>{sNew});
        EXPECT_EQ(found(x, QStringLiteral("childw")), std::set<QString>{sNew + QStringLiteral("c/")});
        // Saved again, then its new parent trashed: nothing under the old path, ever.
        ASSERT_GT(
            x.saveUtf8(sNew + QStringLiteral("_~_~_notes.txt"), QStringLiteral("movedw again"), false, false),
            0);
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        EXPECT_EQ(found(x, QStringLiteral("movedw")), std::set<QString>{sNew});
        ASSERT_TRUE(x.trashFolder(_CLocalFile::parentOf(sNew), true));
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        EXPECT_TRUE(found(x, QStringLiteral("movedw")).empty());
        closeAndRemove(x, sDb);
    }
}

// A script moves an item out of a branch it put into the recycle bin (with the clean-up,
// which took the branch's words out of the index), and saves: the item and its child are
// found by their words where they now are, under the ids they had, also after a reopen; an
// item the script moves into the bin is found no more.
TEST_F(ScriptIndexTest, AnItemMovedOutOfTheRecycleBinIsFoundAgain)
{
    const QString sDb = makeIndexedDb();
    const QString sNew = kData + QStringLiteral("p2/a/");
    runToTrue(QStringLiteral("var x = new CDbItem(); x.open(P);"
                             "var ok = x.trashEntry(D + 'p1/') && x.save();"
                             "ok = ok && x.moveEntry(D + 'p1.~.1/a/', D + 'p2/', -1);"
                             "ok = ok && x.setFolderHint(D + 'b/', 'linkerw');"
                             "ok = ok && x.save() && x.moveEntry(D + 'b/', D + 'p1.~.1/', -1);"
                             "ok && x.save()"),
              sDb);

    _CDbItem x;
    ASSERT_NO_FATAL_FAILURE(openAgain(x, sDb));
    EXPECT_EQ(x.itemIds().pathOf(m_nIdA), sNew);
    EXPECT_EQ(found(x, QStringLiteral("movedw")), std::set<QString>{sNew});
    EXPECT_EQ(found(x, QStringLiteral("childw")), std::set<QString>{sNew + QStringLiteral("c/")});
    EXPECT_TRUE(found(x, QStringLiteral("linkerw")).empty());
}

// A script spells the paths of a note or a branch in another case than the database stores
// them (the library finds names in any case) and saves: no second id is made for an item,
// what is saved is found at the item as stored, and what is trashed or removed is found no
// more; a branch removed with its clean-up leaves no link behind for an item made anew at
// its path.
TEST_F(ScriptIndexTest, PathsSpelledInAnotherCaseNameTheStoredItems)
{
    const struct
    {
        const char* pszRoad;
        const char* pszChange;
        const char* pszFound; // found at p1/a/ after the change
        std::vector<const char*> vGone;
        const char* pszLinks; // the links of b afterwards
    } vCases[] = {
        {"a note saved",
         "x.saveUtf8(D + 'P1/A/_~_~_notes.txt', 'casew', false) > 0",
         "casew",
         {"movedw"},
         "/Viduruvid/data/p1/a/"},
        {"a link made",
         "x.makeItemLink(D + 'P1/A/C/', D + 'B/')",
         "movedw",
         {},
         "/Viduruvid/data/p1/a/,"
         "/Viduruvid/data/p1/a/c/"},
        {"a note trashed",
         "x.trashEntry(D + 'P1/A/_~_~_notes.txt', true)",
         nullptr,
         {"movedw"},
         "/Viduruvid/data/p1/a/"},
        {"a note removed",
         "x.deleteEntry(D + 'P1/A/_~_~_notes.txt', true)",
         nullptr,
         {"movedw"},
         "/Viduruvid/data/p1/a/"},
        {"a branch removed, then made anew",
         "x.deleteEntry(D + 'P1/A/', true) && x.save() && x.createFolder(D + 'p1/a/')",
         nullptr,
         {"movedw", "childw"},
         ""},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszRoad);
        const QString sDb = makeIndexedDb();
        const _CScriptRun r =
            run(QStringLiteral("var x = new CDbItem(); x.open(P); var ok = %1;"
                               "ok = x.save() && ok; [ok, x.listItemLinks(D + 'b/').sort().join()]"
                               ".join('|')")
                    .arg(QLatin1String(c.pszChange)),
                sDb);
        EXPECT_FALSE(r.bError);
        EXPECT_EQ(r.sResult, QStringLiteral("true|%1").arg(QLatin1String(c.pszLinks)));

        _CDbItem x;
        ASSERT_NO_FATAL_FAILURE(openAgain(x, sDb));
        for (const QString& s : x.itemIds().idToPath())
            EXPECT_EQ(x.storedPathOf(s), s) << qPrintable(s);
        if (c.pszFound)
            EXPECT_EQ(found(x, QLatin1String(c.pszFound)),
                      std::set<QString>{kData + QStringLiteral("p1/a/")});
        for (const char* psz : c.vGone)
            EXPECT_TRUE(found(x, QLatin1String(psz)).empty()) << psz;
        closeAndRemove(x, sDb);
    }
}

// A script moves a file to another item, out of the recycle bin, or into it, or renames it,
// and saves: the file's words are found with the item it joined under its name there, and no
// more where it was (nowhere in the bin), also after a reopen; with the index in either path
// form.
TEST_F(ScriptIndexTest, AFileMovedOrRenamedIsFoundWhereItIs)
{
    const struct
    {
        const char* pszRoad;
        const char* pszChange;
        const char* pszAt; // the file the words are found in afterwards; empty: nowhere
        bool bLocationForm;
    } vCases[] = {
        {"to another item", "x.moveEntry(D + 'p1/a/att.txt', D + 'p2/', -1)", "p2/att.txt", false},
        {"to another item, location form", "x.moveEntry(D + 'p1/a/att.txt', D + 'p2/', -1)", "p2/att.txt",
         true},
        {"out of the recycle bin",
         "x.trashEntry(D + 'p1/a/', true) && x.save() && x.moveEntry(D + 'p1/a.~.1/att.txt', D + 'p2/', -1)",
         "p2/att.txt", false},
        {"into the recycle bin",
         "x.trashEntry(D + 'p2/', true) && x.save() && x.moveEntry(D + 'p1/a/att.txt', D + 'p2.~.1/', -1)",
         "", false},
        {"renamed", "x.renameFile(D + 'p1/a/att.txt', 'att2.txt')", "p1/a/att2.txt", false},
        {"renamed, location form", "x.renameFile(D + 'p1/a/att.txt', 'att2.txt')", "p1/a/att2.txt", true},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszRoad);
        const _CTempValueChange<bool> xForm(&g_xOpt.m_bIndexUseLegacyIndexPath, c.bLocationForm);
        const QString sDb = makeIndexedDb();
        runToTrue(QStringLiteral("var x = new CDbItem(); x.open(P);"
                                 "var ok = x.saveUtf8(D + 'p1/a/att.txt', 'attw', false) > 0 && x.save();"
                                 "ok = ok && %1; x.save() && ok")
                      .arg(QLatin1String(c.pszChange)),
                  sDb);

        _CDbItem x;
        ASSERT_NO_FATAL_FAILURE(openAgain(x, sDb));
        const std::set<QString> vWant =
            *c.pszAt ? std::set<QString>{kData + QLatin1String(c.pszAt)} : std::set<QString>();
        EXPECT_EQ(tarnel_test::indexedHitsOf(x, QStringLiteral("attw"), true), vWant);
        EXPECT_TRUE(x.indexMissesNothing());
        closeAndRemove(x, sDb);
    }
}

// A script rewrites an indexed note and gives it back a time years before its indexing (as
// a script that copies files with their times does), then saves: the search finds the new
// words and not the old ones, though the time says nothing changed.
TEST_F(ScriptIndexTest, ANoteRewrittenWithAnOlderTimeIsIndexedAnew)
{
    const QString sDb = makeIndexedDb();
    runToTrue(
        QStringLiteral("var x = new CDbItem(); x.open(P); var s = D + 'p1/a/_~_~_notes.txt';"
                       "x.saveUtf8(s, 'keptoldw', false) > 0 && x.setModifyTime(s, new Date(2001, 0, 1))"
                       " && x.save()"),
        sDb);

    _CDbItem x;
    ASSERT_NO_FATAL_FAILURE(openAgain(x, sDb));
    EXPECT_EQ(x.getModifyTime(kData + QStringLiteral("p1/a/_~_~_notes.txt")),
              QDateTime(QDate(2001, 1, 1), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(found(x, QStringLiteral("keptoldw")), std::set<QString>{kData + QStringLiteral("p1/a/")});
    EXPECT_TRUE(found(x, QStringLiteral("movedw")).empty());
}

// The program closed, the script runner rewrites a note and saves: the index is brought up
// to date by that save, so the program's next open finds the new word and not the old one
// without catching up anything.
TEST_F(ScriptIndexTest, TheScriptRunnersSaveUpdatesTheIndex)
{
    const QString sDb = makeIndexedDb();
    const QString sScript = path("rewrite.js");
    {
        QFile f(sScript);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            (prefix(sDb) + QStringLiteral("var x = new CDbItem(); x.open(P);"
                                          "x.saveUtf8(D + 'p1/a/_~_~_notes.txt', 'rewrittenw', false) > 0 "
                                          "&& x.save();"))
                .toUtf8());
    }
    QProcess xRunner;
    xRunner.start(tarnel_test::qBuildPath("PLUGINS_SCRIPT_RUNNER"), {sScript});
    ASSERT_TRUE(xRunner.waitForFinished(60000));
    EXPECT_EQ(xRunner.exitCode(), 0) << xRunner.readAllStandardError().toStdString();
    EXPECT_EQ(xRunner.readAllStandardOutput().trimmed(), QByteArray("true"));

    _CDbItem x;
    ASSERT_NO_FATAL_FAILURE(openAgain(x, sDb));
    EXPECT_EQ(x.indexCatchUpNeeded(), _TIndexCatchUp::Current);
    EXPECT_EQ(found(x, QStringLiteral("rewrittenw")), std::set<QString>{kData + QStringLiteral("p1/a/")});
    EXPECT_TRUE(found(x, QStringLiteral("movedw")).empty());
}
