// Saving one changed note: an HTML note of a generated database of 1,000, 10,000 and 100,000
// notes of about 200 words (fixed seed, indexed) is changed in the HTML editor of a database
// view and committed through the view, as the save command does (the note, the tables that
// changed, the storage commit, the note's index rows with its text from the shipped document
// parser), until the events it left have run. Only that is timed. The database is made, closed
// and opened again before the saves, as a user opens the file they then edit, and one save
// that is not timed comes first.
//
// Making the 100,000-note database takes minutes: with the environment variable
// BENCH_SAVE_DBS naming a folder, each size is made there once and copied (with its index
// and their times) for every later run, so that two builds compare on the same files.
//
// The timed part lies between two marker calls (access of "/dev/null/bench_save:begin" and
// ":end"), so that bench/syscall-counts.sh counts the syncs and writes of the saves alone,
// and it is the counted scope of bench/InstrCount.h: under
//     valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no bench_save ...
// only the saves are counted (divide the total by the saves run, 45 per size).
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
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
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

// Copies a file with its modification time (the index compares the database's time with
// what it recorded).
bool copyWithTime(const QString& sFrom, const QString& sTo)
{
    QFile::remove(sTo);
    if (!QFile::copy(sFrom, sTo))
        return false;
    QFile xTo(sTo);
    return xTo.open(QIODevice::ReadWrite) &&
           xTo.setFileTime(QFileInfo(sFrom).lastModified(), QFileDevice::FileModificationTime);
}

// The database of the size, closed: made in the scratch folder, or copied from BENCH_SAVE_DBS
// (made there first when it is not).
QString noteDbFile(int nNotes)
{
    const QString sName = QStringLiteral("save%1").arg(nNotes);
    const QString sPath = scratch().filePath(sName + QStringLiteral(".kvx"));
    const QString sIndex = scratch().filePath(sName + QStringLiteral(".dbindex"));
    const QString sKept = qEnvironmentVariable("BENCH_SAVE_DBS");
    const QString sKeptPath =
        sKept.isEmpty() ? QString() : QDir(sKept).filePath(sName + QStringLiteral(".kvx"));
    const QString sKeptIndex =
        sKept.isEmpty() ? QString() : QDir(sKept).filePath(sName + QStringLiteral(".dbindex"));
    if (!sKeptPath.isEmpty() && QFileInfo::exists(sKeptPath) && QFileInfo::exists(sKeptIndex))
        return copyWithTime(sKeptPath, sPath) && copyWithTime(sKeptIndex, sIndex) ? sPath : QString();
    std::unique_ptr<_CDbItem> p = makeNoteDb(nNotes);
    if (!p || !p->close())
        return QString();
    p.reset();
    if (!sKeptPath.isEmpty() && QDir().mkpath(sKept) &&
        (!copyWithTime(sPath, sKeptPath) || !copyWithTime(sIndex, sKeptIndex)))
        return QString();
    return sPath;
}

// One database of each size for all repetitions, opened at the first: its file and index file
// are the only ones of that name, and the saves of one repetition go on in the next.
std::map<int, std::unique_ptr<_CDbItem>> s_mDbs;

_CDbItem* noteDb(int nNotes)
{
    std::unique_ptr<_CDbItem>& p = s_mDbs[nNotes];
    if (!p) {
        const QString sPath = noteDbFile(nNotes);
        if (sPath.isEmpty())
            return nullptr;
        p = std::make_unique<_CDbItem>();
        int nErr = 0;
        if (!p->open(sPath, false, 0, QString(), nErr)) {
            p.reset();
            return nullptr;
        }
    }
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

void BM_SaveOneChangedNote(benchmark::State& state)
{
    const int nNotes = int(state.range(0));
    _CDbItem* pDb = noteDb(nNotes);
    if (!pDb) {
        state.SkipWithError("the database could not be made and indexed");
        return;
    }
    g_vDbItems.append(pDb); // the HTML editor's in-place URLs resolve through the list
    {
        BenchWnd& xWnd = *s_pWnd;
        xWnd.m_sDb = pDb->dbFilePath();
        xWnd.resize(1200, 800);
        auto* pView = new QDbView(&xWnd, pDb, 0);
        xWnd.setCentralWidget(pView);
        pView->loadItemsInitially();
        // A note in the middle of the tree.
        const QString sItem = kRoot + QStringLiteral("g%1/n50/").arg(nNotes / 200);
        QHtmlEditQwk* pEdit = pView->htmlEdit();
        if (!waitForLoad(pEdit, [&] { (void)pView->setCurInfoItem(sItem, QString(), false); })) {
            state.SkipWithError("the note did not load");
        } else {
            pEdit->setReadonly(false);
            // The first save of a session also ends what the program reads while idle after
            // an open (so that a save never waits on them); the saves timed come, as a user's,
            // with the program idle after them.
            (void)pEdit->insertHtmlText(QStringLiteral("x"));
            runUntilIdle();
            if (!pView->commitChanges())
                state.SkipWithError("the commit failed");
            runUntilIdle();
            for (auto _ : state) {
                state.PauseTiming();
                (void)pEdit->insertHtmlText(QStringLiteral("x"));
                runUntilIdle();
                awaitNextSecond();
                marker("/dev/null/bench_save:begin");
                state.ResumeTiming();
                {
                    _CCountedScope xCount;
                    if (!pView->commitChanges())
                        state.SkipWithError("the commit failed");
                    runUntilIdle();
                }
                marker("/dev/null/bench_save:end");
            }
        }
        (void)xWnd.takeCentralWidget();
        delete pView;
    }
    (void)g_vDbItems.take(pDb);
}
BENCHMARK(BM_SaveOneChangedNote)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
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
    BenchWnd xWnd;
    s_pWnd = &xWnd;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_mDbs.clear();
    return 0;
}
