// Search benchmarks on generated databases of 1,000 and 10,000 notes (fixed seed; labels on
// 10 % of the notes, calendar dates on 5 %, the index built): runQuery of one word, of
// "alpha beta -gamma", of a label plus a word, of a calendar range and of a partial-words
// phrase (the direct scan, texts read afresh), and listing the notes' rows in
// QSearchResList. At the end each pair is checked: 10x the notes within 12x the time.
// Runs under the offscreen platform unless another is set.
// "--count KIND NOTES" (KIND 0-4 for the queries above in that order, 5 for the listing)
// builds the database, runs the operation once, then once more inside the counted scope
// and exits: for instruction counts under callgrind (bench/count-ratio.sh).
#include "bench/IndexBenchMain.h"
#include "bench/InstrCount.h"
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/IndexEngine.h"
#include "search/QSearchResList.h"
#include "search/QueryRunner.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {
constexpr unsigned kSeed = 20241215;

QTemporaryDir& scratch()
{
    static QTemporaryDir s_x;
    return s_x;
}

// Databases by note count, built once; closed by main before Qt goes.
std::map<int, std::unique_ptr<_CDbItem>>& dbs()
{
    static std::map<int, std::unique_ptr<_CDbItem>> s_m;
    return s_m;
}

// Groups of 100 items below the data root, each item a title and an HTML note of 30 to 50
// words from a generated vocabulary; "alpha" in about 10 % of the notes, "beta" and
// "gamma" in about 5 % each; every tenth note labelled "Tagged", every twentieth dated.
_CDbItem* noteDb(int nNotes)
{
    auto& p = dbs()[nNotes];
    if (p)
        return p.get();
    p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(scratch().filePath(QStringLiteral("notes%1.kvx").arg(nNotes)), 0, QString(), true, nErr))
        std::abort();
    std::mt19937 xGen(kSeed);
    std::uniform_int_distribution<int> xLetter(0, 25), xLen(4, 9), xCount(30, 50);
    std::uniform_real_distribution<double> xU(0, 1);
    std::vector<QString> vWords;
    while (vWords.size() < 3000) {
        QString w;
        for (int n = xLen(xGen); n > 0; --n)
            w += QChar('a' + xLetter(xGen));
        if (!w.contains(QStringLiteral("lph")))
            vWords.push_back(w);
    }
    std::uniform_int_distribution<size_t> xWord(0, vWords.size() - 1);
    if (p->createLabel(QString(), QStringLiteral("Tagged"), -1).isEmpty())
        std::abort();
    for (int i = 0; i < nNotes; ++i) {
        const QString sGroup = _CDbLayout::sDataRoot + QStringLiteral("g%1/").arg(i / 100);
        if (i % 100 == 0 &&
            (!p->getFolder(sGroup, true) || !p->setHint(sGroup, QStringLiteral("Group %1").arg(i / 100))))
            std::abort();
        QStringList vText;
        for (int n = xCount(xGen); n > 0; --n)
            vText << vWords[xWord(xGen)];
        if (xU(xGen) < 0.10)
            vText << QStringLiteral("alpha");
        if (xU(xGen) < 0.05)
            vText << QStringLiteral("beta");
        if (xU(xGen) < 0.05)
            vText << QStringLiteral("gamma");
        const QString sItem = sGroup + QStringLiteral("n%1/").arg(i % 100);
        if (!p->getFolder(sItem, true) || !p->setHint(sItem, QStringLiteral("Note %1").arg(i)))
            std::abort();
        if (p->saveUtf8(sItem + QStringLiteral("_~_~_notes.html"),
                        QStringLiteral("<html><body><p>") + vText.join(' ') +
                            QStringLiteral("</p></body></html>"),
                        false, true) <= 0)
            std::abort();
        if (i % 10 == 0 && !p->labelInfoItem(QStringLiteral("Tagged"), sItem))
            std::abort();
        if (i % 20 == 0 &&
            !p->linkWithCalendar(sItem, QDate(2024, 1, 1).addDays(i / 20 % 365), QDate(), 0, 0))
            std::abort();
    }
    if (!p->commitChanges(nErr))
        std::abort();
    p->indexDb();
    if (!p->m_xIndexDb.isOpen())
        std::abort();
    g_xIndexEngine.clearCache(); // the direct scan reads the texts afresh
    return p.get();
}

_CQueryItem queryOf(int nKind)
{
    _CQueryItem q;
    switch (nKind) {
    case 0:
        q.findPhrase(QStringLiteral("alpha"), 2);
        break;
    case 1:
        q.findPhrase(QStringLiteral("alpha beta -gamma"), 2);
        break;
    case 2:
        q.m_bLabels = true;
        q.m_vLabels = QStringList{QStringLiteral("Tagged")};
        q.findPhrase(QStringLiteral("alpha"), 2);
        break;
    case 3:
        q.m_bCalendar = true;
        q.m_tCalendarStart = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
        q.m_tCalendarEnd = QDateTime(QDate(2024, 6, 30), QTime(0, 0)).toSecsSinceEpoch();
        break;
    default:
        q.m_bMatchPartialWords = true;
        q.findPhrase(QStringLiteral("lph"), 2);
        break;
    }
    return q;
}

