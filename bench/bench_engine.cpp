// Engine benchmarks: importing text into a container against plain deflated files,
// reading it back against plain inflate, the cost of a one-file commit at two container
// sizes (also with its writes on the disk, as the program commits, against the one sync at
// the end it made before, and with the program's check that the file is still the one it
// opened, and over a stored free list of many extents), and opening a container and listing its root at two
// sizes (lazy loading).
#include "bench/InstrCount.h"
#include "core/FileIdentity.h"
#include "storage/FolderTree.h"
#include "storage/Storage.h"
#include "storage/StructStroage.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestrow_qsf5;

namespace {

constexpr int kTextFiles = 640;
constexpr size_t kTextFileSize = 64u * 1024 * 1024 / kTextFiles; // 64 MiB in all

std::string scratchDir()
{
    static std::string s;
    if (s.empty()) {
        char aTemplate[] = "/tmp/bench_engine.XXXXXX";
        s = mkdtemp(aTemplate);
    }
    return s;
}

// Text of words drawn from a vocabulary of a thousand, different per seed.
std::string makeText(size_t nSize, uint32_t nSeed)
{
    static std::vector<std::string> vWords;
    if (vWords.empty()) {
        uint32_t x = 7;
        for (int i = 0; i < 1000; ++i) {
            std::string w;
            const int n = 2 + i % 9;
            for (int k = 0; k < n; ++k) {
                x = x * 1103515245u + 12345u;
                w += char('a' + (x >> 16) % 26);
            }
            vWords.push_back(w);
        }
    }
    std::string s;
    s.reserve(nSize + 16);
    uint32_t x = nSeed * 2654435761u + 1;
    while (s.size() < nSize) {
        x = x * 1103515245u + 12345u;
        s += vWords[(x >> 12) % 1000];
        s += (x & 15) == 0 ? '\n' : ' ';
    }
    s.resize(nSize);
    return s;
}

const std::vector<std::string>& texts()
{
    static std::vector<std::string> v;
    if (v.empty())
        for (int i = 0; i < kTextFiles; ++i)
            v.push_back(makeText(kTextFileSize, uint32_t(i)));
    return v;
}

void writeFile(const std::string& sPath, const std::string& s)
{
    FILE* f = std::fopen(sPath.c_str(), "wb");
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
}

std::string readFile(const std::string& sPath)
{
    std::string s;
    FILE* f = std::fopen(sPath.c_str(), "rb");
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// A file stream whose flushes to the medium can be made plain flushes, as every flush was
// before the commits put their tables and header on the disk in order.
struct BenchFileStream : _CFileStream
{
    bool bToMedium = true;
    bool flush(int iMode) override
    {
        return _CFileStream::flush(iMode == kFlushMedium && !bToMedium ? kFlushSystem : iMode);
    }
};

// An open container on a file; created empty when bNew.
struct Open
{
    BenchFileStream xStream;
    _CStructStroage xStg;
    Open(const std::string& sPath, bool bNew)
    {
        if (bNew)
            writeFile(sPath, std::string());
        if (!xStream.open(sPath.c_str(), _CFileStream::openWrite) ||
            xStg.open(&xStream, false, 0, nullptr, nullptr) != 0)
            std::abort();
    }
    long long put(const std::string& sPath, const std::string& s)
    {
        _CMemFile x(s.data(), (long long)s.size());
        return xStg.tree()->streamIn(sPath, &x, -1);
    }
};

void BM_ImportTextAndCommit(benchmark::State& state)
{
    const auto& v = texts();
    const std::string sFile = scratchDir() + "/import.kvx";
    for (auto _ : state) {
        Open c(sFile, true);
        (void)c.xStg.tree()->setDefaultCompression(1, uint8_t(state.range(0)));
        for (int i = 0; i < kTextFiles; ++i)
            if (c.put("docs/d" + std::to_string(i % 16) + "/t" + std::to_string(i) + ".txt", v[size_t(i)]) <
                0)
                std::abort();
        if (c.xStg.commit() != 0)
            std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextFiles * int64_t(kTextFileSize));
}

void BM_DeflateToPlainFiles(benchmark::State& state)
{
    const auto& v = texts();
    for (auto _ : state) {
        for (int i = 0; i < kTextFiles; ++i) {
            uLongf n = compressBound(uLong(v[size_t(i)].size()));
            std::string out(n, '\0');
            compress2(reinterpret_cast<Bytef*>(&out[0]), &n,
                      reinterpret_cast<const Bytef*>(v[size_t(i)].data()), uLong(v[size_t(i)].size()), 6);
            out.resize(n);
            writeFile(scratchDir() + "/plain" + std::to_string(i) + ".z", out);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextFiles * int64_t(kTextFileSize));
}

void BM_ReadBackFromContainer(benchmark::State& state)
{
    const std::string sFile = scratchDir() + "/import.kvx";
    {
        Open c(sFile, true);
        (void)c.xStg.tree()->setDefaultCompression(1, 6);
        for (int i = 0; i < kTextFiles; ++i)
            (void)c.put("docs/d" + std::to_string(i % 16) + "/t" + std::to_string(i) + ".txt",
                        texts()[size_t(i)]);
        (void)c.xStg.commit();
    }
    for (auto _ : state) {
        Open c(sFile, false);
        for (int i = 0; i < kTextFiles; ++i) {
            _CMemFile x;
            if (c.xStg.tree()->streamOut(
                    "docs/d" + std::to_string(i % 16) + "/t" + std::to_string(i) + ".txt", &x) !=
                (long long)kTextFileSize)
                std::abort();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextFiles * int64_t(kTextFileSize));
}

void BM_InflatePlainFiles(benchmark::State& state)
{
    for (int i = 0; i < kTextFiles; ++i) {
        uLongf n = compressBound(uLong(kTextFileSize));
        std::string out(n, '\0');
        compress2(reinterpret_cast<Bytef*>(&out[0]), &n,
                  reinterpret_cast<const Bytef*>(texts()[size_t(i)].data()), uLong(kTextFileSize), 6);
        out.resize(n);
        writeFile(scratchDir() + "/plain" + std::to_string(i) + ".z", out);
    }
    std::string sOut(kTextFileSize, '\0');
    for (auto _ : state) {
        for (int i = 0; i < kTextFiles; ++i) {
            const std::string s = readFile(scratchDir() + "/plain" + std::to_string(i) + ".z");
            uLongf n = uLongf(kTextFileSize);
            if (uncompress(reinterpret_cast<Bytef*>(&sOut[0]), &n, reinterpret_cast<const Bytef*>(s.data()),
                           uLong(s.size())) != Z_OK)
                std::abort();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextFiles * int64_t(kTextFileSize));
}

// A container of n small files, 100 per folder. Flat: the folders sit in the root (10 or
// 100 of them). Tree: ten folders in the root, each holding the folders of 100 files.
std::string folderOf(int i, bool bTree)
{
    const int nFolder = i / 100;
    return bTree ? "t" + std::to_string(nFolder % 10) + "/f" + std::to_string(nFolder / 10)
                 : "f" + std::to_string(nFolder);
}

// With bHoles, every second file is removed again (and committed): the stored free list
// then holds about n/2 extents.
std::string containerOf(int nFiles, bool bTree, bool bHoles = false)
{
    const std::string sFile =
        scratchDir() + "/many" + std::to_string(nFiles) + (bTree ? "t" : "f") + (bHoles ? "h" : "") + ".kvx";
    if (access(sFile.c_str(), F_OK) == 0)
        return sFile;
    Open c(sFile, true);
    auto fnPath = [bTree](int i) { return folderOf(i, bTree) + "/n" + std::to_string(i % 100); };
    for (int i = 0; i < nFiles; ++i)
        (void)c.put(fnPath(i), makeText(size_t(200 + i % 700), uint32_t(i)));
    (void)c.xStg.commit();
    if (bHoles) {
        for (int i = 0; i < nFiles; i += 2)
            (void)c.xStg.tree()->removeFile(fnPath(i));
        (void)c.xStg.commit();
    }
    return sFile;
}

// One file changed and committed per iteration; only the commit is counted.
void commitOneChangeEach(benchmark::State& state, Open& c, const std::string& sPath)
{
    int i = 0;
    for (auto _ : state) {
        (void)c.put(sPath, makeText(500, uint32_t(++i)));
        _CCountedScope xCount;
        if (c.xStg.commit() != 0)
            std::abort();
    }
}

// The commit as the program makes it: the library's commit, which puts the tables on the
// medium before it writes the header, and the header after; the program adds nothing.
void BM_CommitOneChange(benchmark::State& state)
{
    const int nFiles = int(state.range(0));
    const bool bTree = state.range(1) != 0;
    Open c(containerOf(nFiles, bTree), false);
    commitOneChangeEach(state, c, folderOf(357, bTree) + "/n7");
}

// The same commit with the check the program makes before it (the path still names the
// open file, whose size and header are what this process last committed) and the stamp it
// takes after it; against BM_CommitOneChange in one run (--benchmark_enable_random_interleaving).
// The check runs inside a counted scope for instruction counts, the commit in another.
void BM_CommitOneChangeChecked(benchmark::State& state)
{
    const int nFiles = int(state.range(0));
    const bool bTree = state.range(1) != 0;
    const std::string sFile = containerOf(nFiles, bTree);
    Open c(sFile, false);
    const int fd = ::open(sFile.c_str(), O_RDONLY);
    _CFileIdentity xIdentity;
    if (fd < 0 || !xIdentity.stamp(fd, 0))
        std::abort();
    const std::string sPath = folderOf(357, bTree) + "/n7";
    int i = 0;
    for (auto _ : state) {
        (void)c.put(sPath, makeText(500, uint32_t(++i)));
        xIdentity.resized(c.xStream.getSize()); // the program's stream tells every write
        {
            _CCountedScope xCount;
            if (xIdentity.check(fd, sFile.c_str()) != _CFileIdentity::Same)
                std::abort();
        }
        {
            _CCountedScope xCount;
            if (c.xStg.commit() != 0)
                std::abort();
        }
        _CCountedScope xCount;
        (void)xIdentity.stamp(fd, 0);
    }
    ::close(fd);
}

// The reference for the one above (its tree rows): the commit as the program made it
// before its writes reached the disk in order, the library flushing nothing to the medium
// and the program syncing the file once at the end.
void BM_CommitOneChangeOneSync(benchmark::State& state)
{
    const int nFiles = int(state.range(0));
    const bool bTree = state.range(1) != 0;
    const std::string sFile = containerOf(nFiles, bTree);
    Open c(sFile, false);
    c.xStream.bToMedium = false;
    const int fd = ::open(sFile.c_str(), O_RDONLY);
    if (fd < 0)
        std::abort();
    const std::string sPath = folderOf(357, bTree) + "/n7";
    int i = 0;
    for (auto _ : state) {
        (void)c.put(sPath, makeText(500, uint32_t(++i)));
        if (c.xStg.commit() != 0 || !c.xStream.flush(kFlushSystem) || ::fsync(fd) != 0)
            std::abort();
    }
    ::close(fd);
}

// The one-change commit of a tree container of n files of which every second one was
// removed before the container was opened again: each commit stores its free list again.
void BM_CommitOneChangeFragmented(benchmark::State& state)
{
    Open c(containerOf(int(state.range(0)), true, true), false);
    commitOneChangeEach(state, c, folderOf(357, true) + "/n7");
}

void BM_OpenAndListRoot(benchmark::State& state)
{
    const int nFiles = int(state.range(0));
    const std::string sFile = containerOf(nFiles, state.range(1) != 0);
    for (auto _ : state) {
        Open c(sFile, false);
        size_t n = 0;
        for (const auto& p : c.xStg.tree()->root().folders())
            n += p->getName().size();
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(BM_ImportTextAndCommit)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeflateToPlainFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadBackFromContainer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InflatePlainFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
// Args: number of files, layout (0 flat, 1 tree).
BENCHMARK(BM_CommitOneChange)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitOneChangeChecked)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitOneChangeOneSync)->Args({1000, 1})->Args({10000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitOneChangeFragmented)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndListRoot)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The scratch folder goes with everything in it.
    const std::string s = scratchDir();
    if (s.rfind("/tmp/bench_engine.", 0) == 0)
        (void)std::system(("rm -rf '" + s + "'").c_str());
    return 0;
}
