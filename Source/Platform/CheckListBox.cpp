/*
 * Turns the list box into an owner-drawn list whose rows each start with a check box, keeping
 * checked and grayed flags in two vectors parallel to the items. The insert, delete and clear
 * callbacks keep those vectors in step with the list, and the setters repaint only the row they
 * change. Row height follows the font, both when the window is made and when the font changes.
 * Mouse clicks in the box column and the space key flip a row through Toggle, which then raises
 * OnClickCheck.
 */
#include <windowsx.h>

#include "Platform/GdiGuards.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"

namespace {
constexpr int kBoxArea = 15;  // the check box's part at the left of each row
}

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {}

void TCheckListBox::CreateParams(TCreateParams& p) {
    TListBox::CreateParams(p);
    // Fixed owner draw makes the window ask once for a row height and send every row to DrawItem;
    // LBS_HASSTRINGS keeps each row's text stored in the control.
    p.style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
}

void TCheckListBox::InitializeWnd() {
    TListBox::InitializeWnd();
    UpdateItemHeight();
}

void TCheckListBox::FontChanged() {
    TListBox::FontChanged();
    UpdateItemHeight();
}

int TCheckListBox::ItemHeight() {
    Gdi::WindowDC screen(nullptr);
    Gdi::SelectGuard font(screen.Get(), Font().Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(screen.Get(), &tm);
    // The text height plus one, but never less than the box area: a 16-pixel font gives rows of
    // 17, and a 12-pixel font gives max(12, 14) + 1 = 15.
    return std::max<int>(tm.tmHeight, kBoxArea - 1) + 1;
}

void TCheckListBox::UpdateItemHeight() {
    if (!HandleAllocated()) return;
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, ItemHeight());
    Invalidate();
}

void TCheckListBox::ItemInserted(int index) {
    // index may equal the current size to append; both vectors must stay as long as the item list,
    // since every accessor indexes them by item index.
    checked_.insert(checked_.begin() + index, false);
    grayed_.insert(grayed_.begin() + index, false);
}
void TCheckListBox::ItemDeleted(int index) {
    checked_.erase(checked_.begin() + index);
    grayed_.erase(grayed_.begin() + index);
}
void TCheckListBox::ItemsCleared() {
    checked_.clear();
    grayed_.clear();
}

bool TCheckListBox::Checked(int index) const {
    Item(index);  // checks the index
    return checked_[static_cast<size_t>(index)];
}

void TCheckListBox::InvalidateItem(int index) {
    if (!HandleAllocated()) return;
    RECT r{};
    SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    InvalidateRect(Handle(), &r, FALSE);
}

void TCheckListBox::SetChecked(int index, bool v) {
    Item(index);
    const size_t i = static_cast<size_t>(index);
    // Returns early only when the value already matches and the row is not grayed, so
    // SetChecked(i, false) on a grayed row still runs to clear the gray.
    if (checked_[i] == v && !grayed_[i]) return;
    checked_[i] = v;
    grayed_[i] = false;
    InvalidateItem(index);
}

bool TCheckListBox::Grayed(int index) const {
    Item(index);
    return grayed_[static_cast<size_t>(index)];
}

void TCheckListBox::SetGrayed(int index, bool v) {
    Item(index);
    const size_t i = static_cast<size_t>(index);
    if (grayed_[i] == v) return;
    grayed_[i] = v;
    if (v) checked_[i] = false;
    InvalidateItem(index);
}

void TCheckListBox::Toggle(int index) {
    if (index < 0 || index >= ItemCount()) return;
    // A grayed row becomes checked; any other row flips its check.
    SetChecked(index, Grayed(index) || !Checked(index));
    if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    int index = static_cast<int>(item.itemID);
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    HBRUSH back = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    RECT box{r.left, r.top, r.left + kBoxArea, r.bottom};
    // The box column always gets the window colour, so a selected row is highlighted only behind
    // its text.
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    RECT text{r.left + kBoxArea, r.top, r.right, r.bottom};
    FillRect(dc, &text, back);
    if (index < 0 || index >= ItemCount()) return;
    // The box is 13 pixels, or the row height less 2 if that is smaller, centred vertically: a
    // 17-pixel row gives size 13 at r.top + 2.
    int size = std::min<int>(13, r.bottom - r.top - 2);
    RECT check{r.left + 1, r.top + (r.bottom - r.top - size) / 2, 0, 0};
    check.right = check.left + size;
    check.bottom = check.top + size;
    DrawFrameControl(dc, &check, DFC_BUTTON, (Grayed(index) ? DFCS_BUTTON3STATE | DFCS_CHECKED : DFCS_BUTTONCHECK | (Checked(index) ? DFCS_CHECKED : 0)) |
                         DFCS_FLAT);
    Gdi::SelectGuard font(dc, Font().Handle());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ColorToRGB(Font().Color()));
    std::wstring w = Utf8ToWide(Item(index));
    text.left += 2;
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
}

void TCheckListBox::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam)->itemHeight = static_cast<UINT>(ItemHeight());
            m.Result = TRUE;
            return;
        case CN_DRAWITEM:
            DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam));
            m.Result = TRUE;
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            TListBox::WndProc(m);
            if (x < kBoxArea) {
                LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
                // A nonzero high word means the point lies outside the client area; the low word
                // is the row index, which Toggle range-checks.
                if (!HIWORD(hit)) Toggle(LOWORD(hit));
            }
            return;
        }
        case WM_KEYDOWN:
            if (m.WParam == VK_SPACE) {
                WORD key = VK_SPACE;
                // Space never reaches the base procedure; it flips the current row only when
                // DoKeyDown returns false, and Toggle ignores an ItemIndex of -1.
                if (!DoKeyDown(key, KeyboardShiftState())) Toggle(ItemIndex());
                return;
            }
            break;
        default:
            break;
    }
    TListBox::WndProc(m);
}
