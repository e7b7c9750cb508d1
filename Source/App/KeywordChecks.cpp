#include "App/KeywordChecks.h"

#include <windows.h>

#include "Platform/StdCtrls.h"

namespace {
constexpr int kKeywords = 256;
constexpr int kCheckBoxWidth = 15;  // the check box's part at the left of each row

bool Has(const TKeywordSet& set, int i) { return (set[size_t(i / 8)] >> (i % 8)) & 1; }
}  // namespace

TKeywordSet CheckedKeywords(const TCheckListBox& list, const TKeywordSet& kept) {
    TKeywordSet set = kept;
    for (int i = 0; i < list.ItemCount() && i < kKeywords; ++i) {
        const uint8_t bit = uint8_t(1u << (i % 8));
        uint8_t& byte = set[size_t(i / 8)];
        byte = list.Checked(i) ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
    return set;
}

void CheckKeywords(TCheckListBox& list, const TKeywordSet& set) {
    for (int i = 0; i < list.ItemCount() && i < kKeywords; ++i) list.SetChecked(i, Has(set, i));
}

void ToggleKeywordOnNamePress(TCheckListBox& list, TMouseButton button, int x, int y) {
    if (button != TMouseButton::mbLeft || x < kCheckBoxWidth || !list.HandleAllocated()) return;
    const LRESULT hit = SendMessageW(list.Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
    if (!HIWORD(hit)) list.Toggle(LOWORD(hit));
}
