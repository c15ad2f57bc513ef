// Folder tree: open stages, paths, lookups and changes with their counters, contents in
// and out, and the commit of changed folder tables and the descriptor.
#include "storage/FolderTree.h"

#include "storage/PathBase.h"
#include "storage/QsfCipher.h"
#include "storage/Recycle.h"
#include "storage/Storage.h"
#include "storage/TextSplitter.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace kestrow_qsf5 {

namespace {

// Holds the storage's table copy for its lifetime (none without a storage).
class _CTableCopyHold
{
public:
    explicit _CTableCopyHold(_CStorage* pStorage) : m_pStorage(pStorage)
    {
        if (m_pStorage)
            m_pStorage->_holdTableCopy(true);
    }
    ~_CTableCopyHold()
    {
        if (m_pStorage)
            m_pStorage->_holdTableCopy(false);
    }
    _CTableCopyHold(const _CTableCopyHold&) = delete;
    _CTableCopyHold& operator=(const _CTableCopyHold&) = delete;

private:
    _CStorage* m_pStorage;
};

bool isBlankChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// True for a path that normalisation returns unchanged: '/'-separated, no backslash, no
// leading or trailing '/', and no blank, "." or ".." component. Checked in one pass, so
// that the usual clean path is not split and joined again.
bool isNormalPath(std::string_view sPath)
{
    size_t iStart = 0;
    for (;;) {
        const size_t iEnd = std::min(sPath.find('/', iStart), sPath.size());
        const size_t nLen = iEnd - iStart;
        bool bBlank = true;
        for (size_t i = iStart; i < iEnd; ++i) {
            if (sPath[i] == '\\')
                return false;
            if (!isBlankChar(sPath[i]))
                bBlank = false;
        }
        if (bBlank || (nLen == 1 && sPath[iStart] == '.') ||
            (nLen == 2 && sPath[iStart] == '.' && sPath[iStart + 1] == '.'))
            return false;
        if (iEnd == sPath.size())
            return true;
        iStart = iEnd + 1;
    }
}

// What _normalizePath gives, into sOut. Separators around a clean path are all that most
// callers add ("/a/b/"): such a path is copied as it is, not split and joined again.
void normalizeInto(std::string_view sPath, std::string& sOut)
{
    sOut.clear();
    const size_t iFirst = sPath.find_first_not_of('/');
    if (iFirst == std::string_view::npos)
        return;
    const std::string_view sInner = sPath.substr(iFirst, sPath.find_last_not_of('/') + 1 - iFirst);
    if (isNormalPath(sInner)) {
        sOut.assign(sInner.data(), sInner.size());
        return;
    }
    _CTextSplitter xSplit(_CPathBase::__replace(std::string(sPath), '\\', '/'), '/');
    xSplit.pack();
    std::vector<std::string> vKept;
    for (const std::string& s : xSplit.parts()) {
        if (s == ".")
            continue;
        if (s == "..") {
            if (!vKept.empty())
                vKept.pop_back();
            continue;
        }
        vKept.push_back(s);
    }
    for (size_t i = 0; i < vKept.size(); ++i) {
        if (i)
            sOut += '/';
        sOut += vKept[i];
    }
}

// A name for a new entry: valid, and not "." or "..", which paths can never reach.
bool isNewNameUsable(const std::string& sName)
{
    return _CEntry::_checkFileNameValidity(sName) && sName != "." && sName != "..";
}

} // namespace

_CFolderTree::_CFolderTree() : m_xRoot(nullptr, std::string()), m_xKey(32, 0) {}

_CFolderTree::~_CFolderTree()
{
    setStorage(nullptr);
}

void _CFolderTree::setStorage(_CStorage* pStorage)
{
    if (m_pStorage) {
        m_pStorage->setLiveExtentSource(nullptr);
        m_pStorage->setDamageListener(nullptr);
    }
    m_pStorage = pStorage;
    if (m_pStorage) {
        m_pStorage->setLiveExtentSource(this);
        m_pStorage->setDamageListener([this](int nKinds) { tellContainerDamage(nKinds); });
    }
}

void _CFolderTree::forEachKnownExtent(const std::function<void(const _CExtent&)>& fn) const
{
    for (const _CExtent& x : m_xRoot.m_vExtents)
        fn(x);
    if (!m_xRoot.isLoaded())
        return;
    std::vector<const _CFolderEntry*> vStack{&m_xRoot};
    while (!vStack.empty()) {
        const _CFolderEntry* pFolder = vStack.back();
        vStack.pop_back();
        for (const auto& p : pFolder->files())
            for (const _CExtent& x : p->m_vExtents)
                fn(x);
        for (const auto& p : pFolder->folders()) {
            for (const _CExtent& x : p->m_vExtents)
                fn(x);
            if (p->isLoaded())
                vStack.push_back(p.get());
        }
    }
}

long long _CFolderTree::proofCost() const
{
    const _CStatInfo& vStat = m_xRoot.getStatInfo();
    const size_t i = _CFolderEntry::statSizeOfFoldersPacked;
    const long long nStored = vStat.size() > i ? static_cast<long long>(vStat[i]) : 0;
    return nStored > m_nLoadedTableBytes ? nStored - m_nLoadedTableBytes : 0;
}

void _CFolderTree::proveFreeSpace()
{
    (void)_proveFreeSpaceStep(-1);
}

_CQsfPackOpt2 _CFolderTree::packOpt2() const
{
    return _CQsfPackOpt2{m_xDescriptor.m_xPackOpt, m_xKey, m_xDescriptor.m_nAuthDigest};
}

bool _CFolderTree::isReadOnly() const
{
    return m_pStorage && m_pStorage->isReadOnly();
}

int _CFolderTree::_openStage1(_CStorage* pStorage)
{
    if (!pStorage || m_pStorage)
        return -1;
    _CFtDescriptor xDesc;
    if (!_loadDescriptor(pStorage, xDesc))
        return -31;
    // Every commit stores the descriptor, so a container that holds data but no descriptor
    // (its app-data length damaged, say) is not new: taken as an empty tree, its next
    // commit would drop every entry it holds.
    if (!_hasAppData(pStorage) && _holdsData(pStorage))
        return -31;
    m_xDescriptor = xDesc;
    return 0;
}

bool _CFolderTree::_hasAppData(_CStorage* pStorage)
{
    std::vector<uint8_t> vData;
    return pStorage && pStorage->getHeader().getAppData(vData) != 0;
}

bool _CFolderTree::_holdsData(_CStorage* pStorage)
{
    if (!pStorage)
        return false;
    const _CStgDescriptor& h = pStorage->getHeader();
    return h.getParam(_CStgDescriptor::paramDataEnd) != h.getParam(_CStgDescriptor::paramDataStart) ||
           h.getParam(_CStgDescriptor::paramExtentCount) != 0 || h.m_xRecycleExtent.m_nLength > 0;
}

