// Runs the built clipnest-host as a child process, each case with its own home and
// standard input, and checks the exit status, both output streams and the drop folder.
#include "capturehost/ClipnestHost.h"
#include "capturehost/tests/HostProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define CAPTUREHOST_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAPTUREHOST_TEST_ASAN 1
#endif
#endif

namespace {

using tarnel_test::c_sMarker;
using tarnel_test::exists;
using tarnel_test::expand;
using tarnel_test::HostRunOptions;
using tarnel_test::HostRunResult;
using tarnel_test::lengthField;
using tarnel_test::message;
using tarnel_test::readFileBytes;
using tarnel_test::runHost;
using tarnel_test::TempDir;
using tarnel_test::writeFileBytes;

const std::string c_sOldMarker =
    "Fn[0]=__kestrow_clipnest_chrome_00000001.json\nFn.Count=1\n# older and longer\n";
constexpr const char* c_szMessagePrefix = "__kestrow_clipnest_chrome_";

// A string of exactly the bytes of a literal, NULs included.
template <std::size_t N> std::string bytes(const char (&aText)[N])
{
    return std::string(aText, N - 1);
}

// The names in a folder, sorted; nullopt when it cannot be listed.
std::optional<std::vector<std::string>> listFolder(const std::string& sPath)
{
    DIR* pDir = ::opendir(sPath.c_str());
    if (!pDir)
        return std::nullopt;
    std::vector<std::string> vNames;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string sName = pEntry->d_name;
        if (sName != "." && sName != "..")
            vNames.push_back(sName);
    }
    ::closedir(pDir);
    std::sort(vNames.begin(), vNames.end());
    return vNames;
}

mode_t modeOf(const std::string& sPath)
{
    struct stat xStat;
    return ::stat(sPath.c_str(), &xStat) == 0 ? (xStat.st_mode & 07777) : 0;
}

bool isFolder(const std::string& sPath)
{
    struct stat xStat;
    return ::lstat(sPath.c_str(), &xStat) == 0 && S_ISDIR(xStat.st_mode);
}

// The number in a message file name, or nullopt for any other name.
std::optional<std::uint32_t> messageNumber(const std::string& sName)
{
    if (sName.size() != 39 || sName.compare(0, 26, c_szMessagePrefix) != 0 ||
        sName.compare(34, 5, ".json") != 0)
        return std::nullopt;
    const std::string sDigits = sName.substr(26, 8);
    if (sDigits.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    const std::uint32_t nNumber = static_cast<std::uint32_t>(std::stoul(sDigits, nullptr, 16));
    if (_CClipnestHost::messageFileName(nNumber) != sName)
        return std::nullopt;
    return nNumber;
}

// The message files in a listing that are not in vBefore.
std::vector<std::string> newMessageFiles(const std::vector<std::string>& vNow,
                                         const std::vector<std::string>& vBefore)
{
    std::vector<std::string> vNew;
    for (const std::string& sName : vNow) {
        if (messageNumber(sName) && std::find(vBefore.begin(), vBefore.end(), sName) == vBefore.end())
            vNew.push_back(sName);
    }
    return vNew;
}

bool clockCovers(const HostRunResult& xRun, std::uint32_t nNumber)
{
    for (std::int64_t t = xRun.tBefore; t <= xRun.tAfter; ++t) {
        if (_CClipnestHost::fileNumberOf(t) == nNumber)
            return true;
    }
    return false;
}

// What every run must show, whatever its input.
void expectCleanExit(const HostRunResult& xRun)
{
    ASSERT_TRUE(xRun.bStarted) << "could not start " << tarnel_test::hostProgramPath();
    EXPECT_TRUE(xRun.bExited) << "ended by signal " << xRun.nSignal;
    EXPECT_EQ(xRun.nExitStatus, 0);
    EXPECT_EQ(xRun.sStdout, "");
}

const std::vector<std::string> c_vStoredTwoBytes = {
    "Num nLen=2 nRead=4",
    "Dat nLen=2 nRead=2",
    "Write fnJson: ${dir}/${json} nLen=2",
    "Write fnReady: ${dir}/__kestrow_clipnest.ready",
    "{'err': 'OK'}",
};

std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> vParts)
{
    std::vector<std::string> vAll;
    for (const auto& vPart : vParts)
        vAll.insert(vAll.end(), vPart.begin(), vPart.end());
    return vAll;
}

const std::vector<std::string> c_vStart = {"Invoking clipnest host (Unix) ..."};
const std::vector<std::string> c_vDirOK = {"sDir=${dir} bOK=1"};
const std::vector<std::string> c_vBadLength = {"{'err': 'Bad data length'}"};

// ---------------------------------------------------------------------------------
// The main table: one run per case.

enum class HomeSetup {
    Folder,              // a fresh folder
    FolderTrailingSlash, // the same, named with a trailing "/"
    NoWritePermission,   // mode 0555 (the child runs as "nobody" when we are root)
    UnderRegularFile,    // a path through a regular file: nothing can exist there
    RegularFile,         // a regular file, which passes the read/write test
};

enum class DropSetup {
    Missing,
    Folder,           // an empty folder, mode 0700
    FolderWithMarker, // with an older, longer marker, also hard-linked outside
    RegularFile,      // a regular file stands where the folder should be
};

struct ProgramCase
{
    const char* szName;
    HomeSetup eHome;
    DropSetup eDrop;
    mode_t nUmask;
    std::string sInput;
    std::int64_t nConsumed;              // bytes taken from standard input
    std::optional<std::string> oMessage; // content of the stored message file, if any
    std::vector<std::string> vErr;       // ${home}, ${dir} and ${json} are filled in
};

