// Menus over HMENU: items with captions, ticks, radio groups, bitmaps and commands, a menu bar
// for a form and pop-up menus shown at a point. Each item's HMENU entries are rebuilt from the
// item tree whenever something shown in them changes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Classes.h"
#include "Platform/GdiGuards.h"
#include "Platform/Graphics.h"

class TMenu;
class TForm;
class TControl;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // "-" makes a separator line.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the other radio items of its group under the same parent.
    void SetChecked(bool v);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Default() const { return default_; }
    void SetDefault(bool v);
    // A picture shown beside the caption (copied).
    TBitmap& Bitmap() { return bitmap_; }
    void SetBitmap(const TBitmap& b);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    bool IsLine() const { return caption_ == "-"; }

    // Sub-items.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out (it stays alive, owned by its owner).
    void Remove(TMenuItem* item);
    // Frees the sub-item at index.
    void Delete(int index);
    void Clear();
    TMenuItem* Find(const std::string& caption) const;

    // The command number the platform reports when the item is chosen.
    UINT Command() const { return command_; }
    // The pop-up HMENU of an item with sub-items (made on demand).
    HMENU Handle();
    TMenu* GetParentMenu() const;

    // Runs OnClick (a radio item or a plain item does not tick itself).
    virtual void Click();
    TNotifyEvent OnClick;

    // The item of a command number, or null.
    static TMenuItem* FromCommand(UINT command);
    // The item whose sub-items form this HMENU, or null.
    static TMenuItem* FromHandle(HMENU menu);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TMenu;
    friend class TMainMenu;
    void Rebuild();         // this item's own HMENU from its sub-items
    void Changed();         // the entry that shows this item changed
    void FillInfo(MENUITEMINFOW& info, std::wstring& text);

    std::string caption_;
    bool checked_ = false, radioItem_ = false, enabled_ = true, visible_ = true, default_ = false;
    int groupIndex_ = 0;
    std::string hint_;
    TBitmap bitmap_;
    Gdi::Owned<HBITMAP> shownBitmap_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on the root item of a menu
    bool menuBar_ = false;   // the root of a menu bar is a bar, not a pop-up
    HMENU handle_ = nullptr;
    UINT command_ = 0;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* Items() { return items_; }
    HMENU Handle() { return items_->Handle(); }
    // Runs the item of a command number; true when it was one of this menu's.
    bool DispatchCommand(UINT command);
    // Finds the item of an HMENU that is about to open and runs its OnClick (the usual place to
    // set sub-items up); true when it was one of this menu's.
    bool DispatchPopup(HMENU menu);
    bool ContainsItem(const TMenuItem* item) const;

protected:
    friend class TMenuItem;
    virtual void MenuChanged() {}
    TMenuItem* items_;
};

// The menu bar of a form. Assigning the form puts the bar on its window and routes the form's
// menu commands to the items.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    // Puts the bar on the form's window (made now) and routes its menu commands here.
    void SetForm(TForm* form);
    TForm* Form() const { return form_; }

protected:
    void MenuChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TForm* form_ = nullptr;
    std::shared_ptr<TMainMenu*> self_;  // cleared when the menu goes; the form's hook checks it
};

enum class TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    // Whether the menu pops up by itself when its control or tray icon is right-clicked.
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    // The component the menu was last popped up for.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    // Shows the menu at a screen point and returns once it closed, after the chosen item's
    // OnClick ran.
    virtual void Popup(int x, int y);
    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TPopupAlignment alignment_ = TPopupAlignment::paLeft;
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
};

// The pop-up menu open now (while Popup runs), or null.
TPopupMenu* ActivePopupMenu();
