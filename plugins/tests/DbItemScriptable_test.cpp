// The script database object: binding by path and by position, the temporary databases of
// a run, password prompts, saving, the failure results and the entry operations.
#include "ScriptDbFixture.h"
#include "testsupport/BuildPaths.h"

#include "core/QLibraryEx.h"
#include "model/MainWndDb.h"
#include "model/tests/DamagedFolderTable.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;
using plugins_test::ScriptDbTest;
using Answer = _CUiResponder::_CAnswer;

namespace {
// Renders any result of a method as one comparable text.
const char* const kShow = "function S(v) { if (v === undefined) return 'undefined';"
                          " if (v instanceof Date) return isNaN(v.getTime()) ? 'InvalidDate' : 'Date';"
                          " return JSON.stringify(v); }\n";
} // namespace

// Runs one table of expressions in three states. A method that cannot do its work returns a fixed
// value of its own type instead of throwing, and comparing JSON text keeps false, -1, "" and []
// apart.
TEST_F(ScriptDbTest, UnboundReadOnlyAndMissingExportsFailAlike)
{
    // The database: folder f (hint "F") with a.txt ("abc", hint "A"), two application-data
    // values on f.
    const QString sDb = makeDb("t.kvx");
    {
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(sDb, false, 0, QString(), nErr);
        ASSERT_TRUE(p);
        const QString sF = _CDbLayout::sDataRoot + QStringLiteral("f/");
        ASSERT_TRUE(p->getFolder(sF, true));
        ASSERT_TRUE(p->setHint(sF, QStringLiteral("F")));
        // Written without a byte order mark, so the file has the 3 bytes that the size and export
        // rows expect. The script's saveUtf8() adds the mark by default: 'n' gives 3 + 1 = 4.
        ASSERT_EQ(p->saveUtf8(sF + QStringLiteral("a.txt"), QStringLiteral("abc"), false, false), 3);
        ASSERT_TRUE(p->setHint(sF + QStringLiteral("a.txt"), QStringLiteral("A")));
        // Two values, so the count is 2 and index 1 reads 4. Index 9 is outside and gives the
        // caller's default, 7; without a bound database or without the exports the result is -1
        // whatever the default.
        ASSERT_TRUE(p->setAppDataAt(sF, 0, 3));
        ASSERT_TRUE(p->setAppDataAt(sF, 1, 4));
        ASSERT_TRUE(p->commitChanges(nErr));
        // Closed after the commit, because the scripts have to open the file themselves and the
        // list is expected to be empty after each run.
        g_vDbItems.clear();
    }
    const QString sOut = path("out.bin");
    // Expression; unbound; opened read-only; opened writable with the direct exports hidden.
    const struct
    {
        // Evaluated inside S(). JSON would turn an invalid date into null, so dates get names of
        // their own.
        const char* pszExpr;
        // Results while nothing is bound. getEntryAppAttr() fails with 4294967295, all 32 bits
        // set, since 0 is a regular attribute value, as the next column shows.
        const char* pszUnbound;
        // Reading works, and changes to the database fail with false or -1. exportFile() still
        // returns 3, because it writes outside the database.
        const char* pszReadonly;
        // Tells apart the methods that need the library's direct exports: getFileCount() and
        // setModifyTime() fail without them, while listFiles(), renameFile() and saveUtf8() go on
        // working.
        const char* pszNoExports;
    } vRows[] = {
        {"x.isOpen()", "false", "true", "true"},
        {"x.getDbFile() === P", "false", "true", "true"},
        {"x.getDbTitle()", "\"\"", "\"t\"", "\"t\""},
        {"x.isReadonly()", "false", "true", "false"},
        {"x.isUtf8()", "false", "true", "true"},
        {"x.isVisible()", "false", "false", "false"},
        {"x.isDirty()", "false", "false", "false"},
        {"x.save()", "false", "false", "true"},
        {"x.setDbPassword('pw')", "false", "false", "true"},
        {"x.getCompressLevel()", "-1", "9", "-1"},
        {"x.setCompressLevel(5)", "false", "false", "false"},
        {"x.entryExists(F)", "false", "true", "true"},
        {"x.fileExists(F + 'a.txt')", "false", "true", "true"},
        {"x.folderExists(F)", "false", "true", "true"},
        {"x.getFileCount(F)", "-1", "1", "-1"},
        {"x.getFolderCount(D)", "-1", "1", "-1"},
        {"x.hasChild(D)", "false", "true", "true"},
        {"x.hasFile(F)", "false", "true", "true"},
        {"x.getUniqueChildName(D, 7) !== '' && x.getChildEntry(D) !== '' && !x.entryExists(D + "
         "x.getUniqueChildName(D))",
         "false", "true", "true"},
        {"x.getUniqueChildName(D + 'none/') + x.getChildEntry(D + 'none/', 7)", "\"\"", "\"\"", "\"\""},
        {"x.getUniqueQsfFileName(F, 'a.txt') !== 'a.txt' && x.getUniqueQsfFileName(F, 'a.txt') !== ''",
         "false", "true", "true"},
        {"[x.listFiles(F), x.listFolders(D), x.listEntries(F)]", "[[],[],[]]",
         "[[\"a.txt\"],[\"f\"],[\"a.txt\"]]", "[[\"a.txt\"],[\"f\"],[\"a.txt\"]]"},
        {"[x.getFileHint(F + 'a.txt'), x.getFolderHint(F), x.getEntryHint(F)]", "[\"\",\"\",\"\"]",
         "[\"A\",\"F\",\"F\"]", "[\"A\",\"F\",\"F\"]"},
        {"x.setFolderHint(F + 'a.txt', 'B')", "false", "false", "true"},
        {"x.getLocationText(F)", "\"\"", "\"F\"", "\"F\""},
        {"x.getModifyTime(F + 'a.txt')", "InvalidDate", "Date", "Date"},
        {"x.setModifyTime(F + 'a.txt', new Date(2000, 0, 1))", "false", "false", "false"},
        {"x.setCreateTime(F, new Date(2000, 0, 1))", "false", "false", "false"},
        {"[x.getFileSize(F + 'a.txt'), x.getFileSize(F + 'a.txt', 9)]", "[-1,-1]", "[3,-1]", "[3,-1]"},
        {"x.createFolder(D + 'g/')", "false", "false", "true"},
        {"x.createTextFile(F + 't.txt', 'hi')", "-1", "-1", "-1"},
        {"x.exportFile(F + 'a.txt', OUT)", "-1", "3", "3"},
        {"x.renameFile(F + 'a.txt', 'b.txt')", "false", "false", "true"},
        {"x.deleteEntry(F + 'a.txt')", "false", "false", "true"},
        {"x.moveEntry(F + 'a.txt', D, 0)", "false", "false", "true"},
        {"x.undeleteEntry(F, 'a.txt')", "\"\"", "\"\"", "\"\""},
        {"x.getEntryPos(F)", "-1", "0", "-1"},
        {"x.setEntryPos(F, 0)", "false", "false", "false"},
        {"x.getEntryAppDataCount(F)", "-1", "2", "-1"},
        {"[x.getEntryAppDataAt(F, 1), x.getAppDataOfEntryByPos(F, 9, 7)]", "[-1,-1]", "[4,7]", "[-1,-1]"},
        {"x.setEntryAppDataAt(F, 0, 9)", "false", "false", "true"},
        {"x.clearEntryAppData(F)", "false", "false", "true"},
        {"x.getEntryAttr(F)", "0", "0", "0"},
        {"x.setEntryAttr(F, 256)", "false", "false", "false"},
        {"x.getEntryAppAttr(F)", "4294967295", "0", "0"},
        {"x.getEntryAppAttr(D + 'none/')", "4294967295", "4294967295", "4294967295"},
        {"x.setEntryAppAttr(F, 8)", "false", "false", "false"},
        {"x.getPeerFile(F + 'a.txt')", "\"\"", "\"\"", "\"\""},
        {"x.saveUtf8(F + 'n.txt', 'n')", "-1", "-1", "4"},
        {"x.loadText(F + 'a.txt')", "\"\"", "\"abc\"", "\"abc\""},
    };
    const QString sPrefix =
        QString::fromLatin1(kShow) + QStringLiteral("var F = D + 'f/'; var OUT = %1;\n").arg(quoted(sOut));
    // Runs one column of the table. Each row is a script run of its own and none saves a change,
    // so renameFile() and deleteEntry() can both act on the same a.txt.
    auto runColumn = [&](const char* pszColumn, const QString& sBind, int nColumn) {
        for (const auto& r : vRows) {
            SCOPED_TRACE(testing::Message() << pszColumn << ": " << r.pszExpr);
            const _CScriptRun x = run(
                sPrefix + sBind + QStringLiteral("S(") + QLatin1String(r.pszExpr) + QLatin1Char(')'), sDb);
            const char* psz = nColumn == 0 ? r.pszUnbound : nColumn == 1 ? r.pszReadonly : r.pszNoExports;
            EXPECT_EQ(x.sResult.toStdString(), std::string(psz));
            // A database that a script opens lasts for its run. If it stayed in the list, the next
            // row could meet the changes of this one.
            EXPECT_EQ(g_vDbItems.size(), 0) << "the run's database stays open";
        }
    };
    runColumn("unbound", QStringLiteral("var x = new CDbItem();"), 0);
    runColumn("read-only", QStringLiteral("var x = new CKvxDb(); x.open(P, true);"), 1);
    // Loads a build of the library that hides the direct exports. This column runs last, after the
    // two that need the full library.
    ASSERT_TRUE(
        g_xQsfDll.setLibrary(tarnel_test::qBuildPath("PLUGINS_QSF5_HIDDEN_DIR", "/qsf5_noscript.so"), true));
    runColumn("no exports", QStringLiteral("var x = new CDbItem(); x.open(P);"), 2);
    // g_xQsfDll is global, so the full library has to be loaded again for the tests that follow.
    ASSERT_TRUE(g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true));
}

