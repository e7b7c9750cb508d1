// The pure rules of file operations: how paths relate, which transfers are refused before they
// start, and which new names are acceptable. No window, no disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fileops {

// The folder part of a full path, without its last "\" except at a root ("C:\",
// "C:\x\Photos.vkd?\"); empty when the path has no "\".
std::string FolderOf(std::string_view path);
// The text after the last "\" or ":".
std::string NameOf(std::string_view path);
// Equal after normalising, ignoring ASCII case.
bool SamePath(std::string a, std::string b);
// `path` is `folder` or lies below it, at a "\" boundary (normalised, ASCII case ignored).
bool IsAtOrBelow(std::string path, std::string folder);
// `path` lies inside the stealth drive whose file is `file` ("C:\x\p.vkd?\..." inside
// "C:\x\p.vkd"; normalised, ASCII case ignored).
bool IsInsideContainerFile(std::string path, std::string file);

enum class TTransferCheck { ok, sameFile, intoItself };
// Drops every pair whose source and destination are the same item (the rest of a selection
// gathered from several folders still goes into one of them); refuses the transfer when that
// leaves no pair of the ones given (sameFile), or when a destination lies at or below a source
// (a folder into itself). Both lists hold full paths, index for index.
TTransferCheck CheckTransfer(std::vector<std::string>& sources, std::vector<std::string>& dests);
// The refusal's text, empty for ok.
std::string TransferRefusal(TTransferCheck check);

// For each entry of `handed` (the list given to a batch operation), whether it is among `done`
// (what the batch left of that list: a subsequence in the same order). Paths are compared
// normalised, ASCII case ignored.
std::vector<bool> DoneMask(const std::vector<std::string>& handed, const std::vector<std::string>& done);

// An item inside a mounted container ("C:\x\Photos.vkd?\a.jpg"); a "\\?\" path prefix is not one.
bool IsContainerPath(std::string_view path);

// The pairs an undo may reverse: those done, less the ones whose destination the user chose to
// overwrite (undoing those would remove or move away what was there before).
void DropReplaced(std::vector<std::string>& sources, std::vector<std::string>& dests,
                  const std::vector<std::string>& replaced);

// A name holds one of \ / : * ? " < > |.
bool HasBadNameChar(std::string_view name);

enum class TNameCheck { accepted, unchanged, empty, dots, badChar };
// Checks a name typed for an item called `oldName`. For a file without a typed extension the
// old extension is appended; a change of letter case only counts as unchanged. `result` is the
// name to use when accepted.
TNameCheck CheckNewName(const std::string& oldName, const std::string& typed, bool isFile, std::string& result);

// The text the user sees for a refused name (empty for accepted and unchanged).
std::string NameRefusal(TNameCheck check);

// The first free name of "New Folder", "New Folder1", "New Folder2", ... by `exists`.
template <class Exists>
std::string FreeFolderName(Exists exists, int limit = 10000) {
    std::string name = "New Folder";
    for (int n = 1; exists(name) && n <= limit; ++n) name = "New Folder" + std::to_string(n);
    return name;
}

}  // namespace fileops
