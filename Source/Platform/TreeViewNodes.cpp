// The tree view's nodes and their collection: what the control holds for each item.
#include "Platform/TreeView.h"

#include "Platform/SysUtils.h"

// ---- nodes ------------------------------------------------------------------------------

#define TV_SEND(msg, w, l) SendMessageW(tree_.Handle(), (msg), (WPARAM)(w), (LPARAM)(l))

// Only the stored copy changes here; Update then marks the item's text and images as callbacks
// again, so the control asks GetNodeText for the new text when it next paints.
void TTreeNode::SetText(const std::string& s) {
    text_ = s;
    Update();
}

void TTreeNode::SetImageIndex(int i) {
    imageIndex_ = i;
    Update();
}

void TTreeNode::SetSelectedIndex(int i) {
    selectedIndex_ = i;
    Update();
}

// Each navigation sends TVM_GETNEXTITEM with one relation code and maps the returned item handle
// back to its node through the tree's NodeFromItem.
TTreeNode* TTreeNode::Parent() const {
    return tree_.NodeFromItem(reinterpret_cast<HTREEITEM>(TV_SEND(TVM_GETNEXTITEM, TVGN_PARENT, item_)));
}

TTreeNode* TTreeNode::GetFirstChild() const {
    return tree_.NodeFromItem(reinterpret_cast<HTREEITEM>(TV_SEND(TVM_GETNEXTITEM, TVGN_CHILD, item_)));
}

// Walks from the first child along next-sibling links until a sibling has none; with no children
// the loop never runs and n stays as GetFirstChild returned it.
TTreeNode* TTreeNode::GetLastChild() const {
    TTreeNode* n = GetFirstChild();
    while (n) {
        TTreeNode* next = n->GetNextSibling();
        if (!next) break;
        n = next;
    }
    return n;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    return tree_.NodeFromItem(reinterpret_cast<HTREEITEM>(TV_SEND(TVM_GETNEXTITEM, TVGN_NEXT, item_)));
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    return tree_.NodeFromItem(reinterpret_cast<HTREEITEM>(TV_SEND(TVM_GETNEXTITEM, TVGN_PREVIOUS, item_)));
}

// Count, Item and Index each walk sibling links one message at a time, so their cost grows with
// the number of siblings passed.
int TTreeNode::Count() const {
    int n = 0;
    for (TTreeNode* c = GetFirstChild(); c; c = c->GetNextSibling()) ++n;
    return n;
}

// A negative index gives null. An index past the end leaves c null, e.g. with three children and
// index 5 the loop stops at i = 3 because c is null.
TTreeNode* TTreeNode::Item(int index) const {
    TTreeNode* c = GetFirstChild();
    for (int i = 0; c && i < index; ++i) c = c->GetNextSibling();
    return index < 0 ? nullptr : c;
}

// Counts the previous siblings, so the first child answers 0.
int TTreeNode::Index() const {
    int i = 0;
    for (TTreeNode* p = GetPrevSibling(); p; p = p->GetPrevSibling()) ++i;
    return i;
}

// Roots answer 0 and their children 1, one step per parent link.
int TTreeNode::Level() const {
    int n = 0;
    for (TTreeNode* p = Parent(); p; p = p->Parent()) ++n;
    return n;
}

bool TTreeNode::HasChildren() const {
    TVITEMW it{};
    it.mask = TVIF_CHILDREN | TVIF_HANDLE;
    it.hItem = item_;
    TV_SEND(TVM_GETITEMW, 0, &it);
    // Any nonzero cChildren reads as true; SetHasChildren writes only 1 or 0.
    return it.cChildren != 0;
}

void TTreeNode::SetHasChildren(bool v) {
    TVITEMW it{};
    it.mask = TVIF_CHILDREN | TVIF_HANDLE;
    it.hItem = item_;
    it.cChildren = v ? 1 : 0;
    TV_SEND(TVM_SETITEMW, 0, &it);
}