std::ostream& operator<<(std::ostream& xOut, const ProgramCase& xCase)
{
    return xOut << xCase.szName;
}

const std::string c_sBinaryJson = bytes("\xEF\xBB\xBF{\"t\":\"a\r\nb\0c\xFF\"}\r\n");

const ProgramCase c_aProgramCases[] = {
    {"EmptyInput", HomeSetup::Folder, DropSetup::Missing, 022, "", 0, std::nullopt,
     lines({c_vStart, c_vDirOK, {"Num nLen=0 nRead=0"}, c_vBadLength})},
    {"LengthZero", HomeSetup::Folder, DropSetup::Folder, 022, lengthField(0) + "{}", 4, std::nullopt,
     lines({c_vStart, c_vDirOK, {"Num nLen=0 nRead=4"}, c_vBadLength})},
    {"LengthMinusOne", HomeSetup::Folder, DropSetup::Folder, 022, bytes("\xFF\xFF\xFF\xFF{}"), 4,
     std::nullopt, lines({c_vStart, c_vDirOK, {"Num nLen=-1 nRead=4"}, c_vBadLength})},
    {"LengthMostNegative", HomeSetup::Folder, DropSetup::Folder, 022, lengthField(INT32_MIN) + "{}", 4,
     std::nullopt, lines({c_vStart, c_vDirOK, {"Num nLen=-2147483648 nRead=4"}, c_vBadLength})},
    {"Length128MiB", HomeSetup::Folder, DropSetup::Folder, 022, lengthField(0x8000000) + "{}", 4,
     std::nullopt, lines({c_vStart, c_vDirOK, {"Num nLen=134217728 nRead=4"}, c_vBadLength})},
    {"LengthFieldOneByte", HomeSetup::Folder, DropSetup::Folder, 022, "{", 1, std::nullopt,
     lines({c_vStart, c_vDirOK, {"Num nLen=123 nRead=1"}, c_vBadLength})},
    {"LengthFieldTwoBytes", HomeSetup::Folder, DropSetup::Folder, 022, "\x05\x01", 2, std::nullopt,
     lines({c_vStart, c_vDirOK, {"Num nLen=261 nRead=2"}, c_vBadLength})},
    {"LengthFieldThreeBytes", HomeSetup::Folder, DropSetup::Folder, 022, "\xFF\xFF\xFF", 3, std::nullopt,
     lines({c_vStart, c_vDirOK, {"Num nLen=16777215 nRead=3"}, c_vBadLength})},
    {"FewerMessageBytesThanAnnounced", HomeSetup::Folder, DropSetup::Folder, 022, lengthField(10) + "{\"a\"",
     8, std::nullopt,
     lines({c_vStart, c_vDirOK, {"Num nLen=10 nRead=4", "Dat nLen=10 nRead=4"}, c_vBadLength})},
    {"TwoByteMessage", HomeSetup::Folder, DropSetup::Missing, 022, message("{}"), 6, "{}",
     lines({c_vStart, c_vDirOK, c_vStoredTwoBytes})},
    {"BytesAfterMessageLeftUnread", HomeSetup::Folder, DropSetup::Folder, 022,
     message("{}") + message("[1]") + "more", 6, "{}", lines({c_vStart, c_vDirOK, c_vStoredTwoBytes})},
    {"MessageBytesPassedOnUnchanged", HomeSetup::Folder, DropSetup::Folder, 022, message(c_sBinaryJson),
     4 + static_cast<std::int64_t>(c_sBinaryJson.size()), c_sBinaryJson,
     lines({c_vStart,
            c_vDirOK,
            {"Num nLen=" + std::to_string(c_sBinaryJson.size()) + " nRead=4",
             "Dat nLen=" + std::to_string(c_sBinaryJson.size()) +
                 " nRead=" + std::to_string(c_sBinaryJson.size()),
             "Write fnJson: ${dir}/${json} nLen=" + std::to_string(c_sBinaryJson.size()),
             "Write fnReady: ${dir}/__kestrow_clipnest.ready", "{'err': 'OK'}"}})},
    {"ExistingMarkerReplaced", HomeSetup::Folder, DropSetup::FolderWithMarker, 022, message("{}"), 6, "{}",
     lines({c_vStart, c_vDirOK, c_vStoredTwoBytes})},
    {"ExistingMarkerKeptOnBadInput", HomeSetup::Folder, DropSetup::FolderWithMarker, 022, lengthField(0), 4,
     std::nullopt, lines({c_vStart, c_vDirOK, {"Num nLen=0 nRead=4"}, c_vBadLength})},
    {"MissingDropFolderCreatedUmask0", HomeSetup::Folder, DropSetup::Missing, 0, message("{}"), 6, "{}",
     lines({c_vStart, c_vDirOK, c_vStoredTwoBytes})},
    {"MissingDropFolderCreatedUmask077", HomeSetup::Folder, DropSetup::Missing, 077, message("{}"), 6, "{}",
     lines({c_vStart, c_vDirOK, c_vStoredTwoBytes})},
    {"HomeWithTrailingSlash", HomeSetup::FolderTrailingSlash, DropSetup::Missing, 022, message("{}"), 6, "{}",
     lines({c_vStart, c_vDirOK, c_vStoredTwoBytes})},
    {"HomeWithoutWritePermission", HomeSetup::NoWritePermission, DropSetup::Missing, 022, message("{}"), 0,
     std::nullopt, lines({c_vStart, {"sDir=${home} bOK=0", "{'err': 'Invalid directory'}"}})},
    {"HomeUnderRegularFile", HomeSetup::UnderRegularFile, DropSetup::Missing, 022, message("{}"), 0,
     std::nullopt, lines({c_vStart, {"sDir=${home} bOK=0", "{'err': 'Invalid directory'}"}})},
    {"HomeIsRegularFile", HomeSetup::RegularFile, DropSetup::Missing, 022, message("{}"), 0, std::nullopt,
     lines({c_vStart, {"sDir=${dir} bOK=0", "{'err': 'Invalid directory'}"}})},
    {"DropFolderIsRegularFile", HomeSetup::Folder, DropSetup::RegularFile, 022, message("{}"), 0,
     std::nullopt,
     lines({c_vStart,
            {"sDir=${dir} bOK=0", "Refused the capture folder ${dir}: it is a link or no folder",
             "{'err': 'Invalid directory'}"}})},
};

