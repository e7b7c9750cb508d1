/*
 * A group box holding one radio button per caption, laid out in columns. ItemIndex and the
 * buttons' ticks are kept in step both ways: a button's click sets itemIndex_ and runs Click,
 * while SetItemIndex ticks buttons with updating_ set, so any button OnClick raised then returns
 * early.
 */
#include "Platform/ExtCtrls.h"

TRadioGroup::TRadioGroup(TComponent* owner) : TGroupBox(owner) {}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    // Every old button is freed before the new list is built.
    for (TRadioButton* b : buttons_) delete b;
    buttons_.clear();
    items_ = items;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto* b = new TRadioButton(nullptr);  // owned through the parent: freed with the group
        b->SetCaption(items_[i]);
        b->OnClick = [this, i](TObject*) {
            if (updating_) return;
            itemIndex_ = static_cast<int>(i);
            Click();
        };
        b->SetParent(this);
        buttons_.push_back(b);
    }
    // A kept index that is out of range for the new list becomes -1: index 3 with 2 items gives
    // -1. Otherwise the new button at that index is ticked.
    if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
    if (itemIndex_ >= 0) SetItemIndex(itemIndex_);
    ArrangeButtons();
}

void TRadioGroup::SetItemIndex(int index) {
    // Any index out of range, including values below -1, becomes -1 and clears every tick; Reset
    // clears updating_ on every way out.
    if (index < -1 || index >= static_cast<int>(buttons_.size())) index = -1;
    updating_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updating_};
    itemIndex_ = index;
    if (index >= 0)
        buttons_[static_cast<size_t>(index)]->SetChecked(true);
    else
        for (TRadioButton* b : buttons_) b->SetChecked(false);
}

void TRadioGroup::SetColumns(int n) {
    // Keeps the count within 1..16: 0 gives 1 and 20 gives 16.
    columns_ = std::max(1, std::min(n, 16));
    ArrangeButtons();
}

void TRadioGroup::Resize() {
    TGroupBox::Resize();
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    RECT area = ClientRect();
    AdjustClientRect(area);
    // Fills column by column: 5 buttons in 2 columns give 3 rows, and button 3 lands in column 1,
    // row 0. Buttons are 17 pixels high, centred in their rows, and 4 pixels narrower than a
    // column, after an 8-pixel left margin.
    int rows = (static_cast<int>(buttons_.size()) + columns_ - 1) / columns_;
    int columnWidth = (area.right - area.left - 8) / columns_;
    int rowHeight = std::max(1, static_cast<int>(area.bottom - area.top) / rows);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        int h = 17;
        buttons_[i]->SetBounds(area.left + 8 + column * columnWidth, area.top + row * rowHeight + (rowHeight - h) / 2,
                               std::max(columnWidth - 4, 0), h);
    }
}
