// The folder tree of "Save Image As": the disk drives and then the mounted stealth drives as roots,
// their folders below them, each level read when its node first opens.
#pragma once

#include <string>
#include <vector>

#include "Platform/TreeView.h"

class TSaveAsFolderTree : public TTreeView {
public:
    explicit TSaveAsFolderTree(TComponent* owner);

    // Fills the roots with the drives the system has and the stealth drives mounted (once; again
    // after Clear).
    void LoadDrives();
    // The selected folder's path ("C:\" for a drive, "C:\a\b" below it); empty when none is.
    std::string Path();
    // The path of a node of this tree.
    static std::string NodePath(TTreeNode* node);
    // Selects the folder at `path`, opening the levels on the way. When a level is missing the
    // deepest folder found is selected and false returned; a path on no listed drive selects
    // nothing.
    bool SetPath(const std::string& path);
    // The child of `parent` (null: the drives) named `name`, compared without regard to case.
    TTreeNode* FindChild(TTreeNode* parent, const std::string& name);

protected:
    bool CanExpand(TTreeNode* node) override;
    int GetNodeImage(TTreeNode* node, bool selected) override;

private:
    void LoadChildren(TTreeNode* node);
};

namespace SaveFolders {
// The names of the sub-folders of a folder, sorted without regard to case; "." and ".." left out.
std::vector<std::string> SubFolders(const std::string& folder);
// A path split into its drive ("C:\", or a stealth drive's "C:\x\Photos.vkd?\") and folder names; empty
// when it starts with neither.
std::vector<std::string> SplitPath(const std::string& path);
}  // namespace SaveFolders
