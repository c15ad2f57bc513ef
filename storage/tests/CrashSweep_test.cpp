// Crash consistency of commits: a custom stream (made with create_stream_custom) forwards
// to a real file and fails one chosen write of a commit that adds, rewrites and removes
// files (or of an optimization for size); the failing write is swept across every write
// the commit makes. After each run
// the file reopened from disk shows the whole previous committed state, or the whole new
// one when the commit got its header out.
#include "storage/tests/EngineTestUtil_p.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <map>

using engine_test::Container;
using engine_test::makeContents;
using tarnel_test::TempDir;

namespace {

// A file behind stream callbacks that fails the nFailAt-th write once armed.
struct FaultyFile
{
    int fd = -1;
    long long nPos = 0;
    bool bArmed = false;
    long long nWrites = 0;
    long long nFailAt = -1;
    bool bFailed = false;

    static int read(void* p, int n, void* u)
    {
        auto* f = static_cast<FaultyFile*>(u);
        const ssize_t r = pread(f->fd, p, size_t(n), off_t(f->nPos));
        if (r < 0)
            return -1;
        f->nPos += r;
        return int(r);
    }
    static int write(const void* p, int n, void* u)
    {
        auto* f = static_cast<FaultyFile*>(u);
        if (f->bArmed && ++f->nWrites == f->nFailAt) {
            f->bFailed = true;
            return -1;
        }
        const ssize_t r = pwrite(f->fd, p, size_t(n), off_t(f->nPos));
        if (r < 0)
            return -1;
        f->nPos += r;
        return int(r);
    }
    static bool flush(int, void*) { return true; }
    static bool seek(long long nOffset, int iOrigin, void* u)
    {
        auto* f = static_cast<FaultyFile*>(u);
        long long nTarget = nOffset;
        if (iOrigin == 1)
            nTarget = f->nPos + nOffset;
        else if (iOrigin == 2)
            nTarget = getSize(u) + nOffset;
        else if (iOrigin != 0)
            return false;
        if (nTarget < 0)
            return false;
        f->nPos = nTarget;
        return true;
    }
    static long long getSize(void* u)
    {
        struct stat st;
        return fstat(static_cast<FaultyFile*>(u)->fd, &st) == 0 ? (long long)st.st_size : -1;
    }
    static bool setSize(long long n, void* u)
    {
        return ftruncate(static_cast<FaultyFile*>(u)->fd, off_t(n)) == 0;
    }
    static long long getPosition(void* u) { return static_cast<FaultyFile*>(u)->nPos; }
};

using State = std::map<std::string, std::string>; // path -> contents ("/" ends a folder)

void collectState(Container& c, const std::string& sFolder, State& m)
{
    for (const std::string& s : c.files(sFolder)) {
        const std::string sPath = sFolder.empty() ? s : sFolder + "/" + s;
        m[sPath] = c.get(sPath);
    }
    for (const std::string& s : c.folders(sFolder)) {
        const std::string sPath = sFolder.empty() ? s : sFolder + "/" + s;
        m[sPath + "/"] = std::string();
        collectState(c, sPath, m);
    }
}

State stateOf(const std::string& sFile)
{
    Container c(sFile);
    State m;
    if (!c.pStorage) {
        m["<open failed>"] = std::to_string(c.iStatus);
        return m;
    }
    collectState(c, "", m);
    return m;
}

void buildBase(const std::string& sFile)
{
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    for (int i = 0; i < 24; ++i) {
        const std::string sFolder = i % 3 == 0 ? "docs" : i % 3 == 1 ? "docs/old" : "media";
        ASSERT_GT(c.put(sFolder + "/item" + std::to_string(i) + ".txt",
                        makeContents(size_t(500 + i * 900), uint32_t(i), i % 4 == 0)),
                  0);
    }
    ASSERT_GT(c.put("media/big.bin", makeContents(3 * 1024 * 1024, 99, true)), 0);
    ASSERT_GT(c.put("gone/a.txt", "remove me"), 0);
    ASSERT_EQ(c.commit(), 0);
    // A second commit so that the free list has protected and reallocatable space.
    ASSERT_TRUE(api().remove_file(c.pStorage, "docs/item0.txt"));
    ASSERT_GT(c.put("docs/item3.txt", makeContents(4000, 333)), 0);
    ASSERT_EQ(c.commit(), 0);
}

// Adds, rewrites, removes, renames and moves; the commit comes after.
void applyChanges(Container& c)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_GT(c.put("new/n" + std::to_string(i), makeContents(size_t(2000 + i * 3000), uint32_t(50 + i))),
                  0);
    ASSERT_GT(c.put("new/large.bin", makeContents(2500000, 77, true)), 0);
    for (int i : {1, 4, 7, 11})
        ASSERT_GT(c.put((i % 3 == 1 ? "docs/old/item" : "media/item") + std::to_string(i) + ".txt",
                        makeContents(1234, uint32_t(1000 + i))),
                  0);
    for (int i : {2, 5, 6})
        ASSERT_TRUE(api().remove_file(c.pStorage, ((i % 3 == 0   ? "docs/item"
                                                    : i % 3 == 1 ? "docs/old/item"
                                                                 : "media/item") +
                                                   std::to_string(i) + ".txt")
                                                      .c_str()));
    ASSERT_TRUE(api().remove_folder(c.pStorage, "gone"));
    int iStatus = 0;
    ASSERT_TRUE(api().set_name(c.pStorage, "docs/item9.txt", "renamed.txt", &iStatus));
    ASSERT_NE(api().move_entry(c.pStorage, "docs/old/item10.txt", "media", 0), nullptr);
}

