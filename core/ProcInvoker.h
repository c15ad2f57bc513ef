// The interface through which callers look up exported functions of a loaded library.
#pragma once

class _CProcInvoker
{
public:
    virtual ~_CProcInvoker() = default;
    // The address of the exported function, or null (not loaded, or no such export).
    virtual void* resolve(const char* pszName) = 0;
};