int _CFolderTree::_openStage2(_TPasswordCallback pCallback, void* pUserData)
{
    if (m_xDescriptor.m_nAuthDigest == 0)
        return 0;
    if (m_xDescriptor.m_xPackOpt.nEncryptAlgorithm != _CQsfPackOpt::algorithmAuth)
        return -23;
    if (!pCallback)
        return -22;
    const char* pszPassword = pCallback(pUserData);
    if (!pszPassword)
        return -21;
    return _CQsfCipher::_calcAuthPasswdDigest(pszPassword) == m_xDescriptor.m_nAuthDigest ? 0 : -20;
}

int _CFolderTree::_openStage3(_CStorage* pStorage)
{
    forgetHeldFolders();
    m_xRoot.assignRecord(m_xDescriptor.m_xRoot);
    m_xRoot.setStatInfo(m_xDescriptor.m_vStatInfo);
    if (pStorage)
        pStorage->checkRecordExtents(m_xRoot.m_vExtents);
    if (m_xRoot.m_vExtents.empty()) {
        m_xRoot.setLoaded(true);
        return 0;
    }
    if (!pStorage)
        return -32;
    if (!m_xRoot.isLoaded()) {
        if (!_loadFolder(pStorage, &m_xRoot))
            return -32;
        // A table holds its counters as they were before its own last store; the
        // descriptor's copy of the root's counters was taken after it, so it wins.
        m_xRoot.setStatInfo(m_xDescriptor.m_vStatInfo);
    }
    m_xRoot.setLoaded(true);
    m_bDescriptorDirty = false;
    return 0;
}

void _CFolderTree::close()
{
    forgetHeldFolders();
    m_vProveStack.clear();
    m_vProveLeft.clear();
    m_bDescriptorDirty = false;
    setStorage(nullptr);
    m_xDescriptor = _CFtDescriptor();
    m_xKey.clear();
}

bool _CFolderTree::_loadDescriptor(_CStorage* pStorage, _CFtDescriptor& xDesc)
{
    if (!pStorage)
        return false;
    std::vector<uint8_t> vData;
    const int n = pStorage->getHeader().getAppData(vData);
    if (n == 0)
        return true;
    if (n < 0)
        return false;
    _CMemFile xView(vData.data(), (long long)vData.size());
    return xDesc.loadFromStream(xView);
}

bool _CFolderTree::_commitDescriptor(_CStorage* pStorage, const _CFtDescriptor& xDesc)
{
    if (!pStorage)
        return false;
    _CMemFile xMem;
    if (!xDesc.saveToStream(xMem))
        return false;
    if (pStorage->isReadOnly())
        return false;
    std::vector<uint8_t> vData(xMem.getData(), xMem.getData() + xMem.getStoredLength());
    const int n = pStorage->getHeader().setAppData(vData, &pStorage->deflaters());
    if (n >= 0)
        pStorage->setChanged(true);
    return n > 0;
}

std::string _CFolderTree::_normalizePath(const std::string& sPath)
{
    std::string sOut;
    normalizeInto(sPath, sOut);
    return sOut;
}

void _CFolderTree::_splitPath(const std::string& sPath, std::string& sDir, std::string& sLeaf)
{
    const std::string s = _CPathBase::__replace(sPath, '\\', '/');
    const size_t n = s.rfind('/');
    if (n == std::string::npos) {
        sDir.clear();
        sLeaf = s;
    } else {
        sDir = s.substr(0, n);
        sLeaf = s.substr(n + 1);
    }
}

_CFolderEntry* _CFolderTree::getFolder(std::string_view sPath, bool bCreate)
{
    if (!m_pStorage)
        return nullptr;
    // A walk over a branch asks for a folder below, beside or above the one it asked for
    // last: the walk goes on from that one or from its nearest ancestor on the new path
    // rather than from the root, and only the part of the path below it is checked and
    // split. A folder above the last one (an item's parent, the folder of an item's files)
    // leaves the last one as it is, so that a walk down a deep branch goes on from where it
    // was.
    _CFolderEntry* pCur = &m_xRoot;
    size_t iStart = 0;
    _CFolderEntry* pFrom = nullptr;
    size_t nFrom = 0, iRest = 0, nRest = 0;
    bool bAbove = false;
    const bool bContinues = continuesLastFolder(sPath, pFrom, nFrom, iRest, nRest, bAbove);
    if (bContinues && nRest == 0)
        return pFrom;
    std::string sNorm;
    sNorm.swap(m_sSpareWalkPath);
    if (bContinues) {
        pCur = pFrom;
        sNorm.assign(m_sLastFolderPath, 0, nFrom).append(1, '/').append(sPath.data() + iRest, nRest);
        iStart = nFrom + 1;
    } else {
        normalizeInto(sPath, sNorm);
    }
    _CFolderEntry* pParent = nullptr;
    while (iStart < sNorm.size()) {
        const size_t iEnd = std::min(sNorm.find('/', iStart), sNorm.size());
        const std::string sName = sNorm.substr(iStart, iEnd - iStart);
        iStart = iEnd + 1;
        pParent = pCur;
        _CFolderEntry* pNext = pCur->findFolder(sName);
        if (pNext) {
            if (!_loadFolder(m_pStorage, pNext))
                return nullptr;
        } else {
            if (!bCreate || !_CEntry::_checkFileNameValidity(sName) || pCur->findFile(sName))
                return nullptr;
            pNext = pCur->_newFolder(sName);
            pNext->setLoaded(true);
            pCur->_addStatUp(_CFolderEntry::statCountOfFolders, 1);
            pCur->_setDirtyUp();
        }
        pCur = pNext;
    }
    if (!sNorm.empty() && !bAbove) {
        m_pLastFolder = pCur;
        m_pLastParent = pParent;
        m_sLastFolderPath.swap(sNorm);
    }
    m_sSpareWalkPath.swap(sNorm);
    return pCur;
}

