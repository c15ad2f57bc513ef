// One run of clipnest-host: takes one capture message from the browser extension on
// standard input and drops it, with a ready marker naming it, into the capture folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The capture folder protocol, shared with the program's capture plug-in:
// - input: a 32-bit signed length n in native byte order, then n bytes of JSON, with
//   1 <= n <= c_nMaxMessageLength; nothing after the message is read;
// - folder: "<home>/.clipnest", created with mode 0700 when missing; an existing one is
//   used only when it is a real folder (no link) of the user's own that neither group nor
//   others may write to, since what lands there becomes notes of the user's database;
// - message file "__kestrow_clipnest_chrome_%08x.json", mode 0600: exactly the n bytes;
//   the number is the low 32 bits of the Unix time in seconds, or the next free number
//   when a run in the same second already took it (files are created exclusively);
// - ready marker "__kestrow_clipnest.ready", mode 0600: "Fn[i]=<message file name>" lines
//   for i = 0.., then "Fn.Count=<n>", no final line feed. It lists, oldest first, every
//   message file an earlier marker named that is still waiting in the folder, then this
//   run's; so captures made while nothing takes them all stay announced. It is written only
//   after the message file is complete, under a lock on the folder against overlapping
//   runs, and put in place by renaming a temporary file over the old marker.
// Diagnostics go to the error stream, one flushed line each; the last line states the
// outcome. Nothing is ever written to standard output.
class _CClipnestHost
{
public:
    enum class Status { Ok, InvalidDirectory, BadDataLength, OutOfMemory, FailedJsonFile, FailedReadyMarker };

    // Everything a run takes from the outside world, so tests can replace it.
    struct _CSeams
    {
        int fdIn = 0;  // read only as far as the message goes
        int fdErr = 2; // diagnostic lines
        // The value of an environment variable, or nullptr when it is unset.
        std::function<const char*(const char*)> getEnv;
        // The home directory the password database records for the real user; empty
        // when there is no entry or the entry has none.
        std::function<std::string()> passwdHome;
        // The current time in seconds since 1970-01-01 00:00 UTC.
        std::function<std::int64_t()> now;
    };

    static constexpr std::int32_t c_nMaxMessageLength = 0x8000000 - 1;
    // Numbers tried for the message file (and names for the temporary marker) before
    // the run gives up.
    static constexpr unsigned c_nMaxNameTries = 1024;
    static constexpr const char* c_szDropFolder = ".clipnest";
    static constexpr const char* c_szReadyMarker = "__kestrow_clipnest.ready";
    // A longer marker is no marker of ours: its entries are not carried over.
    static constexpr std::size_t c_nMaxMarkerBytes = 1 << 20;

    // The real process: file descriptors 0 and 2, getenv, getpwuid(getuid()) and time().
    [[nodiscard]] static _CSeams systemSeams();
    // Process set-up for the program, before run(): reopens closed standard descriptors
    // on /dev/null (so no file we create can take their number) and ignores SIGPIPE and
    // SIGXFSZ (a vanished reader or a file size limit become failures we report).
    static void prepareProcess();

    explicit _CClipnestHost(_CSeams xSeams);
    ~_CClipnestHost();
    _CClipnestHost(const _CClipnestHost&) = delete;
    _CClipnestHost& operator=(const _CClipnestHost&) = delete;

    // Performs one run and returns the outcome its last diagnostic line reports. The
    // caller ends the process with status 0 whatever the result.
    [[nodiscard]] Status run();

    // The text of the last diagnostic line for a status.
    [[nodiscard]] static const char* statusText(Status eStatus);
    // The number of the message file for a clock reading: its low 32 bits.
    [[nodiscard]] static std::uint32_t fileNumberOf(std::int64_t tNow);
    // The leaf name of the message file with a number.
    [[nodiscard]] static std::string messageFileName(std::uint32_t nNumber);
    // The marker text naming a message file.
    [[nodiscard]] static std::string readyMarkerText(const std::string& sMessageFile);
    // The marker text naming the message files in this order.
    [[nodiscard]] static std::string readyMarkerText(const std::vector<std::string>& vMessageFiles);
    // The message file names a marker text lists, in its order, each once; names that are
    // not a plain file name of the folder are left out.
    [[nodiscard]] static std::vector<std::string> markerEntries(const std::string& sMarkerText);

private:
    // Finds or creates the drop folder and opens it (m_fdDir); false when it is not
    // usable, with a line saying why when the folder itself was refused.
    [[nodiscard]] bool _prepareDropFolder(std::string& sDir, std::string& sRefusal);
    [[nodiscard]] std::string _homeFolder() const;
    [[nodiscard]] Status _capture(const std::string& sDir);
    [[nodiscard]] bool _writeMessageFile(const std::string& sDir, const char* pData, std::size_t nLen,
                                         std::string& sName);
    [[nodiscard]] bool _writeReadyMarker(const std::string& sDir, const std::string& sMessageFile);
    // The entries of the marker in place that still name a waiting message file.
    [[nodiscard]] std::vector<std::string> _waitingEntries() const;
    void _writeLine(const std::string& sLine) const;

    _CSeams m_xSeams;
    int m_fdDir = -1; // the drop folder, once checked; every file is made relative to it
};
