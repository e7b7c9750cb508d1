// Byte streams: the abstract stream, a file stream and a memory stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Classes.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Positions and sizes are 64-bit. Read and Write move at most `count` bytes and return how many
// moved (0 on a system failure); ReadBuffer and WriteBuffer raise EReadError "Stream read error" /
// EWriteError "Stream write error" when fewer moved. Seek returns the new position, or -1 when the
// target is refused (before the start) and the position stays. The base Size seeks to the end and
// back; the base SetSize does nothing.
class TStream : public TObject {
public:
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size);

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    // Copies `count` bytes from the source's position; 0 copies the whole source from its start.
    int64_t CopyFrom(TStream& source, int64_t count);
};

// fmCreate and the open modes with share modes, as the program's callers combine them.
// Open modes map to CreateFileW's GENERIC_READ / GENERIC_WRITE / both and OPEN_EXISTING; share
// modes to 0 / FILE_SHARE_READ / FILE_SHARE_WRITE / both; fmShareCompat (no share bits) lets
// others read. fmCreate is CREATE_ALWAYS (creates or truncates) for reading and writing, kept
// exclusive unless a share mode is or-ed in.
enum : uint32_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A file opened with CreateFileW (UTF-8 path). Raises EFOpenError "Cannot open file \"path\".
// <system text>" / EFCreateError "Cannot create file \"path\". <system text>" on failure.
// SetSize moves the end of file (SetEndOfFile); the position stays unless it was past the new
// end, then it is the new end. A refused SetSize raises EStreamError.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, uint32_t mode);
    ~TFileStream() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return fileName_; }
    void* Handle() const { return handle_; }

private:
    std::string fileName_;
    void* handle_ = nullptr;
};

// A growable block of memory. Seeking past the end is allowed; a write there fills the gap with
// zeros. SetSize keeps the position unless it was past the new end. LoadFromStream reads the
// whole source from its start and leaves the position at 0.
class TMemoryStream : public TStream {
public:
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }

    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::string& fileName);
    uint8_t* Memory() { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};