TEST_F(ScriptDbTest, ChangesSurviveSaveAndAreGoneWithoutIt)
{
    const QString sDb = path("new.kvx"); // no file yet: open makes a new database
    // saveUtf8('abc') returns 6 with the three-byte mark and 3 with the arguments true, false,
    // which leave it out. Application data set at index 5 is appended and lands at index 1, as one
    // value was there before. A trashed file is found by its new name, which starts with w.txt.~.
    // here, and undeleteEntry() returns the name it got back.
    const _CScriptRun x1 = run(
        QStringLiteral(
            "var x = new CDbItem(); var F = D + 'f/';"
            "var r = [x.open(P), x.isVisible(), x.createFolder(F), x.setFolderHint(F, 'Title F'),"
            " x.saveUtf8(F + 'a.txt', 'abc'), x.saveUtf8(F + 'p.txt', 'abc', true, false),"
            " x.saveBytes(F + 'b.bin', new CByteArray('00ff10', 'hex')),"
            " x.setFileHint(F + 'a.txt', 'hint a'),"
            " x.setModifyTime(F + 'a.txt', new Date(2001, 1, 2, 3, 4, 5)),"
            " x.setCreateTime(F + 'a.txt', new Date(2000, 0, 1, 0, 0, 1)),"
            " x.createFolder(D + 'g/'), x.createFolder(D + 'h/'), x.moveEntry(D + 'h/', D + 'g/', 0),"
            " x.createTextFile(F + 'c.txt', 'x'), x.renameFile(F + 'c.txt', 'd.txt'),"
            " x.saveUtf8(F + 'e.txt', 'e'), x.trashEntry(F + 'e.txt'),"
            " x.saveUtf8(F + 'w.txt', 'w'), x.trashEntry(F + 'w.txt'),"
            " x.saveUtf8(F + 'z.txt', 'z'), x.deleteEntry(F + 'z.txt'),"
            " x.setEntryPos(F + 'd.txt', 0), x.setEntryAppDataAt(F, 0, 42), x.setEntryAppDataAt(F, 5, 43),"
            " x.setEntryAppAttr(F + 'b.bin', 8)];"
            "var w = x.listFiles(F, true).filter(function(n) { return n.indexOf('w.txt.~.') === 0; })[0];"
            "r.push(x.undeleteEntry(F, w), x.isDirty(), x.save(), x.isDirty());"
            "JSON.stringify(r)"),
        sDb);
    // The last three values are isDirty(), save() and isDirty(): true, true, and false once the
    // changes are stored.
    EXPECT_EQ(x1.sResult.toStdString(), "[true,false,true,true,6,3,3,true,true,true,true,true,true,4,true,4,"
                                        "true,4,true,4,true,true,true,true,"
                                        "true,\"w.txt\",true,true,false]");
    EXPECT_EQ(g_vDbItems.size(), 0);
    ASSERT_TRUE(QFile::exists(sDb));

    // Reads the stored state back as one text. It runs after the save and again after each of the
    // two unsaved changes; the last element looks for the tmp/ folder those runs create.
    const char* const pszCheck =
        "var x = new CDbItem(P); x.open(P); var F = D + 'f/';"
        "JSON.stringify([x.listFolders(D), x.listFolders(D + 'g/'), x.getFolderHint(F),"
        " x.getFileSize(F + 'a.txt'), x.getFileSize(F + 'p.txt'), x.loadText(F + 'a.txt'),"
        " x.loadBytes(F + 'b.bin').toStr('hex'), x.getFileHint(F + 'a.txt'),"
        " x.getModifyTime(F + 'a.txt').getTime() === new Date(2001, 1, 2, 3, 4, 5).getTime(),"
        " x.getCreateTime(F + 'a.txt').getTime() === new Date(2000, 0, 1, 0, 0, 1).getTime(),"
        " x.listFiles(F), x.listFiles(F, true).length, x.getEntryAppDataCount(F),"
        " x.getEntryAppDataAt(F, 0), x.getEntryAppDataAt(F, 1), x.getEntryAppAttr(F + 'b.bin'),"
        " x.folderExists(D + 'tmp/')])";
    // d.txt leads because it was moved to position 0. Five files are listed and six counted with
    // trash: e.txt is still in the trash, while z.txt went through deleteEntry() and is gone.
    const std::string sSaved =
        "[[\"f\",\"g\"],[\"h\"],\"Title F\",6,3,\"abc\",\"00ff10\",\"hint a\",true,true,"
        "[\"d.txt\",\"a.txt\",\"p.txt\",\"b.bin\",\"w.txt\"],6,2,42,43,8,false]";
    EXPECT_EQ(run(QLatin1String(pszCheck), sDb).sResult.toStdString(), sSaved);

    // Changed without save(): gone after close() and after the end of the run.
    const _CScriptRun x3 =
        run(QStringLiteral("var x = new CDbItem(); x.open(P);"
                           "[x.createFolder(D + 'tmp/'), x.saveUtf8(D + 'f/a.txt', 'changed'),"
                           " x.close(), x.isOpen(), x.getDbFile()].join()"),
            sDb);
    // 10 is the 7 characters of "changed" plus 3 for the mark. After close() the object is
    // unbound, so getDbFile() is empty and nothing follows the last comma.
    EXPECT_EQ(x3.sResult, "true,10,true,false,");
    EXPECT_EQ(run(QLatin1String(pszCheck), sDb).sResult.toStdString(), sSaved);
    // This script does not call close(), so it is the end of the run that discards the change.
    EXPECT_EQ(
        run(QStringLiteral("var x = new CDbItem(); x.open(P); x.createFolder(D + 'tmp/')"), sDb).sResult,
        "true");
    EXPECT_EQ(run(QLatin1String(pszCheck), sDb).sResult.toStdString(), sSaved);
}

