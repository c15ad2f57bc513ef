// Cost of container space management: n allocations (single extents and chains) with
// interleaved trashing, at several n; the fitted complexity shows how the cost grows. And
// the free-space figures an overview asks for right after an open, for a stored free list
// of n extents.
#include "storage/Storage.h"
#include "storage/StructStroage.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace kestrow_qsf5;

namespace {

// A container stream that keeps only its size, so that the figures measure the free list
// and not the copying of bytes.
class SinkStream : public _CRandomAccessStream
{
public:
    int read(void*, int) override { return 0; }
    int write(const void*, int nCount) override
    {
        m_nPos += nCount;
        m_nSize = std::max(m_nSize, m_nPos);
        return nCount;
    }
    bool seek(long long nOffset, _TWhence eOrigin) override
    {
        if (eOrigin != whenceBegin || nOffset < 0)
            return false;
        m_nPos = nOffset;
        return true;
    }
    long long getSize() override { return m_nSize; }
    bool setSize(long long nSize) override
    {
        m_nSize = nSize;
        m_nPos = std::min(m_nPos, nSize);
        return true;
    }
    long long getPosition() override { return m_nPos; }
    bool flush(int) override { return true; }

private:
    long long m_nPos = 0;
    long long m_nSize = 0;
};

// One run: n allocations, three in four single extents of 16 B to 4 KiB and one in four
// chains of up to 64 KiB; after every second one a random live allocation is trashed
// (wiped or not). nCommits commits spread over the run turn trashed committed space into
// reusable space; with bCountCommits clear their time (the level-9 deflate of the stored
// free list) is left out, so the figures show the allocator and the trash alone.
void runAllocTrash(benchmark::State& state, bool bCountCommits)
{
    const long long n = state.range(0);
    const long long nCommits = state.range(1);
    size_t nFreeAtEnd = 0;
    for (auto _ : state) {
        SinkStream sink;
        _CStorage stg(&sink, 0, false);
        std::mt19937 rng(42);
        std::vector<_CExtents> vLive;
        vLive.reserve(size_t(n));
        const long long nCommitEvery = nCommits > 0 ? std::max<long long>(n / nCommits, 1) : n + 1;
        for (long long i = 0; i < n; ++i) {
            _CExtents v;
            if (rng() % 4 != 0) {
                _CExtent x;
                if (stg._alloc(int(16 + rng() % 4096), x))
                    v.push_back(x);
            } else {
                (void)stg._alloc(static_cast<long long>(1 + rng() % 65536), v);
            }
            vLive.push_back(std::move(v));
            if (i % 2 == 1) {
                const size_t k = rng() % vLive.size();
                benchmark::DoNotOptimize(stg.trashExtents(vLive[k], rng() % 2 == 0));
                vLive[k].swap(vLive.back());
                vLive.pop_back();
            }
            if ((i + 1) % nCommitEvery == 0) {
                if (!bCountCommits)
                    state.PauseTiming();
                benchmark::DoNotOptimize(stg._commit());
                if (!bCountCommits)
                    state.ResumeTiming();
            }
        }
        nFreeAtEnd = stg.getRecycle()->getReallocatable().size();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["free_extents"] = double(nFreeAtEnd);
}

void BM_AllocTrash(benchmark::State& state)
{
    runAllocTrash(state, false);
}

void BM_AllocTrashWithCommits(benchmark::State& state)
{
    runAllocTrash(state, true);
}

// A container of 2n small files of which every second one was removed and committed: its
// stored free list holds about n extents.
const std::string& fragmentedContainer(long long n)
{
    static std::map<long long, std::string> s_m;
    std::string& sBytes = s_m[n];
    if (!sBytes.empty())
        return sBytes;
    _CMemFile xFile;
    _CStructStroage xStg;
    if (xStg.open(&xFile, false, 0, nullptr, nullptr) != 0)
        return sBytes;
    const std::string sData(300, 'x');
    auto fnPath = [](long long i) { return "f" + std::to_string(i / 1000) + "/" + std::to_string(i); };
    for (long long i = 0; i < 2 * n; ++i) {
        _CMemFile xSource(sData.data(), static_cast<long long>(sData.size()));
        (void)xStg.tree()->streamIn(fnPath(i), &xSource, static_cast<long long>(sData.size()));
    }
    (void)xStg.commit();
    for (long long i = 0; i < 2 * n; i += 2)
        (void)xStg.tree()->removeFile(fnPath(i));
    (void)xStg.commit();
    sBytes.assign(reinterpret_cast<const char*>(xFile.getData()), size_t(xFile.getSize()));
    return sBytes;
}

void BM_FreeFiguresAfterOpen(benchmark::State& state)
{
    const std::string& sBytes = fragmentedContainer(state.range(0));
    long long nCount = 0;
    for (auto _ : state) {
        _CMemFile xFile(sBytes.data(), static_cast<long long>(sBytes.size()));
        _CStructStroage xStg;
        if (xStg.open(&xFile, true, 0, nullptr, nullptr) != 0) {
            state.SkipWithError("the container did not open");
            break;
        }
        for (int iWhich : {_CStorage::freeReallocatable, _CStorage::freeRewritable, _CStorage::freeProtected})
            for (bool bSize : {false, true})
                benchmark::DoNotOptimize(xStg.storage()->freeFigure(iWhich, bSize));
        nCount = xStg.storage()->freeFigure(_CStorage::freeReallocatable, false);
    }
    state.SetComplexityN(state.range(0));
    state.counters["free_extents"] = double(nCount);
}

} // namespace

BENCHMARK(BM_FreeFiguresAfterOpen)
    ->Arg(12500)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_AllocTrash)
    ->ArgsProduct({{12500, 25000, 50000, 100000, 200000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_AllocTrash)
    ->ArgsProduct({{12500, 25000, 50000, 100000, 200000}, {32}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_AllocTrashWithCommits)
    ->ArgsProduct({{12500, 25000, 50000, 100000, 200000}, {8}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
