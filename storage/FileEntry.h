// A named file of the folder tree: its entry record, its parent link, name and hint, and
// the writer and reader of its stored contents (packing, content prefix, scrambling).
#pragma once

#include "storage/Entry.h"

#include <string>
#include <vector>

namespace kestrow_qsf5 {

class _CFolderEntry;
class _CHashVal;
class _CStgAppendStream;
class _CStorage;

class _CFileEntry : public _CEntry
{
public:
    // Byte the stored bytes are XORed with when the access check is on (algorithm 127).
    static constexpr unsigned char kScrambleByte = 0xA5;
    // The content prefix (recovery information) in front of every stored chain.
    static constexpr int kPrefixSize = 28;
    // Buffer threshold of the append streams that contents are written through.
    static constexpr long long kAppendThreshold = 2 * 1024 * 1024;

    // pParent (not owned) is null for the root folder.
    _CFileEntry(_CFolderEntry* pParent, const std::string& sName);
    // The same for a record about to be read or copied in: its fields all zero, neither the
    // clock nor the generator asked.
    _CFileEntry(_CFolderEntry* pParent, const std::string& sName, _CToBeRead);
    ~_CFileEntry() override;

    _CFolderEntry* getParent() const { return m_pParent; }
    void setParent(_CFolderEntry* pParent) { m_pParent = pParent; }
    const std::string& getName() const { return m_sName; }
    const std::string& getHint() const { return m_sHint; }

    // The file record: version 1, name, hint, entry record. False on any failure.
    [[nodiscard]] bool _saveToStream(_CStream& stream) const;
    [[nodiscard]] bool _loadFromStream(_CStream& stream);

    // Stores nSize bytes of the source (-1: all of it) as new contents behind a content
    // prefix tagged pszTag. Returns the source bytes stored, or -1; on failure the
    // previous contents and fields stay.
    long long _streamIn(_CStorage* pStorage, _CStream* pSource, const long long& nSize, bool bSingle,
                        const char* pszTag, const _CQsfPackOpt2& xOpt);
    // The same for contents deflated already: sPacked is the zlib stream of nSize bytes
    // whose Adler-32 is nAdler (the options must say deflate). Returns nSize, or -1.
    long long _streamInPacked(_CStorage* pStorage, const std::string& sPacked, uint32_t nAdler,
                              long long nSize, bool bSingle, const char* pszTag, const _CQsfPackOpt2& xOpt);
    // Writes the unpacked contents to the target; their length, 0 when nothing is stored,
    // -1 on failure (a checksum failure comes after the bytes were delivered). With
    // pFromCopy, small contents are read through the storage's table copy
    // (_CStorage::_readTableAt), and *pFromCopy tells whether they came from it.
    long long _streamOut(_CStorage* pStorage, _CStream* pTarget, const char* pszTag, const _CHashVal& xKey,
                         bool* pFromCopy = nullptr) const;
    // The same into the first bytes of vOut (grown where it is too small, never shrunk, so
    // that its room serves the next read): small contents restored in one step, with the
    // checks of the stream road and its answers (-1 on any failure, vOut then not
    // meaningful); larger ones through it.
    long long _streamOut(_CStorage* pStorage, std::vector<unsigned char>& vOut, const char* pszTag,
                         const _CHashVal& xKey, bool* pFromCopy = nullptr) const;
    // The 28-byte prefix with this entry's digest, salt, checksum and pack size.
    [[nodiscard]] bool _writeRecoveryInfo(_CStream& stream, const char* pszTag,
                                          const _CQsfPackOpt& xOpt) const;
    // True when the prefix has the tag, this entry's digest and this entry's salt.
    [[nodiscard]] bool _readRecoveryInfo(_CStream& stream, const char* pszTag) const;
    // Moves the stored bytes (prefix included, unchanged) into newly allocated space.
    // Returns the bytes copied, 0 when nothing is stored, -1 for a null storage.
    long long optimizeForSize(_CStorage* pStorage);

    // True when the hint changed (the modify time becomes now); false for the root.
    bool setHint(const std::string& sHint);
    // -6 for the root, -61 for an invalid name, 1 when unchanged, 0 after the change.
    int _setName(const std::string& sName);

    // Marks the parent folder and each ancestor dirty.
    void _setAncestorsDirty();
    // Adds nDelta to counter iIndex of the parent folder and each ancestor.
    void _addAncestorsStat(size_t iIndex, int64_t nDelta);

protected:
    // What both writers end with once the stored bytes are in xAppend: the chain is taken,
    // the prefix rewritten with the final values and checked, the old chain trashed and the
    // fields set. nCopied on success, else -1 (the previous contents and fields stay).
    long long takeStored(_CStorage* pStorage, _CStgAppendStream& xAppend, const char* pszTag,
                         const _CQsfPackOpt2& xOpt2, uint32_t nAdler, long long nPacked, long long nCopied);

    _CFolderEntry* m_pParent;
    std::string m_sName;
    std::string m_sHint;

    friend class _CFolderEntry;
};

// The extents of v that lie inside the container's data area (from the data start to the
// data end). A damaged record may name any position, the header's or one beyond the data
// included; handing such an extent to the free list would let a later store overwrite
// the header or live data, so only these are ever trashed.
_CExtents _extentsInside(const _CStorage* pStorage, const _CExtents& v);

} // namespace kestrow_qsf5
