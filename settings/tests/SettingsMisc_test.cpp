// Tool-bar arrangement, screen-lock passcode digests and the network proxy.
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include "core/QLibraryEx.h"

#include <QNetworkProxy>

#include <gtest/gtest.h>

namespace {

// The passcode digest is computed by the storage library of the run-time folder.
class SettingsPasscode : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no digest is checked
    // without the library.
    void SetUp() override
    {
        ASSERT_TRUE(g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5"), true));
    }
    // Keeps the loaded library from carrying over into later tests. It also runs after the test
    // that unloads the library itself, so a second unload in a row must be harmless.
    void TearDown() override { g_xQsfDll.unload(); }
};

} // namespace

// The arrangement is a single string: names are separated by '|', and an empty part between two
// names starts a new row before the second one.
TEST(SettingsToolbars, NamesByIndexAndRowBreaks)
{
    _CAppSettings xOpt;
    xOpt.m_sAppUIToolBars = "database|history|pane|edit|font|color|format|find";
    EXPECT_EQ(xOpt.getToolbarNameByIndex(0), "database");
    EXPECT_EQ(xOpt.getToolbarNameByIndex(7), "find");
    // An index past either end gives an empty name, so a caller can count upwards until it gets
    // one.
    EXPECT_EQ(xOpt.getToolbarNameByIndex(8), QString());
    EXPECT_EQ(xOpt.getToolbarNameByIndex(-1), QString());

    xOpt.m_sAppUIToolBars = "Database|History||Pane";
    EXPECT_TRUE(xOpt.isToolbarEnabled("PANE"));
    EXPECT_FALSE(xOpt.isToolbarEnabled("edit"));
    EXPECT_FALSE(xOpt.isToolbarEnabled(QString()));
    // Empty parts are not counted: in "Database|History||Pane" the third name is Pane, at index 2.
    // The name comes back in lower case whatever the setting holds.
    EXPECT_EQ(xOpt.getToolbarNameByIndex(2), "pane");
    // Unlike isToolbarEnabled, this lookup minds letter case and expects the lower-case form that
    // getToolbarNameByIndex returns. That is why "Pane" fails two lines below.
    EXPECT_TRUE(xOpt.hasSeparatorBefore("pane"));
    EXPECT_FALSE(xOpt.hasSeparatorBefore("history"));
    EXPECT_FALSE(xOpt.hasSeparatorBefore("Pane"));
    EXPECT_FALSE(xOpt.hasSeparatorBefore(QString()));

    xOpt.m_sAppUIToolBars = "|database|pane";
    EXPECT_FALSE(xOpt.hasSeparatorBefore("database")); // no row above the first one
    // Doubling the leading bar changes nothing for the first name, while the pair before pane
    // still breaks the row.
    xOpt.m_sAppUIToolBars = "||database||pane";
    EXPECT_FALSE(xOpt.hasSeparatorBefore("database"));
    EXPECT_TRUE(xOpt.hasSeparatorBefore("pane"));
}

TEST(SettingsToolbars, EnablingRewritesTheList)
{
    struct Case
    {
        const char* before;
        const char* name;
        bool enable;
        const char* after;
    };
    // Enabling a name that is already listed moves it to the end. Disabling removes each copy in
    // any letter case, and the row break before it goes too: "database||pane|edit" without Pane is
    // "database|edit". Added names are stored in lower case, and an empty name leaves the list
    // alone.
    const Case vCases[] = {
        {"database|find|pane", "find", true, "database|pane|find"},
        {"database||pane|edit", "Pane", false, "database|edit"},
        {"database||pane", "", true, "database||pane"},
        {"database", "EDIT", true, "database|edit"},
        {"", "edit", true, "edit"},
        {"edit|EDIT", "edit", false, ""},
    };
    for (const Case& c : vCases) {
        _CAppSettings xOpt;
        xOpt.m_sAppUIToolBars = c.before;
        xOpt.enableToolbar(c.name, c.enable);
        EXPECT_EQ(xOpt.m_sAppUIToolBars.toStdString(), c.after) << c.before << " " << c.name;
    }
}

TEST_F(SettingsPasscode, DigestVectors)
{
    struct Case
    {
        const char* passcode;
        const char* digest;
    };
    // SHA-1 pairs; a byte below 0x10 is written as "_" and one digit.
    const Case vCases[] = {
        {"", ""},
        {"abc", "a9993e3647_6816aba3e25717850c26c9cd0d89d"},
        {"password", "5baa61e4c9b93f3f_68225_b6cf8331b7ee68fd8"},
        {"1234", "7110eda4d09e_62aa5e4a390b0a572ac_d2c_220"},
    };
    for (const Case& c : vCases) {
        // The digest of "password" holds the bytes 06 and 0b, which appear as "_6" and "_b".
        // setScreenLockPasscode stores this very text, so another notation would no longer match
        // passcodes stored earlier.
        const QString s = _CAppSettings::passcodeDigest(QString::fromUtf8(c.passcode));
        EXPECT_EQ(s.toStdString(), c.digest) << c.passcode;
        // An empty passcode has an empty digest, not the SHA-1 of no data, so the length rule of
        // 20 bytes at two characters each leaves it out.
        if (*c.passcode) {
            EXPECT_EQ(s.size(), 40);
        }
    }
}

