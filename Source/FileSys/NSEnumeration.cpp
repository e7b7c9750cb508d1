// The records of a disk folder as the listing reads them: the shell's enumeration fetched many
// records at a time, their attributes asked in batches, and the sizes and times of a disk
// folder's files read in one pass over the folder.
#include "FileSys/NSInternal.h"

#include <algorithm>
#include <cwchar>

namespace nsfs {

std::vector<Found> Enumerate(IShellFolder* folder, SHCONTF flags) {
    shell::TComPtr<IEnumIDList> items;
    HRESULT hr = folder->EnumObjects(nullptr, flags, items.Put());
    shell::OleCheck(hr);
    std::vector<Found> out;
    if (hr != S_OK || !items) return out;
    constexpr ULONG kBatch = 256;
    LPITEMIDLIST batch[kBatch];
    ULONG want = kBatch;
    for (;;) {
        ULONG fetched = 0;
        HRESULT next = items->Next(want, batch, &fetched);
        if (FAILED(next) && want > 1 && fetched == 0) {
            want = 1;  // an enumerator that hands out one record per call only
            continue;
        }
        if (FAILED(next) || fetched > want) break;
        for (ULONG k = 0; k < fetched; ++k) {
            out.emplace_back();
            out.back().pidl = shell::TPidl(batch[k]);
        }
        // S_FALSE: fewer than asked, the enumeration is done.
        if (next != S_OK || fetched == 0) break;
    }
    return out;
}

void AskAttributes(IShellFolder* folder, Found* const* records, size_t count, SFGAOF mask) {
    if (count == 0) return;
    std::vector<PCUITEMID_CHILD> ids(count);
    for (size_t k = 0; k < count; ++k) ids[k] = reinterpret_cast<PCUITEMID_CHILD>(records[k]->pidl.Get());
    SFGAOF common = mask;
    if (count < 2 || FAILED(folder->GetAttributesOf(static_cast<UINT>(count), ids.data(), &common))) common = 0;
    common &= mask;
    SFGAOF differing = mask & ~common;
    for (size_t k = 0; k < count; ++k) {
        Found& f = *records[k];
        f.attrs = common;
        if (!differing) continue;
        SFGAOF own = differing;
        if (FAILED(folder->GetAttributesOf(1, &ids[k], &own)))
            f.refused = true;
        else
            f.attrs |= own & differing;
    }
}

void AskAttributesInBatches(IShellFolder* folder, std::vector<Found*>& records, SFGAOF mask) {
    // Small batches: one record unlike the others costs the per-record questions of its batch only.
    constexpr size_t kBatch = 256;
    for (size_t at = 0; at < records.size(); at += kBatch)
        AskAttributes(folder, records.data() + at, std::min(kBatch, records.size() - at), mask);
}

void ReadFindData(IShellFolder* folder, Found& record) {
    WIN32_FIND_DATAW fd{};
    auto child = reinterpret_cast<PCUITEMID_CHILD>(record.pidl.Get());
    if (FAILED(SHGetDataFromIDListW(folder, child, SHGDFIL_FINDDATA, &fd, sizeof fd)) || !fd.cFileName[0]) return;
    // No file name holds a "?": one that does has come through a code page that lacks some of its
    // characters (Wine fills the wide find data from the record's narrow name). The shell's
    // parsing name, asked in wide characters, is the real one.
    if (std::wcschr(fd.cFileName, L'?')) {
        std::string real = shell::DisplayName(folder, reinterpret_cast<const uint8_t*>(record.pidl.Get()),
                                              SHGDN_INFOLDER | SHGDN_FORPARSING);
        if (real.empty()) return;
        record.name = Utf8ToWide(real);
    } else {
        record.name = fd.cFileName;
    }
    record.hasFind = true;
    record.fileAttributes = fd.dwFileAttributes;
}

// ---- sizes and times of a whole folder --------------------------------------------

TFolderData::TFolderData(const std::string& folderPath) {
    std::wstring pattern = Utf8ToWide(IncludeTrailingBackslash(folderPath) + "*");
    WIN32_FIND_DATAW fd;
    // The basic level leaves the short names out; systems without it take the standard one.
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) h = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &fd, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        Entry e;
        e.nameAt = names_.size();
        e.nameLength = wcslen(fd.cFileName);
        names_.append(fd.cFileName, e.nameLength);
        e.data.dwFileAttributes = fd.dwFileAttributes;
        e.data.ftCreationTime = fd.ftCreationTime;
        e.data.ftLastAccessTime = fd.ftLastAccessTime;
        e.data.ftLastWriteTime = fd.ftLastWriteTime;
        e.data.nFileSizeHigh = fd.nFileSizeHigh;
        e.data.nFileSizeLow = fd.nFileSizeLow;
        entries_.push_back(std::move(e));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

std::wstring_view TFolderData::NameOf(size_t k) const {
    return std::wstring_view(names_).substr(entries_[k].nameAt, entries_[k].nameLength);
}

const WIN32_FILE_ATTRIBUTE_DATA* TFolderData::Find(std::wstring_view name) {
    // The shell lists a folder in the order the disk does: the next entry is mostly the one.
    if (next_ < entries_.size() && NameOf(next_) == name) return &entries_[next_++].data;
    if (index_.empty()) {
        index_.reserve(entries_.size());
        for (size_t k = 0; k < entries_.size(); ++k) index_.emplace(NameOf(k), k);
    }
    auto it = index_.find(name);
    if (it == index_.end()) return nullptr;
    next_ = it->second + 1;
    return &entries_[it->second].data;
}

// ---- the same on a thread of its own ----------------------------------------------

TFolderDataReader::~TFolderDataReader() { Wait(); }

void TFolderDataReader::Start(const std::string& folderPath) {
    started_ = true;
    try {
        pending_ = std::async(std::launch::async, [folderPath]() -> std::unique_ptr<TFolderData> {
            try {
                return std::make_unique<TFolderData>(folderPath);
            } catch (...) {
                return nullptr;  // the caller asks file by file instead
            }
        });
    } catch (...) {
        // no thread to be had: the caller asks file by file
    }
}

TFolderData* TFolderDataReader::Wait() {
    if (pending_.valid()) data_ = pending_.get();
    return data_.get();
}

}  // namespace nsfs
