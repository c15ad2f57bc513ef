// Reading a folder table's records in place. The checks are the stream readers' (storage/
// Serial.cpp, storage/Entry.cpp, storage/FileEntry.cpp, storage/FolderEntry.cpp): every
// version byte 1, and every count and length within the bytes left.
#include "storage/FolderTableView.h"

#include "storage/FolderEntry.h"

#include <cstring>

namespace kestrow_qsf5 {

namespace {

// The entry record's fields from its version byte to its pack options: 1 + 6 x 8 + 3 x 4 + 5.
constexpr size_t kFixedPart = 66;

// A little-endian value at p, as getLE reads it, in one load where the machine is so too.
template <typename T> T leOf(const unsigned char* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    T n;
    std::memcpy(&n, p, sizeof(T));
    return n;
#else
    return T(getLE(p, int(sizeof(T))));
#endif
}

uint64_t le64(const unsigned char* p)
{
    return leOf<uint64_t>(p);
}

uint32_t le32(const unsigned char* p)
{
    return leOf<uint32_t>(p);
}

// Walks the bytes of a table front to back; a read past the end fails it for good.
class _CReader
{
public:
    _CReader(const unsigned char* p, size_t n) : m_p(p), m_pEnd(p + n) {}

    bool ok() const { return m_p != nullptr; }
    size_t left() const { return m_p ? size_t(m_pEnd - m_p) : 0; }

