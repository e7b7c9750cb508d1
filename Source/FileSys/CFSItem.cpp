/*
 * Presents a record of a compound container as a file-system item. Each item keeps its record and
 * the folder holding it; a root item has no holding folder. The item's own folder is opened lazily
 * and cached. Reads of record fields take the store's mutex. Child lists are built by merging the
 * folder's sorted records into the item's lists. Create, rename and delete go through the holding
 * folder, and core failures are translated by CfsCall.
 */
#include "FileSys/CFSItem.h"

#include <algorithm>

#include "FileSys/CompoundItemStream.h"
#include "FileSys/FSPaths.h"
#include "FileSys/ListingMerge.h"

namespace {

// The folder handle of a container folder item; the records themselves are read when first
// needed, so a damaged folder still shows in its parent and fails only when opened.
class TCFolderHandle : public TRefCountedImpl<IRefCounted> {};

std::unique_ptr<TIdList> ListFor(TCFileSystem* fs, IFSItem* parent, const std::shared_ptr<TCompoundRecord>& record) {
    auto list = std::make_unique<TIdList>(TRef<IRefCounted>(parent), true, TRef<IIdListSource>(fs));
    // The id list is filled from the file system's id bytes for this record.
    list->CopyFrom(fs->MakeIdList(record).data());
    return list;
}

std::shared_ptr<TCompoundFolder> OpenFolderOf(TCFileSystem* fs, const std::shared_ptr<TCompoundFolder>& parent,
                                              const std::shared_ptr<TCompoundRecord>& record) {
    return CfsCall(TCfsAction::General, [&] {
        // With no holding folder the record is the root, so the store's root folder is opened;
        // failures are translated as general errors.
        return parent ? parent->OpenChild(record) : TCompoundFolder::OpenRoot(fs->Store());
    });
}

// Splits the 64-bit time into its low and high 32-bit halves.
TFSFileTime ToFileTime(uint64_t v) { return {uint32_t(v), uint32_t(v >> 32)}; }

}  // namespace

TCFSItem::TCFSItem(TCFileSystem* fs, IFSItem* parent, std::shared_ptr<TCompoundFolder> folder,
                   std::shared_ptr<TCompoundRecord> record)
    : TFSItem(parent, nullptr, ListFor(fs, parent, record)),
      fs_(fs),
      parentFolder_(std::move(folder)),
      record_(std::move(record)) {
    // Only folders get a handle. Size and times are read once here, each under the store lock.
    if (IsFolder()) SetFolderHandle(TRef<IRefCounted>(new TCFolderHandle));
    size_ = GetSize();
    modified_ = GetModifiedTime();
    created_ = GetCreatedTime();
    UpdateTypeInfo();
}

std::shared_ptr<TCompoundFolder> TCFSItem::Folder() {
    if (!IsFolder()) throw EFSysInvalidPath(FormatFSysMessage("\"%s\" is not a foloder.", GetName()));
    // Opens the folder on first use and reuses it afterward. If the open throws, folder_ stays
    // empty and the next call tries again.
    if (!folder_) folder_ = OpenFolderOf(fs_.Get(), parentFolder_, record_);
    return folder_;
}

uint32_t TCFSItem::GetSize() {
    TCompoundStore::Lock lock(fs_->Store().Mutex());
    return record_->entry.size;
}

TFSFileTime TCFSItem::GetModifiedTime() {
    TCompoundStore::Lock lock(fs_->Store().Mutex());
    return ToFileTime(record_->entry.written);
}

TFSFileTime TCFSItem::GetCreatedTime() {
    TCompoundStore::Lock lock(fs_->Store().Mutex());
    return ToFileTime(record_->entry.created);
}

bool TCFSItem::HoldsUnlisted() {
    if (!IsFolder()) return false;
    auto folder = Folder();
    TCompoundStore::Lock lock(fs_->Store().Mutex());
    for (const auto& r : folder->Slots())
        if (!r->entry.IsFree() && r->hidden && !r->leftover) return true;  // a leftover repeats a shown record
    return false;
}

std::unique_ptr<TStream> TCFSItem::OpenStream(TFSOpenMode mode) {
    if (IsFolder() || !parentFolder_) throw EFOpenError("Access Denied");
    // omRead maps to Read and omCreate to Rewrite; every other mode opens ReadWrite.
    TCompoundMode m = mode == omRead ? TCompoundMode::Read : mode == omCreate ? TCompoundMode::Rewrite : TCompoundMode::ReadWrite;
    auto chain = CfsCall(TCfsAction::Stream, [&] { return parentFolder_->OpenStream(record_, m); });
    // The stream is handed this item only when it is created.
    return std::make_unique<TCompoundItemStream>(fs_, std::move(chain), mode == omCreate ? TRef<IFSItem>(this) : nullptr);
}

