// The handle of one entry (a folder or a file) of an open database, as _CDbItem's look-ups
// hand it out and its entry functions take it back: code above model/ passes these (or
// paths), never the storage library's own handles.
#pragma once

#include <cstddef>
#include <type_traits>

struct qsf5_entry;

// Not an owner: the entry belongs to the database's container, and a handle stays good while
// the entry is there and the database open (a removal of the entry or of a folder above it,
// emptying the recycle bin, or closing the database ends it). Keep one only for the command
// or the walk that looked it up, while nothing else runs that could remove entries; never in
// a member that outlives it. Null when a look-up found nothing; every entry function of
// _CDbItem answers a null handle with its failure value. One pointer, passed like one.
class _CDbEntry
{
public:
    constexpr _CDbEntry() noexcept = default;
    constexpr _CDbEntry(std::nullptr_t) noexcept {}
    // model/ alone makes handles from the container's entries.
    constexpr explicit _CDbEntry(qsf5_entry* h) noexcept : m_h(h) {}

    constexpr explicit operator bool() const noexcept { return m_h != nullptr; }
    friend constexpr bool operator==(_CDbEntry a, _CDbEntry b) noexcept { return a.m_h == b.m_h; }
    friend constexpr bool operator!=(_CDbEntry a, _CDbEntry b) noexcept { return a.m_h != b.m_h; }

    // The container's own handle, for model/ and its tests, which alone call the storage
    // library with it.
    constexpr qsf5_entry* storageHandle() const noexcept { return m_h; }

private:
    qsf5_entry* m_h = nullptr;
};

// The walks and listings pass handles by value on their hot paths: in a register, as the
// library's own pointer would be.
static_assert(std::is_trivially_copyable<_CDbEntry>::value && sizeof(_CDbEntry) == sizeof(void*),
              "a _CDbEntry is one pointer, copied as one");
