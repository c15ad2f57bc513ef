// The database view's command state: one refresh of all 123 command states with 10,000
// outline rows selected, against one selectedItems() of the outline in the same run (the
// aim is at most 10 times: the pane counts are taken once per refresh, not once per id).
// Each figure is the median of its runs.
#include "bench/DbViewBenchMain.h"
#include "dbview/QDbView.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace dbview_bench;

// Builds a throwaway database of sibling items in a temporary directory, opens a view on it inside
// an offscreen window and selects every outline row. Each round then times one
// queryCommandStates() call and, directly after it, one selectedItems() call on that unchanged
// selection, so both sides of the printed ratio see similar machine load. The database object
// belongs to main; the view and g_vDbItems are handed only its raw pointer, so teardown runs view,
// list entry, database, directory.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    if (!startDbViewBench())
        return 2;
    // mkdtemp() writes the generated name over the X's, so the template must be a writable array.
    char aTemplate[] = "/tmp/bench_dbview_cmdstate.XXXXXX";
    const QString sDir = QString::fromLocal8Bit(mkdtemp(aTemplate));
    const QString sPath = sDir + QStringLiteral("/rows.kvx");
    auto pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!pDb->create(sPath, 0, QString(), true, nErr)) {
        std::fprintf(stderr, "the database could not be made\n");
        return 2;
    }
    const int nRows = 10000;
    for (int i = 0; i < nRows; ++i) {
        const QString sItem = kRoot + QStringLiteral("i%1/").arg(i);
        if (!pDb->getFolder(sItem, true) || !pDb->setHint(sItem, QStringLiteral("Item %1").arg(i)))
            return 2;
    }
    const QByteArray xNote("\xEF\xBB\xBFnote");
    (void)pDb->importFileFromMem(kRoot + QStringLiteral("i0/_~_~_notes.txt"), xNote.constData(), xNote.size(),
                                 false);
    g_vDbItems.append(pDb.get());
    {
        BenchWnd xWnd;
        xWnd.m_vOpen << sPath;
        xWnd.resize(1200, 800);
        auto* pView = new QDbView(&xWnd, pDb.get(), 0);
        pView->loadItemsInitially();
        (void)pView->setCurInfoItem(kRoot + QStringLiteral("i0"), QString(), false);
        pView->outlineView()->selectAll();
        // Printed with the figures, so the output shows how many rows were really selected.
        const int nSelected = pView->outlineView()->selectedItems().size();
        std::vector<double> vRefresh, vSelected;
        std::vector<QDbView::_CCommandState> vStates;
        for (int r = 0; r < 21; ++r) {
            QElapsedTimer t;
            t.start();
            pView->queryCommandStates(0, QDbView::s_nLastCmdID, vStates);
            vRefresh.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            // The volatile store keeps the result in use, so the measured call cannot be dropped
            // as dead code.
            volatile int n = pView->outlineView()->selectedItems().size();
            (void)n;
            vSelected.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const double dRefresh = median(vRefresh), dSelected = median(vSelected);
        std::printf("command states (%d rows selected): refresh of 123 ids %.3f ms  selectedItems %.3f ms  "
                    "ratio %.2f\n",
                    nSelected, dRefresh, dSelected, dSelected > 0 ? dRefresh / dSelected : 0.0);
        delete pView;
    }
    (void)g_vDbItems.take(pDb.get());
    // Destroyed here rather than at the end of main, so the database is gone before its directory
    // is deleted.
    pDb.reset();
    QDir(sDir).removeRecursively();
    return 0;
}
