// The host file of a container on disk: opened with no sharing at all (a mounted drive, a scan),
// or held by the sector editor with others allowed to read it but never to write it. Every
// transfer moves the file pointer and reads or writes under the object's own lock, so a seek and
// its transfer are one step against every other transfer on the same file.
#pragma once

#include <mutex>
#include <string>

#include "FileSys/CompoundHostFile.h"

class TCompoundWinFile : public ICompoundHostFile {
public:
    enum class TOpen { Existing, CreateAlways, CreateNew };  // CreateNew fails when the file exists
    // What others may do with the file while this object holds it: nothing; only read it (then
    // an opener that wants to write, or that does not let this object write, fails); or read and
    // write it (a reader that looks at a file others hold).
    enum class TShare { None, Read, ReadWrite };
    // Read and write access, or reading only (every write then raises EWriteError).
    enum class TAccess { ReadWrite, Read };
    // Raises EFOpenError (existing) or EFCreateError (create) with the system's reason.
    TCompoundWinFile(const std::string& path, TOpen how, TShare share = TShare::None, TAccess access = TAccess::ReadWrite);
    ~TCompoundWinFile() override;
    TCompoundWinFile(const TCompoundWinFile&) = delete;
    TCompoundWinFile& operator=(const TCompoundWinFile&) = delete;

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    void WriteAt(uint64_t offset, const void* buffer, size_t count) override;
    uint64_t Size() override;
    void Truncate(uint64_t size) override;
    const std::string& Path() const { return path_; }
    bool Writable() const { return writable_; }

private:
    void SeekTo(uint64_t offset);

    std::string path_;
    void* handle_ = nullptr;
    bool writable_ = true;
    std::mutex mutex_;
};
