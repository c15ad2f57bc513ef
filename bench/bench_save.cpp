// Saving one changed note: an HTML note of a generated database of 1,000, 10,000 and 100,000
// notes of about 200 words (fixed seed, indexed) is changed in the HTML editor of a database
// view and committed through the view, as the save command does (the note, the tables that
// changed, the storage commit, the note's index rows with its text from the shipped document
// parser), until the events it left have run. Only that is timed. The database is made, closed,
// synced to the disk and opened again before the saves, as a user opens the file they then
// edit.
//
// BM_FirstSaveAfterOpen times the first save of a session: each iteration opens a fresh synced
// copy of the database, lets the reads of the open end while idle, changes the note and saves.
// BM_SaveOneChangedNote times the saves after it (one that is not timed comes first).
// BM_FileAfterSaves makes 100 saves in a session on a fresh copy and reports the file's size
// after them ("bytes") and its growth ("grown"), not a time.
//
// Making the 100,000-note database takes minutes: with the environment variable
// BENCH_SAVE_DBS naming a folder, each size is made there once and copied (with its index
// and their times) for every later run, so that two builds compare on the same files. With
// BENCH_SAVE_LIBRARY naming a storage library (qsf5.so of another build), that library is used
// instead of the run-time folder's: two builds of the storage compare in one run of one
// program.
//
// The timed part lies between two marker calls (access of "/dev/null/bench_save:begin" and
// ":end"), so that bench/syscall-counts.sh counts the syncs and writes of the saves alone,
// and it is the counted scope of bench/InstrCount.h: under
//     valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no bench_save ...
// only the saves are counted (divide the total by the saves run, 45 per size; run it with
// --benchmark_filter=BM_SaveOneChangedNote).
#include "bench/DbViewBenchMain.h"
#include "bench/InstrCount.h"
#include "bench/Vocabulary.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "dbview/QDbView.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/IndexEngine.h"
#include "model/ReadsAfterOpen.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/QMainWndBase.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {
const QString kRoot = QStringLiteral("/Viduruvid/data/");

// Runs plug-ins by id as the program's main window does, so that notes are parsed for the
// index by the shipped document parser.
class BenchWnd : public QMainWndBase
{
public:
    int posOfDb(const QString& s) const override { return s == m_sDb ? 0 : -1; }
    bool runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& vArg,
                             bool bQuiet) override
    {
        return _CPluginRun::runPluginScriptByID(xEngine, sID, vArg, bQuiet);
    }
    QString m_sDb;
};

BenchWnd* s_pWnd = nullptr;

// Index entries are stamped in whole seconds: waits (untimed) for the next one, so that
// each save is indexed however the outdated test treats a change made in the second of the
// last update, and every save does the work of a user's save.
void awaitNextSecond()
{
    const std::time_t t = std::time(nullptr);
    while (std::time(nullptr) == t)
        QThread::msleep(5);
}

// Runs what is posted until nothing is left: the program is idle again.
void runUntilIdle()
{
    QAbstractEventDispatcher* p = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 1000 && p && p->processEvents(QEventLoop::AllEvents); ++i) {
    }
}

void marker(const char* pszWhat)
{
    (void)::access(pszWhat, F_OK);
}

QTemporaryDir& scratch()
{
    static QTemporaryDir s_x;
    return s_x;
}

