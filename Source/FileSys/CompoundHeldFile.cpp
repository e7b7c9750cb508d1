#include "FileSys/CompoundHeldFile.h"

#include <algorithm>
#include <cstring>

TCachedWriteFileStream::TCachedWriteFileStream(std::shared_ptr<ICompoundHostFile> file) : file_(std::move(file)) {
    openSize_ = logicalSize_ = fileEnd_ = file_->Size();
}

size_t TCachedWriteFileStream::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (offset >= logicalSize_) return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, logicalSize_ - offset));
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t pos = offset;
    const uint64_t end = offset + n;
    // The extent that could cover pos: the last one starting at or before it.
    auto it = extents_.upper_bound(pos);
    if (it != extents_.begin()) --it;
    while (pos < end) {
        while (it != extents_.end() && it->first + it->second.size() <= pos) ++it;
        if (it != extents_.end() && it->first <= pos) {
            size_t in = static_cast<size_t>(pos - it->first);
            size_t chunk = static_cast<size_t>(std::min<uint64_t>(end - pos, it->second.size() - in));
            std::memcpy(out + (pos - offset), it->second.data() + in, chunk);
            pos += chunk;
            continue;
        }
        uint64_t stop = it == extents_.end() ? end : std::min<uint64_t>(end, it->first);
        size_t chunk = static_cast<size_t>(stop - pos);
        size_t got = pos < fileEnd_ ? file_->ReadAt(pos, out + (pos - offset), static_cast<size_t>(std::min<uint64_t>(chunk, fileEnd_ - pos))) : 0;
        if (got < chunk) std::memset(out + (pos - offset) + got, 0, chunk - got);
        pos = stop;
    }
    return n;
}

void TCachedWriteFileStream::WriteAt(uint64_t offset, const void* buffer, size_t count) {
    if (count == 0) return;
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint64_t first = offset, last = offset + count;  // [first, last)
    // Every extent that overlaps or touches the new bytes joins them.
    auto it = extents_.upper_bound(first);
    if (it != extents_.begin()) {
        auto prev = std::prev(it);
        if (prev->first + prev->second.size() >= first) it = prev;
    }
    if (it == extents_.end() || it->first > last) {
        extents_.emplace(first, std::vector<uint8_t>(in, in + count));
    } else {
        uint64_t start = std::min(first, it->first);
        uint64_t stop = last;
        auto end = it;
        while (end != extents_.end() && end->first <= last) {
            stop = std::max<uint64_t>(stop, end->first + end->second.size());
            ++end;
        }
        std::vector<uint8_t> merged(static_cast<size_t>(stop - start));
        for (auto e = it; e != end; ++e)
            std::memcpy(merged.data() + (e->first - start), e->second.data(), e->second.size());
        std::memcpy(merged.data() + (first - start), in, count);
        extents_.erase(it, end);
        extents_.emplace(start, std::move(merged));
    }
    logicalSize_ = std::max(logicalSize_, last);
}

void TCachedWriteFileStream::Truncate(uint64_t size) {
    // Held bytes past the new end go; growing again reads zeros there.
    auto it = extents_.lower_bound(size);
    extents_.erase(it, extents_.end());
    if (!extents_.empty()) {
        auto& [start, bytes] = *std::prev(extents_.end());
        if (start + bytes.size() > size) bytes.resize(static_cast<size_t>(size - start));
    }
    // The file's own bytes past the cut must not show again when the size grows later.
    fileEnd_ = std::min(fileEnd_, size);
    logicalSize_ = size;
}

void TCachedWriteFileStream::Flush() {
    // Bytes cut off in memory and grown again read as zeros: the file is cut there first.
    if (fileEnd_ < file_->Size() && fileEnd_ < logicalSize_) file_->Truncate(fileEnd_);
    for (auto it = extents_.rbegin(); it != extents_.rend(); ++it)
        file_->WriteAt(it->first, it->second.data(), it->second.size());
    extents_.clear();
    if (file_->Size() != logicalSize_) file_->Truncate(logicalSize_);
    openSize_ = fileEnd_ = logicalSize_;
}
