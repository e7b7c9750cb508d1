// A read-only check of a whole container: every chain reached from the root, the free list and
// the ownership of each sector, and that the file holds the bytes in use of every chain (as
// strict as the reader: a sound container never reads as corrupt). Used by the tests, the
// fuzzer and the benchmarks.
#pragma once

#include <string>
#include <vector>

#include "FileSys/CompoundStore.h"

struct TCompoundVerifyResult {
    std::vector<std::string> problems;  // broken invariants; empty for a sound container
    uint32_t lostSectors = 0;           // sectors in no chain, not free and not held (left by failed writes)
    uint32_t items = 0;                 // used entries reached, the root included
    bool Sound() const { return problems.empty(); }
};

TCompoundVerifyResult VerifyCompound(TCompoundStore& store);
