// Database view maintenance benchmarks: an automatic backup of a database of about 64 MiB
// against QFile::copy of the same file in the same run (the aim is at most 1.5 times), and
// emptying the recycle bin of 1,000 and 10,000 trashed items (10 times the items in at
// most 12 times the time). Each figure is the median of its runs; the runs of the two
// sizes and of backup and copy alternate, so a change in the machine's load falls on both
// sides of a ratio. The backup and the copy are also given in processor time (user and
// system), which other processes' load disturbs less than the wall clock.
// "--count purge ITEMS" empties one bin inside the counted scope and exits: for
// instruction counts under callgrind (bench/count-ratio.sh).
#include "bench/InstrCount.h"
#include "bench/DbViewBenchMain.h"
#include "dbview/QDbView.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <ctime>
#include <unistd.h>
#include <vector>

using namespace dbview_bench;

namespace {
// The process's processor time (user and system) in milliseconds.
double cpuMs()
{
    timespec x{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &x);
    return double(x.tv_sec) * 1e3 + double(x.tv_nsec) / 1e6;
}

std::unique_ptr<_CDbItem> createDb(const QString& sPath)
{
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        return nullptr;
    return p;
}

// About 64 MiB of attachments that do not compress, committed.
bool fillLarge(_CDbItem& xDb)
{
    std::mt19937 xRand(7);
    QByteArray x(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < 64; ++i) {
        for (char& c : x)
            c = char(xRand() & 0xFF);
        const QString sItem = kRoot + QStringLiteral("i%1/").arg(i);
        if (!xDb.getFolder(sItem, true) ||
            xDb.importFileFromMem(sItem + QStringLiteral("blob.bin"), x.constData(), x.size(), false) < 0)
            return false;
    }
    int nErr = 0;
    return xDb.commitChanges(nErr);
}

// n items, each with one small file that is trashed; committed.
bool fillTrash(_CDbItem& xDb, int n)
{
    const QByteArray x("some text of a trashed file\n");
    for (int i = 0; i < n; ++i) {
        const QString sItem = kRoot + QStringLiteral("i%1/").arg(i);
        const QString sFile = sItem + QStringLiteral("old.txt");
        if (!xDb.getFolder(sItem, true) || xDb.importFileFromMem(sFile, x.constData(), x.size(), false) < 0 ||
            !xDb.trashFile(sFile, false))
            return false;
    }
    int nErr = 0;
    return xDb.commitChanges(nErr);
}

void backupFigures(const QString& sDir, BenchWnd& xWnd, double& dBackup, double& dCopy, double& dBackupCpu,
                   double& dCopyCpu)
{
    const QString sPath = sDir + QStringLiteral("/large.kvx");
    auto pDb = createDb(sPath);
    if (!pDb || !fillLarge(*pDb)) {
        std::fprintf(stderr, "the large database could not be made\n");
        return;
    }
    xWnd.m_vOpen << sPath;
    auto* pView = new QDbView(&xWnd, pDb.get(), 0);
    g_xOpt.m_sBackupCustomPath = sDir + QStringLiteral("/bak");
    QDir().mkpath(g_xOpt.m_sBackupCustomPath);
    g_xOpt.m_bAppPromptOnDbBackup = false;
    g_xOpt.m_bBackupOnceADay = false;
    std::vector<double> vBackup, vCopy, vBackupCpu, vCopyCpu;
    const QString sCopy = sDir + QStringLiteral("/copy.kvx");
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        double c = cpuMs();
        (void)pView->autoBackupDb();
        vBackup.push_back(double(t.nsecsElapsed()) / 1e6);
        vBackupCpu.push_back(cpuMs() - c);
        QFile::remove(sCopy);
        t.restart();
        c = cpuMs();
        (void)QFile::copy(sPath, sCopy);
        vCopy.push_back(double(t.nsecsElapsed()) / 1e6);
        vCopyCpu.push_back(cpuMs() - c);
    }
    delete pView;
    dBackup = median(vBackup);
    dCopy = median(vCopy);
    dBackupCpu = median(vBackupCpu);
    dCopyCpu = median(vCopyCpu);
}

// One purge of a fresh database of n trashed items; its time in ms (negative on failure).
double purgeOnce(const QString& sDir, BenchWnd& xWnd, int n, int r, bool bCounted)
{
    const QString sPath = sDir + QStringLiteral("/trash%1_%2.kvx").arg(n).arg(r);
    auto pDb = createDb(sPath);
    if (!pDb || !fillTrash(*pDb, n)) {
        std::fprintf(stderr, "the database of %d trashed items could not be made\n", n);
        return -1;
    }
    xWnd.m_vOpen << sPath;
    auto* pView = new QDbView(&xWnd, pDb.get(), 0);
    // The completion box asks about compacting: answered No, as a user would who
    // only empties the bin.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    QElapsedTimer t;
    t.start();
    {
        std::unique_ptr<_CCountedScope> pCount(bCounted ? new _CCountedScope : nullptr);
        pView->emptyRecycleBin();
    }
    const double d = double(t.nsecsElapsed()) / 1e6;
    delete pView;
    pDb.reset();
    QFile::remove(sPath);
    return d;
}

// Medians of three purges at each size, the sizes alternating.
void purgeFigures(const QString& sDir, BenchWnd& xWnd, double& d1, double& d10)
{
    std::vector<double> v1, v10;
    for (int r = 0; r < 3; ++r) {
        v1.push_back(purgeOnce(sDir, xWnd, 1000, r, false));
        v10.push_back(purgeOnce(sDir, xWnd, 10000, r, false));
    }
    d1 = median(v1);
    d10 = median(v10);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    if (!startDbViewBench())
        return 2;
    // No questions and no backup around the purge; the one box left is answered through
    // the program's responder.
    g_xOpt.m_bAppPromptOnDbMaintenance = false;
    g_xOpt.m_bBackupOnDbMaintenance = false;
    char aTemplate[] = "/tmp/bench_dbview_maint.XXXXXX";
    const QString sDir = QString::fromLocal8Bit(mkdtemp(aTemplate));
    _CUiResponder::_CScope xResponder;
    BenchWnd xWnd;
    if (argc == 4 && std::string(argv[1]) == "--count" && std::string(argv[2]) == "purge") {
        const double d = purgeOnce(sDir, xWnd, std::atoi(argv[3]), 0, true);
        QDir(sDir).removeRecursively();
        return d < 0 ? 1 : 0;
    }
    double dBackup = 0, dCopy = 0, dBackupCpu = 0, dCopyCpu = 0;
    backupFigures(sDir, xWnd, dBackup, dCopy, dBackupCpu, dCopyCpu);
    double d1 = 0, d10 = 0;
    purgeFigures(sDir, xWnd, d1, d10);
    QDir(sDir).removeRecursively();
    std::printf("backup of 64 MiB:        dump_storage %.1f ms  QFile::copy %.1f ms  ratio %.2f\n", dBackup,
                dCopy, dCopy > 0 ? dBackup / dCopy : 0.0);
    std::printf("  processor time:        dump_storage %.1f ms  QFile::copy %.1f ms  ratio %.2f\n",
                dBackupCpu, dCopyCpu, dCopyCpu > 0 ? dBackupCpu / dCopyCpu : 0.0);
    std::printf("empty recycle bin:       1,000: %.1f ms  10,000: %.1f ms  ratio %.2f\n", d1, d10,
                d1 > 0 ? d10 / d1 : 0.0);
    return 0;
}
