// Loaded into the program by bench/soak-program.sh (LD_PRELOAD), so that any build of it is
// driven through a long session the same way from the inside, as a user at its window would
// drive it, and its memory is sampled along the way. Once the first note shows in the HTML
// editor (the program's log says "htmlEdit::initCompleted:") and the program has settled:
//   SOAK_ROAD=plugin  the soak plug-in's menu command (its caption in SOAK_PLUGIN_CAPTION) is
//                     run again and again; each run makes a few commits of edits, trashes,
//                     undeletes, renames and moves;
//   SOAK_ROAD=window  a word is typed into the note in the HTML editor (or taken out again
//                     with Backspace), then Ctrl+S pressed, and the next key waits until the
//                     save is committed (the log's "commitChanges:").
// Until SOAK_COMMITS commits (5,000) the log says were made. At the start and after every
// SOAK_EVERY commits (250) one line goes to the standard error:
//   soak: commits N rss KB heap KB ms T cpu C
// (rss: the resident memory; heap: the heap in use, small blocks and mapped ones; ms: since
// the start; cpu: the process's processor time so far, ms). Then, with the program settled
// again, the event log viewer is opened by a click on its button in the status bar and, once
// it shows the log and has settled:
//   soak: viewer before KB after KB peak KB heap-before KB heap-after KB lines N
// and last "soak: done"; the first line, "soak: pid N", names the program's process for its end.
// SOAK_LOG names the program's log file (--logfile=). SOAK_SMAPS_DIR, when set, gets a copy of
// the process's mappings at each sample (smaps.N), to see which of them grew.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

#include <malloc.h>
#include <sys/resource.h>

namespace {
// A line of the program's log file, counted as the file grows.
class _CLogFollower
{
public:
    explicit _CLogFollower(const QString& sPath) : m_sPath(sPath) {}

