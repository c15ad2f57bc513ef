// The registration command clipnest-register as a user runs it, each case with its own home,
// and a real headless Chromium that finds the host so registered and hands it pages.
#include "capturehost/ClipnestHost.h"
#include "capturehost/tests/HostProcess.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/HeadlessChromium.h"
#include "testsupport/Python.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnel_test::browserCapturePages;
using tarnel_test::c_szTestExtensionId;
using tarnel_test::capturePageJson;
using tarnel_test::ChildProcess;
using tarnel_test::ChromiumCaptureRun;
using tarnel_test::exists;
using tarnel_test::expand;
using tarnel_test::readFileBytes;
using tarnel_test::TempDir;
using tarnel_test::writeFileBytes;

namespace fs = std::filesystem;

const std::string c_sChromeId = c_szTestExtensionId;
const std::string c_sOtherChromeId = "abcdefghijklmnopabcdefghijklmnop";
const std::string c_sFirefoxId = "capture-test@tarnel.example";
const std::string c_sFirefoxGuid = "{0f3c5a4e-8d2b-4c6e-9a1f-2B7D3E4C5A6B}";

std::string runtimeDir()
{
    return tarnel_test::buildPath("TARNEL_RUNTIME_DIR");
}

struct CommandResult
{
    int nStatus = -1; // the exit status; -1 when it did not end by exit()
    std::string sOutput;
};

// One run of the command. vEnv changes the environment ("NAME=value", or "NAME" to remove);
// the configuration folders of the machine running the tests never count.
CommandResult runCommand(const std::vector<std::string>& vArgs, std::vector<std::string> vEnv,
                         const std::string& sCommand = runtimeDir() + "/clipnest-register")
{
    vEnv.insert(vEnv.begin(), {"XDG_CONFIG_HOME", "CHROME_CONFIG_HOME"});
    std::vector<std::string> vArgv = {sCommand};
    vArgv.insert(vArgv.end(), vArgs.begin(), vArgs.end());
    ChildProcess xRun;
    if (!xRun.start(vArgv, vEnv))
        return {-1, "could not start " + sCommand};
    if (!xRun.waitForExit(60000))
        return {-1, "did not end: " + xRun.output()};
    return {xRun.exitedNormally() ? xRun.exitStatus() : -1, xRun.output()};
}

// What a JSON reader finds in a manifest, written again with sorted keys and without its
// free-text description (which must be a string): "<not JSON: ...>" when it does not read.
std::string parsedManifest(const std::string& sPath)
{
    ChildProcess xPython;
    const std::string sCode = "import json, sys\n"
                              "m = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                              "assert isinstance(m.pop('description'), str)\n"
                              "print(json.dumps(m, sort_keys=True))\n";
    if (!xPython.start({tarnel_test::python3Program(), "-c", sCode, sPath}, {}) ||
        !xPython.waitForExit(60000))
        return "<python did not run>";
    std::string sOut = xPython.output();
    if (xPython.exitStatus() != 0)
        return "<not JSON: " + sOut + ">";
    while (!sOut.empty() && sOut.back() == '\n')
        sOut.pop_back();
    return sOut;
}

// The manifest with this list and host, as parsedManifest gives it.
std::string expectedManifest(const std::string& sListKey, const std::vector<std::string>& vEntries,
                             const std::string& sHost = tarnel_test::hostProgramPath())
{
    std::string sList;
    for (const std::string& sEntry : vEntries)
        sList += (sList.empty() ? "\"" : ", \"") + sEntry + "\"";
    std::string sHostJson;
    for (char c : sHost)
        sHostJson += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return "{\"" + sListKey + "\": [" + sList + "], \"name\": \"tarnel.clipnest\", \"path\": \"" + sHostJson +
           "\", \"type\": \"stdio\"}";
}

std::string chromeOrigin(const std::string& sId)
{
    return "chrome-extension://" + sId + "/";
}

std::string chromiumManifest(const std::string& sConfig)
{
    return sConfig + "/chromium/NativeMessagingHosts/tarnel.clipnest.json";
}