struct SweepRun
{
    int iStatus = -999;
    int iRetryStatus = -999;
    long long nWrites = 0;
    bool bFailed = false;
};

enum class Sweep { Commit, Optimize, CommitThenRetry };

// One run on a copy of the base file, opened through a stream over a FaultyFile: fnRun makes
// the changes, arms the file and commits (or optimizes) into r.
SweepRun runOnFaultyCopy(const std::string& sBase, const std::string& sWork,
                         const std::function<void(Container&, FaultyFile&, SweepRun&)>& fnRun)
{
    SweepRun r;
    tarnel_test::writeFileBytes(sWork, tarnel_test::readFileBytes(sBase));
    FaultyFile f;
    f.fd = ::open(sWork.c_str(), O_RDWR);
    EXPECT_GE(f.fd, 0);
    qsf5_stream* s = api().create_stream_custom(&FaultyFile::read, &FaultyFile::write, &FaultyFile::flush,
                                                &FaultyFile::seek, &FaultyFile::getSize, &FaultyFile::setSize,
                                                &FaultyFile::getPosition, &f);
    EXPECT_NE(s, nullptr);
    int iOpen = -999;
    qsf5_storage* h = api().open_storage(s, false, 0, nullptr, nullptr, &iOpen);
    EXPECT_EQ(iOpen, 0);
    if (h) {
        Container c; // only for its helpers; the handle is closed here
        c.pStorage = h;
        fnRun(c, f, r);
        c.pStorage = nullptr;
        api().close_storage(h);
    }
    api().destroy_stream(s);
    ::close(f.fd);
    r.nWrites = f.nWrites;
    r.bFailed = f.bFailed;
    return r;
}

// Changes, then a commit whose nFailAt-th write fails; or an optimization for size whose
// nFailAt-th write fails.
SweepRun runOnce(const std::string& sBase, const std::string& sWork, long long nFailAt,
                 Sweep eWhat = Sweep::Commit)
{
    return runOnFaultyCopy(sBase, sWork, [&](Container& c, FaultyFile& f, SweepRun& r) {
        qsf5_storage* h = c.pStorage;
        if (eWhat != Sweep::Optimize)
            applyChanges(c);
        f.bArmed = true;
        f.nFailAt = nFailAt;
        if (eWhat != Sweep::Optimize)
            api().commit_changes(h, &r.iStatus);
        else
            r.iStatus = api().optimize_for_size(h, nullptr, nullptr);
        if (eWhat == Sweep::CommitThenRetry) {
            // The fault is gone (room was made on the disk): the same handle commits again.
            f.bArmed = false;
            api().commit_changes(h, &r.iRetryStatus);
        }
    });
}

