// Stored forms of the engine: entry records, folder tables, the tree descriptor, the
// content prefix with packing and scrambling, and the access-check digest.
#include "storage/FileEntry.h"
#include "storage/FolderEntry.h"
#include "storage/FolderTableView.h"
#include "storage/FolderTree.h"
#include "storage/FtDescriptor.h"
#include "storage/QsfCipher.h"
#include "storage/StgAccessStream.h"
#include "storage/Storage.h"
#include "storage/StructStroage.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

using namespace kestrow_qsf5;
using container_test::bytesOf;

namespace {

std::string tableOf(const _CFolderEntry& f)
{
    _CMemFile x;
    EXPECT_TRUE(f._saveToStream(x));
    return bytesOf(x);
}

bool loadTable(_CFolderEntry& f, const std::string& s)
{
    _CMemFile x(s.data(), (long long)s.size());
    return f._loadFromStream(x);
}

// Whether the stream form of a table reads, field by field with the stream readers of its
// parts (a file's record, the counts, the counters): what a load must take.
bool readsAsStream(const std::string& s)
{
    _CMemFile x(s.data(), (long long)s.size());
    try {
        int8_t nVersion = 0;
        x >> nVersion;
        if (nVersion != 1)
            return false;
        for (int k = 0; k < 2; ++k) {
            uint64_t n = 0;
            x >> n;
            for (uint64_t i = 0; i < n; ++i) {
                _CFileEntry e(nullptr, "");
                if (!e._loadFromStream(x))
                    return false;
            }
        }
        _CStatInfo vStat;
        x >> vStat;
        return true;
    } catch (...) {
        return false;
    }
}

std::string zlibOf(const std::string& s, int iLevel)
{
    uLongf n = compressBound(uLong(s.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(s.data()),
                        uLong(s.size()), iLevel),
              Z_OK);
    out.resize(n);
    return out;
}

} // namespace

TEST(EngineRecords, EntryRecordAndEmptyTableSizes)
{
    _CEntry e;
    _CMemFile x;
    x << e;
    EXPECT_EQ(x.getStoredLength(), 90);
    _CFolderEntry f(nullptr, "");
    EXPECT_EQ(tableOf(f).size(), 73u);
    // Round trip of a table with records in it.
    _CFolderEntry g(nullptr, "");
    _CFileEntry* p = g._newFile("name.txt");
    p->m_vExtents.push_back(_CExtent(0x1000, 512));
    p->m_vAppData = {1, -2};
    p->m_vReserved = {9, 8, 7};
    // Every field with its high bits set, and lists of extents short and long.
    _CFileEntry* q = g._newFile("wide.bin");
    q->m_nCreateTime = -2;
    q->m_nModifyTime = 0x0102030405060708;
    q->m_nAttr = INT64_MIN;
    q->m_nAppAttr = INT64_MAX;
    q->m_nFileSize = 1LL << 40;
    q->m_nPackSize = 3;
    q->m_nChecksum = 0xFEDCBA98u;
    q->m_nAuthDigest = 0x80000001u;
    q->m_nSalt = 0xFFFFFFFFu;
    q->m_xPackOpt = _CQsfPackOpt{1, 9, 127, 200};
    for (int i = 0; i < 3; ++i)
        q->m_vExtents.push_back(_CExtent((1LL << 40) + i, i == 1 ? -1 : 0x7FFFFFFF));
    for (int i = 0; i < 17; ++i)
        g._newFile("long" + std::to_string(i))
            ->m_vExtents.assign(size_t(i), _CExtent(0x8000000000 + i, 4096));
    g._newFolder("sub")->m_nFileSize = 77;
    g.setStatInfo({1, 1, 0, 0, 0, 0});
    _CFolderEntry h(nullptr, "");
    ASSERT_TRUE(loadTable(h, tableOf(g)));
    ASSERT_EQ(h.files().size(), 19u);
    EXPECT_EQ(h.files()[1]->m_nModifyTime, 0x0102030405060708);
    EXPECT_EQ(h.files()[1]->m_vExtents[1].m_nLength, -1);
    EXPECT_EQ(h.files()[18]->m_vExtents.size(), 16u);
    EXPECT_EQ(h.files()[0]->getName(), "name.txt");
    EXPECT_EQ(h.files()[0]->m_vExtents.size(), 1u);
    EXPECT_EQ(h.files()[0]->m_vReserved, (_CReservedBytes{9, 8, 7}));
    EXPECT_EQ(h.files()[0]->m_nSalt, p->m_nSalt);
    ASSERT_EQ(h.folders().size(), 1u);
    EXPECT_FALSE(h.folders()[0]->isLoaded());
    EXPECT_EQ(h.folders()[0]->m_nFileSize, 77);
    EXPECT_EQ(tableOf(h), tableOf(g));
}

