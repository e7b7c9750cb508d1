/*
 * Wraps one Win32 file handle for positional reads and writes. The handle is opened for reading
 * and writing with no sharing, which makes callers open it only around each access. ReadAt and
 * WriteAt split large requests into chunks of at most 1 GiB and address each chunk through an
 * OVERLAPPED offset, so the file pointer is not used. Failures are raised as exceptions that carry
 * the path and the system message.
 */
#include "Engine/FileSys/CompoundWinFile.h"

#include <windows.h>

#include <algorithm>

#include "Platform/SysUtils.h"

TCompoundWinFile::TCompoundWinFile(const std::string& path, TOpen how) : path_(path) {
    // Share mode 0: while this object lives, any other open of the same file fails, including
    // another instance in this process.
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0 /* no sharing */, nullptr,
                           how == TOpen::Existing ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        std::string why = "Cannot open file \"" + path + "\". " + SysErrorMessage(code);
        // An open of an existing file raises EFOpenError, and a create raises EFCreateError.
        if (how == TOpen::Existing) throw EFOpenError(why);
        throw EFCreateError("Cannot create file \"" + path + "\". " + SysErrorMessage(code));
    }
    handle_ = h;
}

TCompoundWinFile::~TCompoundWinFile() {
    // The handle is set only after a successful open, because the constructor throws otherwise.
    if (handle_) CloseHandle(handle_);
}

// Splits the 64-bit offset into two halves; 0x100000200 gives Offset 0x200 and OffsetHigh 1.
static OVERLAPPED At(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = DWORD(offset);
    o.OffsetHigh = DWORD(offset >> 32);
    return o;
}

size_t TCompoundWinFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        // The DWORD count is capped at 1 GiB, so a 3 GiB request takes three calls.
        DWORD chunk = DWORD(std::min<size_t>(count - done, 1u << 30));
        OVERLAPPED o = At(offset + done);
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<uint8_t*>(buffer) + done, chunk, &got, &o)) {
            DWORD code = GetLastError();
            // End of file is not an error: the bytes read so far are returned, which may be fewer
            // than requested.
            if (code == ERROR_HANDLE_EOF) break;
            throw EReadError("Read error on \"" + path_ + "\". " + SysErrorMessage(code));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

void TCompoundWinFile::WriteAt(uint64_t offset, const void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        DWORD chunk = DWORD(std::min<size_t>(count - done, 1u << 30));
        OVERLAPPED o = At(offset + done);
        DWORD put = 0;
        // A zero-byte write also counts as failure, which keeps the loop from spinning without
        // progress.
        if (!WriteFile(handle_, static_cast<const uint8_t*>(buffer) + done, chunk, &put, &o) || put == 0)
            throw EWriteError("Write error on \"" + path_ + "\". " + SysErrorMessage(GetLastError()));
        done += put;
    }
}

uint64_t TCompoundWinFile::Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) RaiseLastOSError();
    return uint64_t(size.QuadPart);
}

void TCompoundWinFile::Truncate(uint64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(size);
    // Sets the end at size, which can also lengthen the file.
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) RaiseLastOSError();
}
