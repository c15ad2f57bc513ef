// The entry points of the indexer library "index" as the program calls them: plain C
// functions resolved by name at every call. The types are those the library declares, so
// that each call through a resolved pointer is a call of exactly that function; the
// program keeps the handle as void* and turns it back into the library's type here.
#pragma once

#include "indexer/index.h"

namespace _CIndexerAbi {
using _THandle = idx_db*;
using _TOpen = decltype(&idx_open);
using _TSave = decltype(&idx_save);
using _TClose = decltype(&idx_close);
using _TIndex = decltype(&idx_index);
using _TDiscard = decltype(&idx_discard);
using _TIdOf = decltype(&idx_id_of);
using _TPathOf = decltype(&idx_path_of);
using _TTimeOf = decltype(&idx_time_of);
using _TCountOf = decltype(&idx_count_of);
using _TGetModify = decltype(&idx_get_modify);
using _TAdjustCache = decltype(&idx_adjust_cache);
using _TQuery = decltype(&idx_query);
using _TEnumCallback = idx_enum_cb;
using _TEnumPath = decltype(&idx_enum_path);
// Added later than the others: resolved optionally, without a warning when missing.
using _TPathsOf = decltype(&idx_paths_of);
using _TReadAhead = decltype(&idx_read_ahead);
using _TGetMeta = decltype(&idx_get_meta);
using _TSetMeta = decltype(&idx_set_meta);
using _TGetErrMsg = decltype(&_get_err_msg);

// The handle the library gave out, as the program keeps it.
inline _THandle handleOf(void* pHandle)
{
    return static_cast<_THandle>(pHandle);
}
} // namespace _CIndexerAbi
