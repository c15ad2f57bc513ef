// The capture host's logic through its seams: a fixed clock for the message file names
// and their collisions, and injected environment and password-database lookups.
#include "capturehost/ClipnestHost.h"
#include "capturehost/tests/HostProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnel_test::c_sMarker;
using tarnel_test::lengthField;
using tarnel_test::message;
using tarnel_test::readFileBytes;
using tarnel_test::TempDir;
using tarnel_test::writeFileBytes;

// Runs the capture host inside the test process and compares its status, its diagnostic lines and
// the files it leaves with exact expectations. runLibrary turns the input bytes into a descriptor,
// injects the clock and the home lookups, and returns the status with the error output split into
// lines; runWithHome narrows this to a run that finds its home through HOME. Tests that need
// earlier captures or a marker must make the .clipnest folder and fill it before the run.
// Successive runs share nothing but that folder on disk, so it alone decides collisions and
// carried-over marker entries.
struct LibraryRun
{
    _CClipnestHost::Status eStatus = _CClipnestHost::Status::Ok;
    std::vector<std::string> vErr;
};

// One run over the bytes of sInput, with the given lookups and a fixed clock.
LibraryRun runLibrary(const std::string& sInput, std::function<const char*(const char*)> getEnv,
                      std::function<std::string()> passwdHome, std::int64_t tNow)
{
    TempDir xScratch;
    EXPECT_TRUE(writeFileBytes(xScratch.file("in"), sInput));
    // A regular file stands in for standard input: once its bytes are used up, a read reports end
    // of file, so a host that asks for more than it was given cannot block the test.
    const int fdIn = ::open(xScratch.file("in").c_str(), O_RDONLY | O_CLOEXEC);
    const int fdErr = ::open(xScratch.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
    // compile in a function that returns a LibraryRun.
    EXPECT_GE(fdIn, 0);
    EXPECT_GE(fdErr, 0);

    _CClipnestHost::_CSeams xSeams;
    xSeams.fdIn = fdIn;
    xSeams.fdErr = fdErr;
    xSeams.getEnv = std::move(getEnv);
    xSeams.passwdHome = std::move(passwdHome);
    // Every reading of the clock within a run gives the same second, so only the files already in
    // the folder can push a run to another number.
    xSeams.now = [tNow] { return tNow; };
    LibraryRun xRun;
    // The host is a temporary and is gone at the end of this statement, before its two descriptors
    // are closed and the error file is read back.
    xRun.eStatus = _CClipnestHost(std::move(xSeams)).run();
    ::close(fdIn);
    ::close(fdErr);

    const std::string sErr = readFileBytes(xScratch.file("err"));
    std::size_t nStart = 0;
    // nStart stays one past the last line feed found: "a\nb\n" moves it 0, 2, 4 and yields "a" and
    // "b". An unfinished last line is not added to vErr, but it leaves nStart short of the size,
    // which the check after the loop reports. Empty output passes with no lines.
    for (std::size_t nEnd; (nEnd = sErr.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
        xRun.vErr.push_back(sErr.substr(nStart, nEnd - nStart));
    EXPECT_EQ(nStart, sErr.size()) << "every line ends with a line feed";
    return xRun;
}

// A run whose home comes from HOME.
LibraryRun runWithHome(const std::string& sHome, const std::string& sInput, std::int64_t tNow)
{
    // The password database answers with a folder that should not exist, so a run that wrongly
    // preferred it would show that path in its sDir line.
    return runLibrary(
        sInput,
        [sHome](const char* szName) -> const char* {
            // The pointer leads into the string copied into the closure, so it stays valid as long
            // as the seam holds the function. Names other than HOME read as unset.
            return std::string(szName) == "HOME" ? sHome.c_str() : nullptr;
        },
        [] { return std::string("/nonexistent-passwd-home"); }, tNow);
}

// Names come from the host's own function, so tests that use this do not prove the format; the
// literal names in the clock cases do.
std::string jsonName(std::uint32_t n)
{
    return _CClipnestHost::messageFileName(n);
}

// ---------------------------------------------------------------------------------

struct ClockCase
{
    // Signed and 64 bits wide, so that a case can hold a negative time or one beyond 32 bits.
    std::int64_t tNow;
    const char* szName;
};

class ClipnestHostClockTest : public ::testing::TestWithParam<ClockCase>
{
};

TEST_P(ClipnestHostClockTest, MessageFileNamedForLow32BitsOfClock)
{
    const ClockCase& xCase = GetParam();
    // The number and its name are checked without a run first, then the same name is expected from
    // a whole run below.
    EXPECT_EQ(jsonName(_CClipnestHost::fileNumberOf(xCase.tNow)), xCase.szName);

    TempDir xHome;
    const LibraryRun xRun = runWithHome(xHome.path(), message("{}"), xCase.tNow);
    const std::string sDrop = xHome.path() + "/.clipnest";
    EXPECT_EQ(xRun.eStatus, _CClipnestHost::Status::Ok);
    // The whole list is compared, so an extra, missing or reordered line fails. For "{}" the host
    // reads the 4 bytes of the length field, which hold 2, and then those 2 bytes.
    EXPECT_EQ(xRun.vErr,
              (std::vector<std::string>{"Invoking clipnest host (Unix) ...", "sDir=" + sDrop + " bOK=1",
                                        "Num nLen=2 nRead=4", "Dat nLen=2 nRead=2",
                                        "Write fnJson: " + sDrop + "/" + xCase.szName + " nLen=2",
                                        "Write fnReady: " + sDrop + "/" + c_sMarker, "{'err': 'OK'}"}));
    EXPECT_EQ(readFileBytes(sDrop + "/" + xCase.szName), "{}");
    EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), std::string("Fn[0]=") + xCase.szName + "\nFn.Count=1");
}

// The number is printed as eight lower-case hex digits with leading zeros. 1765769400 is
// 0x693f80b8; 0x1000000ab loses its bit 32 and leaves 000000ab; -1 has all its low 32 bits set and
// gives ffffffff.
INSTANTIATE_TEST_SUITE_P(Clock, ClipnestHostClockTest,
                         ::testing::Values(ClockCase{0, "__kestrow_clipnest_chrome_00000000.json"},
                                           ClockCase{0x5f3759df, "__kestrow_clipnest_chrome_5f3759df.json"},
                                           ClockCase{1765769400, "__kestrow_clipnest_chrome_693f80b8.json"},
                                           ClockCase{0x1000000abLL,
                                                     "__kestrow_clipnest_chrome_000000ab.json"},
                                           ClockCase{-1, "__kestrow_clipnest_chrome_ffffffff.json"}));

// ---------------------------------------------------------------------------------
// Runs within one second: each takes the next free number; nothing is overwritten.

struct CollisionCase
{
    const char* szName;
    std::uint32_t nClock;
    std::vector<std::uint32_t> vTaken; // message files that exist before the runs
    int nRuns;
    // Needs exactly nRuns entries: the test indexes it by run, and afterwards expects a message
    // file for every entry.
    std::vector<std::uint32_t> vExpected; // the numbers the runs take, in order
};

// Lets GoogleTest print a case by its name in failure messages and listings instead of dumping the
// bytes of the struct.
std::ostream& operator<<(std::ostream& xOut, const CollisionCase& xCase)
{
    return xOut << xCase.szName;
}

class ClipnestHostCollisionTest : public ::testing::TestWithParam<CollisionCase>
{
};

TEST_P(ClipnestHostCollisionTest, SameSecondTakesNextNumber)
{
    const CollisionCase& xCase = GetParam();
    TempDir xHome;
    const std::string sDrop = xHome.path() + "/.clipnest";
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    // Each file holds its own number as text, so the check after the runs notices one that was
    // overwritten.
    for (std::uint32_t n : xCase.vTaken)
        ASSERT_TRUE(writeFileBytes(sDrop + "/" + jsonName(n), "taken " + std::to_string(n)));

    for (int i = 0; i < xCase.nRuns; ++i) {
        const std::string sJson = "{\"run\":" + std::to_string(i) + "}";
        const LibraryRun xRun = runWithHome(xHome.path(), message(sJson), xCase.nClock);
        ASSERT_EQ(xRun.eStatus, _CClipnestHost::Status::Ok) << "run " << i;
        const std::string sName = jsonName(xCase.vExpected[static_cast<std::size_t>(i)]);
        // Fatal, because the next line reads index 4, which is the message file's line after the
        // greeting, folder, length and data lines.
        ASSERT_GE(xRun.vErr.size(), 5u);
        EXPECT_EQ(xRun.vErr[4],
                  "Write fnJson: " + sDrop + "/" + sName + " nLen=" + std::to_string(sJson.size()));
        // Nothing takes the captures here: the marker lists every run's message so far,
        // oldest first (the files that were there before were never announced).
        std::vector<std::string> vListed;
        for (int j = 0; j <= i; ++j)
            vListed.push_back(jsonName(xCase.vExpected[static_cast<std::size_t>(j)]));
        EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), _CClipnestHost::readyMarkerText(vListed))
            << "run " << i;
    }
    // Checked only after the last run, so damage done by a later run to an earlier file is seen
    // too.
    for (std::uint32_t n : xCase.vTaken)
        EXPECT_EQ(readFileBytes(sDrop + "/" + jsonName(n)), "taken " + std::to_string(n));
    for (std::size_t i = 0; i < xCase.vExpected.size(); ++i)
        EXPECT_EQ(readFileBytes(sDrop + "/" + jsonName(xCase.vExpected[i])),
                  "{\"run\":" + std::to_string(i) + "}");
}

