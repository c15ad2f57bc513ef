// Text documents, imports and exports of local files, branch copies between databases
// and backups.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "model/StoreDeadline.h"
#include "model/UserAbort.h"
#include "settings/AppSettings.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"

#include "core/QLibraryEx.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

using namespace model_test;

namespace {
const QString kContentsRoot = QStringLiteral("/Viduruvid/data/");

class DbItemContents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadQsf5());
        m_pDb = createDb(qs(m_xDir.file("c.kvx")));
        ASSERT_TRUE(m_pDb);
        ASSERT_NE(m_pDb->getFolder(kContentsRoot + "0/", true), nullptr);
    }
    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace

TEST_F(DbItemContents, Utf8TextRoundTripsWithTheMarkStored)
{
    const QString sText = QStringLiteral("Grüße \u4e16\u754c\nline 2");
    ASSERT_GT(m_pDb->saveUtf8(kContentsRoot + "0/_~_~_notes.txt", sText, false, true), 0);
    QByteArray x;
    ASSERT_GT(m_pDb->catchFileToMem(kContentsRoot + "0/_~_~_notes.txt", x), 0);
    EXPECT_TRUE(x.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(m_pDb->loadText(kContentsRoot + "0/_~_~_notes.txt", QStringLiteral("auto")), sText);
    ASSERT_GE(m_pDb->saveUtf8(kContentsRoot + "0/_~_~_notes.html", QStringLiteral("<p>é</p>"), false, false),
              0);
    EXPECT_EQ(m_pDb->loadText(kContentsRoot + "0/_~_~_notes.html", QStringLiteral("auto")),
              QStringLiteral("<p>é</p>"));
    ASSERT_EQ(m_pDb->saveUtf8(kContentsRoot + "0/empty.txt", QString(), false, false), 0);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    EXPECT_TRUE(m_pDb->loadText(kContentsRoot + "0/empty.txt", QString()).isEmpty());
    EXPECT_TRUE(xLog.contains(QStringLiteral("loadText: skip empty qsf file:")));
    QByteArray y("keep");
    EXPECT_EQ(m_pDb->catchFileToMem(kContentsRoot + "0/empty.txt", y), -1);
    EXPECT_EQ(y, QByteArray("keep"));
    char buf[4];
    EXPECT_EQ(m_pDb->exportFileToMem(kContentsRoot + "0/_~_~_notes.txt", buf, 4), 4);
}

TEST_F(DbItemContents, ImportTrashesTheOldVersionAndKeepsTheComment)
{
    const QString sLocal = qs(m_xDir.file("doc.txt"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sLocal.toStdString(), "v1"));
    ASSERT_EQ(m_pDb->importFile(kContentsRoot + "0/doc.txt", sLocal, false), 2);
    ASSERT_TRUE(m_pDb->setHint(kContentsRoot + "0/doc.txt", QStringLiteral("comment")));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sLocal.toStdString(), "version2"));
    struct utimbuf t
    {
        1500000000, 1500000000
    };
    ASSERT_EQ(::utime(sLocal.toUtf8().constData(), &t), 0);
    ASSERT_EQ(m_pDb->importFile(kContentsRoot + "0/doc.txt", sLocal, true), 8);
    EXPECT_EQ(m_pDb->getHint(kContentsRoot + "0/doc.txt"), QStringLiteral("comment"));
    EXPECT_EQ(m_pDb->getModifyTime(kContentsRoot + "0/doc.txt"), 1500000000);
    QByteArray x;
    ASSERT_EQ(m_pDb->catchFileToMem(kContentsRoot + "0/doc.txt.~.1", x), 2);
    EXPECT_EQ(x, QByteArray("v1"));
}

