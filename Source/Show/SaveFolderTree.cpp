/*
 * Provides the Save As folder tree. Disk drive roots are listed first, then roots for mounted
 * stealth drives. Each folder node reads its children only the first time it expands, through
 * LoadChildren, which is called from CanExpand or from SetPath. Plain folders are read with
 * FindFirstFileExW; folders inside a stealth drive are read through the FileSystem chain. SetPath
 * turns a path into parts with SplitPath and matches them level by level with FindChild, loading
 * each level on the way.
 */
#include "Show/SaveFolderTree.h"

#include <shellapi.h>

#include <algorithm>
#include <memory>

#include "FileSys/FileOpRules.h"
#include "FileSys/FileSystem.h"
#include "Platform/Barrier.h"
#include "Platform/ListView.h"
#include "Platform/SysUtils.h"

namespace SaveFolders {

std::vector<std::string> SubFolders(const std::string& folder) {
    std::vector<std::string> names;
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW fd{};
    // FindExSearchLimitToDirectories is only a hint the file system may ignore, so the attribute
    // test in the loop still filters out files.
    HANDLE find = FindFirstFileExW(Utf8ToWide(pattern).c_str(), FindExInfoStandard, &fd, FindExSearchLimitToDirectories,
                                   nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        names.push_back(WideToUtf8(name));
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    // Sorting uses lstrcmpiW on the wide forms, so the order follows the system's case-insensitive
    // comparison and not UTF-8 byte order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return lstrcmpiW(Utf8ToWide(a).c_str(), Utf8ToWide(b).c_str()) < 0;
    });
    return names;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    // For a drive path, the part after "C:" starts at index 2.
    size_t start = 2;
    if (fileops::IsContainerPath(path)) {
        // Inside a stealth drive ("C:\x\Photos.vkd?\Trip") the drive's own root comes first.
        start = path.find("?\\", path.compare(0, 4, "\\\\?\\") == 0 ? 4 : 0) + 1;
        parts.push_back(path.substr(0, start) + "\\");
    } else {
        if (path.size() < 2 || path[1] != ':' || !IsCharAlphaA(path[0])) return parts;
        parts.push_back(path.substr(0, 2) + "\\");
    }
    while (start < path.size()) {
        // Both kinds of slash separate parts, and empty segments from doubled slashes are dropped.
        // For example, "C:\a//b" gives "C:\", "a", "b".
        const size_t slash = path.find_first_of("\\/", start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace SaveFolders

namespace {

// A folder's node: its full path and its icons in the system's list.
class TFolderNode : public TTreeNode {
public:
    TFolderNode(TTreeView& tree, std::string path, int icon, int openIcon)
        : TTreeNode(tree), path(std::move(path)), icon(icon), openIcon(openIcon) {}
    std::string path;
    int icon, openIcon;
    // Set before a level is read, so a folder is listed at most once, even when reading it fails
    // partway.
    bool loaded = false;
};

int SystemIcon(const std::string& path, bool open, bool plainFolder) {
    SHFILEINFOW info{};
    UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0u);
    // Plain folders share one icon: no need to ask the disk for each.
    if (plainFolder) flags |= SHGFI_USEFILEATTRIBUTES;
    // With SHGFI_USEFILEATTRIBUTES the path is not touched; FILE_ATTRIBUTE_DIRECTORY alone selects
    // the icon. Returns -1 when the shell has no icon.
    if (!SHGetFileInfoW(Utf8ToWide(path).c_str(), plainFolder ? FILE_ATTRIBUTE_DIRECTORY : 0, &info, sizeof info, flags))
        return -1;
    return info.iIcon;
}

// "System (C:)" for a fixed drive with a label; other drives are not asked (a drive without a
// disc in it may take long to answer).
std::string DriveText(const std::string& root) {
    const std::wstring wroot = Utf8ToWide(root);
    const std::string letter = root.substr(0, 2);
    if (GetDriveTypeW(wroot.c_str()) != DRIVE_FIXED) return letter;
    wchar_t label[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(wroot.c_str(), label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0) || !label[0])
        return letter;
    return WideToUtf8(label) + " (" + letter + ")";
}

// Whether a folder holds any sub-folder (stops at the first).
bool HasSubFolder(const std::string& folder) {
    WIN32_FIND_DATAW fd{};
    HANDLE find = FindFirstFileExW(Utf8ToWide(folder + "\\*").c_str(), FindExInfoStandard, &fd,
                                   FindExSearchLimitToDirectories, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        const std::wstring name = fd.cFileName;
        found = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
    } while (!found && FindNextFileW(find, &fd));
    FindClose(find);
    return found;
}

// Returns null unless the chain resolves the path to an item that has a folder handle, so only
// listable folders are returned.
TRef<IFSItem> ContainerFolder(const std::string& path) {
    TFileSystem* chain = FileSystem();
    if (!chain) return nullptr;
    TRef<IFSItem> folder = chain->GetItem(path);
    return folder && folder->GetFolderHandle() ? folder : nullptr;
}

}  // namespace

TSaveAsFolderTree::TSaveAsFolderTree(TComponent* owner) : TTreeView(owner) {
    SetReadOnly(true);
    SetHideSelection(false);
    SetImages(SystemSmallImages());
}

void TSaveAsFolderTree::LoadDrives() {
    // Roots are filled once; a tree that already has nodes is left as it is.
    if (Items().GetFirstNode()) return;
    wchar_t buffer[512] = {};
    const DWORD n = GetLogicalDriveStringsW(511, buffer);
    // A result above the buffer size means the list did not fit, so no drives are added rather
    // than a truncated list.
    if (n == 0 || n > 511) return;
    TTreeUpdateGuard update(Items());
    for (const wchar_t* p = buffer; *p; p += lstrlenW(p) + 1) {
        const std::string root = WideToUtf8(p);
        // Drives get their real icon from the shell (plainFolder false); the same closed icon is
        // passed for both states.
        auto node = std::make_unique<TFolderNode>(*this, root, SystemIcon(root, false, false), SystemIcon(root, false, false));
        node->SetText(DriveText(root));
        // A drive is taken to hold folders until it is opened.
        Items().AddChild(nullptr, std::move(node), true);
    }
    // The stealth drives mounted now, after the disks: their folders can be saved into too.
    TFileSystem* chain = FileSystem();
    for (TRef<IFileSystem> fs = chain ? chain->GetFirst() : nullptr; fs; fs = fs->GetNext()) {
        const std::string path = fs->GetName() + "\\";  // a drive's name ends in "?"
        TRef<IFSItem> root = fs->GetRoot();
        // Only names the container test accepts, and that have a root, become roots.
        if (!fileops::IsContainerPath(path) || !root) continue;
        auto node = std::make_unique<TFolderNode>(*this, path, root->GetIconIndex(), root->GetOpenIconIndex());
        node->SetText(root->GetName());
        Items().AddChild(nullptr, std::move(node), true);
    }
}

std::string TSaveAsFolderTree::NodePath(TTreeNode* node) {
    auto* folder = dynamic_cast<TFolderNode*>(node);
    return folder ? folder->path : std::string();
}

std::string TSaveAsFolderTree::Path() { return NodePath(Selected()); }

void TSaveAsFolderTree::LoadChildren(TTreeNode* node) {
    auto* folder = dynamic_cast<TFolderNode*>(node);
    if (!folder || folder->loaded) return;
    folder->loaded = true;
    TTreeUpdateGuard update(Items());
    // Drive roots already end in a backslash ("C:\"); other paths get one added before child names
    // are joined.
    const std::string base = folder->path.back() == '\\' ? folder->path : folder->path + "\\";
    if (fileops::IsContainerPath(folder->path)) {
        if (TRef<IFSItem> item = ContainerFolder(folder->path)) {
            item->LoadFolders();
            for (const auto& e : item->GetFolders().Snapshot()) {
                const std::string name = e.item->GetFileName();
                auto child = std::make_unique<TFolderNode>(*this, base + name, e.item->GetIconIndex(),
                                                           e.item->GetOpenIconIndex());
                child->SetText(name);
                // Stealth folders report sub-folders through a capability bit, so no second
                // listing is made here.
                Items().AddChild(node, std::move(child), e.item->GetCapabilities(fscHasSubFolders) != 0);
            }
        }
        // Clears the expand button when the folder turned out to have no sub-folders.
        node->SetHasChildren(node->GetFirstChild() != nullptr);
        return;
    }
    for (const std::string& name : SaveFolders::SubFolders(folder->path)) {
        const std::string path = base + name;
        auto child = std::make_unique<TFolderNode>(*this, path, SystemIcon(path, false, true), SystemIcon(path, true, true));
        child->SetText(name);
        // HasSubFolder reads the child folder now, so it shows an expand button only if it has
        // sub-folders.
        Items().AddChild(node, std::move(child), HasSubFolder(path));
    }
    node->SetHasChildren(node->GetFirstChild() != nullptr);
}

bool TSaveAsFolderTree::CanExpand(TTreeNode* node) {
    try {
        LoadChildren(node);
    } catch (...) {
        HandleBarrierException(std::current_exception());
        return false;
    }
    return node->GetFirstChild() != nullptr && TTreeView::CanExpand(node);
}

int TSaveAsFolderTree::GetNodeImage(TTreeNode* node, bool selected) {
    auto* folder = dynamic_cast<TFolderNode*>(node);
    if (!folder) return TTreeView::GetNodeImage(node, selected);
    return selected ? folder->openIcon : folder->icon;
}

TTreeNode* TSaveAsFolderTree::FindChild(TTreeNode* parent, const std::string& name) {
    const std::wstring wanted = Utf8ToWide(name);
    TTreeNode* child = parent ? parent->GetFirstChild() : Items().GetFirstNode();
    for (; child; child = child->GetNextSibling()) {
        // Roots are matched by full path ("C:\", as SplitPath's first part) because their text is
        // a label such as "System (C:)". Deeper levels are matched by name.
        std::string own = parent ? child->Text() : NodePath(child);
        if (lstrcmpiW(Utf8ToWide(own).c_str(), wanted.c_str()) == 0) return child;
    }
    return nullptr;
}

bool TSaveAsFolderTree::SetPath(const std::string& path) {
    LoadDrives();
    const std::vector<std::string> parts = SaveFolders::SplitPath(path);
    if (parts.empty()) return false;
    TTreeNode* node = nullptr;
    bool whole = true;
    for (const std::string& part : parts) {
        try {
            // Only Exception is caught here. A stealth folder that cannot be listed lets the walk
            // continue; FindChild then finds no child and the walk stops.
            if (node) LoadChildren(node);
        } catch (const Exception&) {
            // a folder of a stealth drive that can not be listed: the deepest one found is selected
        }
        TTreeNode* next = FindChild(node, part);
        if (!next) {
            whole = false;
            break;
        }
        // The parent is expanded only once its child is found, so a missing part leaves the last
        // level found unexpanded.
        if (node) node->Expand(false);
        node = next;
    }
    if (!node) return false;
    node->SetSelected(true);
    node->MakeVisible();
    return whole;
}