bool _CFolderTree::continuesLastFolder(std::string_view sPath, _CFolderEntry*& pFrom, size_t& nFrom,
                                       size_t& iRest, size_t& nRest, bool& bAbove) const
{
    bAbove = false;
    if (!m_pLastFolder)
        return false;
    const size_t iFirst = sPath.find_first_not_of('/');
    if (iFirst == std::string::npos)
        return false;
    const size_t iEnd = sPath.find_last_not_of('/') + 1;
    const std::string& sLast = m_sLastFolderPath;
    // The longest run of whole names both paths begin with. The paths of a deep branch are
    // long and mostly equal: the equal bytes are skipped a block at a time and the last
    // separator among them is looked for once, rather than testing byte by byte.
    const size_t nMax = std::min(sLast.size(), iEnd - iFirst);
    const char* pLast = sLast.data();
    const char* pNew = sPath.data() + iFirst;
    constexpr size_t nBlock = 64;
    size_t i = 0;
    while (i + nBlock <= nMax && std::memcmp(pLast + i, pNew + i, nBlock) == 0)
        i += nBlock;
    while (i < nMax && pLast[i] == pNew[i])
        ++i;
    size_t nCommon = 0;
    if (i > 0) {
        const size_t nSlash = sLast.rfind('/', i - 1);
        if (nSlash != std::string::npos)
            nCommon = nSlash;
    }
    if (i == nMax && (i == sLast.size() || sLast[i] == '/') &&
        (iFirst + i == iEnd || sPath[iFirst + i] == '/'))
        nCommon = i;
    if (nCommon == 0)
        return false;
    // sPath names a folder above the last one (a prefix of a clean path that ends before one
    // of its '/' is itself clean).
    bAbove = iFirst + nCommon == iEnd && nCommon < sLast.size();
    // Going up is taken only where it is the shorter way: a folder near the top of a deep
    // one is walked down to from the root.
    if (sLast.size() - nCommon > nCommon)
        return false;
    // Up from the folder found last to the one that ends the common names. The first step
    // up is the parent the walk passed through: the next item of a search is most often a
    // sibling, and the folder's own link is a cache line of its own to fetch.
    _CFolderEntry* p = m_pLastFolder;
    for (size_t k = nCommon; k < sLast.size() && p; ++k) {
        if (sLast[k] == '/')
            p = p == m_pLastFolder && m_pLastParent ? m_pLastParent : p->getParent();
    }
    if (!p)
        return false;
    if (iFirst + nCommon == iEnd) {
        iRest = iEnd;
        nRest = 0;
    } else {
        iRest = iFirst + nCommon + 1;
        nRest = iEnd - iRest;
        if (!isNormalPath(sPath.substr(iRest, nRest)))
            return false;
    }
    pFrom = p;
    nFrom = nCommon;
    return true;
}

void _CFolderTree::forgetHeldFolders()
{
    ++m_nTreeChanges;
    forgetLastFolder();
    // The stepped walk holds folders by pointer and path: after a change it begins again.
    restartTableCheck();
    // The peeked and the listed table's folder may go or move.
    forgetPeeked();
    m_xListed = _CAsideTable();
    m_pListedOf = nullptr;
}

void _CFolderTree::forgetLastFolder()
{
    m_pLastFolder = nullptr;
    m_pLastParent = nullptr;
    m_sLastFolderPath.clear();
}

void _CFolderTree::restartTableCheck()
{
    m_bCheckBegun = false;
    m_vCheckQueue.clear();
}

bool _CFolderTree::splitCleanFilePath(std::string_view sPath, std::string_view& sDir,
                                      std::string_view& sLeaf) const
{
    // A clean last name: only the folder part needs normalising, and getFolder does that
    // from the folder it found last where it can (a file of an item just looked up), not
    // over the whole path. Normalising folder and name apart gives what normalising the
    // whole gives, as a clean name neither goes nor takes a folder with it.
    const size_t iFirst = sPath.find_first_not_of('/');
    if (iFirst == std::string_view::npos)
        return false;
    const size_t iEnd = sPath.find_last_not_of('/') + 1;
    const size_t iSlash = sPath.rfind('/', iEnd - 1);
    if (iSlash == std::string_view::npos || iSlash <= iFirst)
        return false;
    sLeaf = sPath.substr(iSlash + 1, iEnd - iSlash - 1);
    // The last name that passed the checks of a name is clean.
    if (sLeaf != m_sLastCheckedLeaf && !isNormalPath(sLeaf))
        return false;
    sDir = sPath.substr(iFirst, iSlash - iFirst);
    return true;
}

bool _CFolderTree::checkLeaf(std::string_view sLeaf)
{
    // The hits of a search are mostly one name (each item's note) in many folders: the
    // last name that passed the checks is not checked again.
    if (!m_pStorage)
        return false;
    if (sLeaf == m_sLastCheckedLeaf)
        return true;
    std::string sName(sLeaf);
    if (!_CEntry::_checkFileNameValidity(sName))
        return false;
    m_sLastCheckedLeaf.swap(sName);
    return true;
}

_CFileEntry* _CFolderTree::getFile(std::string_view sPath, bool bCreate)
{
    std::string_view sDir, sLeaf;
    if (splitCleanFilePath(sPath, sDir, sLeaf))
        return checkLeaf(sLeaf) ? fileIn(sDir, m_sLastCheckedLeaf, bCreate) : nullptr;
    const std::string sNorm = _normalizePath(std::string(sPath));
    std::string sDir2, sLeaf2;
    _splitPath(sNorm, sDir2, sLeaf2);
    return getFile(sDir2, sLeaf2, bCreate);
}

void _CFolderTree::getFiles(const char* const* ppPaths, size_t nCount, _CFileEntry** ppOut)
{
    // What getFile gives for each path, in two rounds: first the folders, path by path as
    // getFile walks them, then the files in them. A file's look-up reads its folder's list
    // and its own entry, and for the hits of a search these lie all over the heap: asked
    // for together while the folders are walked, they come in side by side rather than
    // one after the other. Looking up a file changes nothing, so the order is free.
    std::vector<_CFolderEntry*> vFolders(nCount, nullptr);
    std::vector<std::string_view> vLeaves(nCount);
    // The folders' tables come through the table copy while they are walked: the hits of a
    // listing are mostly items made one after another, whose tables lie side by side in the
    // container, so that one read serves many of them.
    const _CTableCopyHold xHold(m_pStorage);
    for (size_t i = 0; i < nCount; ++i) {
        ppOut[i] = nullptr;
        if (!ppPaths[i])
            continue;
        const std::string_view sPath(ppPaths[i]);
        std::string_view sDir;
        if (!splitCleanFilePath(sPath, sDir, vLeaves[i])) {
            ppOut[i] = getFile(sPath, false);
            continue;
        }
        if (!checkLeaf(vLeaves[i]))
            continue;
        vFolders[i] = getFolder(sDir, false);
        if (vFolders[i] && !vFolders[i]->files().empty())
            __builtin_prefetch(vFolders[i]->files().data());
    }
    // A small folder is scanned: its first few files' names and values.
    constexpr size_t nFewFiles = 4;
    for (const _CFolderEntry* pFolder : vFolders) {
        if (!pFolder || pFolder->files().size() > nFewFiles)
            continue;
        for (const auto& p : pFolder->files()) {
            __builtin_prefetch(&p->getName());
            __builtin_prefetch(&p->m_nAttr);
        }
    }
    std::string sLeaf;
    for (size_t i = 0; i < nCount; ++i) {
        if (!vFolders[i])
            continue;
        if (sLeaf != vLeaves[i])
            sLeaf.assign(vLeaves[i]);
        ppOut[i] = vFolders[i]->findFile(sLeaf);
    }
}

