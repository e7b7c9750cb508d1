#include "FileSys/FSItem.h"

#include <cstring>
#include <vector>

#include "FileSys/FSysErrors.h"
#include "FileSys/IconManager.h"
#include "Platform/Dialogs.h"

namespace {

constexpr unsigned kBeepExclamation = 0x30;  // MB_ICONEXCLAMATION

}  // namespace

bool SameFSItem(IFSItem* a, IFSItem* b) {
    if (a == b) return true;
    if (!a || !b || a->GetFileSystemId() != b->GetFileSystemId()) return false;
    TIdList* la = a->GetIdList();
    TIdList* lb = b->GetIdList();
    if (!la || !lb || la->Compare(*lb) != 0) return false;
    TRef<IFSItem> pa = a->GetParent(), pb = b->GetParent();
    return SameFSItem(pa.Get(), pb.Get());
}

TFSItem::TFSItem(IFSItem* parent, TRef<IRefCounted> folderHandle, std::unique_ptr<TIdList> idList, bool computeNames)
    : listeners_(sizeof(TFSNotifyEvent)), parent_(parent), idList_(std::move(idList)), folderHandle_(std::move(folderHandle)) {
    AddRef();  // the item's own reference, dropped by Close
    if (computeNames) ComputeNames();
}

std::string TFSItem::FileNameOf(const std::string& displayName, const std::string& fullName) {
    size_t slash = fullName.rfind('\\');
    std::string part = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    if (part.empty() || SameText(part, displayName)) return displayName;
    return part;
}

TFSItem::~TFSItem() {
    // The record is let go without events: nobody may hear from an item being destroyed.
    if (meta_) meta_->RemoveChangeListener(TKVMetaListener::Bind<&TFSItem::MetaChanged>(this));
}

void TFSItem::ComputeNames() {
    std::string name = idList_ ? idList_->GetName() : std::string();
    std::string fileName = FileNameOf(name, idList_ ? idList_->GetFullName() : std::string());
    std::lock_guard<std::mutex> lock(nameLock_);
    name_ = std::move(name);
    fileName_ = std::move(fileName);
}

std::string TFSItem::GetName() {
    std::lock_guard<std::mutex> lock(nameLock_);
    return name_;
}

std::string TFSItem::GetFileName() {
    std::lock_guard<std::mutex> lock(nameLock_);
    return fileName_;
}

std::string TFSItem::GetFullPath() {
    std::lock_guard<std::mutex> lock(nameLock_);
    return idList_->GetFullName();
}

void TFSItem::UpdateTypeInfo() {
    TFileTypeData data = IconManager().GetTypeInfo(this);
    SetTypeInfo(data.row, std::move(data.typeName), data.iconIndex, data.openIconIndex);
}

// ---- type information -----------------------------------------------------------

void TFSItem::SetTypeInfo(uint8_t row, std::string typeName, int iconIndex, int openIconIndex) {
    std::lock_guard<std::mutex> lock(typeLock_);
    fileType_ = row;
    typeName_ = std::move(typeName);
    iconIndex_ = iconIndex;
    openIconIndex_ = openIconIndex;
    typeInfoDue_ = false;
}

void TFSItem::ResolveTypeInfo() {
    if (!typeInfoDue_) return;
    QueryTypeInfo();
    typeInfoDue_ = false;
}

std::string TFSItem::GetTypeName() {
    std::lock_guard<std::mutex> lock(typeLock_);
    ResolveTypeInfo();
    return typeName_;
}

uint8_t TFSItem::GetFileType() {
    std::lock_guard<std::mutex> lock(typeLock_);
    return fileType_;
}

int TFSItem::GetIconIndex() {
    std::lock_guard<std::mutex> lock(typeLock_);
    ResolveTypeInfo();
    return iconIndex_;
}

int TFSItem::GetOpenIconIndex() {
    std::lock_guard<std::mutex> lock(typeLock_);
    ResolveTypeInfo();
    return openIconIndex_;
}

// ---- listeners ----------------------------------------------------------------

void TFSItem::AddListener(TFSNotifyEvent handler) {
    std::lock_guard<std::mutex> lock(listenersLock_);
    listeners_.Add(&handler);
}

void TFSItem::RemoveListener(TFSNotifyEvent handler) {
    std::lock_guard<std::mutex> lock(listenersLock_);
    listeners_.Remove(&handler);
}

