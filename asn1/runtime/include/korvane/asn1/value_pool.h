// The heap of the ASN.1 value objects: a decoded unit is a tree of small objects (one per
// pointer member and CHOICE alternative), created and destroyed by the dozen for each unit.
// AsnType's operator new and delete route them here.
//
// Blocks up to kLargestPooledBlock octets, in steps of 16, are kept on a free list per size
// and thread for reuse, at most kPooledBlocksPerSize of each size; larger blocks, and every
// block of a build with AddressSanitizer (which must see each free to find misuse), go to
// the global operator new and delete. A block may be freed on another thread than the one
// that made it: it then joins the freeing thread's list. A thread's list is handed back to
// the global heap when the thread ends.
//
// Thread rules: every list belongs to one thread; no locks.
#pragma once

#include <cstddef>

namespace korvane::asn1 {

inline constexpr std::size_t kLargestPooledBlock = 256;
inline constexpr std::size_t kPooledBlocksPerSize = 128;

// A block of at least `size` octets, aligned for any value object; throws std::bad_alloc.
void* AllocateValue(std::size_t size);
// Gives back a block from AllocateValue of the same size.
void FreeValue(void* block, std::size_t size) noexcept;

}  // namespace korvane::asn1
