// The free heap given back through the C library's own call where it has one.
#include "core/FreeHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void giveBackFreeHeap()
{
#if defined(__GLIBC__)
    // Freed blocks below the heap's top stay mapped otherwise (the allocator keeps them for
    // reuse): 0 keeps no pad at the top.
    (void)malloc_trim(0);
#endif
}