// Writes that fail on a full disk (a file-size limit at the database's size) change
// nothing, and the next save() says the database does not hold what was asked: false,
// although what did get written is committed. The save after it has nothing failed to tell.
TEST_F(ScriptDbTest, SaveAfterAFailedWriteReturnsFalse)
{
    const QString sDb = makeDb("full.kvx");
    // Held open by a view, so that the same instance serves the runs below: the second one's
    // save() has to know about the writes that failed in the first.
    _CDbItem* pDb = openInView(sDb);
    ASSERT_TRUE(pDb);
    const QString sF = _CDbLayout::sDataRoot + QStringLiteral("f/");
    ASSERT_TRUE(pDb->getFolder(sF, true));
    ASSERT_GE(pDb->saveUtf8(sF + "a.txt", QStringLiteral("old"), false, true), 0);
    int nErr = 0;
    ASSERT_TRUE(pDb->commitChanges(nErr)) << nErr;

    // Each write (text that does not compress) is larger than the whole file: none fits.
    const qint64 nFile = QFileInfo(sDb).size();
    // The generator starts from 1, so the text is the same each time: v becomes 48271, 48271 % 90
    // is 31, and 33 + 31 is character 64, the @. Ninety different characters need about 6.5 bits
    // each, so twice the file size plus 1000 characters stays above the limit even when
    // compressed. Each script % is followed by a space, which leaves %1 as the one marker for
    // arg().
    const QString sWrites =
        QStringLiteral("var x = new CDbItem(); x.open(P); var F = D + 'f/';"
                       "var s = '', v = 1;"
                       "for (var i = 0; i < %1; ++i) {"
                       " v = (v * 48271) % 2147483647; s += String.fromCharCode(33 + v % 90); }"
                       "[x.saveUtf8(F + 'a.txt', s), x.createTextFile(F + 'b.txt', s),"
                       " x.saveBytes(F + 'c.bin', new CByteArray(s))].join()")
            .arg(2 * nFile + 1000);
    struct rlimit xOld = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &xOld), 0);
    // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write returns an error instead, and the database code has to deal with
    // it.
    auto* fnOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit xLow = xOld;
    // Lowers the soft limit alone. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    xLow.rlim_cur = rlim_t(nFile);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &xLow), 0);
    // The limit applies to the whole process, log and report files included, so nothing but the
    // script runs under it. The result is checked after limit and handler are restored; an ASSERT_
    // before that could leave the test with the limit still low.
    const _CScriptRun xFailed = run(sWrites, sDb);
    ::setrlimit(RLIMIT_FSIZE, &xOld);
    std::signal(SIGXFSZ, fnOldHandler);
    EXPECT_EQ(xFailed.sResult, "-1,-1,-1");

    // The small write succeeds, yet the first save() still answers for the three that failed.
    // isDirty() is false after it, and the second save() is true. a.txt keeps its old text, and
    // b.txt and c.bin are not listed.
    const _CScriptRun xSave =
        run(QStringLiteral("var x = new CDbItem(); x.open(P); var F = D + 'f/';"
                           "[x.saveUtf8(F + 'd.txt', 'd') > 0, x.save(), x.isDirty(), x.save(),"
                           " x.loadText(F + 'a.txt') === 'old', x.listFiles(F)].join()"),
            sDb);
    EXPECT_EQ(xSave.sResult, "true,false,false,true,true,a.txt,d.txt");
    EXPECT_FALSE(xSave.logLines(QStringLiteral("nFailedWrites")).isEmpty());
    // Nothing failed since: the save succeeds.
    EXPECT_EQ(run(QStringLiteral("var x = new CDbItem(); x.open(P); x.save()"), sDb).sResult, "true");
}