bool TTreeNode::Expanded() const { return (TV_SEND(TVM_GETITEMSTATE, item_, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }

// A closed node is opened only if CanExpand agrees. With recursive, the children are visited even
// when this node stayed closed. The flag stays raised until the block ends, so it is still set
// while OnExpanded runs, and the guard lowers it on any exit, a throw included.
void TTreeNode::Expand(bool recursive) {
    if (!Expanded() && tree_.CanExpand(this)) {
        TTreeView::expandingByCall_ = true;
        struct Reset {
            ~Reset() { TTreeView::expandingByCall_ = false; }
        } reset;
        TV_SEND(TVM_EXPAND, TVE_EXPAND, item_);
        if (tree_.OnExpanded) tree_.OnExpanded(&tree_, this);
    }
    if (recursive)
        for (TTreeNode* c = GetFirstChild(); c; c = c->GetNextSibling()) c->Expand(true);
}

// Children close first, depth first; collapsing asks CanExpand nothing and raises no event.
void TTreeNode::Collapse(bool recursive) {
    if (recursive)
        for (TTreeNode* c = GetFirstChild(); c; c = c->GetNextSibling()) c->Collapse(true);
    TV_SEND(TVM_EXPAND, TVE_COLLAPSE, item_);
}

bool TTreeNode::Selected() const { return (TV_SEND(TVM_GETITEMSTATE, item_, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

// Clearing only touches the tree when this node is the selected one, so SetSelected(false) on
// another node keeps the current selection.
void TTreeNode::SetSelected(bool v) {
    if (v)
        tree_.SetSelected(this);
    else if (Selected())
        tree_.SetSelected(nullptr);
}

bool TTreeNode::DropTarget() const { return tree_.DropTarget() == this; }

// As with selection, clearing only acts when this node is the current drop target.
void TTreeNode::SetDropTarget(bool v) {
    if (v)
        tree_.SetDropTarget(this);
    else if (DropTarget())
        tree_.SetDropTarget(nullptr);
}

bool TTreeNode::Cut() const { return (TV_SEND(TVM_GETITEMSTATE, item_, TVIS_CUT) & TVIS_CUT) != 0; }

// Only TVIS_CUT is in stateMask, so the item's other state bits stay as they are.
void TTreeNode::SetCut(bool v) {
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = item_;
    item.stateMask = TVIS_CUT;
    item.state = v ? TVIS_CUT : 0;
    TV_SEND(TVM_SETITEMW, 0, &item);
}

void TTreeNode::MakeVisible() { TV_SEND(TVM_ENSUREVISIBLE, 0, item_); }

RECT TTreeNode::DisplayRect(bool textOnly) const {
    // The item goes in where the rectangle comes out.
    union {
        RECT rect;
        HTREEITEM item;
    } u{};
    u.item = item_;
    RECT& r = u.rect;
    // The control answers FALSE when the item is not visible, e.g. inside a collapsed parent; an
    // all-zero rectangle is returned then.
    if (!TV_SEND(TVM_GETITEMRECT, textOnly, &u)) return RECT{};
    return r;
}

// Before insertion item_ is null and nothing is sent. Setting text and both images back to the
// callback markers makes the control ask for them again on the next paint.
void TTreeNode::Update() {
    if (!item_) return;
    TVITEMW it{};
    it.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item_;
    it.pszText = LPSTR_TEXTCALLBACKW;
    it.iImage = I_IMAGECALLBACK;
    it.iSelectedImage = I_IMAGECALLBACK;
    TV_SEND(TVM_SETITEMW, 0, &it);
}

// The control reports this item and each descendant through TVN_DELETEITEM, which frees their
// nodes, so this object must not be used after the call.
void TTreeNode::Delete() { TV_SEND(TVM_DELETEITEM, 0, item_); }

void TTreeNode::DeleteChildren() {
    while (TTreeNode* c = GetFirstChild()) c->Delete();
}

void TTreeNode::EditText() {
    // The control opens a label editor only while it has focus, so focus is set first.
    tree_.SetFocus();
    TV_SEND(TVM_EDITLABELW, 0, item_);
}

#undef TV_SEND

// ---- the collection ---------------------------------------------------------------------

int TTreeNodes::Count() const {
    // Without a window there are no items; 0 is returned rather than creating the window through
    // Handle(). TVM_GETCOUNT counts items at every level.
    if (!tree_.HandleAllocated()) return 0;
    return static_cast<int>(SendMessageW(tree_.Handle(), TVM_GETCOUNT, 0, 0));
}

TTreeNode* TTreeNodes::GetFirstNode() const {
    if (!tree_.HandleAllocated()) return nullptr;
    return tree_.NodeFromItem(reinterpret_cast<HTREEITEM>(SendMessageW(tree_.Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0)));
}

TTreeNode* TTreeNodes::InsertAt(HTREEITEM parent, HTREEITEM after, std::unique_ptr<TTreeNode> node, bool hasChildren) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    ins.item.cChildren = hasChildren ? 1 : 0;
    // item_ is set only after the insert returns, so Update does nothing while the message runs.
    // The node is entered in live_ before the send, and on failure it is taken out and freed
    // before EOutOfResources is raised.
    TTreeNode* raw = node.release();  // the item owns it from here; TVN_DELETEITEM frees it
    ins.item.lParam = reinterpret_cast<LPARAM>(raw);
    tree_.live_.insert(raw);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_.Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    if (!item) {
        tree_.live_.erase(raw);
        delete raw;
        throw EOutOfResources("Unable to insert a tree item");
    }
    raw->item_ = item;
    return raw;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, std::unique_ptr<TTreeNode> node, bool hasChildren) {
    return InsertAt(parent ? parent->ItemId() : TVI_ROOT, TVI_LAST, std::move(node), hasChildren);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, std::unique_ptr<TTreeNode> node, bool hasChildren) {
    return InsertAt(parent ? parent->ItemId() : TVI_ROOT, TVI_FIRST, std::move(node), hasChildren);
}

TTreeNode* TTreeNodes::InsertBefore(TTreeNode* sibling, std::unique_ptr<TTreeNode> node, bool hasChildren) {
    // The control inserts only after a given item, so the new node goes after the sibling's
    // previous sibling, or first when the sibling has none. A null sibling appends a root.
    if (!sibling) return AddChild(nullptr, std::move(node), hasChildren);
    TTreeNode* parent = sibling->Parent();
    TTreeNode* prev = sibling->GetPrevSibling();
    return InsertAt(parent ? parent->ItemId() : TVI_ROOT, prev ? prev->ItemId() : TVI_FIRST, std::move(node), hasChildren);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text, void* data) {
    auto node = std::make_unique<TTreeNode>(tree_);
    node->text_ = text;
    node->data_ = data;
    return AddChild(parent, std::move(node));
}

void TTreeNodes::Clear() {
    // Deleting TVI_ROOT removes every item, each reported through TVN_DELETEITEM.
    if (tree_.HandleAllocated()) SendMessageW(tree_.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

void TTreeNodes::BeginUpdate() {
    // Only the 0 to 1 step turns redrawing off, e.g. Begin, Begin, End, End sends just on the
    // first and last calls. With no window at that step the count still rises, but nothing is
    // sent.
    if (updating_++ == 0 && tree_.HandleAllocated()) SendMessageW(tree_.Handle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
    if (updating_ == 0) return;
    if (--updating_ == 0 && tree_.HandleAllocated()) {
        SendMessageW(tree_.Handle(), WM_SETREDRAW, TRUE, 0);
        // Changes made while redrawing was off were never painted, so the whole client area is
        // invalidated.
        InvalidateRect(tree_.Handle(), nullptr, TRUE);
    }
}