// Every run starts again from the clock's number. In StepsOverTakenNumbers the first run passes
// 0x100 and 0x101 and takes 0x102; the second passes 0x100 to 0x103 and takes 0x104. After
// 0xffffffff the search goes on at 0.
INSTANTIATE_TEST_SUITE_P(
    Collisions, ClipnestHostCollisionTest,
    ::testing::Values(CollisionCase{"TwoRuns", 0x12345678, {}, 2, {0x12345678, 0x12345679}},
                      CollisionCase{"ThreeRuns", 0x12345678, {}, 3, {0x12345678, 0x12345679, 0x1234567a}},
                      CollisionCase{"WrapsPastLargestNumber", 0xffffffff, {}, 2, {0xffffffff, 0x00000000}},
                      CollisionCase{"StepsOverTakenNumbers", 0x100, {0x100, 0x101, 0x103}, 2, {0x102, 0x104}},
                      CollisionCase{"EarlierNumberNoObstacle", 0x200, {0x1ff}, 1, {0x200}}),
    [](const ::testing::TestParamInfo<CollisionCase>& xInfo) { return xInfo.param.szName; });

TEST(ClipnestHost, NameTakenBySymlinkNotFollowed)
{
    TempDir xHome;
    const std::string sDrop = xHome.path() + "/.clipnest";
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    const std::string sTarget = xHome.file("elsewhere");
    // The link dangles: a check that follows it would find the name free, and a plain creating
    // open would make the target. The host has to count the link itself as a taken name.
    ASSERT_EQ(::symlink(sTarget.c_str(), (sDrop + "/" + jsonName(0x42)).c_str()), 0);

    const LibraryRun xRun = runWithHome(xHome.path(), message("{}"), 0x42);
    EXPECT_EQ(xRun.eStatus, _CClipnestHost::Status::Ok);
    EXPECT_EQ(readFileBytes(sDrop + "/" + jsonName(0x43)), "{}");
    struct stat xStat;
    EXPECT_NE(::lstat(sTarget.c_str(), &xStat), 0) << "the link's target must not be created";
}

