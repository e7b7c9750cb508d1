/*
 * Draws a scrolling grid of text cells with one fixed header row and one fixed first column, and
 * takes each cell's text, editability, edit mask and new text from callbacks its owner sets. The
 * selection (col_, row_) always lies outside the fixed row and column, and top_ is the first data
 * row drawn under the header. A hidden TEdit placed over the selected cell does the editing.
 * Clicks and the arrow, page and F2 keys drive Select and EditCell, and scroll messages are turned
 * into ScrollTo calls.
 */
#include "Engine/CompoundEditGrid.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>

#include "Engine/RowScroll.h"
#include "Platform/Application.h"

TCellGrid::TCellGrid(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    editor_ = new TEdit(this);
    editor_->SetVisible(false);
    editor_->SetParent(this);
    // Enter commits and Escape cancels. The key is zeroed so the edit control does nothing more
    // with it.
    editor_->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            CommitEdit();
        } else if (key == VK_ESCAPE) {
            key = 0;
            CancelEdit();
        }
    };
    // A masked cell takes letters and digits only, as many as its mask has places.
    editor_->OnKeyPress = [this](TObject*, wchar_t& key) {
        // Control characters below 32, such as Backspace, still pass.
        if (!editMask_.empty() && key >= 32 && !IsCharAlphaNumericW(key)) key = 0;
    };
}

void TCellGrid::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.style |= WS_VSCROLL;
    params.exStyle |= WS_EX_CLIENTEDGE;
}

// Keeps the selected column within the new column count.
void TCellGrid::SetColumns(std::vector<int> widths) {
    widths_ = std::move(widths);
    col_ = std::min(col_, std::max(1, ColCount() - 1));
    Invalidate();
}

// Any edit is cancelled because its cell may be gone. top_ is clamped so the last page stays full:
// with 33 rows and 20 visible, top_ is at most 13.
void TCellGrid::SetRowCount(int rows) {
    CancelEdit();
    rows_ = std::max(rows, 2);
    row_ = std::min(row_, rows_ - 1);
    top_ = std::clamp(top_, 1, std::max(1, rows_ - VisibleRows()));
    UpdateScrollBar();
    Invalidate();
}

// One row is taken by the header, and the count is never below 1.
int TCellGrid::VisibleRows() const {
    RECT r = ClientRect();
    return std::max(1, int(r.bottom - r.top) / kRowHeight - 1);
}

// The header always sits at y = 0, and row top_ comes right under it. With top_ = 5, row 7 starts
// at 3 * kRowHeight.
RECT TCellGrid::CellRect(int col, int row) const {
    int x = 0;
    for (int c = 0; c < col && c < ColCount(); ++c) x += widths_[size_t(c)];
    int y = row == 0 ? 0 : (row - top_ + 1) * kRowHeight;
    return RECT{x, y, x + (col < ColCount() ? widths_[size_t(col)] : 0), y + kRowHeight};
}

// Returns false for the header row, the first column, and any point past the last row or column.
bool TCellGrid::CellAt(int x, int y, int& col, int& row) const {
    row = y / kRowHeight;
    if (row == 0) return false;
    row += top_ - 1;
    if (row >= rows_) return false;
    int left = 0;
    for (col = 0; col < ColCount(); ++col) {
        if (x < left + widths_[size_t(col)]) return col > 0;
        left += widths_[size_t(col)];
    }
    return false;
}