class ClipnestHostProgramTest : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(ClipnestHostProgramTest, RunLeavesExpectedStreamsAndFiles)
{
    const ProgramCase& xCase = GetParam();
    TempDir xTemp;
    const std::string sFile = xTemp.file("file");
    ASSERT_TRUE(writeFileBytes(sFile, "a regular file"));

    HostRunOptions xOptions;
    xOptions.nUmask = xCase.nUmask;
    xOptions.sInput = xCase.sInput;
    std::string sHomeFolder = xTemp.file("home"); // the real folder, when there is one
    switch (xCase.eHome) {
    case HomeSetup::Folder:
        xOptions.sHome = sHomeFolder;
        break;
    case HomeSetup::FolderTrailingSlash:
        xOptions.sHome = sHomeFolder + "/";
        break;
    case HomeSetup::NoWritePermission:
        xOptions.sHome = sHomeFolder;
        xOptions.bRunAsNobody = ::geteuid() == 0; // root would write anyway
        break;
    case HomeSetup::UnderRegularFile:
        xOptions.sHome = sFile + "/home";
        sHomeFolder.clear();
        break;
    case HomeSetup::RegularFile:
        xOptions.sHome = sFile;
        sHomeFolder.clear();
        break;
    }
    if (!sHomeFolder.empty()) {
        ASSERT_EQ(::mkdir(sHomeFolder.c_str(), 0755), 0);
    }
    const std::string sDrop = sHomeFolder + "/.clipnest";
    const std::string sMarkerLink = sHomeFolder + "/old-marker-link";
    switch (xCase.eDrop) {
    case DropSetup::Missing:
        break;
    case DropSetup::Folder:
        ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
        break;
    case DropSetup::FolderWithMarker:
        ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
        ASSERT_TRUE(writeFileBytes(sDrop + "/" + c_sMarker, c_sOldMarker));
        ASSERT_EQ(::link((sDrop + "/" + c_sMarker).c_str(), sMarkerLink.c_str()), 0);
        break;
    case DropSetup::RegularFile:
        ASSERT_TRUE(writeFileBytes(sDrop, "not a folder"));
        break;
    }
    if (xCase.eHome == HomeSetup::NoWritePermission) {
        ASSERT_EQ(::chmod(sHomeFolder.c_str(), 0555), 0);
    }
    const std::vector<std::string> vBefore = listFolder(sDrop).value_or(std::vector<std::string>());

    const HostRunResult xRun = runHost(xOptions);
    expectCleanExit(xRun);
    EXPECT_TRUE(xRun.bStderrEndsWithLineFeed);
    EXPECT_EQ(xRun.nInputConsumed, xCase.nConsumed);
    ::chmod(sHomeFolder.c_str(), 0755);

    // The drop folder: exactly what was there, plus the message file and the marker.
    const std::vector<std::string> vAfter = listFolder(sDrop).value_or(std::vector<std::string>());
    const std::vector<std::string> vNew = newMessageFiles(vAfter, vBefore);
    std::string sJson;
    if (xCase.oMessage) {
        ASSERT_EQ(vNew.size(), 1u) << "one new message file expected";
        sJson = vNew.front();
        EXPECT_TRUE(clockCovers(xRun, *messageNumber(sJson))) << sJson;
        std::vector<std::string> vExpected = vBefore;
        vExpected.push_back(sJson);
        if (std::find(vExpected.begin(), vExpected.end(), c_sMarker) == vExpected.end())
            vExpected.push_back(c_sMarker);
        std::sort(vExpected.begin(), vExpected.end());
        EXPECT_EQ(vAfter, vExpected) << "no temporary file may be left behind";
        EXPECT_EQ(readFileBytes(sDrop + "/" + sJson), *xCase.oMessage);
        EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), "Fn[0]=" + sJson + "\nFn.Count=1");
        // Owner only, whatever the file-creation mask allows.
        EXPECT_EQ(modeOf(sDrop + "/" + sJson), 0600u);
        EXPECT_EQ(modeOf(sDrop + "/" + c_sMarker), 0600u);
    } else {
        EXPECT_EQ(vAfter, vBefore) << "nothing may be written into the drop folder";
    }

    std::string sHomeText = xOptions.sHome;
    EXPECT_EQ(xRun.vStderrLines,
              expand(xCase.vErr, {{"home", sHomeText}, {"dir", sHomeText + "/.clipnest"}, {"json", sJson}}));

    if (xCase.eDrop == DropSetup::Missing && !sHomeFolder.empty()) {
        if (xCase.eHome == HomeSetup::NoWritePermission) {
            EXPECT_FALSE(exists(sDrop)) << "an unwritable home is never touched";
        } else {
            EXPECT_TRUE(isFolder(sDrop));
            EXPECT_EQ(modeOf(sDrop), 0700u);
        }
    }
    if (xCase.eDrop == DropSetup::FolderWithMarker) {
        // The old marker was replaced by a new file, not rewritten in place: a link to
        // the old one still shows the old text.
        EXPECT_EQ(readFileBytes(sMarkerLink), c_sOldMarker);
        if (!xCase.oMessage) {
            EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), c_sOldMarker);
        }
    }
    if (xCase.eDrop == DropSetup::RegularFile) {
        EXPECT_EQ(readFileBytes(sDrop), "not a folder");
    }
    EXPECT_EQ(readFileBytes(sFile), "a regular file");
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ClipnestHostProgramTest, ::testing::ValuesIn(c_aProgramCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& xInfo) {
                             return xInfo.param.szName;
                         });