std::string chromeManifest(const std::string& sConfig)
{
    return sConfig + "/google-chrome/NativeMessagingHosts/tarnel.clipnest.json";
}

std::string firefoxManifest(const std::string& sHome)
{
    return sHome + "/.mozilla/native-messaging-hosts/tarnel.clipnest.json";
}

// Every folder and file below sRoot with its bytes ("<folder>" for a folder).
std::map<std::string, std::string> snapshot(const std::string& sRoot)
{
    std::map<std::string, std::string> mAll;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(sRoot, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string sPath = it->path().string();
        mAll[sPath] = it->is_directory(ec) ? std::string("<folder>") : readFileBytes(sPath);
    }
    return mAll;
}

// A folder that is not the running user's: made and given to "nobody" when the tests run
// as root, else the root folder.
std::string foreignFolder(const std::string& sWhere)
{
    if (::geteuid() != 0)
        return "/";
    const passwd* pNobody = ::getpwnam("nobody");
    fs::create_directories(sWhere);
    if (!pNobody || ::chown(sWhere.c_str(), pNobody->pw_uid, pNobody->pw_gid) != 0)
        return std::string();
    return sWhere;
}

} // namespace

// The shipped manifest names the built host by its absolute path; the command copies it for
// each browser with the ids given (each once), replaces the lists on the next run and takes
// the host away with --remove, leaving the browsers' folders and other hosts alone.
TEST(ClipnestRegister, RegistersTheHostForEachBrowserReplacesTheListAndRemovesIt)
{
    ASSERT_EQ(tarnel_test::hostProgramPath().front(), '/');
    EXPECT_EQ(parsedManifest(runtimeDir() + "/tarnel.clipnest.json"),
              expectedManifest("allowed_origins", {}));

    TempDir xTmp;
    const std::string sHome = xTmp.file("home");
    const std::string sConfig = sHome + "/.config";
    fs::create_directories(sConfig + "/chromium/NativeMessagingHosts");
    const std::string sOtherHost = sConfig + "/chromium/NativeMessagingHosts/other.host.json";
    ASSERT_TRUE(writeFileBytes(sOtherHost, "{\"name\": \"other.host\"}"));
    const std::vector<std::string> vEnv = {"HOME=" + sHome};

    CommandResult xRun = runCommand({c_sChromeId, c_sFirefoxId, c_sFirefoxGuid, c_sChromeId}, vEnv);
    ASSERT_EQ(xRun.nStatus, 0) << xRun.sOutput;
    const std::string sChromeList = expectedManifest("allowed_origins", {chromeOrigin(c_sChromeId)});
    EXPECT_EQ(parsedManifest(chromiumManifest(sConfig)), sChromeList);
    EXPECT_EQ(parsedManifest(chromeManifest(sConfig)), sChromeList);
    EXPECT_EQ(parsedManifest(firefoxManifest(sHome)),
              expectedManifest("allowed_extensions", {c_sFirefoxId, c_sFirefoxGuid}));
    struct stat xStat = {};
    ASSERT_EQ(::stat(chromiumManifest(sConfig).c_str(), &xStat), 0);
    EXPECT_EQ(xStat.st_mode & 07777, 0644u);

    // Only Firefox ids now: Chromium and Chrome lose the host.
    xRun = runCommand({c_sFirefoxGuid}, vEnv);
    ASSERT_EQ(xRun.nStatus, 0) << xRun.sOutput;
    EXPECT_FALSE(exists(chromiumManifest(sConfig)));
    EXPECT_FALSE(exists(chromeManifest(sConfig)));
    EXPECT_EQ(parsedManifest(firefoxManifest(sHome)),
              expectedManifest("allowed_extensions", {c_sFirefoxGuid}));

    xRun = runCommand({c_sOtherChromeId}, vEnv);
    ASSERT_EQ(xRun.nStatus, 0) << xRun.sOutput;
    EXPECT_EQ(parsedManifest(chromeManifest(sConfig)),
              expectedManifest("allowed_origins", {chromeOrigin(c_sOtherChromeId)}));
    EXPECT_FALSE(exists(firefoxManifest(sHome)));

    for (int i = 0; i < 2; ++i) {
        xRun = runCommand({"--remove"}, vEnv);
        EXPECT_EQ(xRun.nStatus, 0) << xRun.sOutput;
    }
    EXPECT_FALSE(exists(chromiumManifest(sConfig)));
    EXPECT_FALSE(exists(chromeManifest(sConfig)));
    EXPECT_FALSE(exists(firefoxManifest(sHome)));
    EXPECT_EQ(readFileBytes(sOtherHost), "{\"name\": \"other.host\"}");
    EXPECT_TRUE(fs::is_directory(sConfig + "/google-chrome/NativeMessagingHosts"));
}

