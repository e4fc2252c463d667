#pragma once
// Zeroed memory for pictures: blocks of many megabytes are asked to be backed by
// large pages. Filling 70 MB of fresh small pages costs a fault per 4 KB, which on
// a virtual machine takes longer than decoding the picture into them.
// The block is released with std::free.

#include <cstddef>

namespace lfplat {

void* AllocateZeroed(size_t bytes);

// Has the pages of [start, start + bytes) that are whole inside it backed now, ready to
// be written, without changing what they hold. Threads that will each write a little of
// every page of a block prepare a share each first: otherwise they all fault on the
// same pages at once and one of them ends up zeroing most of the block while the others
// wait. Advice only: an older kernel ignores it.
void PrepareForWriting(void* start, size_t bytes);

}  // namespace lfplat