void TFSItem::Notify(TFSEvent event, IFSItem* item) {
    // Most notices find one listener (the file list's row) or none, thousands of them on a
    // revisit: the copy of the list stays on the stack, and no listener costs no copy at all.
    constexpr int kOnStack = 4;
    TFSNotifyEvent onStack[kOnStack];
    std::vector<TFSNotifyEvent> onHeap;
    TFSNotifyEvent* snapshot = onStack;
    int count;
    {
        std::lock_guard<std::mutex> lock(listenersLock_);
        count = listeners_.Count();
        if (count == 0) return;
        if (count > kOnStack) {
            onHeap.resize(static_cast<size_t>(count));
            snapshot = onHeap.data();
        }
        for (int i = 0; i < count; ++i) snapshot[i] = *static_cast<const TFSNotifyEvent*>(listeners_.Get(i));
    }
    TRef<IFSItem> self(this);
    // Last registered first. A listener removed by one called before it is not called.
    for (int i = count - 1; i >= 0; --i) {
        if (i != count - 1) {
            std::lock_guard<std::mutex> lock(listenersLock_);
            if (listeners_.IndexOf(&snapshot[i]) < 0) continue;
        }
        try {
            snapshot[i](item, event);
        } catch (...) {
            // one listener's failure is its own; the others still hear of the event
        }
    }
}

// ---- children -----------------------------------------------------------------

void TFSItem::AddFolder(IFSItem* child) {
    folders_.Add(child->GetFileName(), TRef<IFSItem>(child));
    Notify(fseFolderAdded, child);
}

void TFSItem::AddFile(IFSItem* child) {
    files_.Add(child->GetFileName(), TRef<IFSItem>(child));
    Notify(fseFileAdded, child);
}

namespace {

int FindEntry(TFSItemList& list, IFSItem* child) {
    int i;
    if (list.Find(child->GetFileName(), i)) {
        for (int j = i; j < list.Count() && CompareText(list.Name(j), child->GetFileName()) == 0; ++j)
            if (list.Item(j) == child) return j;
    }
    return list.IndexOfItem(child);
}

}  // namespace

void TFSItem::RemoveFolder(IFSItem* child) {
    int i = FindEntry(folders_, child);
    if (i < 0) return;
    TRef<IFSItem> keep(child);
    folders_.Delete(i);
    child->Notify(fseFolderRemoved, nullptr);
}

void TFSItem::RemoveFile(IFSItem* child) {
    int i = FindEntry(files_, child);
    if (i < 0) return;
    TRef<IFSItem> keep(child);
    files_.Delete(i);
    child->Notify(fseFileRemoved, nullptr);
}

void TFSItem::UnloadFiles() {
    // The list's own entry and the item's reference on itself: nobody else holds it. A file
    // held elsewhere (a row of another view, a load under way, an operation) stays listed.
    constexpr int kListedOnly = 2;
    std::vector<TRef<IFSItem>> unheld;
    for (int i = 0; i < files_.Count(); ++i) {
        auto* item = dynamic_cast<TFSItem*>(files_.Item(i));
        if (item && item->RefCount() == kListedOnly) unheld.emplace_back(item);
    }
    filesLoaded_ = false;
    for (const TRef<IFSItem>& item : unheld) item->Close();
}

void TFSItem::RefreshFolders() {
    foldersLoaded_ = false;
    LoadFolders();
}

void TFSItem::RefreshFiles() {
    filesLoaded_ = false;
    LoadFiles();
}

void TFSItem::Close() {
    if (closed_.exchange(true)) return;
    TRef<IFSItem> self(this);
    // Deepest first: each child closes its own children before it leaves this item's list.
    std::vector<TFSItemList::Entry> folders = folders_.Snapshot();
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) it->item->Close();
    std::vector<TFSItemList::Entry> files = files_.Snapshot();
    for (auto it = files.rbegin(); it != files.rend(); ++it) it->item->Close();
    if (TRef<IFSItem> parent = parent_) {
        if (folderHandle_)
            parent->RemoveFolder(this);
        else
            parent->RemoveFile(this);
    }
    parent_.Reset();
    folderHandle_.Reset();
    Release();  // the reference taken at creation
}

// ---- metadata -----------------------------------------------------------------

TRef<IKVMeta> TFSItem::GetMeta() {
    std::lock_guard<std::mutex> lock(metaLock_);
    return meta_;
}

void TFSItem::SetMeta(IKVMeta* meta) {
    TRef<IFSItem> self(this);
    TKVMetaListener listener = TKVMetaListener::Bind<&TFSItem::MetaChanged>(this);
    TRef<IKVMeta> old;
    {
        std::lock_guard<std::mutex> lock(metaLock_);
        if (meta_.Get() == meta) return;
        old = meta_;
        meta_ = meta;
    }
    if (old) old->RemoveChangeListener(listener);
    if (meta) meta->AddChangeListener(listener);
    Notify(fseMetaChanged, nullptr);
    Notify(fseThumbnailChanged, nullptr);
}

void TFSItem::MetaChanged(uint8_t reason) {
    if (reason == 0)
        Notify(fseThumbnailChanged, nullptr);
    else if (reason == 1)
        Notify(fseMetaChanged, nullptr);
}

