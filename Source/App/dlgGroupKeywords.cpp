/*
 * Merges the keyword sets of several images into one three-state choice, then applies that choice
 * back to each image. The dialog shows the merged states in a check list when it opens and reads
 * them back with States when OK is pressed. Assign then writes each image's new set through Apply,
 * leaving grayed keywords as each image had them. Items without metadata are counted and skipped
 * throughout.
 */
#include "App/dlgGroupKeywords.h"

#include <fstream>

#include "App/HelpService.h"
#include "App/KeywordChecks.h"
#include "Engine/Keywords.h"
#include "Engine/Utils.h"
#include "Platform/SysUtils.h"

namespace GroupKeywords {

TStates Combine(const std::vector<TKeywordSet>& sets) {
    TStates states;
    states.fill(TState::Unchecked);
    for (size_t n = 0; n < sets.size(); ++n)
        for (int i = 0; i < 256; ++i) {
            const bool had = HasKeyword(sets[n], i);
            TState& s = states[static_cast<size_t>(i)];
            if (s == TState::Checked && !had)
                s = TState::Grayed;
            else if (s == TState::Unchecked && had)
                s = n == 0 ? TState::Checked : TState::Grayed;
        }
    return states;
}

TKeywordSet Apply(const TKeywordSet& item, const TStates& states) {
    TKeywordSet out = item;
    // Grayed entries are skipped so the item keeps its own bit; every other bit is set or cleared
    // to match the choice.
    for (int i = 0; i < 256; ++i) {
        TState s = states[static_cast<size_t>(i)];
        if (s != TState::Grayed) PutKeyword(out, i, s == TState::Checked);
    }
    return out;
}

}  // namespace GroupKeywords

using namespace GroupKeywords;

TfrmGroupKeywordAssign::TfrmGroupKeywordAssign(TComponent* owner, std::vector<TRef<IKVMeta>> metas)
    : TForm(owner), metas_(std::move(metas)) {
    SetName("frmGroupKeywordAssign");
    SetText("Group Keyword Assign");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(300, 340);
    cklstKeywords = new TCheckListBox(this);
    cklstKeywords->SetName("cklstKeywords");
    cklstKeywords->SetBounds(8, 8, 284, 262);
    cklstKeywords->SetParent(this);
    // A press on the name toggles as a press on the box does.
    cklstKeywords->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        ToggleKeywordOnNamePress(*cklstKeywords, button, x, y);
    };
    lblMissing = new TLabel(this);
    lblMissing->SetName("lblMissing");
    lblMissing->SetAutoSize(false);
    lblMissing->SetWordWrap(true);
    lblMissing->SetBounds(8, 274, 284, 28);
    lblMissing->SetParent(this);
    auto button = [this](const char* name, const char* caption, int left) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetText(caption);
        b->SetBounds(left, 306, 86, 24);
        b->SetParent(this);
        return b;
    };
    btnOk = button("btnOk", "OK", 16);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);
    btnOk->OnClick = [this](TObject*) { Assign(); };
    btnCancel = button("btnCancel", "Cancel", 107);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnHelp = button("btnHelp", "&Help", 198);
    btnHelp->OnClick = [](TObject*) { ShowHelpTopic(1001); };
}

void TfrmGroupKeywordAssign::DoShow() {
    std::vector<std::string> names;
    // Fills all 256 rows; a keyword beyond the named ones shows as "Keyword " followed by its
    // number, e.g. "Keyword 200".
    for (int i = 0; i < 256; ++i) names.push_back(i < KeywordNames().Count() ? KeywordNames()[i] : "Keyword " + std::to_string(i));
    cklstKeywords->SetItems(names);
    std::vector<TKeywordSet> sets;
    int missing = 0;
    for (auto& m : metas_)
        if (m)
            sets.push_back(m->GetKeywords());
        else
            ++missing;
    TStates states = Combine(sets);
    for (int i = 0; i < 256; ++i) {
        TState s = states[static_cast<size_t>(i)];
        if (s == TState::Grayed)
            cklstKeywords->SetGrayed(i, true);
        else
            cklstKeywords->SetChecked(i, s == TState::Checked);
    }
    // The label is emptied when every item has metadata.
    lblMissing->SetText(missing ? std::to_string(missing) + " of the selected files have no keywords loaded yet and stay as they are."
                                : std::string());
    TForm::DoShow();
}

TStates TfrmGroupKeywordAssign::States() const {
    TStates states;
    states.fill(TState::Unchecked);
    // Rows beyond the list's count stay unchecked, and a grayed row reads as grayed whatever its
    // checked state.
    for (int i = 0; i < cklstKeywords->ItemCount() && i < 256; ++i)
        states[static_cast<size_t>(i)] = cklstKeywords->Grayed(i)    ? TState::Grayed
                                         : cklstKeywords->Checked(i) ? TState::Checked
                                                                     : TState::Unchecked;
    return states;
}

void TfrmGroupKeywordAssign::Assign() {
    const TStates states = States();
    // A record that can not be written stops none of the others; the dialog then says so and
    // stays open with the user's choice, so that OK can try again (the written ones stay as
    // they are: a second pass gives them the same set).
    int failed = 0;
    std::string why;
    for (auto& m : metas_) {
        if (!m) continue;
        try {
            // The record's own description stays; the collection texts are cleared.
            m->SetInfo(Apply(m->GetKeywords(), states), m->GetDescription(), std::string(), std::string());
        } catch (...) {
            // Only the first failure's message is kept for display; later failures are only
            // counted.
            if (failed++ == 0) why = DescribeException(std::current_exception()).message;
        }
    }
    if (!failed) return;
    // btnOk's modal result would close the dialog after this handler, so it is reset to keep the
    // dialog open with the user's choice.
    SetModalResult(mrNone);
    ShowErrorMessage("The keywords of " + std::to_string(failed) +
                     " of the selected files could not be saved." + (why.empty() ? std::string() : "\r\r" + why));
}
