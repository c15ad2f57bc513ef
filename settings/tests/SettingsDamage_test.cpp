// Damaged settings files and failing disks: loading never hangs or crashes and gives the
// defaults, a failed write keeps the old file and is reported, the theme fallback warns
// only when a named theme is missing, and the proxy password never reaches a log.
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace settings_test;

namespace {

// Lowers the file size limit of this process (each test runs in a process of its own)
// so that writes beyond it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        // The signal is ignored before the limit drops, because its default action ends the
        // process, and a failed write could then not come back as an error.
        m_pfnOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        m_bOk = ::getrlimit(RLIMIT_FSIZE, &m_xOld) == 0;
        rlimit xNew = m_xOld;
        // Only the soft limit changes. A process without privileges may raise it again up to the
        // hard limit, but could not raise a lowered hard limit, so the destructor depends on this.
        xNew.rlim_cur = nBytes;
        // The short circuit matters: when getrlimit failed, xNew holds no real limits and must not
        // be set.
        m_bOk = m_bOk && ::setrlimit(RLIMIT_FSIZE, &xNew) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the signal handler, so no moment exists in which the low
        // limit meets the old handler. When a call in the constructor failed, nothing was lowered
        // and the limits are left alone.
        if (m_bOk)
            ::setrlimit(RLIMIT_FSIZE, &m_xOld);
        std::signal(SIGXFSZ, m_pfnOldSignal);
    }
    // A copy would restore the limit and the handler a second time, at the end of its own scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Tests assert this first: without the low limit the write would succeed and the test would
    // blame the save code.
    bool ok() const { return m_bOk; }

private:
    rlimit m_xOld{};
    void (*m_pfnOldSignal)(int) = SIG_DFL;
    bool m_bOk = false;
};

