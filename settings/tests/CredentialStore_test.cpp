// The proxy password in the credential store: kept by a real Secret Service (a keyring
// daemon on a private session bus) from one start of the program to the next, and for the
// session only, with one log line, where no Secret Service answers. Each start is a process
// of its own: this test runs itself again with the steps to take in the environment.
#include "settings/CredentialStore.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

using namespace settings_test;

namespace {

const char* const kStepsVar = "TARNEL_CREDENTIAL_STEPS";
const char* const kFileVar = "TARNEL_CREDENTIAL_FILE";
const char* const kFallbackLine = "No credential store available";

// Drops every message that reaches the connection: a service that never answers.
GDBusMessage* swallow(GDBusConnection*, GDBusMessage* pMessage, gboolean bIncoming, gpointer)
{
    if (!bIncoming)
        return pMessage;
    g_object_unref(pMessage);
    return nullptr;
}

// Takes the Secret Service's name on the session bus, on a connection of its own that
// stays open to the end of the process and never answers a call.
void muteSecretService()
{
    GError* pError = nullptr;
    gchar* pszAddress = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &pError);
    ASSERT_TRUE(pszAddress) << pError->message;
    static GDBusConnection* s_pMute = g_dbus_connection_new_for_address_sync(
        pszAddress,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &pError);
    g_free(pszAddress);
    ASSERT_TRUE(s_pMute) << pError->message;
    GVariant* pReply = g_dbus_connection_call_sync(
        s_pMute, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &pError);
    ASSERT_TRUE(pReply) << pError->message;
    guint32 nGot = 0;
    g_variant_get(pReply, "(u)", &nGot);
    g_variant_unref(pReply);
    ASSERT_EQ(nGot, 1u); // the primary owner
    g_dbus_connection_add_filter(s_pMute, swallow, nullptr, nullptr);
}

// Steps of one process, ";" between steps: "save|user|password" loads the settings file,
// sets the proxy user and password and saves; "load|user|password" expects a load of the
// file to give them; "has|user|password" expects the store to hold that password for user;
// "mute||" makes the Secret Service's name owned by one that never answers.
void runSteps(const QString& sSteps, const QString& sFile)
{
    for (const QString& sStep : sSteps.split(';', Qt::SkipEmptyParts)) {
        SCOPED_TRACE(sStep.toStdString());
        const QStringList v = sStep.split('|');
        ASSERT_EQ(v.size(), 3);
        const QString sText = QString::fromUtf8(readBytes(sFile));
        if (v[0] == "save") {
            auto pOpt = loadedFrom(_CKeyValEntries(sText));
            pOpt->m_sAppNetworkProxyUsername = v[1];
            pOpt->m_sAppNetworkProxyPasswd = v[2];
            const QString sSaved = savedFrom(*pOpt).serialize();
            if (!v[2].isEmpty()) {
                EXPECT_FALSE(sSaved.contains(v[2]));
            }
            ASSERT_TRUE(writeText(sFile, sSaved));
        } else if (v[0] == "mute") {
            muteSecretService();
        } else if (v[0] == "load") {
            auto pOpt = loadedFrom(_CKeyValEntries(sText));
            EXPECT_EQ(pOpt->m_sAppNetworkProxyUsername, v[1]);
            EXPECT_EQ(pOpt->m_sAppNetworkProxyPasswd, v[2]);
        } else {
            ASSERT_EQ(v[0], "has");
            EXPECT_EQ(_CCredentialStore::instance().read("Tarnel.NetworkProxy", v[1]), v[2]);
        }
    }
}

// The exit status of a run of starts (-1: it did not end) and what they all wrote.
struct _CRun
{
    int nExit = -1;
    QString sOutput;
};

// Runs every entry of vProcesses as one start of this test (its steps), in order, inside
// a private session bus when sBus says so: "keyring" with an unlocked keyring daemon,
// "empty" with a bus that offers no Secret Service, "" with no session bus at all.

