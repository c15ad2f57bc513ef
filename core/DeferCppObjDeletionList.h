// A vector of heap objects that it owns: every held object is deleted, first to last,
// when the list is destroyed (loaders, deferred file deletions, search stages ...).
#pragma once

#include <vector>

template <typename T> class _CDeferCppObjDeletionList : public std::vector<const T*>
{
public:
    _CDeferCppObjDeletionList() = default;
    _CDeferCppObjDeletionList(const _CDeferCppObjDeletionList&) = delete;
    _CDeferCppObjDeletionList& operator=(const _CDeferCppObjDeletionList&) = delete;

    virtual ~_CDeferCppObjDeletionList()
    {
        for (const T* p : *this)
            delete p; // deleting a null pointer does nothing
    }
};
