// How the disk file system follows the shell's change notices: entry 0 for folders anywhere,
// one entry per watched folder for its items.
#include <cstring>

#include "FileSys/NSFileSystem.h"
#include "FileSys/NSInternal.h"
#include "FileSys/ShellNotify.h"

namespace nsnotify {

uint16_t Length(const uint8_t* p) {
    uint16_t n;
    std::memcpy(&n, p, 2);
    return n;
}

// The list without its last record.
std::vector<uint8_t> ParentList(const uint8_t* list) {
    std::vector<uint8_t> out;
    const uint8_t* last = nullptr;
    for (const uint8_t* p = list; p && Length(p); p += Length(p)) last = p;
    if (last) out.assign(list, last);
    out.push_back(0);
    out.push_back(0);
    return out;
}

int RecordCount(const uint8_t* list) {
    int n = 0;
    for (const uint8_t* p = list; p && Length(p); p += Length(p)) ++n;
    return n;
}

// Whether a child item is the one a notice's record names. The shell's own comparison first;
// then the name: a notice given as a path of something already gone carries a record made
// without the item's attributes (Wine makes it a file's), which the comparison sets apart.
bool SameRecord(IFSItem* child, const uint8_t* record, IRefCounted* folderHandle) {
    TIdList* list = child->GetIdList();
    if (list->Source()->CompareIds(list->Context(), list->List(), record) == 0) return true;
    std::string name = shell::DisplayName(shell::FolderOf(folderHandle), record, SHGDN_INFOLDER | SHGDN_FORPARSING);
    return !name.empty() && SameText(name, child->GetFileName());
}

// The folder's own record for the item a notice's record names: a notice given as a path may
// carry a record without the item's attributes, which cannot be bound as a folder.
std::vector<uint8_t> OwnRecord(IRefCounted* folderHandle, const std::vector<uint8_t>& record) {
    IShellFolder* folder = shell::FolderOf(folderHandle);
    std::string name = shell::DisplayName(folder, record.data(), SHGDN_INFOLDER | SHGDN_FORPARSING);
    if (!folder || name.empty()) return record;
    std::wstring w = Utf8ToWide(name);
    shell::TPidl parsed;
    ULONG eaten = 0;
    if (FAILED(folder->ParseDisplayName(nullptr, nullptr, w.data(), &eaten, parsed.Put(), nullptr)) || !parsed.Get())
        return record;
    return shell::FirstRecord(reinterpret_cast<const uint8_t*>(parsed.Get()));
}

// Walks an absolute list down the folders that are loaded, without loading any. `reached` is
// the deepest item met; the result is the number of records left over.
int LocateLoaded(IFSItem* root, const uint8_t* list, TRef<IFSItem>& reached) {
    reached = root;
    const uint8_t* p = list;
    while (p && Length(p)) {
        std::vector<uint8_t> record(p, p + Length(p));
        record.push_back(0);
        record.push_back(0);
        TRef<IFSItem> next;
        if (reached->FoldersLoaded()) {
            TRef<IRefCounted> handle = reached->GetFolderHandle();
            for (const TFSItemList::Entry& e : reached->GetFolders().Snapshot())
                if (SameRecord(e.item.Get(), record.data(), handle.Get())) {
                    next = e.item;
                    break;
                }
        }
        if (!next) break;
        reached = next;
        p += Length(p);
    }
    return RecordCount(p);
}

// The child of a folder whose own record is `record`, among what is loaded.
TRef<IFSItem> LoadedChild(IFSItem* folder, const uint8_t* record) {
    TRef<IRefCounted> handle = folder->GetFolderHandle();
    for (TFSItemList* list : {&folder->GetFolders(), &folder->GetFiles()})
        for (const TFSItemList::Entry& e : list->Snapshot())
            if (SameRecord(e.item.Get(), record, handle.Get())) return e.item;
    return nullptr;
}

}  // namespace nsnotify

