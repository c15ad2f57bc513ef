// A folder table seen in its stored bytes: the records of its files and sub-folders read in
// place, without an entry made for any of them, for a look that keeps nothing of the table.
#pragma once

#include "storage/Serial.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrow_qsf5 {

class _CEntry;

// One file or sub-folder record of a table (docs/storage-format.md), pointing into the
// table's bytes: valid while they are.
struct _CRecordView
{
    std::string_view sName, sHint;
    const unsigned char* pFixed = nullptr; // the entry record from its version byte on
    const unsigned char* pExtents = nullptr;
    size_t nExtents = 0;
    const unsigned char* pAppData = nullptr;
    size_t nAppData = 0;
    const unsigned char* pReserved = nullptr;
    size_t nReserved = 0;

    int64_t attr() const;
    int64_t appAttr() const;
    int64_t modifyTime() const;
    int64_t fileSize() const;
    int64_t packSize() const;
    _CExtent extent(size_t i) const;
    // The entry record's fields as its entry holds them once read (the name and the hint
    // are the entry's own, not the record's).
    void copyRecordTo(_CEntry& x) const;
};

class _CFolderTableView
{
public:
    // Reads the table in the nSize bytes at p, which must outlive the view's answers. False
    // for bytes _CFolderEntry::_loadFromStream refuses (a wrong version, a count or a length
    // past the bytes, a record cut short); no bytes are an empty table.
    [[nodiscard]] bool read(const unsigned char* p, size_t nSize);

    const std::vector<_CRecordView>& files() const { return m_vFiles; }
    const std::vector<_CRecordView>& folders() const { return m_vFolders; }
    // The folder's statistics as stored (any number of counters).
    size_t statCount() const { return m_nStats; }
    int64_t stat(size_t i) const;
    // The bytes the table took from the start of what read was given.
    size_t bytesRead() const { return m_nBytesRead; }
    // The first file or sub-folder of the name in list order, ASCII case ignored (what
    // _CFolderEntry::findFile and findFolder find in the same table), or null.
    const _CRecordView* findFile(std::string_view sName) const;
    const _CRecordView* findFolder(std::string_view sName) const;

private:
    // The names of a large list by a hash of their ASCII-folded bytes: slots of a power of
    // two holding 1 + the place of the first record of each folded name (0: empty).
    struct _CNames
    {
        std::vector<uint32_t> vSlots;
        bool bBuilt = false;
    };
    const _CRecordView* find(const std::vector<_CRecordView>& v, _CNames& xNames,
                             std::string_view sName) const;

    std::vector<_CRecordView> m_vFiles, m_vFolders;
    const unsigned char* m_pStats = nullptr;
    size_t m_nStats = 0;
    size_t m_nBytesRead = 0;
    mutable _CNames m_xFileNames, m_xFolderNames;
};

} // namespace kestrow_qsf5
