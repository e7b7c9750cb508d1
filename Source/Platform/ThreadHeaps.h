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
namespace ThreadHeaps {

// True when `p` came from this operator new (tests check that the program's allocations do).
bool Owns(const void* p);
// The heaps, for checking their consistency.
constexpr unsigned kCount = 16;
void* Heap(unsigned index);

}  // namespace ThreadHeaps