TEST(ClipnestHost, AllNumbersTakenFailsWithoutMarker)
{
    TempDir xHome;
    const std::string sDrop = xHome.path() + "/.clipnest";
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    const std::uint32_t nClock = 0x7000;
    // Fills exactly the numbers the host may try, from nClock to nClock + c_nMaxNameTries - 1. The
    // number after them stays free, and the last check shows that the host did not go on to it.
    for (std::uint32_t i = 0; i < _CClipnestHost::c_nMaxNameTries; ++i)
        ASSERT_TRUE(writeFileBytes(sDrop + "/" + jsonName(nClock + i), ""));

    const LibraryRun xRun = runWithHome(xHome.path(), message("{}"), nClock);
    EXPECT_EQ(xRun.eStatus, _CClipnestHost::Status::FailedJsonFile);
    EXPECT_EQ(xRun.vErr,
              (std::vector<std::string>{"Invoking clipnest host (Unix) ...", "sDir=" + sDrop + " bOK=1",
                                        "Num nLen=2 nRead=4", "Dat nLen=2 nRead=2",
                                        "{'err': 'Failed to create json file'}"}));
    struct stat xStat;
    EXPECT_NE(::lstat((sDrop + "/" + c_sMarker).c_str(), &xStat), 0);
    EXPECT_NE(::lstat((sDrop + "/" + jsonName(nClock + _CClipnestHost::c_nMaxNameTries)).c_str(), &xStat), 0);
}