// The header row is drawn first, then the visible data rows plus one row that may be cut off at
// the bottom. Only the silver brush is created here, so it is the only one deleted.
void TCellGrid::Paint() {
    HDC dc = Canvas().Handle();
    RECT client = ClientRect();
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HBRUSH silver = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    HBRUSH selected = GetSysColorBrush(COLOR_HIGHLIGHT);
    HGDIOBJ font = SelectObject(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    auto draw = [&](int col, int row) {
        RECT r = CellRect(col, row);
        bool fixed = col == 0 || row == 0;
        bool chosen = !fixed && col == col_ && row == row_;
        if (fixed) FillRect(dc, &r, silver);
        if (chosen) FillRect(dc, &r, selected);
        SetTextColor(dc, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        std::wstring text = Utf8ToWide(CellText ? CellText(col, row) : std::string());
        RECT inner{r.left + 2, r.top, r.right - 1, r.bottom};
        DrawTextW(dc, text.c_str(), int(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        HGDIOBJ pen = SelectObject(dc, GetStockObject(DC_PEN));
        SetDCPenColor(dc, RGB(0xA0, 0xA0, 0xA0));
        MoveToEx(dc, r.right - 1, r.top, nullptr);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left - 1, r.bottom - 1);
        SelectObject(dc, pen);
    };
    for (int c = 0; c < ColCount(); ++c) draw(c, 0);
    for (int row = top_; row < rows_ && row < top_ + VisibleRows() + 1; ++row)
        for (int c = 0; c < ColCount(); ++c) draw(c, row);
    SelectObject(dc, font);
    DeleteObject(silver);
}

// Clamps into the data area, cancels any edit, and scrolls so the new row is visible.
void TCellGrid::Select(int col, int row) {
    col = std::clamp(col, 1, std::max(1, ColCount() - 1));
    row = std::clamp(row, 1, rows_ - 1);
    if (col == col_ && row == row_) return;
    CancelEdit();
    col_ = col;
    row_ = row;
    if (row_ < top_) ScrollTo(row_);
    if (row_ >= top_ + VisibleRows()) ScrollTo(row_ - VisibleRows() + 1);
    Invalidate();
}

bool TCellGrid::EditCell() {
    if (!CanEdit || !CanEdit(col_, row_)) return false;
    RECT r = CellRect(col_, row_);
    // The editor is at least 40 pixels wide, even over a narrower cell.
    editor_->SetBounds(r.left, r.top, std::max<int>(r.right - r.left, 40), r.bottom - r.top);
    editMask_ = GetEditMask ? GetEditMask(col_, row_) : std::string();
    editor_->SetMaxLength(int(editMask_.size()));
    editor_->SetText(CellText ? CellText(col_, row_) : std::string());
    editor_->SetVisible(true);
    editor_->SelectAll();
    if (HandleAllocated() && IsWindowVisible(Handle())) editor_->SetFocus();
    return true;
}

// If SetCellText throws, the editor stays visible with the typed text.
void TCellGrid::CommitEdit() {
    if (!Editing()) return;
    if (SetCellText) SetCellText(col_, row_, editor_->Text());  // raising keeps the editor open
    editor_->SetVisible(false);
    Invalidate();
    if (HandleAllocated() && IsWindowVisible(Handle())) SetFocus();
}

void TCellGrid::CancelEdit() {
    if (!Editing()) return;
    editor_->SetVisible(false);
    if (HandleAllocated() && IsWindowVisible(Handle())) SetFocus();
}

void TCellGrid::Resize() {
    TCustomControl::Resize();
    UpdateScrollBar();
}

void TCellGrid::UpdateScrollBar() {
    if (!HandleAllocated()) return;
    // The range runs from data row 1 to the last row, one page is the visible row count, and the
    // thumb sits at top_.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 1, std::max(1, rows_ - 1),
                  UINT(VisibleRows()), top_, 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TCellGrid::ScrollTo(int top) {
    top = std::clamp(top, 1, std::max(1, rows_ - VisibleRows()));
    if (top == top_) return;
    CancelEdit();
    top_ = top;
    UpdateScrollBar();
    Invalidate();
}

void TCellGrid::WndProc(TMessage& m) {
    // Scroll messages are handled first and never reach the base window procedure.
    if (std::optional<int> top = ScrolledTopRow(Handle(), m.Msg, m.WParam, top_, VisibleRows(), 1, rows_)) {
        ScrollTo(*top);
        m.Result = 0;
        return;
    }
    switch (m.Msg) {
        case WM_GETDLGCODE:
            // Asks for the arrow keys, so dialog navigation does not take them from the grid.
            m.Result = DLGC_WANTARROWS;
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int col, row;
            if (CanFocus()) SetFocus();
            if (CellAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), col, row)) {
                Select(col, row);
                if (m.Msg == WM_LBUTTONDBLCLK) EditCell();
            }
            break;
        }
        case WM_RBUTTONUP: {
            int col, row;
            // No menu while the left or middle button is also held.
            if ((m.WParam & (MK_LBUTTON | MK_MBUTTON)) == 0 && OnCellContext &&
                CellAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), col, row)) {
                POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                OnCellContext(col, row, ClientToScreen(p));
            }
            break;
        }
        case WM_KEYDOWN:
            switch (m.WParam) {
                case VK_F2: EditCell(); m.Result = 0; return;
                case VK_LEFT: Select(col_ - 1, row_); m.Result = 0; return;
                case VK_RIGHT: Select(col_ + 1, row_); m.Result = 0; return;
                case VK_UP: Select(col_, row_ - 1); m.Result = 0; return;
                case VK_DOWN: Select(col_, row_ + 1); m.Result = 0; return;
                case VK_PRIOR: Select(col_, row_ - VisibleRows()); m.Result = 0; return;
                case VK_NEXT: Select(col_, row_ + VisibleRows()); m.Result = 0; return;
                default: break;
            }
            break;
        default:
            break;
    }
    TCustomControl::WndProc(m);
}
