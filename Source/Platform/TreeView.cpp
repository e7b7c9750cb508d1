// The tree view control: styles, selection, hit tests, sorting and notifications.
#include "Platform/TreeView.h"

#include <algorithm>

#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

namespace {
void NeedTreeViewClass() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
}

}  // namespace

thread_local bool TTreeView::expandingByCall_ = false;

// ---- the view ---------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), nodes_(std::make_unique<TTreeNodes>(*this)) {
    width_ = 121;
    height_ = 97;
    SetTabStop(true);
}

TTreeView::~TTreeView() {
    if (HandleAllocated()) {
        Guarded([&] { nodes_->Clear(); });
        DestroyHandle();
    }
    for (TTreeNode* n : live_) delete n;
    live_.clear();
}

void TTreeView::CreateParams(TCreateParams& p) {
    NeedTreeViewClass();
    TWinControl::CreateParams(p);
    p.className = WC_TREEVIEWW;
    if (!readOnly_) p.style |= TVS_EDITLABELS;
    if (hotTrack_) p.style |= TVS_TRACKSELECT;
    if (showLines_) p.style |= TVS_HASLINES;
    if (showRoot_) p.style |= TVS_LINESATROOT;
    if (showButtons_) p.style |= TVS_HASBUTTONS;
    if (!hideSelection_) p.style |= TVS_SHOWSELALWAYS;
    p.exStyle |= WS_EX_CLIENTEDGE;
}

void TTreeView::InitializeWnd() {
    TWinControl::InitializeWnd();
    if (images_) SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
    if (indent_ >= 0) SendMessageW(Handle(), TVM_SETINDENT, static_cast<WPARAM>(indent_), 0);
}

void TTreeView::ApplyStyle(DWORD mask, DWORD value) {
    if (!HandleAllocated()) return;
    HWND wnd = Handle();
    LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
    LONG_PTR next = (style & ~static_cast<LONG_PTR>(mask)) | static_cast<LONG_PTR>(value);
    if (next != style) {
        SetWindowLongPtrW(wnd, GWL_STYLE, next);
        InvalidateRect(wnd, nullptr, TRUE);
    }
}

void TTreeView::SetReadOnly(bool v) {
    readOnly_ = v;
    ApplyStyle(TVS_EDITLABELS, v ? 0 : TVS_EDITLABELS);
}

void TTreeView::SetHotTrack(bool v) {
    hotTrack_ = v;
    ApplyStyle(TVS_TRACKSELECT, v ? TVS_TRACKSELECT : 0);
}

void TTreeView::SetShowLines(bool v) {
    showLines_ = v;
    ApplyStyle(TVS_HASLINES, v ? TVS_HASLINES : 0);
}

void TTreeView::SetShowRoot(bool v) {
    showRoot_ = v;
    ApplyStyle(TVS_LINESATROOT, v ? TVS_LINESATROOT : 0);
}

void TTreeView::SetShowButtons(bool v) {
    showButtons_ = v;
    ApplyStyle(TVS_HASBUTTONS, v ? TVS_HASBUTTONS : 0);
}

void TTreeView::SetHideSelection(bool v) {
    hideSelection_ = v;
    ApplyStyle(TVS_SHOWSELALWAYS, v ? 0 : TVS_SHOWSELALWAYS);
}

int TTreeView::Indent() {
    if (HandleAllocated()) return static_cast<int>(SendMessageW(Handle(), TVM_GETINDENT, 0, 0));
    return indent_;
}

void TTreeView::SetIndent(int v) {
    indent_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), TVM_SETINDENT, static_cast<WPARAM>(v), 0);
}

