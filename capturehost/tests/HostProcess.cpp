// Runs the built clipnest-host as a child process (fork and exec) for the program tests.
#include "capturehost/tests/HostProcess.h"

#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the program with a prepared environment, input and limits, and returns what it printed,
// how it ended and how much input it took. runHost() sets up environment, arguments and
// descriptors first, then forks, and the child applies the limits and redirections before
// execve(). A close-on-exec pipe tells the parent whether that worked, while threads empty the
// output pipes so that the child cannot block on them. Once the child is reaped, the parent
// measures the leftover input, joins the threads and fills in the rest of the result. Small text
// helpers build length-prefixed messages and expand placeholders.
extern char** environ;

namespace tarnel_test {

namespace {

// Only async-signal-safe calls from here on: the child of a process that may run a
// pipe-writer thread.
[[noreturn]] void failInChild(int fdStatus)
{
    const int nErr = errno;
    (void)!::write(fdStatus, &nErr, sizeof nErr);
    ::_exit(127);
}

// An ignored signal stays ignored across execve(), unlike one with a handler, so the child
// restores the default action; otherwise the program would inherit the test process's choice.
void resetSignal(int nSignal)
{
    struct sigaction xAction;
    std::memset(&xAction, 0, sizeof xAction);
    xAction.sa_handler = SIG_DFL;
    ::sigaction(nSignal, &xAction, nullptr);
}

// Counts bytes until end of file, which on a pipe comes only when every write end is closed. A
// read interrupted by a signal is retried, not taken as the end.
std::int64_t drain(int fd)
{
    std::int64_t nTotal = 0;
    char aBuf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, aBuf, sizeof aBuf);
        if (n > 0)
            nTotal += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return nTotal;
}

std::string drainToString(int fd)
{
    std::string sText;
    char aBuf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, aBuf, sizeof aBuf);
        if (n > 0)
            sText.append(aBuf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return sText;
}

// A final line feed adds no empty last entry, but blank lines inside are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> splitLines(const std::string& sText)
{
    std::vector<std::string> vLines;
    std::size_t nStart = 0;
    while (nStart < sText.size()) {
        const std::size_t nEnd = sText.find('\n', nStart);
        if (nEnd == std::string::npos) {
            vLines.push_back(sText.substr(nStart));
            break;
        }
        vLines.push_back(sText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return vLines;
}

} // namespace

std::string hostProgramPath()
{
    return tarnel_test::buildPath("TARNEL_RUNTIME_DIR") + "/clipnest-host";
}

std::string lengthField(std::int32_t nLen)
{
    std::string sField(sizeof nLen, '\0');
    std::memcpy(sField.data(), &nLen, sizeof nLen);
    return sField;
}

std::string message(const std::string& sJson)
{
    return lengthField(static_cast<std::int32_t>(sJson.size())) + sJson;
}

// Any failure of lstat() counts as absence, so a path below a directory that may not be searched
// also gives false.
bool exists(const std::string& sPath)
{
    struct stat xStat;
    return ::lstat(sPath.c_str(), &xStat) == 0;
}

// The search resumes behind the inserted value, so a value holding its own token does not loop.
// Names are taken in map order: with A="${B}" and B="x", "${A}" becomes "x", but with A="x" and
// B="${A}", "${B}" stops at "${A}".
std::string expand(std::string sText, const std::map<std::string, std::string>& mVars)
{
    for (const auto& [sKey, sValue] : mVars) {
        const std::string sToken = "${" + sKey + "}";
        for (std::size_t nPos = sText.find(sToken); nPos != std::string::npos;
             nPos = sText.find(sToken, nPos + sValue.size()))
            sText.replace(nPos, sToken.size(), sValue);
    }
    return sText;
}

std::vector<std::string> expand(const std::vector<std::string>& vLines,
                                const std::map<std::string, std::string>& mVars)
{
    std::vector<std::string> vOut;
    for (const std::string& sLine : vLines)
        vOut.push_back(expand(sLine, mVars));
    return vOut;
}

HostRunResult runHost(const HostRunOptions& xOptions)
{
    HostRunResult xResult;
    // Never let a run fall back on the real home of this machine: without a home of the
    // test's own, the child must run as a user whose home is checked by the caller.
    const bool bOwnHome = xOptions.eHome == HostRunOptions::Home::Set && !xOptions.sHome.empty();
    if (!bOwnHome && !xOptions.bRunAsNobody)
        return xResult;
    TempDir xScratch;
    const std::string sProgram = hostProgramPath();

    // Everything the child needs is prepared before fork().
    std::vector<std::string> vEnv;
    auto overridden = [&xOptions](const char* szEntry) {
        if (std::strncmp(szEntry, "HOME=", 5) == 0)
            return true;
        for (const std::string& sExtra : xOptions.vExtraEnv) {
            // The compared length includes the "=", so an extra "PATH=x" replaces the inherited
            // "PATH=..." but leaves "PATHEXT=..." in place.
            const std::size_t nName = sExtra.find('=') + 1;
            if (std::strncmp(szEntry, sExtra.c_str(), nName) == 0)
                return true;
        }
        return false;
    };
    for (char** pp = environ; *pp; ++pp) {
        if (!overridden(*pp))
            vEnv.emplace_back(*pp);
    }
    vEnv.insert(vEnv.end(), xOptions.vExtraEnv.begin(), xOptions.vExtraEnv.end());
    if (xOptions.eHome == HostRunOptions::Home::Set)
        vEnv.push_back("HOME=" + xOptions.sHome);
    else if (xOptions.eHome == HostRunOptions::Home::Empty)
        vEnv.emplace_back("HOME=");
    // Pointers are taken only after the last entry is added, since a growing vector moves its
    // strings and would leave them dangling. execve() needs the closing null.
    std::vector<char*> vEnvPtrs;
    for (std::string& s : vEnv)
        vEnvPtrs.push_back(s.data());
    vEnvPtrs.push_back(nullptr);
    // The browser passes the extension's origin; the host must ignore it.
    std::string sArg0 = sProgram, sArg1 = "extension-origin:abcdefghijklmnop";
    char* aArgv[] = {sArg0.data(), sArg1.data(), nullptr};

    uid_t nUid = 0;
    gid_t nGid = 0;
    // getpwnam() may allocate and take locks, so the lookup is done before the fork and the child
    // uses only the two numbers.
    if (xOptions.bRunAsNobody) {
        const passwd* pNobody = ::getpwnam("nobody");
        if (!pNobody)
            return xResult;
        nUid = pNobody->pw_uid;
        nGid = pNobody->pw_gid;
    }

    const bool bPipe = static_cast<bool>(xOptions.pipeWriter);
    int fdIn = -1, fdInWrite = -1;
    if (bPipe) {
        int aFds[2];
        if (::pipe2(aFds, O_CLOEXEC) != 0)
            return xResult;
        fdIn = aFds[0];
        fdInWrite = aFds[1];
    } else {
        if (!writeFileBytes(xScratch.file("stdin"), xOptions.sInput))
            return xResult;
        // The child inherits the open descriptor, so it needs no access to the scratch directory
        // even when it runs as "nobody".
        fdIn = ::open(xScratch.file("stdin").c_str(), O_RDONLY | O_CLOEXEC);
    }
    // Output goes through pipes, not files, so a file size limit of the child cannot cut
    // it short; a thread of ours reads each.
    int aOut[2] = {-1, -1}, aErr[2] = {-1, -1};
    // A successful execve() closes the child's write end, so the parent reads end of file; after a
    // failure it reads the errno that failInChild() sent.
    int aStatus[2] = {-1, -1};
    if (fdIn < 0 || ::pipe2(aOut, O_CLOEXEC) != 0 || ::pipe2(aErr, O_CLOEXEC) != 0 ||
        ::pipe2(aStatus, O_CLOEXEC) != 0)
        return xResult;
    const int fdOut = aOut[1], fdErr = aErr[1];

    xResult.tBefore = static_cast<std::int64_t>(std::time(nullptr));
    const pid_t nPid = ::fork();
    if (nPid == 0) {
        resetSignal(SIGPIPE);
        resetSignal(SIGXFSZ);
        ::umask(xOptions.nUmask);
        // RLIM_INFINITY leaves the inherited limit alone. Otherwise the soft and hard limits are
        // both set, so an unprivileged program cannot raise its limit again.
        if (xOptions.nFileSizeLimit != RLIM_INFINITY) {
            const rlimit xLimit{xOptions.nFileSizeLimit, xOptions.nFileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &xLimit) != 0)
                failInChild(aStatus[1]);
        }
        if (xOptions.nAddressSpaceLimit != RLIM_INFINITY) {
            const rlimit xLimit{xOptions.nAddressSpaceLimit, xOptions.nAddressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &xLimit) != 0)
                failInChild(aStatus[1]);
        }
        // dup2() clears close-on-exec on the copy, so the standard descriptors survive execve()
        // while the originals close. The requested closes must follow, or dup2() would open those
        // descriptors again.
        if (::dup2(fdIn, STDIN_FILENO) < 0 || ::dup2(fdOut, STDOUT_FILENO) < 0 ||
            ::dup2(fdErr, STDERR_FILENO) < 0)
            failInChild(aStatus[1]);
        if (xOptions.bCloseStdin)
            ::close(STDIN_FILENO);
        if (xOptions.bCloseStdout)
            ::close(STDOUT_FILENO);
        if (xOptions.bCloseStderr)
            ::close(STDERR_FILENO);
        // Groups go first and the user last: once setuid() has given up root, the process may no
        // longer change its groups.
        if (xOptions.bRunAsNobody &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nGid) != 0 || ::setuid(nUid) != 0))
            failInChild(aStatus[1]);
        ::execve(sProgram.c_str(), aArgv, vEnvPtrs.data());
        failInChild(aStatus[1]);
    }

    ::close(aStatus[1]);
    ::close(fdOut);
    ::close(fdErr);
    if (xOptions.bStderrToClosedPipe) {
        // No reader: the child's writes to standard error fail with EPIPE.
        ::close(aErr[0]);
        aErr[0] = -1;
    }
    if (nPid < 0) {
        ::close(aStatus[0]);
        ::close(aOut[0]);
        if (aErr[0] >= 0)
            ::close(aErr[0]);
        ::close(fdIn);
        if (bPipe)
            ::close(fdInWrite);
        return xResult;
    }

    // The readers must be running before waitpid(): a child that fills a pipe nobody empties would
    // block and never exit. Each thread fills its own member of xResult, which is not touched here
    // until that thread is joined.
    std::thread xOutReader([&xResult, fd = aOut[0]] { xResult.sStdout = drainToString(fd); });
    std::thread xErrReader;
    if (aErr[0] >= 0)
        xErrReader = std::thread([&xResult, fd = aErr[0]] { xResult.sStderr = drainToString(fd); });
    std::thread xWriter;
    std::int64_t nWrittenToPipe = 0;
    if (bPipe) {
        xWriter = std::thread([&xOptions, &nWrittenToPipe, fdInWrite] {
            nWrittenToPipe = xOptions.pipeWriter(fdInWrite);
            ::close(fdInWrite);
        });
    }

    int nExecError = 0;
    // Blocks until the child has either executed the program or failed. The parent's own write end
    // had to be closed first, or end of file would never come.
    const bool bExecFailed = ::read(aStatus[0], &nExecError, sizeof nExecError) == sizeof nExecError;
    ::close(aStatus[0]);

    int nWait = 0;
    while (::waitpid(nPid, &nWait, 0) < 0 && errno == EINTR) {
    }
    xResult.tAfter = static_cast<std::int64_t>(std::time(nullptr));

    if (bPipe) {
        // What is still in the pipe once the writer is done is what the child left
        // unread; draining also frees a writer blocked on a full pipe.
        const std::int64_t nLeft = drain(fdIn);
        // nWrittenToPipe may be read only after this join. If the writer reports 100000 bytes and
        // 34464 were left in the pipe, the child took 65536.
        xWriter.join();
        xResult.nInputConsumed = nWrittenToPipe - nLeft;
    } else {
        // The child's standard input shares its file offset with fdIn, so the position found here
        // is how far the child read.
        xResult.nInputConsumed = static_cast<std::int64_t>(::lseek(fdIn, 0, SEEK_CUR));
    }
    ::close(fdIn);

    xResult.bStarted = !bExecFailed;
    xResult.bExited = WIFEXITED(nWait);
    xResult.nExitStatus = xResult.bExited ? WEXITSTATUS(nWait) : -1;
    xResult.nSignal = WIFSIGNALED(nWait) ? WTERMSIG(nWait) : 0;
    xOutReader.join();
    ::close(aOut[0]);
    if (xErrReader.joinable()) {
        xErrReader.join();
        ::close(aErr[0]);
    }
    xResult.vStderrLines = splitLines(xResult.sStderr);
    xResult.bStderrEndsWithLineFeed = !xResult.sStderr.empty() && xResult.sStderr.back() == '\n';
    return xResult;
}

} // namespace tarnel_test
