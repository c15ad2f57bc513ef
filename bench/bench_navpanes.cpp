// Label and calendar pane benchmarks: reloading a three-level label tree of 500 and of
// 5,000 labels into the label pane, and marking four month pages from 1,000 and from
// 10,000 calendar entries of mixed repeat kinds. At the end each operation's time at the
// larger size is printed against its time at the smaller one (the aim is at most 12 times
// for ten times the input).
#include "bench/PaneBenchMain.h"
#include "model/CalendarItems.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QCalendarMonthlyView.h"
#include "panes/QDbLabelView.h"
#include "widgets/CalendarItem.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
QString scratchDir()
{
    static QString s;
    if (s.isEmpty()) {
        char aTemplate[] = "/tmp/bench_navpanes.XXXXXX";
        s = QString::fromLocal8Bit(mkdtemp(aTemplate));
    }
    return s;
}

std::unique_ptr<_CDbItem> newDb(const QString& sName)
{
    const QString sPath = scratchDir() + QLatin1Char('/') + sName;
    QFile::remove(sPath);
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        std::abort();
    return p;
}

// n / 100 top-level labels, each with 9 children of 10 leaves: n labels in all.
std::unique_ptr<_CDbItem> labelDb(int nLabels)
{
    auto p = newDb(QStringLiteral("labels%1.kvx").arg(nLabels));
    for (int t = 0; t < nLabels / 100; ++t) {
        const QString sTop = QStringLiteral("t%1").arg(t);
        p->createLabel(QStringLiteral("/"), sTop, -1);
        for (int c = 0; c < 9; ++c) {
            const QString sChild = QStringLiteral("c%1").arg(c);
            p->createLabel(sTop, sChild, -1);
            for (int l = 0; l < 10; ++l)
                p->createLabel(sTop + QLatin1Char('/') + sChild, QStringLiteral("l%1").arg(l), -1);
        }
    }
    return p;
}

void BM_ReloadLabelTree(benchmark::State& state)
{
    auto pDb = labelDb(int(state.range(0)));
    QDbLabelView xView(nullptr, pDb.get());
    for (auto _ : state)
        xView.ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    if (xView.topLevelItemCount() != int(state.range(0)) / 100)
        state.SkipWithError("the label tree was not loaded");
}

// Entries of every repeat kind, with and without an end date, spread over three years
// around the pages (the months from May 2024 on). Their item ids need no item: marking
// reads only the dates and the repeat kind.
std::unique_ptr<_CDbItem> calendarDb(int nEntries)
{
    auto p = newDb(QStringLiteral("calendar%1.kvx").arg(nEntries));
    _CCalendarItems* pTable = _CDbTableOps::calendar(*p);
    if (!pTable)
        std::abort();
    const QDate dBase(2023, 1, 1);
    for (int i = 0; i < nEntries; ++i) {
        const QDate dStart = dBase.addDays((i * 37) % 1095);
        const int nRepeat = i % 5;
        const QDate dEnd = i % 3 == 0 ? QDate() : dStart.addDays(10 + i % 200);
        pTable->m_vItems.push_back(_CCalendarItem(i + 1, dStart, dEnd, nRepeat, 0));
    }
    return p;
}

void BM_MarkDatesFourPages(benchmark::State& state)
{
    auto pDb = calendarDb(int(state.range(0)));
    QCalendarMonthlyView xView(nullptr, pDb.get(), false, 4);
    xView.setVisibleCalendarCount(4);
    for (auto _ : state)
        xView.markDates(2024, 5);
}

BENCHMARK(BM_ReloadLabelTree)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkDatesFourPages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    _CTimesReporter xReporter;
    return runPaneBenchmarks(argc, argv, xReporter, [&] {
        std::printf("\n10 times the input (aim: at most 12x the time):\n");
        xReporter.printRatio("BM_ReloadLabelTree", "500", "5000");
        xReporter.printRatio("BM_MarkDatesFourPages", "1000", "10000");
    });
}
