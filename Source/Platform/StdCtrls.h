// Standard controls: label, edit box, push button.
#pragma once

#include <vector>

#include "Platform/Controls.h"

// A text on the parent's background (a STATIC window). AutoSize makes it as large as its text.
class TLabel : public TWinControl {
public:
    explicit TLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    // "&x" underlines x (on by default); off shows the ampersand.
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    // The control the label's accelerator focuses.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }

protected:
    void CreateParams(TCreateParams& params) override;
    // An auto-sized label takes its text's size once everything is set, when its window is made.
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void AdjustBounds();
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A one-line edit box (EDIT).
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    // 0: the text shows as typed.
    wchar_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(wchar_t c);
    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // Selects the whole text when the edit gets the focus by keyboard.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    bool Modified() const;
    void SetModified(bool v);

    void SelectAll();
    void ClearSelection();
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int start);
    void SetSelLength(int length);
    std::string SelText() const;
    void Clear() { SetText(""); }

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    virtual void Change();

private:
    wchar_t passwordChar_ = 0;
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    bool modified_ = false;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
};

// A push button (BUTTON). Enter clicks the Default button (or the focused button), Esc the Cancel
// button; a click gives the form the button's ModalResult before OnClick runs.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }

    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& m) override;
    void FocusChanged(TWinControl* focused) override;

private:
    void SetButtonStyle(bool asDefault);
    bool default_ = false;
    bool cancel_ = false;
    bool active_ = false;
    int modalResult_ = 0;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box (BUTTON). Changing Checked or State, by the user or in code, runs OnClick.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    bool Checked() const { return State() == TCheckBoxState::cbChecked; }
    void SetChecked(bool v) { SetState(v ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState s);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    // taRightJustify (the default) puts the text right of the box.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    virtual void Toggle();

private:
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

// A radio button (BUTTON): checking one unchecks the other radio buttons of the same parent.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;

private:
    bool checked_ = false;
};

// A frame with a caption around a group of controls.
class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* owner);

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(RECT& r) const override;
    void Paint() override;
    void TextChanged() override;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit box; its text holds the lines joined by CR LF.
class TMemo : public TEdit {
public:
    explicit TMemo(TComponent* owner);

    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }

    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void AddLine(const std::string& line);
    int LineCount() const { return static_cast<int>(Lines().size()); }

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& m) override;

private:
    bool wordWrap_ = true;
    bool wantTabs_ = false;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};

// The item texts of a list or combo box: kept by the object before the window exists, in step
// with the window after.
class TItemList {
public:
    virtual ~TItemList() = default;
    int ItemCount() const { return static_cast<int>(items_.size()); }
    const std::vector<std::string>& Items() const { return items_; }
    const std::string& Item(int index) const;  // EListError when out of range
    int AddItem(const std::string& text);      // the index it landed at (sorted lists insert)
    void InsertItem(int index, const std::string& text);
    void DeleteItem(int index);
    void ClearItems();
    void SetItems(const std::vector<std::string>& items);
    int IndexOfItem(const std::string& text) const;  // -1 when missing

protected:
    // The window's messages for adding, inserting, deleting and emptying.
    struct Messages {
        UINT add, insert, remove, reset;
    };
    TItemList(TWinControl& control, Messages messages) : control_(control), messages_(messages) {}
    void LoadIntoWindow();
    // Told after each change, for lists that keep something per item.
    virtual void ItemInserted(int index) { (void)index; }
    virtual void ItemDeleted(int index) { (void)index; }
    virtual void ItemsCleared() {}
    bool sorted_ = false;

private:
    TWinControl& control_;
    Messages messages_;
    std::vector<std::string> items_;
};

// A list box (LISTBOX). OnClick runs when the selection changes, OnDblClick on a double click.
class TListBox : public TWinControl, public TItemList {
public:
    explicit TListBox(TComponent* owner);
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;

private:
    int itemIndex_ = -1;
};

// A list box with a check box before each item. A click on the box or Space toggles the
// item and runs OnClickCheck; setting Checked in code does not.
class TCheckListBox : public TListBox {
public:
    explicit TCheckListBox(TComponent* owner);
    bool Checked(int index) const;
    // Setting the checked state clears the grayed one.
    void SetChecked(int index, bool v);
    // A grayed item shows a shaded box ("some of them"); the user's toggle makes it checked.
    bool Grayed(int index) const;
    void SetGrayed(int index, bool v);
    // As the user's click on the box: grayed or unchecked becomes checked, checked unchecked;
    // OnClickCheck runs.
    void Toggle(int index);
    TNotifyEvent OnClickCheck;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    void FontChanged() override;
    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    void ItemsCleared() override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item);
    void UpdateItemHeight();
    int ItemHeight();
    void InvalidateItem(int index);
    std::vector<bool> checked_;
    std::vector<bool> grayed_;
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

// A combo box (COMBOBOX): a drop-down list, with an edit field in csDropDown. OnChange runs when
// the user picks an item or types.
class TComboBox : public TWinControl, public TItemList {
public:
    explicit TComboBox(TComponent* owner);
    int ItemIndex() const;
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int n) { dropDownCount_ = n; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;

private:
    int ListHeight() const;
    TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
    int dropDownCount_ = 8;
    int itemIndex_ = -1;
};