// After a failed write the reopened container takes a further commit, and that commit
// leaves everything else as xExpected holds it.
void expectALaterCommitKeeps(const std::string& sWork, const State& xExpected, long long n, size_t nSize)
{
    {
        Container c(sWork);
        ASSERT_TRUE(c.pStorage) << "write " << n;
        ASSERT_GT(c.put("after/check.txt", makeContents(nSize, 5)), 0);
        ASSERT_EQ(c.commit(), 0) << "write " << n;
    }
    State xAfter = stateOf(sWork);
    EXPECT_EQ(xAfter["after/check.txt"], makeContents(nSize, 5)) << "write " << n;
    xAfter.erase("after/check.txt");
    xAfter.erase("after/");
    EXPECT_TRUE(xAfter == xExpected) << "write " << n << ": a later commit damaged the state";
}

// fnRun(n) for every write n of a clean run's nWrites and one more: the file holds xNew
// when the write did not fail or the commit said it succeeded, else xOld or xNew, and it
// takes a later commit (of nLaterSize bytes) without harm.
void expectEveryFailingWriteLeavesAWholeState(const std::function<SweepRun(long long)>& fnRun,
                                              const std::string& sWork, const State& xOld, const State& xNew,
                                              long long nWrites, size_t nLaterSize)
{
    for (long long n = 1; n <= nWrites + 1; ++n) {
        const SweepRun r = fnRun(n);
        const State x = stateOf(sWork);
        if (!r.bFailed) {
            EXPECT_EQ(r.iStatus, 0) << "write " << n;
            EXPECT_TRUE(x == xNew) << "write " << n << " did not fail, yet the new state is not whole";
        } else if (r.iStatus >= 0) {
            EXPECT_TRUE(x == xNew) << "write " << n << ": commit reported success";
        } else {
            EXPECT_TRUE(x == xOld || x == xNew)
                << "write " << n << " (status " << r.iStatus << ") left neither committed state";
        }
        // The reopened container takes further changes without harm to what it holds.
        ASSERT_NO_FATAL_FAILURE(expectALaterCommitKeeps(sWork, x, n, nLaterSize));
    }
}

} // namespace

TEST(CrashSweep, EveryFailingWriteOfACommitLeavesAWholeCommittedState)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "base.kvx");
    buildBase(sBase);
    const State xOld = stateOf(sBase);
    ASSERT_EQ(xOld.count("<open failed>"), 0u);

    const std::string sWork = dir.file("work.kvx");
    const SweepRun xClean = runOnce(sBase, sWork, -1);
    ASSERT_EQ(xClean.iStatus, 0);
    ASSERT_GT(xClean.nWrites, 3);
    RecordProperty("commit_writes", int(xClean.nWrites));
    const State xNew = stateOf(sWork);
    ASSERT_NE(xNew, xOld);
    ASSERT_EQ(xNew.count("gone/"), 0u);
    ASSERT_EQ(xNew.count("media/item10.txt"), 1u);

    expectEveryFailingWriteLeavesAWholeState([&](long long n) { return runOnce(sBase, sWork, n); }, sWork,
                                             xOld, xNew, xClean.nWrites, 70000);
}

