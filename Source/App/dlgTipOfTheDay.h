// The tip of the day: three categories of fixed tips, each remembering where it stands.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

namespace Tips {

constexpr int kCategories = 3;  // 0 Browser, 1 Viewer, 2 Slide Show
const std::vector<std::string>& List(int category);
// A stored category or index outside its range is 0.
int ValidCategory(int category);
int ValidIndex(int category, int index);
int Next(int category, int index);
int Previous(int category, int index);

}  // namespace Tips

class TfrmTipOfTheDay : public TForm {
public:
    explicit TfrmTipOfTheDay(TComponent* owner);
    ~TfrmTipOfTheDay() override;

    TLabel* lblTip;
    TRadioGroup* rgCategory;
    TButton* btnNext;
    TButton* btnPrevious;
    TButton* btnClose;
    TCheckBox* chkShowTips;

    int Category() const { return category_; }
    int Index(int category) const { return index_[static_cast<size_t>(category)]; }
    std::string TipText() const { return lblTip->GetText(); }
    void Step(bool forward);

protected:
    void WndProc(TMessage& m) override;
    void DoShow() override;
    void DoClose(TCloseAction& action) override;

private:
    void ShowTip();
    int category_ = 0;
    std::array<int, Tips::kCategories> index_{};
    bool loading_ = false;
};

// Hides the splash window when it still shows; does nothing while a slide show runs; otherwise
// disables the main window and shows the tip window (it enables the main window when it closes).
void ShowTipOfTheDay();