void _CFolderTree::peekFiles(const char* const* ppPaths, size_t nCount,
                             const std::function<void(size_t, const _CFileValues&)>& fnFound)
{
    if (!m_pStorage)
        return;
    // The folders above the hits' own, as the last path walked passed them, from the top
    // down. The hits of a listing come in the order of their paths, so the next path is
    // walked again only below the names it shares with this one. The steps are kept for the
    // next walks, their buffers with them.
    std::vector<std::unique_ptr<_CAsideStep>> vSteps;
    size_t nSteps = 0;
    long long nAsideBytes = 0;
    // The hits whose own folder's table is still to read, all in one folder of the walk (the
    // run's, sRunParent by its path): read together in the order their tables lie in the
    // file, so that the table copy holds the next ones when they come.
    struct _CPending
    {
        size_t iHit;
        std::string sLeaf;
        std::unique_ptr<_CFolderEntry> pRecord;
    };
    std::vector<_CPending> vRun;
    std::string sRunParent;
    _CAsideTable xLeaf;
    const auto fnFlush = [&] {
        const auto fnAt = [](const _CPending& x) {
            return x.pRecord->hasStoredTable() ? x.pRecord->m_vExtents.front().m_nPosition : -1;
        };
        std::stable_sort(vRun.begin(), vRun.end(),
                         [&](const _CPending& a, const _CPending& b) { return fnAt(a) < fnAt(b); });
        bool bRead = false;
        for (size_t k = 0; k < vRun.size(); ++k) {
            _CPending& x = vRun[k];
            // The files of one folder one after the other: its table read once for them.
            const bool bSame = k > 0 && xLeaf.pRecord && x.pRecord->getName() == xLeaf.pRecord->getName() &&
                               sameStoredTable(*x.pRecord, *xLeaf.pRecord);
            if (!bSame) {
                xLeaf.pRecord = std::move(x.pRecord);
                bRead = readAsideTable(xLeaf, nAsideBytes);
            }
            if (!bRead)
                continue;
            if (const _CRecordView* pFile = xLeaf.xView.findFile(x.sLeaf))
                fnFound(x.iHit, _CFileValues{pFile->attr(), pFile->appAttr(), pFile->modifyTime(),
                                             pFile->fileSize()});
        }
        vRun.clear();
        xLeaf.pRecord.reset(); // its parent may go with the walk
    };
    const _CTableCopyHold xHold(m_pStorage);
    std::string sDir, sLeaf;
    for (size_t i = 0; i < nCount; ++i) {
        if (!ppPaths[i])
            continue;
        // The folder and the name as getFile takes them apart.
        const std::string_view sPath(ppPaths[i]);
        std::string_view sCleanDir, sCleanLeaf;
        if (splitCleanFilePath(sPath, sCleanDir, sCleanLeaf)) {
            if (!checkLeaf(sCleanLeaf))
                continue;
            normalizeInto(sCleanDir, sDir);
            sLeaf = m_sLastCheckedLeaf;
        } else {
            std::string sNormDir;
            _splitPath(_normalizePath(std::string(sPath)), sNormDir, sLeaf);
            if (!_CEntry::_checkFileNameValidity(sLeaf))
                continue;
            normalizeInto(sNormDir, sDir);
        }
        // The folder of the file's folder, by its path, and the file's folder by its name.
        const size_t nSlash = sDir.rfind('/');
        const std::string_view sParent(sDir.data(), nSlash == std::string::npos ? 0 : nSlash);
        const std::string_view sOwn =
            std::string_view(sDir).substr(nSlash == std::string::npos ? 0 : nSlash + 1);
        if (!vRun.empty() && sParent != sRunParent)
            fnFlush();
        const _CAsideStep* pCur = nullptr; // null: the root
        size_t iDepth = 0, iStart = 0;
        bool bFound = true;
        while (iStart < sParent.size()) {
            const size_t iEnd = std::min(sParent.find('/', iStart), sParent.size());
            const std::string_view sName(sParent.data() + iStart, iEnd - iStart);
            iStart = iEnd + 1;
            if (iDepth < nSteps && vSteps[iDepth]->sName == sName) {
                pCur = vSteps[iDepth++].get();
                continue;
            }
            for (; nSteps > iDepth; --nSteps)
                nAsideBytes -= vSteps[nSteps - 1]->nAsideBytes;
            if (nSteps == vSteps.size())
                vSteps.push_back(std::make_unique<_CAsideStep>());
            _CAsideStep& x = *vSteps[nSteps];
            if (!stepInto(pCur, sName, nAsideBytes, x)) {
                bFound = false;
                break;
            }
            nAsideBytes += x.nAsideBytes;
            pCur = &x;
            ++nSteps;
            ++iDepth;
        }
        if (!bFound)
            continue;
        // The file's own folder: one in memory answers at once; one whose table is to be
        // read joins the run.
        const _CFolderEntry* pEntries = pCur ? pCur->pEntries : &m_xRoot;
        std::unique_ptr<_CFolderEntry> pRecord;
        if (!sOwn.empty() && pEntries) {
            _CFolderEntry* pOwn = pEntries->findFolder(std::string(sOwn));
            if (!pOwn)
                continue;
            if (pOwn->isLoaded())
                pEntries = pOwn;
            else if (peekedIs(pOwn))
                pEntries = m_pPeeked.get();
            else
                pRecord = recordCopy(*pOwn);
        } else if (!sOwn.empty()) {
            const _CRecordView* pOwn = pCur->pTable->xView.findFolder(sOwn);
            if (!pOwn)
                continue;
            pRecord = std::make_unique<_CFolderEntry>(pCur->pTable->pRecord.get(), std::string(pOwn->sName),
                                                      _CEntry::_CToBeRead{});
            pOwn->copyRecordTo(*pRecord);
        }
        if (pRecord) {
            if (vRun.empty())
                sRunParent.assign(sParent.data(), sParent.size());
            vRun.push_back(_CPending{i, sLeaf, std::move(pRecord)});
        } else if (const _CFileEntry* pFile = pEntries->findFile(sLeaf)) {
            fnFound(
                i, _CFileValues{pFile->m_nAttr, pFile->m_nAppAttr, pFile->m_nModifyTime, pFile->m_nFileSize});
        }
    }
    fnFlush();
}

