/*
 * A dock is a control aligned to one edge of its parent, and its thickness follows the rows of
 * tool windows in dockList_. Setters, WM_SIZE and bar additions or removals call ArrangeToolbars.
 * That copies each bar's row, position and size into slots, runs ArrangeDockSlots, writes rows,
 * positions and bounds back to the bars, reorders dockList_ and resizes the dock. BeginArrange and
 * EndArrange defer this through a counter and a pending flag. The background bitmap, optionally
 * with a colour-keyed cached copy, is tiled from the parent's client origin; Paint adds 1-pixel
 * edge lines.
 */
#include "Components/TBDock.h"

#include <algorithm>
#include <climits>

#include "Components/TBDockArrange.h"
#include "Platform/GdiGuards.h"

TDock::TDock(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    SetAlign(alTop);
    SetHeight(0);
}

TDock::~TDock() {
    // Each bar's back-pointer is reset so no bar keeps pointing at this dock.
    for (TCustomToolWindow* bar : dockList_) bar->dockedTo_ = nullptr;
    dockList_.clear();
    arrangeDisabled_ = 1;  // the children leaving must not arrange a dock being destroyed
}

void TDock::SetParent(TWinControl* parent) {
    if (dynamic_cast<TCustomToolWindow*>(parent) || dynamic_cast<TDock*>(parent))
        throw EInvalidOperation("A TDock control cannot be placed inside a tool window or another TDock");
    TCustomControl::SetParent(parent);
}

void TDock::SetBoundLines(unsigned lines) {
    // Only the four edge bits, one per TDockPosition, are kept.
    boundLines_ = lines & 0xF;
    Invalidate();
}

void TDock::SetPosition(TDockPosition p) {
    if (p == position_) return;
    if (ControlCount() > 0) throw EInvalidOperation("Cannot change Position of a TDock if it already contains controls");
    position_ = p;
    // Indexed in TDockPosition order, so each position gets its matching alignment; the thickness
    // on the new axis is reset to 0 before re-arranging.
    static const TAlign aligns[] = {alTop, alBottom, alLeft, alRight};
    SetAlign(aligns[p]);
    if (LeftRight())
        SetWidth(0);
    else
        SetHeight(0);
    ArrangeToolbars();
}

void TDock::SetAllowDrag(bool v) {
    if (v == allowDrag_) return;
    allowDrag_ = v;
    for (TCustomToolWindow* bar : dockList_) bar->Arrange();  // the drag handle comes or goes
    ArrangeToolbars();
}

void TDock::SetLimitToOneRow(bool v) {
    limitToOneRow_ = v;
    ArrangeToolbars();
}

void TDock::SetFixAlign(bool v) {
    fixAlign_ = v;
    ArrangeToolbars();
}

int TDock::ClientLength() const {
    RECT r = ClientRect();
    return LeftRight() ? r.bottom - r.top : r.right - r.left;
}

void TDock::EndArrange() {
    // The counter never drops below zero; a deferred arrangement runs only once the last
    // BeginArrange is matched.
    if (arrangeDisabled_ > 0) --arrangeDisabled_;
    if (arrangeDisabled_ == 0 && arrangeNeeded_) ArrangeToolbars();
}

int TDock::GetHighestRow() const {
    int highest = -1;
    // Yields -1 when no bar is docked.
    for (const TCustomToolWindow* bar : dockList_) highest = std::max(highest, bar->dockRow_);
    return highest;
}

int TDock::GetRowOf(int pos, bool& before) const { return DockRowOf(rowSizes_, pos, before); }

// Every bar in this row or a later one moves down one, leaving the row empty.
void TDock::InsertRowBefore(int row) {
    for (TCustomToolWindow* bar : dockList_)
        if (bar->dockRow_ >= row) ++bar->dockRow_;
}

void TDock::AddBar(TCustomToolWindow* bar) {
    // A bar already listed is ignored, so the insert event fires once per bar.
    if (std::find(dockList_.begin(), dockList_.end(), bar) != dockList_.end()) return;
    dockList_.push_back(bar);
    ArrangeToolbars();
    if (OnInsertRemoveBar) OnInsertRemoveBar(this, true, bar);
}

void TDock::RemoveBar(TCustomToolWindow* bar) {
    auto it = std::find(dockList_.begin(), dockList_.end(), bar);
    if (it == dockList_.end()) return;
    dockList_.erase(it);
    ArrangeToolbars();
    if (OnInsertRemoveBar) OnInsertRemoveBar(this, false, bar);
}