// ---------------------------------------------------------------------------------
// An existing drop folder is used only when it is a real folder of the user's own that
// neither group nor others may write to; any other is refused, with the reason said on
// standard error, and nothing is written anywhere.

enum class FolderSetup {
    Private,             // mode 0700
    ReadableByAll,       // mode 0755: others may look, not write
    GroupWritable,       // mode 0770
    WorldWritable,       // mode 0777
    StickyWorldWritable, // mode 1777, as a shared temporary folder
    LinkToPrivate,       // a link to a folder of mode 0700
    OtherOwner,          // a folder of mode 0700 that belongs to "nobody" (needs root)
};

struct FolderCase
{
    const char* szName;
    FolderSetup eSetup;
    const char* szRefusal; // nullptr: the folder is used
};

std::ostream& operator<<(std::ostream& xOut, const FolderCase& xCase)
{
    return xOut << xCase.szName;
}

const FolderCase c_aFolderCases[] = {
    {"PrivateFolderUsed", FolderSetup::Private, nullptr},
    {"FolderReadableByAllUsed", FolderSetup::ReadableByAll, nullptr},
    {"GroupWritableRefused", FolderSetup::GroupWritable, "is writable by group or others"},
    {"WorldWritableRefused", FolderSetup::WorldWritable, "is writable by group or others"},
    {"StickyWorldWritableRefused", FolderSetup::StickyWorldWritable, "is writable by group or others"},
    {"LinkRefused", FolderSetup::LinkToPrivate, "is a link or no folder"},
    {"OtherOwnerRefused", FolderSetup::OtherOwner, "belongs to another user"},
};

class ClipnestHostFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(ClipnestHostFolderTest, OnlyAPrivateFolderTakesCaptures)
{
    const FolderCase& xCase = GetParam();
    TempDir xHome;
    const std::string sDrop = xHome.file(".clipnest");
    const std::string sTarget = xHome.file("real");
    std::string sFolder = sDrop; // where files would land
    switch (xCase.eSetup) {
    case FolderSetup::Private:
    case FolderSetup::ReadableByAll:
    case FolderSetup::GroupWritable:
    case FolderSetup::WorldWritable:
    case FolderSetup::StickyWorldWritable:
    case FolderSetup::OtherOwner: {
        const mode_t nMode = xCase.eSetup == FolderSetup::ReadableByAll         ? 0755
                             : xCase.eSetup == FolderSetup::GroupWritable       ? 0770
                             : xCase.eSetup == FolderSetup::WorldWritable       ? 0777
                             : xCase.eSetup == FolderSetup::StickyWorldWritable ? 01777
                                                                                : 0700;
        ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(sDrop.c_str(), nMode), 0);
        break;
    }
    case FolderSetup::LinkToPrivate:
        ASSERT_EQ(::mkdir(sTarget.c_str(), 0700), 0);
        ASSERT_EQ(::symlink(sTarget.c_str(), sDrop.c_str()), 0);
        sFolder = sTarget;
        break;
    }
    if (xCase.eSetup == FolderSetup::OtherOwner) {
        const passwd* pNobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !pNobody)
            GTEST_SKIP() << "needs root and a user nobody to make a folder of another user";
        ASSERT_EQ(::chown(sDrop.c_str(), pNobody->pw_uid, pNobody->pw_gid), 0);
    }
    struct stat xBefore = {};
    ASSERT_EQ(::lstat(sDrop.c_str(), &xBefore), 0);

    HostRunOptions xOptions;
    xOptions.sHome = xHome.path();
    xOptions.sInput = message("{}");
    const HostRunResult xRun = runHost(xOptions);
    expectCleanExit(xRun);

    const std::vector<std::string> vAfter = listFolder(sFolder).value_or(std::vector<std::string>());
    if (!xCase.szRefusal) {
        EXPECT_EQ(xRun.vStderrLines.back(), "{'err': 'OK'}") << xRun.sStderr;
        EXPECT_EQ(vAfter.size(), 2u);
        return;
    }
    EXPECT_EQ(xRun.vStderrLines,
              (std::vector<std::string>{"Invoking clipnest host (Unix) ...", "sDir=" + sDrop + " bOK=0",
                                        "Refused the capture folder " + sDrop + ": it " + xCase.szRefusal,
                                        "{'err': 'Invalid directory'}"}));
    EXPECT_EQ(xRun.nInputConsumed, 0);
    EXPECT_EQ(vAfter, std::vector<std::string>()) << "nothing may be written into a refused folder";
    // The refused folder is left as it was: the host does not repair it.
    struct stat xAfter = {};
    ASSERT_EQ(::lstat(sDrop.c_str(), &xAfter), 0);
    EXPECT_EQ(xAfter.st_mode, xBefore.st_mode);
    EXPECT_EQ(xAfter.st_uid, xBefore.st_uid);
}