// A commit that failed at any of its writes keeps every change pending: the next commit
// of the same handle stores them all, and the file reopened from disk shows the whole new
// state.
TEST(CrashSweep, ACommitAfterAFailedOneStoresEveryChange)
{
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "retry.kvx");
    buildBase(sBase);
    const std::string sWork = dir.file("work.kvx");
    const SweepRun xClean = runOnce(sBase, sWork, -1);
    ASSERT_EQ(xClean.iStatus, 0);
    const State xNew = stateOf(sWork);
    ASSERT_EQ(xNew.count("<open failed>"), 0u);

    for (long long n = 1; n <= xClean.nWrites; ++n) {
        const SweepRun r = runOnce(sBase, sWork, n, Sweep::CommitThenRetry);
        ASSERT_TRUE(r.bFailed) << "write " << n;
        if (r.iStatus < 0)
            EXPECT_EQ(r.iRetryStatus, 0) << "write " << n << " (status " << r.iStatus << ")";
        else
            EXPECT_GE(r.iRetryStatus, 0) << "write " << n;
        EXPECT_TRUE(stateOf(sWork) == xNew) << "write " << n << " (status " << r.iStatus << ", retry "
                                            << r.iRetryStatus << "): the retry lost changes";
        // And the file takes further commits.
        Container c(sWork);
        ASSERT_TRUE(c.pStorage) << "write " << n;
        ASSERT_GT(c.put("after/check.txt", makeContents(7000, 6)), 0);
        ASSERT_EQ(c.commit(), 0) << "write " << n;
    }
}

// The same over a local file whose disk fills up: a file-size limit fails the writes that
// would grow the file past it, whether the bytes waited in a buffer or not. A commit under
// a limit below the size it needs fails; once the limit is lifted the next commit of the same handle stores
// every change. Swept over limits from the size before the changes to the size after them.
TEST(CrashSweep, ACommitAfterRunningOutOfSpaceStoresEveryChange)
{
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "full.kvx");
    buildBase(sBase);
    const long long nBase = (long long)tarnel_test::readFileBytes(sBase).size();
    const std::string sWork = dir.file("work.kvx");
    tarnel_test::writeFileBytes(sWork, tarnel_test::readFileBytes(sBase));
    {
        Container c(sWork);
        ASSERT_TRUE(c.pStorage);
        applyChanges(c);
        ASSERT_EQ(c.commit(), 0);
    }
    const State xNew = stateOf(sWork);
    const long long nFull = (long long)tarnel_test::readFileBytes(sWork).size();
    ASSERT_GT(nFull, nBase + 100000);

    struct rlimit xOld = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &xOld), 0);
    auto* fnOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Dense near the end, where the last tables and the header are written.
    std::vector<long long> vLimits;
    for (long long n = nBase; n < nFull - 4096; n += (nFull - nBase) / 24)
        vLimits.push_back(n);
    for (long long n = std::max(nBase, nFull - 4096); n < nFull; n += 211)
        vLimits.push_back(n);
    for (long long nLimit : vLimits) {
        tarnel_test::writeFileBytes(sWork, tarnel_test::readFileBytes(sBase));
        int iFirst = -999, iRetry = -999;
        {
            Container c(sWork);
            ASSERT_TRUE(c.pStorage) << "limit " << nLimit;
            // The last bytes of the changes may still wait in a buffer when the limit
            // comes: the commit is the first to push them out.
            applyChanges(c);
            struct rlimit xLow = xOld;
            xLow.rlim_cur = rlim_t(nLimit);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &xLow), 0);
            iFirst = c.commit();
            ::setrlimit(RLIMIT_FSIZE, &xOld);
            iRetry = c.commit();
        }
        EXPECT_LT(iFirst, 0) << "limit " << nLimit << ": a commit that could not be written reported success";
        EXPECT_EQ(iRetry, 0) << "limit " << nLimit;
        EXPECT_TRUE(stateOf(sWork) == xNew) << "limit " << nLimit << " (status " << iFirst << ", retry "
                                            << iRetry << "): the retry lost changes";
    }
    ::setrlimit(RLIMIT_FSIZE, &xOld);
    std::signal(SIGXFSZ, fnOldHandler);
}

