/*
 * Starts the built program through a small shell script, under xvfb-run when a display is wanted,
 * and then drives and ends it. QProcess knows only the wrapper, so start() reads the program's own
 * process id from a file, and signals, liveness checks and the display lookup go by that id, while
 * output and exit status come through the wrapper. start() must succeed before the waits and
 * xdotool steps can work. Once waitForExit() has seen the end, the id is 0 again and no signal is
 * sent.
 */
#include "app/tests/ProgramRun.h"
#include "testsupport/BuildPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace app_test {
namespace {
// Polls a condition, letting the child run, until it holds or the time is up.
template <typename Fn> bool pollFor(Fn fn, int nMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so it runs at least once even with nMs = 0.
    while (!fn()) {
        if (t.elapsed() > nMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}
} // namespace

_CProgramRun::_CProgramRun(const QString& sHome, const QString& sWorkDir, bool bXvfb)
    : m_sHome(sHome), m_sWorkDir(sWorkDir), m_bXvfb(bXvfb)
{
    QDir().mkpath(sHome);
    QDir().mkpath(sWorkDir);
    // The file lies beside the home folder, so runs whose homes share a parent folder use the same
    // one.
    m_sPidFile = sHome + QStringLiteral("/../kvx8edit.pid");
}

_CProgramRun::~_CProgramRun()
{
    if (isAlive())
        terminate(20000);
    // This kill reaches the wrapper (the shell or xvfb-run), which may outlast the polite end
    // above.
    if (m_xProc.state() != QProcess::NotRunning) {
        m_xProc.kill();
        m_xProc.waitForFinished(5000);
    }
}

QString _CProgramRun::programPath()
{
    return tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/kvx8edit");
}

QString _CProgramRun::readText(const QString& sFile)
{
    QFile f(sFile);
    // An unreadable file reads as empty, so waitForText() can poll a log that does not exist yet.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool _CProgramRun::start(const QStringList& vArgs)
{
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("HOME"), m_sHome);
    // Under Xvfb an inherited platform setting is dropped, as "offscreen" would keep the program
    // off the display.
    if (m_bXvfb)
        xEnv.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        xEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Added entries go in last and so override HOME and the platform. Only the first "=" splits:
    // "A=b=c" sets A to "b=c".
    for (const QString& s : m_vEnv)
        xEnv.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
    m_xProc.setProcessEnvironment(xEnv);
    m_xProc.setWorkingDirectory(m_sWorkDir);
    m_xProc.setProcessChannelMode(QProcess::MergedChannels);
    // A leftover file would satisfy the poll below at once and yield the id of an earlier run.
    QFile::remove(m_sPidFile);
    // The shell notes the program's own process id, so that the signal reaches it and not
    // the display wrapper; its exit status is the program's.
    const QString sScript = QStringLiteral("\"$0\" \"$@\" & echo $! > '%1'; wait $!").arg(m_sPidFile);
    QStringList vAll;
    if (m_bXvfb)
        vAll << QStringLiteral("-a") << QStringLiteral("/bin/sh");
    // After "-c" and the script, the program path becomes $0 and vArgs become "$@", so arguments
    // with spaces need no quoting.
    vAll << QStringLiteral("-c") << sScript << programPath() << vArgs;
    m_xProc.start(m_bXvfb ? QStringLiteral("xvfb-run") : QStringLiteral("/bin/sh"), vAll);
    if (!m_xProc.waitForStarted(10000))
        return false;
    // The size is tested, not existence: the shell creates the file before echo writes the id into
    // it.
    if (!pollFor([this] { return QFile(m_sPidFile).size() > 0; }, 20000))
        return false;
    m_nPid = readText(m_sPidFile).trimmed().toLongLong();
    return m_nPid > 0;
}

bool _CProgramRun::isAlive() const
{
    // Signal 0 delivers nothing and only asks whether the process exists.
    return m_nPid > 0 && ::kill(static_cast<pid_t>(m_nPid), 0) == 0 &&
           m_xProc.state() != QProcess::NotRunning;
}

bool _CProgramRun::waitForText(const QString& sFile, const QString& sText, int nMs)
{
    return pollFor(
               [&] {
                   // The poll sleeps without an event loop, so this call is what lets QProcess
                   // take in output and notice the end of the process.
                   m_xProc.waitForReadyRead(0);
                   m_sOutput += QString::fromUtf8(m_xProc.readAll());
                   return readText(sFile).contains(sText) || m_xProc.state() == QProcess::NotRunning;
               },
               nMs) &&
           readText(sFile).contains(sText);
}

bool _CProgramRun::waitForOutput(const QString& sText, int nMs)
{
    return pollFor(
               [&] {
                   m_xProc.waitForReadyRead(0);
                   m_sOutput += QString::fromUtf8(m_xProc.readAll());
                   return m_sOutput.contains(sText) || m_xProc.state() == QProcess::NotRunning;
               },
               nMs) &&
           m_sOutput.contains(sText);
}

bool _CProgramRun::xdotool(const QStringList& vArgs, QString* pOut)
{
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    QFile xProcEnv(QStringLiteral("/proc/%1/environ").arg(m_nPid));
    // Entries in environ are separated by NUL bytes; xvfb-run gave the program its DISPLAY and
    // XAUTHORITY, which are copied from there.
    const QByteArray xEnviron = xProcEnv.open(QIODevice::ReadOnly) ? xProcEnv.readAll() : QByteArray();
    for (const QByteArray& x : xEnviron.split('\0')) {
        if (x.startsWith("DISPLAY=") || x.startsWith("XAUTHORITY="))
            xEnv.insert(QString::fromUtf8(x.left(x.indexOf('='))),
                        QString::fromUtf8(x.mid(x.indexOf('=') + 1)));
    }
    if (!xEnv.contains(QStringLiteral("DISPLAY")))
        return false;
    // A search walks the display's windows and asks each for its attributes: a window that
    // goes away meanwhile (a box or chooser of the program just closed) ends the walk with
    // BadWindow, though nothing is wrong with what was looked for. The walk is made again.
    const bool bSearch = vArgs.value(0) == QLatin1String("search");
    for (int nTry = 1;; ++nTry) {
        QProcess xTool;
        xTool.setProcessEnvironment(xEnv);
        xTool.start(QStringLiteral("xdotool"), vArgs);
        if (!xTool.waitForFinished(30000))
            return false;
        if (pOut)
            *pOut = QString::fromUtf8(xTool.readAllStandardOutput());
        if (xTool.exitStatus() == QProcess::NormalExit && xTool.exitCode() == 0)
            return true;
        const QByteArray xErr = xTool.readAllStandardError();
        // Only a search is repeated, at most five times; a repeated click or text would reach the
        // program twice.
        if (!bSearch || nTry >= 5 || !xErr.contains("BadWindow")) {
            // What xdotool said goes with the test's output: a failed step says why.
            if (!xErr.isEmpty())
                std::fprintf(stderr, "xdotool %s: %s\n", qPrintable(vArgs.join(QLatin1Char(' '))),
                             xErr.trimmed().constData());
            return false;
        }
    }
}

bool _CProgramRun::clickAndType(double dX, double dY, const QString& sText)
{
    QString sWindows;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(m_nPid)},
                 &sWindows))
        return false;
    // The main window is the largest of the program's windows on the screen (a tool tip
    // may be one of them).
    QString sWindow;
    int nWidth = 0, nHeight = 0;
    for (const QString& sCandidate : sWindows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString sGeometry;
        if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), sCandidate},
                     &sGeometry))
            continue;
        int nW = 0, nH = 0;
        for (const QString& s : sGeometry.split(QLatin1Char('\n'))) {
            if (s.startsWith(QLatin1String("WIDTH=")))
                nW = s.mid(6).toInt();
            else if (s.startsWith(QLatin1String("HEIGHT=")))
                nH = s.mid(7).toInt();
        }
        // Areas are compared in 64 bits so the product cannot overflow: 1280x800 (1024000) beats a
        // 200x30 tip (6000). A window without a readable size counts 0 and is never chosen.
        if (qint64(nW) * nH > qint64(nWidth) * nHeight) {
            sWindow = sCandidate;
            nWidth = nW;
            nHeight = nH;
        }
    }
    if (sWindow.isEmpty() || nWidth <= 0 || nHeight <= 0)
        return false;
    // The order matters, since the text goes to whichever window has the focus. The point is
    // relative to the window: 0.56 and 0.5 in 1000x800 click at 560,400.
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), sWindow}) &&
           xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), sWindow,
                    QString::number(int(nWidth * dX)), QString::number(int(nHeight * dY)),
                    QStringLiteral("click"), QStringLiteral("1")}) &&
           xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), sText});
}