// A table that fails to load leaves the folder as it was: no partial entries.
TEST(EngineRecords, BrokenTablesLoadNothing)
{
    _CFolderEntry g(nullptr, "");
    for (int i = 0; i < 3; ++i)
        g._newFile("f" + std::to_string(i));
    g._newFolder("d");
    const std::string sTable = tableOf(g);
    const size_t nAfterFiles = 1 + 8 + 3 * (1 + 8 + 2 + 8 + 90);

    std::string sBadVersion = sTable;
    sBadVersion[1 + 8 + 1 + 8 + 2 + 8] = 2; // the first file's entry record version
    std::string sBadPackOpt = sTable;
    sBadPackOpt[1 + 8 + 1 + 8 + 2 + 8 + 61] = 2; // the version of its pack options
    const std::pair<const char*, std::string> kCases[] = {
        {"cut after the file records", sTable.substr(0, nAfterFiles)},
        {"cut inside the statistics", sTable.substr(0, sTable.size() - 5)},
        {"cut inside the last record's fixed fields", sTable.substr(0, nAfterFiles + 8 + 1 + 8 + 1 + 8 + 30)},
        {"entry record version 2", sBadVersion},
        {"pack options version 2", sBadPackOpt},
        {"empty", std::string()},
    };
    for (const auto& [pszWhat, s] : kCases) {
        _CFolderEntry f(nullptr, "");
        EXPECT_FALSE(loadTable(f, s)) << pszWhat;
        EXPECT_TRUE(f.files().empty()) << pszWhat;
        EXPECT_TRUE(f.folders().empty()) << pszWhat;
    }
}

// A table seen in its bytes, and a load of it, take what its stream form reads field by
// field: every cut of a table, and a wrong version byte anywhere a record has one; the view
// sees the whole table's names, values and extents; its look-ups find what the folder's
// find, names of any case, the first of two that clash (past the count from which it hashes
// them too).
TEST(EngineRecords, TableViewTakesAndSeesWhatALoadReads)
{
    for (const int nFiles : {3, 40}) {
        SCOPED_TRACE(nFiles);
        _CFolderEntry g(nullptr, "");
        for (int i = 0; i < nFiles; ++i) {
            _CFileEntry* p = g._newFile("File" + std::to_string(i) + ".txt");
            p->m_nAttr = i;
            p->m_nAppAttr = -i;
            p->m_nModifyTime = 1700000000 + i;
            p->m_nFileSize = int64_t(1) << (i % 40);
            p->m_vExtents.assign(size_t(i % 3), _CExtent(4096 * i, 512 + i));
            p->m_vAppData.assign(size_t(i % 2), i);
            p->m_vReserved.assign(size_t(i % 4), uint8_t(i));
        }
        // A clash a damaged table may hold: the first of the two is found.
        g._newFile("FILE1.TXT")->m_nAttr = 99;
        for (int i = 0; i < nFiles; ++i)
            g._newFolder("Sub" + std::to_string(i))->m_nPackSize = i;
        g.setStatInfo({1, 2, 3, 4, 5, 6});
        const std::string sTable = tableOf(g);
        const auto* p = reinterpret_cast<const unsigned char*>(sTable.data());

        _CFolderTableView v;
        ASSERT_TRUE(v.read(p, sTable.size()));
        _CFolderEntry h(nullptr, "");
        ASSERT_TRUE(loadTable(h, sTable));
        ASSERT_EQ(v.files().size(), h.files().size());
        ASSERT_EQ(v.folders().size(), h.folders().size());
        for (size_t i = 0; i < h.files().size(); ++i) {
            const _CRecordView& r = v.files()[i];
            const _CFileEntry& e = *h.files()[i];
            EXPECT_EQ(r.sName, e.getName());
            EXPECT_EQ(r.sHint, e.getHint());
            EXPECT_EQ(r.attr(), e.m_nAttr);
            EXPECT_EQ(r.appAttr(), e.m_nAppAttr);
            EXPECT_EQ(r.modifyTime(), e.m_nModifyTime);
            EXPECT_EQ(r.fileSize(), e.m_nFileSize);
            _CEntry x{_CEntry::_CToBeRead{}};
            r.copyRecordTo(x);
            EXPECT_TRUE(x.m_vExtents == e.m_vExtents) << i;
            EXPECT_EQ(x.m_vAppData, e.m_vAppData);
            EXPECT_EQ(x.m_vReserved, e.m_vReserved);
            EXPECT_EQ(x.m_nSalt, e.m_nSalt);
            EXPECT_EQ(x.m_nPackSize, e.m_nPackSize);
        }
        for (const char* psz :
             {"file1.txt", "FILE1.TXT", "File2.txt", "sub1", "SUB2", "nope", "File1.tx", ""}) {
            const _CRecordView* pFile = v.findFile(psz);
            const _CFileEntry* pEntry = h.findFile(psz);
            ASSERT_EQ(pFile != nullptr, pEntry != nullptr) << psz;
            if (pFile) {
                EXPECT_EQ(pFile->sName, pEntry->getName()) << psz;
                EXPECT_EQ(pFile->attr(), pEntry->m_nAttr) << psz;
            }
            const _CRecordView* pFolder = v.findFolder(psz);
            const _CFolderEntry* pSub = h.findFolder(psz);
            ASSERT_EQ(pFolder != nullptr, pSub != nullptr) << psz;
            if (pFolder) {
                EXPECT_EQ(pFolder->packSize(), pSub->m_nPackSize) << psz;
            }
        }

        // Every cut, and a wrong version at each place a version byte may be.
        std::vector<std::string> vBroken;
        for (size_t n = 1; n < sTable.size(); ++n)
            vBroken.push_back(sTable.substr(0, n));
        for (size_t i = 0; i < sTable.size(); ++i) {
            if (sTable[i] != 1)
                continue;
            std::string s = sTable;
            s[i] = 2;
            vBroken.push_back(s);
        }
        ASSERT_TRUE(readsAsStream(sTable));
        for (const std::string& s : vBroken) {
            const bool bLoads = readsAsStream(s);
            _CFolderEntry f(nullptr, "");
            EXPECT_EQ(loadTable(f, s), bLoads) << s.size();
            _CFolderTableView w;
            EXPECT_EQ(w.read(reinterpret_cast<const unsigned char*>(s.data()), s.size()), bLoads) << s.size();
            if (!bLoads) {
                EXPECT_TRUE(f.files().empty());
                EXPECT_TRUE(w.files().empty());
                EXPECT_TRUE(w.folders().empty());
            }
        }
    }
}

