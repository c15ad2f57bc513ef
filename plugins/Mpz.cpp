#include "plugins/Mpz.h"

#include "core/QLibraryEx.h"

#include <cstdlib>
#include <new>

namespace
{
using _TAlloc = void* (*)(size_t);
using _TRealloc = void* (*)(void*, size_t, size_t);
using _TFree = void (*)(void*, size_t);
using _TSetMemoryFunctions = void (*)(_TAlloc, _TRealloc, _TFree);
} // namespace

bool _CMpz::hookMemoryFunctions()
{
    auto fn = g_xGmpDll.resolveAs<_TSetMemoryFunctions>("__gmp_set_memory_functions");
    if (!fn) {
        return false;
    }
    fn(&_CMpz::s_alloc, &_CMpz::s_realloc, &_CMpz::s_free);
    return true;
}

// GMP has no way to report a failed allocation to its caller; like its own default
// functions these end the process rather than hand back null.
void* _CMpz::s_alloc(size_t nSize)
{
    void* p = std::malloc(nSize ? nSize : 1);
    if (!p) {
        std::abort();
    }
    return p;
}

void* _CMpz::s_realloc(void* pOld, size_t /*nOldSize*/, size_t nNewSize)
{
    void* p = std::realloc(pOld, nNewSize ? nNewSize : 1);
    if (!p) {
        std::abort();
    }
    return p;
}

void _CMpz::s_free(void* p, size_t /*nSize*/)
{
    std::free(p);
}
