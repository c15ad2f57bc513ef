// Blocks of nodes for one container.
#include "core/NodePool.h"

#include <algorithm>
#include <new>

namespace {
// A first block of a few nodes (most sets hold few rows), each next one twice the last, up
// to about 60 KiB: a block stays below the size the allocator maps pages for, so a set
// made again and again reuses the heap instead of faulting new pages in.
constexpr size_t kFirstNodes = 16;
constexpr size_t kMaxBlockBytes = 60 * 1024;
} // namespace

_CNodePool::_CNodePool(size_t nNodeBytes, size_t nAlign)
    : m_nAlign(std::max(nAlign, alignof(void*))), m_nBlockNodes(kFirstNodes)
{
    const size_t n = std::max(nNodeBytes, sizeof(void*));
    m_nNode = (n + m_nAlign - 1) / m_nAlign * m_nAlign;
}

_CNodePool::~_CNodePool()
{
    for (void* p : m_vBlocks)
        ::operator delete(p);
}

void _CNodePool::addBlock()
{
    const size_t nBytes = m_nBlockNodes * m_nNode;
    // The list's room first: a block the list could not take would be lost.
    m_vBlocks.push_back(nullptr);
    char* p = static_cast<char*>(::operator new(nBytes));
    m_vBlocks.back() = p;
    m_pNext = p;
    m_pEnd = p + nBytes;
    if ((m_nBlockNodes * 2) * m_nNode <= kMaxBlockBytes)
        m_nBlockNodes *= 2;
}