int _CProgramRun::exitCode()
{
    m_sOutput += QString::fromUtf8(m_xProc.readAll());
    // The status is the wrapper's: a program killed by signal 9 normally shows as 137 from the
    // shell, while -1000 means the wrapper itself crashed.
    return m_xProc.exitStatus() == QProcess::NormalExit ? m_xProc.exitCode() : -1000;
}

int _CProgramRun::terminate(int nMs)
{
    // An id of 0 must not reach kill(), which would then signal the test's own process group.
    if (m_nPid > 0)
        ::kill(static_cast<pid_t>(m_nPid), SIGTERM);
    return waitForExit(nMs);
}

void _CProgramRun::sendSignal(int nSignal)
{
    if (m_nPid > 0)
        ::kill(static_cast<pid_t>(m_nPid), nSignal);
}

bool _CProgramRun::waitUntilGone(int nMs)
{
    // The shell that started it reaps it at once: gone means no such process any more.
    return m_nPid > 0 && pollFor([this] { return ::kill(static_cast<pid_t>(m_nPid), 0) != 0; }, nMs);
}

int _CProgramRun::waitForExit(int nMs)
{
    // QProcess also returns false for a process it already knows to be finished, so a second wait
    // gives -1000.
    if (!m_xProc.waitForFinished(nMs))
        return -1000;
    // The system may reuse the number, so it is forgotten before anything can signal it again.
    m_nPid = 0;
    return exitCode();
}
} // namespace app_test