TEST(EngineRecords, StatisticsArePaddedToSix)
{
    for (size_t n : {4u, 6u, 8u}) {
        _CFolderEntry g(nullptr, "");
        _CStatInfo v(n, 5);
        _CMemFile x;
        x << int8_t(1) << uint64_t(0) << uint64_t(0) << v;
        _CFolderEntry f(nullptr, "");
        ASSERT_TRUE(loadTable(f, bytesOf(x))) << n;
        ASSERT_EQ(f.getStatInfo().size(), std::max<size_t>(n, 6)) << n;
        EXPECT_EQ(f.getStatInfo()[3], 5);
        EXPECT_EQ(f.getStatInfo()[5], n > 5 ? 5 : 0) << n;
    }
}

TEST(EngineRecords, DescriptorRoundTripAndVersion)
{
    _CFtDescriptor d;
    EXPECT_EQ(d.m_xPackOpt.nCompressMethod, 1);
    EXPECT_EQ(d.m_xPackOpt.nCompressLevel, 9);
    d.m_nAuthDigest = 0x12345678;
    d.m_xRoot.m_vExtents.push_back(_CExtent(600, 300));
    _CMemFile x;
    ASSERT_TRUE(d.saveToStream(x));
    std::string s = bytesOf(x);
    _CFtDescriptor e;
    _CMemFile v(s.data(), (long long)s.size());
    ASSERT_TRUE(e.loadFromStream(v));
    EXPECT_EQ(e.m_nAuthDigest, 0x12345678u);
    EXPECT_EQ(e.m_xRoot.m_vExtents.size(), 1u);
    s[0] = 2;
    _CMemFile w(s.data(), (long long)s.size());
    EXPECT_FALSE(e.loadFromStream(w));
}

TEST(EngineRecords, AccessCheckDigest)
{
    EXPECT_EQ(_CQsfCipher::_calcAuthPasswdDigest(""), 0u);
    // Adler-32 of the hex SHA-256 of "abc".
    const std::string sHex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const uint32_t nExpected =
        uint32_t(adler32(1L, reinterpret_cast<const Bytef*>(sHex.data()), uInt(sHex.size())));
    EXPECT_EQ(_CQsfCipher::_calcAuthPasswdDigest("abc"), nExpected);
}