// ---------------------------------------------------------------------------------
// The marker: what a run reads of an earlier one, and what it carries over.

struct MarkerTextCase
{
    const char* szName;
    std::string sText;
    std::vector<std::string> vEntries;
};

std::ostream& operator<<(std::ostream& xOut, const MarkerTextCase& xCase)
{
    return xOut << xCase.szName;
}

class ClipnestHostMarkerTextTest : public ::testing::TestWithParam<MarkerTextCase>
{
};

TEST_P(ClipnestHostMarkerTextTest, EntriesRead)
{
    EXPECT_EQ(_CClipnestHost::markerEntries(GetParam().sText), GetParam().vEntries);
}

// The count line is not needed for reading: the CR LF case has none and still gives both names. A
// repeated name keeps its first place. Names that are empty, are dots or contain a slash are
// dropped, since they could lead out of the folder. The prefix must start the line, match in case
// and carry a numeric index.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClipnestHostMarkerTextTest,
    ::testing::Values(
        MarkerTextCase{"OneEntry", "Fn[0]=a.json\nFn.Count=1", {"a.json"}},
        MarkerTextCase{"TwoInOrder", "Fn[0]=b.json\nFn[1]=a.json\nFn.Count=2", {"b.json", "a.json"}},
        MarkerTextCase{"CrLfAndFinalLineFeed", "Fn[0]=a.json\r\nFn[1]=b.json\r\n", {"a.json", "b.json"}},
        MarkerTextCase{"DuplicateOnce", "Fn[0]=a.json\nFn[1]=a.json\nFn[2]=b.json", {"a.json", "b.json"}},
        MarkerTextCase{
            "NoPlainNames", "Fn[0]=../x.json\nFn[1]=d/x.json\nFn[2]=\nFn[3]=.\nFn[4]=..\nFn[5]=/etc/x", {}},
        MarkerTextCase{"NotEntries", "Fn[]=a\nFn[x]=b\nfn[0]=c\n Fn[0]=d\nFn.Count=1\n", {}},
        MarkerTextCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<MarkerTextCase>& xInfo) { return xInfo.param.szName; });

TEST(ClipnestHost, MarkerTextListsEveryEntryThenTheCount)
{
    // The explicit vector selects the list form; the second check uses the form for a single name.
    // Neither text ends with a line feed.
    EXPECT_EQ(_CClipnestHost::readyMarkerText(std::vector<std::string>{"a", "b"}),
              "Fn[0]=a\nFn[1]=b\nFn.Count=2");
    EXPECT_EQ(_CClipnestHost::readyMarkerText("a"), "Fn[0]=a\nFn.Count=1");
}

