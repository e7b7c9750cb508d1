/*
 * Reads and replaces whole files through the Win32 API, taking UTF-8 names that are turned into
 * wide strings. FileHandle owns one handle and closes it once, on Close or on destruction, so each
 * early return closes its file. ReplaceWhole calls Close itself so that a failed close counts as a
 * failed write.
 */
#include "Imaging/ImageFiles.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "Platform/SysUtils.h"

namespace ImageFiles {
namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    // Resetting to INVALID_HANDLE_VALUE makes a second Close, or the destructor, do nothing. The
    // result is false only when CloseHandle fails.
    bool Close() {
        bool ok = true;
        if (Valid()) ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

}  // namespace

bool ReadWhole(const std::string& fileName, int64_t maxBytes, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // Write sharing lets a file that another program holds open for writing still be read.
    FileHandle f(CreateFileW(Utf8ToWide(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    // The size is checked before any allocation, so an oversized file costs nothing.
    if (!f.Valid() || !GetFileSizeEx(f.get(), &size) || size.QuadPart > maxBytes) return false;
    try {
        // An allocation that fails becomes a plain false, with `bytes` left empty.
        bytes.resize(size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // ReadFile takes a DWORD count, so reads go in pieces of at most 16 MiB. Example: a 40 MiB
        // file is read as 16, 16 and 8 MiB.
        DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1 << 24)), got = 0;
        // A read of 0 bytes before the expected end means the file got shorter. Clearing means the
        // caller never sees a partial buffer.
        if (!ReadFile(f.get(), bytes.data() + done, chunk, &got, nullptr) || got == 0) {
            bytes.clear();
            return false;
        }
        done += got;
    }
    return true;
}

bool ReplaceWhole(const std::string& fileName, const void* bytes, uint32_t size) {
    const std::wstring target = Utf8ToWide(fileName);
    // A read-only file is not written over: Windows refuses to move a file onto one (Wine moves
    // it anyway, so this is asked first).
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::wstring folder = Utf8ToWide(ExtractFilePath(fileName));
    // A bare file name has no folder part, so the current folder is used.
    if (folder.empty()) folder = L".";
    wchar_t temp[MAX_PATH + 16];
    // With 0 as the unique value, the call creates an empty temporary file. Placing it in the
    // target's folder keeps the later move on one volume.
    if (GetTempFileNameW(folder.c_str(), L"gli", 0, temp) == 0) return false;
    bool ok;
    {
        FileHandle f(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        // Flushing before the move puts the new content on disk before the old file is replaced.
        ok = f.Valid() && WriteFile(f.get(), bytes, size, &written, nullptr) && written == size &&
             FlushFileBuffers(f.get());
        ok = f.Close() && ok;
    }
    // The file replaced stays hidden or a system file as it was: the new one takes those over.
    const DWORD keep = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ok = ok && (keep == 0 || SetFileAttributesW(temp, keep));
    // MOVEFILE_WRITE_THROUGH makes the move return only once it has been flushed.
    ok = ok && MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    // This runs on a failed write, attribute change or move, so no temporary file is left behind.
    if (!ok) DeleteFileW(temp);
    return ok;
}

}  // namespace ImageFiles