void TDock::ArrangeToolbars() {
    // A call made while disabled only records the request. A call made during an arrangement is
    // absorbed, because the Done guard clears arrangeNeeded_ on exit.
    if (arrangeDisabled_ > 0 || arranging_) {
        arrangeNeeded_ = true;
        return;
    }
    arranging_ = true;
    ++arrangeDisabled_;
    // The guard undoes the counter and flags on every exit, including an exception from DockedSize
    // or SetBounds.
    struct Done {
        TDock* d;
        ~Done() {
            --d->arrangeDisabled_;
            d->arranging_ = false;
            d->arrangeNeeded_ = false;
        }
    } done{this};

    // With no bars the dock is 1 pixel thick when fixAlign_ is set and 0 otherwise.
    int thickness = fixAlign_ ? 1 : 0;
    rowSizes_.clear();
    if (!dockList_.empty()) {
        if (HandleAllocated())
            SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        std::vector<TDockSlot> slots;
        for (TCustomToolWindow* bar : dockList_) {
            SIZE s = bar->DockedSize(this);
            TDockSlot slot;
            slot.row = bar->dockRow_;
            slot.pos = bar->dockPos_;
            slot.extent = LeftRight() ? s.cy : s.cx;
            // The 4 subtracted here is added back per row by ArrangeDockSlots (row size + 4).
            slot.barSize = (LeftRight() ? s.cx : s.cy) - 4;
            slot.fullSize = bar->fullSize_;
            slots.push_back(slot);
        }
        // A dock not on screen (its form hidden, about to show at another size, say maximised,
        // or minimised, with no client area at all) lays its rows out within its present
        // length, but a row pushed in because that length is short keeps its places: they are
        // the ones saved, and the dock is laid out again with the length it shows with.
        const bool onScreen =
            HandleAllocated() && IsWindowVisible(Handle()) && !IsIconic(GetAncestor(Handle(), GA_ROOT));
        std::vector<TDockSlot> kept;
        if (!onScreen) {
            kept = slots;
            // An INT_MAX length means no row overflows, so the kept positions are free of the
            // leftward overflow shift.
            ArrangeDockSlots(kept, LeftRight(), INT_MAX, limitToOneRow_);
        }
        TDockArrangement a = ArrangeDockSlots(slots, LeftRight(), ClientLength(), limitToOneRow_);
        rowSizes_ = a.rowSizes;
        // Indices in a.order, slots and a.bounds all refer to dockList_'s order before this call,
        // which the copy preserves until dockList_ is replaced.
        std::vector<TCustomToolWindow*> list = dockList_;
        std::vector<TCustomToolWindow*> sorted;
        for (size_t i : a.order) sorted.push_back(list[i]);
        for (size_t i = 0; i < list.size(); ++i) {
            TCustomToolWindow* bar = list[i];
            bar->dockRow_ = slots[i].row;
            bar->dockPos_ = onScreen ? slots[i].pos : kept[i].pos;
            const RECT& r = a.bounds[i];
            // While the counter is raised, the bar's Arranging() reports true as the dock sets its
            // bounds.
            ++bar->boundsUpdating_;
            bar->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
            --bar->boundsUpdating_;
        }
        // dockList_ ends up ordered by row, then by position within each row.
        dockList_ = sorted;
        thickness = a.thickness;
    }
    if (LeftRight())
        SetWidth(thickness);
    else
        SetHeight(thickness);
}

void TDock::WndProc(TMessage& m) {
    TCustomControl::WndProc(m);
    if (m.Msg == CM_DIALOGCHAR && m.Result == 0) {
        // Floating toolbars live in windows of their own, outside the form's controls: an
        // Alt+key the docked ones did not take is offered to those of this dock's form.
        TForm* form = GetParentForm(this);
        // A copy is walked because a handler may change the global list. Each entry is checked
        // again against the live list and the form before it gets the message.
        std::vector<TCustomToolWindow*> list = FloatingToolWindows();
        for (TCustomToolWindow* w : list) {
            auto& live = FloatingToolWindows();
            if (!form || w->OwnerForm() != form || !w->Visible() ||
                std::find(live.begin(), live.end(), w) == live.end())
                continue;
            w->WindowProc()(m);
            if (m.Result != 0) return;
        }
    }
    // The dock's own SetWidth/SetHeight during an arrangement also sends WM_SIZE; arranging_ stops
    // that from recursing.
    if (m.Msg == WM_SIZE && !arranging_) ArrangeToolbars();
    if (m.Msg == WM_MOVE && UsesBackground()) BackgroundChanged(false);  // the pattern stays with the form
}