namespace {

struct Stored
{
    // The stored chain's bytes (payload of its extents in order) in a storage.
    struct Reader
    {
        _CStorage* pStorage;
        std::string chainOf(const _CEntry& e) const
        {
            _CStgAccessStream x;
            x.open(pStorage, e.m_vExtents);
            std::string s(size_t(x.getSize()), '\0');
            EXPECT_EQ(x.read(&s[0], int(s.size())), int(s.size()));
            return s;
        }
    };
    _CMemFile xStream;
    _CStructStroage xStg;
    Stored() { EXPECT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), 0); }
    _CStorage* storage() { return xStg.storage(); }
    std::string chainOf(const _CEntry& e) { return Reader{storage()}.chainOf(e); }
};

} // namespace

TEST(EngineRecords, ContentsArePrefixedPackedAndScrambled)
{
    Stored st;
    const _CHashVal xKey(32, 0);
    const std::string sData(20000, 'q');
    struct Case
    {
        uint8_t nMethod;
        int8_t nAlgorithm;
    };
    for (const Case& k : {Case{0, 0}, Case{1, 0}, Case{1, 127}, Case{0, 127}}) {
        _CFileEntry e(nullptr, "x");
        _CQsfPackOpt o;
        o.nCompressMethod = k.nMethod;
        o.nCompressLevel = 6;
        o.nEncryptAlgorithm = k.nAlgorithm;
        const uint32_t nDigest = k.nAlgorithm ? 0xABCD : 0;
        _CMemFile xSrc(sData.data(), (long long)sData.size());
        ASSERT_EQ(e._streamIn(st.storage(), &xSrc, -1, false, "\\DAT", _CQsfPackOpt2{o, xKey, nDigest}),
                  20000);
        const std::string sChain = st.chainOf(e);
        ASSERT_GE(sChain.size(), 28u + size_t(e.m_nPackSize));
        EXPECT_EQ(sChain.substr(0, 4), "\\DAT");
        EXPECT_EQ(uint8_t(sChain[4]), k.nMethod);
        EXPECT_EQ(int8_t(sChain[6]), k.nAlgorithm);
        std::string sStored = sChain.substr(28, size_t(e.m_nPackSize));
        if (k.nAlgorithm)
            for (char& c : sStored)
                c = char(c ^ _CFileEntry::kScrambleByte);
        EXPECT_EQ(sStored, k.nMethod ? zlibOf(sData, 6) : sData)
            << int(k.nMethod) << "/" << int(k.nAlgorithm);
        _CMemFile xOut;
        EXPECT_EQ(e._streamOut(st.storage(), &xOut, "\\DAT", xKey), 20000);
        EXPECT_EQ(bytesOf(xOut), sData);
        // The prefix ties the chain to its entry: another salt or tag does not read.
        _CMemFile xOther;
        EXPECT_EQ(e._streamOut(st.storage(), &xOther, "\\DIR", xKey), -1);
        const uint32_t nSalt = e.m_nSalt;
        e.m_nSalt = nSalt + 1;
        EXPECT_EQ(e._streamOut(st.storage(), &xOther, "\\DAT", xKey), -1);
        EXPECT_EQ(xOther.getStoredLength(), 0);
        e.m_nSalt = nSalt;
    }
    // Unsupported options fail the store and leave the entry as it was.
    _CFileEntry e(nullptr, "x");
    _CQsfPackOpt o;
    o.nEncryptAlgorithm = 1;
    _CMemFile xSrc(sData.data(), 10);
    EXPECT_EQ(e._streamIn(st.storage(), &xSrc, -1, false, "\\DAT", _CQsfPackOpt2{o, xKey, 0}), -1);
    EXPECT_TRUE(e.m_vExtents.empty());
}

TEST(EngineRecords, EmptyAndShortSources)
{
    Stored st;
    const _CHashVal xKey(32, 0);
    _CQsfPackOpt o;
    o.nCompressMethod = 1;
    o.nCompressLevel = 9;
    _CFileEntry e(nullptr, "x");
    _CMemFile xEmpty;
    ASSERT_EQ(e._streamIn(st.storage(), &xEmpty, -1, false, "\\DAT", _CQsfPackOpt2{o, xKey, 0}), 0);
    EXPECT_EQ(e.m_nPackSize, 0);
    EXPECT_EQ(st.chainOf(e).substr(0, 4), "\\DAT");
    _CMemFile xOut;
    EXPECT_EQ(e._streamOut(st.storage(), &xOut, "\\DAT", xKey), 0);
    const std::string s = "short";
    _CMemFile xShort(s.data(), 5);
    EXPECT_EQ(e._streamIn(st.storage(), &xShort, 100, false, "\\DAT", _CQsfPackOpt2{o, xKey, 0}), 5);
    EXPECT_EQ(e.m_nFileSize, 5);
    // Moving keeps the prefix byte for byte.
    const std::string sBefore = st.chainOf(e);
    const long long nPos = e.m_vExtents[0].m_nPosition;
    EXPECT_EQ(e.optimizeForSize(st.storage()), 28 + e.m_nPackSize);
    EXPECT_NE(e.m_vExtents[0].m_nPosition, nPos);
    EXPECT_EQ(st.chainOf(e).substr(0, size_t(28 + e.m_nPackSize)),
              sBefore.substr(0, size_t(28 + e.m_nPackSize)));
    _CMemFile xBack;
    EXPECT_EQ(e._streamOut(st.storage(), &xBack, "\\DAT", xKey), 5);
    EXPECT_EQ(bytesOf(xBack), s);
}