// A script opening a database with a folder table that cannot be read saw a smaller tree
// without a word, and isReadonly() said false while every write was refused. The read that
// meets the table logs the program's line naming the folder, and from then on the database
// says it is read-only and takes no write: opened by the script, and taken over from a view
// that has not read the folder yet.
TEST_F(ScriptDbTest, DamagedFolderTableIsLoggedAndReadOnly)
{
    const QString sDb = makeDb("damaged.kvx");
    {
        _CDbItem* p = openInView(sDb);
        ASSERT_TRUE(p);
        // Three items of the same shape, so that the damaged i1 has an intact neighbour on each
        // side.
        for (int i = 0; i < 3; ++i) {
            const QString sItem = _CDbLayout::sDataRoot + QStringLiteral("i%1/").arg(i);
            ASSERT_TRUE(p->getFolder(sItem, true));
            ASSERT_GE(p->saveUtf8(sItem + QStringLiteral("f.txt"), QStringLiteral("text"), false, false), 0);
        }
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
        // Committed and closed first, because the damage is done to the file itself.
        g_vDbItems.clear();
    }
    ASSERT_TRUE(tarnel_test::damageFolderTable(sDb, "Viduruvid/data/i1"));
    // Read after the damage, so that the comparison below shows whether a script wrote to the
    // file.
    const std::string sDamaged = tarnel_test::readFileBytes(sDb.toStdString());
    // The order of the calls matters. Listing D finds 3 folders and i2 gives its 1 file without
    // touching the damage; reading i1 gives 0, and from there isReadonly() is true. The writes go
    // to the intact i0 and are refused all the same.
    const QString sCode = QStringLiteral(
        "var x = new CDbItem(); var r = [x.open(P), x.isReadonly(), x.listFolders(D).length,"
        " x.listFiles(D + 'i2/').length, x.listFiles(D + 'i1/').length, x.isReadonly(),"
        " x.setFolderHint(D + 'i0/', 'new'), x.saveUtf8(D + 'i0/g.txt', 'g'), x.save()]; r.join()");
    for (const bool bInView : {false, true}) {
        if (bInView)
            ASSERT_TRUE(openInView(sDb));
        const _CScriptRun x = run(sCode, sDb);
        EXPECT_EQ(x.sResult, QStringLiteral("true,false,3,1,0,true,false,-1,false")) << bInView;
        const QStringList v = x.logLines(QStringLiteral("Unreadable folder table:"));
        ASSERT_EQ(v.size(), 1) << bInView;
        EXPECT_TRUE(v[0].contains(sDb) && v[0].contains(_CDbLayout::sDataRoot + QStringLiteral("i1/")))
            << v[0].toStdString();
        // Compared with == inside EXPECT_TRUE, so that a mismatch does not print the bytes of both
        // files.
        EXPECT_TRUE(tarnel_test::readFileBytes(sDb.toStdString()) == sDamaged) << "written to";
        // Closes what the view holds, so that nothing of this pass stays in memory.
        g_vDbItems.clear();
    }
}