// Brings the child list in line with the folder's records: sorted by name, new records become
// items, items whose record went are closed.
void TCFSItem::Merge(bool folders) {
    // Folder() runs before the lock is taken, so a non-folder or damaged folder throws first.
    auto folder = Folder();
    using Record = std::shared_ptr<TCompoundRecord>;
    auto nameOf = [](const Record& r) -> const std::string& { return r->entry.name; };
    std::vector<Record> records;
    {
        // Records are collected and sorted under the lock, and the merge runs after it is
        // released. New items share the same opened folder, and matched pairs need no update.
        TCompoundStore::Lock lock(fs_->Store().Mutex());
        for (auto& r : folder->Children())
            if (r->entry.IsFolder() == folders) records.push_back(r);
        listing::SortByKey(records, nameOf);
    }
    listing::MergeChildren(
        this, folders, records, nameOf,
        [&](const Record& r) { return TRef<IFSItem>(new TCFSItem(fs_.Get(), this, folder, r)); },
        [](const Record&, IFSItem*) {});
}

void TCFSItem::LoadFolders() {
    // The flag makes the load run once per item; nothing here clears it.
    if (foldersLoaded_ || !IsFolder()) return;
    Merge(true);
    foldersLoaded_ = true;
}

void TCFSItem::LoadFiles() {
    if (filesLoaded_ || !IsFolder()) return;
    Merge(false);
    filesLoaded_ = true;
}

TRef<IFSItem> TCFSItem::FindChild(const std::string& name) {
    // Folder() makes a non-folder or a damaged folder throw before any list loads. Folders are
    // searched first, so files load only when no folder name matches.
    Folder();
    LoadFolders();
    for (const auto& e : folders_.Snapshot())
        if (SameText(e.item->GetName(), name)) return e.item;
    LoadFiles();
    for (const auto& e : files_.Snapshot())
        if (SameText(e.item->GetName(), name)) return e.item;
    return nullptr;
}

TRef<IFSItem> TCFSItem::CreateFolder(const std::string& name) {
    if (!IsFolder()) throw EFSysMkDirError("Access Denied");
    auto folder = Folder();
    auto record = CfsCall(TCfsAction::MakeFolder, [&] { return folder->MakeFolder(name); });
    TRef<IFSItem> child(new TCFSItem(fs_.Get(), this, folder, record));
    AddFolder(child.Get());
    return child;
}

std::unique_ptr<TStream> TCFSItem::CreateFile(const std::string& name) {
    if (!IsFolder()) throw EFSysMkDirError("Access Denied");
    auto folder = Folder();
    // An existing name is refused if it is a folder. If it is a file, that file's own item opens
    // it in create mode.
    if (auto existing = CfsCall(TCfsAction::MakeFile, [&] { return folder->Find(name); })) {
        if (existing->entry.IsFolder()) throw EFSysMkDirError("Access Denied");
        TRef<IFSItem> file = FindChild(name);
        if (!file) throw EFSysMkDirError("Access Denied");
        return file->OpenStream(omCreate);  // an existing file is emptied
    }
    auto record = CfsCall(TCfsAction::MakeFile, [&] { return folder->MakeFile(name); });
    TRef<IFSItem> child(new TCFSItem(fs_.Get(), this, folder, record));
    AddFile(child.Get());
    return child->OpenStream(omCreate);
}

void TCFSItem::Rename(const std::string& newName) {
    TRef<IFSItem> parent = parent_;
    // Only the root lacks a holding folder. The parent reference is held for the message and the
    // later Assign.
    if (!parentFolder_ || !parent) throw EFSysRenameError("Can not rename root");
    try {
        parentFolder_->Rename(record_, newName);
    } catch (const ECompoundError& e) {
        // A taken name gets its own message naming the parent; other faults go through the usual
        // Rename mapping.
        if (e.Fault() == TCompoundFault::NameTaken)
            throw EFSysRenameError("\"" + newName + "\" already existes in \"" + parent->GetName() + "\".");
        RaiseCfsError(e, TCfsAction::Rename);
    }
    Assign(parent.Get(), nullptr);  // new names and path, and its place in the parent's list
}

void TCFSItem::Delete(bool) {
    if (!parentFolder_) throw EFSysDeleteError(FormatFSysMessage("Unable to delete root folder of \"%s\"", GetName()));
    // The extra reference keeps the item alive through Close until the method returns.
    TRef<IFSItem> keep(this);
    // The whole tree is checked and freed first; a damaged one is left as it was, item and all.
    CfsCall(TCfsAction::Delete, [&] { parentFolder_->Delete(record_); });
    // Reached only when the delete succeeded.
    Close();
}

uint16_t TCFSItem::GetCapabilities(uint16_t mask) {
    // The root can only act as a container. Any other item can also be copied, deleted, moved and
    // renamed.
    uint16_t caps = parentFolder_ ? uint16_t(fscCopy | fscDelete | fscMove | fscRename | fscContainer) : uint16_t(fscContainer);
    if (IsFolder()) {
        caps |= fscFolder;
        // Sub-folders are checked only when asked for, because this opens the folder.
        if (mask & fscHasSubFolders) {
            try {
                if (Folder()->HasSubFolders()) caps |= fscHasSubFolders;
            } catch (const Exception&) {
                // a damaged or closed folder shows no sub-folders; opening it reports the fault
            }
        }
    } else {
        caps |= fscFile;
        if ((mask & fscImage) && IsImageExtension(ExtractFileExt(fileName_))) caps |= fscImage;
    }
    TCompoundStore::Lock lock(fs_->Store().Mutex());
    // The read-only bit comes from the record under the lock. The final mask returns only the
    // requested bits.
    if (record_->entry.attributes & Compound::kAttrReadOnly) caps |= fscReadOnly;
    return caps & mask;
}
