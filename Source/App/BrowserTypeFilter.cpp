// The file list's type filter: which categories of file the list shows, kept in the Browser
// options, and the "S&how" items that flip them.
#include "App/Browser.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"

namespace {

// Category c of the filter is stored in Browser option bit kCategoryBits[c].
constexpr int kCategoryBits[15] = {bpShowBMP, bpShowDib, bpShowRLE, bpShowPCX, bpShowDCX,
                                   bpShowTIF, bpShowGIF, bpShowFPX, bpShowTGA, bpShowIMG,
                                   bpShowJpg, bpShowWPG, bpShowPCD, bpShowPNG, bpShowOther};
constexpr int kOtherCategory = 14;

}  // namespace

uint16_t TypeFilterFromOptions(uint32_t options) {
    uint16_t filter = 0;
    for (int c = 0; c < 15; ++c)
        if (options & (1u << kCategoryBits[c])) filter |= static_cast<uint16_t>(1u << c);
    return filter;
}

uint32_t OptionsWithTypeFilter(uint32_t options, uint16_t filter) {
    // The non-image files' bit is written by its own item at once, not here.
    for (int c = 0; c < kOtherCategory; ++c) {
        const uint32_t bit = 1u << kCategoryBits[c];
        options = (filter & (1u << c)) ? (options | bit) : (options & ~bit);
    }
    return options;
}

void TfrmBrowser::ApplyTypeFilterPreferences() {
    panes_.ListView1->SetTypeFilter(TypeFilterFromOptions(Preferences->Browser().Options()));
}

void TfrmBrowser::SaveTypeFilter() {
    TBrowserPreferences& b = Preferences->Browser();
    b.SetOptions(OptionsWithTypeFilter(b.Options(), panes_.ListView1->TypeFilter()));
}

void TfrmBrowser::ToggleTypeCategory(int category) {
    const bool shown = panes_.ListView1->ToggleTypeFilter(category);
    Preferences->Browser().SetOption(kCategoryBits[category], shown);
}

void TfrmBrowser::WireTypeFilter() {
    menus_.mnuMain_ShowTypes->OnClick = [this](TObject*) {
        for (int c = 0; c < 15; ++c)
            menus_.mnuMain_ShowTypes_Category[c]->SetChecked((panes_.ListView1->TypeFilter() & (1u << c)) != 0);
    };
}
