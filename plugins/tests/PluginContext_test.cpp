// The per-run context: what setContext installs, what cleanUp releases, and scripts that
// cut themselves off from it.
#include "ScriptFixture.h"

#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "plugins/PluginContext.h"
#include "plugins/XmlDocument.h"
#include "testsupport/Python.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;

namespace {
// Lets a test see that a document was deleted without touching the freed pointer. The tests expect
// it to return to 0, so each one must get rid of the documents it creates.
int s_nXmlDocsAlive = 0;

// Counts up in the constructor and down in the destructor. The destructor overrides a virtual one,
// so the count also falls when the context deletes the object through a base pointer.
class _CCountedXmlDoc : public _CXmlDocument
{
public:
    _CCountedXmlDoc() { ++s_nXmlDocsAlive; }
    ~_CCountedXmlDoc() override { --s_nXmlDocsAlive; }
};

// An archive being written with one entry, through the run-time loaded zip library; null
// when the library is missing.
void* openZipWithEntry(const QString& sPath)
{
    using FnOpen = void* (*)(const char*, int);
    using FnOpenNew = int (*)(void*, const char*, const void*, const void*, unsigned, const void*, unsigned,
                              const char*, int, int);
    using FnWrite = int (*)(void*, const void*, unsigned);
    using FnCloseFile = int (*)(void*);
    // The functions are looked up by their C names at run time. Nothing checks the types at that
    // point, so the aliases above must match the library's own signatures exactly.
    const auto fnOpen = g_xZipDll.resolveAs<FnOpen>("zipOpen");
    const auto fnNew = g_xZipDll.resolveAs<FnOpenNew>("zipOpenNewFileInZip");
    const auto fnWrite = g_xZipDll.resolveAs<FnWrite>("zipWriteInFileInZip");
    const auto fnClose = g_xZipDll.resolveAs<FnCloseFile>("zipCloseFileInZip");
    // All four are required before anything is opened, so a partly resolved library leaves no
    // archive behind.
    if (!fnOpen || !fnNew || !fnWrite || !fnClose)
        return nullptr;
    // The 0 asks for a new archive instead of appending to an existing one. The encoded name is a
    // temporary that lives until the call returns, which is long enough for the pointer.
    void* h = fnOpen(QFile::encodeName(sPath).constData(), 0);
    if (!h)
        return nullptr;
    const char szText[] = "left open by a script";
    fnNew(h, "note.txt", nullptr, nullptr, 0, nullptr, 0, nullptr, 8 /* deflate */, 6);
    // The size leaves out the terminating zero: the array has 22 bytes and 21 are written, so the
    // text read back later has no stray character.
    fnWrite(h, szText, sizeof(szText) - 1);
    // This ends the entry, not the archive. The handle stays open for the caller to schedule.
    fnClose(h);
    return h; // the archive's central directory is written only when it is closed
}
} // namespace

TEST(PluginContext, InstallsOneObjectPerNameGroup)
{
    // Strict equality shows that the names in a group refer to one and the same object, not to
    // equal copies.
    const auto x = _CScriptFixture::evaluate(
        "[plugin === ui && ui === app, platform === backend && backend === sys,"
        " localStorage === config && config === prefs, typeof g_xGlobal.alert, typeof alert,"
        " typeof CByteArray, typeof CLocalFile, typeof CLocalDir, typeof g_xPluginContext,"
        " JSON.stringify(plugin.argument())].join(' ')");
    EXPECT_EQ(x.sResult.toStdString(),
              "true true true function function function function function object {}");
    // A null argument reaches the script as an empty object, just like a run without an argument,
    // while a string below arrives unchanged.
    const auto xNull =
        _CScriptFixture::evaluate("JSON.stringify(plugin.argument())", QJSValue(QJSValue::NullValue));
    EXPECT_EQ(xNull.sResult, "{}");
    const auto xArg = _CScriptFixture::evaluate("plugin.argument()", QJSValue("/the/folder"));
    EXPECT_EQ(xArg.sResult, "/the/folder");

    // An engine that setContext has not prepared has no context, and a null engine is answered
    // with null too.
    QJSEngine e;
    EXPECT_EQ(_CPluginContext::context(&e), nullptr);
    EXPECT_EQ(_CPluginContext::context(nullptr), nullptr);
}

