// Runs the built clipnest-host as a child process with a chosen home, standard input,
// file-creation mask, user and limits, and collects what it left behind.
#pragma once

#include "capturehost/ClipnestHost.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace tarnel_test {

struct HostRunOptions
{
    enum class Home { Set, Empty, Unset };
    Home eHome = Home::Set;
    std::string sHome; // the value of HOME when eHome is Set

    // Standard input: the bytes of sInput, read from a regular file, unless pipeWriter
    // is set; then the input is a pipe that pipeWriter fills from a thread of ours,
    // returning the count of bytes it wrote (it gets the write end; we close it).
    std::string sInput;
    std::function<std::int64_t(int fdWrite)> pipeWriter;

    std::vector<std::string> vExtraEnv; // "NAME=value" entries, replacing inherited ones
    mode_t nUmask = 022;
    bool bRunAsNobody = false; // switch to the user "nobody" before the start
    rlim_t nFileSizeLimit = RLIM_INFINITY;
    rlim_t nAddressSpaceLimit = RLIM_INFINITY;
    bool bCloseStdin = false;
    bool bCloseStdout = false;
    bool bCloseStderr = false;
    bool bStderrToClosedPipe = false; // writing to standard error fails with EPIPE
};

struct HostRunResult
{
    bool bStarted = false; // the child ran the program (fork and exec worked)
    bool bExited = false;  // it ended by exit(), not by a signal
    int nExitStatus = -1;
    int nSignal = 0;
    std::string sStdout;
    std::string sStderr;
    std::vector<std::string> vStderrLines; // sStderr split at line feeds
    bool bStderrEndsWithLineFeed = false;
    std::int64_t nInputConsumed = -1;     // bytes the child took from its standard input
    std::int64_t tBefore = 0, tAfter = 0; // the clock around the run, in seconds
};

// The path of the built program.
std::string hostProgramPath();

// Runs the program once; a failure to start shows as bStarted == false. A run without a
// home of its own (HOME empty, unset or not given) is refused unless it runs as "nobody".
HostRunResult runHost(const HostRunOptions& xOptions);

// The four bytes of a length field in this machine's byte order.
std::string lengthField(std::int32_t nLen);

// One message as the program reads it: its length field, then the JSON text.
std::string message(const std::string& sJson);

// Whether anything exists at the path (a link counts, whatever it leads to).
bool exists(const std::string& sPath);

// The text with every "${name}" replaced by the value of that name; each of the lines so.
std::string expand(std::string sText, const std::map<std::string, std::string>& mVars);
std::vector<std::string> expand(const std::vector<std::string>& vLines,
                                const std::map<std::string, std::string>& mVars);

// The line the program writes when it is ready for messages.
inline const std::string c_sMarker = _CClipnestHost::c_szReadyMarker;

} // namespace tarnel_test