INSTANTIATE_TEST_SUITE_P(Folders, ClipnestHostFolderTest, ::testing::ValuesIn(c_aFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& xInfo) {
                             return xInfo.param.szName;
                         });

// ---------------------------------------------------------------------------------
// HOME empty or unset: the password database's home. The child runs as "nobody", whose
// home must not exist, so the run cannot write into any real home of this machine.

struct PasswdHomeCase
{
    const char* szName;
    HostRunOptions::Home eHome;
};

std::ostream& operator<<(std::ostream& xOut, const PasswdHomeCase& xCase)
{
    return xOut << xCase.szName;
}

class ClipnestHostPasswdHomeTest : public ::testing::TestWithParam<PasswdHomeCase>
{
};

TEST_P(ClipnestHostPasswdHomeTest, UsesPasswordDatabaseHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    const passwd* pNobody = ::getpwnam("nobody");
    if (!pNobody || !pNobody->pw_dir || !*pNobody->pw_dir)
        GTEST_SKIP() << "no user nobody with a home";
    const std::string sNobodyHome = pNobody->pw_dir;
    if (exists(sNobodyHome))
        GTEST_SKIP() << "the home of nobody exists; not writing near it";

    HostRunOptions xOptions;
    xOptions.eHome = GetParam().eHome;
    xOptions.bRunAsNobody = true;
    xOptions.sInput = message("{}");
    const HostRunResult xRun = runHost(xOptions);
    expectCleanExit(xRun);
    EXPECT_EQ(xRun.vStderrLines,
              (std::vector<std::string>{"Invoking clipnest host (Unix) ...", "sDir=" + sNobodyHome + " bOK=0",
                                        "{'err': 'Invalid directory'}"}));
    EXPECT_EQ(xRun.nInputConsumed, 0);
    EXPECT_FALSE(exists(sNobodyHome));
}

INSTANTIATE_TEST_SUITE_P(HomeEmptyOrUnset, ClipnestHostPasswdHomeTest,
                         ::testing::Values(PasswdHomeCase{"Empty", HostRunOptions::Home::Empty},
                                           PasswdHomeCase{"Unset", HostRunOptions::Home::Unset}),
                         [](const ::testing::TestParamInfo<PasswdHomeCase>& xInfo) {
                             return xInfo.param.szName;
                         });

// ---------------------------------------------------------------------------------
// Runs that fail while writing: a file size limit cuts a write short, or the marker
// cannot be put in place. No marker may announce a broken message file.

struct WriteFailureCase
{
    const char* szName;
    std::string sJson;
    rlim_t nFileSizeLimit;
    bool bMarkerPathIsFolder;
    bool bMessageKept; // the message file stays (the marker failed), else nothing stays
    std::vector<std::string> vErr;
};

std::ostream& operator<<(std::ostream& xOut, const WriteFailureCase& xCase)
{
    return xOut << xCase.szName;
}

const WriteFailureCase c_aWriteFailureCases[] = {
    {"MessageFileCutShort",
     std::string(100, 'x'),
     10,
     false,
     false,
     {"Invoking clipnest host (Unix) ...", "sDir=${dir} bOK=1", "Num nLen=100 nRead=4",
      "Dat nLen=100 nRead=100", "Write fnJson: ${dir}/${json} nLen=10",
      "{'err': 'Failed to create json file'}"}},
    {"MarkerCutShort",
     "{}",
     20,
     false,
     true,
     {"Invoking clipnest host (Unix) ...", "sDir=${dir} bOK=1", "Num nLen=2 nRead=4", "Dat nLen=2 nRead=2",
      "Write fnJson: ${dir}/${json} nLen=2", "{'err': 'Failed to get ready to capture'}"}},
    {"MarkerPathIsFolder",
     "{}",
     RLIM_INFINITY,
     true,
     true,
     {"Invoking clipnest host (Unix) ...", "sDir=${dir} bOK=1", "Num nLen=2 nRead=4", "Dat nLen=2 nRead=2",
      "Write fnJson: ${dir}/${json} nLen=2", "{'err': 'Failed to get ready to capture'}"}},
};

class ClipnestHostWriteFailureTest : public ::testing::TestWithParam<WriteFailureCase>
{
};

TEST_P(ClipnestHostWriteFailureTest, NoMarkerForBrokenCapture)
{
    const WriteFailureCase& xCase = GetParam();
    TempDir xHome;
    const std::string sDrop = xHome.file(".clipnest");
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    if (xCase.bMarkerPathIsFolder) {
        ASSERT_EQ(::mkdir((sDrop + "/" + c_sMarker).c_str(), 0700), 0);
    }
    const std::vector<std::string> vBefore = *listFolder(sDrop);

    HostRunOptions xOptions;
    xOptions.sHome = xHome.path();
    xOptions.sInput = message(xCase.sJson);
    xOptions.nFileSizeLimit = xCase.nFileSizeLimit;
    const HostRunResult xRun = runHost(xOptions);
    expectCleanExit(xRun);

    const std::vector<std::string> vAfter = *listFolder(sDrop);
    const std::vector<std::string> vNew = newMessageFiles(vAfter, vBefore);
    std::vector<std::string> vExpected = vBefore;
    if (xCase.bMessageKept) {
        ASSERT_EQ(vNew.size(), 1u);
        EXPECT_EQ(readFileBytes(sDrop + "/" + vNew.front()), xCase.sJson);
        vExpected.push_back(vNew.front());
        std::sort(vExpected.begin(), vExpected.end());
    }
    EXPECT_EQ(vAfter, vExpected) << "no cut-short file and no temporary marker may be left";
    if (xCase.bMarkerPathIsFolder) {
        EXPECT_EQ(listFolder(sDrop + "/" + c_sMarker), std::vector<std::string>());
    }

    // The message file's name comes from the clock; when it was removed, any second of
    // the run may have given it.
    bool bMatched = false;
    for (std::int64_t t = xRun.tBefore; t <= xRun.tAfter && !bMatched; ++t) {
        const std::string sJson =
            vNew.empty() ? _CClipnestHost::messageFileName(_CClipnestHost::fileNumberOf(t)) : vNew.front();
        bMatched = xRun.vStderrLines == expand(xCase.vErr, {{"dir", sDrop}, {"json", sJson}});
    }
    EXPECT_TRUE(bMatched) << xRun.sStderr;
}

