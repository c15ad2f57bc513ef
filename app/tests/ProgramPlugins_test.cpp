// The built program with plug-ins: the browser's capture host drops pages into the
// capture folder and the program runs the capture plug-in once per drop; a plug-in's
// exit(3) ends the program with status 3 through its close handling.
#include "app/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdint>
#include <cstring>

using app_test::_CProgramRun;

namespace
{
QString tmpRoot()
{
    return QDir::tempPath();
}

bool writeText(const QString& sPath, const QString& sText)
{
    QFile f(sPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(sText.toUtf8()) >= 0;
}

// A home that is not the first launch, with its plug-ins in sPluginDir.
QString prepareHome(const QString& sName, const QString& sPluginDir)
{
    const QString sHome = tmpRoot() + QLatin1Char('/') + sName;
    QDir().mkpath(sHome);
    writeText(sHome + QStringLiteral("/.kvx8edit8.ini"),
              QStringLiteral("Stats.LaunchCount=1\nApp.Path.PluginFiles=%1\n").arg(sPluginDir));
    return sHome;
}

QString pluginFolder(const QString& sName, const QString& sCaptureCode)
{
    const QString sDir = tmpRoot() + QLatin1Char('/') + sName;
    QDir().mkpath(sDir);
    writeText(sDir + QStringLiteral("/capture.js"),
              QStringLiteral("//sValidation=kvxjs\n//sID=p.CaptureWebpages\n//sCaption=Capture\n") + sCaptureCode);
    return sDir;
}

// One run of the real capture host with that home: a message on its standard input.
bool dropCapture(const QString& sHome, const QByteArray& xJson)
{
    QProcess xHost;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("HOME"), sHome);
    xHost.setProcessEnvironment(xEnv);
    xHost.start(QStringLiteral(TARNEL_RUNTIME_DIR "/clipnest-host"), QStringList());
    if (!xHost.waitForStarted(10000))
        return false;
    const std::int32_t n = static_cast<std::int32_t>(xJson.size());
    char vLen[4];
    std::memcpy(vLen, &n, 4);
    xHost.write(vLen, 4);
    xHost.write(xJson);
    xHost.closeWriteChannel();
    return xHost.waitForFinished(20000) && xHost.exitCode() == 0;
}

QString sampleCopy(const QString& sName)
{
    const QString s = tmpRoot() + QLatin1Char('/') + sName;
    QFile::remove(s);
    QFile::copy(QStringLiteral(TARNEL_RUNTIME_DIR "/samples/sample0.kvx"), s);
    QFile(s).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return s;
}
} // namespace

TEST(ProgramPlugins, EachCaptureDropRunsTheCapturePluginOnce)
{
    const QString sPlugins = pluginFolder(QStringLiteral("capplugins"), QStringLiteral("logi('capture:' + plugin.argument());\n"));
    const QString sHome = prepareHome(QStringLiteral("caphome"), sPlugins);
    const QString sDrop = sHome + QStringLiteral("/.clipnest");
    const QString sLog = tmpRoot() + QStringLiteral("/cap.log");
    _CProgramRun xRun(sHome, tmpRoot(), false);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sampleCopy(QStringLiteral("cap.kvx"))}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();

    const QString sLine = QStringLiteral("capture:") + sDrop;
    ASSERT_TRUE(dropCapture(sHome, R"({"url":"https://example.org/a","title":"A"})"));
    ASSERT_TRUE(xRun.waitForText(sLog, sLine)) << xRun.output().toStdString();
    ASSERT_TRUE(dropCapture(sHome, R"({"url":"https://example.org/b","title":"B"})"));
    const auto nRuns = [&] { return _CProgramRun::readText(sLog).count(sLine); };
    for (int i = 0; i < 600 && nRuns() < 2; ++i)
        xRun.waitForText(sLog, QStringLiteral("never written"), 100);
    // Time for a stray extra run to show.
    xRun.waitForText(sLog, QStringLiteral("never written"), 1500);
    EXPECT_EQ(nRuns(), 2);
    EXPECT_EQ(xRun.terminate(), 0);
}

TEST(ProgramPlugins, ExitFromAPluginEndsTheProgramWithItsCode)
{
    const QString sPlugins =
        pluginFolder(QStringLiteral("exitplugins"), QStringLiteral("logi('leaving'); exit(3); logi('after exit');\n"));
    const QString sHome = prepareHome(QStringLiteral("exithome"), sPlugins);
    const QString sLog = tmpRoot() + QStringLiteral("/exit.log");
    _CProgramRun xRun(sHome, tmpRoot(), false);
    const QString sDb = sampleCopy(QStringLiteral("exit.kvx"));
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();
    ASSERT_TRUE(dropCapture(sHome, R"({"url":"https://example.org/x"})"));
    EXPECT_EQ(xRun.waitForExit(), 3) << xRun.output().toStdString();
    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_TRUE(sText.contains(QLatin1String("leaving")));
    // exit() ends the script only once it has returned; the rest of the script still runs.
    EXPECT_TRUE(sText.contains(QLatin1String("after exit")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("CloseDB: \\S*exit.kvx\\S* \\[OK\\]")).match(sText).hasMatch());
    EXPECT_TRUE(sText.contains(QLatin1String("exits with result: 3")));
}
