/*
 * Byte streams behind one virtual Read/Write/Seek interface. The base class builds Size, buffered
 * reads and writes and copying on those three. ReadBuffer and WriteBuffer turn short transfers
 * into exceptions, so CopyFrom and the load and save methods stop on the first failure. The file
 * stream wraps a CreateFileW handle chosen from the mode bits. The memory stream keeps its bytes
 * in a vector with its own position, which may lie past the end.
 */
#include "Platform/Streams.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

// ---- TStream ----------------------------------------------------------------

int64_t TStream::Size() {
    // The position is saved and restored around the seek to the end, so reading Size does not move
    // the stream.
    int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* buffer, int32_t count) {
    // A zero count never raises, even though Read returns 0 for it.
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Zero means the whole source: it is rewound first, so an empty source copies nothing and
    // returns 0.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0) return 0;
    const int32_t chunk = 64 * 1024;
    // The buffer is at most 64 KiB; 150000 bytes go as 65536, 65536 and 18928.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, chunk)));
    int64_t left = count;
    while (left > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(left, chunk));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

// ---- TFileStream ------------------------------------------------------------

namespace {

DWORD ShareFlags(uint32_t mode) {
    // The 0x00F0 mask keeps only the share bits; fmShareCompat (0) falls to the default case.
    switch (mode & 0x00F0) {
    case fmShareExclusive: return 0;
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case fmShareDenyRead: return FILE_SHARE_WRITE;
    case fmShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ;  // fmShareCompat: others may read
    }
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, uint32_t mode) : fileName_(fileName) {
    std::wstring wname = Utf8ToWide(fileName);
    HANDLE h;
    // fmCreate sets every bit in 0xFF00, so all of them must be present.
    if ((mode & fmCreate) == fmCreate) {
        // fmCreate alone keeps the file to itself while it is written; a share mode given with
        // it (fmCreate | fmShareDenyWrite ...) is honoured.
        DWORD share = (mode & 0x00F0) ? ShareFlags(mode) : 0;
        h = CreateFileW(wname.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // The error code is read at once, before building the message can change it.
            DWORD code = GetLastError();
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(code));
        }
    } else {
        DWORD access;
        // Only the low two bits pick the access; the value 3 falls to read-only.
        switch (mode & 0x0003) {
        case fmOpenWrite: access = GENERIC_WRITE; break;
        case fmOpenReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
        default: access = GENERIC_READ; break;
        }
        h = CreateFileW(wname.c_str(), access, ShareFlags(mode), nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD code = GetLastError();
            throw EFOpenError("Cannot open file \"" + fileName + "\". " + SysErrorMessage(code));
        }
    }
    handle_ = h;
}

TFileStream::~TFileStream() {
    // The constructor either stores a handle from CreateFileW or throws, and a throwing
    // constructor runs no destructor.
    if (handle_) CloseHandle(handle_);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    DWORD got = 0;
    // A failed ReadFile returns 0, the same as end of file; ReadBuffer turns that into EReadError.
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
    return static_cast<int32_t>(got);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    DWORD put = 0;
    if (!WriteFile(handle_, buffer, static_cast<DWORD>(count), &put, nullptr)) return 0;
    return static_cast<int32_t>(put);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                   : origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                      : FILE_END;
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    result.QuadPart = 0;
    if (!SetFilePointerEx(handle_, distance, &result, method)) return -1;
    return result.QuadPart;
}

void TFileStream::SetSize(int64_t size) {
    int64_t pos = Position();
    // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved to the new size
    // first.
    if (Seek(size, TSeekOrigin::soBeginning) != size || !SetEndOfFile(handle_)) {
        DWORD code = GetLastError();
        if (pos >= 0) Seek(pos, TSeekOrigin::soBeginning);
        throw EStreamError("Cannot set the size of \"" + fileName_ + "\". " + SysErrorMessage(code));
    }
    // An old position at or past the new end is not restored: position 100 with size 40 stays at
    // 40.
    if (pos < size) Seek(pos, TSeekOrigin::soBeginning);
}

// ---- TMemoryStream ----------------------------------------------------------

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    int64_t size = Size();
    // A position past the end, which Seek allows, reads nothing.
    if (count <= 0 || position_ >= size) return 0;
    // With size 10, position 7 and count 8, three bytes are copied.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - position_));
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    int64_t end = position_ + count;
    if (end > Size()) data_.resize(static_cast<size_t>(end));  // a gap after the old end reads as zeros
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
    int64_t target = base + offset;
    // A negative target is refused with -1 and leaves the position unchanged.
    if (target < 0) return -1;
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    // A negative size is treated as 0.
    if (size < 0) size = 0;
    data_.resize(static_cast<size_t>(size));
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    // shrink_to_fit also releases the vector's capacity, which SetSize(0) would keep.
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    int64_t size = stream.Size();
    SetSize(size);
    // SetSize keeps an old position that is still in range, so it is reset here.
    position_ = 0;
    if (size > 0) stream.ReadBuffer(data_.data(), static_cast<int32_t>(size));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    // Others may still read the file while it is loaded but not write to it.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& stream) {
    // The whole block is written at the target's own position, whatever position_ is; an empty
    // stream writes nothing.
    if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<int32_t>(data_.size()));
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    // fmCreate truncates an existing file and keeps it exclusive while it is written.
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}
