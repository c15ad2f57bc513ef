// The source identity of drag data: only data stamped with the very database counts.
#include "model/DragStamp.h"

#include "ModelTestEnv.h"
#include "testsupport/TempDir.h"

#include <QMimeData>

#include <gtest/gtest.h>

using namespace model_test;

TEST(DragStamp, OnlyDataStampedWithTheSameDatabaseCounts)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    auto pA = createDb(qs(xDir.file("a.kvx")));
    auto pB = createDb(qs(xDir.file("b.kvx")));
    ASSERT_TRUE(pA && pB);

    QMimeData xData;
    xData.setData(_CDragStamp::infoItemsFormat(), "/Viduruvid/data/x/");
    EXPECT_TRUE(_CDragStamp::hasDbFormat(&xData));
    EXPECT_TRUE(_CDragStamp::isForeign(&xData, pA.get())); // unstamped: as from another process

    _CDragStamp::stamp(xData, *pA);
    EXPECT_TRUE(_CDragStamp::isFrom(&xData, pA.get()));
    EXPECT_FALSE(_CDragStamp::isForeign(&xData, pA.get()));
    EXPECT_TRUE(_CDragStamp::isForeign(&xData, pB.get()));
    EXPECT_FALSE(_CDragStamp::isFrom(&xData, nullptr));
    EXPECT_FALSE(_CDragStamp::isFrom(nullptr, pA.get()));

    // Other data is never foreign, stamped or not.
    QMimeData xText;
    xText.setText(QStringLiteral("plain"));
    EXPECT_FALSE(_CDragStamp::isForeign(&xText, pB.get()));
    for (const QString& s : _CDragStamp::dbFormats()) {
        QMimeData x;
        x.setData(s, "v");
        EXPECT_TRUE(_CDragStamp::isForeign(&x, pA.get())) << qPrintable(s);
    }
}