_CRun runStarts(const tarnel_test::TempDir& xDir, const QString& sBus, const QStringList& vProcesses)
{
    QDir().mkpath(q(xDir.file("home")));
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert("HOME", q(xDir.file("home")));
    xEnv.insert("XDG_RUNTIME_DIR", q(xDir.path()));
    xEnv.insert(kFileVar, q(xDir.file("settings.ini")));
    xEnv.insert("TARNEL_TEST_BIN", QCoreApplication::applicationFilePath());
    const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    xEnv.insert("TARNEL_TEST_FILTER",
                QString::fromLatin1(pInfo->test_suite_name()) + "." + QString::fromLatin1(pInfo->name()));
    xEnv.remove("DBUS_SESSION_BUS_ADDRESS");
    xEnv.remove("DISPLAY");

    // Each start of the program is a process of its own; the first failing one ends the run.
    QString sScript =
        QStringLiteral("rc=0\n"
                       "for steps; do\n"
                       "  ") +
        QString::fromLatin1(kStepsVar) +
        QStringLiteral("=\"$steps\" \"$TARNEL_TEST_BIN\" --gtest_filter=\"$TARNEL_TEST_FILTER\" "
                       "|| { rc=1; break; }\n"
                       "done\n");
    if (sBus == "keyring") {
        // An unlocked login keyring in the throwaway home, ready before the first start.
        sScript =
            QStringLiteral(
                "printf %s throwaway | gnome-keyring-daemon --foreground --unlock --components=secrets "
                ">/dev/null 2>&1 &\n"
                "keyring=$!\n"
                "n=0\n"
                "until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
                "| grep -q true; do\n"
                "  n=$((n+1)); [ $n -le 200 ] || { echo 'the keyring daemon did not start'; "
                "kill $keyring; exit 3; }\n"
                "  sleep 0.05\n"
                "done\n") +
            sScript + QStringLiteral("kill $keyring; wait $keyring\n");
    }
    sScript += QStringLiteral("exit $rc\n");

    QStringList vArgs;
    QString sProgram = QStringLiteral("/bin/sh");
    if (!sBus.isEmpty()) {
        sProgram = QStringLiteral("dbus-run-session");
        if (sBus == "empty") {
            // A session bus that can start nothing: no Secret Service is there.
            const std::string sConf = xDir.file("bus.conf");
            writeText(q(sConf),
                      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig><type>session</type><listen>unix:tmpdir=" +
                          q(xDir.path()) +
                          "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                          "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                          "<allow own=\"*\"/></policy></busconfig>\n");
            vArgs << "--config-file=" + q(sConf);
        }
        vArgs << "--"
              << "/bin/sh";
    }
    vArgs << "-c" << sScript << "sh" << vProcesses;

    QProcess xProc;
    xProc.setProcessEnvironment(xEnv);
    xProc.setProcessChannelMode(QProcess::MergedChannels);
    xProc.start(sProgram, vArgs);
    _CRun xRun;
    if (!xProc.waitForStarted(10000)) {
        xRun.sOutput = sProgram + ": " + xProc.errorString();
        return xRun;
    }
    const bool bEnded = xProc.waitForFinished(120000);
    xRun.sOutput = QString::fromUtf8(xProc.readAll());
    if (!bEnded) {
        xProc.kill();
        xProc.waitForFinished(10000);
        xRun.sOutput += "\n<no end within two minutes>";
        return xRun;
    }
    xRun.nExit = xProc.exitStatus() == QProcess::NormalExit ? xProc.exitCode() : -1;
    return xRun;
}

} // namespace

TEST(CredentialStore, ProxyPasswordOutlivesTheSessionWhereASecretServiceAnswers)
{
    if (qEnvironmentVariableIsSet(kStepsVar))
        return runSteps(qEnvironmentVariable(kStepsVar), qEnvironmentVariable(kFileVar));
    ASSERT_FALSE(QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        << "gnome-keyring is missing: run scripts/install-deps.sh";
    ASSERT_FALSE(QStandardPaths::findExecutable("dbus-run-session").isEmpty())
        << "dbus-daemon is missing: run scripts/install-deps.sh";

    tarnel_test::TempDir xDir;
    const _CRun xRun = runStarts(xDir, "keyring",
                                 {
                                     // One entry per proxy user name.
                                     "save|alice|first;save|bob|s3cret ü",
                                     // A new start reads it back from the keyring.
                                     "load|bob|s3cret ü;has|alice|first",
                                     // An empty password removes bob's entry only.
                                     "save|bob|",
                                     "load|bob|;has|bob|;has|alice|first",
                                 });
    EXPECT_EQ(xRun.nExit, 0) << xRun.sOutput.toStdString();
    EXPECT_FALSE(xRun.sOutput.contains(kFallbackLine)) << xRun.sOutput.toStdString();
}

TEST(CredentialStore, WithoutASecretServiceThePasswordIsKeptForTheSessionAndThatIsLoggedOnce)
{
    if (qEnvironmentVariableIsSet(kStepsVar))
        return runSteps(qEnvironmentVariable(kStepsVar), qEnvironmentVariable(kFileVar));

    const struct
    {
        const char* pszBus;
        const char* pszFirst; // steps before the saves
        const char* pszWhy;
    } vCases[] = {
        {"", "", "no session bus"},
        {"empty", "", "org.freedesktop.secrets"}, // the bus names the service it could not find
        // A service that never answers costs one wait, not one per call.
        {"empty", "mute||;", "no answer within 3000 ms"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(std::string(c.pszBus) + " " + c.pszFirst);
        tarnel_test::TempDir xDir;
        const _CRun xRun =
            runStarts(xDir, c.pszBus,
                      {
                          // Two saves in one session: both kept there, one log line.
                          QString::fromLatin1(c.pszFirst) +
                              "save|bob|Zq7-pw;load|bob|Zq7-pw;save|bob|Zq7-new;load|bob|Zq7-new",
                          // The next start has nothing.
                          "load|bob|",
                      });
        EXPECT_EQ(xRun.nExit, 0) << xRun.sOutput.toStdString();
        EXPECT_EQ(xRun.sOutput.count(kFallbackLine), 1) << xRun.sOutput.toStdString();
        EXPECT_TRUE(xRun.sOutput.contains(c.pszWhy)) << xRun.sOutput.toStdString();
        EXPECT_FALSE(xRun.sOutput.contains("Zq7")) << xRun.sOutput.toStdString();
    }
}