// A free list whose stored table lists one extent both as free and as protected (only a
// damaged table does) must not keep the commit from emptying the rewritable set: else
// extents the new header references could be handed out and wiped again.
TEST(EngineRecords, CommitEmptiesRewritableDespiteOverlappingFreeList)
{
    _CMemFile xStream;
    _CStructStroage xStg;
    ASSERT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), 0);
    ASSERT_TRUE(xStg.storage()->_loadRecycle());
    _CRecycle* pRecycle = xStg.storage()->getRecycle();
    _CMemFile xTable;
    _CExtentSet set{_CExtent(100000, 20)}; // too short to be handed out
    xTable << uint8_t(1) << set << set;
    ASSERT_TRUE(xTable.setPosition(0));
    ASSERT_TRUE(pRecycle->loadFromStream(xTable));
    pRecycle->setChanged(true);
    ASSERT_EQ(pRecycle->getProtected().size(), 1u);
    ASSERT_EQ(pRecycle->getReallocatable().size(), 1u);
    const std::string s(5000, 'z');
    _CMemFile xView(s.data(), (long long)s.size());
    ASSERT_EQ(xStg.tree()->streamIn("f", &xView, -1), 5000);
    ASSERT_FALSE(pRecycle->getRewritable().empty());
    ASSERT_EQ(xStg.commit(), 0);
    EXPECT_TRUE(pRecycle->getRewritable().empty());
    // Only the stored table's own extent stays protected.
    EXPECT_EQ(pRecycle->getProtected().size(), 1u);
    EXPECT_EQ(pRecycle->getProtected().count(xStg.storage()->getHeader().m_xRecycleExtent), 1u);
}

// Contents that unpack to more than their record claims stop at the claimed size.
TEST(EngineRecords, ContentsLongerThanTheirRecordFail)
{
    Stored st;
    const _CHashVal xKey(32, 0);
    _CQsfPackOpt o;
    o.nCompressMethod = 1;
    o.nCompressLevel = 9;
    _CFileEntry e(nullptr, "x");
    const std::string s(200000, 'b');
    _CMemFile xSrc(s.data(), (long long)s.size());
    ASSERT_EQ(e._streamIn(st.storage(), &xSrc, -1, false, "\\DAT", _CQsfPackOpt2{o, xKey, 0}), 200000);
    e.m_nFileSize = 10;
    _CMemFile xOut;
    EXPECT_EQ(e._streamOut(st.storage(), &xOut, "\\DAT", xKey), -1);
    EXPECT_LE(xOut.getStoredLength(), 10);
}

// A chain is readable only within its first 2^31 - 1 stored bytes: a store whose stored
// bytes (prefix and packed contents) would pass the limit is refused, and the file keeps
// what it held. Contents stored as they are are refused before anything is written. The
// limit is lowered here so that it can be met.
TEST(EngineRecords, StoresPastTheChainLimitAreRefused)
{
    constexpr int kLimit = 4096;
    std::string sRandom;
    uint32_t x = 99;
    while (sRandom.size() < 8000) {
        x = x * 1103515245u + 12345u;
        sRandom += char(x >> 16);
    }
    struct Case
    {
        uint8_t nMethod;
        std::string sData;
        bool bStored;
    };
    const Case vCases[] = {
        {0, std::string(kLimit - 28, 's'), true},         // exactly the limit
        {0, std::string(kLimit - 27, 's'), false},        // one byte past it
        {1, std::string(100000, 'd'), true},              // packed far below it
        {1, sRandom, false},                              // packed, still past it
        {0, std::string(size_t(kLimit) * 2, 'b'), false}, // the length alone says so
    };
    for (const Case& k : vCases) {
        Stored st;
        ASSERT_EQ(_CStorage::kMaxChainBytes, 2147483647);
        st.storage()->setChainLimit(kLimit);
        ASSERT_TRUE(st.xStg.tree()->setDefaultCompression(k.nMethod, 6));
        const std::string sOld = "the contents before";
        _CMemFile xOld(sOld.data(), (long long)sOld.size());
        ASSERT_EQ(st.xStg.tree()->streamIn("f", &xOld, -1), (long long)sOld.size());
        ASSERT_EQ(st.xStg.commit(), 0);
        const long long nSizeBefore = st.xStream.getSize();

        _CMemFile xNew(k.sData.data(), (long long)k.sData.size());
        const long long n = st.xStg.tree()->streamIn("f", &xNew, (long long)k.sData.size());
        EXPECT_EQ(n, k.bStored ? (long long)k.sData.size() : -1) << int(k.nMethod) << " " << k.sData.size();
        if (!k.bStored && k.nMethod == 0)
            EXPECT_EQ(st.xStream.getSize(), nSizeBefore) << "nothing written";
        ASSERT_GE(st.xStg.commit(), 0);
        _CMemFile xBack;
        EXPECT_EQ(st.xStg.tree()->streamOut("f", &xBack), (long long)(k.bStored ? k.sData : sOld).size());
        EXPECT_EQ(bytesOf(xBack), k.bStored ? k.sData : sOld);
    }
}

