// One run of clipnest-host: read the capture message, then, with the capture folder locked,
// write the message file and the ready marker that hands it to the program watching the
// folder.
#include "capturehost/ClipnestHost.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* c_szMessagePrefix = "__kestrow_clipnest_chrome_";
constexpr const char* c_szMessageSuffix = ".json";

// Closes a descriptor we opened when it goes out of scope, unless closed on purpose.
class FdOwner
{
public:
    explicit FdOwner(int fd) : m_fd(fd) {}
    ~FdOwner()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdOwner(const FdOwner&) = delete;
    FdOwner& operator=(const FdOwner&) = delete;

    int get() const { return m_fd; }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    [[nodiscard]] bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads until nLen bytes arrived, the input ended or failed; returns the count obtained.
std::size_t readFully(int fd, void* pBuf, std::size_t nLen)
{
    std::size_t nGot = 0;
    while (nGot < nLen) {
        const ssize_t n = ::read(fd, static_cast<char*>(pBuf) + nGot, nLen - nGot);
        if (n > 0)
            nGot += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return nGot;
}

// Writes until nLen bytes went out or a write failed; returns the count written.
std::size_t writeFully(int fd, const void* pBuf, std::size_t nLen)
{
    std::size_t nDone = 0;
    while (nDone < nLen) {
        const ssize_t n = ::write(fd, static_cast<const char*>(pBuf) + nDone, nLen - nDone);
        if (n > 0)
            nDone += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return nDone;
}

// Writes all bytes, forces them to the disk and closes the file; any failure (a full
// disk, a size limit, an I/O error reported late) makes the whole write fail.
[[nodiscard]] bool writeAndClose(FdOwner& xFile, const char* pData, std::size_t nLen, std::size_t& nWritten)
{
    nWritten = writeFully(xFile.get(), pData, nLen);
    bool bOK = nWritten == nLen;
    // File systems without fsync report EINVAL; that is no failure of our data.
    if (bOK && ::fsync(xFile.get()) != 0 && errno != EINVAL)
        bOK = false;
    return xFile.close() && bOK;
}

} // namespace

_CClipnestHost::_CSeams _CClipnestHost::systemSeams()
{
    _CSeams xSeams;
    xSeams.fdIn = STDIN_FILENO;
    xSeams.fdErr = STDERR_FILENO;
    xSeams.getEnv = [](const char* szName) -> const char* { return std::getenv(szName); };
    xSeams.passwdHome = []() -> std::string {
        const passwd* pEntry = ::getpwuid(::getuid());
        return pEntry && pEntry->pw_dir ? std::string(pEntry->pw_dir) : std::string();
    };
    xSeams.now = []() -> std::int64_t { return static_cast<std::int64_t>(std::time(nullptr)); };
    return xSeams;
}

void _CClipnestHost::prepareProcess()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() takes the lowest free number, which is this one.
            const int fdNull = ::open("/dev/null", O_RDWR);
            if (fdNull >= 0 && fdNull != fd)
                ::close(fdNull);
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

_CClipnestHost::_CClipnestHost(_CSeams xSeams) : m_xSeams(std::move(xSeams)) {}

_CClipnestHost::~_CClipnestHost()
{
    if (m_fdDir >= 0)
        ::close(m_fdDir);
}

_CClipnestHost::Status _CClipnestHost::run()
{
    _writeLine("Invoking clipnest host (Unix) ...");
    std::string sDir, sRefusal;
    const bool bUsable = _prepareDropFolder(sDir, sRefusal);
    _writeLine("sDir=" + sDir + " bOK=" + (bUsable ? "1" : "0"));
    if (!sRefusal.empty())
        _writeLine(sRefusal);

    Status eStatus = Status::InvalidDirectory;
    if (bUsable) {
        try {
            eStatus = _capture(sDir);
        } catch (const std::bad_alloc&) {
            eStatus = Status::OutOfMemory;
        }
    }
    _writeLine(std::string("{'err': '") + statusText(eStatus) + "'}");
    return eStatus;
}

const char* _CClipnestHost::statusText(Status eStatus)
{
    switch (eStatus) {
    case Status::Ok:
        return "OK";
    case Status::InvalidDirectory:
        return "Invalid directory";
    case Status::BadDataLength:
        return "Bad data length";
    case Status::OutOfMemory:
        return "Not enough memory";
    case Status::FailedJsonFile:
        return "Failed to create json file";
    case Status::FailedReadyMarker:
        return "Failed to get ready to capture";
    }
    return "";
}

std::uint32_t _CClipnestHost::fileNumberOf(std::int64_t tNow)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(tNow) & 0xFFFFFFFFu);
}

std::string _CClipnestHost::messageFileName(std::uint32_t nNumber)
{
    char szNumber[9];
    std::snprintf(szNumber, sizeof szNumber, "%08x", static_cast<unsigned>(nNumber));
    return std::string(c_szMessagePrefix) + szNumber + c_szMessageSuffix;
}

