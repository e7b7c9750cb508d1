/*
 * Opens the metadata cache file for shared reading, for an exclusive probe or for exclusive
 * read-write, then reads and writes it at absolute offsets. Each open first closes the handle
 * already held, so one object holds at most one file. Opens blocked by another process are retried
 * a few times; other failures raise EMetaCacheError naming the path and the system message, except
 * a missing file on read. Stamp and CacheFileStamp give length and last-write time, from the open
 * handle or from a path.
 */
#include "Engine/MetaCacheFile.h"

#include <windows.h>

namespace {

bool IsBusy(DWORD error) {
    // Access denied counts as busy too, so it is retried like a sharing or lock clash.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

[[noreturn]] void Fail(const char* what, const std::string& path, DWORD error) {
    throw EMetaCacheError(std::string(what) + " \"" + path + "\". " + SysErrorMessage(error));
}

// CreateFileW, retrying briefly while another process holds the file.
HANDLE OpenRetrying(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD& error) {
    const std::wstring wide = Utf8ToWide(path);
    for (int attempt = 0;; ++attempt) {
        HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        error = GetLastError();
        // With kAttempts of 3 this makes at most three opens and two sleeps; `error` keeps the
        // last failure's code, and null rather than INVALID_HANDLE_VALUE lets callers test
        // `handle_` as a flag.
        if (!IsBusy(error) || attempt + 1 >= TMetaCacheFile::kAttempts) return nullptr;
        Sleep(TMetaCacheFile::kRetryDelayMs);
    }
}

}  // namespace

TMetaCacheFile::~TMetaCacheFile() { Close(); }

void TMetaCacheFile::Close() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

TMetaCacheFile::TOpen TMetaCacheFile::OpenRead(const std::string& path) {
    Close();
    path_ = path;
    DWORD error = 0;
    handle_ = OpenRetrying(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, error);
    if (handle_) return TOpen::Opened;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TOpen::NotFound;
    // Fail never returns, so no value follows it.
    Fail("Cannot open cache file", path, error);
}

bool TMetaCacheFile::TryOpenExclusive(const std::string& path) {
    Close();
    path_ = path;
    // Share mode 0 with no retry: any failure, busy or missing, is just false and leaves `handle_`
    // null.
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    return true;
}

void TMetaCacheFile::OpenWrite(const std::string& path) {
    Close();
    path_ = path;
    DWORD error = 0;
    // OPEN_ALWAYS makes the file when it is missing; share 0 keeps other readers and writers out
    // while it is open.
    handle_ = OpenRetrying(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, error);
    if (!handle_) Fail("Cannot write cache file", path, error);
}

int64_t TMetaCacheFile::Size() const {
    LARGE_INTEGER size{};
    if (!handle_ || !GetFileSizeEx(handle_, &size)) return 0;
    return size.QuadPart;
}

bool TMetaCacheFile::Stamp(uint64_t& length, uint64_t& lastWrite) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle_ || !GetFileInformationByHandle(handle_, &info)) return false;
    length = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    lastWrite = uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
    // A zero write time counts as no stamp.
    return lastWrite != 0;
}

bool CacheFileStamp(const std::string& path, uint64_t& length, uint64_t& lastWrite) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return false;
    // A folder at the path has no stamp.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    length = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    lastWrite = uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    return lastWrite != 0;
}

size_t TMetaCacheFile::ReadAt(int64_t offset, void* buffer, size_t count) const {
    if (!handle_) return 0;
    size_t done = 0;
    while (done < count) {
        // The position goes with each read: no separate seek.
        OVERLAPPED at{};
        at.Offset = DWORD(uint64_t(offset + int64_t(done)));
        at.OffsetHigh = DWORD(uint64_t(offset + int64_t(done)) >> 32);
        // Pieces of at most 16 MiB keep the count within a DWORD: 40 MiB is read as 16, 16 and 8.
        DWORD chunk = count - done > 0x1000000 ? 0x1000000 : DWORD(count - done);
        DWORD got = 0;
        // A read of zero bytes is the end of the file: the caller gets the shorter count.
        if (!ReadFile(handle_, static_cast<uint8_t*>(buffer) + done, chunk, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

void TMetaCacheFile::WriteAt(int64_t offset, const void* buffer, size_t count) {
    LARGE_INTEGER pos;
    pos.QuadPart = offset;
    // The position is set once; the writes that follow advance it themselves.
    if (!handle_ || !SetFilePointerEx(handle_, pos, nullptr, FILE_BEGIN)) Fail("Cannot write cache file", path_, GetLastError());
    size_t done = 0;
    while (done < count) {
        DWORD chunk = count - done > 0x1000000 ? 0x1000000 : DWORD(count - done);
        DWORD put = 0;
        if (!WriteFile(handle_, static_cast<const uint8_t*>(buffer) + done, chunk, &put, nullptr) || put == 0)
            Fail("Cannot write cache file", path_, GetLastError());
        done += put;
    }
}