// ---- rename and search --------------------------------------------------------

void TFSItem::Assign(IFSItem* parent, const uint8_t* record) {
    if (parent && parent_ && parent != parent_.Get()) throw EInvalidOperation("An item cannot be assigned to another folder");
    std::string oldFileName = GetFileName();
    if (record) {
        std::lock_guard<std::mutex> lock(nameLock_);
        idList_->CopyFrom(record);
    }
    ComputeNames();
    UpdateTypeInfo();  // a.jpg renamed a.png is a PNG now
    TRef<IFSItem> owner = parent_;
    if (!owner) return;
    TFSItemList* lists[] = {&owner->GetFiles(), &owner->GetFolders()};
    for (TFSItemList* list : lists) {
        int i;
        int at = -1;
        if (list->Find(oldFileName, i)) {
            for (int j = i; j < list->Count() && CompareText(list->Name(j), oldFileName) == 0; ++j)
                if (list->Item(j) == this) at = j;
        }
        if (at < 0) continue;
        TRef<IFSItem> keep(this);
        list->Delete(at);
        list->Add(fileName_, keep);
        // Views that place or show it by its name (the folder tree, the file list) follow.
        Notify(fseRenamed, this);
        return;
    }
    AppBeep(kBeepExclamation);
}

bool TFSItem::LocateItem(TRef<IFSItem>& item, TIdList& idList) {
    item = this;
    if (idList.ItemCount() == 0) return true;
    // The listing as it is first; an item the file system knows but the listing does not yet
    // (made behind the program's back, its notice not seen yet) lists this folder again.
    for (bool again : {false, true}) {
        if (again) {
            RefreshFolders();
            if (idList.ItemCount() == 1) RefreshFiles();
        }
        LoadFolders();
        // A child is the one searched for when its list equals the first record of the rest.
        std::vector<uint8_t> first;
        if (const uint8_t* p = idList.List()) {
            uint16_t n;
            std::memcpy(&n, p, 2);
            first.assign(p, p + n);
        }
        first.push_back(0);
        first.push_back(0);
        for (const TFSItemList::Entry& e : folders_.Snapshot()) {
            TIdList* childList = e.item->GetIdList();
            if (childList && childList->IsPrefix(first.data())) {
                idList.DropFirst();
                return e.item->LocateItem(item, idList);
            }
        }
        // A file is a direct child: exactly one record is left. (Roots are searched too, so files
        // lying straight in a root are found.)
        if (idList.ItemCount() == 1) {
            LoadFiles();
            for (const TFSItemList::Entry& e : files_.Snapshot()) {
                TIdList* childList = e.item->GetIdList();
                if (childList && childList->Compare(idList) == 0) {
                    item = e.item;
                    return true;
                }
            }
        }
        if (LocateInNetwork(item, idList)) return true;
    }
    return false;
}

// The shell gives a server of the network neighbourhood another record than the one it lists
// under the network's folder: match the network by its name and the server by display name.
bool TFSItem::LocateInNetwork(TRef<IFSItem>& item, TIdList& idList) {
    constexpr uint8_t kSoughtType = 0x41, kOwnType = 0x47;
    if (files_.Count() != 0 || folders_.Count() == 0 || !GetFullPath().empty()) return false;
    TRef<IFSItem> parent = GetParent();
    TRef<IFSItem> grandparent = parent ? parent->GetParent() : TRef<IFSItem>();
    if (!grandparent || grandparent->GetParent()) return false;
    TIdList* own = GetIdList();
    const uint8_t* sought = idList.List();
    if (!own || !own->List() || own->ItemCount() != 1 || !sought || idList.ItemCount() == 0) return false;
    const uint8_t* ownRecord = own->List();
    if ((ownRecord[0] | (ownRecord[1] << 8)) < 3 || (sought[0] | (sought[1] << 8)) < 3) return false;
    if (sought[2] != kSoughtType || ownRecord[2] != kOwnType) return false;
    std::string network, server;
    if (!ReadNetworkRecord(sought, network, server)) return false;
    for (const TFSItemList::Entry& e : folders_.Snapshot()) {
        TIdList* childList = e.item->GetIdList();
        std::string childNetwork, childServer;
        if (!childList || !ReadNetworkRecord(childList->List(), childNetwork, childServer)) continue;
        if (!SameText(childNetwork, network)) return false;
        e.item->LoadFolders();
        for (const TFSItemList::Entry& s : e.item->GetFolders().Snapshot()) {
            if (SameText(s.item->GetName(), server)) {
                idList.DropFirst();
                return s.item->LocateItem(item, idList);
            }
        }
        return false;
    }
    return false;
}
