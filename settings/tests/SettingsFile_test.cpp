// The settings file: its name and place, the command-line choice of layout, the atomic
// owner-only save, loading with defaults, the theme-file rule, the proxy password and
// the side files.
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "settings/MruDbEntry.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

using namespace settings_test;

TEST(SettingsFile, PerUserAndPortableLocations)
{
    _CAppSettings xOpt;
    xOpt.loadAppVerInfo();
    const QString sExe = QCoreApplication::applicationFilePath();
    // completeBaseName cuts at the last dot only, so a program "a.b.c" would give "a.b".
    const QString sBase = QFileInfo(sExe).completeBaseName();
    EXPECT_EQ(xOpt.getAppIniConfigFilePath(true), sExe + ".ini"); // the test program has no extension
    // For a program called "prog" this is ".prog8.ini" in the home folder. The portable file
    // instead keeps the full program path and adds ".ini" to it.
    EXPECT_EQ(xOpt.getAppIniConfigFilePath(false), QDir::homePath() + "/." + sBase + "8.ini");
    // The portable shortcuts file does not carry the program name, and it shares its folder and
    // base name with the defaults file: only the extension keeps the two apart.
    EXPECT_EQ(xOpt.getUserKeyboardShortcutsFilePath(true),
              QCoreApplication::applicationDirPath() + "/keyboard_shortcuts.ini");
    EXPECT_EQ(xOpt.getUserKeyboardShortcutsFilePath(false),
              QDir::homePath() + "/." + sBase + "8_keyboard_shortcuts.ini");
    EXPECT_EQ(xOpt.getDefKeyboardShortcutsFilePath(),
              QCoreApplication::applicationDirPath() + "/keyboard_shortcuts.def");
}

TEST(SettingsFile, CommandLineSwitchesChooseTheLayout)
{
    struct Case
    {
        QStringList vArgs;
        bool bPortable;
    };
    // Switches match in any mix of upper and lower case and with one dash or two. The second
    // argument of the call below is false for each case, so a true result comes from a switch.
    const Case vCases[] = {
        {{"prog"}, false},
        {{"prog", "--portable"}, true},
        {{"prog", "-PortableIni"}, true},
        {{"prog", "--portableConfig"}, true},
        {{"prog", "--portable", "--userIni"}, false}, // a later switch wins
        {{"prog", "--localConfig", "-portable"}, true},
        {{"prog", "--portable=1"}, false}, // not a switch of its own
        {{"prog", "portable"}, false},     // needs a leading dash
    };
    for (const Case& c : vCases)
        EXPECT_EQ(_CAppSettings::isPortableCommandLine(c.vArgs, false), c.bPortable)
            << c.vArgs.join(' ').toStdString();
}

