// The texts and kinds of the main window's file operations, apart from the window so that they
// can be tested as tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Kinds of the undo record (TUndo::action).
enum TFileOperation : int { foNone = 0, foCopy = 1, foMove = 2, foDelete = 3, foRename = 4 };

namespace fileopstext {

// "Last Action:" CR word CR sources (each + CR LF) "to" CR destinations (each + CR LF).
std::string UndoHint(TFileOperation kind, const std::vector<std::string>& sources,
                     const std::vector<std::string>& dests);
// "One item sucessfully copied", "3 items sucessfully copied", ... for a verb
// ("copied", "moved", "deleted", "renamed") and a noun ("item", "folder").
std::string Report(int count, const std::string& verb, const std::string& noun = "item");
// "Items not sucessfully copied", "Folder not sucessfully deleted".
std::string Failure(const std::string& verb, const std::string& noun = "Items");
// Why a rename in place was refused when the name is taken: "A file named x.jpg already
// exists here." (or "A folder ...").
std::string NameTaken(const std::string& name, bool folder);
// "Can not rename " + the name shown + ".", then the reason on a line of its own.
std::string RenameRefused(const std::string& shown, const std::string& why);

}  // namespace fileopstext

// The keys remembered for these paths (and under a folder among them) are dropped: the program
// moved, copied, renamed or deleted what was there, so another file may stand there now with the
// size and time of the one keyed there (two pictures swapping names), and would be taken for it.
void ForgetRememberedKeys(std::vector<std::string> paths, const std::vector<std::string>& more = {});
