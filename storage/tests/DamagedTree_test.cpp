// Damage that hides entries: a header whose app-data length no longer describes the
// folder-tree descriptor, and folder tables that cannot be read. Neither may turn into a
// tree that looks sound (empty, or missing a branch) and that a commit would then store
// over the entries the file still holds. And the stored free list, which must never call
// live space free.
#include "storage/FilterStreams.h"
#include "storage/Recycle.h"
#include "testsupport/MemContainer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kestrow_qsf5;
using container_test::MemContainer;

namespace {

// Offset of the app-data length in a header with its nine parameters (i16, little-endian).
constexpr size_t kAppDataLengthOffset = 29 + 8 * 9;

std::string filled(size_t n, char c)
{
    return std::string(n, c);
}

// A committed container with a few folders and files.
std::string soundContainer()
{
    MemContainer c;
    EXPECT_EQ(c.iOpen, 0);
    EXPECT_GT(c.put("notes/a.txt", filled(3000, 'a')), 0);
    EXPECT_GT(c.put("notes/deep/b.txt", filled(2000, 'b')), 0);
    EXPECT_GT(c.put("notes/deep/c.txt", filled(1000, 'c')), 0);
    EXPECT_GT(c.put("top.txt", filled(500, 't')), 0);
    EXPECT_EQ(c.xStg.commit(), 0);
    return c.bytes();
}

} // namespace

// Flipping the high byte of the app-data length made a sound container open as an empty
// tree: adding one entry and committing then dropped every folder and file for good.
TEST(DamagedTree, AppDataLengthThatHidesTheDescriptorRefusesTheOpen)
{
    const std::string sSound = soundContainer();
    {
        MemContainer c(sSound);
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_EQ(c.get("notes/deep/b.txt"), filled(2000, 'b'));
    }
    struct Case
    {
        const char* pszWhat;
        unsigned char nLow, nHigh;
    };
    const unsigned char nLow = static_cast<unsigned char>(sSound[kAppDataLengthOffset]);
    const unsigned char nHigh = static_cast<unsigned char>(sSound[kAppDataLengthOffset + 1]);
    const Case vCases[] = {
        {"high byte flipped (negative length)", nLow, static_cast<unsigned char>(nHigh ^ 0x80)},
        {"length zero", 0, 0},
        {"length 0xFFFF", 0xFF, 0xFF},
    };
    for (const Case& x : vCases) {
        std::string sBytes = sSound;
        sBytes[kAppDataLengthOffset] = char(x.nLow);
        sBytes[kAppDataLengthOffset + 1] = char(x.nHigh);
        MemContainer c(sBytes);
        EXPECT_EQ(c.iOpen, -31) << x.pszWhat;
        EXPECT_TRUE(c.bytes() == sBytes) << x.pszWhat << ": the damaged file was written to";
    }
}

// What a header without app data may still be: a new container, and one committed empty.
TEST(DamagedTree, ContainersWithoutEntriesStillOpen)
{
    {
        MemContainer c;
        EXPECT_EQ(c.iOpen, 0);
        EXPECT_EQ(c.xStg.commit(), 0);
        MemContainer d(c.bytes());
        EXPECT_EQ(d.iOpen, 0);
    }
    std::string sEmptied;
    {
        MemContainer c(soundContainer());
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_TRUE(c.tree().removeFolder("notes"));
        ASSERT_TRUE(c.tree().removeFile("top.txt"));
        ASSERT_GE(c.xStg.commit(), 0);
        sEmptied = c.bytes();
    }
    MemContainer c(sEmptied);
    EXPECT_EQ(c.iOpen, 0);
    EXPECT_EQ(c.tree().root().files().size() + c.tree().root().folders().size(), 0u);
}

// Every single-byte flip in the stored table of a sub-folder: either the folder lists all
// its files as before, or reading it fails as a whole (the caller sees the folder cannot
// be read and can say so). Never a folder that reads as sound with fewer files. A commit
// of the rest keeps the damaged table's record as it is.
TEST(DamagedTree, EveryByteFlipInAFolderTableShowsAllItsFilesOrFailsToRead)
{
    const std::string sSound = soundContainer();
    _CExtents vTable;
    {
        MemContainer c(sSound);
        ASSERT_EQ(c.iOpen, 0);
        _CFolderEntry* pDeep = c.tree().getFolder("notes/deep", false);
        ASSERT_NE(pDeep, nullptr);
        vTable = pDeep->m_vExtents;
        ASSERT_FALSE(vTable.empty());
    }
    int nFailed = 0;
    for (const _CExtent& x : vTable) {
        for (long long nPos = x.m_nPosition; nPos < x.getEnd(); ++nPos) {
            std::string sBytes = sSound;
            sBytes[size_t(nPos)] = char(sBytes[size_t(nPos)] ^ 0x5A);
            std::string sAfter;
            bool bFailed = false;
            {
                MemContainer c(sBytes);
                ASSERT_EQ(c.iOpen, 0) << "byte " << nPos;
                _CFolderEntry* pDeep = c.tree().getFolder("notes/deep", false);
                bFailed = pDeep == nullptr;
                if (pDeep) {
                    EXPECT_EQ(pDeep->files().size(), 2u)
                        << "byte " << nPos << ": items hidden without a word";
                    EXPECT_EQ(c.get("notes/deep/b.txt"), filled(2000, 'b')) << "byte " << nPos;
                    EXPECT_EQ(c.get("notes/deep/c.txt"), filled(1000, 'c')) << "byte " << nPos;
                    continue;
                }
                ++nFailed;
                EXPECT_EQ(c.get("notes/a.txt"), filled(3000, 'a')) << "byte " << nPos;
                ASSERT_GT(c.put("notes/new.txt", "x"), 0) << "byte " << nPos;
                ASSERT_EQ(c.xStg.commit(), 0) << "byte " << nPos;
                sAfter = c.bytes();
            }
            // Put the byte back: the branch reads whole again after the commit.
            for (const _CExtent& y : vTable)
                if (nPos >= y.m_nPosition && nPos < y.getEnd())
                    sAfter[size_t(nPos)] = sSound[size_t(nPos)];
            MemContainer d(sAfter);
            ASSERT_EQ(d.iOpen, 0) << "byte " << nPos;
            EXPECT_EQ(d.get("notes/deep/b.txt"), filled(2000, 'b')) << "byte " << nPos;
            EXPECT_EQ(d.get("notes/new.txt"), "x") << "byte " << nPos;
            (void)bFailed;
        }
    }
    EXPECT_GT(nFailed, 0);
}