// A run keeps the entries of captures still waiting, drops those already taken (or no
// longer plain files), and adds its own last.
TEST(ClipnestHost, MarkerKeepsWaitingCapturesAndDropsTakenOnes)
{
    TempDir xHome;
    const std::string sDrop = xHome.path() + "/.clipnest";
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    ASSERT_TRUE(writeFileBytes(sDrop + "/" + jsonName(0x10), "{\"waiting\":1}"));
    ASSERT_TRUE(writeFileBytes(sDrop + "/" + jsonName(0x30), "{\"waiting\":2}"));
    ASSERT_EQ(::symlink((xHome.path() + "/elsewhere").c_str(), (sDrop + "/" + jsonName(0x40)).c_str()), 0);
    ASSERT_EQ(::mkdir((sDrop + "/" + jsonName(0x50)).c_str(), 0700), 0);
    // Of the five entries, 0x30 and 0x10 are plain files, 0x20 does not exist, 0x40 is a link and
    // 0x50 a folder. The marker is deliberately out of numeric order: the expected 0x30, 0x10,
    // 0x60 shows that its order is kept, not sorted.
    ASSERT_TRUE(
        writeFileBytes(sDrop + "/" + c_sMarker,
                       _CClipnestHost::readyMarkerText(std::vector<std::string>{
                           jsonName(0x30), jsonName(0x20), jsonName(0x40), jsonName(0x50), jsonName(0x10)})));

    const LibraryRun xRun = runWithHome(xHome.path(), message("{}"), 0x60);
    ASSERT_EQ(xRun.eStatus, _CClipnestHost::Status::Ok);
    EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker),
              _CClipnestHost::readyMarkerText(
                  std::vector<std::string>{jsonName(0x30), jsonName(0x10), jsonName(0x60)}));
}

// A marker that is a link is not read through (its target may be anything) and is
// replaced by a marker of this run alone; the target stays as it was.
TEST(ClipnestHost, MarkerLinkNotReadAndReplaced)
{
    TempDir xHome;
    const std::string sDrop = xHome.path() + "/.clipnest";
    ASSERT_EQ(::mkdir(sDrop.c_str(), 0700), 0);
    // This capture really is waiting and the linked text names it, so a host that read through the
    // link would carry 0x10 over. Its absence from the new marker is the proof that it did not.
    ASSERT_TRUE(writeFileBytes(sDrop + "/" + jsonName(0x10), "{}"));
    const std::string sOutside = xHome.path() + "/outside";
    const std::string sOutsideText = _CClipnestHost::readyMarkerText(jsonName(0x10));
    ASSERT_TRUE(writeFileBytes(sOutside, sOutsideText));
    ASSERT_EQ(::symlink(sOutside.c_str(), (sDrop + "/" + c_sMarker).c_str()), 0);

    const LibraryRun xRun = runWithHome(xHome.path(), message("{}"), 0x20);
    ASSERT_EQ(xRun.eStatus, _CClipnestHost::Status::Ok);
    struct stat xStat;
    // lstat, not stat: stat would follow a link left in place and report the regular file behind
    // it, and the check would pass wrongly.
    ASSERT_EQ(::lstat((sDrop + "/" + c_sMarker).c_str(), &xStat), 0);
    EXPECT_TRUE(S_ISREG(xStat.st_mode));
    EXPECT_EQ(readFileBytes(sDrop + "/" + c_sMarker), _CClipnestHost::readyMarkerText(jsonName(0x20)));
    EXPECT_EQ(readFileBytes(sOutside), sOutsideText);
}

// ---------------------------------------------------------------------------------
// Which home: HOME when set and not empty, else the password database's, else none.

enum class EnvHome { Unset, Empty, Set };
// None reaches the host as an empty string. HOME needs three states, because unset is a null
// pointer and empty is a pointer to "".
enum class PasswdHome { None, Set };
enum class Expect { EnvHome, PasswdHome, NoHome };

