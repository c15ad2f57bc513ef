// The built program ended from outside as a logout, a closed terminal or kill ends it: an
// edit typed into the note is saved and committed without a question, the old version of
// the note goes to the recycle bin; also with the save question open, while a plug-in
// runs an endless loop, and within a few seconds while a plug-in stores a large file.
#include "app/tests/ProgramNote.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"

#include "model/DbItem.h"
#include "model/QsfEntryEx.h"
#include "testsupport/BuildPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <vector>

using app_test::_CProgramRun;
using app_test::_CRunFiles;
using app_test::kNote;
using app_test::prepareRun;
using app_test::R;
using app_test::readBack;
using app_test::tmpRoot;
using app_test::typeIntoTheNoteThenTab;

TEST(ProgramEnding, ASignalSavesTheTypedEditWithoutAQuestion)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    struct Case
    {
        const char* pszName;
        // The Tab key in the HTML editor runs this plug-in: its log line shows that every key
        // typed before it has been taken.
        const char* pszTabPlugin;
        bool bAskToQuit; // Ctrl+Q first: the signal comes while the save question is open
        bool bLoops;     // the plug-in never returns by itself: it is interrupted
    };
    const Case vCases[] = {
        {"kill", "logi('typed:done');", false, false},
        {"save question open", "logi('typed:done');", true, false},
        {"plug-in in an endless loop", "logi('typed:done'); for (;;) {}", false, true},
    };
    int n = 0;
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const _CRunFiles xFiles = prepareRun(QStringLiteral("end%1").arg(n++), QLatin1String(c.pszTabPlugin));
        ASSERT_FALSE(xFiles.sDb.isEmpty());
        const QString& sDb = xFiles.sDb;
        const QString& sLog = xFiles.sLog;

        _CProgramRun xRun(xFiles.sHome, tmpRoot(), true);
        ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
        ASSERT_TRUE(typeIntoTheNoteThenTab(xRun, sLog, QStringLiteral("zqxTYPEDzqx")))
            << xRun.output().toStdString();
        ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("typed:done")))
            << _CProgramRun::readText(sLog).right(3000).toStdString();
        if (c.bAskToQuit) {
            ASSERT_TRUE(xRun.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
            ASSERT_TRUE(
                xRun.waitForText(sLog, QStringLiteral("Prompt/Confirm: The following database(s) have "
                                                      "been modified")))
                << xRun.output().toStdString();
        }
        EXPECT_EQ(xRun.terminate(), 0) << xRun.output().toStdString();

        const QString sText = _CProgramRun::readText(sLog);
        EXPECT_TRUE(sText.contains(QStringLiteral("Saved on ending: %1 [OK]").arg(sDb)));
        EXPECT_TRUE(sText.contains(QLatin1String("exits with result: 0")));
        EXPECT_EQ(sText.contains(QLatin1String("Plugin script interrupted.")), c.bLoops);
        QString sNote;
        QStringList vTrashed;
        readBack(sDb, sNote, vTrashed);
        EXPECT_TRUE(sNote.contains(QLatin1String("zqxTYPEDzqx"))) << sNote.toStdString();
        ASSERT_EQ(vTrashed.size(), 1);
        EXPECT_TRUE(vTrashed[0].contains(QLatin1String("first line")));
        EXPECT_FALSE(vTrashed[0].contains(QLatin1String("zqxTYPEDzqx")));
    }
}

namespace {
// How far the process has read the file (the offset of its descriptor on it); -1 when it
// has the file open nowhere.
qint64 readOffsetOf(qint64 nPid, const QString& sFile)
{
    const QString sFds = QStringLiteral("/proc/%1/fd").arg(nPid);
    const QString sTarget = QFileInfo(sFile).canonicalFilePath();
    for (const QString& sFd : QDir(sFds).entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(sFds + QLatin1Char('/') + sFd).symLinkTarget() != sTarget)
            continue;
        const QString sInfo = _CProgramRun::readText(QStringLiteral("/proc/%1/fdinfo/%2").arg(nPid).arg(sFd));
        for (const QString& s : sInfo.split(QLatin1Char('\n'))) {
            if (s.startsWith(QLatin1String("pos:")))
                return s.mid(4).trimmed().toLongLong();
        }
    }
    return -1;
}
} // namespace