TEST_F(SettingsPasscode, SetAndVerify)
{
    _CAppSettings xOpt;
    // While no digest is stored, only the empty passcode passes; the last check of this test shows
    // "x" being refused in the same state.
    EXPECT_TRUE(xOpt.verifyScreenLockPasscode(QString())); // no passcode stored
    ASSERT_TRUE(xOpt.setScreenLockPasscode("1234"));
    EXPECT_EQ(xOpt.m_sAppUIPasscodeToUnlock, _CAppSettings::passcodeDigest("1234"));
    EXPECT_FALSE(xOpt.m_sAppUIPasscodeToUnlock.contains("1234"));
    EXPECT_TRUE(xOpt.verifyScreenLockPasscode("1234"));
    // The input is not trimmed, so a trailing space makes it a different passcode.
    EXPECT_FALSE(xOpt.verifyScreenLockPasscode("1234 "));
    EXPECT_FALSE(xOpt.verifyScreenLockPasscode(QString()));
    // Setting an empty passcode succeeds and removes the lock, as opposed to storing a digest of
    // nothing.
    ASSERT_TRUE(xOpt.setScreenLockPasscode(QString()));
    EXPECT_TRUE(xOpt.m_sAppUIPasscodeToUnlock.isEmpty());
    EXPECT_TRUE(xOpt.verifyScreenLockPasscode(QString()));
    EXPECT_FALSE(xOpt.verifyScreenLockPasscode("x"));
}

TEST_F(SettingsPasscode, WithoutTheStorageLibraryNothingChanges)
{
    _CAppSettings xOpt;
    ASSERT_TRUE(xOpt.setScreenLockPasscode("1234"));
    const QString sStored = xOpt.m_sAppUIPasscodeToUnlock;
    // The unload must come after the first passcode is set, since making its digest needs the
    // library.
    g_xQsfDll.unload();
    // A failed change reports false and keeps the old digest, so it cannot remove the lock by
    // accident.
    EXPECT_FALSE(xOpt.setScreenLockPasscode("5678"));
    EXPECT_EQ(xOpt.m_sAppUIPasscodeToUnlock, sStored);
    EXPECT_FALSE(xOpt.verifyScreenLockPasscode("1234")); // cannot be checked: refused
}

TEST(SettingsProxy, SettingsMapOntoTheProxy)
{
    struct Case
    {
        const char* type;
        QNetworkProxy::ProxyType eType;
        bool bDetails;
    };
    // Type names must match exactly in lower case. Any other text here, "HTTP" included, ends in
    // NoProxy, which for Qt means a direct connection.
    const Case vCases[] = {
        {"socks5", QNetworkProxy::Socks5Proxy, true},
        {"http", QNetworkProxy::HttpProxy, true},
        {"default", QNetworkProxy::DefaultProxy, false},
        {"HTTP", QNetworkProxy::NoProxy, false},
        {"", QNetworkProxy::NoProxy, false},
        {"ftp", QNetworkProxy::NoProxy, false},
    };
    for (const Case& c : vCases) {
        _CAppSettings xOpt;
        xOpt.m_sAppNetworkProxyType = c.type;
        xOpt.m_sAppNetworkProxyHostname = "proxy.example";
        // The sum is 73616, or 0x11F90; its low 16 bits are 0x1F90, which is 8080.
        xOpt.m_nAppNetworkProxyPort = 65536 + 8080; // cut to its low 16 bits
        xOpt.m_sAppNetworkProxyUsername = "u";
        xOpt.m_sAppNetworkProxyPasswd = "p";
        const QNetworkProxy x = xOpt.networkProxy();
        EXPECT_EQ(x.type(), c.eType) << c.type;
        // All the detail settings are filled in for every row, so the type alone decides whether
        // they reach the proxy. For the other types the texts stay empty and the port stays 0.
        EXPECT_EQ(x.hostName(), c.bDetails ? QString("proxy.example") : QString()) << c.type;
        EXPECT_EQ(x.port(), c.bDetails ? 8080 : 0) << c.type;
        EXPECT_EQ(x.user(), c.bDetails ? QString("u") : QString()) << c.type;
        EXPECT_EQ(x.password(), c.bDetails ? QString("p") : QString()) << c.type;
    }
}
