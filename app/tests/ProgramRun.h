// Runs the built kvx8edit as a user does: its own HOME, a log file, optionally under
// xvfb-run, ended with SIGTERM once a line shows in its log.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace app_test {
class _CProgramRun
{
public:
    // sHome: the program's home folder (made when missing); sWorkDir: the folder it starts in.
    _CProgramRun(const QString& sHome, const QString& sWorkDir, bool bXvfb);
    ~_CProgramRun();

    // Extra environment entries (NAME=value).
    void addEnv(const QString& sEntry) { m_vEnv << sEntry; }
    bool start(const QStringList& vArgs);
    // Waits until the file holds the text (up to nMs); false on timeout or when the program ended.
    bool waitForText(const QString& sFile, const QString& sText, int nMs = 60000);
    // The same for the program's standard output and error.
    bool waitForOutput(const QString& sText, int nMs = 60000);
    bool isAlive() const;
    // Sends SIGTERM and waits for the end; the exit code, or -1000 when it did not end.
    int terminate(int nMs = 60000);
    // Sends the signal to the program itself (not to the display wrapper).
    void sendSignal(int nSignal);
    // Waits for the program to end by itself; the exit code, or -1000.
    int waitForExit(int nMs = 60000);
    // Waits until the program's own process is gone (not the display wrapper, which takes
    // its own time to end after it); false when it is still there after nMs.
    bool waitUntilGone(int nMs);
    QString output() const { return m_sOutput; }
    // The program's own process id (not the display wrapper's); 0 before start.
    qint64 pid() const { return m_nPid; }

    // Under xvfb-run: a user at the program's display. Runs xdotool (as a user's keyboard
    // and mouse) with the program's DISPLAY and XAUTHORITY; true when it exited with 0.
    bool xdotool(const QStringList& vArgs, QString* pOut = nullptr);
    // Focuses the program's main window, clicks at the point given in fractions of its
    // width and height, and types the text there. False when any step failed.
    bool clickAndType(double dX, double dY, const QString& sText);

    static QString programPath();
    static QString readText(const QString& sFile);

private:
    int exitCode();

    QString m_sHome;
    QString m_sWorkDir;
    bool m_bXvfb;
    QStringList m_vEnv;
    QProcess m_xProc;
    qint64 m_nPid = 0;
    QString m_sPidFile;
    QString m_sOutput;
};
} // namespace app_test
