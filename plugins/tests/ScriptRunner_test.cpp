// script_runner against Python's own libraries (zlib, struct, hashlib, urllib.parse,
// xml.etree) and xmllint: the checks are in script_runner_check.py, run here.
#include "testsupport/BuildPaths.h"
#include "testsupport/Python.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ScriptRunner, CrossChecksWithPython)
{
    QTemporaryDir xDir;
    ASSERT_TRUE(xDir.isValid());
    const QString sPython = QString::fromLatin1(tarnel_test::python3Program());
    QProcess x;
    x.setProcessChannelMode(QProcess::MergedChannels);
    x.start(sPython, {tarnel_test::qBuildPath("PLUGINS_TESTS_DIR", "/script_runner_check.py"),
                      tarnel_test::qBuildPath("PLUGINS_SCRIPT_RUNNER"), xDir.path()});
    ASSERT_TRUE(x.waitForFinished(600000));
    const QString sOut = QString::fromUtf8(x.readAll());
    EXPECT_EQ(x.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(x.exitCode(), 0) << sOut.toStdString();
}