bool _CFolderTree::stepInto(const _CAsideStep* pFrom, std::string_view sName, long long nAsideBytes,
                            _CAsideStep& x)
{
    x.sName.assign(sName.data(), sName.size());
    x.pEntries = nullptr;
    x.pTable = nullptr;
    x.nAsideBytes = 0;
    const _CFolderEntry* pFromEntries = pFrom ? pFrom->pEntries : &m_xRoot;
    if (pFromEntries) {
        // A folder whose lists are in memory: its sub-folder is the tree's own, the peeked
        // table, or the first folder out of the tree on this path, whose table the next
        // call's walk (the listing's next hits) mostly needs again.
        _CFolderEntry* pNext = pFromEntries->findFolder(x.sName);
        if (!pNext)
            return false;
        if (pNext->isLoaded()) {
            x.pEntries = pNext;
            return true;
        }
        if (peekedIs(pNext)) {
            x.pEntries = m_pPeeked.get();
            return true;
        }
        if (m_pListedOf != pNext || !sameStoredTable(*m_xListed.pRecord, *pNext)) {
            m_pListedOf = nullptr;
            m_xListed.pRecord = recordCopy(*pNext);
            if (!readAsideTable(m_xListed, nAsideBytes))
                return false;
            m_pListedOf = pNext;
        }
        x.pTable = &m_xListed;
    } else {
        const _CRecordView* pNext = pFrom->pTable->xView.findFolder(sName);
        if (!pNext)
            return false;
        x.xOwn.pRecord = std::make_unique<_CFolderEntry>(pFrom->pTable->pRecord.get(),
                                                         std::string(pNext->sName), _CEntry::_CToBeRead{});
        pNext->copyRecordTo(*x.xOwn.pRecord);
        if (!readAsideTable(x.xOwn, nAsideBytes))
            return false;
        x.pTable = &x.xOwn;
    }
    x.nAsideBytes = x.pTable->pRecord->m_nPackSize;
    return true;
}

bool _CFolderTree::readAsideTable(_CAsideTable& xTable, long long nAsideBytes)
{
    // The checks of readAside: the table fits beside the ones held, it reads, and its
    // records lie in the data area.
    _CFolderEntry& xRecord = *xTable.pRecord;
    if (xRecord.hasStoredTable() && !tableFits(m_pStorage, xRecord, nAsideBytes))
        return noteUnreadable(&xRecord);
    const bool bRead =
        xRecord._readTable(m_pStorage, m_xKey, xTable.vBytes,
                           [&xTable](const unsigned char* p, size_t n) { return xTable.xView.read(p, n); });
    if (!bRead)
        return noteUnreadable(&xRecord);
    _CExtents vExtents;
    for (const auto* pList : {&xTable.xView.files(), &xTable.xView.folders()}) {
        for (const _CRecordView& r : *pList) {
            vExtents.clear();
            for (size_t k = 0; k < r.nExtents; ++k)
                vExtents.push_back(r.extent(k));
            m_pStorage->checkRecordExtents(vExtents);
        }
    }
    return true;
}

bool _CFolderTree::sameStoredTable(const _CFolderEntry& a, const _CFolderEntry& b)
{
    return a.m_vExtents == b.m_vExtents && a.m_nPackSize == b.m_nPackSize && a.m_nChecksum == b.m_nChecksum;
}

_CFileEntry* _CFolderTree::getFile(std::string_view sDir, const std::string& sLeaf, bool bCreate)
{
    if (!m_pStorage || !_CEntry::_checkFileNameValidity(sLeaf))
        return nullptr;
    return fileIn(sDir, sLeaf, bCreate);
}

_CFileEntry* _CFolderTree::fileIn(std::string_view sDir, const std::string& sLeaf, bool bCreate)
{
    if (!m_pStorage)
        return nullptr;
    _CFolderEntry* pFolder = getFolder(sDir, bCreate);
    if (!pFolder)
        return nullptr;
    if (_CFileEntry* pFile = pFolder->findFile(sLeaf))
        return pFile;
    if (!bCreate || pFolder->hasName(sLeaf) || !isNewNameUsable(sLeaf))
        return nullptr;
    _CFileEntry* pFile = pFolder->_newFile(sLeaf);
    pFolder->_addStatUp(_CFolderEntry::statCountOfFiles, 1);
    pFolder->_setDirtyUp();
    return pFile;
}

bool _CFolderTree::removeFile(const std::string& sPath)
{
    if (!m_pStorage || isReadOnly())
        return false;
    std::string sDir, sLeaf;
    _splitPath(sPath, sDir, sLeaf);
    if (sLeaf.empty())
        return false;
    _CFolderEntry* pFolder = getFolder(sDir, false);
    if (!pFolder)
        return false;
    _CFileEntry* pFile = pFolder->findFile(sLeaf);
    if (!pFile)
        return false;
    const _CExtents vExtents = _extentsInside(m_pStorage, pFile->m_vExtents);
    if (!pFolder->_removeFile(pFile))
        return false;
    if (!vExtents.empty())
        (void)m_pStorage->trashExtents(vExtents, true);
    return true;
}

void _CFolderTree::_CPredLoadFolder::operator()(_CFolderEntry* pFolder, int)
{
    if (!pTree->_loadFolder(pStorage, pFolder))
        throw _CExceptionLoadFolder(pFolder->getName());
}

bool _CFolderTree::_loadFolder(_CStorage* pStorage, _CFolderEntry* pFolder)
{
    if (pFolder->isLoaded())
        return true;
    const bool bStored = pFolder->hasStoredTable();
    long long nPosition = 0, nBytes = 0;
    if (bStored) {
        if (!pStorage)
            return false;
        nPosition = pFolder->m_vExtents.front().m_nPosition;
        nBytes = pFolder->m_nPackSize; // > 0
        if (!tableFits(pStorage, *pFolder))
            return noteUnreadable(pFolder);
    }
    if (peekedIs(pFolder)) {
        // Read a moment ago for a look: the lists are taken over, not read again.
        pFolder->_takeContents(*m_pPeeked);
        forgetPeeked();
    } else if (!pFolder->_load(pStorage, m_xKey)) {
        return noteUnreadable(pFolder);
    }
    checkRecords(pStorage, *pFolder);
    if (bStored) {
        m_setLoadedChains.insert(nPosition);
        m_nLoadedTableBytes += nBytes;
    }
    // The root's table is read at open, before any count: only the tables below it count.
    const bool bCounted = bStored && pFolder->getParent();
    if (bCounted)
        --m_nUnreadTables;
    for (const auto& p : pFolder->folders())
        if (p->hasUnreadTable())
            ++m_nUnreadTables;
    pFolder->setLoaded(true);
    // The last table read: every extent in use has been checked against the free list.
    if (bCounted && m_nUnreadTables == 0 && m_pStorage)
        m_pStorage->_proveFreeList();
    return true;
}

long long _CFolderTree::tableBudget(_CStorage* pStorage)
{
    if (m_nTableBudget < 0) {
        _CRandomAccessStream* pStream = pStorage->getStream();
        const long long nSize = pStream ? pStream->getSize() : -1;
        m_nTableBudget = nSize > pStorage->getBase() ? nSize - pStorage->getBase() : 0;
    }
    return m_nTableBudget;
}

bool _CFolderTree::tableFits(_CStorage* pStorage, const _CFolderEntry& xFolder, long long nAsideBytes)
{
    return xFolder.m_nPackSize <= tableBudget(pStorage) - m_nLoadedTableBytes - nAsideBytes &&
           !m_setLoadedChains.count(xFolder.m_vExtents.front().m_nPosition);
}

