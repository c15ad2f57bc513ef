// Database view benchmarks over databases of 1,000 and 10,000 items made by code: opening
// an item until its text shows in the plain-text editor, opening one until the HTML
// editor's page finished loading, and saving plus committing one edit. Each figure is the median of 15 runs;
// the time at 10,000 items is printed against the time at 1,000 (the aim is at most 1.3 times).
#include "bench/DbViewBenchMain.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "dbview/QDbView.h"
#include "editors/QPlainTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
const QString kRoot = QStringLiteral("/Viduruvid/data/");

class BenchWnd : public QMainWndBase
{
public:
    int posOfDb(const QString& s) const override { return s == m_sDb ? 0 : -1; }
    QString m_sDb;
};

// n / 100 top-level items of 99 children each; every item has a plain-text note, but the
// first child of each top-level item has an HTML note.
bool fill(_CDbItem& xDb, int n)
{
    const QByteArray xNote("\xEF\xBB\xBFSome text of a note.\n");
    const QByteArray xHtml("\xEF\xBB\xBF<html><body><p>Some text of a note.</p></body></html>");
    for (int t = 0; t < n / 100; ++t) {
        const QString sTop = kRoot + QStringLiteral("t%1/").arg(t);
        if (!xDb.getFolder(sTop, true))
            return false;
        for (int c = 0; c < 100; ++c) {
            const QString sItem = c == 0 ? sTop : sTop + QStringLiteral("c%1/").arg(c);
            if (c && !xDb.getFolder(sItem, true))
                return false;
            const bool bHtml = c == 1;
            const QByteArray& x = bHtml ? xHtml : xNote;
            if (xDb.importFileFromMem(
                    sItem + (bHtml ? QStringLiteral("_~_~_notes.html") : QStringLiteral("_~_~_notes.txt")),
                    x.constData(), x.size(), false) < 0)
                return false;
        }
    }
    int nErr = 0;
    if (!xDb.commitChanges(nErr))
        return false;
    // The notes of the fill are indexed once, as the first commit in the program does, so
    // that the measured commits index only what they changed.
    xDb.updateIndexes();
    return xDb.autoIndexQueue().isEmpty();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures
{
    double dOpen = 0, dOpenHtml = 0, dSave = 0, dStorage = 0;
};

Figures measure(int n, const QString& sDir)
{
    Figures f;
    const QString sPath = sDir + QStringLiteral("/b%1.kvx").arg(n);
    auto pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!pDb->create(sPath, 0, QString(), true, nErr) || !fill(*pDb, n)) {
        std::fprintf(stderr, "the database of %d items could not be made and indexed\n", n);
        return f;
    }
    g_vDbItems.append(pDb.get()); // the HTML editor's in-place URLs resolve through the list
    BenchWnd xWnd;
    xWnd.m_sDb = sPath;
    xWnd.resize(1200, 800);
    auto* pView = new QDbView(&xWnd, pDb.get(), 0);
    xWnd.setCentralWidget(pView);
    pView->loadItemsInitially();
    std::vector<double> vOpen, vSave;
    const QString sA = kRoot + QStringLiteral("t%1/").arg(n / 100 - 1);
    const QString sB = kRoot + QStringLiteral("t0/");
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        (void)pView->setCurInfoItem(i % 2 ? sA : sB, QString(), false);
        vOpen.push_back(double(t.nsecsElapsed()) / 1e6);
        pView->plainEdit()->setReadonly(false);
        pView->plainEdit()->moveCursor(QTextCursor::End);
        pView->plainEdit()->insertPlainText(QStringLiteral("x"));
        t.restart();
        (void)pView->commitChanges();
        vSave.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Opening an item of an HTML note until the editor's page finished loading.
    std::vector<double> vOpenHtml;
    const QString sHtmlA = sA + QStringLiteral("c1/");
    const QString sHtmlB = sB + QStringLiteral("c1/");
    for (int i = 0; i < 15; ++i) {
        QEventLoop xLoop;
        QObject::connect(pView->htmlEdit(), &QWebView::loadFinished, &xLoop, &QEventLoop::quit);
        QTimer::singleShot(30000, &xLoop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        (void)pView->setCurInfoItem(i % 2 ? sHtmlA : sHtmlB, QString(), false);
        xLoop.exec();
        vOpenHtml.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    delete pView;
    (void)g_vDbItems.take(pDb.get());
    // The same write and commit straight on the database, without the view: the share of
    // the storage in the figure above.
    std::vector<double> vStorage;
    const QByteArray xEdit("\xEF\xBB\xBFSome text of a note, edited.\n");
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        (void)pDb->importFileFromMem(sB + QStringLiteral("_~_~_notes.txt"), xEdit.constData(), xEdit.size(),
                                     true);
        (void)pDb->commitChanges(nErr);
        vStorage.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    f.dOpen = median(vOpen);
    f.dOpenHtml = median(vOpenHtml);
    f.dSave = median(vSave);
    f.dStorage = median(vStorage);
    return f;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    if (!dbview_bench::startDbViewBench())
        return 2;
    g_xIndexEngine.init();
    char aTemplate[] = "/tmp/bench_dbview.XXXXXX";
    const QString sDir = QString::fromLocal8Bit(mkdtemp(aTemplate));
    const Figures f1 = measure(1000, sDir);
    const Figures f10 = measure(10000, sDir);
    QDir(sDir).removeRecursively();
    std::printf("open item (plain text):  1,000: %.3f ms  10,000: %.3f ms  ratio %.2f\n", f1.dOpen, f10.dOpen,
                f1.dOpen > 0 ? f10.dOpen / f1.dOpen : 0.0);
    std::printf("open item (HTML page):   1,000: %.3f ms  10,000: %.3f ms  ratio %.2f\n", f1.dOpenHtml,
                f10.dOpenHtml, f1.dOpenHtml > 0 ? f10.dOpenHtml / f1.dOpenHtml : 0.0);
    std::printf("save + commit one edit:  1,000: %.3f ms  10,000: %.3f ms  ratio %.2f\n", f1.dSave, f10.dSave,
                f1.dSave > 0 ? f10.dSave / f1.dSave : 0.0);
    std::printf("storage write + commit:  1,000: %.3f ms  10,000: %.3f ms  ratio %.2f\n", f1.dStorage,
                f10.dStorage, f1.dStorage > 0 ? f10.dStorage / f1.dStorage : 0.0);
    return 0;
}