TEST_F(ScriptDbTest, ThrowingScriptLeavesNoDatabaseOpen)
{
    const QString sDb = makeDb("t.kvx");
    // The folder is created before the throw, so an unsaved change is pending when the script
    // ends. It has to go together with the database.
    const _CScriptRun x = run(QStringLiteral("var x = new CDbItem(); x.open(P); x.createFolder(D + 'tmp/');"
                                             "throw new Error('stop');"),
                              sDb);
    EXPECT_TRUE(x.bError);
    EXPECT_EQ(g_vDbItems.size(), 0);
    EXPECT_EQ(
        run(QStringLiteral("var x = new CDbItem(); x.open(P); x.folderExists(D + 'tmp/')"), sDb).sResult,
        "false");
}

TEST_F(ScriptDbTest, OpenForms)
{
    const QString sDb = makeDb("t.kvx");
    // Stays open in a view for the whole test. It is the one entry in the size checks, and
    // position 0 for x.open(0).
    const QString sOther = makeDb("T2.kvx");
    _CDbItem* pView = openInView(sOther);
    ASSERT_TRUE(pView);
    // A view's database: bound whatever bRO says, never closed by the script.
    EXPECT_EQ(run(QStringLiteral("var x = new CDbItem(); [x.open(%1, true), x.isVisible(), x.isReadonly(),"
                                 " x.close(), x.isOpen(), x.createFolder(D + 'v/')].join()")
                      .arg(quoted(sOther)),
                  sDb)
                  .sResult,
              "true,true,false,false,true,true");
    EXPECT_EQ(g_vDbItems.size(), 1);
    // Letter case makes another file: a new database beside it, not the view's.
    QString sLower = sOther;
    // Relies on a file system that tells T2.kvx from t2.kvx.
    sLower.replace(QStringLiteral("T2.kvx"), QStringLiteral("t2.kvx"));
    // A writable open of a path without a file makes a new database. The folder v/ is missing in
    // it, because the script above created that in the view's database.
    EXPECT_EQ(run(QStringLiteral(
                      "var x = new CDbItem(); [x.open(%1), x.getDbFile() === %1, x.folderExists(D + 'v/'),"
                      " x.isVisible()].join()")
                      .arg(quoted(sLower)),
                  sDb)
                  .sResult,
              "true,true,false,false");
    EXPECT_EQ(g_vDbItems.size(), 1);
    // Kept in a variable that lives as long as vCases, since the table stores just the pointer
    // from c_str().
    const std::string sOpenOther = "x.open(0) && x.getDbFile() === " + quoted(sOther).toStdString();
    const struct
    {
        // An open() that fails also drops the earlier binding: after open(P), open({}) leaves x
        // unbound. Two objects opened on one path share the database, so y.close() unbinds x as
        // well. A missing file is not created by a read-only open.
        const char* pszCode;
        const char* pszResult;
    } vCases[] = {
        {"x.open(P)", "true"},
        {"x.open(new CLocalFile(P))", "true"},
        {"x.open(P + '.missing', true)", "false"},
        {"x.open({})", "false"},
        {"x.open(null)", "false"},
        {"x.open(true)", "false"},
        {"x.open('')", "false"},
        {sOpenOther.c_str(), "true"},
        {"x.open(1)", "false"},
        {"x.open(5)", "false"},
        {"x.open(-1)", "false"}, // no main window
        {"x.open(P); x.open({}); [x.isOpen(), x.getDbFile()].join()", "false,"},
        {"x.open(P); x.open(P, true); x.isReadonly()", "true"},
        {"x.open(P); var y = new CDbItem(); y.open(P); [y.close(), x.isOpen()].join()", "true,false"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCode);
        EXPECT_EQ(run(QStringLiteral("var x = new CDbItem();") + QString::fromStdString(c.pszCode), sDb)
                      .sResult.toStdString(),
                  c.pszResult);
        EXPECT_EQ(g_vDbItems.size(), 1);
    }
}

