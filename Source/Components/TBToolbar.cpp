/*
 * A toolbar is a tool window whose child controls are laid out by OrderToolbarControls from one
 * TLayoutItem per child, with TToolbarSep children taking their gap sizes from the separator
 * instead of from their width and height. Items builds the item list and a matching list of
 * controls with the same indices; OrderControls measures the layout and, when allowed, moves the
 * children and keeps the line separators that Paint draws while floating. Floating resizing runs
 * ResizeBegin, then ResizeTrack for each tracked rectangle, then ResizeEnd, which shares sizes_,
 * sizingEdge_ and chosenRightX_ between them and commits the chosen wrap width to floatingRightX_.
 */
#include "Components/TBToolbar.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>

#include "Platform/GdiGuards.h"

TToolbar::TToolbar(TComponent* owner) : TCustomToolWindow(owner) {
    resizable_ = true;
    SetBounds(0, 0, 100, 30);
}

TToolbar::~TToolbar() = default;

void TToolbar::SetFloatingRightX(int v) {
    // Negative values are stored as 0; only a floating toolbar lays out again, since the wrap
    // width applies only when not docked.
    floatingRightX_ = std::max(v, 0);
    if (Floating()) Arrange();
}

std::vector<TLayoutItem> TToolbar::Items(std::vector<TControl*>& controls) const {
    std::vector<TLayoutItem> items;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Every child is added, hidden ones too, so items[i] and controls[i] always describe the
        // same child.
        controls.push_back(c);
        TLayoutItem it;
        it.visible = c->Visible();
        if (auto* sep = dynamic_cast<TToolbarSep*>(c)) {
            it.separator = true;
            it.sizeHorz = sep->SizeHorz();
            it.sizeVert = sep->SizeVert();
            it.blank = sep->Blank();
        } else {
            it.width = c->Width();
            it.height = c->Height();
        }
        items.push_back(it);
    }
    return items;
}

int TToolbar::GetBarSize(TDockType type) {
    std::vector<TControl*> controls;
    return ToolbarBarSize(Items(controls), type);
}

SIZE TToolbar::OrderControls(bool canMove, TDockType type, TDock* dock) {
    std::vector<TControl*> controls;
    std::vector<TLayoutItem> items = Items(controls);
    int line = 0;
    if (dock && dock == DockedTo()) {
        // Centred in the row's height when the dock's rows are known.
        bool before = false;
        (void)before;
        const std::vector<int>& rows = dock->RowSizes();
        // The row's size is used only when this toolbar is on this dock and its row index is
        // within the dock's row list; otherwise line stays 0.
        if (DockRow() >= 0 && DockRow() < static_cast<int>(rows.size())) line = rows[static_cast<size_t>(DockRow())];
    }
    // The wrap width floatingRightX_ applies only to the floating layout; docked layouts get 0.
    TToolbarLayout l = OrderToolbarControls(items, type, type == dtNotDocked ? floatingRightX_ : 0, line);
    if (canMove) {
        for (size_t i = 0; i < controls.size(); ++i) {
            if (!l.placed[i]) continue;
            const RECT& r = l.bounds[i];
            TControl* c = controls[i];
            // Separators take the size the layout gives them; other children keep their own size
            // and are only moved.
            if (dynamic_cast<TToolbarSep*>(c))
                c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
            else
                c->SetBounds(r.left, r.top, c->Width(), c->Height());
        }
        lineSeparators_ = l.lineSeparators;
        Invalidate();
    }
    return SIZE{l.width, l.height};
}

void TToolbar::AlignControls(TControl* pinned) {
    TCustomToolWindow::AlignControls(pinned);
    // Skipped while Arranging(), so children moved by Arrange itself do not start another Arrange.
    if (pinned && !Arranging()) Arrange();
}

