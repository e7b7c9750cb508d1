/*
 * Normalizes path strings to single backslashes, turns container paths into drive form, maps
 * extensions to rows of the file-type table and creates missing folders by recursion through the
 * owning file system.
 */
#include "FileSys/FSPaths.h"

#include "FileSys/FSysErrors.h"
#include "FileSys/FileSystem.h"

namespace {

// Extensions of the file-type table, rows 0 to 20; row 0 never matches a real extension.
constexpr std::string_view kTypeExtensions[] = {
    ":::", "VKD", "BMP", "DIB",  "RLE", "PCX", "DCX", "TIF", "TIFF", "GIF", "FPX",
    "TGA", "IMG", "JPG", "JPE", "JPEG", "JIF", "JFIF", "WPG", "PCD", "PNG",
};

}  // namespace

namespace pathsteps {

// Turns '/' into '\' and collapses runs of backslashes, then doubles a leading one, so
// "//srv//share" becomes "\\srv\share" (and "\a" also becomes "\\a").
void SlashesAndRuns(std::string& path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    std::string out;
    out.reserve(path.size() + 1);
    for (char c : path)
        if (!(c == '\\' && !out.empty() && out.back() == '\\')) out.push_back(c);
    if (!out.empty() && out[0] == '\\') out.insert(out.begin(), '\\');
    path.swap(out);
}

}  // namespace pathsteps

// A trailing backslash stays after ':' or '?', so "C:\" and "x.vkd?\" keep it, while "C:\dir\"
// becomes "C:\dir".
void NormalizePath(std::string& path) {
    if (path.empty()) return;
    pathsteps::SlashesAndRuns(path);
    size_t n = path.size();
    // In UTF-8 a backslash byte is never part of a longer character, nor are ':' and '?'.
    if (n >= 2 && path[n - 1] == '\\' && path[n - 2] != ':' && path[n - 2] != '?') path.erase(n - 1);
}

// Only the slash step: trailing backslashes stay.
void NormalizePathList(std::vector<std::string>& paths) {
    for (std::string& p : paths)
        if (!p.empty()) pathsteps::SlashesAndRuns(p);
}

// Keeps the part from the container's name onward and replaces its extension and '?' with ':'. For
// example, "D:\a\pic.vkd?\in" becomes "pic:\in", and "x.vkd?" becomes "x:" and then "x:\".
std::string MakeDrivePath(std::string path) {
    size_t q = path.find('?');
    if (q == std::string::npos) return path;
    size_t slash = path.rfind('\\', q);
    if (slash != std::string::npos) {
        path.erase(0, slash + 1);
        q -= slash + 1;
    }
    size_t dot = path.find('.');
    if (dot < q) {
        path.erase(dot, q - dot);
        q = dot;
    }
    path[q] = ':';
    if (path.back() == ':') path.push_back('\\');
    return path;
}

// Expects the extension without a dot, e.g. "JPEG" gives 15; with no match it gives 0.
uint8_t FileTypeRowOfExtension(std::string_view ext) {
    for (int row = 20; row >= 1; --row)
        if (SameText(ext, kTypeExtensions[row])) return static_cast<uint8_t>(row);
    return 0;
}

// Rows 2 to 20 only, so "VKD" is not an image; one leading dot is dropped first.
bool IsImageExtension(std::string_view ext) {
    if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
    for (int row = 2; row <= 20; ++row)
        if (SameText(ext, kTypeExtensions[row])) return true;
    return false;
}

// Errors other than EFSysError are passed on to the caller.
bool IsFolderPath(std::string path) {
    TFileSystem* chain = FileSystem();
    if (!chain) return false;
    NormalizePath(path);
    try {
        TRef<IFSItem> item = chain->GetItem(path);
        return item && (item->GetCapabilities(fscFolder) & fscFolder) != 0;
    } catch (const EFSysError&) {
        return false;
    }
}

namespace {

// A drive root ("C:", "C:\"), a container root ("x.vkd?", "x.vkd?\"), a share root
// ("\\server\share") or the empty inner root: nothing above it can be created.
bool IsTopOfPath(const std::string& path) {
    if (path.empty() || path == "\\") return true;
    std::string p = path;
    if (p.size() > 1 && p.back() == '\\') p.pop_back();
    if (p.back() == ':' || p.back() == '?') return true;
    // "\\srv" and "\\srv\share" are tops; "\\srv\share\dir" is not.
    if (p.rfind("\\\\", 0) == 0) {
        size_t first = p.find('\\', 2);
        return first == std::string::npos || p.find('\\', first + 1) == std::string::npos;
    }
    return false;
}

// Any exception counts as not found.
TRef<IFSItem> TryFind(IFileSystem* owner, const std::string& path) {
    try {
        return owner->FindItem(path);
    } catch (...) {
        return nullptr;
    }
}

// Climbs to the nearest existing ancestor, then creates each missing level as the recursion
// unwinds.
TRef<IFSItem> Force(IFileSystem* owner, const std::string& path) {
    if (TRef<IFSItem> found = TryFind(owner, path)) return found;
    if (IsTopOfPath(path)) return nullptr;  // a missing drive or share cannot be made
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return nullptr;
    std::string parentPath = path.substr(0, slash);
    // "C:\dir" has parent "C:", which becomes "C:\" to match the root's form.
    if (parentPath.empty() || parentPath.back() == ':' || parentPath.back() == '?') parentPath += '\\';
    // Stops when adding the backslash gives back the same path, which would otherwise recurse
    // forever.
    if (parentPath == path) return nullptr;
    TRef<IFSItem> parent = Force(owner, parentPath);
    if (!parent || !parent->GetFolderHandle()) return nullptr;
    std::string name = path.substr(slash + 1);
    if (name.empty()) return parent;
    // The folder is looked up again after creation; if it is not found, the result is null.
    parent->CreateFolder(name);
    return parent->FindChild(name);
}

}  // namespace

// Does nothing without a path, a file system chain or an owner; the folder it reaches is not
// returned.
void ForceFolders(std::string path) {
    TFileSystem* chain = FileSystem();
    if (!chain || path.empty()) return;
    NormalizePath(path);
    TRef<IFileSystem> owner = chain->FindOwner(path);
    if (!owner) return;
    Force(owner.Get(), path);
}
