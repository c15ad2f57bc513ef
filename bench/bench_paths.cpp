// Path resolution in a deep folder chain: the deepest path of a chain of 1,000 and of
// 10,000 levels resolved from the root (the cost grows with the path, so ten times the
// depth should cost about ten times as much), and a walk that asks for every level in
// turn, as a script's outline traversal does. "--count resolve|walk LEVELS" runs one
// operation inside a counted scope for bench/count-ratio.sh (instruction counts, which a
// loaded machine and the caches do not change).
#include "InstrCount.h"
#include "storage/FolderTree.h"
#include "storage/StructStroage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace kestrow_qsf5;

namespace {

// A container on a scratch file holding a chain "a/a/…" nLevels deep and a folder "b"
// beside its top.
struct DeepChain
{
    std::string sFile;
    _CFileStream xStream;
    _CStructStroage xStg;
    std::string sDeepest;

    explicit DeepChain(int nLevels)
    {
        char aTemplate[] = "/tmp/bench_paths.XXXXXX";
        const int fd = mkstemp(aTemplate);
        if (fd < 0)
            std::abort();
        close(fd);
        sFile = aTemplate;
        if (!xStream.open(sFile.c_str(), _CFileStream::openWrite) ||
            xStg.open(&xStream, false, 0, nullptr, nullptr) != 0)
            std::abort();
        for (int i = 0; i < nLevels; ++i) {
            sDeepest += i ? "/a" : "a";
            if (!xStg.tree()->getFolder(sDeepest, true))
                std::abort();
        }
        if (!xStg.tree()->getFolder("b", true))
            std::abort();
    }
    ~DeepChain() { std::remove(sFile.c_str()); }
};

// The deepest path from the root: a look-up of "b" first, so that nothing the last
// look-up found helps.
void BM_ResolveDeepestPath(benchmark::State& state)
{
    DeepChain x(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(x.xStg.tree()->getFolder("b", false));
        _CFolderEntry* p = x.xStg.tree()->getFolder(x.sDeepest, false);
        if (!p)
            std::abort();
        benchmark::DoNotOptimize(p);
    }
}

// Every level of the chain asked for from the top down.
void BM_WalkEveryLevel(benchmark::State& state)
{
    DeepChain x(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(x.xStg.tree()->getFolder("b", false));
        for (size_t n = 1; n <= x.sDeepest.size(); n += 2)
            if (!x.xStg.tree()->getFolder(x.sDeepest.substr(0, n), false))
                std::abort();
    }
}

} // namespace

BENCHMARK(BM_ResolveDeepestPath)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkEveryLevel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--count") {
        const std::string sCase = argv[2];
        DeepChain x(std::atoi(argv[3]));
        _CFolderTree* pTree = x.xStg.tree();
        (void)pTree->getFolder("b", false);
        if (sCase == "resolve") {
            _CCountedScope xCount;
            if (!pTree->getFolder(x.sDeepest, false))
                return 1;
        } else if (sCase == "walk") {
            _CCountedScope xCount;
            for (size_t n = 1; n <= x.sDeepest.size(); n += 2)
                if (!pTree->getFolder(x.sDeepest.substr(0, n), false))
                    return 1;
        } else {
            return 2;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
