// The tree view (SysTreeView32): node objects mapped to the control's items, texts and icons
// asked for when drawn, has-children marks, expanding, selection, drop target, sorting through a
// compare callback and the notifications routed to the control object.
//
// Each node object rides in its item's lParam and is freed when the control reports the item
// deleted (TVN_DELETEITEM), after OnDeletion announced it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "Platform/Controls.h"

class TTreeView;

class TTreeNode : public TObject {
public:
    explicit TTreeNode(TTreeView& tree) : tree_(tree) {}

    TTreeView& TreeView() const { return tree_; }
    HTREEITEM ItemId() const { return item_; }
    // The stored text; the control shows what the tree's GetNodeText answers.
    const std::string& Text() const { return text_; }
    void SetText(const std::string& s);
    void* Data() const { return data_; }
    void SetData(void* d) { data_ = d; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int i);

    TTreeNode* Parent() const;
    TTreeNode* GetFirstChild() const;
    TTreeNode* GetLastChild() const;
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    int Count() const;                 // direct children
    TTreeNode* Item(int index) const;  // direct child, or null
    int Index() const;                 // among its siblings
    int Level() const;

    bool HasChildren() const;
    void SetHasChildren(bool v);
    bool Expanded() const;
    // Expanding asks OnExpanding (and the tree's CanExpand) first; a refusal leaves it closed.
    void Expand(bool recursive);
    void Collapse(bool recursive);
    bool Selected() const;
    void SetSelected(bool v);
    bool DropTarget() const;
    void SetDropTarget(bool v);
    // Marked as cut: the control draws the node ghosted.
    bool Cut() const;
    void SetCut(bool v);
    void MakeVisible();
    RECT DisplayRect(bool textOnly) const;
    // Redraws the node (its text and images are asked for again).
    void Update();
    // Deletes the node with its children (each announced by OnDeletion, then freed).
    void Delete();
    void DeleteChildren();
    void EditText();

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeView& tree_;
    HTREEITEM item_ = nullptr;
    std::string text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView& tree) : tree_(tree) {}
    virtual ~TTreeNodes() = default;
    int Count() const;  // every node
    TTreeNode* GetFirstNode() const;
    // Inserts a node made by the caller (derived trees pass their own kind): as the last or first
    // child of `parent` (null: a root), or before `sibling`. Raises EOutOfResources when the
    // control refuses (the node is freed).
    TTreeNode* AddChild(TTreeNode* parent, std::unique_ptr<TTreeNode> node, bool hasChildren = false);
    TTreeNode* AddChildFirst(TTreeNode* parent, std::unique_ptr<TTreeNode> node, bool hasChildren = false);
    TTreeNode* InsertBefore(TTreeNode* sibling, std::unique_ptr<TTreeNode> node, bool hasChildren = false);
    // Plain text nodes.
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text, void* data = nullptr);
    void Clear();
    // Nested; the outermost pair turns the control's redrawing off and on. An end without a
    // begin is ignored.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updating_; }

protected:
    TTreeView& tree_;

private:
    TTreeNode* InsertAt(HTREEITEM parent, HTREEITEM after, std::unique_ptr<TTreeNode> node, bool hasChildren);
    int updating_ = 0;
};

class TTreeUpdateGuard {
public:
    explicit TTreeUpdateGuard(TTreeNodes& nodes) : nodes_(nodes) { nodes_.BeginUpdate(); }
    ~TTreeUpdateGuard() { nodes_.EndUpdate(); }
    TTreeUpdateGuard(const TTreeUpdateGuard&) = delete;
    TTreeUpdateGuard& operator=(const TTreeUpdateGuard&) = delete;

private:
    TTreeNodes& nodes_;
};

using TTVCompareEvent = std::function<int(TTreeNode* a, TTreeNode* b, LPARAM data)>;
using TTVNodeEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVExpandingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVEditingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVEditedEvent = std::function<void(TObject* sender, TTreeNode* node, std::string& text)>;

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    TTreeNodes& Items() { return *nodes_; }

    TTreeNode* Selected();
    void SetSelected(TTreeNode* node);
    TTreeNode* DropTarget();
    void SetDropTarget(TTreeNode* node);
    TTreeNode* GetNodeAt(int x, int y);
    TTreeNode* TopItem();

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool v);
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool v);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    int Indent();
    void SetIndent(int v);
    // Milliseconds between a selection change and OnChange; 0 calls it at once. Changes within
    // the delay give one OnChange for the last.
    int ChangeDelay() const { return changeDelay_; }
    void SetChangeDelay(int ms) { changeDelay_ = ms; }
    HIMAGELIST Images() const { return images_; }
    void SetImages(HIMAGELIST list);  // shared, never freed by the tree

    void FullExpand();
    void FullCollapse();
    bool IsEditing();
    // Sorts the children of `parent` (null: the roots), and with `recursive` every level below,
    // by the compare routine (OnCompare when null, else the texts by lstrcmp).
    bool CustomSort(const TTVCompareEvent& compare, LPARAM data = 0, TTreeNode* parent = nullptr, bool recursive = true);
    bool AlphaSort(bool recursive = true) { return CustomSort(nullptr, 0, nullptr, recursive); }

    // What the control shows for a node.
    virtual std::string GetNodeText(TTreeNode* node);
    virtual int GetNodeImage(TTreeNode* node, bool selected);

    TTVCompareEvent OnCompare;
    TTVNodeEvent OnChange;
    TTVNodeEvent OnDeletion;
    TTVExpandingEvent OnExpanding;
    TTVNodeEvent OnExpanded;
    TTVExpandingEvent OnCollapsing;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVNodeEvent OnStartDrag;

    TTreeNode* NodeFromItem(HTREEITEM item) const;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    virtual void CNNotify(TMessage& m);
    // Before a node opens; false keeps it closed. The base asks OnExpanding.
    virtual bool CanExpand(TTreeNode* node);
    virtual void Change(TTreeNode* node);
    virtual void NodeDeleting(TTreeNode* node);
    // The stored text after an edit; the control's own request to store a text (TVN_SETDISPINFO).
    virtual void SetItemText(TTreeNode* node, const std::string& text);
    virtual void DispInfoTextSet(TTreeNode* node, const std::string& text) { SetItemText(node, text); }
    virtual void BeginNodeDrag(TTreeNode* node);
    TTreeNode* NodeFromParam(LPARAM p) const;
    void ApplyStyle(DWORD mask, DWORD value);
    void SetNodesCollection(std::unique_ptr<TTreeNodes> nodes) { nodes_ = std::move(nodes); }

private:
    friend class TTreeNodes;
    friend class TTreeNode;
    static int CALLBACK CompareThunk(LPARAM a, LPARAM b, LPARAM self);
    void SortLevel(HTREEITEM parent, bool recursive);
    static constexpr UINT_PTR kChangeTimer = 0x7E01;
    // TVM_EXPAND sends no TVN_ITEMEXPANDING (the caller decides); set while our own call runs so
    // a control that sends it anyway is not asked twice.
    static thread_local bool expandingByCall_;
    std::unique_ptr<TTreeNodes> nodes_;
    std::unordered_set<TTreeNode*> live_;
    bool readOnly_ = false, hotTrack_ = false, showLines_ = true, showRoot_ = true, showButtons_ = true,
         hideSelection_ = true;
    int indent_ = -1;
    int changeDelay_ = 0;
    HIMAGELIST images_ = nullptr;
    const TTVCompareEvent* sorting_ = nullptr;
    LPARAM sortData_ = 0;
    bool sortedAll_ = true;
};
