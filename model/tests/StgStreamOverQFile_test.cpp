// The file stream: callbacks, and the lock across processes and within one process.
#include "model/StgStreamOverQFile.h"

#include "ModelTestEnv.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace model_test;

// The callbacks are static and know their stream only through the last argument, a plain pointer
// that must be the address of the object's own file, as u is here. They are called directly,
// without the storage library in between.
TEST(StgStreamOverQFile, CallbacksFollowTheirRules)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("f"), std::string(100, 'x')));
    _CStgStreamOverQFile x(qs(xDir.file("f")), false);
    ASSERT_NE(x.stream(), nullptr);
    void* u = &x.file();
    // Origin 2 counts back from the end, so an offset of 10 in a file of 100 bytes lands at 90;
    // origin 0 counts from the start.
    EXPECT_TRUE(_CStgStreamOverQFile::s_pCallbackStreamSeek(10, 2, u));
    EXPECT_EQ(_CStgStreamOverQFile::s_pCallbackStreamGetPos(u), 90);
    // A refused seek must leave the position alone: it is still 90 afterwards.
    EXPECT_FALSE(_CStgStreamOverQFile::s_pCallbackStreamSeek(-1, 0, u));
    EXPECT_EQ(_CStgStreamOverQFile::s_pCallbackStreamGetPos(u), 90);
    EXPECT_TRUE(_CStgStreamOverQFile::s_pCallbackStreamFlush(0, u));
    EXPECT_TRUE(_CStgStreamOverQFile::s_pCallbackStreamFlush(1, u));
    // A negative size is refused before the valid one cuts the file from 100 to 50 bytes.
    EXPECT_FALSE(_CStgStreamOverQFile::s_pCallbackStreamSetSize(-1, u));
    EXPECT_TRUE(_CStgStreamOverQFile::s_pCallbackStreamSetSize(50, u));
    EXPECT_EQ(_CStgStreamOverQFile::s_pCallbackStreamGetSize(u), 50);
    // Without a file pointer the callbacks report failure in their own way, -1 for a count and
    // false for a yes or no.
    EXPECT_EQ(_CStgStreamOverQFile::s_pCallbackStreamRead(nullptr, 1, nullptr), -1);
    EXPECT_FALSE(_CStgStreamOverQFile::s_pCallbackStreamFlush(1, nullptr));
}

// The size is kept between changes: after each write (inside, at the end, past it, after a
// seek beyond the end) and each resize it is the file's size on the disk again.
TEST(StgStreamOverQFile, SizeFollowsEveryChangeMadeThroughTheStream)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("f"), std::string(100, 'x')));
    const QString sPath = qs(xDir.file("f"));
    _CStgStreamOverQFile x(sPath, false);
    ASSERT_NE(x.stream(), nullptr);
    void* u = &x.file();
    // Each step writes the front part of this buffer, so no nWrite in the table may exceed 300.
    const std::string sBytes(300, 'y');
    struct Step
    {
        const char* pszWhat;
        long long nSeek;   // -1: no seek
        int nWrite;        // bytes written at the position
        long long nResize; // -1: no resize
    };
    // The steps work on one file and build on each other, so their order matters. The size goes
    // from 100 to 100, 100, 140 (90 + 50), 405 (400 + 5), 120, 1000 and 1300 (1000 + 300).
    const Step vSteps[] = {
        {"inside", 10, 20, -1},
        {"up to the end", 80, 20, -1},
        {"past the end", 90, 50, -1},
        {"after a seek beyond", 400, 5, -1},
        {"shrunk", -1, 0, 120},
        {"grown", -1, 0, 1000},
        {"at the new end", 1000, 300, -1},
    };
    for (const Step& s : vSteps) {
        // Asking before the change makes sure a size is already held, so that one left stale by
        // the change would show in the comparison below.
        EXPECT_GT(_CStgStreamOverQFile::s_pCallbackStreamGetSize(u), 0) << s.pszWhat; // kept
        if (s.nSeek >= 0)
            ASSERT_TRUE(_CStgStreamOverQFile::s_pCallbackStreamSeek(s.nSeek, 0, u)) << s.pszWhat;
        if (s.nWrite > 0)
            ASSERT_EQ(_CStgStreamOverQFile::s_pCallbackStreamWrite(sBytes.data(), s.nWrite, u), s.nWrite)
                << s.pszWhat;
        if (s.nResize >= 0)
            ASSERT_TRUE(_CStgStreamOverQFile::s_pCallbackStreamSetSize(s.nResize, u)) << s.pszWhat;
        // A new QFileInfo asks the file system by path, so this also fails if written bytes are
        // still waiting in a buffer.
        EXPECT_EQ(_CStgStreamOverQFile::s_pCallbackStreamGetSize(u), QFileInfo(sPath).size()) << s.pszWhat;
    }
    EXPECT_EQ(QFileInfo(sPath).size(), 1300);
}

TEST(StgStreamOverQFile, FolderOrMissingFileGivesNoStreamAndNoLog)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    // The capture has to exist before the two constructors run, or what they log would go
    // unnoticed.
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    _CStgStreamOverQFile a(qs(xDir.path()), false);
    _CStgStreamOverQFile b(qs(xDir.file("missing")), true);
    EXPECT_EQ(a.stream(), nullptr);
    EXPECT_EQ(b.stream(), nullptr);
    EXPECT_TRUE(xLog.texts().isEmpty());
}

TEST(StgStreamOverQFile, LocksAcrossProcessesAndWithinTheProcess)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("f"), "abc"));
    const QString sPath = qs(xDir.file("f"));
    {
        // Opened with false, the stream takes an exclusive lock, which keeps out readers as well
        // as writers.
        _CStgStreamOverQFile xWriter(sPath, false);
        ASSERT_TRUE(xWriter.lock());
        EXPECT_FALSE(otherProcessCanLock(sPath, "w"));
        EXPECT_FALSE(otherProcessCanLock(sPath, "r"));
        // Open-file-description locks: a second open in this process conflicts too.
        _CStgStreamOverQFile xSecond(sPath, true);
        EXPECT_FALSE(xSecond.lock());
        // Closing another descriptor of the file does not drop the lock.
        {
            // Classic POSIX record locks belong to the process and vanish when it closes any
            // descriptor of the file. The inner block closes this one before the lock is tested
            // again.
            QFile f(sPath);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        }
        EXPECT_FALSE(otherProcessCanLock(sPath, "r"));
    }
    EXPECT_TRUE(otherProcessCanLock(sPath, "w")); // released by the destructor
    {
        // Opened with true, the stream takes a shared lock: other readers may join it, a writer
        // may not.
        _CStgStreamOverQFile xReader(sPath, true);
        ASSERT_TRUE(xReader.lock());
        EXPECT_TRUE(otherProcessCanLock(sPath, "r"));
        EXPECT_FALSE(otherProcessCanLock(sPath, "w"));
    }
}
