/*
 * Pure path and name rules used before and after file operations. Paths are compared after
 * NormalizePath, with case folded for ASCII letters only, and AsFolder gives prefix tests a "\"
 * boundary. CheckTransfer first drops the pairs whose source and destination match, then refuses a
 * destination folder at or below any remaining source, or inside a source's container.
 * TransferRefusal and NameRefusal turn the verdicts into the text the user sees. DoneMask and
 * DropReplaced shape the lists an undo works from, and no state is kept between calls.
 */
#include "FileSys/FileOpRules.h"

#include "FileSys/FSPaths.h"

namespace fileops {

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Normalised, with exactly one trailing "\" so prefixes meet at a boundary.
std::string AsFolder(std::string path) {
    NormalizePath(path);
    // NormalizePath drops a trailing "\" except after ":" or "?", so one is put back: "C:\x" and
    // "C:\xy" become "C:\x\" and "C:\xy\", and the second no longer starts with the first.
    if (path.empty() || path.back() != '\\') path.push_back('\\');
    return path;
}

}  // namespace

std::string FolderOf(std::string_view path) {
    // For "C:\a\b.jpg" the last "\" is at index 4, giving "C:\a".
    size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return std::string();
    // "C:\" and "x.vkd?\" keep their backslash: without it they name no folder.
    if (slash > 0 && (path[slash - 1] == ':' || path[slash - 1] == '?')) return std::string(path.substr(0, slash + 1));
    return std::string(path.substr(0, slash));
}

std::string NameOf(std::string_view path) {
    // Cutting at ":" as well gives "b.jpg" for "C:b.jpg"; a path ending in "\" gives an empty
    // name.
    size_t cut = path.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool SamePath(std::string a, std::string b) {
    NormalizePath(a);
    NormalizePath(b);
    return SameFolded(a, b);
}

bool IsAtOrBelow(std::string path, std::string folder) {
    if (path.empty() || folder.empty()) return false;
    path = AsFolder(std::move(path));
    folder = AsFolder(std::move(folder));
    // "C:\Pics" is not below "C:\Pic": "C:\Pics\" does not begin with "C:\Pic\".
    return path.size() >= folder.size() && SameFolded(std::string_view(path).substr(0, folder.size()), folder);
}

bool IsInsideContainerFile(std::string path, std::string file) {
    NormalizePath(path);
    NormalizePath(file);
    if (path.empty() || file.empty()) return false;
    // With "?" appended, "C:\x\p.vkd" becomes "C:\x\p.vkd?". The path must equal that, or continue
    // with "\" right after it.
    file.push_back('?');
    if (path.size() < file.size() || (path.size() > file.size() && path[file.size()] != '\\')) return false;
    return SameFolded(std::string_view(path).substr(0, file.size()), file);
}

TTransferCheck CheckTransfer(std::vector<std::string>& sources, std::vector<std::string>& dests) {
    const bool given = !sources.empty() && !dests.empty();
    for (size_t i = 0; i < sources.size() && i < dests.size();) {
        if (SamePath(sources[i], dests[i])) {
            sources.erase(sources.begin() + long(i));
            dests.erase(dests.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Copying C:\a\1.jpg and C:\b\2.jpg into C:\a drops only the first pair and the result is ok;
    // sameFile comes only when every pair drops.
    if (given && (sources.empty() || dests.empty())) return TTransferCheck::sameFile;
    for (size_t i = 0; i < sources.size() && i < dests.size(); ++i) {
        // Every source is tried, not only the pair's own. For C:\x copied to C:\x\sub\x the folder
        // is C:\x\sub, which lies below C:\x, so the result is intoItself.
        std::string destFolder = FolderOf(dests[i]);
        for (const std::string& source : sources)
            if (IsAtOrBelow(destFolder, source) || IsInsideContainerFile(destFolder, source))
                return TTransferCheck::intoItself;
    }
    return TTransferCheck::ok;
}

std::string TransferRefusal(TTransferCheck check) {
    switch (check) {
    case TTransferCheck::sameFile: return "The source and destination are the same.";
    case TTransferCheck::intoItself: return "Can not copy a folder into itself.";
    default: return std::string();
    }
}

std::vector<bool> DoneMask(const std::vector<std::string>& handed, const std::vector<std::string>& done) {
    std::vector<bool> mask(handed.size(), false);
    size_t j = 0;
    // The two indexes advance together and depend on done keeping handed's order: handed A,B,C
    // with done A,C gives true,false,true.
    for (size_t i = 0; i < handed.size() && j < done.size(); ++i)
        if (SamePath(handed[i], done[j])) {
            mask[i] = true;
            ++j;
        }
    return mask;
}

bool IsContainerPath(std::string_view path) {
    // "\\?\C:\..." is the long-path form of a disk path, not a container.
    size_t from = path.substr(0, 4) == "\\\\?\\" ? 4 : 0;
    return path.find("?\\", from) != std::string_view::npos;
}

void DropReplaced(std::vector<std::string>& sources, std::vector<std::string>& dests,
                  const std::vector<std::string>& replaced) {
    for (size_t i = 0; i < sources.size() && i < dests.size();) {
        bool hit = false;
        for (const std::string& r : replaced) hit = hit || SamePath(r, dests[i]);
        if (hit) {
            sources.erase(sources.begin() + long(i));
            dests.erase(dests.begin() + long(i));
        } else {
            ++i;
        }
    }
}

bool HasBadNameChar(std::string_view name) { return name.find_first_of("\\/:*?\"<>|") != std::string_view::npos; }

TNameCheck CheckNewName(const std::string& oldName, const std::string& typed, bool isFile, std::string& result) {
    result.clear();
    if (typed.empty()) return TNameCheck::empty;
    if (typed == "." || typed == "..") return TNameCheck::dots;
    if (HasBadNameChar(typed)) return TNameCheck::badChar;
    std::string name = typed;
    // Typing "beach" for "1.jpg" gives "beach.jpg", while "v1.2" is kept as typed.
    if (isFile && name.find('.') == std::string::npos) {
        size_t dot = oldName.rfind('.');
        if (dot != std::string::npos) name += oldName.substr(dot);
    }
    if (SameFolded(name, oldName)) return TNameCheck::unchanged;
    result = name;
    return TNameCheck::accepted;
}

std::string NameRefusal(TNameCheck check) {
    switch (check) {
    case TNameCheck::empty: return "A file name can not be empty.";
    case TNameCheck::dots: return "A file name can not be '.' or '..'.";
    case TNameCheck::badChar: return "A file name can not contain '\\ / : * ? \" < > |'";
    default: return std::string();
    }
}

}  // namespace fileops
