// The host file under a container: positional reads and writes, size and truncation.
// TCompoundMemoryFile keeps the bytes in memory, sparsely; the Win32 file is CompoundWinFile.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ICompoundHostFile {
public:
    virtual ~ICompoundHostFile() = default;
    // Reads up to count bytes at offset and returns how many were read: fewer only at the end of
    // the file. A failing read raises.
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
    // Writes all count bytes at offset, growing the file when needed (a gap reads as zeros), or raises.
    virtual void WriteAt(uint64_t offset, const void* buffer, size_t count) = 0;
    virtual uint64_t Size() = 0;
    virtual void Truncate(uint64_t size) = 0;
};

// A sparse file in memory: only the pages written hold memory, the rest reads as zeros. Tests and
// the fuzzer use its hooks to fail transfers and to watch every write.
class TCompoundMemoryFile : public ICompoundHostFile {
public:
    TCompoundMemoryFile() = default;
    explicit TCompoundMemoryFile(const std::vector<uint8_t>& bytes);

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    void WriteAt(uint64_t offset, const void* buffer, size_t count) override;
    uint64_t Size() override { return size_; }
    void Truncate(uint64_t size) override;

    std::vector<uint8_t> Bytes() const;  // the whole content; for small files
    void Assign(const std::vector<uint8_t>& bytes);

    // After `count` more successful writes (or reads) every further one raises; -1 never fails.
    void FailWritesAfter(int64_t count) { writesLeft_ = count; }
    void FailReadsAfter(int64_t count) { readsLeft_ = count; }
    uint64_t WriteCount() const { return writes_; }
    // Called before every write with its offset and length.
    std::function<void(uint64_t offset, size_t count)> OnWrite;

private:
    static constexpr uint64_t kPage = 65536;
    std::map<uint64_t, std::unique_ptr<uint8_t[]>> pages_;
    uint64_t size_ = 0;
    uint64_t writes_ = 0;
    int64_t writesLeft_ = -1;
    int64_t readsLeft_ = -1;
};
