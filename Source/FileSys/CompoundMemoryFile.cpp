/*
 * Keeps a sparse in-memory host file as 64 KiB pages keyed by page number, each created on its
 * first write, while a separate size marks where the file ends. Reads and writes walk their range
 * page by page, and missing pages read as zeros. Assign loads whole content without setting off
 * the test hooks, and the counters let tests make a chosen transfer fail.
 */
#include "FileSys/CompoundHostFile.h"

#include <algorithm>
#include <cstring>

#include "FileSys/CompoundErrors.h"

TCompoundMemoryFile::TCompoundMemoryFile(const std::vector<uint8_t>& bytes) { Assign(bytes); }

size_t TCompoundMemoryFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
    // The failure counter is checked before the bounds, so a read at or past the end still uses up
    // one allowed read.
    if (readsLeft_ == 0) throw ECompoundError(TCompoundFault::Host, "Read error");
    if (readsLeft_ > 0) --readsLeft_;
    if (offset >= size_) return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        uint64_t at = offset + done;
        uint64_t page = at / kPage;
        size_t in = static_cast<size_t>(at % kPage);
        // Chunks stop at page edges: offset 65530 for 10 bytes takes 6 bytes from page 0 and 4
        // from page 1.
        size_t chunk = std::min<size_t>(n - done, static_cast<size_t>(kPage) - in);
        auto it = pages_.find(page);
        if (it == pages_.end())
            std::memset(out + done, 0, chunk);
        else
            std::memcpy(out + done, it->second.get() + in, chunk);
        done += chunk;
    }
    return n;
}

void TCompoundMemoryFile::WriteAt(uint64_t offset, const void* buffer, size_t count) {
    // The hook runs before the failure check, so it also sees a write that then raises; writes_
    // counts only the writes that went through.
    if (OnWrite) OnWrite(offset, count);
    if (writesLeft_ == 0) throw ECompoundError(TCompoundFault::Host, "Write error");
    if (writesLeft_ > 0) --writesLeft_;
    ++writes_;
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        uint64_t at = offset + done;
        uint64_t page = at / kPage;
        size_t pos = static_cast<size_t>(at % kPage);
        size_t chunk = std::min<size_t>(count - done, static_cast<size_t>(kPage) - pos);
        auto& p = pages_[page];
        if (!p) {
            // A new page starts zeroed, so the bytes around a partial write read as zeros.
            p = std::make_unique<uint8_t[]>(kPage);
            std::memset(p.get(), 0, kPage);
        }
        std::memcpy(p.get() + pos, in + done, chunk);
        done += chunk;
    }
    // Only growth changes the size here; shrinking is left to Truncate.
    size_ = std::max(size_, offset + count);
}

void TCompoundMemoryFile::Truncate(uint64_t size) {
    if (size < size_) {
        // Drop whole pages past the end and clear the tail of the last one, so a later growth
        // reads zeros again.
        uint64_t firstDropped = (size + kPage - 1) / kPage;
        pages_.erase(pages_.lower_bound(firstDropped), pages_.end());
        if (size % kPage != 0) {
            auto it = pages_.find(size / kPage);
            if (it != pages_.end()) {
                size_t keep = static_cast<size_t>(size % kPage);
                std::memset(it->second.get() + keep, 0, kPage - keep);
            }
        }
    }
    // Growing through Truncate only moves the size; the new range reads as zeros from absent or
    // cleared pages.
    size_ = size;
}

std::vector<uint8_t> TCompoundMemoryFile::Bytes() const {
    std::vector<uint8_t> out(static_cast<size_t>(size_));
    for (const auto& [page, data] : pages_) {
        uint64_t start = page * kPage;
        // Pages come in ascending order, so the first one that starts at or past the end stops the
        // copy.
        if (start >= size_) break;
        size_t n = static_cast<size_t>(std::min<uint64_t>(kPage, size_ - start));
        std::memcpy(out.data() + start, data.get(), n);
    }
    return out;
}

void TCompoundMemoryFile::Assign(const std::vector<uint8_t>& bytes) {
    pages_.clear();
    size_ = 0;
    // The hook and the write limit are set aside while the content loads, so loading is neither
    // watched nor failed, and the write count starts again from zero.
    auto hook = std::move(OnWrite);
    OnWrite = nullptr;
    int64_t left = writesLeft_;
    writesLeft_ = -1;
    if (!bytes.empty()) WriteAt(0, bytes.data(), bytes.size());
    writes_ = 0;
    writesLeft_ = left;
    OnWrite = std::move(hook);
}
