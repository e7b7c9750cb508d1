/*
 * Mirrors a list of panels into a Win32 status window. Panel setters call Changed: a width change
 * goes through the collection and resends every part edge, while other changes resend only that
 * panel. Both kinds are held back while the collection's update count is above zero, and the last
 * EndUpdate pushes one full refresh. Nothing is sent before the window handle exists;
 * InitializeWnd then sends parts, texts and the simple-mode state. Owner-drawn panels come back as
 * CN_DRAWITEM and go to OnDrawPanel.
 */
#include "Platform/ComCtrls.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "Platform/FitText.h"
#include "Platform/Forms.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

// ---- panels -------------------------------------------------------------------------

int TStatusPanel::Index() const { return bar_.panels_.IndexOf(this); }

// A width change goes through the collection, which checks the update count itself; any other
// change checks it here and resends only this panel, found by its current index.
void TStatusPanel::Changed(bool widths) {
    if (widths)
        bar_.panels_.Changed();
    else if (bar_.panels_.updating_ == 0)
        bar_.UpdatePanel(Index());
}

void TStatusPanel::SetWidth(int w) {
    if (w == width_) return;
    width_ = w;
    Changed(true);
}

void TStatusPanel::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel b) {
    bevel_ = b;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle s) {
    style_ = s;
    Changed(false);
}

TStatusPanel* TStatusPanels::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<size_t>(index)].get();
}

TStatusPanel* TStatusPanels::Add() { return Insert(Count()); }

TStatusPanel* TStatusPanels::Insert(int index) {
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    // The new panel is owned by the unique_ptr in items_ and keeps a reference to the bar; the raw
    // pointer returned stays valid until Delete or Clear erases it.
    auto* panel = items_.insert(items_.begin() + index, std::make_unique<TStatusPanel>(bar_))->get();
    Changed();
    return panel;
}

void TStatusPanels::Delete(int index) {
    Items(index);  // checks the index
    items_.erase(items_.begin() + index);
    Changed();
}

void TStatusPanels::Clear() {
    items_.clear();
    Changed();
}

int TStatusPanels::IndexOf(const TStatusPanel* panel) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == panel) return static_cast<int>(i);
    return -1;
}

void TStatusPanels::EndUpdate() {
    // An extra EndUpdate at zero does nothing, so the count never goes below zero.
    if (updating_ > 0 && --updating_ == 0) Changed();
}

void TStatusPanels::Changed() {
    if (updating_ == 0) bar_.UpdatePanels(true);
}

// ---- the bar --------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    width_ = 200;
    height_ = 19;
    SetColor(clBtnFace);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() { DestroyHandle(); }

void TStatusBar::CreateParams(TCreateParams& p) {
    // The static lambda runs InitCommonControlsEx once, before the first status window class is
    // needed; its result is not otherwise used.
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
    TWinControl::CreateParams(p);
    p.className = STATUSCLASSNAMEW;
    p.style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    // The size grip is added only for a form parent with a sizeable border; dynamic_cast checks
    // the parent's type before static_cast uses it.
    if (sizeGrip_ && dynamic_cast<TForm*>(Parent()) &&
        static_cast<TForm*>(Parent())->BorderStyle() == TFormBorderStyle::bsSizeable)
        p.style |= SBARS_SIZEGRIP;
}

void TStatusBar::InitializeWnd() {
    TWinControl::InitializeWnd();
    UpdatePanels(true);
    SendMessageW(Handle(), SB_SIMPLE, simplePanel_, 0);
    SendMessageW(Handle(), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Utf8ToWide(simpleText_).c_str()));
}