    // Reads what was added since the last look.
    void poll()
    {
        QFile f(m_sPath);
        if (!f.open(QIODevice::ReadOnly) || f.size() <= m_nPos)
            return;
        f.seek(m_nPos);
        const QByteArray x = f.readAll();
        m_nPos += x.size();
        m_xPartial += x;
        const int iLast = m_xPartial.lastIndexOf('\n');
        if (iLast < 0)
            return;
        const QByteArray xLines = m_xPartial.left(iLast + 1);
        m_xPartial.remove(0, iLast + 1);
        m_nCommits += xLines.count(" commitChanges: ");
        if (xLines.contains(" htmlEdit::initCompleted:"))
            m_bEditorReady = true;
    }
    int commits() const { return m_nCommits; }
    bool editorReady() const { return m_bEditorReady; }

private:
    QString m_sPath;
    qint64 m_nPos = 0;
    QByteArray m_xPartial;
    int m_nCommits = 0;
    bool m_bEditorReady = false;
};

qint64 statusKb(const char* pszField)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray xField(pszField);
    for (const QByteArray& x : f.readAll().split('\n'))
        if (x.startsWith(xField))
            return x.mid(xField.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 heapKb()
{
    const struct mallinfo2 x = mallinfo2();
    return qint64((x.uordblks + x.hblkhd) / 1024);
}

// The process's processor time so far, user and system.
long long cpuMs()
{
    struct rusage x = {};
    if (::getrusage(RUSAGE_SELF, &x) != 0)
        return -1;
    return (x.ru_utime.tv_sec + x.ru_stime.tv_sec) * 1000LL +
           (x.ru_utime.tv_usec + x.ru_stime.tv_usec) / 1000;
}

int envInt(const char* pszName, int nDefault)
{
    bool bOk = false;
    const int n = qEnvironmentVariableIntValue(pszName, &bOk);
    return bOk && n > 0 ? n : nDefault;
}

QWidget* visibleWidgetOfClass(const char* pszClass)
{
    for (QWidget* p : QApplication::allWidgets())
        if (qstrcmp(p->metaObject()->className(), pszClass) == 0 && p->isVisible())
            return p;
    return nullptr;
}

QWidget* mainWindow()
{
    for (QWidget* p : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(p) && p->isVisible())
            return p;
    return nullptr;
}

class _CSoak : public QObject
{
public:
    _CSoak()
        : m_xLog(qEnvironmentVariable("SOAK_LOG")), m_bWindow(qEnvironmentVariable("SOAK_ROAD") == "window"),
          m_nTarget(envInt("SOAK_COMMITS", 5000)), m_nEvery(envInt("SOAK_EVERY", 250))
    {
        m_xClock.start();
        std::fprintf(stderr, "soak: pid %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stderr);
        after(200, [this] { waitForEditor(); });
    }

private:
    void after(int nMs, std::function<void()> fn) { QTimer::singleShot(nMs, this, std::move(fn)); }

    void fail(const char* pszWhy)
    {
        std::fprintf(stderr, "soak: failed: %s\n", pszWhy);
        std::fflush(stderr);
        QCoreApplication::exit(3);
    }

    void sample(int nCommits)
    {
        const QString sDir = qEnvironmentVariable("SOAK_SMAPS_DIR");
        if (!sDir.isEmpty()) {
            QFile fIn(QStringLiteral("/proc/self/smaps")),
                fOut(sDir + QStringLiteral("/smaps.%1").arg(nCommits));
            if (fIn.open(QIODevice::ReadOnly) && fOut.open(QIODevice::WriteOnly))
                fOut.write(fIn.readAll());
        }
        std::fprintf(stderr, "soak: commits %d rss %lld heap %lld ms %lld cpu %lld\n", nCommits,
                     statusKb("VmRSS:"), heapKb(), static_cast<long long>(m_xClock.elapsed()), cpuMs());
        std::fflush(stderr);
    }

    // Samples each multiple of the interval the commits have passed since the last look.
    void sampleCrossed()
    {
        const int n = m_xLog.commits() - m_nBase;
        while (m_nSampled + m_nEvery <= n && m_nSampled + m_nEvery <= m_nTarget) {
            m_nSampled += m_nEvery;
            sample(m_nSampled);
        }
    }

    void waitForEditor()
    {
        m_xLog.poll();
        if (!m_xLog.editorReady() || !visibleWidgetOfClass("QHtmlEditQwk")) {
            if (m_xClock.elapsed() > 120000)
                return fail("no note shown");
            return after(100, [this] { waitForEditor(); });
        }
        // What the open left to do while idle is done within this.
        after(3000, [this] { start(); });
    }

    void start()
    {
        m_xLog.poll();
        m_nBase = m_xLog.commits();
        QWidget* pWnd = mainWindow();
        if (!pWnd)
            return fail("no main window");
        pWnd->activateWindow();
        QApplication::setActiveWindow(pWnd);
        sample(0);
        if (m_bWindow) {
            m_pEdit = visibleWidgetOfClass("QHtmlEditQwk");
            // The caret into the note's first line, as a click there puts it.
            QTest::mouseClick(m_pEdit, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
            after(200, [this] { typeAndSave(); });
        } else {
            const QString sCaption = qEnvironmentVariable("SOAK_PLUGIN_CAPTION");
            for (QAction* p : pWnd->findChildren<QAction*>())
                if (p->text() == sCaption)
                    m_pPlugin = p;
            if (!m_pPlugin)
                return fail("no soak plug-in command");
            runPlugin();
        }
    }

    void runPlugin()
    {
        m_xLog.poll();
        sampleCrossed();
        if (m_xLog.commits() - m_nBase >= m_nTarget)
            return after(3000, [this] { openViewer(); });
        const int nBefore = m_xLog.commits();
        m_pPlugin->trigger();
        m_xLog.poll();
        if (m_xLog.commits() == nBefore && ++m_nIdleRuns > 20)
            return fail("the plug-in commits nothing");
        after(0, [this] { runPlugin(); });
    }

    void typeAndSave()
    {
        if (!m_pEdit)
            return fail("the editor went");
        m_xLog.poll();
        sampleCrossed();
        const int nDone = m_xLog.commits() - m_nBase;
        if (nDone >= m_nTarget)
            return after(3000, [this] { openViewer(); });
        // A word in, then out again: the note keeps its size over the whole session.
        if (m_nSaves % 2 == 0)
            QTest::keyClicks(m_pEdit, QStringLiteral("soak "));
        else
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(m_pEdit, Qt::Key_Backspace);
        ++m_nSaves;
        m_nWaitFrom = m_xLog.commits();
        m_xWait.start();
        QTest::keyClick(m_pEdit, Qt::Key_S, Qt::ControlModifier);
        waitForCommit();
    }

    void waitForCommit()
    {
        m_xLog.poll();
        if (m_xLog.commits() > m_nWaitFrom)
            return after(0, [this] { typeAndSave(); });
        if (m_xWait.elapsed() > 30000)
            return fail("Ctrl+S committed nothing");
        after(2, [this] { waitForCommit(); });
    }

    void openViewer()
    {
        m_nViewerRss = statusKb("VmRSS:");
        m_nViewerHeap = heapKb();
        // The peak from here on.
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
        f.close();
        QAbstractButton* pButton = nullptr;
        if (QWidget* pWnd = mainWindow())
            for (QAbstractButton* p : pWnd->findChildren<QAbstractButton*>(QStringLiteral("EventLogViewer")))
                if (p->isVisible())
                    pButton = p;
        if (!pButton)
            return fail("no event log button");
        QTest::mouseClick(pButton, Qt::LeftButton);
        m_xWait.start();
        waitForViewer();
    }

    void waitForViewer()
    {
        QPlainTextEdit* pText = nullptr;
        if (QWidget* pWnd = mainWindow())
            for (QWidget* p : pWnd->findChildren<QWidget*>(QStringLiteral("EventLogViewer")))
                if (p->isVisible() && qstrcmp(p->metaObject()->className(), "QEventLogViewer") == 0)
                    pText = p->findChild<QPlainTextEdit*>(QStringLiteral("Text"));
        if (!pText || pText->document()->blockCount() < 2) {
            if (m_xWait.elapsed() > 300000)
                return fail("the event log viewer shows nothing");
            return after(50, [this] { waitForViewer(); });
        }
        // Two of the viewer's ticks more: what they add is part of showing it.
        const int nLines = pText->document()->blockCount();
        after(3200, [this, nLines] {
            std::fprintf(
                stderr,
                "soak: viewer before %lld after %lld peak %lld heap-before %lld heap-after %lld lines %d\n",
                m_nViewerRss, statusKb("VmRSS:"), statusKb("VmHWM:"), m_nViewerHeap, heapKb(), nLines);
            std::fprintf(stderr, "soak: done\n");
            std::fflush(stderr);
        });
    }

    _CLogFollower m_xLog;
    const bool m_bWindow;
    const int m_nTarget;
    const int m_nEvery;
    QElapsedTimer m_xClock, m_xWait;
    int m_nBase = 0;
    int m_nSampled = 0;
    int m_nSaves = 0;
    int m_nWaitFrom = 0;
    int m_nIdleRuns = 0;
    QPointer<QWidget> m_pEdit;
    QPointer<QAction> m_pPlugin;
    qint64 m_nViewerRss = 0, m_nViewerHeap = 0;
};

void startSoak()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !qEnvironmentVariableIsSet("SOAK_ROAD"))
        return;
    new _CSoak; // lives as long as the program
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startSoak)