INSTANTIATE_TEST_SUITE_P(Writes, ClipnestHostWriteFailureTest, ::testing::ValuesIn(c_aWriteFailureCases),
                         [](const ::testing::TestParamInfo<WriteFailureCase>& xInfo) {
                             return xInfo.param.szName;
                         });

// ---------------------------------------------------------------------------------
// Standard streams that are closed or broken: the capture is stored all the same and
// the exit status stays 0.

struct StreamCase
{
    const char* szName;
    bool bCloseStdin, bCloseStdout, bCloseStderr, bStderrToClosedPipe;
    bool bStored;
};

std::ostream& operator<<(std::ostream& xOut, const StreamCase& xCase)
{
    return xOut << xCase.szName;
}

const StreamCase c_aStreamCases[] = {
    {"StdinClosed", true, false, false, false, false},
    {"StdoutAndStderrClosed", false, true, true, false, true},
    {"StderrClosed", false, false, true, false, true},
    {"StderrReaderGone", false, false, false, true, true},
};

class ClipnestHostStreamTest : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(ClipnestHostStreamTest, CaptureUnaffected)
{
    const StreamCase& xCase = GetParam();
    TempDir xHome;
    HostRunOptions xOptions;
    xOptions.sHome = xHome.path();
    xOptions.sInput = message("{\"k\":1}");
    xOptions.bCloseStdin = xCase.bCloseStdin;
    xOptions.bCloseStdout = xCase.bCloseStdout;
    xOptions.bCloseStderr = xCase.bCloseStderr;
    xOptions.bStderrToClosedPipe = xCase.bStderrToClosedPipe;
    const HostRunResult xRun = runHost(xOptions);
    expectCleanExit(xRun);
    if (xCase.bCloseStderr || xCase.bStderrToClosedPipe) {
        EXPECT_EQ(xRun.sStderr, "");
    }

    const std::string sDrop = xHome.file(".clipnest");
    const std::vector<std::string> vAfter = listFolder(sDrop).value_or(std::vector<std::string>());
    if (!xCase.bStored) {
        EXPECT_EQ(vAfter, std::vector<std::string>());
        EXPECT_EQ(xRun.vStderrLines.back(), "{'err': 'Bad data length'}");
        return;
    }
    const std::vector<std::string> vNew = newMessageFiles(vAfter, {});
    ASSERT_EQ(vNew.size(), 1u);
    EXPECT_EQ(vAfter.size(), 2u);
    EXPECT_EQ(readFileBytes(sDrop + "/" + vNew.front()), "{\"k\":1}");
    EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), "Fn[0]=" + vNew.front() + "\nFn.Count=1");
}

INSTANTIATE_TEST_SUITE_P(Streams, ClipnestHostStreamTest, ::testing::ValuesIn(c_aStreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& xInfo) {
                             return xInfo.param.szName;
                         });

// ---------------------------------------------------------------------------------

TEST(ClipnestHostProgram, TwoRunsInOneSecondKeepBothMessages)
{
    TempDir xHome;
    const std::string sDrop = xHome.file(".clipnest");
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    // Files named for this second and the next few stand for runs that came first; a
    // run started within them must step past all of them.
    const std::int64_t t0 = static_cast<std::int64_t>(::time(nullptr));
    std::map<std::string, std::string> mTaken;
    for (int i = 0; i < 6; ++i) {
        const std::string sName = _CClipnestHost::messageFileName(_CClipnestHost::fileNumberOf(t0 + i));
        mTaken[sName] = "earlier capture " + std::to_string(i);
        ASSERT_TRUE(writeFileBytes(sDrop + "/" + sName, mTaken[sName]));
    }

    std::vector<std::string> vSeen;
    for (const std::string& sJson : {std::string("{\"run\":1}"), std::string("{\"run\":2}")}) {
        std::vector<std::string> vBefore = *listFolder(sDrop);
        HostRunOptions xOptions;
        xOptions.sHome = xHome.path();
        xOptions.sInput = message(sJson);
        const HostRunResult xRun = runHost(xOptions);
        expectCleanExit(xRun);
        EXPECT_EQ(xRun.vStderrLines.back(), "{'err': 'OK'}");
        const std::vector<std::string> vNew = newMessageFiles(*listFolder(sDrop), vBefore);
        ASSERT_EQ(vNew.size(), 1u);
        const std::uint32_t nNumber = *messageNumber(vNew.front());
        // The next free number after the taken ones, unless the clock had passed them.
        EXPECT_GE(nNumber, _CClipnestHost::fileNumberOf(t0 + 6 + static_cast<std::int64_t>(vSeen.size())));
        EXPECT_LE(nNumber,
                  std::max(_CClipnestHost::fileNumberOf(t0 + 6 + static_cast<std::int64_t>(vSeen.size())),
                           _CClipnestHost::fileNumberOf(xRun.tAfter)));
        EXPECT_EQ(readFileBytes(sDrop + "/" + vNew.front()), sJson);
        // Nothing takes the captures: the second run's marker still names the first one's
        // message, before its own (the files that stood there before were never listed).
        vSeen.push_back(vNew.front());
        EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), _CClipnestHost::readyMarkerText(vSeen));
        mTaken[vNew.front()] = sJson;
    }
    for (const auto& [sName, sContent] : mTaken)
        EXPECT_EQ(readFileBytes(sDrop + "/" + sName), sContent) << sName;
    EXPECT_EQ(listFolder(sDrop)->size(), mTaken.size() + 1);
}