TEST(SettingsFile, SaveWritesBomSortedKeysNoFinalLineFeedOwnerOnly)
{
    tarnel_test::TempDir xDir;
    const QString sPath = q(xDir.file("s.ini"));
    auto pOpt = loadedFrom();
    ASSERT_TRUE(pOpt->saveAppSettings(sPath));
    const QByteArray xBytes = readBytes(sPath);
    // An assertion that ends the test, because the key check below cuts off exactly these three
    // bytes.
    ASSERT_TRUE(xBytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(xBytes.endsWith('\n'));
    // This relies on the missing final line feed: with one, split would add an empty last element,
    // whose empty key would sort before all others and break the order check.
    const QStringList vLines = QString::fromUtf8(xBytes.mid(3)).split('\n');
    QStringList vKeys;
    for (const QString& s : vLines)
        vKeys << s.left(s.indexOf('='));
    QStringList vSorted = vKeys;
    // QString compares by code unit, so the expected order is the same under every locale and puts
    // upper case before lower case.
    std::sort(vSorted.begin(), vSorted.end());
    EXPECT_EQ(vKeys, vSorted);
    // A file created with the usual mask of 022 would get 0644, so the exact 0600 has to be set by
    // the save.
    EXPECT_EQ(modeOf(sPath), 0600u);
    // Hidden files are counted too, so a leftover temporary file with a leading dot is noticed.
    EXPECT_TRUE(QDir(q(xDir.path())).entryList(QDir::Files | QDir::Hidden).size() == 1)
        << "no temporary file left";
}

TEST(SettingsFile, SaveOverAnOpenFileTightensModeAndDropsUnknownKeys)
{
    tarnel_test::TempDir xDir;
    const QString sPath = q(xDir.file("s.ini"));
    ASSERT_TRUE(writeText(sPath, "Old.Unknown=1\nApp.UI.Language=chs\n"));
    // Sets a known starting mode looser than 0600, since the mode writeText leaves is not part of
    // this test. encodeName gives the path in the form the system call expects.
    ASSERT_EQ(::chmod(QFile::encodeName(sPath).constData(), 0644), 0);
    _CAppSettings xOpt;
    xOpt.loadAppSettings(sPath);
    EXPECT_EQ(xOpt.m_sAppUILanguage, "chs");
    ASSERT_TRUE(xOpt.saveAppSettings(sPath));
    EXPECT_EQ(modeOf(sPath), 0600u);
    const QString sText = QString::fromUtf8(readBytes(sPath));
    EXPECT_FALSE(sText.contains("Old.Unknown"));
    EXPECT_TRUE(sText.contains("\nApp.UI.Language=chs\n"));
}

TEST(SettingsFile, FailedSaveIsReportedAndLeavesTheOldFile)
{
    tarnel_test::TempDir xDir;
    auto pOpt = loadedFrom();
    QString sError;
    // The folder does not exist: nothing can be written.
    EXPECT_FALSE(pOpt->saveAppSettings(q(xDir.file("missing/s.ini")), &sError));
    EXPECT_FALSE(sError.isEmpty());
    // An empty path must fail as well, and not fall back to some default place.
    EXPECT_FALSE(pOpt->saveAppSettings(QString(), &sError));
    // A folder in the file's place stays as it is.
    const QString sDirPath = q(xDir.file("adir"));
    ASSERT_TRUE(QDir().mkpath(sDirPath));
    // The file inside makes a removal visible: were the folder replaced or emptied by the save,
    // the check below could not read it back.
    ASSERT_TRUE(writeText(sDirPath + "/keep", "x"));
    EXPECT_FALSE(pOpt->saveAppSettings(sDirPath, &sError));
    EXPECT_EQ(readBytes(sDirPath + "/keep"), QByteArray("x"));
}

TEST(SettingsFile, MissingOrEmptyFileLoadsEveryDefaultAndRoundTrips)
{
    tarnel_test::TempDir xDir;
    const QString sPath = q(xDir.file("s.ini"));
    _CAppSettings xOpt;
    // TempDir supplies only the path here and nothing has been written yet, so this is the load of
    // a missing file.
    xOpt.loadAppSettings(sPath);
    EXPECT_EQ(xOpt.m_nAppTweakIntervalUpdateUI, 700);
    EXPECT_EQ(xOpt.m_sAppUICurTheme, "light"); // repaired: the default theme
    xOpt.m_nAppTweakIntervalUpdateUI = 900;
    xOpt.m_dViewEventLogWidth = 0.123456789;
    // The second item contains a space, which shows that an item is not split at blanks.
    xOpt.m_vRelationAttachmentOpenWithPrograms = QStringList{"/usr/bin/a", "b c"};
    xOpt.m_mP.insert("plug", "in");
    ASSERT_TRUE(xOpt.saveAppSettings(sPath));
    _CAppSettings xBack;
    xBack.loadAppSettings(sPath);
    EXPECT_EQ(xBack.m_nAppTweakIntervalUpdateUI, 900);
    // Doubles are stored with six significant digits, so 0.123456789 comes back as 0.123457. Code
    // that compares a value with its reloaded copy has to allow for that.
    EXPECT_DOUBLE_EQ(xBack.m_dViewEventLogWidth, 0.123457);
    EXPECT_EQ(xBack.m_vRelationAttachmentOpenWithPrograms, xOpt.m_vRelationAttachmentOpenWithPrograms);
    EXPECT_EQ(xBack.m_mP, xOpt.m_mP);

    // A file that exists but holds no bytes must act like the missing one, not like a failed load.
    ASSERT_TRUE(writeText(sPath, ""));
    _CAppSettings xEmpty;
    xEmpty.loadAppSettings(sPath);
    EXPECT_EQ(xEmpty.m_nAppTweakIntervalUpdateUI, 700);
}

TEST(SettingsFile, LoadClampsTheOpacities)
{
    tarnel_test::TempDir xDir;
    const QString sPath = q(xDir.file("s.ini"));
    ASSERT_TRUE(writeText(sPath, "App.UI.Foreground.Opacity=3\nApp.UI.Background.Opacity=300"));
    _CAppSettings xOpt;
    xOpt.loadAppSettings(sPath);
    // One end of each range is tried: 3 is raised to the lowest foreground opacity, 16, and 300 is
    // cut to the highest background opacity, 255.
    EXPECT_EQ(xOpt.m_nAppUIForegroundOpacity, 16);
    EXPECT_EQ(xOpt.m_nAppUIBackgroundOpacity, 255);
}

// A theme file changes what it names and takes every other theme colour back to its
// default, not to what an earlier theme left; what the user chose (icon sizes, tree-line
// width, the fonts of the panes) stays.
TEST(SettingsFile, ThemeFileChangesNamedKeysResetsTheOtherColoursKeepsTheUsersChoices)
{
    tarnel_test::TempDir xDir;
    const QString sTheme = q(xDir.file("appui.ini"));
    // The theme names a single key, so every other change seen below comes from the reset and not
    // from the file.
    ASSERT_TRUE(writeText(sTheme, "App.UI.TreeLineWidth=5"));
    auto pOpt = loadedFrom();
    // Each member is moved away from its default, otherwise a reset could not be told from a value
    // left alone.
    pOpt->m_sAppUISelectionForeColor = "red";
    pOpt->m_nAppUILighterColorFactor1 = 1;
    pOpt->m_bNavLabelShowBackColor = false;
    pOpt->m_sAppUITreeLineColor = "blue";
    pOpt->m_nAppUIIconSizeButton = 24;
    pOpt->m_xNavOutline.m_sFontFamily = "Serif";
    pOpt->m_xNavOutline.m_clrForeground = QColor(0xde, 0xdd, 0xda);
    pOpt->m_xRelationPane.m_clrBackground = QColor(0x1e, 0x1e, 0x1e);
    pOpt->m_sNavCalendarCellBackColor = "#303030";
    pOpt->m_sAppUITabNormalBackground = "#303030";
    pOpt->injectUIThemeSettings(sTheme);
    EXPECT_EQ(pOpt->m_nAppUITreeLineWidth, 5);
    EXPECT_EQ(pOpt->m_sAppUISelectionForeColor, QString());
    EXPECT_EQ(pOpt->m_nAppUILighterColorFactor1, 33);
    EXPECT_TRUE(pOpt->m_bNavLabelShowBackColor);
    EXPECT_EQ(pOpt->m_sAppUITreeLineColor, "gray");
    // The icon size was set by the user and is not named by the theme, so it must survive the
    // reset.
    EXPECT_EQ(pOpt->m_nAppUIIconSizeButton, 24);
    EXPECT_EQ(pOpt->m_xNavOutline.m_sFontFamily, "Serif");
    // The same pane keeps its font family but loses its colour, so the reset works on single
    // members and must not replace the whole format. An invalid QColor means that no colour is
    // set.
    EXPECT_FALSE(pOpt->m_xNavOutline.m_clrForeground.isValid());
    EXPECT_FALSE(pOpt->m_xRelationPane.m_clrBackground.isValid());
    EXPECT_EQ(pOpt->m_sNavCalendarCellBackColor, "#eeeeee");
    EXPECT_EQ(pOpt->m_sAppUITabNormalBackground, QString());

    // A missing theme file resets them too.
    pOpt->m_sAppUIErrMsgColor = "red";
    pOpt->injectUIThemeSettings(q(xDir.file("none.ini")));
    EXPECT_EQ(pOpt->m_sAppUIErrMsgColor, QString());
    // The width of 5 came from the earlier theme file, yet it stays: the tree-line width is not
    // among the values a reset takes back.
    EXPECT_EQ(pOpt->m_nAppUITreeLineWidth, 5);
}

TEST(SettingsFile, ProxyPasswordNeverReachesTheFile)
{
    // Other tests in the same process would share this store, so it is emptied here and again at
    // the end.
    _CCredentialStore::instance().clear();
    auto pOpt = loadedFrom();
    pOpt->m_sAppNetworkProxyUsername = "bob";
    pOpt->m_sAppNetworkProxyPasswd = "s3cret";
    // Saving hands the password to the store under the user name and leaves the value in the text
    // empty.
    const QString sText = savedFrom(*pOpt).serialize();
    EXPECT_FALSE(sText.contains("s3cret"));
    EXPECT_TRUE(sText.contains("\nApp.NetworkProxy.Passwd=\n"));
    EXPECT_FALSE(sText.contains(_CAppSettings::textEncodingPrivate("s3cret", -1)));
    // The session keeps it; a fresh load in the same session finds it there.
    auto pBack = loadedFrom(_CKeyValEntries(sText));
    // The text loaded here has an empty password, so the value can only have come from the store.
    EXPECT_EQ(pBack->m_sAppNetworkProxyPasswd, "s3cret");
    // Cleared password: the store entry goes.
    pBack->m_sAppNetworkProxyPasswd.clear();
    // The returned entries are not needed; the call is made for its effect on the store.
    savedFrom(*pBack);
    // QString treats a null and an empty string as equal, so this holds whichever of them the
    // store returns for an absent entry.
    EXPECT_EQ(_CCredentialStore::instance().read("Tarnel.NetworkProxy", "bob"), QString());
    _CCredentialStore::instance().clear();
}

TEST(SettingsFile, LegacyPackedProxyPasswordIsMigratedOnce)
{
    _CCredentialStore::instance().clear();
    struct Case
    {
        QString sStored;
        QString sPasswd;
    };
    // Both packed forms, made with -1 and with 0, must unpack to the same password.
    const Case vCases[] = {
        {_CAppSettings::textEncodingPrivate("old pw", -1), "old pw"},
        {_CAppSettings::textEncodingPrivate("old pw", 0), "old pw"},
        {"plain-text", "plain-text"}, // does not unpack: used as it stands
    };
    // The cases share the user name on purpose. When the third one loads, the store still holds
    // the password of the second, yet the text in the settings wins and then replaces it in the
    // store.
    for (const Case& c : vCases) {
        _CKeyValEntries xIn;
        iniPut(xIn, "App.NetworkProxy.Username", "u");
        iniPut(xIn, "App.NetworkProxy.Passwd", c.sStored);
        auto pOpt = loadedFrom(xIn);
        EXPECT_EQ(pOpt->m_sAppNetworkProxyPasswd, c.sPasswd);
        const _CKeyValEntries xOut = savedFrom(*pOpt);
        // With the key now empty, the next load takes the password from the store, so the old
        // value is moved a single time.
        EXPECT_EQ(stored(xOut, "App.NetworkProxy.Passwd"), QString());
        EXPECT_EQ(_CCredentialStore::instance().read("Tarnel.NetworkProxy", "u"), c.sPasswd);
    }
    _CCredentialStore::instance().clear();
}

TEST(SettingsFile, ShortcutsSaveAtomicallyAndLoadBack)
{
    _CAppSettings xOpt;
    xOpt.loadAppVerInfo();
    iniPut(xOpt.m_xShortcutEntries, "Menu.File.Open", "Ctrl+O");
    ASSERT_TRUE(xOpt.saveAppShortcuts());
    const QString sPath = xOpt.getUserKeyboardShortcutsFilePath(false);
    EXPECT_EQ(modeOf(sPath), 0600u);
    EXPECT_TRUE(readBytes(sPath).startsWith("\xEF\xBB\xBF"));

    tarnel_test::TempDir xDir;
    _CAppSettings xBack;
    xBack.loadAppVerInfo();
    // A different value is put in first, so the result below shows that the file was read and did
    // override it.
    iniPut(xBack.m_xShortcutEntries, "Menu.File.Open", "F2");
    // This settings file does not exist. The shortcuts are read during the same call from their
    // own file in the home folder, the one saved above.
    xBack.loadAppSettings(q(xDir.file("s.ini")));
    QString s;
    iniGet(xBack.m_xShortcutEntries, "Menu.File.Open", s, QString());
    EXPECT_EQ(s, "Ctrl+O"); // a key read again replaces its value
    QFile::remove(sPath);
}

TEST(SettingsFile, MimeTypesAndNamedColoursFollowTheirGrammar)
{
    tarnel_test::TempDir xDir;
    const QString sSpecs = q(xDir.path()) + "/specs/";
    ASSERT_TRUE(QDir().mkpath(sSpecs));
    // Blanks around both parts are trimmed and the extension is lowered. Lines without a comma, or
    // with nothing before it, are skipped, and the second "txt" line replaces the first.
    ASSERT_TRUE(writeText(sSpecs + "mimetypes.ini", "// comment\n# also\n PNG , image/png \n,x\nnoComma\n"
                                                    "txt,text/plain\ntxt,text/x-later\nempty,\n"));
    // Five lines are valid: Red, red, Blue, white and black. The others lack a name, an equals
    // sign or a colour that QColor can read.
    ASSERT_TRUE(writeText(sSpecs + "namedcolors.ini",
                          "# c\n\nRed=#ff0000\nred=#FF0000\n=blue\nnoEquals\nbad=notacolour\n"
                          "Blue = blue\nwhite=#fff\nblack=#000000\n"));
    const QString sIni = q(xDir.file("s.ini"));
    ASSERT_TRUE(writeText(sIni, "App.Path.Specs=" + sSpecs));
    _CAppSettings xOpt;
    xOpt.loadAppSettings(sIni);
    EXPECT_EQ(xOpt.mimeTypeOf("png"), "image/png");
    EXPECT_EQ(xOpt.mimeTypeOf("PnG"), "image/png");
    // The lookup takes a bare extension, so callers must strip the dot themselves.
    EXPECT_EQ(xOpt.mimeTypeOf(".png"), QString());
    EXPECT_EQ(xOpt.mimeTypeOf("txt"), "text/x-later");
    EXPECT_EQ(xOpt.mimeTypeOf("empty"), QString());
    EXPECT_EQ(xOpt.mimeTypeOf(QString()), QString());

    // Names are lowered as map keys, so "Red" and "red" share one entry and five valid lines give
    // four.
    EXPECT_EQ(xOpt.m_mColorsByName.size(), 4); // red, blue, white, black
    EXPECT_EQ(xOpt.m_mColorsByName.value("red"), QColor(255, 0, 0));
    EXPECT_EQ(xOpt.m_mNamesByColor.value("#ff0000"), "red"); // the later spelling
    // Unlike the map, the list keeps both spellings of red. The assertion protects the indexing
    // below.
    ASSERT_EQ(xOpt.m_vNamedColors.size(), 5);
    // Sorted by hue, lightness, saturation; achromatic colours (hue -1) first.
    EXPECT_EQ(xOpt.m_vNamedColors[0].first, "black");
    EXPECT_EQ(xOpt.m_vNamedColors[1].first, "white");
    // Red has hue 0 and blue 240. The two spellings of red are equal in all three sort values and
    // stand in the order of the file.
    EXPECT_EQ(xOpt.m_vNamedColors[2].first, "Red");
    EXPECT_EQ(xOpt.m_vNamedColors[3].first, "red");
    EXPECT_EQ(xOpt.m_vNamedColors[4].first, "Blue");
}

// Two copies of the program on one settings file: each reads it at its start, the other
// writes it meanwhile, then this one. What either added to the lists both can change (the
// recent databases, the named text styles, the scripts' store, the recovery files still to
// tell) is kept, what this
// copy recorded comes first, what either removed stays removed, and a record or value this
// copy left as it was takes the other's newer one.
TEST(SettingsFile, ListsTwoCopiesChangeAreMergedWhenWritten)
{
    tarnel_test::TempDir xDir;
    const QString sPath = q(xDir.file("two.ini"));
    const auto fnRecord = [](const char* psz, const char* pszLast = "") {
        _CMruDbEntry x;
        x.m_sDbFilePath = QLatin1String(psz);
        x.m_sLastQsfPath = QLatin1String(pszLast);
        return x;
    };
    {
        // Writes the common starting point. A name tells what happens to its record: "here" and
        // "there" stand for the copy that removes or changes it.
        _CAppSettings xFirst;
        xFirst.m_vMRUDBs = {fnRecord("/d/kept.kvx"), fnRecord("/d/gone-here.kvx"),
                            fnRecord("/d/gone-there.kvx"), fnRecord("/d/newer-there.kvx", "/old/")};
        xFirst.m_mP = {{"kept", "1"}, {"gone-here", "1"}, {"gone-there", "1"}, {"newer-there", "old"}};
        xFirst.m_vAppRecoveryFiles = QStringList{"/r/told-here.html", "/r/still.html"};
        for (const char* psz : {"Keep", "GoneHere", "GoneThere"}) {
            _CNamedTextStyle x;
            x.m_sName = QLatin1String(psz);
            xFirst.m_xTextStyle.add(x, true);
        }
        ASSERT_TRUE(xFirst.saveAppSettings(sPath));
    }
    const auto fnDrop = [](_CAppSettings& x, const char* psz) {
        // An entry compares with a plain text by its database path, so the rest of the record does
        // not matter for the removal.
        x.m_vMRUDBs.erase(std::remove_if(x.m_vMRUDBs.begin(), x.m_vMRUDBs.end(),
                                         [&](const _CMruDbEntry& e) { return e == QLatin1String(psz); }),
                          x.m_vMRUDBs.end());
    };
    // Both copies load the same state. That lets a later save tell a record the other copy removed
    // from one that was added here.
    _CAppSettings xHere, xThere;
    xHere.loadAppSettings(sPath);
    xThere.loadAppSettings(sPath);

    xThere.recordRecentDb(fnRecord("/d/there.kvx"));
    fnDrop(xThere, "/d/gone-there.kvx");
    // The loop takes references, so the record changes in place. Its path stays the same, which
    // makes this a newer version of a known record and not a new one.
    for (_CMruDbEntry& x : xThere.m_vMRUDBs) {
        if (x == QStringLiteral("/d/newer-there.kvx"))
            x.m_sLastQsfPath = QStringLiteral("/new/");
    }
    xThere.m_mP.insert("there", "2");
    xThere.m_mP.remove("gone-there");
    xThere.m_mP.insert("newer-there", "new");
    xThere.m_vAppRecoveryFiles << "/r/there.txt";
    const auto fnStyle = [](_CAppSettings& x, const char* psz) {
        _CNamedTextStyle s;
        s.m_sName = QLatin1String(psz);
        x.m_xTextStyle.add(s, true);
    };
    fnStyle(xThere, "There");
    xThere.m_xTextStyle.remove(xThere.m_xTextStyle.idOfName("GoneThere"));
    // This save comes first, so its result is what the other copy finds in the file when it saves.
    ASSERT_TRUE(xThere.saveAppSettings(sPath));

    // This copy still holds the state of its load: it has "gone-there" in its lists and knows
    // nothing of "there".
    xHere.recordRecentDb(fnRecord("/d/here.kvx"));
    fnDrop(xHere, "/d/gone-here.kvx");
    xHere.m_mP.insert("here", "3");
    xHere.m_mP.remove("gone-here");
    // The file still lists this entry, because the other copy wrote it back. The removal made here
    // has to win over that.
    xHere.m_vAppRecoveryFiles.removeAll("/r/told-here.html");
    fnStyle(xHere, "Here"); // the same new id as "There"
    xHere.m_xTextStyle.remove(xHere.m_xTextStyle.idOfName("GoneHere"));
    // The merge happens in this call. "gone-there" was loaded but is no longer in the file, so it
    // is dropped; "there" is in the file but was not loaded, so it is taken in.
    ASSERT_TRUE(xHere.saveAppSettings(sPath));
    // What this copy holds is what it wrote.
    EXPECT_EQ(xHere.m_vMRUDBs.size(), 4);

    _CAppSettings xNext;
    xNext.loadAppSettings(sPath);
    QStringList vRecent;
    // Path and last folder are joined without a separator, so the record that took the newer
    // folder reads "/d/newer-there.kvx/new/".
    for (const _CMruDbEntry& x : xNext.m_vMRUDBs)
        vRecent << x.m_sDbFilePath + x.m_sLastQsfPath;
    // The entry recorded by this copy leads, the one added by the other follows, and the records
    // both knew come last in their old order.
    EXPECT_EQ(vRecent.join(' ').toStdString(),
              "/d/here.kvx /d/there.kvx /d/kept.kvx /d/newer-there.kvx/new/");
    // This copy left "newer-there" at "old", so the value written by the other copy, "new", is the
    // one kept.
    const QMap<QString, QString> mExpected{
        {"kept", "1"}, {"there", "2"}, {"here", "3"}, {"newer-there", "new"}};
    EXPECT_EQ(xNext.m_mP, mExpected);
    EXPECT_EQ(xNext.m_vAppRecoveryFiles, (QStringList{"/r/still.html", "/r/there.txt"}));
    QStringList vStyles;
    QSet<qint64> sIds;
    for (const _CNamedTextStyle& x : xNext.m_xTextStyle.m_vStyles) {
        vStyles << x.m_sName;
        sIds.insert(x.m_nID);
    }
    EXPECT_EQ(vStyles.join(' ').toStdString(), "Keep Here There");
    // "Here" and "There" were given the same id in separate copies, so the merge has to renumber
    // one of them for three different ids to remain.
    EXPECT_EQ(sIds.size(), 3);
}
