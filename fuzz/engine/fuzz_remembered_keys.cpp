// The remembered-keys list file from any bytes: it reads back whole or not at all, and what it
// reads writes out as a file that reads back to the same list.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/RememberedKeys.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private copy of exactly `size` bytes, so any read past it is caught.
    std::vector<uint8_t> file(data, data + size);
    TRememberedKeys keys;
    if (!keys.Load(file.data(), file.size())) {
        Check(keys.Count() == 0);
        return 0;
    }
    const std::vector<uint8_t> saved = keys.Save();
    TRememberedKeys again;
    Check(again.Load(saved.data(), saved.size()));
    Check(again.Count() == keys.Count());
    Check(again.Save() == saved);
    // The rule never trusts an entry for another size.
    uint32_t key = 0;
    (void)keys.Trusted("C:\\a.jpg", 1, 1, key);
    return 0;
}