namespace {

// The free list as the stored table says, read straight from the container's bytes.
bool readStoredTable(MemContainer& c, _CRecycle& xOut)
{
    const _CStgDescriptor& h = c.xStg.storage()->getHeader();
    const _CExtent x = h.m_xRecycleExtent;
    if (x.m_nLength <= 0)
        return true;
    const int T = c.xStg.storage()->getTagSize();
    const std::string sAll = c.bytes();
    const std::string sPayload = sAll.substr(size_t(x.m_nPosition + T), size_t(x.m_nLength - 2 * T));
    _CMemFile xTable;
    if (h.hasFlag(_CStgDescriptor::flagPackTableData)) {
        const long long nStored = h.getParam(_CStgDescriptor::paramRecycleSize);
        _CInflateWriteStream xInflate(&xTable, 65536);
        if (xInflate.write(sPayload.data(), int(nStored)) != int(nStored) || !xInflate.flush(kFlushComplete))
            return false;
    } else if (xTable.write(sPayload.data(), int(sPayload.size())) != int(sPayload.size())) {
        return false;
    }
    return xTable.setPosition(0) && xOut.loadFromStream(xTable);
}

} // namespace

// The stored recycle table listed as free the whole extent its own bytes had been cut
// from; on the next open the rest of that extent was neither free nor used, and space was
// lost at every commit. The table now lists the free space that is left once it took its
// extent: no extent it calls free overlaps a live one, and after a reopen every byte of
// the data area is free or used.
TEST(DamagedTree, StoredRecycleTableNeverListsLiveSpaceAsFree)
{
    std::string sBytes;
    {
        MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        for (int i = 0; i < 12; ++i)
            ASSERT_GT(c.put("f/file" + std::to_string(i), filled(size_t(4000 + 700 * i), char('a' + i))), 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        sBytes = c.bytes();
    }
    for (int nRound = 0; nRound < 8; ++nRound) {
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0) << "round " << nRound;
        // A few removals and smaller stores, so that later tables are cut from free extents.
        ASSERT_TRUE(c.tree().removeFile("f/file" + std::to_string(nRound + 2))) << "round " << nRound;
        ASSERT_GT(c.put("g/small" + std::to_string(nRound), filled(size_t(300 + 40 * nRound), 'z')), 0);
        ASSERT_GE(c.xStg.commit(), 0) << "round " << nRound;
        ASSERT_GT(c.put("g/later" + std::to_string(nRound), filled(90, 'y')), 0);
        ASSERT_GE(c.xStg.commit(), 0) << "round " << nRound;
        sBytes = c.bytes();

        std::set<_CStructStroage::_CTaggedExtent> setLive;
        c.xStg._listDataExtents("", setLive);
        const _CExtent xTable = c.xStg.storage()->getHeader().m_xRecycleExtent;
        _CRecycle xStored(c.xStg.storage()->getTagSize());
        ASSERT_TRUE(readStoredTable(c, xStored)) << "round " << nRound;
        for (const _CExtentSet* pSet : {&xStored.getReallocatable(), &xStored.getProtected()}) {
            for (const _CExtent& x : *pSet) {
                for (const auto& y : setLive) {
                    EXPECT_FALSE(container_test::overlap(x, _CExtent(y.nPosition, y.nLength)))
                        << "round " << nRound << ": free " << x.m_nPosition << "+" << x.m_nLength
                        << " overlaps " << y.sPath << " at " << y.nPosition << "+" << y.nLength;
                }
                if (pSet == &xStored.getReallocatable()) {
                    EXPECT_FALSE(container_test::overlap(x, xTable))
                        << "round " << nRound << ": the table lists its own bytes as free";
                }
            }
        }
    }
    // Reopened, free and used space add up to the whole data area.
    MemContainer c(sBytes);
    ASSERT_EQ(c.iOpen, 0);
    ASSERT_TRUE(c.xStg.storage()->_loadRecycle());
    const _CStgDescriptor& h = c.xStg.storage()->getHeader();
    long long nUsed = h.getParam(_CStgDescriptor::paramSuperBlockCount) * _CStorage::kSuperBlockSize;
    std::set<_CStructStroage::_CTaggedExtent> setLive;
    c.xStg._listDataExtents("", setLive);
    for (const auto& y : setLive)
        nUsed += y.nLength;
    long long nFree = 0;
    for (const _CExtentSet* pSet : {&c.xStg.storage()->getRecycle()->getReallocatable(),
                                    &c.xStg.storage()->getRecycle()->getProtected()})
        for (const _CExtent& x : *pSet)
            nFree += x.m_nLength;
    EXPECT_EQ(nUsed + nFree,
              h.getParam(_CStgDescriptor::paramDataEnd) - h.getParam(_CStgDescriptor::paramDataStart))
        << "used " << nUsed << ", free " << nFree;
}
