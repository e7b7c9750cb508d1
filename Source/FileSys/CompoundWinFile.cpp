/*
 * Wraps a Windows file handle as a container's host file. The constructor maps the open, share and
 * access choices onto CreateFileW and turns a failure into EFOpenError or EFCreateError. ReadAt,
 * WriteAt and Truncate each place the handle's one file pointer with SeekTo and then act while
 * holding mutex_, so no other transfer can move the pointer between a seek and its transfer.
 * Transfers are cut into pieces that fit the DWORD count of ReadFile and WriteFile.
 */
#include "FileSys/CompoundWinFile.h"

#include <windows.h>

#include <algorithm>

#include "Platform/SysUtils.h"

TCompoundWinFile::TCompoundWinFile(const std::string& path, TOpen how, TShare share, TAccess access)
    : path_(path), writable_(access == TAccess::ReadWrite) {
    const DWORD rights = writable_ ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Example: TShare::Read gives FILE_SHARE_READ alone, so another opener that asks for write
    // access fails while this handle is open.
    const DWORD others = share == TShare::ReadWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE : share == TShare::Read ? FILE_SHARE_READ : 0;
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), rights, others, nullptr,
                           how == TOpen::Existing ? OPEN_EXISTING : how == TOpen::CreateNew ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        std::string why = "Cannot open file \"" + path + "\". " + SysErrorMessage(code);
        // Only TOpen::Existing reports an open failure; CreateAlways and CreateNew both report a
        // create failure, with the same system message.
        if (how == TOpen::Existing) throw EFOpenError(why);
        throw EFCreateError("Cannot create file \"" + path + "\". " + SysErrorMessage(code));
    }
    handle_ = h;
}

TCompoundWinFile::~TCompoundWinFile() {
    if (handle_) CloseHandle(handle_);
}

// Transfers go through the file pointer rather than an OVERLAPPED offset: on a handle opened
// for synchronous I/O both are exact, and Wine serves the positional form through its server,
// many times slower for the small header and record writes.
void TCompoundWinFile::SeekTo(uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) RaiseLastOSError();
}

size_t TCompoundWinFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    SeekTo(offset);
    size_t done = 0;
    while (done < count) {
        // Each call moves at most 1 GiB (1u << 30), which fits a DWORD; a 3 GiB request takes
        // three calls.
        DWORD chunk = DWORD(std::min<size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<uint8_t*>(buffer) + done, chunk, &got, nullptr)) {
            DWORD code = GetLastError();
            // An end of file reported as an error ends the loop, as a zero count does, so the
            // caller gets a short count and no exception.
            if (code == ERROR_HANDLE_EOF) break;
            throw EReadError("Read error on \"" + path_ + "\". " + SysErrorMessage(code));
        }
        if (got == 0) break;  // the end of the file
        done += got;
    }
    return done;
}

void TCompoundWinFile::WriteAt(uint64_t offset, const void* buffer, size_t count) {
    if (!writable_) throw EWriteError("Write error on \"" + path_ + "\". The file is open for reading only.");
    std::lock_guard<std::mutex> lock(mutex_);
    SeekTo(offset);
    size_t done = 0;
    while (done < count) {
        DWORD chunk = DWORD(std::min<size_t>(count - done, 1u << 30));
        DWORD put = 0;
        // A write that reports success but moved no bytes counts as a failure, because the loop
        // could otherwise never end.
        if (!WriteFile(handle_, static_cast<const uint8_t*>(buffer) + done, chunk, &put, nullptr) || put == 0)
            throw EWriteError("Write error on \"" + path_ + "\". " + SysErrorMessage(GetLastError()));
        done += put;
    }
}

uint64_t TCompoundWinFile::Size() {
    LARGE_INTEGER size;
    // Size asks the system for the length without taking mutex_, since it does not use the file
    // pointer.
    if (!GetFileSizeEx(handle_, &size)) RaiseLastOSError();
    return uint64_t(size.QuadPart);
}

void TCompoundWinFile::Truncate(uint64_t size) {
    if (!writable_) throw EWriteError("Write error on \"" + path_ + "\". The file is open for reading only.");
    std::lock_guard<std::mutex> lock(mutex_);
    // SetEndOfFile cuts or extends the file at the current pointer, so this seek, done under the
    // same lock, sets the new length; Truncate(0) empties the file.
    SeekTo(size);
    if (!SetEndOfFile(handle_)) RaiseLastOSError();
}
