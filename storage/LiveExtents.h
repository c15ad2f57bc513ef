// What the folder tree can tell the space layer about the extents in use, so that a free
// list read from the container is checked against them before any of it is handed out.
#pragma once

#include "storage/Serial.h"

#include <functional>

namespace kestrow_qsf5 {

class _CLiveExtentSource
{
public:
    virtual ~_CLiveExtentSource() = default;
    // True once the records of every stored folder table have been checked (each table read
    // into the tree, or read by the walk that proves the free list): every extent in use was
    // then checked against the free list.
    virtual bool allExtentsChecked() const = 0;
    // Calls fn for each extent of each record read so far: the root's table and, for every
    // folder whose table was read, the chains of its files and its sub-folders' tables.
    virtual void forEachKnownExtent(const std::function<void(const _CExtent&)>& fn) const = 0;
    // What a proof of the free list would read: the stored bytes of the folder tables not
    // read yet, as far as the tree's counters tell (an estimate; 0 or more).
    virtual long long proofCost() const = 0;
    // Proves the free list now: checks the records of every table not read yet against it (a
    // walk to its end; it only reads) and makes it free when no damage was found.
    virtual void proveFreeSpace() = 0;
};

} // namespace kestrow_qsf5