// The record's checksum is the Adler-32 of the contents: contents that read back whole but
// differ from it fail, deflated (where the inflater's own sum is the one compared), stored
// and scrambled alike; with the right sum each reads back.
TEST(EngineRecords, ContentsThatDoNotMatchTheirChecksumFail)
{
    const _CHashVal xKey(32, 0);
    const std::string s = std::string(3000, 'c') + "tail";
    for (const int nMethod : {0, 1}) {
        for (const int nAlgorithm : {0, 127}) {
            Stored st;
            _CQsfPackOpt o;
            o.nCompressMethod = uint8_t(nMethod);
            o.nCompressLevel = 6;
            o.nEncryptAlgorithm = int8_t(nAlgorithm);
            _CFileEntry e(nullptr, "x");
            _CMemFile xSrc(s.data(), (long long)s.size());
            ASSERT_EQ(e._streamIn(st.storage(), &xSrc, -1, false, "\\DAT", _CQsfPackOpt2{o, xKey, 0}),
                      (long long)s.size());
            _CMemFile xGood;
            EXPECT_EQ(e._streamOut(st.storage(), &xGood, "\\DAT", xKey), (long long)s.size());
            EXPECT_EQ(bytesOf(xGood), s);
            e.m_nChecksum ^= 0x00010000u;
            _CMemFile xBad;
            EXPECT_EQ(e._streamOut(st.storage(), &xBad, "\\DAT", xKey), -1) << nMethod << "/" << nAlgorithm;
        }
    }
}

namespace {

const char* testPassword(void*)
{
    return "pw";
}

// zlib's own inflate of a whole stream.
std::string unzlib(const std::string& s, size_t nExpected)
{
    return container_test::zlibInflated(s, nExpected + 1).value_or("<not a zlib stream>");
}

} // namespace

