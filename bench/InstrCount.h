// Instruction counts for the benchmarks' size ratios. Wall-clock times swing with the load
// of the machine; the number of instructions an operation executes does not. Run a
// benchmark's counting mode under
//     valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=F BENCH ...
// and only what runs inside a _CCountedScope is counted (bench/count-ratio.sh runs two
// sizes and prints their ratio). Outside valgrind a scope costs two no-op instructions.
// Kernel work (page faults, file copies) is not counted: those figures stay wall-clock.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TARNEL_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#define TARNEL_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define TARNEL_TOGGLE_COUNT() ((void)0)
#define TARNEL_UNDER_VALGRIND() false
#endif

class _CCountedScope
{
public:
    _CCountedScope() { TARNEL_TOGGLE_COUNT(); }
    ~_CCountedScope() { TARNEL_TOGGLE_COUNT(); }
    _CCountedScope(const _CCountedScope&) = delete;
    _CCountedScope& operator=(const _CCountedScope&) = delete;
};
