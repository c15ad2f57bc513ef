// Memory for the nodes of one node-based container (an ordered set of many rows), taken
// from blocks of many nodes and given back with the container, all at once.
//
// A set of tens of thousands of rows otherwise makes a heap block per row, and freeing
// them leaves that many small blocks to the allocator, which it sorts out (touching each
// again) at the next large request, the next search's. A pool serves its nodes from a few
// contiguous blocks, keeps the nodes a container erases for its later inserts, and frees
// its blocks when the container goes.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

// Nodes of one size (aligned as operator new aligns) from blocks of growing size. Not
// shared between threads: one pool serves one container.
class _CNodePool
{
public:
    _CNodePool(size_t nNodeBytes, size_t nAlign);
    ~_CNodePool();
    _CNodePool(const _CNodePool&) = delete;
    _CNodePool& operator=(const _CNodePool&) = delete;

    size_t nodeBytes() const { return m_nNode; }
    // Whether a node holds an object of that size and alignment.
    bool serves(size_t nBytes, size_t nAlign) const { return nBytes <= m_nNode && m_nAlign % nAlign == 0; }

    void* take()
    {
        if (m_pFree) {
            void* p = m_pFree;
            m_pFree = *static_cast<void**>(p);
            return p;
        }
        if (m_pNext == m_pEnd)
            addBlock();
        void* p = m_pNext;
        m_pNext += m_nNode;
        return p;
    }
    // p was taken from this pool; it serves a later take.
    void give(void* p)
    {
        *static_cast<void**>(p) = m_pFree;
        m_pFree = p;
    }

private:
    void addBlock();

    size_t m_nNode; // a node's bytes, room for a link and a multiple of the alignment
    size_t m_nAlign;
    size_t m_nBlockNodes;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    void* m_pFree = nullptr; // nodes given back, each holding the next one's address
    std::vector<void*> m_vBlocks;
};

// An allocator for a node-based container that takes its nodes from a pool of its own. A
// copied container gets a pool of its own; a moved or swapped one takes its pool along.
template <typename T> class _CPoolAllocator
{
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    _CPoolAllocator() noexcept = default;
    // The container's node allocator is made from the one it was given, sharing its pool.
    template <typename U> _CPoolAllocator(const _CPoolAllocator<U>& x) noexcept : m_pPool(x.m_pPool) {}

    _CPoolAllocator select_on_container_copy_construction() const { return _CPoolAllocator(); }

    // Blocks come from operator new, aligned for any fundamental type.
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned nodes");

    // Single nodes from the pool, which the first one makes for its type; anything else (an
    // array, a type the pool's nodes do not fit) from the heap.
    T* allocate(size_t n)
    {
        if (n == 1) {
            if (!m_pPool)
                m_pPool = std::make_shared<_CNodePool>(sizeof(T), alignof(T));
            if (m_pPool->serves(sizeof(T), alignof(T)))
                return static_cast<T*>(m_pPool->take());
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1 && m_pPool && m_pPool->serves(sizeof(T), alignof(T)))
            m_pPool->give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <typename U> bool operator==(const _CPoolAllocator<U>& x) const noexcept
    {
        return m_pPool == x.m_pPool;
    }
    template <typename U> bool operator!=(const _CPoolAllocator<U>& x) const noexcept
    {
        return m_pPool != x.m_pPool;
    }

private:
    template <typename U> friend class _CPoolAllocator;

    std::shared_ptr<_CNodePool> m_pPool;
};