// A program folder copied or moved after the build (here to a path with a blank, a quote and
// a backslash in it) registers the host that lies beside the command there, by its absolute
// path, without a new build; the manifest of the folder itself stays as the build wrote it.
TEST(ClipnestRegister, TheHostBesideTheCommandIsRegisteredWhereverTheProgramFolderLies)
{
    TempDir xTmp;
    const std::string sHome = xTmp.file("home");
    fs::create_directories(sHome);
    const std::string sFolder = xTmp.file("installed \"copy\" \\ here");
    fs::create_directories(sFolder);
    for (const char* szFile : {"clipnest-register", "tarnel.clipnest.json", "clipnest-host"})
        fs::copy_file(runtimeDir() + "/" + szFile, sFolder + "/" + szFile);
    const std::string sShipped = readFileBytes(sFolder + "/tarnel.clipnest.json");

    const CommandResult xRun =
        runCommand({c_sChromeId, c_sFirefoxId}, {"HOME=" + sHome}, sFolder + "/clipnest-register");
    ASSERT_EQ(xRun.nStatus, 0) << xRun.sOutput;
    const std::string sHost = sFolder + "/clipnest-host";
    EXPECT_EQ(parsedManifest(chromiumManifest(sHome + "/.config")),
              expectedManifest("allowed_origins", {chromeOrigin(c_sChromeId)}, sHost));
    EXPECT_EQ(parsedManifest(chromeManifest(sHome + "/.config")),
              expectedManifest("allowed_origins", {chromeOrigin(c_sChromeId)}, sHost));
    EXPECT_EQ(parsedManifest(firefoxManifest(sHome)),
              expectedManifest("allowed_extensions", {c_sFirefoxId}, sHost));
    EXPECT_EQ(::access(sHost.c_str(), X_OK), 0);
    EXPECT_TRUE(readFileBytes(sFolder + "/tarnel.clipnest.json") == sShipped);
}

// Chromium and Chrome read the manifests of the default profile's folder, which their
// configuration variables move; Firefox's stay in the home folder.
TEST(ClipnestRegister, TheChromiumFoldersFollowTheirConfigurationVariables)
{
    struct Case
    {
        const char* szName;
        std::vector<std::string> vEnv;
        const char* szConfig;
    };
    const Case aCases[] = {
        {"Chromium's own variable first",
         {"CHROME_CONFIG_HOME=${tmp}/cch", "XDG_CONFIG_HOME=${tmp}/xdg"},
         "${tmp}/cch"},
        {"XDG configuration home", {"XDG_CONFIG_HOME=${tmp}/xdg"}, "${tmp}/xdg"},
        {"a relative path is no configuration home", {"XDG_CONFIG_HOME=xdg"}, "${home}/.config"},
    };
    for (const Case& xCase : aCases) {
        SCOPED_TRACE(xCase.szName);
        TempDir xTmp;
        const std::map<std::string, std::string> mVars = {{"tmp", xTmp.path()}, {"home", xTmp.file("home")}};
        for (const char* szDir : {"home", "cch", "xdg"})
            fs::create_directories(xTmp.file(szDir));
        std::vector<std::string> vEnv = expand(xCase.vEnv, mVars);
        vEnv.push_back("HOME=" + xTmp.file("home"));
        const CommandResult xRun =
            runCommand({c_sChromeId, c_sFirefoxId}, vEnv, runtimeDir() + "/clipnest-register");
        ASSERT_EQ(xRun.nStatus, 0) << xRun.sOutput;
        const std::string sConfig = expand(xCase.szConfig, mVars);
        EXPECT_TRUE(exists(chromiumManifest(sConfig))) << xRun.sOutput;
        EXPECT_TRUE(exists(chromeManifest(sConfig))) << xRun.sOutput;
        EXPECT_TRUE(exists(firefoxManifest(xTmp.file("home")))) << xRun.sOutput;
        // Nowhere else.
        const std::string sLeaf = "/NativeMessagingHosts/tarnel.clipnest.json";
        int nChromium = 0;
        for (const auto& xEntry : snapshot(xTmp.path())) {
            const std::string& sPath = xEntry.first;
            nChromium += sPath.size() > sLeaf.size() &&
                         sPath.compare(sPath.size() - sLeaf.size(), sLeaf.size(), sLeaf) == 0;
        }
        EXPECT_EQ(nChromium, 2);
    }
}