void TNSFileSystem::ChangeHandler(long event, const uint8_t* record1, const uint8_t* record2) {
    TRef<IFSItem> root = root_;
    if (!root) return;
    TRef<IFSItem> reached;
    switch (event) {
    case SHCNE_MEDIAINSERTED:
        if (onMediaInserted) onMediaInserted();
        break;
    case SHCNE_MEDIAREMOVED:
        if (onMediaRemoved) onMediaRemoved();
        break;
    case SHCNE_MKDIR:
        // Only a loaded parent that does not list the new folder yet needs to look again.
        if (nsnotify::LocateLoaded(root.Get(), record1, reached) == 1 && reached->FoldersLoaded()) reached->RefreshFolders();
        break;
    case SHCNE_RMDIR:
        if (nsnotify::LocateLoaded(root.Get(), record1, reached) == 0 && reached != root) reached->Close();
        break;
    case SHCNE_RENAMEFOLDER: {
        TRef<IFSItem> renamed;
        bool had = nsnotify::LocateLoaded(root.Get(), record1, renamed) == 0 && renamed != root;
        TRef<IFSItem> newParent;
        int left = record2 ? nsnotify::LocateLoaded(root.Get(), record2, newParent) : -1;
        if (had && left == 1 && newParent == renamed->GetParent()) {
            // Renamed in place: the item (and whoever holds it) stays, under its new name.
            if (auto* ns = dynamic_cast<TNSFSItem*>(renamed.Get())) {
                std::vector<uint8_t> last = nsnotify::OwnRecord(newParent->GetFolderHandle().Get(), shell::LastRecord(record2));
                if (!nsnotify::LoadedChild(newParent.Get(), last.data())) ns->TakeNewRecord(last.data());
            }
            break;
        }
        if (had)
            if (TRef<IFSItem> parent = renamed->GetParent()) parent->RefreshFolders();
        if (left == 1 && newParent->FoldersLoaded()) newParent->RefreshFolders();
        break;
    }
    default:
        break;
    }
}

void TNSFSItem::FolderChanged(long event, const uint8_t* record1, const uint8_t* record2) {
    if (!record1 || closed_) return;
    TRef<IFSItem> self(this);
    // Folders are watched with their whole subtree (the only way Wine delivers anything);
    // only notices about direct children concern this folder.
    std::vector<uint8_t> own = AbsoluteList();
    auto isChildList = [&](const uint8_t* list) {
        if (nsnotify::RecordCount(list) == 0) return false;
        std::vector<uint8_t> parent = nsnotify::ParentList(list);
        HRESULT hr = fs_->Desktop()->CompareIDs(0, reinterpret_cast<PCUIDLIST_RELATIVE>(parent.data()),
                                                reinterpret_cast<PCUIDLIST_RELATIVE>(own.data()));
        return SUCCEEDED(hr) && HRESULT_CODE(hr) == 0;
    };
    const bool fromHere = isChildList(record1);
    // A rename's new name may lie here while its old one lay elsewhere: moved in from another folder.
    const bool toHere = event == SHCNE_RENAMEITEM && record2 && isChildList(record2);
    if (!fromHere && !toHere) return;
    std::vector<uint8_t> last = shell::LastRecord(record1);
    TRef<IFSItem> item = fromHere ? nsnotify::LoadedChild(this, last.data()) : TRef<IFSItem>();
    switch (event) {
    case SHCNE_RENAMEITEM:
        if (toHere) {
            std::vector<uint8_t> renamed = nsnotify::OwnRecord(folderHandle_.Get(), shell::LastRecord(record2));
            // A refresh during the operation may have listed the new name already.
            TRef<IFSItem> already = nsnotify::LoadedChild(this, renamed.data());
            if (!item) {
                // Come in from elsewhere (or never listed under its old name): listed like a new item.
                if (!already) ListNewChild(renamed.data());
                break;
            }
            if (already && already != item) {
                item->Close();
                break;
            }
            if (auto* ns = dynamic_cast<TNSFSItem*>(item.Get()))
                ns->TakeNewRecord(renamed.data());
            else
                item->Assign(this, renamed.data());
        } else if (item) {
            item->Close();  // moved into another folder: it is no longer ours
        }
        break;
    case SHCNE_CREATE:
        if (!item) ListNewChild(last.data());
        break;
    case SHCNE_DELETE:
        if (item) item->Close();
        break;
    default:
        break;
    }
}

// An item this folder does not list yet: the folders are listed again for a folder, else the files.
void TNSFSItem::ListNewChild(const uint8_t* record) {
    IShellFolder* folder = shell::FolderOf(folderHandle_.Get());
    if (!folder) return;
    auto child = reinterpret_cast<PCUITEMID_CHILD>(record);
    SFGAOF attrs = SFGAO_FOLDER;
    if (FAILED(folder->GetAttributesOf(1, &child, &attrs))) attrs = 0;
    if (attrs == SFGAO_FOLDER)
        RefreshFolders();
    else
        RefreshFiles();
}

void TNSFSItem::Watch(bool enable) {
    if (enable == watching_ || !folderHandle_) return;
    TFrmNameSpaceUpdate* update = NameSpaceUpdate();
    TShellChangeCallback callback = TShellChangeCallback::Bind<&TNSFSItem::FolderChanged>(this);
    if (enable) {
        if (!update) return;
        std::vector<uint8_t> list = AbsoluteList();
        update->AddMonitor(list.data(), callback);
        watching_ = true;
        AddRef();  // the monitor calls this item back: it stays alive while watching
    } else {
        watching_ = false;
        if (update) update->RemoveMonitor(callback);
        Release();
    }
}

void TNSFSItem::Close() {
    TRef<IFSItem> self(this);
    Watch(false);
    nsfs::ForgetFilesAhead(this);
    TFSItem::Close();
}
