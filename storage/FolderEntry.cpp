// Folder lists, names, ordering, moves, removals, branch counters and the stored table.
#include "storage/FolderEntry.h"

#include "storage/FolderTableView.h"
#include "storage/HashVal.h"
#include "storage/Storage.h"
#include "storage/Stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kestrow_qsf5 {

namespace {

// Folds only A to Z. Bytes of non-ASCII characters pass through unchanged, so the result does not
// depend on the locale, and two such letters differing only in case stay different names.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// From this many files and sub-folders on, names are looked up through an index; below
// it a scan is as quick and takes no memory.
constexpr size_t kNameIndexFrom = 32;

// The key under which the name index files an entry. It must fold exactly as _equalsNoCase
// compares, or an indexed lookup and a scan of the list would give different answers.
std::string foldedName(const std::string& sName)
{
    std::string s(sName);
    for (char& c : s)
        c = lowerAscii(c);
    return s;
}

// The entry a scan of the list for the name finds first, taken from the index's entries
// of the folded name (more than one only where a stored table holds clashing names).
template <typename TList, typename TNames>
auto firstIndexed(const TList& v, const TNames& xNames, const std::string& sName, bool bCaseSensitive) ->
    typename TList::value_type::element_type*
{
    using TEntry = typename TList::value_type::element_type;
    const auto& m = xNames.m;
    // With no repeated key each folded name has at most one entry, so a single lookup settles it;
    // a case-sensitive search then only has to check the exact spelling.
    if (xNames.nRepeated == 0) {
        const auto it = m.find(foldedName(sName));
        if (it == m.end() || (bCaseSensitive && it->second->getName() != sName))
            return nullptr;
        // The cast down holds because the file map and the folder map are filled separately: a
        // search of a folder list is given only the map of folder entries.
        return static_cast<TEntry*>(it->second);
    }
    TEntry* pFound = nullptr;
    int nFound = 0;
    const auto xRange = m.equal_range(foldedName(sName));
    for (auto it = xRange.first; it != xRange.second; ++it) {
        if (bCaseSensitive && it->second->getName() != sName)
            continue;
        if (!pFound)
            pFound = static_cast<TEntry*>(it->second);
        ++nFound;
    }
    // A single match needs no ordering. With two or more, the map does not tell which stands first
    // in the list, so the list itself is scanned below.
    if (nFound < 2)
        return pFound;
    for (const auto& p : v)
        if (bCaseSensitive ? p->getName() == sName : _equalsNoCase(p->getName(), sName))
            return p.get();
    return nullptr;
}

// Title and extension of a leaf name, as the unique-name search uses them.
std::string titleOf(const std::string& sName)
{
    // Cuts at the last dot: "a.b.txt" gives "a.b", and ".txt" gives an empty title, which
    // _getUniqueFileName replaces.
    const size_t nDot = sName.rfind('.');
    return nDot == std::string::npos ? sName : sName.substr(0, nDot);
}

std::string extensionWithDotOf(const std::string& sName)
{
    // A name ending in a dot counts as having no extension, so "a." yields an empty string here
    // while titleOf yields "a".
    const size_t nDot = sName.rfind('.');
    if (nDot == std::string::npos || nDot + 1 == sName.size())
        return std::string();
    return sName.substr(nDot);
}

// Moves element iIndex of the list to nPosition (below 0 or past the end: last).
template <typename TList> int moveInList(TList& v, int iIndex, long nPosition)
{
    const long nCount = long(v.size());
    if (nPosition < 0 || nPosition >= nCount)
        nPosition = nCount - 1;
    // nPosition is the index the element has afterwards, not a gap in the old list. With a, b, c,
    // d, moving index 0 to 2 first leaves b, c, d and then gives b, c, a, d. iIndex must be a
    // valid index.
    auto p = std::move(v[size_t(iIndex)]);
    v.erase(v.begin() + iIndex);
    v.insert(v.begin() + nPosition, std::move(p));
    return int(nPosition);
}

} // namespace