// Groups of 100 notes below the data root, each a title and an HTML note of about 200
// words; every tenth note labelled, every twentieth dated; indexed once.
std::unique_ptr<_CDbItem> makeNoteDb(int nNotes)
{
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(scratch().filePath(QStringLiteral("save%1.kvx").arg(nNotes)), 0, QString(), true, nErr))
        return nullptr;
    std::mt19937 xGen(20261216);
    std::uniform_int_distribution<int> xCount(180, 220);
    const std::vector<QString> vWords = benchVocabulary(xGen, 3);
    std::uniform_int_distribution<size_t> xWord(0, vWords.size() - 1);
    if (p->createLabel(QString(), QStringLiteral("Tagged"), -1).isEmpty())
        return nullptr;
    for (int i = 0; i < nNotes; ++i) {
        const QString sGroup = kRoot + QStringLiteral("g%1/").arg(i / 100);
        if (i % 100 == 0 &&
            (!p->getFolder(sGroup, true) || !p->setHint(sGroup, QStringLiteral("Group %1").arg(i / 100))))
            return nullptr;
        QStringList vText;
        for (int n = xCount(xGen); n > 0; --n)
            vText << vWords[xWord(xGen)];
        const QString sItem = sGroup + QStringLiteral("n%1/").arg(i % 100);
        if (!p->getFolder(sItem, true) || !p->setHint(sItem, QStringLiteral("Note %1").arg(i)))
            return nullptr;
        const QString sHtml = QStringLiteral("<html><body><p>") + vText.join(QLatin1Char(' ')) +
                              QStringLiteral("</p></body></html>");
        if (p->saveUtf8(sItem + QStringLiteral("_~_~_notes.html"), sHtml, false, true) <= 0)
            return nullptr;
        if (i % 10 == 0 && !p->labelInfoItem(QStringLiteral("Tagged"), sItem))
            return nullptr;
        if (i % 20 == 0 &&
            !p->linkWithCalendar(sItem, QDate(2024, 1, 1).addDays(i / 20 % 365), QDate(), 0, 0))
            return nullptr;
    }
    p->prepareForAutoIndex();
    if (!p->commitChanges(nErr))
        return nullptr;
    p->updateIndexes();
    if (!p->autoIndexQueue().isEmpty())
        return nullptr;
    return p;
}

// Pushes a file's bytes to the disk, as a file that has been on disk a while is: the first
// save's own sync then writes what that save wrote, not what the copy left in the page cache.
bool syncFile(const QString& sPath)
{
    const int fd = ::open(QFile::encodeName(sPath).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool bOk = ::fsync(fd) == 0;
    ::close(fd);
    return bOk;
}

// Copies a file with its modification time (the index compares the database's time with
// what it recorded), synced.
bool copyWithTime(const QString& sFrom, const QString& sTo)
{
    QFile::remove(sTo);
    if (!QFile::copy(sFrom, sTo))
        return false;
    {
        QFile xTo(sTo);
        if (!xTo.open(QIODevice::ReadWrite) ||
            !xTo.setFileTime(QFileInfo(sFrom).lastModified(), QFileDevice::FileModificationTime))
            return false;
    }
    return syncFile(sTo);
}

QString indexFileOf(const QString& sDb)
{
    return sDb.left(sDb.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".dbindex");
}

// The database of the size, closed and never opened since it was made (with its index):
// made in the scratch folder once, or the one in BENCH_SAVE_DBS (made there first when it
// is not).
QString pristineDbFile(int nNotes)
{
    static std::map<int, QString> s_mMade;
    const QString sName = QStringLiteral("save%1.kvx").arg(nNotes);
    const QString sKept = qEnvironmentVariable("BENCH_SAVE_DBS");
    const QString sKeptPath = sKept.isEmpty() ? QString() : QDir(sKept).filePath(sName);
    if (!sKeptPath.isEmpty() && QFileInfo::exists(sKeptPath) && QFileInfo::exists(indexFileOf(sKeptPath)))
        return sKeptPath;
    QString& sMade = s_mMade[nNotes];
    if (!sMade.isEmpty())
        return sMade;
    std::unique_ptr<_CDbItem> p = makeNoteDb(nNotes);
    if (!p)
        return QString();
    const QString sPath = p->dbFilePath();
    if (!p->close() || !syncFile(sPath) || !syncFile(indexFileOf(sPath)))
        return QString();
    p.reset();
    if (!sKeptPath.isEmpty() && QDir().mkpath(sKept) &&
        (!copyWithTime(sPath, sKeptPath) || !copyWithTime(indexFileOf(sPath), indexFileOf(sKeptPath))))
        return QString();
    sMade = sPath;
    return sMade;
}

// A synced copy of the database of the size (with its index) under the name, closed.
QString freshDbFile(int nNotes, const QString& sName)
{
    const QString sFrom = pristineDbFile(nNotes);
    const QString sTo = scratch().filePath(sName + QStringLiteral(".kvx"));
    if (sFrom.isEmpty() || !copyWithTime(sFrom, sTo) || !copyWithTime(indexFileOf(sFrom), indexFileOf(sTo)))
        return QString();
    return sTo;
}

std::unique_ptr<_CDbItem> openDb(const QString& sPath)
{
    if (sPath.isEmpty())
        return nullptr;
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->open(sPath, false, 0, QString(), nErr))
        return nullptr;
    return p;
}

