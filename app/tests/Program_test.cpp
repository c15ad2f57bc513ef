// The built program as users run it: a fresh home, the first-use question, the sample
// copy on the command line, the end by SIGTERM, and the start-up switches.
#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"
#include "testsupport/BuildPaths.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

using app_test::_CProgramRun;

namespace {
using app_test::tmpRoot;

QString settingsFile(const QString& sHome)
{
    return sHome + QStringLiteral("/.kvx8edit8.ini");
}

// The lines of a library that carry an absolute path and no failure.
void expectLibraryLine(const QString& sLog, const char* pszLabel)
{
    const QRegularExpression re(
        QStringLiteral("\\s%1 \"?(/[^\\s\"]+)").arg(QRegularExpression::escape(QLatin1String(pszLabel))));
    EXPECT_TRUE(re.match(sLog).hasMatch()) << pszLabel;
}
} // namespace

TEST(Program, FirstRunThenSampleCopyUnderXvfb)
{
    const QString sHome = tmpRoot() + QStringLiteral("/home1");
    const QString sLog1 = tmpRoot() + QStringLiteral("/run1.log");
    {
        _CProgramRun xRun(sHome, tmpRoot(), true);
        xRun.addEnv(QStringLiteral("TARNEL_PLANTED_SECRET=never-in-the-log"));
        ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog1}));
        ASSERT_TRUE(xRun.waitForText(sLog1, QStringLiteral("Prompt/Confirm:")))
            << xRun.output().toStdString();
        EXPECT_EQ(xRun.terminate(), 0) << xRun.output().toStdString();
    }
    const QString sText1 = _CProgramRun::readText(sLog1);
    QFile f(sLog1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xHead = f.read(80);
    EXPECT_TRUE(xHead.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(xHead.contains("Runtime events log file created."));
    for (const char* psz : {"qsf5:", "idx:", "zip:", "gmp:"})
        expectLibraryLine(sText1, psz);
    EXPECT_FALSE(sText1.contains(QLatin1String("[FAILED]")));
    // The environment block names the planted variable on a line of its own, without its value.
    const int nEnv = sText1.indexOf(QRegularExpression(QStringLiteral("Env: \\d+\\n")));
    EXPECT_GE(nEnv, 0);
    EXPECT_GT(sText1.indexOf(QRegularExpression(QStringLiteral("\\n\\S*\\s+TARNEL_PLANTED_SECRET\\r?\\n"))),
              nEnv);
    EXPECT_FALSE(sText1.contains(QLatin1String("never-in-the-log")));
    EXPECT_TRUE(sText1.contains(QLatin1String("exits with result: 0")));
    ASSERT_TRUE(QFileInfo(settingsFile(sHome)).isFile());

    // Run 2: the user asked for one recent database to come back; a copy of the sample on
    // the command line opens instead, stays up and closes on SIGTERM.
    QString sIni = _CProgramRun::readText(settingsFile(sHome));
    sIni.replace(QStringLiteral("MRU.DBs.AutoLoad.MaxNum=0"), QStringLiteral("MRU.DBs.AutoLoad.MaxNum=1"));
    {
        QFile w(settingsFile(sHome));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(sIni.toUtf8());
    }
    const QString sCopy = tmpRoot() + QStringLiteral("/copy.kvx");
    ASSERT_TRUE(QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), sCopy));
    const QString sLog2 = tmpRoot() + QStringLiteral("/run2.log");
    {
        _CProgramRun xRun(sHome, tmpRoot(), true);
        ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog2, sCopy}));
        ASSERT_TRUE(xRun.waitForText(sLog2, QStringLiteral("OpenDB:"))) << xRun.output().toStdString();
        // Still alive once the first item's note has been shown in the editor.
        EXPECT_TRUE(xRun.waitForText(sLog2, QStringLiteral("htmlEdit::initCompleted:"), 60000))
            << xRun.output().toStdString();
        EXPECT_TRUE(xRun.isAlive());
        EXPECT_EQ(xRun.terminate(), 0) << xRun.output().toStdString();
    }
    const QString sText2 = _CProgramRun::readText(sLog2);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("OpenDB: \\S*copy.kvx\\S* \\[OK\\]")).match(sText2).hasMatch());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("CloseDB: \\S*copy.kvx\\S* \\[OK\\]")).match(sText2).hasMatch());
    EXPECT_FALSE(sText2.contains(QLatin1String("[FAILED]")));
    const QString sIni2 = _CProgramRun::readText(settingsFile(sHome));
    EXPECT_TRUE(sIni2.contains(QLatin1String("MRU.DBs.AutoLoad.MaxNum=1")));
    const auto m =
        QRegularExpression(QStringLiteral("MRU\\.DBs\\.Item\\[0\\]\\.DbFilePath=(.*)\\n")).match(sIni2);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1), sCopy);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("MRU\\.DBs\\.Item\\[0\\]\\.LastQsfPath=/Viduruvid/data/.+"))
                    .match(sIni2)
                    .hasMatch());
}

