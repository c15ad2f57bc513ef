/*
 * Runs one child program at a time and gathers its stdout and stderr, through one pipe, into a
 * single string. start() prepares arguments and environment, forks, and learns through a second
 * pipe whether exec worked. Both waiting calls then read through _readSome() against a deadline,
 * which also keeps the child from blocking on a full pipe. Each way to the end goes through
 * _reap(), which stores the exit status or signal for howItEnded() and clears the pid so that
 * start() can be used again.
 */
#include "testsupport/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarnel_test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as no limit.
int msLeft(Clock::time_point tDeadline)
{
    const auto n = std::chrono::duration_cast<std::chrono::milliseconds>(tDeadline - Clock::now()).count();
    return n > 0 ? static_cast<int>(n) : 0;
}

// The name of an environment entry or change: what stands before "=".
std::string nameOf(const std::string& sEntry)
{
    // Without "=" find() gives npos and the whole entry is the name, so "HOME" and "HOME=/x" name
    // the same variable.
    return sEntry.substr(0, sEntry.find('='));
}

} // namespace

ChildProcess::~ChildProcess()
{
    // kill() also collects the child, so no zombie stays behind, and sets m_fdOut to -1, so it is
    // not closed twice.
    if (m_nPid > 0)
        kill();
    if (m_fdOut >= 0)
        ::close(m_fdOut);
}

std::string ChildProcess::findOnPath(const std::string& sName)
{
    const char* szPath = std::getenv("PATH");
    std::string sDirs = szPath ? szPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t nStart = 0;
    // For "/a:/b" the starts are 0, 3 and then 6, which is past the size of 5 and ends the loop.
    while (nStart <= sDirs.size()) {
        std::size_t nEnd = sDirs.find(':', nStart);
        if (nEnd == std::string::npos)
            nEnd = sDirs.size();
        const std::string sDir = sDirs.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (sDir.empty())
            continue;
        const std::string sCandidate = sDir + "/" + sName;
        struct stat xStat = {};
        // Directories usually carry the execute bit too, so access() alone would accept one.
        if (::stat(sCandidate.c_str(), &xStat) == 0 && S_ISREG(xStat.st_mode) &&
            ::access(sCandidate.c_str(), X_OK) == 0)
            return sCandidate;
    }
    return std::string();
}

