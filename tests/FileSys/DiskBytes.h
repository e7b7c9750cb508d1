// Whole files read and written through the container's own host-file class, for tests that
// compare or damage a container file byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileSys/CompoundWinFile.h"

// Reads beside a holder that lets others read (the sector editor); a mounted drive, held
// exclusively, still cannot be read.
inline std::vector<uint8_t> ReadDisk(const std::string& path) {
    TCompoundWinFile f(path, TCompoundWinFile::TOpen::Existing, TCompoundWinFile::TShare::ReadWrite,
                       TCompoundWinFile::TAccess::Read);
    std::vector<uint8_t> b(size_t(f.Size()));
    f.ReadAt(0, b.data(), b.size());
    return b;
}

inline void WriteDisk(const std::string& path, const std::vector<uint8_t>& bytes) {
    TCompoundWinFile f(path, TCompoundWinFile::TOpen::CreateAlways);
    f.WriteAt(0, bytes.data(), bytes.size());
}