// Hidden entries are listed because a temporary file may have a name with a leading dot, which a
// plain listing leaves out.
QStringList filesIn(const QString& sFolder)
{
    return QDir(sFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(SettingsDamage, DamagedFilesLoadWithoutHangingAndGiveDefaults)
{
    struct Case
    {
        const char* szName;
        QByteArray xBytes;
    };
    // The largest 32-bit signed value: it still converts to an int, so only a check against the
    // real content stops a loop over two thousand million items.
    const QByteArray xHuge = "2147483647";
    // The first two cases give their length because they contain zero bytes. Built from the bare
    // literal, the QByteArray would end at the first zero, which leaves the first case empty.
    const Case vCases[] = {
        {"binary garbage", QByteArray("\x00\xff\xfe\x01=\x02\n\x80\x81=\x00", 12)},
        {"utf-16 mark then garbage", QByteArray("\xff\xfe\x00\xd8=\n", 6)},
        {"no line breaks", QByteArray(4096, '=')},
        {"huge list count", "Relation.Attachment.OpenWith.Programs.Count=" + xHuge},
        {"huge recent-database count", "MRU.DBs.Count=" + xHuge},
        {"huge visited count", "MRU.DBs.Count=1\nMRU.DBs.Item[0].Visited.Count=" + xHuge},
        {"huge plug-in store count", "p.Count=" + xHuge},
        {"huge text-style count", "TextStyle.Count=" + xHuge},
        {"huge saved-search label count", "Query.Item.Def.Labels=1\nQuery.Item.Def.Labels.Count=" + xHuge},
        {"numbers out of range", "App.Tweak.IntervalUpdateUI=99999999999999999999\n"
                                 "App.Tweak.SizeLimitOfDbFile=999999999999999999999999\n"
                                 "App.UI.SearchResPaneSize=nan\nApp.UI.FrameGeometry=1,2\n"},
    };
    tarnel_test::TempDir xDir;
    for (const Case& c : vCases) {
        const QString sPath = q(xDir.file("s.ini"));
        QFile xFile(sPath);
        // Each case reuses the same path, so Truncate is needed to remove what a longer earlier
        // case left behind.
        ASSERT_TRUE(xFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(xFile.write(c.xBytes), c.xBytes.size());
        xFile.close();
        _CAppSettings xOpt;
        xOpt.loadAppSettings(sPath);
        // No case names this key, so its default shows that the load got as far as filling the
        // members.
        EXPECT_EQ(xOpt.m_sAppPathLanguages, "./lang/") << c.szName;
        // A damaged count reads at most as many items as the file has lines.
        const int nLines = c.xBytes.count('\n') + 1;
        // For the visited case the text has one line feed, so nLines is 2 and each list may hold
        // at most two items, whatever the count claims.
        EXPECT_LE(xOpt.m_vRelationAttachmentOpenWithPrograms.size(), nLines) << c.szName;
        EXPECT_LE(xOpt.m_vMRUDBs.size(), nLines) << c.szName;
        for (const _CMruDbEntry& x : qAsConst(xOpt.m_vMRUDBs))
            EXPECT_LE(x.m_vVisited.size(), nLines) << c.szName;
        EXPECT_LE(xOpt.m_xQueryItemDef.m_vLabels.size(), nLines) << c.szName;
        EXPECT_LE(xOpt.m_mP.size(), nLines) << c.szName;
        // A NaN fails both this comparison and the next, so the pair also proves that the "nan"
        // text of the last case was replaced by a usable number.
        EXPECT_GE(xOpt.m_dAppUISearchResPaneSize, 0.15) << c.szName;
        EXPECT_LE(xOpt.m_dAppUISearchResPaneSize, 0.85) << c.szName;
        // What was read can be written again.
        EXPECT_TRUE(xOpt.saveAppSettings(q(xDir.file("out.ini")))) << c.szName;
    }
}

TEST(SettingsDamage, FailedSettingsWriteKeepsTheOldFileAndIsReported)
{
    tarnel_test::TempDir xDir;
    const QString sPath = q(xDir.file("s.ini"));
    // The byte order mark stands in a literal of its own because a hex escape takes every hex
    // digit after it: joined to "App", the last escape would swallow the A.
    const QByteArray xOld = "\xEF\xBB\xBF"
                            "App.UI.Language=chs\nApp.Tweak.IntervalUpdateUI=900";
    {
        // The block ends the life of xFile, which flushes and closes it before the load reads the
        // same path.
        QFile xFile(sPath);
        ASSERT_TRUE(xFile.open(QIODevice::WriteOnly));
        ASSERT_EQ(xFile.write(xOld), xOld.size());
    }
    _CAppSettings xOpt;
    xOpt.loadAppSettings(sPath);
    ASSERT_EQ(xOpt.m_sAppUILanguage, "chs");
    xOpt.m_sAppUILanguage = "changed";

    QString sError;
    // Starts as true, so the check for false can pass only through the result of the call.
    bool bSaved = true;
    tarnel_test::LogCapture xWarnings;
    {
        // The whole settings text is far larger than this: the disk "fills up".
        FileSizeLimit xLimit(256);
        ASSERT_TRUE(xLimit.ok());
        bSaved = xOpt.saveAppSettings(sPath, &sError);
    }
    // The checks come after the block because the limit holds for the whole process: a test report
    // written to a file would be cut at 256 bytes too.
    EXPECT_FALSE(bSaved);
    EXPECT_FALSE(sError.isEmpty());
    EXPECT_TRUE(xWarnings.warnings().join('\n').contains("Failed to write file:"))
        << xWarnings.warnings().join('\n').toStdString();
    EXPECT_EQ(readBytes(sPath), xOld) << "the old settings must survive a failed write";
    EXPECT_EQ(filesIn(q(xDir.path())), QStringList{"s.ini"}) << "no temporary file may be left";

    // Once the disk has room again the same object saves normally.
    ASSERT_TRUE(xOpt.saveAppSettings(sPath, &sError));
    // The line feeds on both sides pin a whole line, so the text cannot match as a part of a
    // longer key or value.
    EXPECT_TRUE(QString::fromUtf8(readBytes(sPath)).contains("\nApp.UI.Language=changed\n"));
}

TEST(SettingsDamage, FailedShortcutsWriteKeepsTheOldFileAndIsReported)
{
    _CAppSettings xOpt;
    xOpt.loadAppVerInfo();
    const QString sPath = xOpt.getUserKeyboardShortcutsFilePath(false);
    const QByteArray xOld = "\xEF\xBB\xBF"
                            "Menu.File.Open=Ctrl+O";
    {
        QFile xFile(sPath);
        ASSERT_TRUE(xFile.open(QIODevice::WriteOnly));
        ASSERT_EQ(xFile.write(xOld), xOld.size());
    }
    // Each entry needs at least 27 characters (11 for "Menu.Action", one digit, the equals sign,
    // 14 for the keys), so 200 of them exceed 5400 and cannot fit in the 256 bytes allowed below.
    for (int i = 0; i < 200; ++i)
        iniPut(xOpt.m_xShortcutEntries, QStringLiteral("Menu.Action%1").arg(i),
               QStringLiteral("Ctrl+Shift+F12"));
    QString sError;
    bool bSaved = true;
    {
        FileSizeLimit xLimit(256);
        ASSERT_TRUE(xLimit.ok());
        bSaved = xOpt.saveAppShortcuts(&sError);
    }
    EXPECT_FALSE(bSaved);
    EXPECT_FALSE(sError.isEmpty());
    EXPECT_EQ(readBytes(sPath), xOld);
    // This file lies in the home folder and not in a TempDir, so it has to be removed by hand, or
    // a later load would pick up its shortcut.
    QFile::remove(sPath);
}

TEST(SettingsDamage, ThemeFallbackWarnsOnlyForAMissingNamedTheme)
{
    tarnel_test::TempDir xDir;
    const QString sThemes = q(xDir.path()) + "/themes/";
    // Only "light" exists: the fallback has a folder to land on, while "gone" is truly missing.
    ASSERT_TRUE(QDir().mkpath(sThemes + "light"));
    struct Case
    {
        const char* szTheme;
        bool bWarning;
    };
    // An empty or blank name counts as no choice at all, so falling back from it is silent.
    const Case vCases[] = {{"", false}, {"  ", false}, {"light", false}, {"gone", true}};
    for (const Case& c : vCases) {
        _CKeyValEntries xIn;
        iniPut(xIn, "App.Path.Themes", sThemes);
        iniPut(xIn, "App.Path.Specs", q(xDir.path()) + "/specs/");
        iniPut(xIn, "App.UI.CurTheme", QString::fromUtf8(c.szTheme));
        auto pOpt = loadedFrom(xIn);
        // The capture starts after loadedFrom, so messages from loading do not count against the
        // case.
        tarnel_test::LogCapture xWarnings;
        pOpt->_validate_settings();
        const QString sAll = xWarnings.warnings().join('\n');
        EXPECT_EQ(pOpt->m_sAppUICurTheme, "light") << c.szTheme;
        EXPECT_EQ(sAll.contains("UI theme folder not found: " + sThemes + "gone"), c.bWarning)
            << c.szTheme << ": " << sAll.toStdString();
        if (!c.bWarning) {
            EXPECT_TRUE(xWarnings.warnings().isEmpty()) << c.szTheme << ": " << sAll.toStdString();
        }
    }
}

TEST(SettingsDamage, ProxyPasswordIsNeverLogged)
{
    // The store is a single instance shared by the process, so it is cleared before and after to
    // keep passwords of other tests out.
    _CCredentialStore::instance().clear();
    const QString sSecret = QStringLiteral("pw-7f3a91");
    tarnel_test::TempDir xDir;
    const QString sPath = q(xDir.file("s.ini"));
    // Declared outside the block so that the checks work on copies taken while the capture was
    // alive.
    QStringList vLogged, vAll;
    {
        tarnel_test::LogCapture xWarnings;
        auto pOpt = loadedFrom();
        pOpt->m_sAppNetworkProxyUsername = "bob";
        pOpt->m_sAppNetworkProxyPasswd = sSecret;
        ASSERT_TRUE(pOpt->saveAppSettings(sPath));
        // A file from an older version still holding the packed password.
        ASSERT_TRUE(writeText(sPath, "App.NetworkProxy.Username=bob\nApp.NetworkProxy.Passwd=" +
                                         _CAppSettings::textEncodingPrivate(sSecret, -1)));
        _CAppSettings xBack;
        xBack.loadAppSettings(sPath);
        EXPECT_EQ(xBack.m_sAppNetworkProxyPasswd, sSecret);
        // The second save in this process: it must replace the packed text with an empty value,
        // and it must not repeat the notice about the store.
        ASSERT_TRUE(xBack.saveAppSettings(sPath));
        vLogged = xWarnings.warnings();
        vAll = xWarnings.texts();
    }
    // The store says once that it cannot keep the secret, and never what the secret is.
    EXPECT_EQ(vLogged.filter("No credential store available").size(), 1) << vLogged.join('\n').toStdString();
    // With nothing captured, the loop below would pass without having checked a single message.
    EXPECT_FALSE(vAll.isEmpty());
    for (const QString& s : qAsConst(vAll)) {
        EXPECT_FALSE(s.contains(sSecret)) << s.toStdString();
        // The packed form can be turned back into the password, as the load above shows, so it
        // counts as the secret too.
        EXPECT_FALSE(s.contains(_CAppSettings::textEncodingPrivate(sSecret, -1))) << s.toStdString();
    }
    const QByteArray xFile = readBytes(sPath);
    EXPECT_FALSE(xFile.contains(sSecret.toUtf8()));
    EXPECT_FALSE(xFile.contains(_CAppSettings::textEncodingPrivate(sSecret, -1).toUtf8()));
    // The key itself is still written, with an empty value.
    EXPECT_TRUE(xFile.contains("\nApp.NetworkProxy.Passwd=\n"));
    _CCredentialStore::instance().clear();
}
