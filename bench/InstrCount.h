// Instruction counts for the benchmarks' size ratios. Wall-clock times swing with the load
// of the machine; the number of instructions an operation executes does not. Run a
// benchmark's counting mode under
//     valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --callgrind-out-file=F BENCH ...
// and only what runs inside a _CCountedScope is instrumented and counted (the set-up runs
// uninstrumented, several times faster) (bench/count-ratio.sh runs two
// sizes and prints their ratio). Outside valgrind a scope costs a few no-op instructions.
// Kernel work (page faults, file copies) is not counted: those figures stay wall-clock.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TARNEL_COUNT_BEGIN()                                                                                 \
    do {                                                                                                     \
        CALLGRIND_START_INSTRUMENTATION;                                                                     \
        CALLGRIND_TOGGLE_COLLECT;                                                                            \
    } while (0)
#define TARNEL_COUNT_END()                                                                                   \
    do {                                                                                                     \
        CALLGRIND_TOGGLE_COLLECT;                                                                            \
        CALLGRIND_STOP_INSTRUMENTATION;                                                                      \
    } while (0)
#else
#define TARNEL_COUNT_BEGIN() ((void)0)
#define TARNEL_COUNT_END() ((void)0)
#endif

class _CCountedScope
{
public:
    _CCountedScope() { TARNEL_COUNT_BEGIN(); }
    ~_CCountedScope() { TARNEL_COUNT_END(); }
    _CCountedScope(const _CCountedScope&) = delete;
    _CCountedScope& operator=(const _CCountedScope&) = delete;
};