// Runs that overlap, as when the user captures several pages at once, while nothing takes
// the captures: every message is stored and every one stays announced by the marker.
TEST(ClipnestHostProgram, OverlappingRunsAllStayListed)
{
    TempDir xHome;
    const std::string sDrop = xHome.file(".clipnest");
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    constexpr int c_nRuns = 8;
    std::vector<HostRunResult> vRuns(c_nRuns);
    std::vector<std::thread> vThreads;
    for (int i = 0; i < c_nRuns; ++i) {
        vThreads.emplace_back([&vRuns, &xHome, i] {
            HostRunOptions xOptions;
            xOptions.sHome = xHome.path();
            xOptions.sInput = message("{\"run\":" + std::to_string(i) + "}");
            vRuns[static_cast<std::size_t>(i)] = runHost(xOptions);
        });
    }
    for (std::thread& x : vThreads)
        x.join();
    for (const HostRunResult& xRun : vRuns) {
        expectCleanExit(xRun);
        EXPECT_EQ(xRun.vStderrLines.back(), "{'err': 'OK'}") << xRun.sStderr;
    }
    const std::vector<std::string> vFiles = newMessageFiles(*listFolder(sDrop), {});
    EXPECT_EQ(vFiles.size(), static_cast<std::size_t>(c_nRuns));
    std::vector<std::string> vListed = _CClipnestHost::markerEntries(readFileBytes(sDrop + "/" + c_sMarker));
    std::sort(vListed.begin(), vListed.end());
    EXPECT_EQ(vListed, vFiles);
    EXPECT_EQ(listFolder(sDrop)->size(), vFiles.size() + 1) << "no temporary marker may be left";
}

// Whether a request for the flock of the file with that inode waits in the kernel (a line
// of /proc/locks marked "->").
bool flockWaitsOn(ino_t nInode)
{
    std::ifstream xLocks("/proc/locks"); // read as a stream: the file tells no size
    const std::string sInode = ":" + std::to_string(nInode) + " ";
    for (std::string sLine; std::getline(xLocks, sLine);)
        if (sLine.find("-> FLOCK") != std::string::npos && sLine.find(sInode) != std::string::npos)
            return true;
    return false;
}

// The program that takes the captures reads the folder under its lock. While something
// holds it, a run puts nothing into the folder (a message without its marker is half a
// drop to a reader); once it is free, message and marker arrive together.
TEST(ClipnestHostProgram, ADropWaitsForTheFolderLockBeforeItWritesAnything)
{
    TempDir xHome;
    const std::string sDrop = xHome.file(".clipnest");
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    struct stat xFolder = {};
    ASSERT_EQ(::stat(sDrop.c_str(), &xFolder), 0);
    const int fdLock = ::open(sDrop.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fdLock, 0);
    ASSERT_EQ(::flock(fdLock, LOCK_EX), 0);

    HostRunResult xRun;
    std::thread xHost([&] {
        HostRunOptions xOptions;
        xOptions.sHome = xHome.path();
        xOptions.sInput = message("{\"title\":\"held\"}");
        xRun = runHost(xOptions);
    });
    // Until the run asks for the lock, as the kernel shows it (30 s at most).
    EXPECT_TRUE(tarnel_test::waitFor([&] { return flockWaitsOn(xFolder.st_ino); }, 30000))
        << "the run never asked for the folder's lock";
    EXPECT_EQ(*listFolder(sDrop), std::vector<std::string>()) << "written while the folder was locked";
    ::close(fdLock);
    xHost.join();

    expectCleanExit(xRun);
    EXPECT_EQ(xRun.vStderrLines.back(), "{'err': 'OK'}") << xRun.sStderr;
    const std::vector<std::string> vFiles = newMessageFiles(*listFolder(sDrop), {});
    ASSERT_EQ(vFiles.size(), 1u);
    EXPECT_EQ(readFileBytes(sDrop + "/" + vFiles[0]), "{\"title\":\"held\"}");
    EXPECT_EQ(_CClipnestHost::markerEntries(readFileBytes(sDrop + "/" + c_sMarker)), vFiles);
}