void TTreeView::SetImages(HIMAGELIST list) {
    images_ = list;
    if (HandleAllocated()) SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

TTreeNode* TTreeView::NodeFromParam(LPARAM p) const {
    auto* node = reinterpret_cast<TTreeNode*>(p);
    return live_.count(node) ? node : nullptr;
}

TTreeNode* TTreeView::NodeFromItem(HTREEITEM item) const {
    if (!item || !HandleAllocated()) return nullptr;
    TVITEMW it{};
    it.mask = TVIF_HANDLE | TVIF_PARAM;
    it.hItem = item;
    if (!SendMessageW(const_cast<TTreeView*>(this)->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return nullptr;
    return NodeFromParam(it.lParam);
}

TTreeNode* TTreeView::Selected() {
    if (!HandleAllocated()) return nullptr;
    return NodeFromItem(reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TTreeView::SetSelected(TTreeNode* node) {
    SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->ItemId() : nullptr));
}

TTreeNode* TTreeView::DropTarget() {
    if (!HandleAllocated()) return nullptr;
    return NodeFromItem(reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_DROPHILITE, 0)));
}

void TTreeView::SetDropTarget(TTreeNode* node) {
    SendMessageW(Handle(), TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(node ? node->ItemId() : nullptr));
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) {
    if (!HandleAllocated()) return nullptr;
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!(hit.flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON))) return nullptr;
    return NodeFromItem(item);
}

