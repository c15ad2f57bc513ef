// Opening with its checks, the commit order (tables and descriptor, free-space table,
// header last, then release of free space at the end), optimisation for size, the
// listing of data extents and the raw dump.
#include "storage/StructStroage.h"

#include "storage/Recycle.h"
#include "storage/Storage.h"

namespace kestrow_qsf5 {

namespace {

// Gives a stream without random access of its own (callbacks) the random-access type the
// storage expects; every operation goes to the wrapped stream unchanged.
class _CRandomAccessAdapter : public _CRandomAccessStream
{
public:
    explicit _CRandomAccessAdapter(_CStream* pStream) : m_pStream(pStream) {}
    int read(void* pBuffer, int nCount) override { return m_pStream->read(pBuffer, nCount); }
    int write(const void* pData, int nCount) override { return m_pStream->write(pData, nCount); }
    bool seek(long long nOffset, _TWhence eOrigin) override { return m_pStream->seek(nOffset, eOrigin); }
    long long getSize() override { return m_pStream->getSize(); }
    bool setSize(long long nSize) override { return m_pStream->setSize(nSize); }
    long long getPosition() override { return m_pStream->getPosition(); }
    bool setPosition(long long nPosition) override { return m_pStream->setPosition(nPosition); }
    bool flush(int iMode) override { return m_pStream->flush(iMode); }
    const char* getName() override { return m_pStream->getName(); }

private:
    _CStream* m_pStream;
};

} // namespace

_CStructStroage::_CStructStroage() = default;

_CStructStroage::~_CStructStroage()
{
    // The tree goes before the storage it points at.
    m_pTree.reset();
    m_pStorage.reset();
    m_pAdapter.reset();
}

int _CStructStroage::open(_CStream* pStream, bool bReadOnly, long long nBase, _TPasswordCallback pCallback,
                          void* pUserData)
{
    if (!pStream || nBase < 0 || m_pStorage)
        return -1;
    if (_CRandomAccessStream* p = dynamic_cast<_CRandomAccessStream*>(pStream))
        return open(p, bReadOnly, nBase, pCallback, pUserData);
    auto pAdapter = std::make_unique<_CRandomAccessAdapter>(pStream);
    const int iResult = open(pAdapter.get(), bReadOnly, nBase, pCallback, pUserData);
    if (iResult == 0)
        m_pAdapter = std::move(pAdapter);
    return iResult;
}

int _CStructStroage::open(_CRandomAccessStream* pStream, bool bReadOnly, long long nBase,
                          _TPasswordCallback pCallback, void* pUserData)
{
    if (!pStream || nBase < 0 || m_pStorage)
        return -1;
    auto pStorage = std::make_unique<_CStorage>(pStream, nBase, bReadOnly);
    // A size that cannot be read must not make an existing container look new.
    const long long nSize = pStream->getSize();
    if (nSize < 0)
        return -80;
    if (nSize > nBase) {
        // A container shorter than its header is truncated, even when the bytes that
        // are there parse as a header.
        if (nSize - nBase < _CStgDescriptor::kHeaderSize)
            return -30;
        if (!pStream->seek(nBase, whenceBegin))
            return -80;
        _CLimitedReadStream xHeader(pStream, _CStgDescriptor::kHeaderSize);
        _CStgDescriptor& xHead = pStorage->getHeader();
        bool bNewerVersion = false;
        if (!xHead.loadFromStream(xHeader, &bNewerVersion))
            return bNewerVersion ? -34 : -30;
        // A data area that starts past the stream's end is damage no library writes.
        const long long nHeld = nSize - nBase;
        if (xHead.getParam(_CStgDescriptor::paramDataStart) > nHeld)
            return -30;
        // A data end past the stream's end is lowered to the bytes held (in memory only;
        // the header on disk changes with the next commit). A sound file can be left so:
        // freeing space at the end cuts the stream before a commit records the smaller
        // end. Space past the stream's end holds nothing live, and new space taken from
        // the data end must never grow the file by more than what is stored there.
        pStorage->setStoredDataEnd(xHead.getParam(_CStgDescriptor::paramDataEnd));
        if (xHead.getParam(_CStgDescriptor::paramDataEnd) > nHeld)
            xHead.setParam(_CStgDescriptor::paramDataEnd, nHeld);
        pStorage->setChanged(false);
    }
    auto pTree = std::make_unique<_CFolderTree>();
    int iResult = pTree->_openStage1(pStorage.get());
    if (iResult == 0)
        iResult = pTree->_openStage2(pCallback, pUserData);
    if (iResult == 0)
        iResult = pTree->_openStage3(pStorage.get());
    if (iResult != 0)
        return iResult;
    pTree->setStorage(pStorage.get());
    m_pStorage = std::move(pStorage);
    m_pTree = std::move(pTree);
    return 0;
}

int _CStructStroage::commit()
{
    if (!m_pStorage || !m_pTree)
        return -1;
    // A record met so far claims space outside the data area: a commit could write its
    // tables over a live entry, so the container is only read.
    if (m_pStorage->isDamaged())
        return -33;
    // The tables of one commit share one deflate state; its memory goes with the commit.
    struct _CEndDeflaters
    {
        _CStorage& x;
        ~_CEndDeflaters() { x.deflaters().clear(); }
    } xEnd{*m_pStorage};
    // Damage the commit itself meets (its first allocation reads the stored free list) ends
    // it as damage found before would: nothing of it was written where the header points.
    int iTree = -1;
    try {
        iTree = m_pTree->_commitChanges();
    } catch (...) {
        if (m_pStorage->isDamaged())
            return -33;
        throw;
    }
    if (iTree < 0)
        return m_pStorage->isDamaged() ? -33 : iTree;
    const int iResult = _commitStorage();
    if (iResult < 0)
        return m_pStorage->isDamaged() ? -33 : iResult;
    // The stored free extents are not cut off the end while they are unproven (a table not
    // read yet may still use them). When the free space at the end they hold back is worth a
    // proof, the proof runs now (it only reads), so that the cut releases that space too.
    // Damage it finds ends the commit as it stands: its header is written, nothing more is.
    if (!m_pStorage->proveHeldTail() && m_pStorage->isDamaged())
        return iResult;
    const long long nReleased = m_pStorage->_shrinkToFit();
    const _CRecycle* pRecycle = m_pStorage->getRecycle();
    if (nReleased > 0 || m_pStorage->isChanged() || (pRecycle && pRecycle->isChanged()))
        return _commitStorage();
    return iResult;
}

int _CStructStroage::_commitStorage()
{
    return m_pStorage->_commit();
}

bool _CStructStroage::isDirty() const
{
    if (!m_pStorage || !m_pTree)
        return false;
    const _CRecycle* pRecycle = m_pStorage->getRecycle();
    return m_pStorage->isChanged() || (pRecycle && pRecycle->isChanged()) || m_pTree->isDescriptorDirty() ||
           m_pTree->root().isDirty();
}

bool _CStructStroage::s_xCallbackEnumEntry(const char* pszName, const char*, int64_t, void* pList)
{
    if (pList && pszName)
        static_cast<std::vector<std::string>*>(pList)->push_back(pszName);
    return true;
}

int _CStructStroage::_listDataExtents(const std::string& sFolderPath, std::set<_CTaggedExtent>& setOut)
{
    if (!m_pTree)
        return 0;
    _CFolderEntry* pTop = m_pTree->getFolder(sFolderPath, false);
    if (!pTop)
        return 0;
    const size_t nBefore = setOut.size();
    auto add = [&setOut](const _CExtents& v, const std::string& sPath) {
        for (const _CExtent& x : v)
            setOut.insert(_CTaggedExtent{x.m_nPosition, x.m_nLength, sPath});
    };
    // Depth first, each folder before its sub-folders, as a recursion over the paths
    // would go; walked over the entries themselves with a list of its own, so neither a
    // deep branch nor a stored name such as "." or ".." (which a path would resolve to
    // another folder) can make it recurse without end.
    struct _CItem
    {
        _CFolderEntry* pFolder;
        std::string sPath;
    };
    std::vector<_CItem> vStack;
    vStack.push_back(_CItem{pTop, sFolderPath});
    while (!vStack.empty()) {
        _CItem xItem = std::move(vStack.back());
        vStack.pop_back();
        _CFolderEntry* pFolder = xItem.pFolder;
        add(pFolder->m_vExtents, xItem.sPath);
        const std::string sPrefix =
            xItem.sPath.empty() || xItem.sPath == "/" ? std::string() : xItem.sPath + "/";
        for (const auto& p : pFolder->files())
            add(p->m_vExtents, sPrefix + p->getName());
        const auto& vFolders = pFolder->folders();
        for (size_t i = vFolders.size(); i-- > 0;) {
            _CFolderEntry* pSub = vFolders[i].get();
            // A table that cannot be loaded adds nothing of its branch.
            if (m_pTree->_loadFolder(m_pStorage.get(), pSub))
                vStack.push_back(_CItem{pSub, sPrefix + pSub->getName()});
        }
    }
    return int(setOut.size() - nBefore);
}

int _CStructStroage::optimizeForSize(_TProgressCallback pCallback, void* pUserData)
{
    if (!m_pStorage || !m_pTree)
        return 0;
    (void)m_pStorage->_loadRecycle();
    auto progress = [&](const char* pszCaption, const std::string& sPath) {
        bool bCancel = false;
        if (pCallback)
            pCallback(pszCaption, sPath.c_str(), pUserData, &bCancel);
        return bCancel;
    };
    // A folder table that cannot be stored ends the passes like any failed commit.
    auto commitNoThrow = [this] {
        try {
            return commit();
        } catch (const std::exception&) {
            return -1;
        }
    };
    std::set<std::string> setMoved;
    std::string sPath;
    for (;;) {
        (void)progress("Commit changes ...", sPath);
        if (commitNoThrow() < 0)
            break;
        if (progress("Determine entries ...", sPath))
            break;
        const _CRecycle* pRecycle = m_pStorage->getRecycle();
        if (!pRecycle)
            break;
        auto sumOf = [](const _CExtentSet& set) {
            long long n = 0;
            for (const _CExtent& x : set)
                n += x.m_nLength;
            return n;
        };
        if (sumOf(pRecycle->getReallocatable()) + sumOf(pRecycle->getUnproven()) < 1024)
            break;
        // Listing reads every table: each record then passed the check against the free
        // list, so what the stored table calls free is proven (or found damaged) before
        // anything is moved into it. Space still unproven (a table did not read) is never
        // moved into.
        std::set<_CTaggedExtent> setExtents;
        _listDataExtents("", setExtents);
        if (setExtents.empty() || m_pStorage->isDamaged())
            break;
        const long long nFree = sumOf(pRecycle->getReallocatable());
        if (nFree < 1024)
            break;
        sPath = setExtents.rbegin()->sPath;
        if (!setMoved.insert(sPath).second)
            break;
        _CFileEntry* pEntry = m_pTree->getFile(sPath, false);
        if (!pEntry)
            pEntry = m_pTree->getFolder(sPath, false);
        if (!pEntry)
            break;
        (void)progress("Optimize entry: ", sPath);
        if (nFree - pEntry->extentSize() < 512)
            break;
        if (pEntry->optimizeForSize(m_pStorage.get()) > 0) {
            if (pEntry->getParent())
                pEntry->_setAncestorsDirty();
            else
                m_pTree->root()._setDirtyUp();
        }
    }
    return commitNoThrow();
}

long long _CStructStroage::dump(_CStream* pTarget)
{
    if (!m_pStorage || !pTarget)
        return -1;
    const _CStgDescriptor& h = m_pStorage->getHeader();
    if (h.m_vParams.size() < 3 || h.m_vParams[2] <= 0)
        return -1;
    _CStream* pStream = m_pStorage->getStream();
    if (!pStream || !pStream->seek(m_pStorage->getBase(), whenceBegin))
        return -1;
    return _CStream::copy(*pStream, *pTarget, h.m_vParams[2], 0, kFlushComplete);
}

} // namespace kestrow_qsf5