// With the program's defaults the first window does not bring in the X display's GL
// integration (and the GL drivers behind it); clearing the raster switch brings it back.
TEST(Program, NoGlStackWithTheFirstWindowUnderXvfb)
{
    const QString sHome = tmpRoot() + QStringLiteral("/glhome");
    QDir().mkpath(sHome);
    {
        QFile w(settingsFile(sHome));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("Stats.LaunchCount=1\nMRU.DBs.AutoLoad.MaxNum=0\n");
    }
    auto fnGlMapped = [&](const QStringList& vSwitches, bool* pbMapped) {
        const QString sCopy = tmpRoot() + QStringLiteral("/gl.kvx");
        QFile::remove(sCopy);
        ASSERT_TRUE(
            QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), sCopy));
        _CProgramRun xRun(sHome, tmpRoot(), true);
        ASSERT_TRUE(xRun.start(vSwitches + QStringList{sCopy}));
        ASSERT_TRUE(xRun.waitForOutput(QStringLiteral("htmlEdit::initCompleted:"), 60000))
            << xRun.output().toStdString();
        const QString sMaps = _CProgramRun::readText(QStringLiteral("/proc/%1/maps").arg(xRun.pid()));
        ASSERT_FALSE(sMaps.isEmpty());
        *pbMapped = sMaps.contains(QLatin1String("xcbglintegrations"));
        EXPECT_EQ(xRun.terminate(), 0);
    };
    bool bControl = false, bDefault = true;
    fnGlMapped({QStringLiteral("--ForceRasterWidgets--")}, &bControl);
    if (!bControl)
        GTEST_SKIP() << "this display brings in no GL integration at all";
    fnGlMapped({}, &bDefault);
    EXPECT_FALSE(bDefault);
}

