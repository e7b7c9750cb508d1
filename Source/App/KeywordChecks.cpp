#include "App/KeywordChecks.h"

#include <windows.h>

#include "Engine/Keywords.h"
#include "Platform/StdCtrls.h"

namespace {
constexpr int kCheckBoxWidth = 15;  // the check box's part at the left of each row
}  // namespace

TKeywordSet CheckedKeywords(const TCheckListBox& list, const TKeywordSet& kept) {
    TKeywordSet set = kept;
    for (int i = 0; i < list.ItemCount() && i < kKeywordCount; ++i) PutKeyword(set, i, list.Checked(i));
    return set;
}

void CheckKeywords(TCheckListBox& list, const TKeywordSet& set) {
    for (int i = 0; i < list.ItemCount() && i < kKeywordCount; ++i) list.SetChecked(i, HasKeyword(set, i));
}

void ToggleKeywordOnNamePress(TCheckListBox& list, TMouseButton button, int x, int y) {
    if (button != TMouseButton::mbLeft || x < kCheckBoxWidth || !list.HandleAllocated()) return;
    const LRESULT hit = SendMessageW(list.Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
    if (!HIWORD(hit)) list.Toggle(LOWORD(hit));
}