// Nothing but an extension id of the two forms reaches the JSON, and only folders of the
// user's own are written to: every refused run says why, ends with a failure status and
// leaves every file as it was, an earlier registration included.
TEST(ClipnestRegister, RefusesBadIdsAndFoldersNotOfTheUsersOwnAndWritesNothing)
{
    TempDir xTmp;
    const std::string sHome = xTmp.file("home");
    fs::create_directories(sHome);
    const std::string sForeign = foreignFolder(xTmp.file("foreign"));
    ASSERT_FALSE(sForeign.empty());
    // The command and its manifest moved away from the build: once without the host, once
    // with a manifest that names no host, once into a folder whose path JSON would carry
    // only escaped.
    for (const char* szDir : {"moved", "nopath", "tab\there"}) {
        fs::create_directories(xTmp.file(szDir));
        for (const char* szFile : {"clipnest-register", "tarnel.clipnest.json"})
            fs::copy_file(runtimeDir() + "/" + szFile, xTmp.file(szDir) + "/" + szFile);
    }
    for (const char* szDir : {"nopath", "tab\there"})
        fs::copy_file(tarnel_test::hostProgramPath(), xTmp.file(szDir) + "/clipnest-host");
    {
        std::string sManifest = readFileBytes(xTmp.file("nopath/tarnel.clipnest.json"));
        const size_t iPath = sManifest.find("  \"path\"");
        ASSERT_NE(iPath, std::string::npos);
        sManifest.erase(iPath, sManifest.find('\n', iPath) + 1 - iPath);
        ASSERT_TRUE(writeFileBytes(xTmp.file("nopath/tarnel.clipnest.json"), sManifest));
    }
    ASSERT_EQ(runCommand({c_sChromeId, c_sFirefoxId}, {"HOME=" + sHome}).nStatus, 0);
    // A configuration home of the user's own whose Chrome folder is another user's, with a
    // manifest of the host in it and one in Chromium's folder (as root only: another user's
    // folder is made for the test).
    const bool bForeignChrome = ::geteuid() == 0;
    if (bForeignChrome) {
        const std::string sPartly = xTmp.file("partly");
        fs::create_directories(sPartly + "/chromium/NativeMessagingHosts");
        ASSERT_TRUE(writeFileBytes(chromiumManifest(sPartly), "{}"));
        ASSERT_EQ(foreignFolder(sPartly + "/google-chrome/NativeMessagingHosts"),
                  sPartly + "/google-chrome/NativeMessagingHosts");
        ASSERT_TRUE(writeFileBytes(chromeManifest(sPartly), "{}"));
    }

    std::string sUpper = c_sChromeId;
    std::transform(sUpper.begin(), sUpper.end(), sUpper.begin(),
                   [](char c) { return char(std::toupper(c)); });
    struct Case
    {
        const char* szName;
        std::vector<std::string> vArgs;
        std::vector<std::string> vEnv; // HOME is the case's home unless the case sets it
        const char* szCommand;         // empty: the built command
        int nStatus;
        const char* szSays;
        bool bForeignChrome = false; // run only with that folder made
    };
    const Case aCases[] = {
        {"a quote", {"abcdefghijklmnop\", \"chrome-extension://x/"}, {}, "", 1, "not an extension id"},
        {"a line break", {c_sChromeId + "\n\"]"}, {}, "", 1, "not an extension id"},
        {"31 letters", {c_sChromeId.substr(0, 31)}, {}, "", 1, "not an extension id"},
        {"33 letters", {c_sChromeId + "a"}, {}, "", 1, "not an extension id"},
        {"upper case", {sUpper}, {}, "", 1, "not an extension id"},
        {"a letter after p", {"q" + c_sChromeId.substr(1)}, {}, "", 1, "not an extension id"},
        {"an origin instead of an id", {chromeOrigin(c_sChromeId)}, {}, "", 1, "not an extension id"},
        {"a wildcard", {"*"}, {}, "", 1, "not an extension id"},
        {"an empty id", {""}, {}, "", 1, "not an extension id"},
        {"no domain", {"capture@"}, {}, "", 1, "not an extension id"},
        {"two at signs", {"a@b@c"}, {}, "", 1, "not an extension id"},
        {"a quote in a Firefox id", {"a\"@b.example"}, {}, "", 1, "not an extension id"},
        {"braces around no GUID", {"{0f3c5a4e}"}, {}, "", 1, "not an extension id"},
        {"256 characters", {std::string(246, 'a') + "@b.example"}, {}, "", 1, "not an extension id"},
        {"a good id before a bad one", {c_sOtherChromeId, "x\\"}, {}, "", 1, "not an extension id"},
        {"no id", {}, {}, "", 2, "Usage:"},
        {"--remove with an id", {"--remove", c_sChromeId}, {}, "", 1, "--remove takes no extension id"},
        {"no HOME", {c_sOtherChromeId}, {"HOME"}, "", 1, "HOME does not name"},
        {"a relative HOME", {c_sOtherChromeId}, {"HOME=home"}, "", 1, "HOME does not name"},
        {"another user's HOME", {c_sOtherChromeId}, {"HOME=${foreign}"}, "", 1, "is not a folder of yours"},
        {"another user's configuration home",
         {"--remove"},
         {"XDG_CONFIG_HOME=${foreign}"},
         "",
         1,
         "is missing or not a folder of yours"},
        {"a missing configuration home",
         {c_sOtherChromeId},
         {"XDG_CONFIG_HOME=${tmp}/none"},
         "",
         1,
         "is missing or not a folder of yours"},
        {"moved without the host",
         {c_sOtherChromeId},
         {},
         "${tmp}/moved/clipnest-register",
         1,
         "no capture host"},
        {"a manifest that names no host",
         {c_sOtherChromeId},
         {},
         "${tmp}/nopath/clipnest-register",
         1,
         "is not the manifest the build writes"},
        {"a control character in the folder's path",
         {c_sOtherChromeId},
         {},
         "${tmp}/tab\there/clipnest-register",
         1,
         "holds a control character"},
        // Refused before Chromium's manifest is written or taken away: a run changes all
        // three browsers or none.
        {"another user's Chrome folder",
         {c_sOtherChromeId},
         {"XDG_CONFIG_HOME=${tmp}/partly"},
         "",
         1,
         "is not a folder of yours",
         true},
        {"another user's Chrome folder, --remove",
         {"--remove"},
         {"XDG_CONFIG_HOME=${tmp}/partly"},
         "",
         1,
         "is not a folder of yours",
         true},
    };
    const std::map<std::string, std::string> mVars = {{"tmp", xTmp.path()}, {"foreign", sForeign}};
    const auto mBefore = snapshot(xTmp.path());
    ASSERT_EQ(mBefore.count(chromiumManifest(sHome + "/.config")), 1u);
    for (const Case& xCase : aCases) {
        SCOPED_TRACE(xCase.szName);
        if (xCase.bForeignChrome && !bForeignChrome)
            continue;
        std::vector<std::string> vEnv = {"HOME=" + sHome};
        const std::vector<std::string> vCaseEnv = expand(xCase.vEnv, mVars);
        vEnv.insert(vEnv.end(), vCaseEnv.begin(), vCaseEnv.end());
        const std::string sCommand =
            *xCase.szCommand ? expand(xCase.szCommand, mVars) : runtimeDir() + "/clipnest-register";
        const CommandResult xRun = runCommand(xCase.vArgs, vEnv, sCommand);
        EXPECT_EQ(xRun.nStatus, xCase.nStatus) << xRun.sOutput;
        EXPECT_NE(xRun.sOutput.find(xCase.szSays), std::string::npos) << xRun.sOutput;
        EXPECT_EQ(snapshot(xTmp.path()), mBefore);
    }
}