// A folder of many items has a large table; it is stored deflated in pieces joined into one
// zlib stream, so that a later store of the table after one item changed deflates only the
// pieces around that item. What is stored stays an ordinary zlib stream of the whole table
// (zlib's own inflate reads it, its Adler-32 and length are the entry's), scrambled or not,
// and reads back after a reopen.
TEST(EngineRecords, LargeFolderTablesAreStoredAgainInPieces)
{
    for (const bool bScrambled : {false, true}) {
        SCOPED_TRACE(bScrambled ? "scrambled" : "plain");
        _CMemFile xStream;
        std::string sBytes;
        {
            _CStructStroage xStg;
            ASSERT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), 0);
            _CFolderTree& t = *xStg.tree();
            if (bScrambled) {
                ASSERT_TRUE(t.setAuthPasswd("pw"));
            }
            for (int i = 0; i < 1200; ++i) {
                _CFolderEntry* p = t.getFolder("items/n" + std::to_string(i), true);
                ASSERT_NE(p, nullptr);
                ASSERT_TRUE(p->setHint("Item number " + std::to_string(i) + " of the list"));
            }
            ASSERT_EQ(xStg.commit(), 0);
            _CFolderEntry* pItems = t.getFolder("items", false);
            ASSERT_GE(pItems->m_nFileSize, static_cast<long long>(_CTablePacker::kPiecesFrom));
            const _CTablePacker& xPacker = xStg.storage()->tablePacker();
            const size_t nPieces = xPacker.deflatedSoFar();
            EXPECT_GT(nPieces, 5u);

            // The stored bytes after the prefix are one zlib stream of the table.
            Stored::Reader xRead{xStg.storage()};
            std::string sStored = xRead.chainOf(*pItems).substr(28, size_t(pItems->m_nPackSize));
            if (bScrambled)
                for (char& c : sStored)
                    c = char(c ^ _CFileEntry::kScrambleByte);
            const std::string sTable = unzlib(sStored, size_t(pItems->m_nFileSize));
            ASSERT_EQ(sTable.size(), size_t(pItems->m_nFileSize));
            EXPECT_EQ(
                uint32_t(adler32(1L, reinterpret_cast<const Bytef*>(sTable.data()), uInt(sTable.size()))),
                pItems->m_nChecksum);
            _CFolderEntry xCopy(nullptr, std::string());
            ASSERT_TRUE(loadTable(xCopy, sTable));
            EXPECT_EQ(xCopy.folders().size(), 1200u);

            // One item changed: only the pieces around it are deflated again.
            ASSERT_TRUE(t.getFolder("items/n600", false)->setHint("Changed"));
            t.getFolder("items/n600", false)->_setAncestorsDirty();
            const size_t nReused = xPacker.reusedSoFar();
            ASSERT_EQ(xStg.commit(), 0);
            EXPECT_LE(xPacker.deflatedSoFar() - nPieces, 3u);
            EXPECT_GE(xPacker.reusedSoFar() - nReused, nPieces - 3);
            sBytes = bytesOf(xStream);
        }
        _CMemFile xAgain;
        ASSERT_EQ(xAgain.write(sBytes.data(), int(sBytes.size())), int(sBytes.size()));
        _CStructStroage xStg;
        ASSERT_EQ(xStg.open(&xAgain, false, 0, bScrambled ? testPassword : nullptr, nullptr), 0);
        for (int i = 0; i < 1200; i += 37)
            EXPECT_EQ(xStg.tree()->getFolder("items/n" + std::to_string(i), false)->getHint(),
                      "Item number " + std::to_string(i) + " of the list");
        EXPECT_EQ(xStg.tree()->getFolder("items/n600", false)->getHint(), "Changed");
    }
}