// What a save of the document in an editor does: the new version takes the name, the old
// one goes into the recycle bin, the comment stays with the document.
TEST_F(DbItemContents, NewVersionOfADocumentTrashesTheOldAndKeepsTheComment)
{
    const QString sDoc = kContentsRoot + "0/_~_~_notes.txt";
    ASSERT_TRUE(m_pDb->storeNewVersion(sDoc, QByteArray("v1")));
    ASSERT_TRUE(m_pDb->setHint(sDoc, QStringLiteral("comment")));
    ASSERT_TRUE(m_pDb->storeNewVersion(sDoc, QByteArray("version2")));
    EXPECT_EQ(m_pDb->getHint(sDoc), QStringLiteral("comment"));
    QByteArray x;
    ASSERT_EQ(m_pDb->catchFileToMem(sDoc, x), 8);
    EXPECT_EQ(x, QByteArray("version2"));
    ASSERT_EQ(m_pDb->catchFileToMem(sDoc + ".~.1", x), 2);
    EXPECT_EQ(x, QByteArray("v1"));
    EXPECT_TRUE(m_pDb->isTrashed(sDoc + ".~.1"));
}

TEST_F(DbItemContents, ExportSetsTheTimeAndNeverTruncatesOnFailure)
{
    ASSERT_GE(m_pDb->saveUtf8(kContentsRoot + "0/a.txt", QStringLiteral("abc"), false, false), 0);
    auto fn = g_xQsfDll.resolveAs<decltype(&set_modify_time)>("set_modify_time");
    ASSERT_TRUE(fn(m_pDb->getEntry(kContentsRoot + "0/a.txt").storageHandle(), 1400000000));
    const QString sOut = qs(m_xDir.file("out.txt"));
    ASSERT_EQ(m_pDb->exportFile(kContentsRoot + "0/a.txt", sOut), 3);
    EXPECT_EQ(tarnel_test::readFileBytes(sOut.toStdString()), "abc");
    EXPECT_EQ(QFileInfo(sOut).lastModified().toSecsSinceEpoch(), 1400000000);
    EXPECT_LT(m_pDb->exportFile(kContentsRoot + "0/missing.txt", sOut), 0);
    EXPECT_EQ(tarnel_test::readFileBytes(sOut.toStdString()), "abc");
    EXPECT_EQ(QDir(qs(m_xDir.path())).entryList(QDir::Files).size(), 2); // c.kvx, out.txt
}

TEST_F(DbItemContents, BackupIsAnOpenableCopyAndNeverTheDatabaseItself)
{
    ASSERT_GE(m_pDb->saveUtf8(kContentsRoot + "0/a.txt", QStringLiteral("abc"), false, false), 0);
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    const QString sBak = qs(m_xDir.file("c.bak"));
    EXPECT_GT(m_pDb->dumpStorage(sBak), 0);
    EXPECT_EQ(m_pDb->dumpStorage(m_pDb->dbFilePath()), -1);
    EXPECT_EQ(m_pDb->dumpStorage(qs(m_xDir.path()) + "/./c.kvx"), -1);
    auto p = openDb(sBak, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->loadText(kContentsRoot + "0/a.txt", QString()), QStringLiteral("abc"));
    // The open backup refuses to be overwritten by its own backup too.
    EXPECT_EQ(p->dumpStorage(sBak), -1);
}

// A backup (and a copy the database goes on in) is open to whom the database file is and to
// no one more: it was the owner's alone whatever the database's mode. A file the copy
// replaces does not lend it its own mode.
TEST_F(DbItemContents, CopiesTakeThePermissionsOfTheDatabaseFile)
{
    const QByteArray xDb = QFile::encodeName(m_pDb->dbFilePath());
    for (mode_t nMode : {0644, 0600, 0640, 0660}) {
        ASSERT_EQ(::chmod(xDb.constData(), nMode), 0);
        const std::string sBak = m_xDir.file("m" + std::to_string(nMode) + ".bak");
        ASSERT_TRUE(tarnel_test::writeFileBytes(sBak, "old"));
        ASSERT_EQ(::chmod(sBak.c_str(), 0666), 0);
        ASSERT_GT(m_pDb->dumpStorage(qs(sBak)), 0);
        struct stat xStat = {};
        ASSERT_EQ(::stat(sBak.c_str(), &xStat), 0);
        EXPECT_EQ(xStat.st_mode & 07777, nMode) << std::oct << nMode;
    }
    ASSERT_EQ(::chmod(xDb.constData(), 0644), 0);
}