void TDock::SetBackground(const TBitmap& b) {
    background_.Assign(b);
    BackgroundChanged(true);
}

void TDock::SetBackgroundTransparent(bool v) {
    if (v == backgroundTransparent_) return;
    backgroundTransparent_ = v;
    if (UsesBackground()) BackgroundChanged(true);
}

void TDock::SetBackgroundOnToolbars(bool v) {
    if (v == backgroundOnToolbars_) return;
    backgroundOnToolbars_ = v;
    BackgroundChanged(false);
}

void TDock::ColorChanged() {
    TCustomControl::ColorChanged();
    if (UsesBackground()) BackgroundChanged(true);
}

void TDock::BackgroundChanged(bool dropCache) {
    // An empty cache makes TileBackground rebuild the transparent copy on its next use.
    if (dropCache) cachedBackground_.SetSize(0, 0);
    Invalidate();
    // Toolbars are repainted with their frames and children, since they can show the dock's
    // background too.
    for (TCustomToolWindow* bar : dockList_)
        if (bar->HandleAllocated()) RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TDock::TileBackground(HDC dc, const RECT& area, POINT origin) {
    if (!UsesBackground()) return;
    TBitmap* tile = &background_;
    if (backgroundTransparent_) {
        // The pixel format is set to 32 bits before and after Assign, so each ScanLine row holds 4
        // bytes per pixel in blue, green, red order. Every pixel matching the bottom-left one
        // (ScanLine(h - 1)) takes the dock's colour; the fourth byte is left as is.
        if (cachedBackground_.Empty()) {
            cachedBackground_.SetPixelFormat(pf32bit);
            cachedBackground_.Assign(background_);
            cachedBackground_.SetPixelFormat(pf32bit);
            const int w = cachedBackground_.Width(), h = cachedBackground_.Height();
            auto* corner = static_cast<unsigned char*>(cachedBackground_.ScanLine(h - 1));
            const unsigned char b0 = corner[0], g0 = corner[1], r0 = corner[2];
            COLORREF colour = ColorToRGB(Color());
            for (int y = 0; y < h; ++y) {
                auto* row = static_cast<unsigned char*>(cachedBackground_.ScanLine(y));
                for (int x = 0; x < w; ++x) {
                    unsigned char* p = row + x * 4;
                    if (p[0] == b0 && p[1] == g0 && p[2] == r0) {
                        p[0] = GetBValue(colour);
                        p[1] = GetGValue(colour);
                        p[2] = GetRValue(colour);
                    }
                }
            }
        }
        tile = &cachedBackground_;
    }
    const int tw = tile->Width(), th = tile->Height();
    Gdi::SavedDC saved(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    // Tiles start at the parent's client origin, which lies at -origin here.
    int startX = -origin.x, startY = -origin.y;
    // Aligns the first tile to the grid: origin.x 30 and tw 16 give startX -30, and with area.left
    // 0 it becomes -30 + 30 / 16 * 16 = -14.
    if (area.left > startX) startX += (area.left - startX) / tw * tw;
    if (area.top > startY) startY += (area.top - startY) / th * th;
    // Tiles overrunning the area are cut by the clip rectangle set above.
    for (int x = startX; x < area.right; x += tw)
        for (int y = startY; y < area.bottom; y += th) BitBlt(dc, x, y, tw, th, tile->DC(), 0, 0, SRCCOPY);
}

void TDock::Paint() {
    const int w = ClientWidth(), h = ClientHeight();
    if (UsesBackground()) TileBackground(Canvas().Handle(), RECT{0, 0, w, h}, POINT{Left(), Top()});
    // Edge lines need a client area of at least 2 x 2.
    if (!boundLines_ || w < 2 || h < 2) return;
    HDC dc = Canvas().Handle();
    auto line = [&](RECT r, int colour) {
        HBRUSH b = GetSysColorBrush(colour);
        FillRect(dc, &r, b);
    };
    // Top and left edges take the shadow colour, bottom and right the highlight colour.
    if (boundLines_ & (1u << dpTop)) line(RECT{0, 0, w, 1}, COLOR_BTNSHADOW);
    if (boundLines_ & (1u << dpLeft)) line(RECT{0, 0, 1, h}, COLOR_BTNSHADOW);
    if (boundLines_ & (1u << dpBottom)) line(RECT{0, h - 1, w, h}, COLOR_BTNHIGHLIGHT);
    if (boundLines_ & (1u << dpRight)) line(RECT{w - 1, 0, w, h}, COLOR_BTNHIGHLIGHT);
}
