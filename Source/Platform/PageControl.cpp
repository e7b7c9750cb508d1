/*
 * Tabbed pages built on the common tab control. A TTabSheet joins a TPageControl by being parented
 * to it, and the control keeps the ordered page list, the active page and the tab items in step.
 * UpdateTabs rebuilds the tab items from the page list whenever a caption, image or the page set
 * changes, once a window exists; InitializeWnd replays them when it does. Selection changes come
 * from code (SetActivePage, SelectNextPage) or from the tab control's notifications, and both end
 * in ShowActivePage. OnChanging can veto a change made by a click or by Ctrl+Tab, and OnChange
 * follows it.
 */
#include "Platform/ComCtrls.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "Platform/Forms.h"
#include "Platform/ImgList.h"
#include "Platform/SysUtils.h"

// ---- TTabSheet --------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    visible_ = false;  // the page control shows the active page only
    SetColor(clBtnFace);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet() {
    // Unregisters so the page list and the active page never point at a freed sheet; pageControl_
    // is already null when the page control was destroyed first.
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"TTabSheet";
}

void TTabSheet::SetPageControl(TPageControl* pc) { SetParent(pc); }

// Reparenting is how a sheet joins or leaves a page control, since SetPageControl only reparents.
// A parent that is not a TPageControl gives null and just removes the sheet, and the same parent
// returns early so a page is never added twice.
void TTabSheet::ParentChanged() {
    TWinControl::ParentChanged();
    auto* pc = dynamic_cast<TPageControl*>(Parent());
    if (pc == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = pc;
    if (pc) pc->AddPage(this);
}

void TTabSheet::TextChanged() {
    TWinControl::TextChanged();
    if (pageControl_) pageControl_->UpdateTabs();
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& pages = pageControl_->pages_;
    // Relies on AddPage and RemovePage keeping the list and pageControl_ in step, so the search
    // finds the sheet.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// ---- TPageControl -----------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    width_ = 289;
    height_ = 193;
    SetTabStop(true);
    SetColor(clBtnFace);
}

TPageControl::~TPageControl() {
    // Detaches the sheets without deleting them, so a sheet destroyed later does not call
    // RemovePage on this freed control.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

void TPageControl::CreateParams(TCreateParams& p) {
    // The static initializer registers the tab class once per process, before the first window is
    // created with WC_TABCONTROLW.
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
    TWinControl::CreateParams(p);
    p.className = WC_TABCONTROLW;
    // The style is only read at creation; SetMultiLine patches a window that already exists.
    if (multiLine_) p.style |= TCS_MULTILINE;
}

void TPageControl::SetMultiLine(bool v) {
    if (multiLine_ == v) return;
    multiLine_ = v;
    if (!HandleAllocated()) return;
    // The tab control takes the style on the window it has; its scroll arrows go or come with it.
    HWND h = Handle();
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    SetWindowLongPtrW(h, GWL_STYLE, v ? style | TCS_MULTILINE : style & ~static_cast<LONG_PTR>(TCS_MULTILINE));
    UpdateTabs();
}

void TPageControl::FontChanged() {
    TWinControl::FontChanged();
    Realign();
}

void TPageControl::InitializeWnd() {
    TWinControl::InitializeWnd();
    // Sent before UpdateTabs so the tab items it inserts find their pictures.
    if (images_) SendMessageW(Handle(), TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
    UpdateTabs();
}

// Keeps the pointer only; without a window InitializeWnd applies it later. Null clears the list,
// and UpdateTabs then gives each tab image -1.
void TPageControl::SetImages(TCustomImageList* images) {
    images_ = images;
    if (!HandleAllocated()) return;
    SendMessageW(Handle(), TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
    UpdateTabs();
}

void TTabSheet::SetImageIndex(int index) {
    if (imageIndex_ == index) return;
    imageIndex_ = index;
    if (pageControl_) pageControl_->UpdateTabs();
}

void TPageControl::AdjustClientRect(RECT& r) const {
    if (HandleAllocated()) {
        // FALSE turns the window rectangle into the display area below the tabs.
        SendMessageW(const_cast<TPageControl*>(this)->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    } else {
        // A fixed guess before the window exists: the default 289 x 193 rectangle becomes 4..285
        // by 24..189.
        r.left += 4;
        r.top += 24;
        r.right -= 4;
        r.bottom -= 4;
    }
}

void TPageControl::AddPage(TTabSheet* page) {
    pages_.push_back(page);
    UpdateTabs();
    // The first page added becomes active; later pages stay hidden.
    if (!activePage_) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    size_t index = static_cast<size_t>(it - pages_.begin());
    pages_.erase(it);
    if (activePage_ == page) {
        activePage_ = nullptr;
        // The page that slid into the removed index becomes active, or the new last one: removing
        // index 2 of 3 leaves 2 pages and picks pages_[min(2, 1)]. With no pages left, activePage_
        // stays null rather than pointing at the removed sheet.
        if (!pages_.empty()) SetActivePage(pages_[std::min(index, pages_.size() - 1)]);
    }
    UpdateTabs();
}

// Clears and reinserts every tab from pages_, so tab i always shows page i and the TCM_GETCURSEL
// index in WndProc can be used as a page index.
void TPageControl::UpdateTabs() {
    if (!HandleAllocated()) return;
    HWND h = Handle();
    SendMessageW(h, TCM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < pages_.size(); ++i) {
        std::wstring text = Utf8ToWide(pages_[i]->Caption());
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text.data();
        item.iImage = images_ ? pages_[i]->ImageIndex() : -1;
        SendMessageW(h, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(h, TCM_SETCURSEL, static_cast<WPARAM>(ActivePageIndex()), 0);
    Realign();  // the tabs may have taken another row
}

int TPageControl::ActivePageIndex() const {
    auto it = std::find(pages_.begin(), pages_.end(), activePage_);
    // A null active page is never in the list, so it also gives -1.
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TPageControl::SetActivePageIndex(int index) {
    // An out-of-range index clears the selection, and every sheet is hidden.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A sheet of another control, or of none, is ignored. This path runs neither OnChanging nor
    // OnChange; SelectNextPage raises them itself.
    if (page && page->PageControl() != this) return;
    activePage_ = page;
    if (HandleAllocated()) SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(ActivePageIndex()), 0);
    ShowActivePage();
}

namespace {

// The first control of a page that takes the focus from the keyboard, in creation order.
TWinControl* FirstTabStop(TWinControl* parent) {
    // Depth first: a visible, enabled window control that is not a tab stop is searched inside, so
    // a panel's first focusable child counts. Hidden or disabled subtrees are skipped whole.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w || !w->Visible() || !w->Enabled()) continue;
        if (w->TabStop() && w->CanFocus()) return w;
        if (TWinControl* inner = FirstTabStop(w)) return inner;
    }
    return nullptr;
}

// Whether the form's focused control (its own record, kept while the form is inactive too) is
// the control or lies on it.
bool HoldsFocus(TWinControl* control) {
    // Walks from the active control up its parent chain; a null control or no form gives false.
    TForm* form = control ? GetParentForm(control) : nullptr;
    for (const TControl* c = form ? form->ActiveControl() : nullptr; c; c = c->Parent())
        if (c == control) return true;
    return false;
}

}  // namespace

void TPageControl::SelectNextPage(bool forward) {
    const int count = PageCount();
    if (count == 0) return;
    const int current = ActivePageIndex();
    // Backward adds count - 1 so the modulo never goes negative: with 3 pages, current 0 gives (0
    // + 2) % 3 = 2. Forward from the last page gives 0, and with no active page the walk starts at
    // the first or last page.
    const int next = current < 0 ? (forward ? 0 : count - 1) : (current + (forward ? 1 : count - 1)) % count;
    // A single page gives next == current, so no events are raised.
    if (next == current) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    // The focus on the page that is going to hide moves to the new page (or to the tabs).
    const bool focusOnPage = HoldsFocus(activePage_);
    SetActivePage(pages_[static_cast<size_t>(next)]);
    if (OnChange) OnChange(this);
    if (focusOnPage && activePage_) {
        TWinControl* target = FirstTabStop(activePage_);
        if (!target && CanFocus()) target = this;
        if (TForm* form = GetParentForm(this); form && target) form->FocusControl(target);
    }
}

void TPageControl::ShowActivePage() {
    if (activePage_) {
        activePage_->SetVisible(true);
        activePage_->BringToFront();
    }
    for (TTabSheet* p : pages_)
        if (p != activePage_) p->SetVisible(false);
}

void TPageControl::WndProc(TMessage& m) {
    // Ctrl+Tab without Alt, while the focus is on this control or one of its pages, moves forward
    // and Shift+Ctrl+Tab moves back; a negative GetKeyState means the key is down, and Result 1
    // marks the key as used.
    if (m.Msg == CM_DIALOGKEY && m.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 &&
        HoldsFocus(this)) {
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        m.Result = 1;
        return;
    }
    if (m.Msg == CN_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(m.LParam);
        if (header->code == TCN_SELCHANGING) {
            bool allow = true;
            if (OnChanging) OnChanging(this, allow);
            // Returning TRUE from TCN_SELCHANGING keeps the tab control on its current tab.
            m.Result = allow ? FALSE : TRUE;
            return;
        }
        if (header->code == TCN_SELCHANGE) {
            int index = static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
            if (index >= 0 && index < PageCount()) {
                // Set directly rather than through SetActivePage, because the tab control already
                // shows the new selection. An out-of-range index leaves the page as it was, but
                // OnChange still runs.
                activePage_ = pages_[static_cast<size_t>(index)];
                ShowActivePage();
            }
            if (OnChange) OnChange(this);
            return;
        }
    }
    TWinControl::WndProc(m);
}