TEST_F(DbItemContents, BranchCopyKeepsTitlesIconsAttributesTimesAndOrder)
{
    const QString sSrc = kContentsRoot + "0/";
    ASSERT_TRUE(m_pDb->setHint(sSrc, QStringLiteral("Top")));
    ASSERT_TRUE(m_pDb->setAppDataAt(sSrc, 0, 42));
    ASSERT_GE(m_pDb->saveUtf8(sSrc + "_~_~_notes.html", QStringLiteral("<p>n</p>"), false, true), 0);
    ASSERT_GE(m_pDb->saveUtf8(sSrc + "z.txt", QStringLiteral("z"), false, false), 0);
    ASSERT_GE(m_pDb->saveUtf8(sSrc + "a.txt", QStringLiteral("a"), false, false), 0);
    for (const char* c : {"k1", "k2", "k3"}) {
        ASSERT_NE(m_pDb->getFolder(sSrc + c + "/", true), nullptr);
        ASSERT_TRUE(m_pDb->setHint(sSrc + c + "/", QString::fromLatin1(c).toUpper()));
    }
    auto fnTime = g_xQsfDll.resolveAs<decltype(&set_modify_time)>("set_modify_time");
    auto fnAttr = g_xQsfDll.resolveAs<decltype(&set_attr)>("set_attr");
    ASSERT_TRUE(fnAttr(m_pDb->getEntry(sSrc + "a.txt").storageHandle(), 0x100));
    ASSERT_TRUE(fnTime(m_pDb->getEntry(sSrc + "a.txt").storageHandle(), 1300000000));
    ASSERT_TRUE(fnTime(m_pDb->getEntry(sSrc).storageHandle(), 1200000000));

    auto pDst = createDb(qs(m_xDir.file("d.kvx")));
    ASSERT_TRUE(pDst);
    const QStringList vTempBefore = QDir(g_xOpt.getPathToTempFiles()).entryList(QDir::Files);
    {
        _CProgressIndicator xProgress(QStringLiteral("Copy"), 0);
        _CDbItem::copyQsfBranch(*m_pDb, *pDst, sSrc, kContentsRoot, false, xProgress);
    }
    std::vector<_CQsfEntryEx> vTop;
    pDst->listFolders(kContentsRoot, vTop, false);
    ASSERT_EQ(vTop.size(), 1u);
    const QString sCopy = kContentsRoot + vTop[0].sName + "/";
    EXPECT_EQ(pDst->getHint(sCopy), QStringLiteral("Top"));
    EXPECT_EQ(pDst->getAppDataAt(sCopy, 0, -1), 42);
    EXPECT_EQ(pDst->getModifyTime(sCopy), 1200000000);
    EXPECT_GE(pDst->idOfQsfPathReadonly(sCopy), 0);
    std::vector<_CQsfEntryEx> vFiles, vKids;
    pDst->listFiles(sCopy, vFiles, false);
    ASSERT_EQ(vFiles.size(), 3u);
    EXPECT_EQ(vFiles[1].sName, QStringLiteral("z.txt"));
    EXPECT_EQ(vFiles[2].nAttr & 0x100, 0x100u);
    EXPECT_EQ(pDst->getModifyTime(sCopy + "a.txt"), 1300000000);
    pDst->listFolders(sCopy, vKids, false);
    ASSERT_EQ(vKids.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pDst->getHint(sCopy + vKids[size_t(i)].sName + "/"), QStringLiteral("K%1").arg(i + 1));
    EXPECT_EQ(QDir(g_xOpt.getPathToTempFiles()).entryList(QDir::Files), vTempBefore);

    // Esc during a copy: the abort text reaches the caller and no temporary file remains.
    QString sCaught;
    try {
        _CProgressIndicator xProgress(QStringLiteral("Copy"), 0);
        _CProgressHook::_CScope xEsc(3, true);
        _CDbItem::copyQsfBranch(*m_pDb, *pDst, sSrc, kContentsRoot, false, xProgress);
    } catch (const _CUserAbort& x) {
        sCaught = QString::fromLatin1(x.what());
    }
    EXPECT_EQ(sCaught, QStringLiteral("User abort by Esc."));
    EXPECT_EQ(QDir(g_xOpt.getPathToTempFiles()).entryList(QDir::Files), vTempBefore);
}