// One database of each size for all repetitions of the later saves, opened at the first: its
// file and index file are the only ones of that name, and the saves of one repetition go on in
// the next.
std::map<int, std::unique_ptr<_CDbItem>> s_mDbs;

_CDbItem* noteDb(int nNotes)
{
    std::unique_ptr<_CDbItem>& p = s_mDbs[nNotes];
    if (!p)
        p = openDb(freshDbFile(nNotes, QStringLiteral("later%1").arg(nNotes)));
    return p.get();
}

bool waitForLoad(QHtmlEditQwk* pEdit, const std::function<void()>& fnStart)
{
    QEventLoop xLoop;
    bool bOk = false;
    QObject::connect(pEdit, &QWebView::loadFinished, &xLoop, [&](bool b) {
        bOk = b;
        xLoop.quit();
    });
    QTimer::singleShot(30000, &xLoop, &QEventLoop::quit);
    fnStart();
    xLoop.exec();
    return bOk;
}

// A view of the database in the window with the note in the middle of the tree loaded in its
// HTML editor, editable; taken down again at its end.
class NoteEditing
{
public:
    NoteEditing(_CDbItem* pDb, int nNotes) : m_pDb(pDb)
    {
        g_vDbItems.append(pDb); // the HTML editor's in-place URLs resolve through the list
        BenchWnd& xWnd = *s_pWnd;
        xWnd.m_sDb = pDb->dbFilePath();
        xWnd.resize(1200, 800);
        m_pView = new QDbView(&xWnd, pDb, 0);
        xWnd.setCentralWidget(m_pView);
        m_pView->loadItemsInitially();
        const QString sItem = kRoot + QStringLiteral("g%1/n50/").arg(nNotes / 200);
        m_pEdit = m_pView->htmlEdit();
        m_bLoaded = waitForLoad(m_pEdit, [&] { (void)m_pView->setCurInfoItem(sItem, QString(), false); });
        if (m_bLoaded)
            m_pEdit->setReadonly(false);
        // As the program's view does once its first item shows.
        m_pView->readWhileIdle();
    }
    ~NoteEditing()
    {
        (void)s_pWnd->takeCentralWidget();
        delete m_pView;
        (void)g_vDbItems.take(m_pDb);
    }
    NoteEditing(const NoteEditing&) = delete;
    NoteEditing& operator=(const NoteEditing&) = delete;

    // The note loaded, and what the view reads while idle after the open has ended, as it has
    // by the time a user changes a note; else the benchmark is told why.
    bool isReady(benchmark::State& state)
    {
        if (!m_bLoaded)
            state.SkipWithError("the note did not load");
        else if (!awaitIdleReads())
            state.SkipWithError("the reads after the open did not end");
        else
            return true;
        return false;
    }
    // The note changed, and the events of the change run.
    void change()
    {
        (void)m_pEdit->insertHtmlText(QStringLiteral("x"));
        runUntilIdle();
    }
    // Saved as the save command saves, until the events it left have run.
    bool save()
    {
        const bool bOk = m_pView->commitChanges();
        runUntilIdle();
        return bOk;
    }

private:
    // What the view reads while idle after the open (its first item shown first) has ended;
    // false when that takes over two minutes.
    bool awaitIdleReads()
    {
        QEventLoop xLoop;
        QTimer xPoll;
        QElapsedTimer xWaited;
        xWaited.start();
        bool bDone = false;
        QObject::connect(&xPoll, &QTimer::timeout, &xLoop, [&] {
            bDone = m_pDb->readsAfterOpen().phase() == _CReadsAfterOpen::_TPhase::Done &&
                    !m_pView->isReadingWhileIdle();
            if (bDone || xWaited.elapsed() > 120000)
                xLoop.quit();
        });
        xPoll.start(5);
        xLoop.exec();
        runUntilIdle();
        return bDone;
    }