TEST_F(ScriptDbTest, BindingByPosition)
{
    const QString sA = makeDb("a.kvx");
    const QString sB = makeDb("b.kvx");
    _CDbItem* pA = openInView(sA);
    _CDbItem* pB = openInView(sB);
    // The order of opening gives the positions: a is 0 and b is 1.
    ASSERT_TRUE(pA && pB);
    // Nothing is installed in _CMainWndDb yet, so -1 finds no database. 2 and 5 lie beyond the
    // list and give an unbound object, not an error.
    EXPECT_EQ(run(QStringLiteral(
                      "[new CDbItem(-1).isOpen(), new CDbItem(1).getDbFile() === %1, new CDbItem(2).isOpen(),"
                      " new CDbItem(5).getDbFile()].join()")
                      .arg(quoted(sB)),
                  sA)
                  .sResult,
              "false,true,false,");
    // Answers a negative position with b, so that -1 now has a database to bind to.
    _CMainWndDb::install([pB](int iPos) { return iPos < 0 ? pB : nullptr; });
    const _CScriptRun x =
        run(QStringLiteral("var x = new CDbItem(-1);"
                           "[x.getDbFile() === %1, x.isOpen(), x.close(), x.isOpen()].join()")
                .arg(quoted(sB)),
            sA);
    // Removed before the checks, because the callback is global and holds pB, a pointer that is of
    // use in this test alone.
    _CMainWndDb::install(nullptr);
    // close() returns false and the object stays bound, as the database belongs to a view.
    EXPECT_EQ(x.sResult, "true,true,false,true");
    EXPECT_EQ(g_vDbItems.size(), 2);
}