// A plug-in stores a large attachment from a slow medium and commits; the session ends the
// program while the store is under way (it would take some 10 s more). The program is gone
// within 5 s of the signal with its commits whole: the store is abandoned and the
// attachment left out, the word typed before it is saved and committed, and the database
// opens sound.
TEST(ProgramEnding, ASignalDuringALargeStoreEndsWithinASessionsGrace)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    const QString sBig = tmpRoot() + QStringLiteral("/endstore-big.bin");
    {
        QFile f(sBig); // 40 MiB that take no room: the medium is slow, not the bytes many
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(40 * 1024 * 1024));
    }
    const _CRunFiles xFiles =
        prepareRun(QStringLiteral("endstore"),
                   QStringLiteral("var db = new CDbItem(-1);\n"
                                  "logi('store:start');\n"
                                  "var n = db.createFile('/Viduruvid/data/plan/big.bin', '%1', false);\n"
                                  "logi('store:end ' + n);\n"
                                  "plugin.commitChanges(-1);\n"
                                  "logi('store:committed');")
                       .arg(sBig));
    ASSERT_FALSE(xFiles.sDb.isEmpty());
    const QString& sDb = xFiles.sDb;
    const QString& sLog = xFiles.sLog;

    _CProgramRun xRun(xFiles.sHome, tmpRoot(), true);
    xRun.addEnv(QStringLiteral("LD_PRELOAD=") + tarnel_test::qBuildPath("APP_TEST_SLOW_READ_LIB"));
    xRun.addEnv(QStringLiteral("TARNEL_SLOW_READ_FILE=") + sBig);
    xRun.addEnv(QStringLiteral("TARNEL_SLOW_READ_BPS=%1").arg(4 * 1024 * 1024));
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
    ASSERT_TRUE(typeIntoTheNoteThenTab(xRun, sLog, QStringLiteral("zqxTYPEDzqx")))
        << xRun.output().toStdString();
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("store:start")))
        << _CProgramRun::readText(sLog).right(3000).toStdString();
    // Under way: the first mebibyte of the attachment has been read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return readOffsetOf(xRun.pid(), sBig) >= 1024 * 1024 || !xRun.isAlive(); }, 30000));
    ASSERT_TRUE(xRun.isAlive());

    QElapsedTimer xEnd;
    xEnd.start();
    xRun.sendSignal(SIGTERM);
    const bool bGone = xRun.waitUntilGone(30000);
    const qint64 nEndMs = xEnd.elapsed();
    EXPECT_TRUE(bGone);
    EXPECT_LT(nEndMs, 5000) << "ms from the signal to the end";
    EXPECT_EQ(xRun.waitForExit(30000), 0) << xRun.output().toStdString();

    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_TRUE(sText.contains(
        QStringLiteral("Store abandoned, the program is ending: /Viduruvid/data/plan/big.bin")))
        << sText.right(3000).toStdString();
    EXPECT_TRUE(sText.contains(QLatin1String("store:end -1")));
    EXPECT_TRUE(sText.contains(QLatin1String("exits with result: 0")));
    QString sNote;
    QStringList vTrashed;
    readBack(sDb, sNote, vTrashed);
    EXPECT_TRUE(sNote.contains(QLatin1String("zqxTYPEDzqx"))) << sNote.toStdString();
    _CDbItem x;
    int nErr = 0;
    ASSERT_TRUE(x.open(sDb, true, 0, QString(), nErr)) << nErr;
    EXPECT_TRUE(x.readsAfterOpen().checkAllFolderTables());
    EXPECT_TRUE(x.damagedFolder().isEmpty());
    EXPECT_FALSE(x.exists(R + QStringLiteral("plan/big.bin")));
    EXPECT_TRUE(x.isFile(kNote));
    EXPECT_TRUE(x.damagedEntries().isEmpty());
    (void)x.close();
    QFile::remove(sBig);
}