// Optimizing moves entries down and commits after each move; what it writes before a
// header lies in space that the last header does not reference. Whichever write fails,
// the file reopened from disk holds every entry with its contents, and takes changes.
TEST(CrashSweep, EveryFailingWriteOfAnOptimizationKeepsTheContents)
{
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "opt.kvx");
    {
        Container c(sBase);
        ASSERT_TRUE(c.pStorage);
        for (int i = 0; i < 10; ++i)
            ASSERT_GT(c.put((i % 2 ? "a/f" : "b/c/f") + std::to_string(i),
                            makeContents(size_t(2000 + i * 900), uint32_t(i), i != 5)),
                      0);
        ASSERT_EQ(c.commit(), 0);
        for (int i = 0; i < 8; i += 2) // 2,000 + 3,800 + 5,600 + 7,400 bytes, near the start
            ASSERT_TRUE(api().remove_file(c.pStorage, ("b/c/f" + std::to_string(i)).c_str()));
        ASSERT_GT(c.put("z/late", makeContents(2000, 40)), 0);
        ASSERT_EQ(c.commit(), 0);
    }
    const State xOld = stateOf(sBase);
    ASSERT_EQ(xOld.count("<open failed>"), 0u);
    const long long nBaseSize = (long long)tarnel_test::readFileBytes(sBase).size();

    const std::string sWork = dir.file("work.kvx");
    const SweepRun xClean = runOnce(sBase, sWork, -1, Sweep::Optimize);
    ASSERT_GE(xClean.iStatus, 0); // 1: the last commit found nothing left to write
    ASSERT_GT(xClean.nWrites, 3);
    EXPECT_LT((long long)tarnel_test::readFileBytes(sWork).size(), nBaseSize - 10000);
    ASSERT_TRUE(stateOf(sWork) == xOld);

    for (long long n = 1; n <= xClean.nWrites + 1; ++n) {
        const SweepRun r = runOnce(sBase, sWork, n, Sweep::Optimize);
        EXPECT_TRUE(stateOf(sWork) == xOld) << "write " << n << " (status " << r.iStatus << ")";
        ASSERT_NO_FATAL_FAILURE(expectALaterCommitKeeps(sWork, xOld, n, 9000));
    }
}

TEST(CrashSweep, CloseWithoutCommitKeepsTheCommittedState)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "c.kvx");
    buildBase(sFile);
    const State xOld = stateOf(sFile);
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        applyChanges(c);
        EXPECT_TRUE(api().get_dirty(c.pStorage));
    }
    EXPECT_TRUE(stateOf(sFile) == xOld);
}

// A store that fails at any of its writes (data, chain links, the rewrite of the content
// prefix) either fails as a whole, and the file keeps its previous contents in memory,
// after the next commit and after a reopen, or holds the whole new contents.
TEST(CrashSweep, FailedStoreKeepsThePreviousContents)
{
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "store.kvx");
    const std::string sOld = makeContents(40000, 1);
    const std::string sNew = makeContents(2300000, 2, true);
    {
        Container c(sBase);
        ASSERT_TRUE(c.pStorage);
        ASSERT_EQ(c.put("d/file", sOld), 40000);
        ASSERT_EQ(c.commit(), 0);
    }
    const std::string sWork = dir.file("work.kvx");
    long long nWrites = -1;
    for (long long n = 1; nWrites < 0 || n <= nWrites + 1; ++n) {
        tarnel_test::writeFileBytes(sWork, tarnel_test::readFileBytes(sBase));
        FaultyFile f;
        f.fd = ::open(sWork.c_str(), O_RDWR);
        qsf5_stream* s = api().create_stream_custom(&FaultyFile::read, &FaultyFile::write, &FaultyFile::flush,
                                                    &FaultyFile::seek, &FaultyFile::getSize,
                                                    &FaultyFile::setSize, &FaultyFile::getPosition, &f);
        Container c;
        c.pStorage = api().open_storage(s, false, 0, nullptr, nullptr, &c.iStatus);
        ASSERT_NE(c.pStorage, nullptr);
        f.bArmed = true;
        f.nFailAt = n;
        const long long r = c.put("d/file", sNew);
        const long long nImportWrites = f.nWrites;
        f.bArmed = false;
        if (!f.bFailed) {
            ASSERT_EQ(r, (long long)sNew.size()) << "write " << n;
            nWrites = nImportWrites;
        } else {
            // A failed write that only touched recovery tags may leave the store whole.
            EXPECT_TRUE(r == -1 || r == (long long)sNew.size()) << "write " << n;
        }
        const std::string& sExpected = r < 0 ? sOld : sNew;
        EXPECT_TRUE(c.get("d/file") == sExpected) << "write " << n;
        EXPECT_EQ(c.commit(), 0) << "write " << n;
        api().close_storage(c.pStorage);
        c.pStorage = nullptr;
        api().destroy_stream(s);
        ::close(f.fd);
        Container d(sWork);
        ASSERT_TRUE(d.pStorage) << "write " << n;
        EXPECT_TRUE(d.get("d/file") == sExpected) << "write " << n;
        if (n > 400)
            FAIL() << "too many writes for one store";
    }
}