TEST_F(ScriptDbTest, ProtectedDatabaseAsksOnce)
{
    const QString sDb = makeDb("p.kvx", QStringLiteral("secret"));
    // The prompt shows the folder and the file name; a confirmed right password binds.
    QString sSeen;
    // Makes an answer that notes what the prompt shows, types the password and confirms. The
    // password is captured by value, because the answer is used after this function has returned.
    const auto xTyped = [&sSeen](const QString& sPasswd) {
        return Answer::interact([&sSeen, sPasswd](QDialog* pDlg) {
            sSeen.clear();
            // The two labels are joined in this order and compared with the full path below, so
            // the folder text has to end with a slash.
            for (const char* psz : {"DbFolder", "DbFileName"})
                if (const QLabel* p = pDlg->findChild<QLabel*>(QLatin1String(psz)))
                    sSeen += p->text();
            pDlg->findChild<QLineEdit*>(QStringLiteral("Passwd"))->setText(sPasswd);
            // Accepts from the event loop, after this callback has returned. With pDlg as context
            // the timer is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, pDlg, [pDlg]() { pDlg->accept(); });
        });
    };
    const char* const pszOpen = "var x = new CDbItem(); [x.open(P), x.isOpen(), x.getDbFile() === P].join()";
    _CScriptRun x = run(QLatin1String(pszOpen), sDb, {xTyped(QStringLiteral("secret"))});
    EXPECT_EQ(x.sResult, "true,true,true");
    ASSERT_EQ(x.vBoxes.size(), 1);
    EXPECT_EQ(x.vBoxes[0].sClass, "QDlgGetPasswd");
    EXPECT_EQ(sSeen, sDb);
    // A wrong password or Cancel: one prompt, unbound.
    x = run(QLatin1String(pszOpen), sDb, {xTyped(QStringLiteral("wrong")), Answer::accept()});
    EXPECT_EQ(x.sResult, "false,false,false");
    // Two answers were queued and one was used: a wrong password brings neither a second prompt
    // nor a message box.
    EXPECT_EQ(x.vBoxes.size(), 1);
    x = run(QLatin1String(pszOpen), sDb, {Answer::cancel()});
    EXPECT_EQ(x.sResult, "false,false,false");
    EXPECT_EQ(x.vBoxes.size(), 1);
    EXPECT_EQ(g_vDbItems.size(), 0);

    // Open in a view: the same prompt, and the database stays the view's.
    ASSERT_TRUE(openInView(sDb, QStringLiteral("secret")));
    x = run(QLatin1String(pszOpen), sDb, {Answer::cancel()});
    // A database already open in a view does not spare the script the password: after Cancel the
    // object is unbound.
    EXPECT_EQ(x.sResult, "false,false,false");
    x = run(QLatin1String(pszOpen), sDb, {xTyped(QStringLiteral("secret"))});
    EXPECT_EQ(x.sResult, "true,true,true");
    EXPECT_EQ(x.vBoxes.size(), 1);
    // Still one entry, so the script was bound to the view's instance and did not open a second
    // one.
    EXPECT_EQ(g_vDbItems.size(), 1);
    // By position no password is asked.
    x = run(QStringLiteral("new CDbItem(0).isOpen()"), sDb);
    EXPECT_EQ(x.sResult, "true");
    EXPECT_TRUE(x.vBoxes.isEmpty());
}