struct HomeCase
{
    const char* szName;
    EnvHome eEnv;
    PasswdHome ePasswd;
    Expect eExpect;
};

std::ostream& operator<<(std::ostream& xOut, const HomeCase& xCase)
{
    return xOut << xCase.szName;
}

class ClipnestHostHomeTest : public ::testing::TestWithParam<HomeCase>
{
};

TEST_P(ClipnestHostHomeTest, HomeFolderChosen)
{
    const HomeCase& xCase = GetParam();
    // Both folders are made in every case, even when the host is not told of one, so that a drop
    // folder in the wrong home can be detected.
    TempDir xEnvHome, xPasswdHome;
    const std::string sEnv = xCase.eEnv == EnvHome::Set ? xEnvHome.path() : std::string();
    const std::string sPasswd = xCase.ePasswd == PasswdHome::Set ? xPasswdHome.path() : std::string();
    const EnvHome eEnv = xCase.eEnv;
    const LibraryRun xRun = runLibrary(
        message("{}"),
        [eEnv, sEnv](const char* szName) -> const char* {
            return std::string(szName) == "HOME" && eEnv != EnvHome::Unset ? sEnv.c_str() : nullptr;
        },
        [sPasswd] { return sPasswd; }, 0x1234);

    struct stat xStat;
    const bool bEnvDrop = ::stat((xEnvHome.path() + "/.clipnest").c_str(), &xStat) == 0;
    const bool bPasswdDrop = ::stat((xPasswdHome.path() + "/.clipnest").c_str(), &xStat) == 0;
    if (xCase.eExpect == Expect::NoHome) {
        EXPECT_EQ(xRun.eStatus, _CClipnestHost::Status::InvalidDirectory);
        // Without a home the run ends before it reads the message, so no Num or Dat line appears.
        EXPECT_EQ(xRun.vErr, (std::vector<std::string>{"Invoking clipnest host (Unix) ...", "sDir= bOK=0",
                                                       "{'err': 'Invalid directory'}"}));
        EXPECT_FALSE(bEnvDrop);
        EXPECT_FALSE(bPasswdDrop);
        return;
    }
    const std::string sHome = xCase.eExpect == Expect::EnvHome ? xEnvHome.path() : xPasswdHome.path();
    EXPECT_EQ(xRun.eStatus, _CClipnestHost::Status::Ok);
    ASSERT_GE(xRun.vErr.size(), 2u);
    EXPECT_EQ(xRun.vErr[1], "sDir=" + sHome + "/.clipnest bOK=1");
    EXPECT_EQ(readFileBytes(sHome + "/.clipnest/" + jsonName(0x1234)), "{}");
    // Together with the next check this shows that the drop folder was made in the chosen home and
    // not in the other one as well.
    EXPECT_EQ(bEnvDrop, xCase.eExpect == Expect::EnvHome);
    EXPECT_EQ(bPasswdDrop, xCase.eExpect == Expect::PasswdHome);
}

// An empty HOME must behave like an unset one, both with a password entry and without. HomeSetWins
// offers two usable homes, so it is the case that tests the precedence.
INSTANTIATE_TEST_SUITE_P(
    Home, ClipnestHostHomeTest,
    ::testing::Values(HomeCase{"HomeSetWins", EnvHome::Set, PasswdHome::Set, Expect::EnvHome},
                      HomeCase{"HomeEmptyUsesPasswd", EnvHome::Empty, PasswdHome::Set, Expect::PasswdHome},
                      HomeCase{"HomeUnsetUsesPasswd", EnvHome::Unset, PasswdHome::Set, Expect::PasswdHome},
                      HomeCase{"HomeEmptyNoPasswdEntry", EnvHome::Empty, PasswdHome::None, Expect::NoHome},
                      HomeCase{"HomeUnsetNoPasswdEntry", EnvHome::Unset, PasswdHome::None, Expect::NoHome}),
    [](const ::testing::TestParamInfo<HomeCase>& xInfo) { return xInfo.param.szName; });

} // namespace