    _CDbItem* m_pDb;
    QDbView* m_pView = nullptr;
    QHtmlEditQwk* m_pEdit = nullptr;
    bool m_bLoaded = false;
};

void BM_FirstSaveAfterOpen(benchmark::State& state)
{
    const int nNotes = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<_CDbItem> pDb = openDb(freshDbFile(nNotes, QStringLiteral("first%1").arg(nNotes)));
        if (!pDb) {
            state.SkipWithError("the database could not be made, copied or opened");
            break;
        }
        bool bOk = true;
        {
            NoteEditing xEditing(pDb.get(), nNotes);
            if (!xEditing.isReady(state))
                break;
            xEditing.change();
            awaitNextSecond();
            marker("/dev/null/bench_save:begin");
            state.ResumeTiming();
            bOk = xEditing.save();
            state.PauseTiming();
            marker("/dev/null/bench_save:end");
        }
        if (!bOk || !pDb->close()) {
            state.SkipWithError("the commit or the close failed");
            break;
        }
        pDb.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSaveAfterOpen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_SaveOneChangedNote(benchmark::State& state)
{
    const int nNotes = int(state.range(0));
    _CDbItem* pDb = noteDb(nNotes);
    if (!pDb) {
        state.SkipWithError("the database could not be made and indexed");
        return;
    }
    NoteEditing xEditing(pDb, nNotes);
    if (!xEditing.isReady(state))
        return;
    // The first save of a session is timed apart (BM_FirstSaveAfterOpen); the saves timed
    // come, as a user's, with the program idle after them.
    xEditing.change();
    if (!xEditing.save())
        state.SkipWithError("the commit failed");
    for (auto _ : state) {
        state.PauseTiming();
        xEditing.change();
        awaitNextSecond();
        marker("/dev/null/bench_save:begin");
        state.ResumeTiming();
        {
            _CCountedScope xCount;
            if (!xEditing.save())
                state.SkipWithError("the commit failed");
        }
        marker("/dev/null/bench_save:end");
    }
}
BENCHMARK(BM_SaveOneChangedNote)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_FileAfterSaves(benchmark::State& state)
{
    constexpr int kSaves = 100;
    const int nNotes = int(state.range(0));
    for (auto _ : state) {
        const QString sPath = freshDbFile(nNotes, QStringLiteral("sizes%1").arg(nNotes));
        std::unique_ptr<_CDbItem> pDb = openDb(sPath);
        if (!pDb) {
            state.SkipWithError("the database could not be made, copied or opened");
            break;
        }
        const qint64 nBefore = QFileInfo(sPath).size();
        {
            NoteEditing xEditing(pDb.get(), nNotes);
            if (!xEditing.isReady(state))
                break;
            for (int i = 0; i < kSaves; ++i) {
                xEditing.change();
                if (!xEditing.save()) {
                    state.SkipWithError("the commit failed");
                    break;
                }
            }
        }
        if (!pDb->close()) {
            state.SkipWithError("the close failed");
            break;
        }
        pDb.reset();
        const qint64 nAfter = QFileInfo(sPath).size();
        state.counters["bytes"] = double(nAfter);
        state.counters["grown"] = double(nAfter - nBefore);
    }
}
BENCHMARK(BM_FileAfterSaves)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    if (!dbview_bench::startDbViewBench())
        return 2;
    g_xIndexEngine.init();
    g_xIndexEngine.setParserRunner(&_CPluginRun::runDocParser);
    _CPluginItems::s_vItems._loadEntries(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/plugins"));
    _CPluginItem xParser;
    if (!_CPluginItems::getPluginItem(QStringLiteral("p.DocParser"), xParser)) {
        std::fprintf(stderr, "p.DocParser not found\n");
        return 2;
    }
    const QString sLibrary = qEnvironmentVariable("BENCH_SAVE_LIBRARY");
    if (!sLibrary.isEmpty() && !g_xQsfDll.setLibrary(sLibrary, true)) {
        std::fprintf(stderr, "%s could not be loaded\n", qPrintable(sLibrary));
        return 2;
    }
    BenchWnd xWnd;
    s_pWnd = &xWnd;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_mDbs.clear();
    return 0;
}