TEST(PluginContext, ListsHoldEachEntryOnce)
{
    QJSEngine e;
    _CPluginContext::setContext(&e, QJSValue(), nullptr);
    _CPluginContext* p = _CPluginContext::context(&e);
    ASSERT_NE(p, nullptr);
    p->scheduleTmpFileToDeleteWhenDone("/nowhere/a");
    p->scheduleTmpFileToDeleteWhenDone("/nowhere/a");
    p->scheduleTmpFileToDeleteWhenDone(QString()); // listed, skipped by cleanUp
    p->scheduleTmpDbToCloseWhenDone(QString());
    p->scheduleTmpDbToCloseWhenDone("/nowhere/db.kvx");
    p->scheduleTmpDbToCloseWhenDone("/nowhere/db.kvx");
    p->scheduleZipFileToCloseWhenDone(nullptr);
    p->scheduleUnzipFileToCloseWhenDone(nullptr);
    p->scheduleSqlDbToRemoveWhenDone(QString());
    // Two entries: "/nowhere/a" once, plus the empty path. The database list refuses the empty
    // path, which is why it holds one.
    EXPECT_EQ(p->tmpFiles().size(), 2);
    EXPECT_EQ(p->tmpDbs().size(), 1);
    // Two files and one database make 3; the null handles and the empty connection name were not
    // listed.
    EXPECT_EQ(p->pendingReleases(), 3);

    // refusals keep the lists as they are, except the database path, which is dropped
    EXPECT_FALSE(p->closeTmpDbImmediately("/other.kvx"));
    EXPECT_FALSE(p->closeTmpDbImmediately("/nowhere/db.kvx")); // listed but not open
    EXPECT_TRUE(p->tmpDbs().isEmpty());
    EXPECT_FALSE(p->deleteXmlDocImmediately(nullptr));
    // The address was never scheduled and points to nothing usable, so the call must be refused
    // from the list before the library could get to see the handle.
    EXPECT_FALSE(p->closeZipFileImmediately(reinterpret_cast<void*>(0x10)));
    EXPECT_FALSE(p->removeSqlDbImmediately("never"));

    // Scheduled twice but listed once. A second entry would keep a dangling pointer after the
    // first deletion, and the last call here would then not answer false.
    auto* pDoc = new _CCountedXmlDoc;
    p->scheduleXmlDocToReleaseWhenDone(pDoc);
    p->scheduleXmlDocToReleaseWhenDone(pDoc);
    EXPECT_TRUE(p->deleteXmlDocImmediately(pDoc));
    EXPECT_EQ(s_nXmlDocsAlive, 0);
    EXPECT_FALSE(p->deleteXmlDocImmediately(pDoc));

    // Succeeds even though no progress bar exists yet. The indicator is created on first request,
    // and later requests return the same one.
    EXPECT_TRUE(p->destroyProgressBar());
    EXPECT_NE(p->progressIndicator(), nullptr);
    EXPECT_EQ(p->progressIndicator(), p->progressIndicator());
    EXPECT_TRUE(p->destroyProgressBar());
    p->cleanUp();
    EXPECT_EQ(p->pendingReleases(), 0);
}