// The road a user builds: clipnest-register with the extension's id, then a real headless
// Chromium whose extension sends pages by native messaging. Every page lands in the capture
// folder byte for byte as Chromium sent it, the marker names them all, and every answer the
// extension gets is the one the host's silence gives: "Native host has exited."
TEST(ClipnestRegister, AHeadlessChromiumHandsEveryPageToTheRegisteredHost)
{
    TempDir xTmp;
    const std::string sHome = xTmp.file("home");
    fs::create_directories(sHome);
    const CommandResult xRegister = runCommand({c_sChromeId}, {"HOME=" + sHome});
    ASSERT_EQ(xRegister.nStatus, 0) << xRegister.sOutput;

    const auto vBatches = browserCapturePages();
    const ChromiumCaptureRun xRun = tarnel_test::sendFromChromium(
        sHome, tarnel_test::buildPath("TARNEL_SOURCE_DIR", "/capturehost/tests/browser-extension"),
        xTmp.path(), vBatches);
    if (xRun.eOutcome == ChromiumCaptureRun::Outcome::NoChromium ||
        xRun.eOutcome == ChromiumCaptureRun::Outcome::CannotRun)
        GTEST_SKIP() << xRun.sWhy;
    ASSERT_EQ(xRun.eOutcome, ChromiumCaptureRun::Outcome::Sent) << xRun.sWhy;

    std::vector<std::string> vSent;
    for (const auto& vBatch : vBatches)
        for (const auto& xPage : vBatch)
            vSent.push_back(capturePageJson(xPage));
    std::vector<std::string> vAnswers;
    for (std::size_t i = 0; i < vSent.size(); ++i)
        vAnswers.push_back("capture " + std::to_string(i) + ": reply null, Native host has exited.");
    vAnswers.push_back("captures sent: " + std::to_string(vSent.size()));
    std::vector<std::string> vConsole = xRun.vConsole;
    std::sort(vConsole.begin(), vConsole.end() - 1); // the two sent at once answer in either order
    EXPECT_EQ(vConsole, vAnswers);

    const std::string sDrop = sHome + "/.clipnest";
    std::vector<std::string> vStored, vNames;
    for (const auto& xEntry : fs::directory_iterator(sDrop)) {
        const std::string sName = xEntry.path().filename().string();
        if (sName == _CClipnestHost::c_szReadyMarker)
            continue;
        vNames.push_back(sName);
        vStored.push_back(readFileBytes(xEntry.path().string()));
    }
    std::sort(vSent.begin(), vSent.end());
    std::sort(vStored.begin(), vStored.end());
    EXPECT_TRUE(vStored == vSent) << vStored.size() << " message files for " << vSent.size() << " pages";
    std::vector<std::string> vListed =
        _CClipnestHost::markerEntries(readFileBytes(sDrop + "/" + _CClipnestHost::c_szReadyMarker));
    std::sort(vListed.begin(), vListed.end());
    std::sort(vNames.begin(), vNames.end());
    EXPECT_EQ(vListed, vNames);
}