std::unique_ptr<_CFolderEntry> _CFolderTree::recordCopy(const _CFolderEntry& xFolder)
{
    auto pCopy =
        std::make_unique<_CFolderEntry>(xFolder.getParent(), xFolder.getName(), _CEntry::_CToBeRead{});
    pCopy->assignRecord(xFolder);
    return pCopy;
}

bool _CFolderTree::readAside(_CStorage* pStorage, _CFolderEntry* pInto, long long nAsideBytes)
{
    // The checks of _loadFolder, but the table read counts neither against the budget nor
    // among the chains read: it is not the tree's. The copy has the folder's parent and
    // name, so a failure notes the folder's own path.
    if (pInto->hasStoredTable() && (!pStorage || !tableFits(pStorage, *pInto, nAsideBytes))) {
        if (pStorage)
            (void)noteUnreadable(pInto);
        return false;
    }
    if (!pInto->_load(pStorage, m_xKey)) {
        (void)noteUnreadable(pInto);
        return false;
    }
    checkRecords(pStorage, *pInto);
    return true;
}

void _CFolderTree::checkRecords(_CStorage* pStorage, const _CFolderEntry& xFolder)
{
    // The records just read are checked against the data area as they come in: the tree
    // is read lazily, so this is where a damaged data end or record shows.
    if (!pStorage)
        return;
    for (const auto& p : xFolder.files())
        pStorage->checkRecordExtents(p->m_vExtents);
    for (const auto& p : xFolder.folders())
        pStorage->checkRecordExtents(p->m_vExtents);
}

const _CFolderEntry* _CFolderTree::_peekFolder(_CStorage* pStorage, _CFolderEntry* pFolder)
{
    if (pFolder->isLoaded())
        return pFolder;
    if (peekedIs(pFolder))
        return m_pPeeked.get();
    forgetPeeked();
    // A load of the folder later reads the table (or takes it over) as its first read.
    auto pCopy = recordCopy(*pFolder);
    if (!readAside(pStorage, pCopy.get(), 0))
        return nullptr;
    m_pPeeked = std::move(pCopy);
    m_pPeekedOf = pFolder;
    return m_pPeeked.get();
}

bool _CFolderTree::peekedIs(const _CFolderEntry* pFolder) const
{
    // A folder's table changes only while it is loaded, and its record only with it; a
    // record that no longer matches is another folder's (or a table stored anew).
    return m_pPeeked && m_pPeekedOf == pFolder && !pFolder->isLoaded() &&
           sameStoredTable(*m_pPeeked, *pFolder);
}

void _CFolderTree::forgetPeeked()
{
    m_pPeeked.reset();
    m_pPeekedOf = nullptr;
}

bool _CFolderTree::noteUnreadable(const _CFolderEntry* pFolder)
{
    // Only a bound tree counts: the root's load at open fails the open itself.
    if (m_bUnreadable || !m_pStorage)
        return false;
    std::vector<const std::string*> vNames;
    for (const _CFolderEntry* p = pFolder; p && p->getParent(); p = p->getParent())
        vNames.push_back(&p->getName());
    m_sUnreadable.clear();
    for (auto it = vNames.rbegin(); it != vNames.rend(); ++it) {
        if (!m_sUnreadable.empty())
            m_sUnreadable += '/';
        m_sUnreadable += **it;
    }
    m_bUnreadable = true;
    if (m_fnUnreadable)
        (void)m_fnUnreadable(m_sUnreadable.c_str(), "folder", 0, m_pUnreadableUser);
    return false;
}

void _CFolderTree::tellContainerDamage(int nKinds) const
{
    if (!m_fnUnreadable)
        return;
    if (nKinds & _CStorage::damageFreeSpace)
        (void)m_fnUnreadable("", "free space", 0, m_pUnreadableUser);
    if (nKinds & _CStorage::damageOutsideData)
        (void)m_fnUnreadable("", "outside data", 0, m_pUnreadableUser);
}

void _CFolderTree::setUnreadableCallback(_TUnreadableCallback fn, void* pUser)
{
    m_fnUnreadable = fn;
    m_pUnreadableUser = pUser;
    if (fn && m_bUnreadable)
        (void)fn(m_sUnreadable.c_str(), "folder", 0, pUser);
    if (m_pStorage)
        tellContainerDamage(m_pStorage->damage());
}

int _CFolderTree::_checkFolderTables(std::string& sPath)
{
    return _checkFolderTablesStep(-1, sPath);
}

int _CFolderTree::_checkFolderTablesStep(int nTables, std::string& sPath)
{
    sPath.clear();
    if (!m_pStorage)
        return -1;
    auto fnEnd = [&](int nEnd) {
        m_nCheckEnd = nEnd;
        m_vCheckQueue.clear();
        if (nEnd == 1)
            sPath = m_sUnreadable;
        return nEnd;
    };
    if (m_nCheckEnd != 2) {
        if (m_nCheckEnd == 1)
            sPath = m_sUnreadable;
        return m_nCheckEnd;
    }
    // A lookup or a listing came first to a table that cannot be read.
    if (m_bUnreadable)
        return fnEnd(1);
    if (!m_bCheckBegun) {
        m_bCheckBegun = true;
        m_vCheckQueue.clear();
        m_vCheckQueue.push_back(_CCheckVisit{&m_xRoot});
    }
    if (nTables == 0)
        return 2;
    // Tables written by one commit lie close together: they are read in large pieces. The
    // window lasts one call only, since the file may be written between calls.
    struct _CWindowScope
    {
        _CStorage* pStorage;
        ~_CWindowScope() { pStorage->_closeReadWindow(); }
    } xWindow{m_pStorage};
    m_pStorage->_openReadWindow();
    // 1 follow, 0 pass over (as the listing walk does), -1 not to be followed here.
    auto fnFollow = [](const std::string& sName) {
        if (sName.empty() || sName == "." || sName == ".." || sName.find_first_of("/\\") != std::string::npos)
            return 0;
        if (sName.find('\0') != std::string::npos ||
            std::all_of(sName.begin(), sName.end(), [](char c) { return isBlankChar(c); }))
            return -1;
        return 1;
    };
    int nRead = 0;
    while (!m_vCheckQueue.empty()) {
        const _CCheckVisit& xVisit = m_vCheckQueue.front();
        if (!xVisit.pFolder->isLoaded()) {
            // A step ends before a table, so that it never reads more than it was let.
            if (nTables > 0 && nRead == nTables)
                return 2;
            ++nRead;
            if (!_loadFolder(m_pStorage, xVisit.pFolder))
                return fnEnd(1);
        }
        for (const auto& p : xVisit.pFolder->folders()) {
            const std::string& sName = p->getName();
            const int nFollow = fnFollow(sName);
            if (nFollow < 0)
                return fnEnd(-1);
            // A name found again among the siblings (case ignored): its path reaches the
            // first of them, which is visited already.
            if (nFollow == 0 || xVisit.pFolder->findFolder(sName) != p.get())
                continue;
            m_vCheckQueue.push_back(_CCheckVisit{p.get()});
        }
        m_vCheckQueue.pop_front();
    }
    return fnEnd(0);
}

