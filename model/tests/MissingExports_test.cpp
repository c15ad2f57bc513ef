// The paths where the storage library lacks an export, through test copies of qsf5 with
// chosen exports hidden.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "model/StgStreamOverQFile.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace model_test;

namespace {
// A container that a library without close_storage opened can never be freed: the model
// leaves it (and what hangs off it) on purpose, so the leak checker is told so.
void leftOpenOnPurpose(const void* pHandle)
{
#if defined(__SANITIZE_ADDRESS__)
    if (pHandle)
        __lsan_ignore_object(pHandle);
#else
    (void)pHandle;
#endif
}

class MissingExports : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(loadQsf5()); }
    void TearDown() override { restoreQsf5(); }
    tarnel_test::TempDir m_xDir;
};
} // namespace

TEST_F(MissingExports, MissingCommitFailsAndMissingReadonlyCountsAsWritable)
{
    const QString s = qs(m_xDir.file("m.kvx"));
    ASSERT_TRUE(createDb(s));
    ASSERT_TRUE(loadHiddenQsf5("nocommit"));
    {
        auto p = openDb(s, false);
        ASSERT_TRUE(p);
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        int nErr = 0;
        EXPECT_FALSE(p->commitChanges(nErr));
        EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to commit changes:")));
        EXPECT_FALSE(static_cast<_CQsfDb&>(*p).isReadonly());
    }
    {
        auto p = openDb(s, true);
        ASSERT_TRUE(p);
        // The library cannot tell: it counts as writable, only the read-only open guards ids.
        EXPECT_FALSE(static_cast<_CQsfDb&>(*p).isReadonly());
        EXPECT_TRUE(p->isReadonly());
        EXPECT_EQ(p->idOfQsfPathEnsure(QStringLiteral("/Viduruvid/data/a/")), -1);
    }
    _CDbItem x;
    int nErr = 0;
    EXPECT_FALSE(x.create(qs(m_xDir.file("n.kvx")), 0, QString(), true, nErr)); // its first commit fails
    EXPECT_EQ(x.fileStream(), nullptr);
}

TEST_F(MissingExports, FailedCloseKeepsTheStreamAndAPasswordThatCannotBeSetFailsCreate)
{
    const QString s = qs(m_xDir.file("m.kvx"));
    ASSERT_TRUE(createDb(s));
    ASSERT_TRUE(loadHiddenQsf5("noclose"));
    auto* p = new _CDbItem();
    int nErr = 0;
    ASSERT_TRUE(p->open(s, false, 0, QString(), nErr));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    EXPECT_FALSE(p->close());
    EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to close the storage;")));
    ASSERT_NE(p->fileStream(), nullptr); // not freed under the open container
    EXPECT_TRUE(p->fileStream()->isLocked());
    EXPECT_FALSE(otherProcessCanLock(s, "r"));
    // The object goes; the container and its stream are left as they are rather than
    // freed in the wrong order.
    leftOpenOnPurpose(p->storageHandle());
    delete p;

    _CDbItem y;
    EXPECT_FALSE(y.create(qs(m_xDir.file("pw.kvx")), 0, QStringLiteral("pw"), true, nErr));
    leftOpenOnPurpose(y.storageHandle());
}