    // The next n bytes, or null (and failed) when fewer are left.
    const unsigned char* take(size_t n)
    {
        if (!m_p || n > size_t(m_pEnd - m_p)) {
            m_p = nullptr;
            return nullptr;
        }
        const unsigned char* p = m_p;
        m_p += n;
        return p;
    }
    bool version()
    {
        const unsigned char* p = take(1);
        return p && *p == 1;
    }
    uint64_t count()
    {
        const unsigned char* p = take(8);
        return p ? le64(p) : 0;
    }
    // The bytes taken so far from p.
    size_t taken(const unsigned char* p) const { return m_p ? size_t(m_p - p) : 0; }
    // A count of items of nItem bytes each and the place of the first; null for a count
    // past the bytes left.
    const unsigned char* items(size_t nItem, size_t& nCount)
    {
        const uint64_t n = count();
        // The count is checked before it is multiplied: no count above the bytes left fits.
        if (n > left()) {
            m_p = nullptr;
            return nullptr;
        }
        nCount = size_t(n);
        return take(nCount * nItem);
    }
    std::string_view text()
    {
        size_t n = 0;
        const unsigned char* p = items(1, n);
        return p ? std::string_view(reinterpret_cast<const char*>(p), n) : std::string_view();
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_pEnd;
};

bool readRecord(_CReader& r, _CRecordView& x)
{
    if (!r.version())
        return false;
    x.sName = r.text();
    x.sHint = r.text();
    // The entry record and, inside it, the pack options record.
    x.pFixed = r.take(kFixedPart);
    if (!x.pFixed || x.pFixed[0] != 1 || x.pFixed[61] != 1)
        return false;
    x.pExtents = r.items(12, x.nExtents);
    x.pAppData = r.items(8, x.nAppData);
    x.pReserved = r.items(1, x.nReserved);
    return r.ok();
}

bool readRecords(_CReader& r, std::vector<_CRecordView>& v)
{
    v.clear();
    const uint64_t n = r.count();
    // A record takes 1 + 8 + 8 + 66 + 3 x 8 bytes at least.
    constexpr size_t kLeastRecord = 107;
    if (!r.ok() || n > r.left() / kLeastRecord)
        return false;
    v.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) {
        v.emplace_back();
        if (!readRecord(r, v.back()))
            return false;
    }
    return true;
}

int64_t wideAt(const unsigned char* pFixed, int i)
{
    return int64_t(le64(pFixed + 1 + 8 * i));
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

uint32_t foldedHash(std::string_view s)
{
    uint32_t h = 2166136261u;
    for (const char c : s)
        h = (h ^ uint8_t(lowerAscii(c))) * 16777619u;
    return h;
}

// From this many records on, names are found through a hash; below it a scan is as quick.
constexpr size_t kHashedFrom = 32;

} // namespace

int64_t _CRecordView::attr() const
{
    return wideAt(pFixed, 2);
}

int64_t _CRecordView::appAttr() const
{
    return wideAt(pFixed, 3);
}

int64_t _CRecordView::modifyTime() const
{
    return wideAt(pFixed, 1);
}

int64_t _CRecordView::fileSize() const
{
    return wideAt(pFixed, 4);
}

int64_t _CRecordView::packSize() const
{
    return wideAt(pFixed, 5);
}

_CExtent _CRecordView::extent(size_t i) const
{
    const unsigned char* p = pExtents + 12 * i;
    return _CExtent(static_cast<long long>(le64(p)), static_cast<int32_t>(le32(p + 8)));
}

void _CRecordView::copyRecordTo(_CEntry& x) const
{
    x.m_nCreateTime = wideAt(pFixed, 0);
    x.m_nModifyTime = modifyTime();
    x.m_nAttr = attr();
    x.m_nAppAttr = appAttr();
    x.m_nFileSize = fileSize();
    x.m_nPackSize = packSize();
    x.m_nChecksum = le32(pFixed + 49);
    x.m_nAuthDigest = le32(pFixed + 53);
    x.m_nSalt = le32(pFixed + 57);
    x.m_xPackOpt.nCompressMethod = pFixed[62];
    x.m_xPackOpt.nCompressLevel = pFixed[63];
    x.m_xPackOpt.nEncryptAlgorithm = int8_t(pFixed[64]);
    x.m_xPackOpt.nEncryptMode = pFixed[65];
    x.m_vExtents.clear();
    for (size_t i = 0; i < nExtents; ++i)
        x.m_vExtents.push_back(extent(i));
    x.m_vAppData.clear();
    for (size_t i = 0; i < nAppData; ++i)
        x.m_vAppData.push_back(int64_t(le64(pAppData + 8 * i)));
    x.m_vReserved.assign(pReserved, pReserved + nReserved);
}

bool _CFolderTableView::read(const unsigned char* p, size_t nSize)
{
    m_vFiles.clear();
    m_vFolders.clear();
    m_pStats = nullptr;
    m_nStats = 0;
    m_nBytesRead = 0;
    m_xFileNames.bBuilt = m_xFolderNames.bBuilt = false;
    if (nSize == 0)
        return true;
    _CReader r(p, nSize);
    const bool bOk = r.version() && readRecords(r, m_vFiles) && readRecords(r, m_vFolders) &&
                     ((m_pStats = r.items(8, m_nStats)), r.ok());
    if (!bOk) {
        m_vFiles.clear();
        m_vFolders.clear();
        m_pStats = nullptr;
        m_nStats = 0;
        return false;
    }
    m_nBytesRead = r.taken(p);
    return true;
}

int64_t _CFolderTableView::stat(size_t i) const
{
    return int64_t(le64(m_pStats + 8 * i));
}

const _CRecordView* _CFolderTableView::findFile(std::string_view sName) const
{
    return find(m_vFiles, m_xFileNames, sName);
}

const _CRecordView* _CFolderTableView::findFolder(std::string_view sName) const
{
    return find(m_vFolders, m_xFolderNames, sName);
}

const _CRecordView* _CFolderTableView::find(const std::vector<_CRecordView>& v, _CNames& xNames,
                                            std::string_view sName) const
{
    if (v.size() < kHashedFrom) {
        for (const _CRecordView& x : v)
            if (_equalsNoCase(x.sName, sName))
                return &x;
        return nullptr;
    }
    size_t nSlots = 64;
    while (nSlots < 2 * v.size())
        nSlots *= 2;
    const size_t nMask = nSlots - 1;
    if (!xNames.bBuilt) {
        xNames.vSlots.assign(nSlots, 0);
        for (size_t i = 0; i < v.size(); ++i) {
            // The first record of a folded name keeps its slot: a later one of the same name
            // (a damaged table's) is never found, as in a scan.
            for (size_t k = foldedHash(v[i].sName) & nMask;; k = (k + 1) & nMask) {
                const uint32_t n = xNames.vSlots[k];
                if (n == 0) {
                    xNames.vSlots[k] = uint32_t(i + 1);
                    break;
                }
                if (_equalsNoCase(v[n - 1].sName, v[i].sName))
                    break;
            }
        }
        xNames.bBuilt = true;
    }
    for (size_t k = foldedHash(sName) & nMask;; k = (k + 1) & nMask) {
        const uint32_t n = xNames.vSlots[k];
        if (n == 0)
            return nullptr;
        if (_equalsNoCase(v[n - 1].sName, sName))
            return &v[n - 1];
    }
}

} // namespace kestrow_qsf5