int _CFolderTree::_proveFreeSpaceStep(int nTables)
{
    if (!m_pStorage)
        return -1;
    auto fnEnd = [&]() {
        m_vProveLeft.clear();
        m_vProveStack.clear();
        m_setProveRead.clear();
        m_setProveFinished.clear();
        m_bProveBegun = false;
    };
    if (m_pStorage->isDamaged()) {
        fnEnd();
        return -33;
    }
    if (!m_pStorage->isProofWanted())
        return 0;
    // A table that a lookup, a listing or this walk could not read: the proof cannot be had.
    if (m_bUnreadable) {
        fnEnd();
        return 1;
    }
    if (nTables == 0)
        return 2;
    // A table a lookup read since the walk (re)began may be one the walk read too (its bytes
    // would count twice against the budget) or one below a folder the walk is reading (its
    // chain would look shared): the walk begins again from the tree as it is now.
    if (!m_bProveBegun || m_nProveChanges != m_nTreeChanges || m_nProveLoads != m_setLoadedChains.size()) {
        // (Again) from the folders in memory: those whose stored table is not, and whose
        // branch was not finished before, are the walk's.
        m_vProveLeft.clear();
        m_vProveStack.clear();
        m_setProveRead.clear();
        m_nProveBytes = 0;
        m_bProveBegun = true;
        m_nProveChanges = m_nTreeChanges;
        m_nProveLoads = m_setLoadedChains.size();
        std::vector<_CFolderEntry*> vLoaded{&m_xRoot};
        while (!vLoaded.empty()) {
            _CFolderEntry* p = vLoaded.back();
            vLoaded.pop_back();
            for (const auto& pSub : p->folders()) {
                if (pSub->isLoaded())
                    vLoaded.push_back(pSub.get());
                else if (pSub->hasStoredTable() &&
                         !m_setProveFinished.count(pSub->m_vExtents.front().m_nPosition))
                    m_vProveLeft.push_back(pSub.get());
            }
        }
    }
    // Reads pFolder's stored table into pFolder (a folder of the walk's own) and checks its
    // records; on failure the folder is noted as unreadable, as a lookup would note it. A
    // chain the walk met before is shared; the tables the walk read count against the budget.
    auto fnRead = [&](_CFolderEntry* pFolder) {
        if (!m_setProveRead.insert(pFolder->m_vExtents.front().m_nPosition).second) {
            (void)noteUnreadable(pFolder);
            return false;
        }
        if (!readAside(m_pStorage, pFolder, m_nProveBytes))
            return false;
        m_nProveBytes += pFolder->m_nPackSize;
        return true;
    };
    int nRead = 0;
    while (!m_pStorage->isDamaged()) {
        if (m_vProveStack.empty()) {
            if (m_vProveLeft.empty()) {
                // Every stored table was read into the tree or by the walk.
                m_bProveDone = true;
                fnEnd();
                m_pStorage->_proveFreeList();
                return m_pStorage->isDamaged() ? -33 : 0;
            }
            _CFolderEntry* pFolder = m_vProveLeft.back();
            const long long nAt = pFolder->m_vExtents.front().m_nPosition;
            if (pFolder->isLoaded()) {
                // Read by a lookup meanwhile (its records were checked then): its
                // sub-folders are the walk's now.
                m_vProveLeft.pop_back();
                for (const auto& pSub : pFolder->folders())
                    if (pSub->hasUnreadTable())
                        m_vProveLeft.push_back(pSub.get());
                continue;
            }
            if (nRead == nTables)
                return 2;
            m_vProveLeft.pop_back();
            ++nRead;
            // A copy of the folder's record, so that the folder of the tree stays unread.
            auto pCopy = recordCopy(*pFolder);
            if (!fnRead(pCopy.get())) {
                fnEnd();
                return 1;
            }
            _CFolderEntry* pRead = pCopy.get();
            m_vProveStack.push_back(_CProveFrame{std::move(pCopy), pRead, 0, nAt});
            continue;
        }
        _CProveFrame& xTop = m_vProveStack.back();
        if (xTop.iNext < xTop.pFolder->folders().size()) {
            _CFolderEntry* pSub = xTop.pFolder->folders()[xTop.iNext++].get();
            if (!pSub->hasStoredTable())
                continue;
            if (nRead == nTables) {
                --xTop.iNext;
                return 2;
            }
            ++nRead;
            if (!fnRead(pSub)) {
                fnEnd();
                return 1;
            }
            m_vProveStack.push_back(_CProveFrame{nullptr, pSub, 0, -1});
            continue;
        }
        if (xTop.nFinishes >= 0)
            m_setProveFinished.insert(xTop.nFinishes);
        // What a frame read is dropped with it: its sub-folders' tables were read already.
        if (!xTop.pOwned)
            xTop.pFolder->_unload();
        m_vProveStack.pop_back();
    }
    fnEnd();
    return -33;
}

void _CFolderTree::_loadBranch(_CFolderEntry* pFolder)
{
    _CPredLoadFolder xLoad(this, m_pStorage);
    _CFolderEntry::_CPredDummy xDummy;
    pFolder->_traverse_branch(0, xLoad, xDummy);
}

bool _CFolderTree::removeFolder(const std::string& sPath)
{
    if (!m_pStorage || isReadOnly())
        return false;
    _CFolderEntry* pFolder = getFolder(sPath, false);
    if (!pFolder || !pFolder->getParent())
        return false;
    try {
        _loadBranch(pFolder);
    } catch (const _CExceptionLoadFolder&) {
        return false;
    }
    _CFolderEntry::_CPredStatInfo xStat;
    _CFolderEntry::_CPredDummy xDummy;
    pFolder->_traverse_branch(0, xDummy, xStat);
    forgetHeldFolders();
    if (!pFolder->getParent()->_removeFolder(pFolder))
        return false;
    const _CExtents vExtents = _extentsInside(m_pStorage, xStat.vExtents);
    if (vExtents.empty())
        return true;
    return m_pStorage->trashExtents(vExtents, true) == int(vExtents.size());
}

_CFileEntry* _CFolderTree::moveEntry(const std::string& sPath, const std::string& sDest, long nPosition)
{
    if (!m_pStorage)
        return nullptr;
    std::string sDir, sLeaf;
    _splitPath(_normalizePath(sPath), sDir, sLeaf);
    if (sLeaf.empty())
        return nullptr;
    _CFolderEntry* pSource = getFolder(sDir, false);
    _CFolderEntry* pDest = getFolder(sDest, false);
    if (!pSource || !pDest)
        return nullptr;
    if (pSource->findFile(sLeaf))
        return pSource->_moveFile(sLeaf, pDest, nPosition);
    _CFolderEntry* pFolder = pSource->findFolder(sLeaf);
    if (!pFolder)
        return nullptr;
    forgetHeldFolders();
    if (pDest != pSource) {
        // The branch counters of the moved folder are known only once it is loaded.
        try {
            _loadBranch(pFolder);
        } catch (const _CExceptionLoadFolder&) {
            return nullptr;
        }
    }
    return pSource->_moveFolder(sLeaf, pDest, nPosition);
}