bool _equalsNoCase(std::string_view a, std::string_view b)
{
    // Folding replaces one byte by one byte, so names of different length can never be equal.
    if (a.size() != b.size())
        return false;
    // Names looked up are mostly spelt as stored.
    if (std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

const _CFolderEntry::_CFiles _CFolderEntry::s_vNoFiles;
const _CFolderEntry::_CFolders _CFolderEntry::s_vNoFolders;
const _CStatInfo _CFolderEntry::s_vZeroStat(size_t(_CFolderEntry::kStatCount), 0);

_CFolderEntry::_CFolderEntry(_CFolderEntry* pParent, const std::string& sName) : _CFileEntry(pParent, sName)
{
}

// For entries whose fields are about to be filled from a stored record, as _loadFromView does
// right after construction.
_CFolderEntry::_CFolderEntry(_CFolderEntry* pParent, const std::string& sName, _CToBeRead x)
    : _CFileEntry(pParent, sName, x)
{
}

_CFolderEntry::~_CFolderEntry()
{
    // The branch is flattened into one list first, so deleting a deep branch does not
    // recurse once per level.
    if (!m_pContents)
        return;
    _CFolders vAll;
    for (auto& p : m_pContents->vFolders)
        vAll.push_back(std::move(p));
    m_pContents->vFolders.clear();
    // Goes by index because the loop body appends to vAll: each folder's children are queued
    // behind it until no folder owns any. The destructors that run when vAll goes away then find
    // no sub-folders left to descend into.
    for (size_t i = 0; i < vAll.size(); ++i) {
        if (!vAll[i]->m_pContents)
            continue;
        // The reference stays valid while vAll grows, since it points into the folder's own
        // contents block and not into vAll.
        _CFolders& vSub = vAll[i]->m_pContents->vFolders;
        for (auto& p : vSub)
            vAll.push_back(std::move(p));
        vSub.clear();
    }
}

_CFolderEntry::_CContents& _CFolderEntry::contents()
{
    // The block is made on first write access, so a folder without lists or counters holds only a
    // null pointer. References from here end when _unload or _takeContents replaces the block.
    if (!m_pContents)
        m_pContents = std::make_unique<_CContents>();
    return *m_pContents;
}

void _CFolderEntry::setStatInfo(const _CStatInfo& vStat)
{
    _CStatInfo& v = contents().vStatInfo;
    v = vStat;
    // A shorter list is padded with zeros so that every known counter can be indexed. A longer one
    // keeps its extra counters, which _saveToStream writes back.
    if (v.size() < size_t(kStatCount))
        v.resize(size_t(kStatCount), 0);
}

// Adds the change to this folder and to each ancestor up to the root, so a change in one folder
// reaches the totals of all the folders above it.
void _CFolderEntry::_addStatUp(size_t iIndex, int64_t nDelta)
{
    if (nDelta == 0)
        return;
    for (_CFolderEntry* p = this; p; p = p->m_pParent) {
        if (p->getStatInfo().size() <= iIndex)
            continue;
        _CStatInfo& v = p->contents().vStatInfo;
        // The sum wraps instead of overflowing, so taking the same amount off later restores the
        // old value even when a stored counter was extreme.
        v[iIndex] = _wrapAdd(v[iIndex], nDelta);
    }
}

// A folder's own record lies in its parent's table, so storing a changed table changes the
// parent's table too, and so on up to the root. Hence a dirty folder needs dirty ancestors.
void _CFolderEntry::_setDirtyUp()
{
    for (_CFolderEntry* p = this; p; p = p->m_pParent)
        p->m_bDirty = true;
}

void _CFolderEntry::_setDirtyRecursively(bool bDirty)
{
    // Clearing goes down the dirty folders from here and leaves the ancestors' flags alone.
    if (!bDirty) {
        auto clear = [](_CFolderEntry* p, int) { p->m_bDirty = false; };
        _traverse_dirty(clear);
        return;
    }
    // Marking covers the whole branch and then the ancestors, which keeps the rule that everything
    // above a dirty folder is dirty.
    auto mark = [](_CFolderEntry* p, int) { p->m_bDirty = true; };
    _CPredDummy xDummy;
    _traverse_branch(0, mark, xDummy);
    _setDirtyUp();
}

bool _CFolderEntry::_saveToStream(_CStream& stream, std::vector<size_t>* pvBounds) const
{
    auto fnBound = [&]() {
        if (pvBounds)
            pvBounds->push_back(size_t(stream.getPosition()));
    };
    try {
        // The table is a version byte of 1, the file count and file records, the folder count and
        // folder records, then the counters. A bound is noted after each count and each record:
        // two files and one folder give five bounds. The packer gets these as the places between
        // records.
        stream << int8_t(1) << uint64_t(files().size());
        fnBound();
        for (const auto& p : files()) {
            if (!p->_CFileEntry::_saveToStream(stream))
                return false;
            fnBound();
        }
        stream << uint64_t(folders().size());
        fnBound();
        for (const auto& p : folders()) {
            // The qualified call writes only the sub-folder's record. Its own lists belong to its
            // own table, which is stored separately.
            if (!p->_CFileEntry::_saveToStream(stream))
                return false;
            fnBound();
        }
        stream << getStatInfo();
        return true;
    } catch (...) {
        return false;
    }
}

bool _CFolderEntry::_loadFromStream(_CStream& stream)
{
    try {
        // The rest of the stream in memory, read in one view of its bytes; the stream is then
        // left after the table (a memory stream's bytes are seen where they are, and passed).
        const long long nAt = stream.getPosition();
        auto* pMem = dynamic_cast<_CMemFile*>(&stream);
        // Reading in place needs the stored bytes to cover the stream's whole size and the
        // position to lie inside it; otherwise the rest is copied into vRest.
        const bool bInPlace =
            pMem && nAt >= 0 && pMem->getStoredLength() == pMem->getSize() && nAt <= pMem->getSize();
        std::vector<unsigned char> vRest;
        unsigned char a[65536];
        if (!bInPlace) {
            for (int nRead; (nRead = stream.read(a, int(sizeof(a)))) > 0;)
                vRest.insert(vRest.end(), a, a + nRead);
        }
        const unsigned char* p = bInPlace ? pMem->getData() + nAt : vRest.data();
        const size_t n = bInPlace ? size_t(pMem->getSize() - nAt) : vRest.size();
        // No bytes are no table here (the version byte is missing).
        _CFolderTableView xView;
        if (n == 0 || !xView.read(p, n) || !_loadFromView(xView))
            return false;
        // The copy loop ran to the end of the stream, so the position is set back to just behind
        // the table: a start at 100 and a table of 250 bytes give 350. A stream that reports no
        // position is left at its end.
        if (!bInPlace)
            return nAt < 0 || stream.setPosition(nAt + (long long)xView.bytesRead());
        // In place, nothing was consumed yet, so the table's bytes are read and dropped to advance
        // the stream, at most one array length at a time.
        for (size_t nLeft = xView.bytesRead(); nLeft > 0;) {
            const int nStep = int(std::min(nLeft, sizeof(a)));
            if (stream.read(a, nStep) != nStep)
                return false;
            nLeft -= size_t(nStep);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool _CFolderEntry::_loadFromView(const _CFolderTableView& xView)
{
    try {
        // The entries are built in local lists first, so a failure while making them leaves the
        // folder as it was. Names and hints are copied out of the view, whose bytes may be gone
        // once the caller returns.
        _CFiles vFiles;
        _CFolders vFolders;
        vFiles.reserve(xView.files().size());
        vFolders.reserve(xView.folders().size());
        // The records are read already: the entries take their fields, neither the clock nor
        // the generator asked for them.
        for (const _CRecordView& r : xView.files()) {
            auto pFile = std::make_unique<_CFileEntry>(this, std::string(r.sName), _CEntry::_CToBeRead{});
            pFile->m_sHint.assign(r.sHint.data(), r.sHint.size());
            r.copyRecordTo(*pFile);
            vFiles.push_back(std::move(pFile));
        }
        for (const _CRecordView& r : xView.folders()) {
            auto pFolder = std::make_unique<_CFolderEntry>(this, std::string(r.sName), _CEntry::_CToBeRead{});
            pFolder->m_sHint.assign(r.sHint.data(), r.sHint.size());
            r.copyRecordTo(*pFolder);
            vFolders.push_back(std::move(pFolder));
        }
        _CStatInfo vStat(xView.statCount());
        for (size_t i = 0; i < vStat.size(); ++i)
            vStat[i] = xView.stat(i);
        // The new entries are appended to whatever the lists already hold, whereas the counters
        // are replaced. A folder that must hold just the stored table has to be empty before this.
        _CContents& x = contents();
        for (auto& pFile : vFiles)
            x.vFiles.push_back(std::move(pFile));
        for (auto& pFolder : vFolders)
            x.vFolders.push_back(std::move(pFolder));
        x.pNameIndex.reset(); // built again at the next lookup
        setStatInfo(vStat);
        return true;
    } catch (...) {
        return false;
    }
}

// A table of no bytes is accepted and adds nothing, unlike in _loadFromStream, which refuses it.
// m_bLoaded is not set here.
bool _CFolderEntry::_load(_CStorage* pStorage, const _CHashVal& xKey)
{
    std::vector<unsigned char> vBytes;
    return _readTable(pStorage, xKey, vBytes, [this](const unsigned char* p, size_t n) {
        if (n == 0)
            return true;
        _CFolderTableView xView;
        return xView.read(p, n) && _loadFromView(xView);
    });
}

bool _CFolderEntry::_readTable(_CStorage* pStorage, const _CHashVal& xKey, std::vector<unsigned char>& vBytes,
                               const std::function<bool(const unsigned char*, size_t)>& fnTake) const
{
    // A packed size of 0 means no table is stored. fnTake must therefore accept a null pointer
    // with length 0.
    if (m_nPackSize == 0)
        return fnTake(nullptr, 0);
    if (m_nPackSize < 0)
        return false;
    // A small table comes through the storage's table copy while a walk holds it; a table
    // that does not read from it (another program wrote over the file) is read again from
    // the container.
    bool bFromCopy = false;
    const int nRead = loadStored(pStorage, xKey, &bFromCopy, vBytes, fnTake);
    // A second attempt is made only when the failed bytes came from the copy. fnTake can thus run
    // twice in one call, so a refused first run must leave nothing behind that spoils the second.
    if (nRead >= 0 || !bFromCopy)
        return nRead >= 0;
    pStorage->_dropTableCopy();
    return loadStored(pStorage, xKey, nullptr, vBytes, fnTake) >= 0;
}

// Returns 1 when a table was read and taken, 0 when it was empty and taken, and -1 when reading
// failed or fnTake refused the bytes.
int _CFolderEntry::loadStored(_CStorage* pStorage, const _CHashVal& xKey, bool* pFromCopy,
                              std::vector<unsigned char>& vBytes,
                              const std::function<bool(const unsigned char*, size_t)>& fnTake) const
{
    const long long n = _streamOut(pStorage, vBytes, "\\DIR", xKey, pFromCopy);
    if (n == 0)
        return fnTake(nullptr, 0) ? 0 : -1;
    // The buffer may be longer than the table, so only its first n bytes are handed on; a buffer
    // shorter than n counts as a failed read.
    if (n < 0 || (long long)vBytes.size() < n)
        return -1;
    return fnTake(vBytes.data(), size_t(n)) ? 1 : -1;
}

// Moves the lists, the counters and the name index over in one step; what this folder held before
// is deleted. The entries stay at their addresses, so the index remains right, but their parent
// pointers must be turned to this folder. The other folder counts as not loaded afterwards.
void _CFolderEntry::_takeContents(_CFolderEntry& other)
{
    m_pContents = std::move(other.m_pContents);
    other.m_bLoaded = false;
    if (m_pContents) {
        for (const auto& p : m_pContents->vFiles)
            p->m_pParent = this;
        for (const auto& p : m_pContents->vFolders)
            p->m_pParent = this;
    }
    m_bLoaded = true;
}

// Deletes all entries below this folder, so pointers to them end here and changes not yet stored
// are lost. With m_bLoaded false, a commit will not write the emptied lists over the stored table.
void _CFolderEntry::_unload()
{
    m_bLoaded = false;
    if (!m_pContents)
        return;
    // The counters stay, as they were before the lists went.
    _CStatInfo vStat = std::move(m_pContents->vStatInfo);
    m_pContents.reset();
    // Zero counters are not worth a contents block, so one is made again only when some counter
    // differs from the default.
    if (vStat != s_vZeroStat)
        contents().vStatInfo = std::move(vStat);
}

void _CFolderEntry::_CNameMap::add(std::string sFolded, _CFileEntry* pEntry)
{
    const auto it = m.emplace(std::move(sFolded), pEntry);
    // nRepeated counts the entries beyond the first of each key: three entries under one key add
    // 2. Zero lets firstIndexed take its short path.
    if (m.count(it->first) > 1)
        ++nRepeated;
}

bool _CFolderEntry::_CNameMap::remove(const std::string& sFolded, const _CFileEntry* pEntry)
{
    const auto xRange = m.equal_range(sFolded);
    for (auto it = xRange.first; it != xRange.second; ++it)
        if (it->second == pEntry) {
            m.erase(it);
            // Only an erase that leaves others under the key lowers the count. From three entries
            // and a count of 2, removals give 1, then 0, and the last one changes nothing.
            if (nRepeated > 0 && m.count(sFolded) > 0)
                --nRepeated;
            return true;
        }
    return false;
}

// Builds the index at the first lookup that finds 32 or more files and sub-folders together, such
// as 20 and 12. Once built it is kept up to date and used even if the number falls below that.
// Although const, a lookup can therefore change the contents block.
const _CFolderEntry::_CNameIndex* _CFolderEntry::nameIndex() const
{
    if (!m_pContents)
        return nullptr;
    _CContents& x = *m_pContents;
    if (!x.pNameIndex && x.vFiles.size() + x.vFolders.size() >= kNameIndexFrom) {
        auto p = std::make_unique<_CNameIndex>();
        p->mFiles.m.reserve(x.vFiles.size());
        for (const auto& pFile : x.vFiles)
            p->mFiles.add(foldedName(pFile->m_sName), pFile.get());
        p->mFolders.m.reserve(x.vFolders.size());
        for (const auto& pFolder : x.vFolders)
            p->mFolders.add(foldedName(pFolder->m_sName), pFolder.get());
        x.pNameIndex = std::move(p);
    }
    return x.pNameIndex.get();
}

// Without an index there is nothing to do, as a later build reads the lists. The entry must
// already carry its final name, since that name becomes the key.
void _CFolderEntry::indexName(_CFileEntry* pEntry, bool bFolder)
{
    if (!m_pContents || !m_pContents->pNameIndex)
        return;
    std::unique_ptr<_CNameIndex>& pIndex = m_pContents->pNameIndex;
    try {
        (bFolder ? pIndex->mFolders : pIndex->mFiles).add(foldedName(pEntry->m_sName), pEntry);
    } catch (...) {
        pIndex.reset(); // an index that misses an entry must not answer
    }
}

// Must run while the entry is alive and still has the name it was indexed under; after a rename or
// an erase its key could no longer be found.
void _CFolderEntry::unindexName(const _CFileEntry* pEntry, bool bFolder)
{
    if (!m_pContents || !m_pContents->pNameIndex)
        return;
    std::unique_ptr<_CNameIndex>& pIndex = m_pContents->pNameIndex;
    try {
        (void)(bFolder ? pIndex->mFolders : pIndex->mFiles).remove(foldedName(pEntry->m_sName), pEntry);
    } catch (...) {
        pIndex.reset();
    }
}

// Called once the entry carries its new name, so the old one is passed in to find the key. The
// pointer tells which of the two maps holds the entry.
void _CFolderEntry::_childRenamed(_CFileEntry* pEntry, const std::string& sOldName)
{
    if (!m_pContents || !m_pContents->pNameIndex)
        return;
    std::unique_ptr<_CNameIndex>& pIndex = m_pContents->pNameIndex;
    try {
        const std::string sOld = foldedName(sOldName);
        for (_CNameMap* pMap : {&pIndex->mFiles, &pIndex->mFolders})
            if (pMap->remove(sOld, pEntry)) {
                pMap->add(foldedName(pEntry->m_sName), pEntry);
                return;
            }
    } catch (...) {
        pIndex.reset();
    }
}

// Appends without checking for a clash and without touching counters or dirty flags, which are
// left to the caller. The returned pointer survives growth of the list, because the list holds
// pointers and not the entries themselves.
_CFolderEntry* _CFolderEntry::_newFolder(const std::string& sName)
{
    _CFolders& v = contents().vFolders;
    v.push_back(std::make_unique<_CFolderEntry>(this, sName));
    indexName(v.back().get(), true);
    return v.back().get();
}

_CFileEntry* _CFolderEntry::_newFile(const std::string& sName)
{
    _CFiles& v = contents().vFiles;
    v.push_back(std::make_unique<_CFileEntry>(this, sName));
    indexName(v.back().get(), false);
    return v.back().get();
}

int _CFolderEntry::indexOfFile(const std::string& sName, bool bCaseSensitive) const
{
    const _CFiles& vFiles = files();
    if (const _CNameIndex* pIndex = nameIndex()) {
        const _CFileEntry* p = firstIndexed(vFiles, pIndex->mFiles, sName, bCaseSensitive);
        // The index yields the entry but not its place, so the place is found by comparing
        // pointers, which is cheaper than comparing names.
        return p ? indexOf(p) : -1;
    }
    for (size_t i = 0; i < vFiles.size(); ++i) {
        const std::string& s = vFiles[i]->m_sName;
        if (bCaseSensitive ? s == sName : _equalsNoCase(s, sName))
            return int(i);
    }
    return -1;
}

int _CFolderEntry::indexOfFolder(const std::string& sName, bool bCaseSensitive) const
{
    const _CFolders& vFolders = folders();
    if (const _CNameIndex* pIndex = nameIndex()) {
        const _CFolderEntry* p = firstIndexed(vFolders, pIndex->mFolders, sName, bCaseSensitive);
        return p ? indexOf(p) : -1;
    }
    for (size_t i = 0; i < vFolders.size(); ++i) {
        const std::string& s = vFolders[i]->m_sName;
        if (bCaseSensitive ? s == sName : _equalsNoCase(s, sName))
            return int(i);
    }
    return -1;
}

_CFileEntry* _CFolderEntry::findFile(const std::string& sName) const
{
    // Takes the entry straight from the index and so avoids the search for its position that
    // indexOfFile would add.
    if (const _CNameIndex* pIndex = nameIndex())
        return firstIndexed(files(), pIndex->mFiles, sName, false);
    const int i = indexOfFile(sName, false);
    return i < 0 ? nullptr : files()[size_t(i)].get();
}

_CFolderEntry* _CFolderEntry::findFolder(const std::string& sName) const
{
    if (const _CNameIndex* pIndex = nameIndex())
        return firstIndexed(folders(), pIndex->mFolders, sName, false);
    const int i = indexOfFolder(sName, false);
    return i < 0 ? nullptr : folders()[size_t(i)].get();
}

bool _CFolderEntry::hasName(const std::string& sName) const
{
    return findFile(sName) || findFolder(sName);
}

int _CFolderEntry::indexOf(const _CFileEntry* pFile) const
{
    const _CFiles& v = files();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == pFile)
            return int(i);
    return -1;
}

int _CFolderEntry::indexOf(const _CFolderEntry* pFolder) const
{
    const _CFolders& v = folders();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == pFolder)
            return int(i);
    return -1;
}

int _CFolderEntry::setFilePos(const std::string& sName, long nPosition)
{
    // Returns -1 for an unknown name. A file already at the wanted place is left alone, so the
    // folder is not marked dirty for nothing.
    const int i = indexOfFile(sName, false);
    if (i < 0 || nPosition == i)
        return i;
    const int n = moveInList(contents().vFiles, i, nPosition);
    _setDirtyUp();
    return n;
}

int _CFolderEntry::setFolderPos(const std::string& sName, long nPosition)
{
    const int i = indexOfFolder(sName, false);
    if (i < 0 || nPosition == i)
        return i;
    const int n = moveInList(contents().vFolders, i, nPosition);
    _setDirtyUp();
    return n;
}

// A free name comes back unchanged. If "a.txt" is taken, "a_0.txt" is tried, then "a_1.txt"; a
// taken ".txt" leads to "file_0.txt". An empty result means no free name was found, and callers
// must test for it.
std::string _CFolderEntry::_getUniqueFileName(const std::string& sName) const
{
    if (!hasName(sName))
        return sName;
    std::string sTitle = titleOf(sName);
    if (sTitle.empty())
        sTitle = "file";
    const std::string sExt = extensionWithDotOf(sName);
    for (long long i = 0; i < INT_MAX; ++i) {
        std::string s = sTitle + "_" + std::to_string(i) + sExt;
        if (!hasName(s))
            return s;
    }
    return std::string(); // "Insufficient resources in QSF!"
}

// Gives the lowest free decimal number as a name: with "0" and "1" taken, "2".
std::string _CFolderEntry::_getUniqueFolderID() const
{
    // Files are checked too: a folder never holds a file and a folder of one name.
    for (long long i = 0; i < INT_MAX; ++i) {
        std::string s = std::to_string(i);
        if (!hasName(s))
            return s;
    }
    return std::string(); // "Insufficient resources in QSF!"
}

bool _CFolderEntry::isSelfOrAncestorOf(const _CFolderEntry* pFolder) const
{
    for (const _CFolderEntry* p = pFolder; p; p = p->m_pParent)
        if (p == this)
            return true;
    return false;
}

_CFileEntry* _CFolderEntry::_moveFile(const std::string& sName, _CFolderEntry* pDest, long nPosition)
{
    const int i = indexOfFile(sName, false);
    if (i < 0)
        return nullptr;
    _CFiles& vFiles = contents().vFiles;
    _CFileEntry* pFile = vFiles[size_t(i)].get();
    if (!pDest)
        return pFile;
    if (pDest == this) {
        setFilePos(sName, nPosition);
        return pFile;
    }
    // The new name is settled before anything is moved, so a failure here leaves both folders
    // untouched.
    const std::string sNewName = pDest->_getUniqueFileName(pFile->m_sName);
    if (sNewName.empty())
        return nullptr;
    pDest->contents().vFiles.push_back(std::move(vFiles[size_t(i)]));
    // Only the emptied slot is erased. The file now belongs to the destination list and pFile
    // still points to it. The index entry goes next, before the name changes.
    vFiles.erase(vFiles.begin() + i);
    unindexName(pFile, false);
    pFile->m_sName = sNewName;
    pFile->m_pParent = pDest;
    pDest->indexName(pFile, false);
    // Positioning looks the file up by name, which works because the new name is unique in the
    // destination and has just been indexed.
    pDest->setFilePos(sNewName, nPosition);

    // The amounts come off the old chain of folders and go onto the new one. An ancestor of both
    // gets both and ends unchanged: for a file of 100 bytes, -100 and +100.
    _addStatUp(statCountOfFiles, -1);
    _addStatUp(statSizeOfFiles, _wrapSub(0, pFile->m_nFileSize));
    _addStatUp(statSizeOfFilesPacked, _wrapSub(0, pFile->m_nPackSize));
    pDest->_addStatUp(statCountOfFiles, 1);
    pDest->_addStatUp(statSizeOfFiles, pFile->m_nFileSize);
    pDest->_addStatUp(statSizeOfFilesPacked, pFile->m_nPackSize);
    _setDirtyUp();
    pDest->_setDirtyUp();
    return pFile;
}

_CFolderEntry* _CFolderEntry::_moveFolder(const std::string& sName, _CFolderEntry* pDest, long nPosition)
{
    const int i = indexOfFolder(sName, false);
    if (i < 0)
        return nullptr;
    _CFolders& vFolders = contents().vFolders;
    _CFolderEntry* pFolder = vFolders[size_t(i)].get();
    if (!pDest)
        return pFolder;
    if (pDest == this) {
        setFolderPos(sName, nPosition);
        return pFolder;
    }
    // The tree must stay a tree: never into itself or below itself.
    if (pFolder->isSelfOrAncestorOf(pDest))
        return nullptr;
    // The folder keeps its name if it is free in the destination. On a clash it gets a plain
    // number and not a suffixed form of its name, unlike a moved file.
    std::string sNewName = pFolder->m_sName;
    if (pDest->hasName(sNewName)) {
        sNewName = pDest->_getUniqueFolderID();
        if (sNewName.empty())
            return nullptr;
    }
    int64_t nTables = 0, nTablesPacked = 0;
    pFolder->_branchTableSizes(nTables, nTablesPacked);
    const _CStatInfo vStat = pFolder->getStatInfo();
    auto stat = [&vStat](size_t i) { return i < vStat.size() ? vStat[i] : 0; };

    pDest->contents().vFolders.push_back(std::move(vFolders[size_t(i)]));
    vFolders.erase(vFolders.begin() + i);
    unindexName(pFolder, true);
    pFolder->m_sName = sNewName;
    pFolder->m_pParent = pDest;
    pDest->indexName(pFolder, true);
    pDest->setFolderPos(sNewName, nPosition);

    // The order must match the stat indices, as the loop uses k for both. One is added for the
    // folder itself, whose own counter covers only those below it: with 3 sub-folders, 4 move.
    const int64_t aDelta[kStatCount] = {stat(statCountOfFiles),
                                        _wrapAdd(stat(statCountOfFolders), 1),
                                        stat(statSizeOfFiles),
                                        stat(statSizeOfFilesPacked),
                                        nTables,
                                        nTablesPacked};
    for (size_t k = 0; k < size_t(kStatCount); ++k) {
        _addStatUp(k, _wrapSub(0, aDelta[k]));
        pDest->_addStatUp(k, aDelta[k]);
    }
    _setDirtyUp();
    pDest->_setDirtyUp();
    return pFolder;
}

bool _CFolderEntry::_removeFile(_CFileEntry* pFile)
{
    const int i = indexOf(pFile);
    if (i < 0)
        return false;
    // The sizes are read and the index entry removed before the erase, which deletes the file. The
    // caller's pointer is invalid after a true return.
    const int64_t nSize = pFile->m_nFileSize, nPacked = pFile->m_nPackSize;
    unindexName(pFile, false);
    _CFiles& vFiles = contents().vFiles;
    vFiles.erase(vFiles.begin() + i);
    _addStatUp(statCountOfFiles, -1);
    _addStatUp(statSizeOfFiles, _wrapSub(0, nSize));
    _addStatUp(statSizeOfFilesPacked, _wrapSub(0, nPacked));
    _setDirtyUp();
    return true;
}

bool _CFolderEntry::_removeFolder(_CFolderEntry* pFolder)
{
    const int i = indexOf(pFolder);
    if (i < 0)
        return false;
    // All amounts are gathered while the branch still exists, because the erase below deletes the
    // folder with everything under it.
    int64_t nTables = 0, nTablesPacked = 0;
    pFolder->_branchTableSizes(nTables, nTablesPacked);
    const _CStatInfo vStat = pFolder->getStatInfo();
    auto stat = [&vStat](size_t k) { return k < vStat.size() ? vStat[k] : 0; };
    const int64_t aDelta[kStatCount] = {stat(statCountOfFiles),
                                        _wrapAdd(stat(statCountOfFolders), 1),
                                        stat(statSizeOfFiles),
                                        stat(statSizeOfFilesPacked),
                                        nTables,
                                        nTablesPacked};
    unindexName(pFolder, true);
    _CFolders& vFolders = contents().vFolders;
    vFolders.erase(vFolders.begin() + i);
    for (size_t k = 0; k < size_t(kStatCount); ++k)
        _addStatUp(k, _wrapSub(0, aDelta[k]));
    _setDirtyUp();
    return true;
}

// Adds to the values passed in without clearing them, so callers start from 0. The cast is needed
// because the traversal is not const; the visitor only reads.
void _CFolderEntry::_branchTableSizes(int64_t& nSize, int64_t& nPacked) const
{
    auto add = [&nSize, &nPacked](_CFolderEntry* p, int) {
        nSize = _wrapAdd(nSize, p->m_nFileSize);
        nPacked = _wrapAdd(nPacked, p->m_nPackSize);
    };
    _CPredDummy xDummy;
    const_cast<_CFolderEntry*>(this)->_traverse_branch(0, add, xDummy);
}

void _CFolderEntry::_CPredStatInfo::operator()(_CFolderEntry* pFolder, int)
{
    // Gathers the extents of the folder's files and then of its own table, so a walk over a branch
    // collects the space it occupies. Extents are appended as they are, neither sorted nor merged.
    for (const auto& p : pFolder->files())
        vExtents.insert(vExtents.end(), p->m_vExtents.begin(), p->m_vExtents.end());
    vExtents.insert(vExtents.end(), pFolder->m_vExtents.begin(), pFolder->m_vExtents.end());
}

// Stores the folder's table and passes the change in its size on to the counters above. Since the
// parent's table holds this folder's record and its counters, sub-folders must be visited before
// their parents, or the parent would be stored with old values.
void _CFolderEntry::_CPredCommitFolder::operator()(_CFolderEntry* pFolder, int)
{
    // A folder whose table was never read has nothing new to store: writing it now would
    // replace its stored table by an empty one.
    if (!pFolder->m_bDirty || !pFolder->m_bLoaded)
        return;
    // At most the tables' level (the tree's default when lower); the table's pack options
    // record the level it was stored with.
    _CQsfPackOpt2 xTableOpt = xOpt;
    xTableOpt.xOpt.nCompressLevel =
        std::min<uint8_t>(xOpt.xOpt.nCompressLevel, uint8_t(_CTablePacker::kTableLevel));
    const bool bDeflate = xTableOpt.xOpt.nCompressMethod == _CQsfPackOpt::methodDeflate;
    _CMemFile xMem;
    std::vector<size_t> vBounds;
    // The bounds are collected only for deflate, as only the table packer uses them. Writing
    // leaves the stream at its end, so it is rewound for _streamIn to read from the start.
    if (!pFolder->_saveToStream(xMem, bDeflate ? &vBounds : nullptr) || !xMem.setPosition(0))
        throw _CExceptionCommitFolder(pFolder->m_sName);
    const long long nLength = xMem.getSize();
    // Taken before the table is stored, because storing replaces both sizes.
    const int64_t nOldSize = pFolder->m_nFileSize, nOldPacked = pFolder->m_nPackSize;
    // The root's table lives in one extent; every other table in a chain.
    const bool bSingle = pFolder->m_pParent == nullptr;
    // A large table (a folder of many items) is deflated in pieces, of which a change of a
    // few records deflates only those that hold them.
    long long n = -1;
    std::string sPacked;
    uint32_t nAdler = 0;
    // A table that is too short, uses another method or is refused by the packer goes through the
    // ordinary _streamIn instead.
    if (bDeflate && nLength >= static_cast<long long>(_CTablePacker::kPiecesFrom) &&
        pStorage->tablePacker().pack(xMem.getData(), size_t(nLength), vBounds, xTableOpt.xOpt.nCompressLevel,
                                     sPacked, nAdler))
        n = pFolder->_streamInPacked(pStorage, sPacked, nAdler, nLength, bSingle, "\\DIR", xTableOpt);
    else
        n = pFolder->_streamIn(pStorage, &xMem, nLength, bSingle, "\\DIR", xTableOpt);
    // Both ways report the unpacked length, so any other value means that the table was not stored
    // whole.
    if (n != nLength)
        throw _CExceptionCommitFolder(pFolder->m_sName);
    // Only the difference is passed on: a table growing from 500 to 620 bytes adds 120 to the
    // counters up to the root and to the running total of the commit.
    const int64_t dSize = _wrapSub(pFolder->m_nFileSize, nOldSize);
    const int64_t dPacked = _wrapSub(pFolder->m_nPackSize, nOldPacked);
    nDeltaSize = _wrapAdd(nDeltaSize, dSize);
    nDeltaPacked = _wrapAdd(nDeltaPacked, dPacked);
    pFolder->_addStatUp(statSizeOfFolders, dSize);
    pFolder->_addStatUp(statSizeOfFoldersPacked, dPacked);
}

} // namespace kestrow_qsf5