void TToolbar::ControlRemoved(TControl* control) {
    TCustomToolWindow::ControlRemoved(control);
    // Not while the toolbar or the form it belongs to is being torn down.
    if (Destroying() || (Owner() && Owner()->Destroying()) || Arranging()) return;
    Arrange();
}

void TToolbar::ReadPositionData(const std::function<int(const std::string&, int)>& readInt) {
    // The stored value is read with the current one as default and held to 0 to 32767.
    floatingRightX_ = std::clamp(readInt("FloatRightX", floatingRightX_), 0, 32767);
}

void TToolbar::WritePositionData(const std::function<void(const std::string&, int)>& writeInt) {
    writeInt("FloatRightX", floatingRightX_);
}

void TToolbar::SurfacePressed(int x, int y, bool doubleClick) {
    DoMouseDown(TMouseButton::mbLeft, ssLeft | (doubleClick ? TShiftState(ssDouble) : 0), x, y);
}

void TToolbar::Paint() {
    // Line separators are drawn only on a floating toolbar.
    if (!Floating() || lineSeparators_.empty()) return;
    HDC dc = Canvas().Handle();
    Gdi::Owned<HPEN> shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    Gdi::Owned<HPEN> light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
    const int w = ClientWidth();
    for (const TLineSeparator& s : lineSeparators_) {
        if (s.blank) continue;
        {
            Gdi::SelectGuard pen(dc, shadow.Get());
            // Each separator is an etched line two pixels tall: shadow at s.y - 4, highlight just
            // below, running from x 1 to w - 2 because LineTo leaves out its end point.
            MoveToEx(dc, 1, s.y - 4, nullptr);
            LineTo(dc, w - 1, s.y - 4);
        }
        Gdi::SelectGuard pen(dc, light.Get());
        MoveToEx(dc, 1, s.y - 3, nullptr);
        LineTo(dc, w - 1, s.y - 3);
    }
}

// ---- floating resize ----------------------------------------------------------------

void TToolbar::ResizeBegin(int hit) {
    sizingEdge_ = hit;
    std::vector<TControl*> controls;
    RECT f = FrameSizes(nullptr);
    // The candidate sizes are computed from the floating frame: side thickness and the caption
    // band height (f.top - f.bottom).
    sizes_ = FloatingToolbarSizes(Items(controls), f.left, f.top - f.bottom);
    const bool horizontal = hit == HTLEFT || hit == HTRIGHT;
    // Sorted by width for a left or right edge and by height for everything else; stable_sort
    // keeps the original order among equal sizes.
    std::stable_sort(sizes_.begin(), sizes_.end(), [&](const TFloatingSize& a, const TFloatingSize& b) {
        return horizontal ? a.outer.cx < b.outer.cx : a.outer.cy < b.outer.cy;
    });
    // Starts at the current wrap width, so ending without any tracking leaves it unchanged.
    chosenRightX_ = floatingRightX_;
}

void TToolbar::ResizeTrack(RECT& r, const RECT& original) {
    if (sizes_.empty()) return;
    // Any edge or corner with a left or right side counts as horizontal; only the pure top and
    // bottom edges snap by height.
    const bool horizontal = sizingEdge_ == HTLEFT || sizingEdge_ == HTRIGHT || sizingEdge_ == HTTOPLEFT ||
                            sizingEdge_ == HTBOTTOMLEFT || sizingEdge_ == HTTOPRIGHT || sizingEdge_ == HTBOTTOMRIGHT;
    const int want = horizontal ? r.right - r.left : r.bottom - r.top;
    // The size whose edge the cursor has passed: the largest not beyond the wanted extent.
    const TFloatingSize* pick = &sizes_.front();
    for (const TFloatingSize& s : sizes_)
        if ((horizontal ? s.outer.cx : s.outer.cy) <= want) pick = &s;
    if (!horizontal) {
        // Heights grow as widths shrink: the first size at least as high as wanted.
        pick = &sizes_.back();
        for (const TFloatingSize& s : sizes_)
            if (s.outer.cy >= want) {
                pick = &s;
                break;
            }
    }
    chosenRightX_ = pick->wrapWidth;
    const bool left = sizingEdge_ == HTLEFT || sizingEdge_ == HTTOPLEFT || sizingEdge_ == HTBOTTOMLEFT;
    const bool top = sizingEdge_ == HTTOP || sizingEdge_ == HTTOPLEFT || sizingEdge_ == HTTOPRIGHT;
    // The edge being dragged moves and the opposite one stays: dragging the left edge of {100,
    // 300} to a 150-wide size gives left 150, right 300.
    r.left = left ? original.right - pick->outer.cx : original.left;
    r.right = r.left + pick->outer.cx;
    r.top = top ? original.bottom - pick->outer.cy : original.top;
    r.bottom = r.top + pick->outer.cy;
}

