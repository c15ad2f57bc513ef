// The hooks through which lower folders reach the program's own parts, installed once at
// start-up (tests of the program's parts install them the same way).
#pragma once

class _CProgramHooks
{
public:
    static void install();
};