void TStatusBar::UpdatePanels(bool widths) {
    if (!HandleAllocated()) return;
    // At most 128 panels reach the control; any beyond that stay in the list but are never shown
    // or updated.
    int count = std::min(panels_.Count(), 128);
    if (widths) {
        // Each part gets its cumulative right edge, and the last part keeps -1 so it reaches the
        // window's right side. Widths 50, 80, 30 give {50, 130, -1}, so the last width is ignored.
        // With no panels a single -1 part is set and its text cleared.
        std::vector<int> edges(static_cast<size_t>(std::max(count, 1)), -1);
        int edge = 0;
        for (int i = 0; i + 1 < count; ++i) {
            edge += panels_.Items(i)->Width();
            edges[static_cast<size_t>(i)] = edge;
        }
        SendMessageW(Handle(), SB_SETPARTS, static_cast<WPARAM>(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
        if (count == 0) SendMessageW(Handle(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
    }
    for (int i = 0; i < count; ++i) UpdatePanel(i);
}

void TStatusBar::UpdatePanel(int index) {
    if (!HandleAllocated() || index < 0 || index >= std::min(panels_.Count(), 128)) return;
    TStatusPanel* panel = panels_.Items(index);
    // The low bits carry the part index; the border flags are or-ed on top.
    WPARAM flags = static_cast<WPARAM>(index);
    if (panel->Bevel() == TStatusPanelBevel::pbNone) flags |= SBT_NOBORDERS;
    if (panel->Bevel() == TStatusPanelBevel::pbRaised) flags |= SBT_POPOUT;
    if (panel->Style() == TStatusPanelStyle::psOwnerDraw) {
        SendMessageW(Handle(), SB_SETTEXTW, flags | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(panel));
        // The control sees the same panel again and need not paint it: its text changed.
        RECT r = PanelRect(index);
        InvalidateRect(Handle(), &r, TRUE);
        return;
    }
    std::wstring text = Utf8ToWide(panel->Text());
    // In the control's text, one leading tab centres it and two right-align it.
    if (panel->Alignment() == taCenter) text = L"\t" + text;
    if (panel->Alignment() == taRightJustify) text = L"\t\t" + text;
    SendMessageW(Handle(), SB_SETTEXTW, flags, reinterpret_cast<LPARAM>(text.c_str()));
}

void TStatusBar::SetSimplePanel(bool v) {
    if (v == simplePanel_) return;
    simplePanel_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), SB_SIMPLE, v, 0);
}

void TStatusBar::SetSimpleText(const std::string& text) {
    simpleText_ = text;
    if (HandleAllocated())
        SendMessageW(Handle(), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
}

void TStatusBar::SetSizeGrip(bool v) {
    if (v == sizeGrip_) return;
    sizeGrip_ = v;
    RecreateWnd();
}

// Without a handle this returns an all-zero rectangle.
RECT TStatusBar::PanelRect(int index) {
    RECT r{};
    if (HandleAllocated()) SendMessageW(Handle(), SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

// A 60-pixel text with an edge metric of 2 asks for 60 + 4 + 8 = 72 pixels.
int TStatusBar::PanelWidthFor(const std::string& text) {
    // The sunken edge on either side, and the margin the control leaves before and after the text.
    return TextWidth(text, Font()) + 2 * GetSystemMetrics(SM_CXEDGE) + 2 * 4;
}

void TStatusBar::FontChanged() {
    TWinControl::FontChanged();
    AdjustHeight();
}

void TStatusBar::AdjustHeight() {
    Gdi::WindowDC screen(nullptr);
    Gdi::SelectGuard font(screen.Get(), Font().Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(screen.Get(), &tm);
    // The bar is never shorter than 19; a font with tmHeight 16 asks for 24.
    int wanted = std::max(19, static_cast<int>(tm.tmHeight) + 8);
    // The top moves by the height difference so the bottom edge stays put: growing from 19 to 24
    // raises the top by 5.
    if (wanted != height_) SetBounds(left_, top_ + height_ - wanted, width_, wanted);
}

void TStatusBar::WndProc(TMessage& m) {
    if (m.Msg == CN_DRAWITEM) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        // Binds canvas_ to the DC in the draw item, so OnDrawPanel and FillRect paint there.
        TCanvasDC bound(canvas_, item->hDC, Font(), clBtnFace);
        int index = static_cast<int>(item->itemID);
        // With no handler, or an index outside the list, the panel is only filled.
        if (OnDrawPanel && index >= 0 && index < panels_.Count())
            OnDrawPanel(this, panels_.Items(index), item->rcItem);
        else
            canvas_.FillRect(item->rcItem);
        m.Result = TRUE;
        return;
    }
    TWinControl::WndProc(m);
}