// The switches read before the application exists, each in a child process that is ended
// once the first-use question shows.
TEST(Program, StartUpSwitches)
{
    struct Case
    {
        const char* pszName;
        QStringList vArgs;
        QString sExpectFile; // relative to the work folder, or "~/" for the home folder
        QString sAbsentFile;
        QString sLogLine;
    };
    const QString sToday = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QVector<Case> vCases = {
        {"first log switch wins", {"--logfile=a.log", "--logfile=b.log"}, "a.log", "b.log", QString()},
        {"extra equals dropped", {"--LOGFILE==x.log"}, "x.log", QString(), QString()},
        {"equals alone: default name", {"--logfile="}, "~/kvx8edit_" + sToday + ".log", QString(), QString()},
        {"no name: default name", {"-logging"}, "~/kvx8edit_" + sToday + ".log", QString(), QString()},
        {"attribute set",
         {"--logfile=attr.log", "--UseOpenGLES"},
         "attr.log",
         QString(),
         "chgAppAttr: UseOpenGLES=true"},
        {"attribute cleared",
         {"--logfile=attr2.log", "--useopengles--"},
         "attr2.log",
         QString(),
         "chgAppAttr: useopengles=false"},
    };
    int n = 0;
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const QString sWork = tmpRoot() + QStringLiteral("/sw%1").arg(n);
        const QString sHome = tmpRoot() + QStringLiteral("/swhome%1").arg(n++);
        const QString sExpect = c.sExpectFile.startsWith(QLatin1String("~/"))
                                    ? sHome + c.sExpectFile.mid(1)
                                    : sWork + QLatin1Char('/') + c.sExpectFile;
        _CProgramRun xRun(sHome, sWork, false);
        ASSERT_TRUE(xRun.start(c.vArgs));
        ASSERT_TRUE(xRun.waitForText(sExpect, QStringLiteral("Prompt/Confirm:")));
        EXPECT_EQ(xRun.terminate(), 0);
        if (!c.sAbsentFile.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(sWork + QLatin1Char('/') + c.sAbsentFile));
        if (!c.sLogLine.isEmpty())
            EXPECT_TRUE(_CProgramRun::readText(sExpect).contains(c.sLogLine));
    }

    // A name with "?" is no log-file switch: nothing is written anywhere but stderr.
    {
        const QString sWork = tmpRoot() + QStringLiteral("/swq");
        _CProgramRun xRun(tmpRoot() + QStringLiteral("/swqhome"), sWork, false);
        ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=a?b")}));
        ASSERT_TRUE(xRun.waitForOutput(QStringLiteral("Prompt/Confirm:")));
        EXPECT_EQ(xRun.terminate(), 0);
        EXPECT_TRUE(QDir(sWork).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(xRun.output().contains(QLatin1String("argv[1]: --logfile=a?b")));
    }
    // The last settings-file switch wins: portable, then per-user, keeps the file in the home.
    {
        const QString sHome = tmpRoot() + QStringLiteral("/swini");
        const QString sLog = tmpRoot() + QStringLiteral("/swini.log");
        _CProgramRun xRun(sHome, tmpRoot(), false);
        ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, QStringLiteral("--portable"),
                                QStringLiteral("--userIni")}));
        ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("Prompt/Confirm:")));
        EXPECT_EQ(xRun.terminate(), 0);
        EXPECT_TRUE(QFileInfo(settingsFile(sHome)).isFile());
    }
}

// On a later launch the database arguments open in order; the read-only switch holds for
// the ones after it.
TEST(Program, CommandLineDatabasesAndReadonlySwitch)
{
    const QString sHome = tmpRoot() + QStringLiteral("/clhome");
    QDir().mkpath(sHome);
    {
        QFile w(settingsFile(sHome));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("Stats.LaunchCount=1\n");
    }
    const QString sA = tmpRoot() + QStringLiteral("/cla.kvx"), sB = tmpRoot() + QStringLiteral("/clb.kvx");
    ASSERT_TRUE(QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), sA));
    ASSERT_TRUE(QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), sB));
    const QString sLog = tmpRoot() + QStringLiteral("/cl.log");
    _CProgramRun xRun(sHome, tmpRoot(), false);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sA, QStringLiteral("-RO"), sB}));
    const QString sOpenB = QStringLiteral("OpenDB: \"%1\" [OK] [RO]").arg(sB);
    ASSERT_TRUE(xRun.waitForText(sLog, sOpenB));
    EXPECT_EQ(xRun.terminate(), 0);
    const QString sText = _CProgramRun::readText(sLog);
    const int nA = sText.indexOf(QStringLiteral("OpenDB: \"%1\" [OK] [R/W]").arg(sA));
    EXPECT_GE(nA, 0);
    EXPECT_GT(sText.indexOf(sOpenB), nA);
}

// A second signal while the first one is being handled ends the program at once.
TEST(Program, ASecondSignalEndsAtOnce)
{
    const QString sHome = tmpRoot() + QStringLiteral("/sig2home");
    const QString sLog = tmpRoot() + QStringLiteral("/sig2.log");
    _CProgramRun xRun(sHome, tmpRoot(), false);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("Prompt/Confirm:")));
    xRun.sendSignal(SIGTERM);
    xRun.sendSignal(SIGINT);
    // Whichever of the two is taken first, the other one kills the program; the shell that
    // started it reports that as 128 + the signal.
    const int nExit = xRun.waitForExit();
    EXPECT_TRUE(nExit == 128 + SIGINT || nExit == 128 + SIGTERM) << nExit << xRun.output().toStdString();
    EXPECT_FALSE(_CProgramRun::readText(sLog).contains(QLatin1String("exits with result:")));
}
