// Whole-file reading with a size cap, and replacing a file only once its new content is safely
// on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ImageFiles {

// False when the file can not be opened or read, or is larger than `maxBytes`.
bool ReadWhole(const std::string& fileName, int64_t maxBytes, std::vector<uint8_t>& bytes);
// Writes the bytes to a temporary file in the same folder, then moves it over `fileName`. On any
// failure the temporary file is removed and an existing file is left as it was; a read-only file
// is never replaced.
bool ReplaceWhole(const std::string& fileName, const void* bytes, uint32_t size);

}  // namespace ImageFiles
