// Memory a piece of work needed only for a while, handed back to the system once it is over.
#pragma once

// Gives the pages of the heap that no allocation holds back to the system, so that the
// buffers of a large passing piece of work (a whole table read and ordered) do not stay in
// the process's resident memory once freed. Costs about a walk over the free blocks.
void giveBackFreeHeap();
