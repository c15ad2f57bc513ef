// The pickers over open databases: opening the info-item picker with a starting item six
// levels deep on 1,000 and 10,000 items (only the top level and the branch on the way load;
// aim at most 2x), and opening the label dialog, which expands the whole tree, on 500 and
// 5,000 labels (aim at most 12x). The databases are made by code in a scratch folder.
#include "bench/PaneBenchMain.h"
#include "dialogs/QDlgBrowseLabel.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "model/DbItem.h"

#include <QFile>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace {
const QString kRoot = QStringLiteral("/Viduruvid/data/");

QString scratchDir()
{
    static QString s;
    if (s.isEmpty()) {
        char aTemplate[] = "/tmp/bench_pickers.XXXXXX";
        s = QString::fromLocal8Bit(mkdtemp(aTemplate));
    }
    return s;
}

// The starting item: t0/c0/l0/d3/d4/d5, six levels down.
QString deepItem()
{
    return kRoot + QStringLiteral("t0/c0/l0/d3/d4/d5/");
}

// Ten top-level items, each with n / 100 children of 9 leaves, and the deep chain.
std::unique_ptr<_CDbItem> outlineDb(int nItems)
{
    const QString sPath = scratchDir() + QStringLiteral("/o%1.kvx").arg(nItems);
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        std::abort();
    const int nChildren = nItems / 100;
    for (int t = 0; t < 10; ++t) {
        const QString sTop = kRoot + QStringLiteral("t%1/").arg(t);
        p->getFolder(sTop, true);
        p->setHint(sTop, QStringLiteral("Topic %1").arg(t));
        for (int c = 0; c < nChildren; ++c) {
            const QString sChild = sTop + QStringLiteral("c%1/").arg(c);
            p->getFolder(sChild, true);
            p->setHint(sChild, QStringLiteral("Chapter %1").arg(c));
            for (int l = 0; l < 9; ++l) {
                const QString sLeaf = sChild + QStringLiteral("l%1/").arg(l);
                p->getFolder(sLeaf, true);
                p->setHint(sLeaf, QStringLiteral("Note %1").arg(l));
            }
        }
    }
    p->getFolder(deepItem(), true);
    if (!p->commitChanges(nErr))
        std::abort();
    return p;
}

// n / 10 top-level labels with 9 sub-labels each.
std::unique_ptr<_CDbItem> labelDb(int nLabels)
{
    const QString sPath = scratchDir() + QStringLiteral("/l%1.kvx").arg(nLabels);
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        std::abort();
    for (int t = 0; t < nLabels / 10; ++t) {
        const QString sTop = QStringLiteral("Label%1").arg(t);
        p->createLabel(QString(), sTop, -1);
        for (int c = 0; c < 9; ++c)
            p->createLabel(sTop, QStringLiteral("Sub%1").arg(c), -1);
    }
    if (!p->commitChanges(nErr))
        std::abort();
    return p;
}

std::map<int, std::unique_ptr<_CDbItem>>& dbs()
{
    static std::map<int, std::unique_ptr<_CDbItem>> s_m;
    return s_m;
}

void BM_OpenBrowseOutlineDeep(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto& p = dbs()[n];
    if (!p)
        p = outlineDb(n);
    for (auto _ : state) {
        QDlgBrowseOutline xDlg(nullptr, p.get(), QString(), QString(), QString());
        xDlg.setInitPath(deepItem());
        benchmark::DoNotOptimize(xDlg.curOutline());
    }
}

void BM_OpenBrowseLabel(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto& p = dbs()[-n];
    if (!p)
        p = labelDb(n);
    for (auto _ : state) {
        QDlgBrowseLabel xDlg(nullptr, p.get(), QString(), false, true, QString(), QString(), QString(),
                             QStringList(), false, false);
        benchmark::DoNotOptimize(xDlg.labelView());
    }
}

BENCHMARK(BM_OpenBrowseOutlineDeep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBrowseLabel)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    _CTimesReporter xReporter;
    const int nRet = runPaneBenchmarks(argc, argv, xReporter, [&] {
        std::printf("\nOpening the pickers (aims: outline at most 2x, labels at most 12x):\n");
        xReporter.printRatio("BM_OpenBrowseOutlineDeep", "1000", "10000");
        xReporter.printRatio("BM_OpenBrowseLabel", "500", "5000");
    });
    dbs().clear();
    return nRet;
}
