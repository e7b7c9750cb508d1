// The favourite folders' two dialogs: the notice shown when a favourite button without a folder
// is pressed, and the picker that names a folder for the favourites list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TDirTreeView;
class TTreeNode;

class TfrmFavoritesNotBinded : public TForm {
public:
    explicit TfrmFavoritesNotBinded(TComponent* owner);

    TLabel* lblNotAssigned;
    TLabel* lblHowTo;
    TButton* btnOK;
    TButton* Button1;  // "More Information on Favorite Buttons"

protected:
    void CreateParams(TCreateParams& params) override;
};

class TfrmSelectFavoriteDirectory : public TForm {
public:
    explicit TfrmSelectFavoriteDirectory(TComponent* owner);

    TLabel* lblInstructions;
    TDirTreeView* tvFolders;
    TLabel* lblName;
    TEdit* txtName;
    TLabel* lblDirectory;
    TEdit* txtDirectory;
    TButton* btnOK;
    TButton* btnCancel;
    TButton* btnHelp;

    // The names other favourites already have (compared exactly); `editedIndex` is the row of
    // the favourite being edited, which does not count, or -1.
    std::vector<std::string> existingNames;
    int editedIndex = -1;

    std::string SelectedPath() const;
    // A name given before the window shows (editing a favourite): the tree no longer changes it.
    void PresetName(const std::string& name);
    // Starts the tree (and the folder field) at a folder; a folder the tree cannot show leaves
    // only the field set.
    void StartAt(const std::string& path);
    // What OK does: refuses a taken name or a missing folder the user will not have made, and
    // closes with OK otherwise. Public so that the dialog's rules can be driven.
    void btnOKClick(TObject* sender);

protected:
    void CreateParams(TCreateParams& params) override;
    void DoShow() override;

private:
    void TreeChanged(TObject* sender, TTreeNode* node);
    void UpdateOK();
    bool nameTyped_ = false;
    bool filling_ = false;
};

// The picker with its caption, its instructions and the names other favourites already have.
std::unique_ptr<TfrmSelectFavoriteDirectory> MakeFavoritePicker(const std::string& caption,
                                                                const std::string& instructions,
                                                                std::vector<std::string> takenNames);