TTreeNode* TTreeView::TopItem() {
    if (!HandleAllocated()) return nullptr;
    return NodeFromItem(reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

void TTreeView::FullExpand() {
    for (TTreeNode* n = nodes_->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
}

void TTreeView::FullCollapse() {
    for (TTreeNode* n = nodes_->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
}

bool TTreeView::IsEditing() { return HandleAllocated() && SendMessageW(Handle(), TVM_GETEDITCONTROL, 0, 0) != 0; }

int CALLBACK TTreeView::CompareThunk(LPARAM a, LPARAM b, LPARAM self) {
    return Guarded(0, [&] {
        auto* tree = reinterpret_cast<TTreeView*>(self);
        TTreeNode* x = tree->NodeFromParam(a);
        TTreeNode* y = tree->NodeFromParam(b);
        if (!x || !y) return 0;
        return (*tree->sorting_)(x, y, tree->sortData_);
    });
}

void TTreeView::SortLevel(HTREEITEM parent, bool recursive) {
    TVSORTCB sort{};
    sort.hParent = parent;
    sort.lpfnCompare = &TTreeView::CompareThunk;
    sort.lParam = reinterpret_cast<LPARAM>(this);
    if (!SendMessageW(Handle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort))) sortedAll_ = false;
    if (!recursive) return;
    auto child = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; child; child = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
        if (SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(child))) SortLevel(child, true);
}

bool TTreeView::CustomSort(const TTVCompareEvent& compare, LPARAM data, TTreeNode* parent, bool recursive) {
    if (!HandleAllocated()) return false;
    TTVCompareEvent byText = [this](TTreeNode* a, TTreeNode* b, LPARAM) {
        return lstrcmpW(Utf8ToWide(GetNodeText(a)).c_str(), Utf8ToWide(GetNodeText(b)).c_str());
    };
    const TTVCompareEvent& used = compare ? compare : (OnCompare ? OnCompare : byText);
    const TTVCompareEvent* previous = sorting_;
    LPARAM previousData = sortData_;
    sorting_ = &used;
    sortData_ = data;
    sortedAll_ = true;
    // TVI_ROOT as the parent sorts the roots (TVM_SORTCHILDRENCB with a null parent does not).
    struct Restore {
        TTreeView* t;
        const TTVCompareEvent* s;
        LPARAM d;
        ~Restore() {
            t->sorting_ = s;
            t->sortData_ = d;
        }
    } restore{this, previous, previousData};
    SortLevel(parent ? parent->ItemId() : TVI_ROOT, recursive);
    return sortedAll_;
}

std::string TTreeView::GetNodeText(TTreeNode* node) { return node->Text(); }

int TTreeView::GetNodeImage(TTreeNode* node, bool selected) {
    return selected && node->SelectedIndex() >= 0 ? node->SelectedIndex() : node->ImageIndex();
}

bool TTreeView::CanExpand(TTreeNode* node) {
    bool allow = true;
    if (OnExpanding) OnExpanding(this, node, allow);
    return allow;
}

void TTreeView::Change(TTreeNode* node) {
    if (OnChange) OnChange(this, node);
}

void TTreeView::NodeDeleting(TTreeNode* node) {
    if (OnDeletion) OnDeletion(this, node);
}

void TTreeView::SetItemText(TTreeNode* node, const std::string& text) { node->text_ = text; }

void TTreeView::BeginNodeDrag(TTreeNode* node) {
    if (OnStartDrag) OnStartDrag(this, node);
}

void TTreeView::CNNotify(TMessage& m) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    switch (hdr->code) {
        case TVN_GETDISPINFOW: {
            auto& it = reinterpret_cast<NMTVDISPINFOW*>(hdr)->item;
            TTreeNode* node = NodeFromParam(it.lParam);
            if (!node) node = NodeFromItem(it.hItem);
            if (!node) return;
            if (it.mask & TVIF_TEXT) Utf8ToWideBuffer(GetNodeText(node), it.pszText, it.cchTextMax);
            if (it.mask & TVIF_IMAGE) it.iImage = std::max(GetNodeImage(node, false), 0);
            if (it.mask & TVIF_SELECTEDIMAGE) it.iSelectedImage = std::max(GetNodeImage(node, true), 0);
            return;
        }
        case TVN_SETDISPINFOW: {
            auto& it = reinterpret_cast<NMTVDISPINFOW*>(hdr)->item;
            TTreeNode* node = NodeFromParam(it.lParam);
            if (node && (it.mask & TVIF_TEXT) && it.pszText) DispInfoTextSet(node, WideToUtf8(it.pszText));
            return;
        }
        case TVN_DELETEITEMW: {
            TTreeNode* node = NodeFromParam(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemOld.lParam);
            if (!node) return;
            // Announced before the object goes; freed even when a handler fails.
            struct Free {
                TTreeView* tree;
                TTreeNode* node;
                ~Free() {
                    tree->live_.erase(node);
                    node->item_ = nullptr;
                    delete node;
                }
            } free{this, node};
            NodeDeleting(node);
            return;
        }
        case TVN_ITEMEXPANDINGW: {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
            TTreeNode* node = NodeFromParam(nm->itemNew.lParam);
            if (!node) node = NodeFromItem(nm->itemNew.hItem);
            m.Result = FALSE;
            if (!node) return;
            if (nm->action & TVE_EXPAND) {
                if (!expandingByCall_) m.Result = CanExpand(node) ? FALSE : TRUE;
            } else if (nm->action & TVE_COLLAPSE) {
                bool allow = true;
                if (OnCollapsing) OnCollapsing(this, node, allow);
                m.Result = allow ? FALSE : TRUE;
            }
            return;
        }
        case TVN_ITEMEXPANDEDW: {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
            TTreeNode* node = NodeFromParam(nm->itemNew.lParam);
            if (node && (nm->action & TVE_EXPAND) && !expandingByCall_ && OnExpanded) OnExpanded(this, node);
            return;
        }
        case TVN_SELCHANGEDW: {
            TTreeNode* node = NodeFromParam(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.lParam);
            if (changeDelay_ > 0)
                SetTimer(Handle(), kChangeTimer, static_cast<UINT>(changeDelay_), nullptr);
            else
                Change(node);
            return;
        }
        case TVN_BEGINLABELEDITW: {
            TTreeNode* node = NodeFromParam(reinterpret_cast<NMTVDISPINFOW*>(hdr)->item.lParam);
            bool allow = !readOnly_ && node;
            if (allow && OnEditing) OnEditing(this, node, allow);
            m.Result = allow ? FALSE : TRUE;
            return;
        }
        case TVN_ENDLABELEDITW: {
            auto& it = reinterpret_cast<NMTVDISPINFOW*>(hdr)->item;
            TTreeNode* node = NodeFromParam(it.lParam);
            m.Result = FALSE;
            if (!node || !it.pszText) return;  // cancelled
            std::string text = WideToUtf8(it.pszText);
            if (OnEdited) OnEdited(this, node, text);
            SetItemText(node, text);
            node->Update();
            return;
        }
        case TVN_BEGINDRAGW:
        case TVN_BEGINRDRAGW: BeginNodeDrag(NodeFromParam(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.lParam)); return;
        default: return;
    }
}

void TTreeView::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_NOTIFY: CNNotify(m); return;
        case WM_TIMER:
            if (m.WParam == kChangeTimer) {
                KillTimer(Handle(), kChangeTimer);
                Change(Selected());
                return;
            }
            break;
        default: break;
    }
    TWinControl::WndProc(m);
}
