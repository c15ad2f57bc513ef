// The link-entry tables frame inside a database: only modified tables are written, the
// encodings and zero-byte rules, failed writes, and tables kept as their files hold them.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "core/QLibraryEx.h"
#include "model/IndexedTextStyles.h"
#include "model/LabelRoot.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace model_test;

namespace {
QByteArray fileBytes(_CDbItem& xDb, int nTable)
{
    QByteArray x;
    const qint64 n = xDb.getFileSize(_CDbItem::linkTablePath(nTable));
    if (n > 0)
        (void)xDb.catchFileToMem(_CDbItem::linkTablePath(nTable), x);
    return n < 0 ? QByteArray("<missing>") : x;
}

void setModifyTime(_CDbItem& xDb, const QString& sPath, qint64 t)
{
    auto fn = g_xQsfDll.resolveAs<decltype(&set_modify_time)>("set_modify_time");
    ASSERT_TRUE(fn && fn(xDb.getEntry(sPath).storageHandle(), t));
}
} // namespace

TEST(DbItemTables, OnlyModifiedTablesAreRewrittenWithTheirEncodings)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    auto p = createDb(qs(xDir.file("t.kvx")));
    ASSERT_TRUE(p);
    int nErr = 0;
    p->m_xItemLinks.addPair(1, 2);
    p->m_xDbRefs.ensureIdOfQsfPath(QStringLiteral("/x/b.kvx"));
    ASSERT_TRUE(p->commitChanges(nErr));
    EXPECT_EQ(fileBytes(*p, _CDbItem::TblItemLinks), QByteArray("1\t2"));
    EXPECT_EQ(fileBytes(*p, _CDbItem::TblDbRefs), QByteArray("\xEF\xBB\xBF"
                                                             "0\t/x/b.kvx"));
    EXPECT_EQ(fileBytes(*p, _CDbItem::TblItemIds), QByteArray("<missing>"));

    // An old stamp on the links file shows whether the next commit rewrote it.
    setModifyTime(*p, _CDbItem::linkTablePath(_CDbItem::TblItemLinks), 1000);
    p->m_xDbRefs.remove(0);
    p->m_xDbRefs.setModified();
    ASSERT_TRUE(p->commitChanges(nErr));
    EXPECT_EQ(p->getModifyTime(_CDbItem::linkTablePath(_CDbItem::TblItemLinks)), 1000);
    EXPECT_EQ(fileBytes(*p, _CDbItem::TblDbRefs), QByteArray("\xEF\xBB\xBF"));

    // An emptied local 8-bit table is a file of zero bytes: a write of 0 bytes succeeds.
    p->m_xItemLinks.removeItemRefs(1);
    ASSERT_TRUE(p->commitChanges(nErr));
    EXPECT_EQ(p->getFileSize(_CDbItem::linkTablePath(_CDbItem::TblItemLinks)), 0);
    EXPECT_FALSE(p->m_xItemLinks.isModified());
}

TEST(DbItemTables, AFailedTableWriteStaysModifiedAndFailsTheCommit)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    const QString s = qs(xDir.file("t.kvx"));
    ASSERT_TRUE(createDb(s));
    auto p = openDb(s, true);
    ASSERT_TRUE(p);
    p->m_xItemLinks.addPair(1, 2); // the read-only container refuses the write
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    int nErr = 0;
    EXPECT_FALSE(p->saveLinkEntries());
    EXPECT_TRUE(p->m_xItemLinks.isModified());
    EXPECT_FALSE(p->commitChanges(nErr));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to commit changes:")));
    EXPECT_TRUE(p->m_xItemLinks.isModified());
}

TEST(DbItemTables, TablesOfOtherLayersAreLoadedAndNeverLost)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    const QString s = qs(xDir.file("t.kvx"));
    const QByteArray xRaw("\xEF\xBB\xBF"
                          "PICS\t/data/pics\tmine\r\nDOCS\t/data/docs\t");
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        ASSERT_GE(p->importFileFromMem(_CDbItem::linkTablePath(_CDbItem::TblRelaPaths), xRaw.constData(),
                                       xRaw.size(), false),
                  0);
        p->itemIds().ensureIdOfQsfPath(QStringLiteral("/Viduruvid/data/a/"));
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
    }
    auto p = openDb(s, false);
    ASSERT_TRUE(p);
    _CLinkEntryTable* pRaw = p->linkEntryTable(_CDbItem::TblRelaPaths);
    ASSERT_NE(pRaw, nullptr);
    EXPECT_FALSE(pRaw->isModified());
    for (int i = 0; i < _CDbItem::TblCount; ++i)
        p->linkEntryTable(i)->setModified(true);
    int nErr = 0;
    ASSERT_TRUE(p->commitChanges(nErr));
    EXPECT_EQ(fileBytes(*p, _CDbItem::TblRelaPaths), xRaw); // read and written back unchanged
    EXPECT_EQ(p->itemIds().pathOf(0), QStringLiteral("/Viduruvid/data/a/"));
}

// Tables written as a hostile file would hold them. A label chain 60,000 levels deep used
// to exhaust the stack while opening (the reader recursed per level); a style count of two
// billion kept opening busy for minutes. Both now open at once with what the files hold.
TEST(DbItemTables, HostileTablesOpenWithWhatTheyHold)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    const QString s = qs(xDir.file("t.kvx"));
    constexpr int nDepth = 60000;
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        QByteArray xLabels("\xEF\xBB\xBF");
        for (int i = 0; i < nDepth; ++i)
            xLabels +=
                (i + 1 < nDepth ? "1" : "0") + QByteArray("\t-1\tL") + QByteArray::number(i) + "\t0\t\r\n";
        // One sound style under a count of two billion.
        _CIndexedTextStyles xOne;
        _CTextStyle xBold;
        xBold.m_bStyleSet = true;
        xBold.m_bBold = true;
        ASSERT_EQ(xOne.idOf(xBold, true), 300);
        QByteArray xStyles = xOne.serialize().toUtf8();
        ASSERT_TRUE(xStyles.startsWith("Style.Count=1\n"));
        xStyles.replace("Style.Count=1\n", "Style.Count=2000000000\n");
        for (const auto& t : {std::make_pair(int(_CDbItem::TblLabels), xLabels),
                              std::make_pair(int(_CDbItem::TblTextStyles), xStyles)}) {
            ASSERT_GE(p->importFileFromMem(_CDbItem::linkTablePath(t.first), t.second.constData(),
                                           t.second.size(), false),
                      0);
        }
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
    }
    auto p = openDb(s, false);
    ASSERT_TRUE(p);
    const auto* pLabels = dynamic_cast<const _CLabelItem*>(p->linkEntryTable(_CDbItem::TblLabels));
    ASSERT_NE(pLabels, nullptr);
    int nLevels = 0;
    for (const _CLabelItem* pNode = pLabels; !pNode->empty(); pNode = pNode->at(0))
        ++nLevels;
    // Lines below the depth bound are damage: the chain opens as deep as the bound.
    EXPECT_EQ(nLevels, _CLabelItem::kMaxDepth);
    EXPECT_EQ(p->linkEntryTable(_CDbItem::TblLabels)->isModified(), false);
    const auto* pStyles =
        dynamic_cast<const _CIndexedTextStyles*>(p->linkEntryTable(_CDbItem::TblTextStyles));
    ASSERT_NE(pStyles, nullptr);
    ASSERT_EQ(pStyles->m_mStyles.size(), 1);
    EXPECT_TRUE(pStyles->m_mStyles.first().m_bBold);
    // Closing takes the deep tree apart without recursing either.
    p.reset();
}
