// One open cache file: a handle held for one read or one write of a record, closed when the
// object goes. Opening tells "the file is not there" apart from "the file is there but another
// process holds it", which retries briefly and then fails: a record is never rebuilt empty (and
// its keywords written over) just because its file was busy.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/SysUtils.h"

GLIMMORA_EXCEPTION(EMetaCacheError, Exception);

class TMetaCacheFile {
public:
    enum class TOpen { Opened, NotFound };

    TMetaCacheFile() = default;
    TMetaCacheFile(const TMetaCacheFile&) = delete;
    TMetaCacheFile& operator=(const TMetaCacheFile&) = delete;
    ~TMetaCacheFile();

    // Reading while others may read too (no writer). NotFound when the file or its folder is
    // missing; EMetaCacheError when it stays locked or can not be opened otherwise.
    TOpen OpenRead(const std::string& path);
    // Reading, nobody else at all (the clean-up's look at a file it may delete). False at once
    // when the file is busy or missing: the clean-up skips it.
    bool TryOpenExclusive(const std::string& path);
    // Reading and writing, exclusive, made when missing and never truncated. EMetaCacheError
    // when it stays locked or can not be opened.
    void OpenWrite(const std::string& path);

    bool IsOpen() const { return handle_ != nullptr; }
    void Close();
    int64_t Size() const;
    // The open file's byte length and last-write time (a file time); false when not known.
    bool Stamp(uint64_t& length, uint64_t& lastWrite) const;
    // Reads up to `count` bytes at `offset`; returns how many were read.
    size_t ReadAt(int64_t offset, void* buffer, size_t count) const;
    // Writes all bytes at `offset`; EMetaCacheError when it can not.
    void WriteAt(int64_t offset, const void* buffer, size_t count);

    // How long a busy file is waited for, in attempts and milliseconds between them.
    static constexpr int kAttempts = 8;
    static constexpr unsigned kRetryDelayMs = 25;

private:
    void* handle_ = nullptr;
    std::string path_;
};

// A cache file's byte length and last-write time without opening it; false when it is missing
// or can not be looked at.
bool CacheFileStamp(const std::string& path, uint64_t& length, uint64_t& lastWrite);
