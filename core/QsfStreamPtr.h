// Owner of a storage-library stream handle: destroys it through the loaded library.
#pragma once

#include "storage/qsf5.h"

#include <memory>

struct _CQsfStreamDeleter
{
    // Resolves destroy_stream through g_xQsfDll at the moment of the call.
    void operator()(qsf5_stream* pStream) const;
};

using _CQsfStreamPtr = std::unique_ptr<qsf5_stream, _CQsfStreamDeleter>;

// A stream over the caller's bytes, which must stay alive and unchanged while it is used;
// null when the library lacks create_stream_memory_buffer or destroy_stream.
_CQsfStreamPtr makeMemoryStream(const void* pData, long long nSize);