// One scheduled resource of every kind, released by cleanUp; a second cleanUp does nothing.
TEST(PluginContext, CleanUpReleasesWhatTheRunLeftOpen)
{
    ASSERT_TRUE(g_xQsfDll.isLoaded());
    QTemporaryDir xDir;
    const QString sTmp = xDir.filePath("scratch.tmp");
    ASSERT_TRUE(_CScriptFixture::writeFile(sTmp, "x"));

    // a database the script opened and changed, and one the user has in a tab
    const QString sDbScript = xDir.filePath("script.kvx"), sDbTab = xDir.filePath("tab.kvx");
    int nErr = 0;
    auto* pScriptDb = new _CDbItem;
    ASSERT_TRUE(pScriptDb->create(sDbScript, 0, QString(), true, nErr));
    // The commit gives the file a valid stored state. The entry added next is left uncommitted on
    // purpose, so that reopening the file can show whether cleanUp dropped it.
    ASSERT_TRUE(pScriptDb->commitChanges(nErr));
    ASSERT_NE(pScriptDb->getFile("/uncommitted.txt", true), nullptr);
    auto* pTabDb = new _CDbItem;
    ASSERT_TRUE(pTabDb->create(sDbTab, 0, QString(), true, nErr));
    // This flag is the difference between the two databases: both are scheduled, but cleanUp must
    // leave the mounted one open.
    pTabDb->m_bMounted = true;
    g_vDbItems.append(pScriptDb);
    g_vDbItems.append(pTabDb);

    const QString sZip = xDir.filePath("left-open.zip");
    void* hZip = openZipWithEntry(sZip);
    ASSERT_NE(hZip, nullptr) << "the zip library did not load";

    const QString sSqlFile = xDir.filePath("s.sqlite");
    {
        // The connection and the query live in their own block because Qt wants no object using a
        // connection when it is removed by name. The connection itself stays registered as
        // "script-conn".
        QSqlDatabase xDb = QSqlDatabase::addDatabase("QSQLITE", "script-conn");
        xDb.setDatabaseName(sSqlFile);
        ASSERT_TRUE(xDb.open());
        QSqlQuery(xDb).exec("CREATE TABLE t(x)");
    }
    auto* pDoc = new _CCountedXmlDoc;

    QJSEngine e;
    _CPluginContext::setContext(&e, QJSValue(), nullptr);
    _CPluginContext* p = _CPluginContext::context(&e);
    p->progressIndicator();
    p->scheduleTmpFileToDeleteWhenDone(sTmp);
    p->scheduleTmpDbToCloseWhenDone(sDbScript);
    p->scheduleTmpDbToCloseWhenDone(sDbTab);
    p->scheduleXmlDocToReleaseWhenDone(pDoc);
    p->scheduleZipFileToCloseWhenDone(hZip);
    p->scheduleSqlDbToRemoveWhenDone("script-conn");
    // One progress indicator, one file, two databases, one document, one zip archive and one SQL
    // connection make 7.
    EXPECT_EQ(p->pendingReleases(), 7);

    p->cleanUp();
    EXPECT_EQ(p->pendingReleases(), 0);
    EXPECT_FALSE(QFile::exists(sTmp));
    EXPECT_EQ(s_nXmlDocsAlive, 0);
    EXPECT_FALSE(QSqlDatabase::contains("script-conn"));
    EXPECT_EQ(g_vDbItems.indexOf(sDbScript), -1);
    EXPECT_NE(g_vDbItems.indexOf(sDbTab), -1); // the tab keeps it
    {
        // lock released and the change gone: the file opens read-write again, without it
        _CDbItem xAgain;
        ASSERT_TRUE(xAgain.open(sDbScript, false, 0, QString(), nErr)) << nErr;
        EXPECT_FALSE(xAgain.exists("/uncommitted.txt"));
    }
    // A separate reader checks the archive. Python's zipfile needs the central directory, so it
    // can read the entry only if cleanUp really closed the handle. testzip() gives None when no
    // entry is damaged, hence the "None" in front of the text.
    QProcess xPy;
    xPy.start(QString::fromLatin1(tarnel_test::python3Program()),
              {"-c",
               "import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
               "print(z.testzip(), z.read('note.txt').decode())",
               sZip});
    ASSERT_TRUE(xPy.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(xPy.readAllStandardOutput()).trimmed(), "None left open by a script")
        << xPy.readAllStandardError().toStdString();

    p->cleanUp(); // nothing left to do
    EXPECT_EQ(p->pendingReleases(), 0);
    EXPECT_NE(g_vDbItems.indexOf(sDbTab), -1);
    // The test put this database into the global list and cleanUp left it there, so it must be
    // taken out here before later tests look at the list.
    g_vDbItems.remove(pTabDb);
}

TEST(PluginContext, ScriptThatOverwritesTheContext)
{
    QTemporaryDir xDir;
    const QString sBefore = xDir.filePath("before.tmp"), sAfter = xDir.filePath("after.tmp");
    ASSERT_TRUE(_CScriptFixture::writeFile(sBefore, "b"));
    ASSERT_TRUE(_CScriptFixture::writeFile(sAfter, "a"));
    {
        // The first deletion is recorded while the context is in place. After the overwrite the
        // plugin functions find none, so the second file is not scheduled by either call and
        // argument() gives undefined, all without a script error. The result stays in an inner
        // block because the engine has to end before the last checks.
        const auto x = _CScriptFixture::evaluate(
            QStringLiteral("plugin.deferDeleteFile('%1'); g_xPluginContext = 5; _gc();"
                           "plugin.deferDeleteFile('%2'); new CLocalFile('%2').remove('atPluginExit');"
                           "typeof plugin.argument()")
                .arg(sBefore, sAfter));
        EXPECT_EQ(x.sResult, "undefined");
        EXPECT_FALSE(x.bError);
        // the runner finds no context: nothing was released yet
        EXPECT_TRUE(QFile::exists(sBefore));
    }
    // the engine is gone: what was scheduled before the overwrite is released
    EXPECT_FALSE(QFile::exists(sBefore));
    // Both requests for this file came after the overwrite and had no effect.
    EXPECT_TRUE(QFile::exists(sAfter));
}
