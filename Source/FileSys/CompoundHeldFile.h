// A host file whose writes are held in memory until Flush: reads see the held bytes over the
// file's own, the size may change in memory only, and dropping the object discards everything
// not flushed. The scan works through it so that nothing reaches the container before the user
// confirms the repairs.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "FileSys/CompoundHostFile.h"

class TCachedWriteFileStream : public ICompoundHostFile {
public:
    explicit TCachedWriteFileStream(std::shared_ptr<ICompoundHostFile> file);

    // Bytes past the logical size are not read; bytes past the file's own end read as zeros.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    void WriteAt(uint64_t offset, const void* buffer, size_t count) override;
    uint64_t Size() override { return logicalSize_; }
    // Changes the logical size only.
    void Truncate(uint64_t size) override;

    // True when writes are held or the logical size differs from the size at open.
    bool IsModified() const { return !extents_.empty() || logicalSize_ != openSize_; }
    // Writes the held extents from the last to the first, then gives the file its logical size.
    void Flush();
    size_t HeldExtents() const { return extents_.size(); }

private:
    std::shared_ptr<ICompoundHostFile> file_;
    std::map<uint64_t, std::vector<uint8_t>> extents_;  // by first byte; never overlapping or touching
    uint64_t openSize_ = 0;
    uint64_t logicalSize_ = 0;
    uint64_t fileEnd_ = 0;  // the file's own bytes read through below this
};
