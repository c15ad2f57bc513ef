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
    // True once every stored folder table has been read: every extent in use is known then.
    virtual bool allTablesRead() const = 0;
    // Calls fn for each extent of each record read so far: the root's table and, for every
    // folder whose table was read, the chains of its files and its sub-folders' tables.
    virtual void forEachKnownExtent(const std::function<void(const _CExtent&)>& fn) const = 0;
};

} // namespace kestrow_qsf5
