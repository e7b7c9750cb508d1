// The program's operator new and delete: each thread allocates from one of a few private heaps.
#pragma once

#include <cstddef>

// The C library's malloc takes one heap's lock for every block. Under Wine that lock does not
// scale: eight loader threads making records side by side spend most of their time waiting for
// it (eight threads took nine times as long as one for the same number of blocks), and the
// interface thread, attaching the records they made, waits behind them. Here every thread takes
// its blocks from one of sixteen heaps, chosen by its thread id, so that threads seldom share a
// lock; a block remembers its heap, and any thread may free it. Blocks keep the C library's
// alignment (eight bytes). The aligned forms of new and delete stay the C++ library's.
//
// Blocks of more than 8 KB up to 512 KB (thumbnails, the bytes of a small picture file) come
// from heaps of their own, one per size class, each block the whole size of its
// class (16, 32, 64, 128, 256 or 512 KB). Mixed in one heap with the small blocks that stay
// (index entries, remembered keys), buffers that differ a little in size left holes that the
// next, slightly larger buffer did not fit: under Wine the heaps grew by 12 MB with every
// thousand pictures shown and never gave it back. Blocks of one size always fit each other's
// holes. Threads share them as they share the small blocks' heaps, eight ways: loader threads
// making thumbnails side by side seldom wait for each other's lock.
namespace ThreadHeaps {

// True when `p` came from this operator new (tests check that the program's allocations do).
bool Owns(const void* p);
// The heaps, for checking their consistency and size: the threads' heaps, then for each group
// of threads one per size class of the larger blocks.
constexpr unsigned kThreadHeaps = 16;
constexpr unsigned kClassHeaps = 6;
constexpr unsigned kClassGroups = 8;
constexpr unsigned kCount = kThreadHeaps + kClassGroups * kClassHeaps;
void* Heap(unsigned index);

}  // namespace ThreadHeaps