TEST_F(ScriptDbTest, EntryOperations)
{
    const QString sDb = makeDb("t.kvx");
    // The low byte of -1 is 255, so it means no compression, as 10 does; 265 is 256 + 9 and gives
    // level 9. Moving c to the front turns abc into cab, and b is last already, so position 99
    // returns true without a visible change. Index 5 lands at 2, the first free one.
    // getFileCount() includes the trashed a, while listFiles() skips it; with a new a in its place
    // the old one comes back under another name.
    expectCases(
        sDb,
        {
            // Compression levels: low 8 bits below 10 deflate at that level, else none.
            {"var x = new CDbItem(); x.open(P); [x.setCompressLevel(3), x.getCompressLevel(),"
             " x.setCompressLevel(-1), x.getCompressLevel(), x.setCompressLevel(265), x.getCompressLevel(),"
             " x.setCompressLevel(10), x.getCompressLevel(), x.setCompressLevel(255)].join()",
             "true,3,true,0,true,9,true,0,true"},
            {"var x = new CDbItem(); x.open(P); [x.getUniqueChildName(D + 'none/'),"
             " x.getChildEntry(D + 'none/', 7)].join('|')",
             "|"},
            // Positions: to the front, a missing entry.
            {"var x = new CDbItem(); x.open(P); var E = D + 'e/'; x.createFolder(E);"
             "['a','b','c'].forEach(function(n) { x.saveUtf8(E + n, n); });"
             "[x.setEntryPos(E + 'c', 0), x.listFiles(E).join(''), x.getEntryPos(E + 'c'),"
             " x.setEntryPos(E + 'b', 99), x.listFiles(E).join(''), x.setEntryPos(E + 'q', 0)].join()",
             "true,cab,0,true,cab,false"},
            // Application data: replace in range, append otherwise; a default outside.
            {"var x = new CDbItem(); x.open(P); x.createFolder(D + 'f/'); var F = D + 'f/';"
             "[x.setEntryAppDataAt(F, 0, 1), x.setEntryAppDataAt(F, 1, 2), x.setEntryAppDataAt(F, 5, 42),"
             " x.getEntryAppDataCount(F), x.getEntryAppDataAt(F, 2), x.getEntryAppDataAt(F, 9, 7),"
             " x.setAppDataOfEntry(F, 0, 5), x.getEntryAppDataAt(F, 0), x.clearEntryAppData(F),"
             " x.getEntryAppDataCount(F)].join()",
             "true,true,true,3,42,7,true,5,true,0"},
            // Setters report whether the stored value changed.
            {"var x = new CDbItem(); x.open(P); x.saveUtf8(D + 'a', 'a'); var t = new Date(2010, 5, 6);"
             "[x.setEntryAttr(D + 'a', 256), x.setEntryAttr(D + 'a', 256), x.getEntryAttr(D + 'a'),"
             " x.setEntryAppAttr(D + 'a', 8), x.setEntryAppAttr(D + 'a', 8), x.getEntryAppAttr(D + 'a'),"
             " x.setModifyTime(D + 'a', t), x.setModifyTime(D + 'a', t), x.setCreateTime(D + 'a', t),"
             " x.setCreateTime(D + 'a', t), x.setFileHint(D + 'a', 'h'), x.setEntryHint(D + 'a', "
             "'h')].join()",
             "true,false,256,true,false,8,true,false,true,false,true,false"},
            // Time 0 reads as an invalid date; an invalid date sets nothing.
            {"var x = new CDbItem(); x.open(P); x.saveUtf8(D + 'a', 'a');"
             "[x.setModifyTime(D + 'a', new Date(0)), isNaN(x.getModifyTime(D + 'a').getTime()),"
             " x.setModifyTime(D + 'a', new Date(NaN))].join()",
             "true,true,false"},
            // Trashed entries: counted, listed only with bTrash, restored under a free name.
            {"var x = new CDbItem(); x.open(P); x.createFolder(D + 'f/'); x.createFolder(D + 'g/');"
             "x.saveUtf8(D + 'f/a', 'a'); x.trashEntry(D + 'g/'); x.trashEntry(D + 'f/a'); x.saveUtf8(D + "
             "'f/a', 'b');"
             "var t = x.listFiles(D + 'f/', true)[0];"
             "[x.getFileCount(D + 'f/'), x.listFiles(D + 'f/').length, x.hasChild(D), x.hasChild(D, true),"
             " x.listFolders(D).length, x.listFolders(D, true).length, x.hasFile(D + 'f/'),"
             " t.indexOf('a.~.') === 0, x.undeleteEntry(D + 'f/', t) !== 'a', x.listFiles(D + "
             "'f/').length].join()",
             "2,1,true,true,1,2,true,true,true,2"},
            // Hints, sizes, export, the location text of nested items.
            {"var x = new CDbItem(); x.open(P); x.createFolder(D + 'f/'); x.createFolder(D + 'f/g/');"
             "x.setFolderHint(D + 'f/', 'F'); x.setFolderHint(D + 'f/g/', 'G');"
             "[x.getLocationText(D + 'f/g/'), x.getLocationText(D + 'f/g/', ' > '), x.getFileSize(D + "
             "'none'),"
             " x.exportFile(D + 'none', ''), x.renameFile(D + 'none', 'b')].join('|')",
             "F/G|F > G|-1|-1|false"},
        });
}

// Another program renamed a copy over the file of an open database: save() is false with a
// log line, the file now at the path is not written, and the change stays in memory.
TEST_F(ScriptDbTest, SaveOfADatabaseWhoseFileWasReplacedReturnsFalse)
{
    const QString sDb = makeDb("sync.kvx");
    // Opened before the file is replaced, so the view's instance still belongs to the old file.
    ASSERT_TRUE(openInView(sDb));
    const QString sOther = makeDb("sync-other.kvx");
    // rename() puts the other file at the path in one step. An open handle goes on pointing to the
    // old file, so the change shows only when the path is looked at again.
    ASSERT_EQ(std::rename(QFile::encodeName(sOther).constData(), QFile::encodeName(sDb).constData()), 0);
    const std::string sForeign = tarnel_test::readFileBytes(sDb.toStdString());
    const _CScriptRun x = run(QStringLiteral("var x = new CDbItem(); x.open(P);"
                                             "[x.createFolder(D + 'new/'), x.save(), x.isDirty()].join()"),
                              sDb);
    // The folder is created in memory, so createFolder() succeeds. The refusal comes with save(),
    // and isDirty() stays true because the change is still waiting to be stored.
    EXPECT_EQ(x.sResult, "true,false,true");
    EXPECT_FALSE(x.logLines(QStringLiteral("Failed to commit changes:")).isEmpty());
    EXPECT_EQ(tarnel_test::readFileBytes(sDb.toStdString()), sForeign);
}
