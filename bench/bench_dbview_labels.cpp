// Database view label benchmarks: listing the unlabelled items of databases of 1,000 and
// 10,000 items (10 times the items in at most 12 times the time), and labelling 1,000
// selected items with one label through the view against the model's own labelInfoItem
// loop over the same items in the same run (the aim is at most 1.5 times). Each figure is
// the median of its runs.
#include "bench/DbViewBenchMain.h"
#include "dbview/QDbView.h"
#include "model/DbItem.h"
#include "panes/QDbTagResList.h"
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

namespace {
// n items in folders of 100, every third one labelled "L"; the item paths.
std::unique_ptr<_CDbItem> createDb(const QString& sPath, int n, QStringList& vItems)
{
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        return nullptr;
    // Both labels exist from the start, but only L is applied here; M stays off all items until
    // labelFigures() sets it.
    if (p->createLabel(QStringLiteral("/"), QStringLiteral("L"), -1).isEmpty() ||
        p->createLabel(QStringLiteral("/"), QStringLiteral("M"), -1).isEmpty())
        return nullptr;
    for (int i = 0; i < n; ++i) {
        // Integer division picks the folder: item 250 becomes g2/i250/.
        const QString sItem = kRoot + QStringLiteral("g%1/i%2/").arg(i / 100).arg(i);
        if (!p->getFolder(sItem, true))
            return nullptr;
        (void)p->setHint(sItem, QStringLiteral("item %1").arg(i));
        vItems << sItem;
        // Items 0, 3, 6 and so on get L: of 1,000 items 334 are labelled and 666 are left for the
        // unlabelled listing.
        if (i % 3 == 0 && !p->labelInfoItem(QStringLiteral("L"), sItem))
            return nullptr;
    }
    return p;
}

// Returns the median time in ms of five listings on one database, or 0 if that could not be made;
// main then prints a ratio of 0.00 when the smaller size failed.
double listFigure(const QString& sDir, BenchWnd& xWnd, int n)
{
    QStringList vItems;
    const QString sPath = sDir + QStringLiteral("/list%1.kvx").arg(n);
    auto pDb = createDb(sPath, n, vItems);
    if (!pDb) {
        std::fprintf(stderr, "the database of %d items could not be made\n", n);
        return 0;
    }
    xWnd.m_vOpen << sPath;
    auto* pView = new QDbView(&xWnd, pDb.get(), 1);
    std::vector<double> v;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        pView->listUnlabelledItems();
        v.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // About two thirds of the items carry no label, so half is a loose lower bound: 666 against
    // 500 for 1,000 items. A short list only prints a warning; the figure is still returned.
    if (pView->tagResList()->listedPaths().size() < n / 2)
        std::fprintf(stderr, "listing went wrong\n");
    // The view works on the raw pointer, so it goes before pDb frees the database on return.
    delete pView;
    return median(v);
}

// Times the view and the model loop on the same items of one database, in five rounds. If a
// database cannot be made, it returns early and leaves both outputs as the caller set them, which
// is 0 in main.
void labelFigures(const QString& sDir, BenchWnd& xWnd, double& dView, double& dModel)
{
    std::vector<double> vView, vModel;
    for (int r = 0; r < 5; ++r) {
        QStringList vItems;
        // Each round gets its own file, so the view starts with items that do not have M yet.
        const QString sPath = sDir + QStringLiteral("/label%1.kvx").arg(r);
        auto pDb = createDb(sPath, 1000, vItems);
        if (!pDb) {
            std::fprintf(stderr, "the database for labelling could not be made\n");
            return;
        }
        xWnd.m_vOpen << sPath;
        auto* pView = new QDbView(&xWnd, pDb.get(), 0);
        QElapsedTimer t;
        t.start();
        pView->labelInfoItems(vItems, {QStringLiteral("M")});
        vView.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // Takes M off again, so that the model loop has the same labelling to do as the view had.
        for (const QString& s : vItems)
            (void)pDb->unlabelInfoItem(QStringLiteral("M"), s);
        // Starts the clock anew, which keeps the unlabelling out of the model's figure.
        t.restart();
        for (const QString& s : vItems)
            (void)pDb->labelInfoItem(QStringLiteral("M"), s);
        vModel.push_back(double(t.nsecsElapsed()) / 1e6);
        delete pView;
    }
    dView = median(vView);
    dModel = median(vModel);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    if (!startDbViewBench())
        return 2;
    char aTemplate[] = "/tmp/bench_dbview_labels.XXXXXX";
    const QString sDir = QString::fromLocal8Bit(mkdtemp(aTemplate));
    // One window serves all the views in turn; it outlives them because each function deletes its
    // view before returning.
    BenchWnd xWnd;
    const double d1 = listFigure(sDir, xWnd, 1000);
    const double d10 = listFigure(sDir, xWnd, 10000);
    double dView = 0, dModel = 0;
    labelFigures(sDir, xWnd, dView, dModel);
    QDir(sDir).removeRecursively();
    std::printf("list unlabelled items:   1,000: %.1f ms  10,000: %.1f ms  ratio %.2f\n", d1, d10,
                d1 > 0 ? d10 / d1 : 0.0);
    std::printf("label 1,000 items:       view %.1f ms  model loop %.1f ms  ratio %.2f\n", dView, dModel,
                dModel > 0 ? dView / dModel : 0.0);
    return 0;
}
