// Group keyword assignment: which of the 256 keywords the selected images share, and the chosen
// set given to all of them. A keyword the user leaves grayed keeps each image's own bit.
#pragma once

#include <array>
#include <vector>

#include "FileSys/KVMetaIntf.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

namespace GroupKeywords {

enum class TState : uint8_t { Unchecked, Checked, Grayed };
using TStates = std::array<TState, 256>;

// Checked: every set has the keyword; grayed: some have it; unchecked: none (or no sets).
TStates Combine(const std::vector<TKeywordSet>& sets);
// The item's new set: checked keywords on, unchecked off, grayed ones as the item had them.
TKeywordSet Apply(const TKeywordSet& item, const TStates& states);

}  // namespace GroupKeywords

class TfrmGroupKeywordAssign : public TForm {
public:
    // The metadata of the selected items; an item without it (nullptr) is left alone, and the
    // dialog says how many there are.
    TfrmGroupKeywordAssign(TComponent* owner, std::vector<TRef<IKVMeta>> metas);

    TCheckListBox* cklstKeywords;
    TLabel* lblMissing;
    TButton* btnOk;
    TButton* btnCancel;
    TButton* btnHelp;

    GroupKeywords::TStates States() const;
    // Writes the chosen keywords into every record that is there; when some can not be written
    // the others still are, and the dialog says so and stays open.
    void Assign();

protected:
    void DoShow() override;

private:
    std::vector<TRef<IKVMeta>> metas_;
};
