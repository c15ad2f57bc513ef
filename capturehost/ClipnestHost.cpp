// One run of clipnest-host: read the capture message, write the message file, then the
// ready marker that hands it to the program watching the capture folder.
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

_CClipnestHost::Status _CClipnestHost::run()
{
    _writeLine("Invoking clipnest host (Unix) ...");
    std::string sDir;
    const bool bUsable = _prepareDropFolder(sDir);
    _writeLine("sDir=" + sDir + " bOK=" + (bUsable ? "1" : "0"));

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
    return "Fn[0]=" + sMessageFile + "\nFn.Count=1";
}

std::string _CClipnestHost::_homeFolder() const
{
    const char* szHome = m_xSeams.getEnv ? m_xSeams.getEnv("HOME") : nullptr;
    if (szHome && *szHome)
        return szHome;
    return m_xSeams.passwdHome ? m_xSeams.passwdHome() : std::string();
}

bool _CClipnestHost::_prepareDropFolder(std::string& sDir) const
{
    // An unreadable or unwritable home is never touched; the path stays the home.
    sDir = _homeFolder();
    if (::access(sDir.c_str(), R_OK | W_OK) != 0)
        return false;
    // A trailing separator in the home is kept; the doubled one does no harm.
    sDir += "/";
    sDir += c_szDropFolder;
    if (::access(sDir.c_str(), F_OK) == 0)
        return true;
    // The folder holds what the user captured: owner only. A failed creation shows in
    // the test that follows.
    ::mkdir(sDir.c_str(), 0700);
    return ::access(sDir.c_str(), R_OK | W_OK) == 0;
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
        fd = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        ::unlink(sPath.c_str());
        return false;
    }
    return true;
}

bool _CClipnestHost::_writeReadyMarker(const std::string& sDir, const std::string& sMessageFile)
{
    // The watching program must never see half a marker: write a hidden temporary file
    // and rename it over the old marker in one step.
    const std::string sMarker = sDir + "/" + c_szReadyMarker;
    const std::string sTempBase = sDir + "/." + c_szReadyMarker + "." + std::to_string(::getpid()) + ".";
    std::string sTemp;
    int fd = -1;
    for (unsigned i = 0; i < c_nMaxNameTries && fd < 0; ++i) {
        sTemp = sTempBase + std::to_string(i);
        fd = ::open(sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;

    FdOwner xFile(fd);
    const std::string sText = readyMarkerText(sMessageFile);
    std::size_t nWritten = 0;
    if (!writeAndClose(xFile, sText.data(), sText.size(), nWritten) ||
        ::rename(sTemp.c_str(), sMarker.c_str()) != 0) {
        ::unlink(sTemp.c_str());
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