std::string _CClipnestHost::readyMarkerText(const std::string& sMessageFile)
{
    return readyMarkerText(std::vector<std::string>{sMessageFile});
}

std::string _CClipnestHost::readyMarkerText(const std::vector<std::string>& vMessageFiles)
{
    std::string sText;
    for (std::size_t i = 0; i < vMessageFiles.size(); ++i)
        sText += "Fn[" + std::to_string(i) + "]=" + vMessageFiles[i] + "\n";
    return sText + "Fn.Count=" + std::to_string(vMessageFiles.size());
}

std::vector<std::string> _CClipnestHost::markerEntries(const std::string& sMarkerText)
{
    std::vector<std::string> vNames;
    std::size_t nStart = 0;
    while (nStart <= sMarkerText.size()) {
        std::size_t nEnd = sMarkerText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = sMarkerText.size();
        std::string sLine = sMarkerText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.pop_back();
        // "Fn[<digits>]=<name>"
        if (sLine.compare(0, 3, "Fn[") != 0)
            continue;
        const std::size_t nClose = sLine.find("]=", 3);
        if (nClose == std::string::npos || nClose == 3 || sLine.find_first_not_of("0123456789", 3) != nClose)
            continue;
        const std::string sName = sLine.substr(nClose + 2);
        if (sName.empty() || sName == "." || sName == ".." || sName.find('/') != std::string::npos ||
            sName.find('\0') != std::string::npos)
            continue;
        bool bSeen = false;
        for (const std::string& s : vNames)
            bSeen = bSeen || s == sName;
        if (!bSeen)
            vNames.push_back(sName);
    }
    return vNames;
}

std::string _CClipnestHost::_homeFolder() const
{
    const char* szHome = m_xSeams.getEnv ? m_xSeams.getEnv("HOME") : nullptr;
    if (szHome && *szHome)
        return szHome;
    return m_xSeams.passwdHome ? m_xSeams.passwdHome() : std::string();
}

