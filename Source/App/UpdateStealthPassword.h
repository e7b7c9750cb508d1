// The question asked after the application password changed while stealth drives are open:
// whether their passwords should follow it.
#pragma once

#include <string>
#include <vector>

#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TCFileSystem;

class TfrmUpdateStealthPassword : public TForm {
public:
    explicit TfrmUpdateStealthPassword(TComponent* owner);

    // The buttons' modal results; closing the window changes nothing, as the last button.
    static constexpr int mrUpdateAll = mrAll;
    static constexpr int mrUpdateMatching = mrYes;
    static constexpr int mrUpdateNone = mrNo;

    TLabel* lblQuestion;
    TButton* btnUpdateAll;
    TButton* btnUpdateMatching;
    TButton* btnUpdateNone;

protected:
    void CreateParams(TCreateParams& params) override;
};

// The containers in the mount chain, in chain order.
std::vector<TCFileSystem*> MountedContainers();

// When containers are mounted, asks whether they should take `password`: all of them, only those
// that open with `previous`, or none. The chosen ones change at once; one that cannot take it
// keeps its old password, the others change all the same, and an error message names those that
// kept theirs. Returns how many changed.
int OfferStealthPasswordUpdate(const std::string& previous, const std::string& password);