namespace {

// A file as the system caches it: every write and size change lands in the file at once
// (what later reads see), and is also queued; a flush of mode 2 (to the medium) applies the
// queue to a second file, the disk. A power loss keeps the disk plus whatever part of the
// queue the system happened to write out, in any order.
struct CachedFile
{
    struct Op
    {
        long long nPos = 0; // a write's position; -1 for a size change
        std::string sBytes;
        long long nSize = 0;
    };
    FaultyFile xCache;
    std::string sDisk;
    std::vector<Op> vQueue;
    long long nOps = 0;
    long long nCrashAfter = -1; // the ops that still happen; -1: all
    bool bCrashed = false;
    long long nMediumFlushes = 0;

    bool step()
    {
        if (nCrashAfter >= 0 && nOps >= nCrashAfter) {
            bCrashed = true;
            return false;
        }
        ++nOps;
        return true;
    }
    static int write(const void* p, int n, void* u)
    {
        auto* f = static_cast<CachedFile*>(u);
        if (!f->step())
            return -1;
        const long long nPos = f->xCache.nPos;
        const int r = FaultyFile::write(p, n, &f->xCache);
        if (r > 0)
            f->vQueue.push_back(Op{nPos, std::string(static_cast<const char*>(p), size_t(r)), 0});
        return r;
    }
    static bool setSize(long long n, void* u)
    {
        auto* f = static_cast<CachedFile*>(u);
        if (!f->step())
            return false;
        const bool b = FaultyFile::setSize(n, &f->xCache);
        if (b)
            f->vQueue.push_back(Op{-1, std::string(), n});
        return b;
    }
    static bool flush(int iMode, void* u)
    {
        auto* f = static_cast<CachedFile*>(u);
        if (iMode != 2)
            return true;
        if (!f->step())
            return false;
        ++f->nMediumFlushes;
        for (const Op& x : f->vQueue)
            apply(f->sDisk, x);
        f->vQueue.clear();
        return true;
    }
    static void apply(std::string& sImage, const Op& x)
    {
        if (x.nPos < 0) {
            sImage.resize(size_t(x.nSize), '\0');
            return;
        }
        if (sImage.size() < size_t(x.nPos) + x.sBytes.size())
            sImage.resize(size_t(x.nPos) + x.sBytes.size(), '\0');
        sImage.replace(size_t(x.nPos), x.sBytes.size(), x.sBytes);
    }
    static int read(void* p, int n, void* u)
    {
        return FaultyFile::read(p, n, &static_cast<CachedFile*>(u)->xCache);
    }
    static bool seek(long long n, int i, void* u)
    {
        return FaultyFile::seek(n, i, &static_cast<CachedFile*>(u)->xCache);
    }
    static long long getSize(void* u) { return FaultyFile::getSize(&static_cast<CachedFile*>(u)->xCache); }
    static long long getPosition(void* u) { return static_cast<CachedFile*>(u)->xCache.nPos; }
};

struct PowerLossRun
{
    long long nOps = 0;
    long long nMediumFlushes = 0;
    int iStatus = -999;
    std::string sDisk;
    std::vector<CachedFile::Op> vQueue;
};

// Changes, then a commit during which the power fails after nCrashAfter operations (-1:
// never).
PowerLossRun runPowerLoss(const std::string& sBase, const std::string& sWork, long long nCrashAfter)
{
    PowerLossRun r;
    const std::string sBaseBytes = tarnel_test::readFileBytes(sBase);
    tarnel_test::writeFileBytes(sWork, sBaseBytes);
    CachedFile f;
    f.sDisk = sBaseBytes;
    f.xCache.fd = ::open(sWork.c_str(), O_RDWR);
    EXPECT_GE(f.xCache.fd, 0);
    qsf5_stream* s = api().create_stream_custom(&CachedFile::read, &CachedFile::write, &CachedFile::flush,
                                                &CachedFile::seek, &CachedFile::getSize, &CachedFile::setSize,
                                                &CachedFile::getPosition, &f);
    int iOpen = -999;
    qsf5_storage* h = api().open_storage(s, false, 0, nullptr, nullptr, &iOpen);
    EXPECT_EQ(iOpen, 0);
    if (h) {
        Container c;
        c.pStorage = h;
        applyChanges(c);
        // What the changes wrote before the commit is on the disk already (as if the
        // system had written it out meanwhile): the commit alone is swept.
        for (const CachedFile::Op& x : f.vQueue)
            CachedFile::apply(f.sDisk, x);
        f.vQueue.clear();
        f.nOps = 0;
        f.nCrashAfter = nCrashAfter;
        api().commit_changes(h, &r.iStatus);
        c.pStorage = nullptr;
        api().close_storage(h);
    }
    api().destroy_stream(s);
    ::close(f.xCache.fd);
    r.nOps = f.nOps;
    r.nMediumFlushes = f.nMediumFlushes;
    r.sDisk = f.sDisk;
    r.vQueue = f.vQueue;
    return r;
}

} // namespace