// A write that fails (a full disk: a file-size limit at the database's size here) changes
// nothing: the old entry keeps its name and its contents, nothing goes into the recycle
// bin, no half-made entry stays, and the error reaches the caller. The ways that replace a
// stored file: note text, attachment import (into an existing and a new name), shortcuts.
TEST_F(DbItemContents, FailedWriteChangesNothing)
{
    const QString sLocal = qs(m_xDir.file("big.bin"));
    QByteArray xBig(300000, '\0');
    for (int i = 0; i < xBig.size(); ++i)
        xBig[i] = char((unsigned(i) * 7919u) >> 3);
    ASSERT_TRUE(tarnel_test::writeFileBytes(sLocal.toStdString(), xBig.toStdString()));
    const QString sBigText = QString::fromLatin1(xBig.toBase64());
    struct Case
    {
        const char* pszWhat;
        QString sPath;
        bool bExists;
        std::function<qint64(_CDbItem&, const QString&)> fnWrite;
    };
    const Case vCases[] = {
        {"note text", kContentsRoot + "0/_~_~_notes.txt", true,
         [&](_CDbItem& x, const QString& s) { return x.saveUtf8(s, sBigText, true, true); }},
        {"attachment replaced", kContentsRoot + "0/doc.bin", true,
         [&](_CDbItem& x, const QString& s) { return x.importFile(s, sLocal, true); }},
        {"attachment overwritten", kContentsRoot + "0/doc.bin", true,
         [&](_CDbItem& x, const QString& s) { return x.importFile(s, sLocal, false); }},
        {"new attachment", kContentsRoot + "0/new.bin", false,
         [&](_CDbItem& x, const QString& s) { return x.importFile(s, sLocal, true); }},
        {"document saved", kContentsRoot + "0/_~_~_notes.txt", true,
         [&](_CDbItem& x, const QString& s) { return x.storeNewVersion(s, sBigText.toUtf8()) ? 0 : -1; }},
        {"new document", kContentsRoot + "0/_~_~_notes.html", false,
         [&](_CDbItem& x, const QString& s) { return x.storeNewVersion(s, sBigText.toUtf8()) ? 0 : -1; }},
        {"shortcut", kContentsRoot + "0/link.url", true,
         [&](_CDbItem& x, const QString& s) {
             return qint64(x.createShortcut(s, QStringLiteral("https://example.org/") + sBigText));
         }},
    };
    ASSERT_GE(m_pDb->saveUtf8(kContentsRoot + "0/_~_~_notes.txt", QStringLiteral("old note"), false, true),
              0);
    ASSERT_GE(m_pDb->saveUtf8(kContentsRoot + "0/doc.bin", QStringLiteral("old attachment"), false, false),
              0);
    ASSERT_GT(m_pDb->createShortcut(kContentsRoot + "0/link.url", QStringLiteral("https://old.example.org/")),
              0);
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    auto filesOf = [&] {
        std::vector<_CQsfEntryEx> v;
        m_pDb->listFiles(kContentsRoot + "0/", v, true);
        QStringList vNames;
        for (const _CQsfEntryEx& x : v)
            vNames << x.sName;
        vNames.sort();
        return vNames;
    };
    auto bytesOf = [&](const QString& s) {
        QByteArray x;
        return m_pDb->catchFileToMem(s, x) < 0 ? QByteArray("<none>") : x;
    };
    struct rlimit xOld = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &xOld), 0);
    auto* fnOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : vCases) {
        const QStringList vBefore = filesOf();
        const QByteArray xBefore = bytesOf(c.sPath);
        struct rlimit xLow = xOld;
        xLow.rlim_cur = rlim_t(QFileInfo(m_pDb->dbFilePath()).size());
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &xLow), 0);
        const qint64 n = c.fnWrite(*m_pDb, c.sPath);
        ::setrlimit(RLIMIT_FSIZE, &xOld);
        EXPECT_LT(n, 0) << c.pszWhat << ": a write that failed reported success";
        EXPECT_EQ(filesOf(), vBefore) << c.pszWhat;
        EXPECT_EQ(m_pDb->isFile(c.sPath), c.bExists) << c.pszWhat;
        EXPECT_EQ(bytesOf(c.sPath), xBefore) << c.pszWhat;
        // Counted, so that a later save can tell the caller; a commit starts the count anew.
        EXPECT_EQ(m_pDb->failedWritesSinceCommit(), 1) << c.pszWhat;
        nErr = 0;
        EXPECT_TRUE(m_pDb->commitChanges(nErr)) << c.pszWhat << " " << nErr;
        EXPECT_EQ(m_pDb->failedWritesSinceCommit(), 0) << c.pszWhat;
    }
    ::setrlimit(RLIMIT_FSIZE, &xOld);
    std::signal(SIGXFSZ, fnOldHandler);
    // And the same writes with room on the disk replace the old versions as before.
    ASSERT_GT(vCases[0].fnWrite(*m_pDb, vCases[0].sPath), 0);
    EXPECT_EQ(m_pDb->loadText(vCases[0].sPath, QString()), sBigText);
    EXPECT_EQ(m_pDb->loadText(kContentsRoot + "0/_~_~_notes.txt.~.1", QString()), QStringLiteral("old note"));
    ASSERT_GT(vCases[1].fnWrite(*m_pDb, vCases[1].sPath), 0);
    EXPECT_EQ(bytesOf(kContentsRoot + "0/doc.bin"), xBig);
    EXPECT_EQ(bytesOf(kContentsRoot + "0/doc.bin.~.1"), QByteArray("old attachment"));
}