TEST(ClipnestHostProgram, MessageBufferOutOfMemory)
{
    TempDir xHome;
    HostRunOptions xOptions;
    xOptions.sHome = xHome.path();
    xOptions.sInput = lengthField(_CClipnestHost::c_nMaxMessageLength) + "{}";
#ifdef CAPTUREHOST_TEST_ASAN
    // The sanitizer reserves far more address space than any limit would leave; its
    // own allocation cap stands in.
    const char* szAsan = std::getenv("ASAN_OPTIONS");
    xOptions.vExtraEnv.push_back(std::string("ASAN_OPTIONS=") +
                                 (szAsan && *szAsan ? std::string(szAsan) + ":" : "") +
                                 "max_allocation_size_mb=64:allocator_may_return_null=1");
#else
    xOptions.nAddressSpaceLimit = 64u << 20; // too little for a 128 MiB buffer
#endif
    HostRunResult xRun = runHost(xOptions);
    expectCleanExit(xRun);
#ifdef CAPTUREHOST_TEST_ASAN
    // The sanitizer's own warning about the refused allocation is not ours.
    xRun.vStderrLines.erase(std::remove_if(xRun.vStderrLines.begin(), xRun.vStderrLines.end(),
                                           [](const std::string& s) { return s.rfind("==", 0) == 0; }),
                            xRun.vStderrLines.end());
#endif
    EXPECT_EQ(xRun.vStderrLines,
              (std::vector<std::string>{"Invoking clipnest host (Unix) ...",
                                        "sDir=" + xHome.path() + "/.clipnest bOK=1",
                                        "Num nLen=134217727 nRead=4", "{'err': 'Not enough memory'}"}));
    EXPECT_EQ(xRun.nInputConsumed, 4);
    EXPECT_EQ(listFolder(xHome.file(".clipnest")), std::vector<std::string>());
}

// ---------------------------------------------------------------------------------
// Messages through a pipe, as the browser sends them: the input arrives in pieces.

// A byte pattern that changes with the offset, so a lost or repeated piece shows.
char patternByte(std::int64_t n)
{
    return static_cast<char>((n ^ (n >> 8) ^ (n >> 16) ^ (n >> 24)) & 0xFF);
}

bool writeAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t nDone = ::write(fd, p, n);
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone <= 0)
            return false;
        p += nDone;
        n -= static_cast<std::size_t>(nDone);
    }
    return true;
}

void checkPipedMessage(std::int32_t nLen)
{
    const std::string sTrailer = message("{\"next\":true}");
    TempDir xHome;
    HostRunOptions xOptions;
    xOptions.sHome = xHome.path();
    xOptions.pipeWriter = [nLen, &sTrailer](int fd) -> std::int64_t {
        std::int64_t nWritten = 0;
        const std::string sField = lengthField(nLen);
        if (!writeAll(fd, sField.data(), sField.size()))
            return nWritten;
        nWritten += 4;
        std::vector<char> vChunk(65536 + 17); // not a multiple of the pipe's buffer
        for (std::int64_t nPos = 0; nPos < nLen;) {
            const std::size_t nPart =
                static_cast<std::size_t>(std::min<std::int64_t>(vChunk.size(), nLen - nPos));
            for (std::size_t i = 0; i < nPart; ++i)
                vChunk[i] = patternByte(nPos + static_cast<std::int64_t>(i));
            if (!writeAll(fd, vChunk.data(), nPart))
                return nWritten;
            nPos += static_cast<std::int64_t>(nPart);
            nWritten += static_cast<std::int64_t>(nPart);
        }
        if (writeAll(fd, sTrailer.data(), sTrailer.size()))
            nWritten += static_cast<std::int64_t>(sTrailer.size());
        return nWritten;
    };
    const HostRunResult xRun = runHost(xOptions);
    expectCleanExit(xRun);
    EXPECT_EQ(xRun.nInputConsumed, 4 + static_cast<std::int64_t>(nLen)) << "the trailer must stay unread";

    const std::string sDrop = xHome.file(".clipnest");
    const std::vector<std::string> vNew =
        newMessageFiles(listFolder(sDrop).value_or(std::vector<std::string>()), {});
    ASSERT_EQ(vNew.size(), 1u) << xRun.sStderr;
    const std::string sLen = std::to_string(nLen);
    EXPECT_EQ(xRun.vStderrLines, (std::vector<std::string>{
                                     "Invoking clipnest host (Unix) ...", "sDir=" + sDrop + " bOK=1",
                                     "Num nLen=" + sLen + " nRead=4", "Dat nLen=" + sLen + " nRead=" + sLen,
                                     "Write fnJson: " + sDrop + "/" + vNew.front() + " nLen=" + sLen,
                                     "Write fnReady: " + sDrop + "/" + c_sMarker, "{'err': 'OK'}"}));
    EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), "Fn[0]=" + vNew.front() + "\nFn.Count=1");

    // Compare the stored file piece by piece rather than holding a second copy.
    const int fd = ::open((sDrop + "/" + vNew.front()).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<char> vBuf(1 << 20);
    std::int64_t nPos = 0;
    std::int64_t nFirstBad = -1;
    for (;;) {
        const ssize_t n = ::read(fd, vBuf.data(), vBuf.size());
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && nFirstBad < 0; ++i) {
            if (vBuf[static_cast<std::size_t>(i)] != patternByte(nPos + i))
                nFirstBad = nPos + i;
        }
        nPos += n;
    }
    ::close(fd);
    EXPECT_EQ(nPos, static_cast<std::int64_t>(nLen));
    EXPECT_EQ(nFirstBad, -1) << "first differing byte";
}

TEST(ClipnestHostProgram, MessageArrivingInPiecesStoredWhole)
{
    checkPipedMessage((1 << 20) + 3);
}

// Slow: 128 MiB through a pipe and onto the disk. `ctest -E Slow` leaves it out of a
// quick run; the full suite keeps it.
TEST(ClipnestHostProgramSlow, LargestMessageAccepted)
{
    checkPipedMessage(_CClipnestHost::c_nMaxMessageLength);
}

} // namespace