int _CFolderTree::setName(const std::string& sPath, const std::string& sNewName)
{
    if (!isNewNameUsable(sNewName))
        return -61;
    std::string sDir, sLeaf;
    _splitPath(_normalizePath(sPath), sDir, sLeaf);
    if (sLeaf.empty())
        return -62;
    _CFolderEntry* pFolder = getFolder(sDir, false);
    if (!pFolder)
        return -3;
    _CFileEntry* pEntry = pFolder->findFile(sLeaf);
    if (!pEntry)
        pEntry = pFolder->findFolder(sLeaf);
    if (!pEntry)
        return -3;
    if (pEntry->getName() == sNewName)
        return 1;
    forgetHeldFolders();
    int iResult;
    if (_equalsNoCase(pEntry->getName(), sNewName))
        iResult = pEntry->_setName(sNewName);
    else if (pFolder->hasName(sNewName))
        return -4;
    else
        iResult = pEntry->_setName(sNewName);
    if (iResult == 0)
        pFolder->_setDirtyUp();
    return iResult;
}

long long _CFolderTree::streamIn(const std::string& sPath, _CStream* pSource, long long nSize)
{
    if (!m_pStorage || isReadOnly())
        return -1;
    std::string sDir, sLeaf;
    _splitPath(sPath, sDir, sLeaf);
    if (sLeaf.empty())
        return -1;
    _CFileEntry* pFile = getFile(sDir, sLeaf, true);
    if (!pFile)
        return -1;
    const int64_t nOldSize = pFile->m_nFileSize, nOldPacked = pFile->m_nPackSize;
    const long long n = pFile->_streamIn(m_pStorage, pSource, nSize, false, "\\DAT", packOpt2());
    if (n >= 0) {
        pFile->m_nModifyTime = _CEntry::_now();
        pFile->_addAncestorsStat(_CFolderEntry::statSizeOfFiles, _wrapSub(pFile->m_nFileSize, nOldSize));
        pFile->_addAncestorsStat(_CFolderEntry::statSizeOfFilesPacked,
                                 _wrapSub(pFile->m_nPackSize, nOldPacked));
        pFile->_setAncestorsDirty();
    }
    return n;
}

long long _CFolderTree::streamOut(const std::string& sPath, _CStream* pTarget)
{
    if (!m_pStorage)
        return -1;
    std::string sDir, sLeaf;
    _splitPath(sPath, sDir, sLeaf);
    if (!_CEntry::_checkFileNameValidity(sLeaf))
        return -1;
    _CFolderEntry* pFolder = getFolder(sDir, false);
    if (!pFolder)
        return -1;
    _CFileEntry* pFile = pFolder->findFile(sLeaf);
    if (!pFile)
        return -1;
    return pFile->_streamOut(m_pStorage, pTarget, "\\DAT", m_xKey);
}

int _CFolderTree::_commitChanges()
{
    if (!m_pStorage)
        return -1;
    if (m_pStorage->isReadOnly())
        return -2;
    const _CRecycle* pRecycle = m_pStorage->getRecycle();
    auto anythingDirty = [&] {
        return m_pStorage->isChanged() || (pRecycle && pRecycle->isChanged()) || m_xRoot.isDirty();
    };
    int iResult = 1;
    if (m_xRoot.files().empty() && m_xRoot.folders().empty()) {
        // An empty root stores no table; its old one is freed. The commit still goes on
        // to store the descriptor, or the header would point at the freed table.
        if (!m_xRoot.m_vExtents.empty()) {
            (void)m_pStorage->trashExtents(_extentsInside(m_pStorage, m_xRoot.m_vExtents), false);
            m_xRoot.m_vExtents.clear();
            m_xRoot._addStatUp(_CFolderEntry::statSizeOfFolders, _wrapSub(0, m_xRoot.m_nFileSize));
            m_xRoot._addStatUp(_CFolderEntry::statSizeOfFoldersPacked, _wrapSub(0, m_xRoot.m_nPackSize));
            m_xRoot.m_nFileSize = 0;
            m_xRoot.m_nPackSize = 0;
            m_xRoot.m_nChecksum = 0;
            m_xRoot._setDirtyUp();
        }
        pRecycle = m_pStorage->getRecycle();
        if (anythingDirty())
            iResult = 0;
    } else {
        const _CQsfPackOpt2 xOpt = packOpt2();
        _CFolderEntry::_CPredCommitFolder xCommit(m_pStorage, xOpt);
        m_xRoot._traverse_dirty(xCommit);
        pRecycle = m_pStorage->getRecycle();
        if (anythingDirty()) {
            if (m_xRoot.m_vExtents.empty())
                return -1;
            iResult = 0;
        }
    }
    if (!m_bDescriptorDirty && !anythingDirty())
        return 1;
    m_xDescriptor.m_xRoot.assignRecord(m_xRoot);
    m_xDescriptor.m_vStatInfo = m_xRoot.getStatInfo();
    if (!_commitDescriptor(m_pStorage, m_xDescriptor))
        return -41;
    m_xRoot._setDirtyRecursively(false);
    m_bDescriptorDirty = false;
    return iResult;
}

bool _CFolderTree::setDefaultCompression(uint8_t nMethod, uint8_t nLevel)
{
    bool bChanged = false;
    if (m_xDescriptor.m_xPackOpt.nCompressMethod != nMethod) {
        m_xDescriptor.m_xPackOpt.nCompressMethod = nMethod;
        bChanged = true;
    }
    if (m_xDescriptor.m_xPackOpt.nCompressLevel != nLevel) {
        m_xDescriptor.m_xPackOpt.nCompressLevel = nLevel;
        bChanged = true;
    }
    if (bChanged)
        m_bDescriptorDirty = true;
    return bChanged;
}

bool _CFolderTree::setAuthPasswd(const std::string& sPassword)
{
    if (sPassword.empty() || m_xDescriptor.m_xPackOpt.nEncryptAlgorithm > 0)
        return false;
    const uint32_t nDigest = _CQsfCipher::_calcAuthPasswdDigest(sPassword);
    if (nDigest == 0)
        return false;
    m_xDescriptor.m_nAuthDigest = nDigest;
    m_xDescriptor.m_xPackOpt.nEncryptAlgorithm = _CQsfPackOpt::algorithmAuth;
    m_xDescriptor.m_xPackOpt.nEncryptMode = 0;
    m_bDescriptorDirty = true;
    return true;
}

} // namespace kestrow_qsf5