bool ChildProcess::start(const std::vector<std::string>& vArgv, const std::vector<std::string>& vEnv,
                         const std::string& sWorkDir)
{
    if (m_nPid > 0 || vArgv.empty())
        return false;
    m_sOutput.clear();
    m_bExited = false;
    m_nStatus = -1;
    m_nSignal = 0;
    // The search uses this process's PATH, even if vEnv changes PATH for the child.
    const std::string sProgram = vArgv[0].find('/') == std::string::npos ? findOnPath(vArgv[0]) : vArgv[0];
    if (sProgram.empty())
        return false;

    // Everything the child needs is made before fork().
    std::vector<std::string> vEnvAll;
    for (char** pp = environ; *pp; ++pp)
        vEnvAll.emplace_back(*pp);
    for (const std::string& sChange : vEnv) {
        // "A=1" replaces every earlier A, a bare "A" only removes it, and a later change wins over
        // an earlier one.
        const std::string sName = nameOf(sChange);
        vEnvAll.erase(std::remove_if(vEnvAll.begin(), vEnvAll.end(),
                                     [&sName](const std::string& s) { return nameOf(s) == sName; }),
                      vEnvAll.end());
        if (sChange.find('=') != std::string::npos)
            vEnvAll.push_back(sChange);
    }
    std::vector<std::string> vArgs = vArgv;
    std::vector<char*> vArgPtrs, vEnvPtrs;
    // The pointers lead into these strings, so they are taken only once the vector is complete;
    // growing it could move the text.
    for (std::string& s : vArgs)
        vArgPtrs.push_back(s.data());
    vArgPtrs.push_back(nullptr);
    for (std::string& s : vEnvAll)
        vEnvPtrs.push_back(s.data());
    vEnvPtrs.push_back(nullptr);

    // O_CLOEXEC closes the pipe ends on exec, but the copies dup2() makes on 0 to 2 stay open for
    // the program.
    int aOut[2], aStatus[2];
    if (::pipe2(aOut, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(aStatus, O_CLOEXEC) != 0) {
        ::close(aOut[0]);
        ::close(aOut[1]);
        return false;
    }
    const pid_t nPid = ::fork();
    if (nPid == 0) {
        // Only async-signal-safe calls in the child.
        ::setpgid(0, 0);
        const int fdNull = ::open("/dev/null", O_RDONLY);
        bool bOK = fdNull >= 0 && ::dup2(fdNull, STDIN_FILENO) >= 0 && ::dup2(aOut[1], STDOUT_FILENO) >= 0 &&
                   ::dup2(aOut[1], STDERR_FILENO) >= 0;
        bOK = bOK && (sWorkDir.empty() || ::chdir(sWorkDir.c_str()) == 0);
        if (bOK)
            ::execve(sProgram.c_str(), vArgPtrs.data(), vEnvPtrs.data());
        // Reached only if a step failed, since a successful execve() does not return.
        const int nErr = errno;
        (void)!::write(aStatus[1], &nErr, sizeof nErr);
        ::_exit(127);
    }
    ::close(aOut[1]);
    ::close(aStatus[1]);
    if (nPid < 0) {
        ::close(aOut[0]);
        ::close(aStatus[0]);
        return false;
    }
    ::setpgid(nPid, nPid); // the child does the same; whichever comes first wins the race
    m_nPid = nPid;
    m_fdOut = aOut[0];
    // The status pipe closes on exec; an errno arrives only when the start failed.
    int nErr = 0;
    ssize_t n;
    while ((n = ::read(aStatus[0], &nErr, sizeof nErr)) < 0 && errno == EINTR) {
    }
    ::close(aStatus[0]);
    if (n > 0) {
        // The failed child left with 127, so howItEnded() then says "exit status 127".
        _reap();
        ::close(m_fdOut);
        m_fdOut = -1;
        return false;
    }
    return true;
}

// True means more output may come, also after a timeout or an interrupted call; false means the
// pipe is finished and closed.
bool ChildProcess::_readSome(int nWaitMs)
{
    if (m_fdOut < 0)
        return false;
    pollfd xPoll = {m_fdOut, POLLIN, 0};
    const int nReady = ::poll(&xPoll, 1, nWaitMs);
    if (nReady < 0)
        return errno == EINTR;
    if (nReady == 0)
        return true;
    char aBuf[65536];
    const ssize_t n = ::read(m_fdOut, aBuf, sizeof aBuf);
    if (n > 0) {
        m_sOutput.append(aBuf, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    ::close(m_fdOut);
    m_fdOut = -1;
    return false;
}

bool ChildProcess::waitForOutput(const std::function<bool(const std::string&)>& bDone, int nTimeoutMs)
{
    const Clock::time_point tDeadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (;;) {
        if (bDone(m_sOutput))
            return true;
        const int nLeft = msLeft(tDeadline);
        // Asked once more at the end, because the last bytes may have completed the text.
        if (nLeft == 0 || !_readSome(nLeft))
            return bDone(m_sOutput);
    }
}

bool ChildProcess::waitForExit(int nTimeoutMs)
{
    if (m_nPid <= 0)
        return true;
    const Clock::time_point tDeadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (;;) {
        const int nLeft = msLeft(tDeadline);
        if (nLeft == 0) {
            // A child that overruns its time does not survive the call.
            kill();
            return false;
        }
        if (!_readSome(nLeft))
            break;
    }
    // The output ended: the program closed it, which it does in the end.
    _reap();
    return true;
}

void ChildProcess::kill()
{
    if (m_nPid <= 0)
        return;
    ::kill(-m_nPid, SIGKILL);
    // The signal goes to the whole process group first, as _reap() clears the pid it needs.
    _reap();
    if (m_fdOut >= 0) {
        ::close(m_fdOut);
        m_fdOut = -1;
    }
}

void ChildProcess::_reap()
{
    int nStatus = 0;
    pid_t n;
    while ((n = ::waitpid(m_nPid, &nStatus, 0)) < 0 && errno == EINTR) {
    }
    if (n == m_nPid) {
        m_bExited = WIFEXITED(nStatus);
        m_nStatus = m_bExited ? WEXITSTATUS(nStatus) : -1;
        m_nSignal = WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0;
    }
    m_nPid = -1;
}

std::string ChildProcess::howItEnded() const
{
    if (m_nPid > 0)
        return "still running";
    if (m_bExited)
        return "exit status " + std::to_string(m_nStatus);
    return m_nSignal ? "signal " + std::to_string(m_nSignal) : "not started";
}

} // namespace tarnel_test
