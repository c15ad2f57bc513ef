// Big integers of the script objects over GMP, loaded at run time into g_xGmpDll. For now
// only the memory hook: GMP allocates through the program's own functions.
#pragma once

#include <cstddef>

class _CMpz
{
public:
    // Installs s_alloc, s_realloc and s_free with GMP's "__gmp_set_memory_functions" when
    // g_xGmpDll exports it; does nothing otherwise. True when they were installed.
    static bool hookMemoryFunctions();

    static void* s_alloc(size_t nSize);
    static void* s_realloc(void* pOld, size_t nOldSize, size_t nNewSize);
    static void s_free(void* p, size_t nSize);
};