// A commit puts on the medium everything its new header points to before it writes that
// header, and the header before anything else: after a power loss at any point of it,
// whatever the system wrote out of its cache (nothing, the header alone, or all), the
// file holds the previous committed state or the new one.
TEST(CrashSweep, PowerLossAtAnyPointOfACommitLeavesTheOldOrTheNewState)
{
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "power.kvx");
    buildBase(sBase);
    const State xOld = stateOf(sBase);
    const std::string sWork = dir.file("work.kvx");
    const std::string sImage = dir.file("image.kvx");
    const PowerLossRun xClean = runPowerLoss(sBase, sWork, -1);
    ASSERT_EQ(xClean.iStatus, 0);
    EXPECT_GE(xClean.nMediumFlushes, 2);
    EXPECT_TRUE(xClean.vQueue.empty()) << "a commit ended with writes not yet on the medium";
    const State xNew = stateOf(sWork);
    ASSERT_NE(xNew, xOld);

    for (long long n = 0; n <= xClean.nOps; ++n) {
        const PowerLossRun r = runPowerLoss(sBase, sWork, n);
        struct Written
        {
            const char* pszWhat;
            bool bHeaderOnly;
            bool bAll;
        };
        for (const Written& w : {Written{"nothing written out", false, false},
                                 Written{"the header alone written out", true, false},
                                 Written{"everything written out", false, true}}) {
            std::string sBytes = r.sDisk;
            for (const CachedFile::Op& x : r.vQueue)
                if (w.bAll || (w.bHeaderOnly && x.nPos >= 0 && x.nPos < 512))
                    CachedFile::apply(sBytes, x);
            tarnel_test::writeFileBytes(sImage, sBytes);
            const State x = stateOf(sImage);
            EXPECT_TRUE(x == xOld || x == xNew)
                << "power lost after " << n << " operations (status " << r.iStatus << "), " << w.pszWhat
                << ": neither committed state";
        }
    }
}