// Changes that move the pieces of a large table: records inserted, grown past a piece's
// greatest size, shrunk and removed at either end, another deflate level, a table of exactly
// the size from which pieces are made, and the levels and methods that store it in one go.
// After each commit the stored chain is one zlib stream that zlib's own inflate reads back
// as the table (its Adler-32 and length the entry's, whatever came from the cache), plain or
// scrambled; after the last a reopen reads every record as it was committed.
TEST(EngineRecords, PiecesThatShiftStayOneStreamOfTheTable)
{
    auto fnTitle = [](int i, size_t n) {
        std::string s = "Item " + std::to_string(i) + " ";
        while (s.size() < n)
            s += char('a' + (s.size() * 7 + size_t(i)) % 26);
        return s.substr(0, n);
    };
    using Edit = std::function<void(_CFolderTree&, _CFolderEntry&)>;
    auto fnHint = [](_CFolderEntry& x, int i, const std::string& s) {
        _CFolderEntry* p = x.findFolder("n" + std::to_string(i));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->setHint(s));
        p->_setAncestorsDirty();
    };
    const struct
    {
        const char* pszEdit;
        Edit fn;
    } kEdits[] = {
        {"one record changed", [&](_CFolderTree&, _CFolderEntry& x) { fnHint(x, 300, "Changed"); }},
        {"records inserted in the middle",
         [](_CFolderTree& t, _CFolderEntry& x) {
             for (int i = 0; i < 5; ++i) {
                 ASSERT_NE(t.getFolder("items/new" + std::to_string(i), true), nullptr);
                 ASSERT_GE(x.setFolderPos("new" + std::to_string(i), 250 + 40 * i), 0);
             }
         }},
        {"a record grown past a piece",
         [&](_CFolderTree&, _CFolderEntry& x) { fnHint(x, 400, fnTitle(400, 70000)); }},
        {"the grown record shrunk", [&](_CFolderTree&, _CFolderEntry& x) { fnHint(x, 400, "short again"); }},
        {"the first and the last records removed",
         [](_CFolderTree& t, _CFolderEntry&) {
             ASSERT_TRUE(t.removeFolder("items/n0"));
             ASSERT_TRUE(t.removeFolder("items/n799"));
         }},
        {"another level",
         [&](_CFolderTree& t, _CFolderEntry& x) {
             ASSERT_TRUE(t.setDefaultCompression(_CQsfPackOpt::methodDeflate, 2));
             fnHint(x, 5, "At level two");
         }},
        {"the level back",
         [&](_CFolderTree& t, _CFolderEntry& x) {
             ASSERT_TRUE(t.setDefaultCompression(_CQsfPackOpt::methodDeflate, 9));
             fnHint(x, 6, "At level six");
         }},
        {"exactly the size pieces start from",
         [&](_CFolderTree& t, _CFolderEntry& x) {
             // Items removed until the table is smaller, then one title grows to make it up.
             while (x.folders().size() > 10 && tableOf(x).size() >= _CTablePacker::kPiecesFrom)
                 ASSERT_TRUE(t.removeFolder("items/" + x.folders().back()->getName()));
             const size_t nShort = _CTablePacker::kPiecesFrom - tableOf(x).size();
             fnHint(x, 1, x.findFolder("n1")->getHint() + std::string(nShort, 'z'));
             ASSERT_EQ(tableOf(x).size(), _CTablePacker::kPiecesFrom);
         }},
        {"level 0",
         [&](_CFolderTree& t, _CFolderEntry& x) {
             ASSERT_TRUE(t.setDefaultCompression(_CQsfPackOpt::methodDeflate, 0));
             fnHint(x, 7, "Stored");
         }},
        {"not deflated",
         [&](_CFolderTree& t, _CFolderEntry& x) {
             ASSERT_TRUE(t.setDefaultCompression(0, 0));
             fnHint(x, 8, "Plain");
         }},
        {"deflated again",
         [&](_CFolderTree& t, _CFolderEntry& x) {
             ASSERT_TRUE(t.setDefaultCompression(_CQsfPackOpt::methodDeflate, 9));
             fnHint(x, 9, "Deflated");
         }},
    };
    for (const bool bScrambled : {false, true}) {
        SCOPED_TRACE(bScrambled ? "scrambled" : "plain");
        _CMemFile xStream;
        std::string sBytes, sCommitted;
        {
            _CStructStroage xStg;
            ASSERT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), 0);
            _CFolderTree& t = *xStg.tree();
            if (bScrambled) {
                ASSERT_TRUE(t.setAuthPasswd("pw"));
            }
            for (int i = 0; i < 800; ++i)
                ASSERT_TRUE(
                    t.getFolder("items/n" + std::to_string(i), true)->setHint(fnTitle(i, 20 + i % 60)));
            ASSERT_EQ(xStg.commit(), 0);
            _CFolderEntry& x = *t.getFolder("items", false);
            const size_t nReused = xStg.storage()->tablePacker().reusedSoFar();
            for (const auto& e : kEdits) {
                SCOPED_TRACE(e.pszEdit);
                ASSERT_NO_FATAL_FAILURE(e.fn(t, x));
                ASSERT_EQ(xStg.commit(), 0);
                Stored::Reader xRead{xStg.storage()};
                std::string sStored = xRead.chainOf(x).substr(28, size_t(x.m_nPackSize));
                if (bScrambled)
                    for (char& c : sStored)
                        c = char(c ^ _CFileEntry::kScrambleByte);
                const bool bDeflated =
                    t.descriptor().m_xPackOpt.nCompressMethod == _CQsfPackOpt::methodDeflate;
                const std::string sTable = bDeflated ? unzlib(sStored, size_t(x.m_nFileSize)) : sStored;
                ASSERT_EQ(sTable.size(), size_t(x.m_nFileSize));
                EXPECT_EQ(
                    uint32_t(adler32(1L, reinterpret_cast<const Bytef*>(sTable.data()), uInt(sTable.size()))),
                    x.m_nChecksum);
                // The records as committed (the counters are stored as they were before the
                // table's own store).
                _CFolderEntry xCopy(nullptr, std::string());
                ASSERT_TRUE(loadTable(xCopy, sTable));
                xCopy.setStatInfo(x.getStatInfo());
                EXPECT_TRUE(tableOf(xCopy) == tableOf(x));
            }
            EXPECT_GT(xStg.storage()->tablePacker().reusedSoFar(), nReused) << "no piece came from the cache";
            sCommitted = tableOf(x);
            sBytes = bytesOf(xStream);
        }
        _CMemFile xAgain;
        ASSERT_EQ(xAgain.write(sBytes.data(), int(sBytes.size())), int(sBytes.size()));
        _CStructStroage xStg;
        ASSERT_EQ(xStg.open(&xAgain, false, 0, bScrambled ? testPassword : nullptr, nullptr), 0);
        _CFolderEntry* pItems = xStg.tree()->getFolder("items", false);
        ASSERT_NE(pItems, nullptr);
        _CFolderEntry xCopy(nullptr, std::string());
        ASSERT_TRUE(loadTable(xCopy, sCommitted));
        xCopy.setStatInfo(pItems->getStatInfo());
        EXPECT_TRUE(tableOf(xCopy) == tableOf(*pItems));
    }
}