bool _CClipnestHost::_prepareDropFolder(std::string& sDir, std::string& sRefusal)
{
    // An unreadable or unwritable home is never touched; the path stays the home.
    sDir = _homeFolder();
    if (::access(sDir.c_str(), R_OK | W_OK) != 0)
        return false;
    // A trailing separator in the home is kept; the doubled one does no harm.
    sDir += "/";
    sDir += c_szDropFolder;
    struct stat xBefore = {};
    if (::lstat(sDir.c_str(), &xBefore) != 0) {
        // The folder holds what the user captured: owner only. A failed creation shows in
        // the tests that follow.
        ::mkdir(sDir.c_str(), 0700);
        if (::lstat(sDir.c_str(), &xBefore) != 0 || ::access(sDir.c_str(), R_OK | W_OK) != 0)
            return false;
    }
    // What lands here becomes notes of the user's database: a link, someone else's folder
    // or one that others may write to would let them put captures there or take ours.
    const std::string sWhy = !S_ISDIR(xBefore.st_mode)                      ? "is a link or no folder"
                             : xBefore.st_uid != ::getuid()                 ? "belongs to another user"
                             : (xBefore.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? "is writable by group or others"
                                                                            : "";
    if (!sWhy.empty()) {
        sRefusal = "Refused the capture folder " + sDir + ": it " + sWhy;
        return false;
    }
    // The folder is opened once, without following a link, and must still be the one
    // examined; every file is then made inside this very folder.
    const int fd = ::open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat xOpened = {};
    if (fd < 0 || ::fstat(fd, &xOpened) != 0 || xOpened.st_dev != xBefore.st_dev ||
        xOpened.st_ino != xBefore.st_ino) {
        if (fd >= 0)
            ::close(fd);
        sRefusal = "Refused the capture folder " + sDir + ": it changed while it was examined";
        return false;
    }
    if (m_fdDir >= 0)
        ::close(m_fdDir);
    m_fdDir = fd;
    return true;
}

_CClipnestHost::Status _CClipnestHost::_capture(const std::string& sDir)
{
    // The bytes that arrive land in the low bytes of a value that starts as zero.
    std::int32_t nLen = 0;
    const std::size_t nGotLen = readFully(m_xSeams.fdIn, &nLen, sizeof nLen);
    _writeLine("Num nLen=" + std::to_string(nLen) + " nRead=" + std::to_string(nGotLen));
    if (nGotLen < sizeof nLen || nLen <= 0 || nLen > c_nMaxMessageLength)
        return Status::BadDataLength;

    const std::size_t nSize = static_cast<std::size_t>(nLen);
    const std::unique_ptr<char[]> pData(new (std::nothrow) char[nSize]());
    if (!pData)
        return Status::OutOfMemory;
    const std::size_t nGot = readFully(m_xSeams.fdIn, pData.get(), nSize);
    _writeLine("Dat nLen=" + std::to_string(nLen) + " nRead=" + std::to_string(nGot));
    if (nGot < nSize)
        return Status::BadDataLength;

    // A drop is one step for whoever else uses the folder: runs that overlap take turns, and
    // the program that takes the captures holds the same lock while it reads the folder, so
    // it never meets a message whose marker is still to come. The lock goes with the
    // folder's descriptor at the end of the run.
    while (::flock(m_fdDir, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::string sMessageFile;
    if (!_writeMessageFile(sDir, pData.get(), nSize, sMessageFile))
        return Status::FailedJsonFile;
    if (!_writeReadyMarker(sDir, sMessageFile))
        return Status::FailedReadyMarker;
    return Status::Ok;
}

bool _CClipnestHost::_writeMessageFile(const std::string& sDir, const char* pData, std::size_t nLen,
                                       std::string& sName)
{
    // Exclusive creation: a run in the same second (or a name taken any other way)
    // moves this message to the next number instead of overwriting one not yet taken.
    const std::uint32_t nFirst = fileNumberOf(m_xSeams.now ? m_xSeams.now() : 0);
    std::string sPath;
    int fd = -1;
    for (unsigned i = 0; i < c_nMaxNameTries && fd < 0; ++i) {
        sName = messageFileName(nFirst + i); // wraps past 0xffffffff like the clock's low bits
        sPath = sDir + "/" + sName;
        // Captured pages are the user's own reading: owner only.
        fd = ::openat(m_fdDir, sName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;

    FdOwner xFile(fd);
    std::size_t nWritten = 0;
    const bool bOK = writeAndClose(xFile, pData, nLen, nWritten);
    _writeLine("Write fnJson: " + sPath + " nLen=" + std::to_string(nWritten));
    if (!bOK) {
        // A cut-short file would pass for a capture; it is no use to anyone.
        ::unlinkat(m_fdDir, sName.c_str(), 0);
        return false;
    }
    return true;
}

std::vector<std::string> _CClipnestHost::_waitingEntries() const
{
    // The marker is read without following a link or waiting on a pipe, and only when it
    // is a plain file of a size a list of names can have.
    const int fd = ::openat(m_fdDir, c_szReadyMarker, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    FdOwner xFile(fd);
    struct stat xStat = {};
    if (::fstat(fd, &xStat) != 0 || !S_ISREG(xStat.st_mode) || xStat.st_size < 0 ||
        static_cast<std::uint64_t>(xStat.st_size) > c_nMaxMarkerBytes)
        return {};
    std::string sText(static_cast<std::size_t>(xStat.st_size), '\0');
    sText.resize(readFully(fd, &sText[0], sText.size()));
    std::vector<std::string> vWaiting;
    for (const std::string& sName : markerEntries(sText)) {
        // A message the program took is gone; only those still waiting stay listed.
        struct stat xMsg = {};
        if (::fstatat(m_fdDir, sName.c_str(), &xMsg, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(xMsg.st_mode))
            vWaiting.push_back(sName);
    }
    return vWaiting;
}

bool _CClipnestHost::_writeReadyMarker(const std::string& sDir, const std::string& sMessageFile)
{
    // The folder is locked since before the message file was made (_capture): no other run
    // drops the entry this one adds.
    std::vector<std::string> vNames = _waitingEntries();
    vNames.push_back(sMessageFile);

    // The watching program must never see half a marker: write a hidden temporary file
    // and rename it over the old marker in one step.
    const std::string sMarker = sDir + "/" + c_szReadyMarker;
    const std::string sTempBase = std::string(".") + c_szReadyMarker + "." + std::to_string(::getpid()) + ".";
    std::string sTemp;
    int fd = -1;
    for (unsigned i = 0; i < c_nMaxNameTries && fd < 0; ++i) {
        sTemp = sTempBase + std::to_string(i);
        fd = ::openat(m_fdDir, sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;

    FdOwner xFile(fd);
    const std::string sText = readyMarkerText(vNames);
    std::size_t nWritten = 0;
    if (!writeAndClose(xFile, sText.data(), sText.size(), nWritten) ||
        ::renameat(m_fdDir, sTemp.c_str(), m_fdDir, c_szReadyMarker) != 0) {
        ::unlinkat(m_fdDir, sTemp.c_str(), 0);
        return false;
    }
    _writeLine("Write fnReady: " + sMarker);
    return true;
}

void _CClipnestHost::_writeLine(const std::string& sLine) const
{
    // One write per line, unbuffered: each line is out before the next step starts.
    const std::string sOut = sLine + "\n";
    (void)writeFully(m_xSeams.fdErr, sOut.data(), sOut.size());
}