void TToolbar::ResizeEnd(bool accept) {
    // A cancelled resize drops the chosen wrap width and keeps the old one.
    if (accept) floatingRightX_ = chosenRightX_;
    sizes_.clear();
    sizingEdge_ = 0;
}

// ---- separator ----------------------------------------------------------------------

TToolbarSep::TToolbarSep(TComponent* owner) : TGraphicControl(owner) {
    clickOnMouseUp_ = false;
    SetBounds(0, 0, 6, 6);
}

void TToolbarSep::SetParent(TWinControl* parent) {
    if (parent && !dynamic_cast<TToolbar*>(parent)) throw EInvalidOperation("TToolbarSep can only be placed on a TToolbar");
    TGraphicControl::SetParent(parent);
}

void TToolbarSep::SetBlank(bool v) {
    blank_ = v;
    Invalidate();
}

void TToolbarSep::SetSizeHorz(int v) {
    // Held to 0 to 255; the parent toolbar lays out again so the new gap is used at once.
    sizeHorz_ = std::clamp(v, 0, 255);
    if (auto* bar = dynamic_cast<TToolbar*>(Parent())) bar->Arrange();
}

void TToolbarSep::SetSizeVert(int v) {
    sizeVert_ = std::clamp(v, 0, 255);
    if (auto* bar = dynamic_cast<TToolbar*>(Parent())) bar->Arrange();
}

void TToolbarSep::Paint() {
    if (blank_) return;
    HDC dc = Canvas().Handle();
    auto* bar = dynamic_cast<TToolbar*>(Parent());
    // Only a toolbar docked on a left or right dock draws its separators across; floating and top
    // or bottom docked ones draw them upright.
    bool vertical = bar && bar->DockedTo() && bar->DockedTo()->LeftRight();
    Gdi::Owned<HBRUSH> shadow(CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
    Gdi::Owned<HBRUSH> light(CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT)));
    if (vertical) {
        // The line sits in the middle: a 6-pixel-high separator has shadow on row 2 and highlight
        // on row 3.
        RECT a{0, Height() / 2 - 1, Width(), Height() / 2}, b{0, Height() / 2, Width(), Height() / 2 + 1};
        FillRect(dc, &a, shadow.Get());
        FillRect(dc, &b, light.Get());
    } else {
        RECT a{Width() / 2 - 1, 0, Width() / 2, Height()}, b{Width() / 2, 0, Width() / 2 + 1, Height()};
        FillRect(dc, &a, shadow.Get());
        FillRect(dc, &b, light.Get());
    }
}

void TToolbarSep::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
        // A separator is part of the toolbar's surface: a press on it may start a drag.
        if (auto* bar = dynamic_cast<TToolbar*>(Parent())) {
            // The point is moved into the toolbar's client coordinates by adding the separator's
            // position, and the message is not handled further here.
            bar->SurfacePressed(GET_X_LPARAM(m.LParam) + Left(), GET_Y_LPARAM(m.LParam) + Top(), m.Msg == WM_LBUTTONDBLCLK);
            return;
        }
    }
    TGraphicControl::WndProc(m);
}
