/*
 * Implements the shell helpers declared in ShellUtils.h. A folder handle made from a parent and a
 * record binds once, under its mutex, on the first Folder call, and keeps the result (null after a
 * failed bind). The list helpers copy or cut item-ID lists so that each result ends in a two-byte
 * zero terminator.
 */
#include "FileSys/ShellUtils.h"

#include <shlwapi.h>

#include <cstring>

#include "FileSys/IdList.h"

namespace shell {

void OleCheck(HRESULT hr) {
    if (FAILED(hr)) throw EOleSysError(SysErrorMessage(static_cast<unsigned long>(hr)));
}

TShellFolderHandle::TShellFolderHandle(IShellFolder* parent, const uint8_t* record)
    : parent_(parent), record_(CopyList(record)), tried_(false) {}

IShellFolder* TShellFolderHandle::Folder() const {
    std::lock_guard<std::mutex> lock(lock_);
    if (!tried_) {
        tried_ = true;
        // tried_ is set before binding, so a failed bind is not retried; Reset drops anything the
        // failed call may have left in the slot.
        if (parent_ && FAILED(parent_->BindToObject(reinterpret_cast<PCUIDLIST_RELATIVE>(record_.data()), nullptr, IID_IShellFolder, folder_.PutVoid())))
            folder_.Reset();
    }
    return folder_.Get();
}

IShellFolder* FolderOf(IRefCounted* handle) {
    auto* h = dynamic_cast<TShellFolderHandle*>(handle);
    return h ? h->Folder() : nullptr;
}

std::vector<uint8_t> CopyList(const uint8_t* list) {
    uint32_t n = IdListSize(list);
    // An empty list still comes back as a terminator alone, so the copy is always a usable list.
    if (n == 0) return {0, 0};
    return std::vector<uint8_t>(list, list + n);
}

namespace {

uint16_t Length(const uint8_t* p) {
    uint16_t n;
    // memcpy avoids an unaligned 16-bit read, since records sit at any byte offset.
    std::memcpy(&n, p, 2);
    return n;
}

std::vector<uint8_t> OneRecord(const uint8_t* record) {
    if (!record || Length(record) == 0) return {0, 0};
    // The length counts its own two bytes: a record of length 20 gives 22 bytes.
    std::vector<uint8_t> out(record, record + Length(record));
    out.push_back(0);
    out.push_back(0);
    return out;
}

}  // namespace

std::vector<uint8_t> FirstRecord(const uint8_t* list) { return OneRecord(list); }

std::vector<uint8_t> LastRecord(const uint8_t* list) {
    const uint8_t* last = nullptr;
    // A null or empty list leaves last null, which gives the empty list.
    for (const uint8_t* p = list; p && Length(p); p += Length(p)) last = p;
    return OneRecord(last);
}

std::string DisplayName(IShellFolder* folder, const uint8_t* list, SHGDNF flags) {
    if (!folder) return std::string();
    STRRET sr{};
    auto pidl = reinterpret_cast<PCUITEMID_CHILD>(list);
    if (FAILED(folder->GetDisplayNameOf(pidl, flags, &sr))) return std::string();
    LPWSTR text = nullptr;
    // Reads every kind of STRRET (wide string, offset into the record, ANSI) and frees it.
    if (FAILED(StrRetToStrW(&sr, pidl, &text)) || !text) return std::string();
    std::string out = WideToUtf8(text);
    CoTaskMemFree(text);
    return out;
}

}  // namespace shell
