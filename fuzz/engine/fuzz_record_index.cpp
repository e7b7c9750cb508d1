// The record index file from any bytes: it reads back whole or not at all, and what it reads
// writes out as a file that reads back to the same index.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/RecordIndex.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private copy of exactly `size` bytes, so any read past it is caught.
    std::vector<uint8_t> file(data, data + size);
    TRecordIndex index;
    if (!index.Load(file.data(), file.size())) {
        Check(index.Count() == 0);
        return 0;
    }
    const std::vector<uint8_t> saved = index.Save();
    Check(saved == file);  // one form only: what reads back is exactly what would be written
    TRecordIndex again;
    Check(again.Load(saved.data(), saved.size()));
    Check(again.Count() == index.Count());
    // Every entry found comes back unchanged through a Put.
    index.ForgetWhere([&](uint32_t key, int32_t contentSize) {
        TIndexedRecord record;
        Check(again.Find(key, contentSize, record));
        Check(!again.Put(key, contentSize, record));
        return false;
    });
    return 0;
}