namespace {

// A folder of 2,800 files (its table far past the size from which tables are stored in
// pieces), as many free extents between them (so is the free list), and a branch that the
// sweep never opens, so that the stored free space stays unproven through its commits.
void buildLargeTablesBase(const std::string& sFile)
{
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    for (int i = 0; i < 5600; ++i)
        ASSERT_GT(c.put("many/f" + std::to_string(i), makeContents(size_t(20 + i % 50), uint32_t(i))), 0);
    ASSERT_GT(c.put("untouched/deep/a.txt", makeContents(3000, 1)), 0);
    ASSERT_EQ(c.commit(), 0);
    for (int i = 0; i < 5600; i += 2)
        ASSERT_TRUE(api().remove_file(c.pStorage, ("many/f" + std::to_string(i)).c_str()));
    ASSERT_EQ(c.commit(), 0);
    ASSERT_GE(c.stat("nCountOfRecycleRealloc"), 2800) << "the free list is not large";
}

// Two commits of one session on a copy of the base: the first deflates the large tables'
// pieces into the cache, the second (whose nFailAt-th write fails) stores them again from
// it around a few changes.
SweepRun runLargeTables(const std::string& sBase, const std::string& sWork, long long nFailAt,
                        bool bSecond = true)
{
    return runOnFaultyCopy(sBase, sWork, [&](Container& c, FaultyFile& f, SweepRun& r) {
        qsf5_storage* h = c.pStorage;
        EXPECT_GT(c.put("many/f1", makeContents(333, 7)), 0);
        EXPECT_GT(c.put("top.bin", makeContents(4000, 8, true)), 0);
        EXPECT_EQ(c.commit(), 0);
        EXPECT_EQ(api().prove_free_space_step(h, 0), 2) << "the stored free space is proven already";
        EXPECT_GE(api().get_file_size(api().get_folder(h, "many", false)), 32768);
        if (!bSecond)
            return;
        EXPECT_GT(c.put("many/f2001", makeContents(444, 9)), 0);
        EXPECT_TRUE(api().remove_file(h, "many/f3001"));
        EXPECT_GT(c.put("many/new", makeContents(50, 10)), 0);
        f.bArmed = true;
        f.nFailAt = nFailAt;
        api().commit_changes(h, &r.iStatus);
    });
}

} // namespace

// The same sweep over a commit that stores a large folder table and a large free list in
// pieces, most of them from the cache the session's first commit filled, while the stored
// free space is still unproven: whichever write fails, the file holds the first commit's
// state or the second's, and takes further commits.
TEST(CrashSweep, EveryFailingWriteOfACommitInPiecesLeavesAWholeCommittedState)
{
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "pieces.kvx");
    ASSERT_NO_FATAL_FAILURE(buildLargeTablesBase(sBase));
    const std::string sWork = dir.file("work.kvx");
    (void)runLargeTables(sBase, sWork, -1, false);
    const State xOld = stateOf(sWork);
    ASSERT_EQ(xOld.count("<open failed>"), 0u);
    const SweepRun xClean = runLargeTables(sBase, sWork, -1);
    ASSERT_EQ(xClean.iStatus, 0);
    ASSERT_GT(xClean.nWrites, 3);
    RecordProperty("commit_writes", int(xClean.nWrites));
    const State xNew = stateOf(sWork);
    ASSERT_NE(xNew, xOld);
    expectEveryFailingWriteLeavesAWholeState([&](long long n) { return runLargeTables(sBase, sWork, n); },
                                             sWork, xOld, xNew, xClean.nWrites, 40000);
}
