// The folder picker: the program's own folder tree (so folders inside open stealth drives can be
// chosen too), OK and Cancel.
#pragma once

#include <string>

#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TDirTreeView;
class TTreeNode;

class TfrmSelectDir : public TForm {
public:
    explicit TfrmSelectDir(TComponent* owner);

    static constexpr int kMinSize = 200;

    TDirTreeView* tvFolders = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;

    // The selected folder's path; empty while none is selected.
    std::string SelectedPath() const;
    // Opens the first root and selects the folder at `path`; a folder the tree cannot show leaves
    // the first root selected.
    void StartAt(const std::string& path);

protected:
    void CreateParams(TCreateParams& params) override;
    void DoShow() override;
    void Resize() override;
    void WndProc(TMessage& m) override;

private:
    void TreeChanged(TTreeNode* node);
};

// Runs the picker from `start`; the chosen folder, or "" when cancelled.
std::string SelectDirectory(const std::string& start);
