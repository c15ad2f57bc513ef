// Throughput of the deflate stream against zlib's compress2 on the same text, and of the
// SHA-256 digest stream against the one-shot function.
#include "storage/DigestStreams.h"
#include "storage/FilterStreams.h"
#include "storage/Sha.h"
#include "storage/Stream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace kestrow_qsf5;

namespace {

// Each benchmark takes the same lazily built text, runs one whole pass over it per iteration, and
// reports its rate from the input size. The stream and direct variants therefore handle identical
// bytes, and their figures can be compared pairwise.
constexpr size_t kTextSize = 64u << 20;

// Word text with some variety, compressible about as well as notes and documents.
const std::string& text()
{
    // Built once, on the first call; the benchmarks call this ahead of their timed loops, so
    // generation is not measured.
    static const std::string s = [] {
        std::string r;
        r.reserve(kTextSize);
        // A fixed seed gives the same text on every run. It must not be zero, since the xor-shift
        // steps below would then yield zero forever.
        unsigned x = 2463534242u;
        static const char* const apszWords[] = {
            "the ", "storage ", "container ", "keeps ",  "every ", "note ",     "in ", "extents ",
            "and ", "chains, ", "folder ",    "tables ", "hold ",  "entries; ", "a ",  "commit\n"};
        while (r.size() < kTextSize) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The low four bits pick one of the 16 words, so the mask and the table size must
            // change together.
            r += apszWords[x & 15];
            if ((x >> 4) % 11 == 0)
                r += std::to_string(x % 1000) + ' ';
        }
        // The last append can overshoot, so the text is cut to exactly 64 MiB.
        r.resize(kTextSize);
        return r;
    }();
    return s;
}

void BM_DeflateStream(benchmark::State& state)
{
    const std::string& s = text();
    for (auto _ : state) {
        _CMemFile src(s.data(), static_cast<long long>(s.size()));
        _CCountBytesWriteStream out;
        _CDeflateWriteStream def(&out, Z_DEFAULT_COMPRESSION, 65536);
        const long long n = _CStream::copy(src, def, -1, 0, 0);
        if (n != static_cast<long long>(s.size()))
            state.SkipWithError("copy failed");
        state.counters["ratio"] = double(out.getCount()) / double(s.size());
    }
    // Counts input bytes, not compressed ones, so the ratio does not affect the reported rate.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_Compress2(benchmark::State& state)
{
    const std::string& s = text();
    // Sized for zlib's worst case and allocated once, outside the timed loop.
    std::vector<Bytef> vOut(compressBound(s.size()));
    for (auto _ : state) {
        // compress2 takes the buffer's capacity in n and overwrites it with the compressed length,
        // so n is set afresh each pass.
        uLongf n = vOut.size();
        if (compress2(vOut.data(), &n, reinterpret_cast<const Bytef*>(s.data()), s.size(),
                      Z_DEFAULT_COMPRESSION) != Z_OK)
            state.SkipWithError("compress2 failed");
        state.counters["ratio"] = double(n) / double(s.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_Sha256Stream(benchmark::State& state)
{
    const std::string& s = text();
    for (auto _ : state) {
        _CMemFile src(s.data(), static_cast<long long>(s.size()));
        _CDigestSha2Stream d(256);
        if (_CStream::copy(src, d, -1, 0, 0) != static_cast<long long>(s.size()))
            state.SkipWithError("copy failed");
        // 256 bits make 32 bytes.
        unsigned char a[32];
        (void)d.setPosition(0);
        benchmark::DoNotOptimize(d.read(a, 32));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_Sha256OneShot(benchmark::State& state)
{
    const std::string& s = text();
    for (auto _ : state) {
        unsigned char a[32];
        sha256(a, reinterpret_cast<const unsigned char*>(s.data()), s.size());
        benchmark::DoNotOptimize(a);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

} // namespace

BENCHMARK(BM_DeflateStream)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Sha256Stream)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sha256OneShot)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