const char* const c_vKinds[] = {"word", "alpha beta -gamma", "label+word", "calendar range", "partial words"};

void BM_RunQuery(benchmark::State& state)
{
    const int nKind = int(state.range(0)), nNotes = int(state.range(1));
    const _CDbItem* pDb = noteDb(nNotes);
    const _CQueryItem q = queryOf(nKind);
    size_t nRows = 0;
    for (auto _ : state) {
        _CQueryResults v;
        if (runQuery(*pDb, q, v, QStringList(), _CQueryResults(), nullptr) != _TQueryRun::Completed)
            std::abort();
        nRows = v.size();
        if (nKind == 4)
            g_xIndexEngine.clearCache();
    }
    if (nRows == 0)
        std::abort();
    state.SetLabel(c_vKinds[nKind]);
    state.counters["rows"] = double(nRows);
}
BENCHMARK(BM_RunQuery)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ListOut(benchmark::State& state)
{
    const int nNotes = int(state.range(0));
    const _CDbItem* pDb = noteDb(nNotes);
    _CQueryItem q;
    q.m_bScopeTitles = q.m_bScopeAttachments = false; // the notes' rows
    _CQueryResults v;
    if (runQuery(*pDb, q, v, QStringList(), _CQueryResults(), nullptr) != _TQueryRun::Completed ||
        int(v.size()) != nNotes)
        std::abort();
    for (auto _ : state) {
        QSearchResList xList;
        if (xList.listOut(pDb, v, nullptr) != nNotes)
            std::abort();
    }
    state.counters["rows"] = double(nNotes);
}
BENCHMARK(BM_ListOut)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the real time of every run and checks the pairs at the end.
class _CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& vRuns) override
    {
        for (const Run& r : vRuns) {
            // The name without its run options ("/real_time", "/iterations:3").
            std::string sName = r.benchmark_name();
            for (const char* pszOpt : {"/real_time", "/iterations:"}) {
                const std::string::size_type i = sName.find(pszOpt);
                if (i != std::string::npos)
                    sName.erase(i);
            }
            m_mTimes[sName] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(vRuns);
    }
    // "<base>/1000" against "<base>/10000"; false when a pair takes more than 12x.
    bool check() const
    {
        bool bOk = true;
        std::printf("\n10x notes within 12x time:\n");
        for (const auto& x : m_mTimes) {
            const std::string& s = x.first;
            const std::string::size_type i = s.rfind("/1000");
            if (i == std::string::npos || i + 5 != s.size())
                continue;
            const auto it = m_mTimes.find(s + "0");
            if (it == m_mTimes.end())
                continue;
            const double dRatio = it->second / x.second;
            const bool b = dRatio <= 12.0;
            bOk = bOk && b;
            std::printf("  %-28s %10.2f ms %10.2f ms  x%5.2f  %s\n", s.substr(0, i).c_str(), x.second,
                        it->second, dRatio, b ? "ok" : "TOO SLOW");
        }
        return bOk;
    }

private:
    std::map<std::string, double> m_mTimes;
};

// One operation counted (see the head of the file); 0 when it ran.
int countOnce(int nKind, int nNotes)
{
    const _CDbItem* pDb = noteDb(nNotes);
    if (nKind == 5) {
        _CQueryItem q;
        q.m_bScopeTitles = q.m_bScopeAttachments = false;
        _CQueryResults v;
        if (runQuery(*pDb, q, v, QStringList(), _CQueryResults(), nullptr) != _TQueryRun::Completed)
            std::abort();
        for (int nRound = 0; nRound < 2; ++nRound) {
            QSearchResList xList;
            std::unique_ptr<_CCountedScope> pCount(nRound ? new _CCountedScope : nullptr);
            if (xList.listOut(pDb, v, nullptr) != nNotes)
                return 1;
        }
        std::printf("%s %d: listed\n", "list", nNotes);
        return 0;
    }
    const _CQueryItem q = queryOf(nKind);
    size_t nRows = 0;
    for (int nRound = 0; nRound < 2; ++nRound) {
        _CQueryResults v;
        {
            std::unique_ptr<_CCountedScope> pCount(nRound ? new _CCountedScope : nullptr);
            if (runQuery(*pDb, q, v, QStringList(), _CQueryResults(), nullptr) != _TQueryRun::Completed)
                return 1;
        }
        nRows = v.size();
        if (nKind == 4)
            g_xIndexEngine.clearCache();
    }
    std::printf("%s %d: %zu rows\n", c_vKinds[nKind], nNotes, nRows);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    if (!index_bench::startIndexBench())
        return 1;
    if (argc == 4 && std::string(argv[1]) == "--count") {
        const int nKind = std::atoi(argv[2]), nNotes = std::atoi(argv[3]);
        const int nRc = nKind >= 0 && nKind <= 5 && nNotes > 0 ? countOnce(nKind, nNotes) : 2;
        dbs().clear();
        return nRc;
    }
    benchmark::Initialize(&argc, argv);
    _CRatioReporter xReporter;
    benchmark::RunSpecifiedBenchmarks(&xReporter);
    const bool bOk = xReporter.check();
    benchmark::Shutdown();
    dbs().clear();
    return bOk ? 0 : 2;
}
