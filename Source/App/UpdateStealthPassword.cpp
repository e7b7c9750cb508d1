/*
 * Asks, after the application password changes, whether the mounted stealth containers should take
 * the new one, and applies the answer. MountedContainers walks the file-system chain and keeps
 * only the TCFileSystem members. OfferStealthPasswordUpdate asks only when that list is not empty,
 * then walks the chain again and sets the password on each chosen container. Failures are gathered
 * into one error message. The dialog's three buttons return the mrUpdate results and widen to fit
 * their longest caption.
 */
#include "App/UpdateStealthPassword.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "FileSys/CFileSystem.h"
#include "FileSys/FileSystem.h"
#include "Engine/Utils.h"
#include "Platform/FitText.h"
#include "Platform/MakeControl.h"
#include "Platform/SysUtils.h"

namespace {

// Buttons start at 416 wide, the width of the label, and get 24 pixels beyond a caption's text
// width.
constexpr int kMargin = 12, kMinButtonWidth = 416, kButtonPadding = 24;

TButton* MakeChoice(TForm* form, const char* name, const char* text, int result, int y) {
    return MakeNamedButton(form, name, text, result, kMargin, y, kMinButtonWidth);
}

}  // namespace

TfrmUpdateStealthPassword::TfrmUpdateStealthPassword(TComponent* owner) : TForm(owner) {
    SetName("frmUpdateStealthPassword");
    SetCaption("Update Redivov Oride Password");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(440, 156);
    lblQuestion = MakeControl<TLabel>(this, this,
                                      "Would you like to update the passwords in your open stealth files to match "
                                      "the new application password?",
                                      12, 12, 416, 32);
    lblQuestion->SetWordWrap(true);
    btnUpdateAll = MakeChoice(this, "btnUpdateAll", "Update all stealth files", mrUpdateAll, 54);
    btnUpdateAll->SetDefault(true);
    btnUpdateMatching =
        MakeChoice(this, "btnUpdateMatching",
                   "Update only stealth files that were using the previous application password", mrUpdateMatching, 86);
    btnUpdateNone = MakeChoice(this, "btnUpdateNone", "Don't update any stealth file passwords", mrUpdateNone, 118);
    // Escape gives mrUpdateNone. OfferStealthPasswordUpdate treats that, and any result but the
    // two update ones, as no change.
    btnUpdateNone->SetCancel(true);
    // The buttons are as wide as their longest text needs.
    int width = kMinButtonWidth;
    for (TButton* b : {btnUpdateAll, btnUpdateMatching, btnUpdateNone})
        width = std::max(width, TextWidth(b->Caption(), Font()) + kButtonPadding);
    for (TButton* b : {btnUpdateAll, btnUpdateMatching, btnUpdateNone}) b->SetWidth(width);
    lblQuestion->SetWidth(width);
    // The height stays 156; only the width follows the buttons.
    SetClientSize(width + 2 * kMargin, 156);
}

void TfrmUpdateStealthPassword::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmUpdateStealthPassword";
}

std::vector<TCFileSystem*> MountedContainers() {
    std::vector<TCFileSystem*> containers;
    TFileSystem* chain = FileSystem();
    // With no chain there is an empty list, and so no question is asked.
    if (!chain) return containers;
    for (TRef<IFileSystem> fs = chain->GetFirst(); fs; fs = fs->GetNext())
        if (auto* container = dynamic_cast<TCFileSystem*>(fs.Get())) containers.push_back(container);
    return containers;
}

int OfferStealthPasswordUpdate(const std::string& previous, const std::string& password) {
    // Nothing is asked when no container is mounted, and the result is then 0.
    if (MountedContainers().empty()) return 0;
    std::unique_ptr<TfrmUpdateStealthPassword> form(new TfrmUpdateStealthPassword(nullptr));
    const int choice = form->ShowModal();
    if (choice != TfrmUpdateStealthPassword::mrUpdateAll && choice != TfrmUpdateStealthPassword::mrUpdateMatching)
        return 0;
    // Read again: the chain may have changed while the question was up. Every drive is tried: one
    // that cannot take the new password (its medium gone, the file read-only) keeps its old one,
    // and the others change all the same.
    int changed = 0;
    std::string failed;
    for (TCFileSystem* container : MountedContainers()) {
        std::string name = container->GetName();
        // Container names end in "?"; dropping it leaves the path for the error message.
        if (!name.empty() && name.back() == '?') name.pop_back();
        try {
            // With "matching", a container that the previous password does not open is skipped and
            // counts as neither changed nor failed.
            if (choice == TfrmUpdateStealthPassword::mrUpdateMatching && !container->CheckPassword(previous)) continue;
            container->SetPassword(password);
            ++changed;
        } catch (const std::exception& e) {
            // Each failure adds the container's name and an indented reason, with the lines
            // separated by "\r".
            failed += "\r" + name + "\r    " + e.what();
        } catch (...) {
            failed += "\r" + name;
        }
    }
    if (!failed.empty())
        ShowErrorMessage("The password of these stealth files could not be changed; they keep their old password:\r" +
                         failed);
    // Counts only the containers whose SetPassword returned without throwing.
    return changed;
}
