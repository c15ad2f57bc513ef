// The tag kinds that frame extents, and the pair of tags a writer puts around one extent.
// Tag and extent layout: docs/storage-format.md.
#pragma once

#include <cstdint>

namespace kestrow_qsf5 {

// Kind bytes of the 14-byte extent tags.
enum : int8_t {
    tagChainHead = 0x5E, // '^': previous extent of the chain, -1 for the first
    tagChainTail = 0x24, // '$': next extent of the chain, -1 for the last
    tagRecycle = 0x40,   // '@': head 0, tail -1 around the stored recycle table
    tagWiped = 0x2A,     // '*': head 0, tail -1 on a wiped extent
    tagSuperHead = 0x21, // '!': head of a super block, value -1
    tagSuperTail = 0x7E, // '~': tail of a super block, value -1
};

// What a writer hands to _CStorage::_writeDataAt for the head and the tail of an extent.
struct _CExtentTag
{
    int8_t nHeadKind = tagChainHead;
    int8_t nTailKind = tagChainTail;
    int64_t nHeadValue = -1;
    int64_t nTailValue = -1;
};

} // namespace kestrow_qsf5
