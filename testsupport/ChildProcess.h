// Runs an outside program for a test: its own environment and folder, standard input from
// /dev/null, its standard output and error read together, in a process group of its own so
// that it ends with everything it started. Every wait is on the program's output or its end.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnel_test {

class ChildProcess
{
public:
    ChildProcess() = default;
    // A program still running is killed with its process group.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts vArgv[0] (a path, or a name looked up on the PATH) with this process's
    // environment changed by vEnv in its order: "NAME=value" sets a variable, "NAME" alone
    // removes it.
    // sWorkDir empty: this process's folder. False when it could not be started.
    bool start(const std::vector<std::string>& vArgv, const std::vector<std::string>& vEnv,
               const std::string& sWorkDir = std::string());

    // Reads the output until bDone(output so far) holds, the program closed its output or
    // nTimeoutMs passed; true when bDone held.
    bool waitForOutput(const std::function<bool(const std::string&)>& bDone, int nTimeoutMs);
    // Reads the output to its end and waits for the program to end; false when it did not
    // end within nTimeoutMs (it is then killed).
    bool waitForExit(int nTimeoutMs);
    // Kills the program's process group and waits for the program to end.
    void kill();

    const std::string& output() const { return m_sOutput; }
    // True once the program and everything it started closed their output.
    bool outputEnded() const { return m_fdOut < 0; }
    bool running() const { return m_nPid > 0; }
    // After the end: true when it ended by exit(), with this status.
    bool exitedNormally() const { return m_bExited; }
    int exitStatus() const { return m_nStatus; }
    // A description of how it ended ("exit status 1", "signal 9"), for messages.
    std::string howItEnded() const;

    // The path of a program found on the PATH, or empty when there is none.
    static std::string findOnPath(const std::string& sName);

private:
    // Reads what is there, waiting up to nWaitMs; false at the end of the output.
    bool _readSome(int nWaitMs);
    void _reap();

    pid_t m_nPid = -1;
    int m_fdOut = -1;
    std::string m_sOutput;
    bool m_bExited = false;
    int m_nStatus = -1;
    int m_nSignal = 0;
};

} // namespace tarnel_test