namespace {
// A source of 5 MiB read in chunks; at its third chunk the program starts ending and gives
// stores nMs more (-1: it never ends).
struct _CEndingSource
{
    QByteArray xData;
    int nEndAfterMs = -1;
    qint64 nPos = 0;
    int nReads = 0;

    static int read(void* pBuf, int nLen, void* pUser)
    {
        auto* p = static_cast<_CEndingSource*>(pUser);
        if (++p->nReads == 3 && p->nEndAfterMs >= 0)
            _CStoreDeadline::endWithin(p->nEndAfterMs);
        const int n = int(qMin<qint64>(nLen, p->xData.size() - p->nPos));
        std::memcpy(pBuf, p->xData.constData() + p->nPos, size_t(n));
        p->nPos += n;
        return n;
    }
};

// Lets stores run to their end again whatever the test did.
struct _CLiftDeadline
{
    ~_CLiftDeadline() { _CStoreDeadline::lift(); }
};
} // namespace

// The program starts ending while a large attachment is being stored: given time enough,
// the store ends as ever; given none, it is abandoned between two chunks and the entry is
// as it was (no new entry, the old contents of one overwritten or replaced, nothing in the
// recycle bin). Stores begun once the time is up fail at once, until the deadline is lifted
// for the closing saves. What is committed then reopens whole.
TEST_F(DbItemContents, AStoreTheProgramEndsDuringEndsInTimeOrLeavesTheEntryAsItWas)
{
    _CLiftDeadline xLift;
    auto fnCustom = g_xQsfDll.resolveAs<decltype(&create_stream_custom)>("create_stream_custom");
    auto fnDestroy = g_xQsfDll.resolveAs<decltype(&destroy_stream)>("destroy_stream");
    ASSERT_TRUE(fnCustom && fnDestroy);
    QByteArray xBig(5 * 1024 * 1024, '\0');
    for (int i = 0; i < xBig.size(); ++i)
        xBig[i] = char((unsigned(i) * 2654435761u) >> 24);
    const QString sItem = kContentsRoot + "0/";
    ASSERT_GE(m_pDb->saveUtf8(sItem + "over.bin", QStringLiteral("old over"), false, false), 0);
    ASSERT_GE(m_pDb->saveUtf8(sItem + "repl.bin", QStringLiteral("old repl"), false, false), 0);
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    auto fnBytes = [&](const QString& s) {
        QByteArray x;
        return m_pDb->catchFileToMem(s, x) < 0 ? QByteArray("<none>") : x;
    };
    auto fnNames = [&] {
        std::vector<_CQsfEntryEx> v;
        m_pDb->listFiles(sItem, v, true);
        QStringList vNames;
        for (const _CQsfEntryEx& x : v)
            vNames << x.sName;
        vNames.sort();
        return vNames;
    };
    struct _CCase
    {
        const char* pszWhat;
        const char* pszName;
        bool bTrashOld;
        int nEndAfterMs;
        QByteArray xAfter; // empty: the new contents
    };
    const _CCase vCases[] = {
        {"time enough", "fits.bin", false, 60000, QByteArray()},
        {"no time: new attachment", "new.bin", false, 0, QByteArray("<none>")},
        {"no time: overwritten", "over.bin", false, 0, QByteArray("old over")},
        {"no time: replaced", "repl.bin", true, 0, QByteArray("old repl")},
    };
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszWhat);
        _CStoreDeadline::lift();
        const QStringList vBefore = fnNames();
        _CEndingSource xSource{xBig, c.nEndAfterMs};
        qsf5_stream* pStream =
            fnCustom(&_CEndingSource::read, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &xSource);
        ASSERT_TRUE(pStream);
        tarnel_test::LogCapture xLog;
        const QString sPath = sItem + QLatin1String(c.pszName);
        const qint64 n = m_pDb->importFileFromStrm(sPath, pStream, -1, c.bTrashOld);
        fnDestroy(pStream);
        EXPECT_TRUE(_CStoreDeadline::isSet());
        if (c.xAfter.isEmpty()) {
            EXPECT_EQ(n, xBig.size());
            EXPECT_EQ(fnBytes(sPath), xBig);
            EXPECT_EQ(xLog.countStarting(QStringLiteral("Store abandoned")), 0);
        } else {
            EXPECT_LT(n, 0);
            EXPECT_EQ(fnBytes(sPath), c.xAfter);
            EXPECT_EQ(fnNames(), vBefore);
            EXPECT_LE(xSource.nReads, 4); // the chunk after the one that learnt of the end
            EXPECT_EQ(xLog.countStarting(QStringLiteral("Store abandoned, the program is ending: ") + sPath),
                      1);
        }
    }
    // The time is up: a note, stored from memory, fails too; lifted, it is stored.
    const QString sNote = sItem + "_~_~_notes.txt";
    EXPECT_LT(m_pDb->saveUtf8(sNote, QStringLiteral("typed"), false, true), 0);
    EXPECT_FALSE(m_pDb->isFile(sNote));
    _CStoreDeadline::lift();
    EXPECT_GT(m_pDb->saveUtf8(sNote, QStringLiteral("typed"), false, true), 0);
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    ASSERT_TRUE(m_pDb->close());

    m_pDb = openDb(qs(m_xDir.file("c.kvx")), true);
    ASSERT_TRUE(m_pDb);
    EXPECT_TRUE(m_pDb->readsAfterOpen().checkAllFolderTables());
    EXPECT_TRUE(m_pDb->damagedFolder().isEmpty());
    EXPECT_EQ(fnNames(), (QStringList{"_~_~_notes.txt", "fits.bin", "over.bin", "repl.bin"}));
    EXPECT_EQ(fnBytes(sItem + "fits.bin"), xBig);
    EXPECT_EQ(fnBytes(sItem + "over.bin"), QByteArray("old over"));
    EXPECT_EQ(fnBytes(sItem + "repl.bin"), QByteArray("old repl"));
    EXPECT_EQ(m_pDb->loadText(sNote, QString()), QStringLiteral("typed"));
    EXPECT_TRUE(m_pDb->damagedEntries().isEmpty());
}
