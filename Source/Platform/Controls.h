// Controls: TControl (anything with bounds in a parent), TWinControl (a control with its own
// window, made on demand), TCustomControl (a window that paints itself on a canvas).
//
// Every window of a TWinControl runs through one window procedure behind the exception barrier,
// which finds the object by the window's handle and calls its WindowProc (by default the virtual
// WndProc). Standard controls (BUTTON, EDIT, ...) are subclassed as they are created, so their
// objects see their messages too. Notifications a parent receives from a child (WM_COMMAND,
// WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*) are sent back to the child's object as CN_* messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Align.h"
#include "Platform/Classes.h"
#include "Platform/Graphics.h"

// ---- messages -----------------------------------------------------------------

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};
using TWndMethod = std::function<void(TMessage&)>;

// Notices between controls and forms.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;   // WParam virtual key; a control that acts on it sets Result 1
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;  // WParam character of an Alt+key; the control it is the accelerator of acts
constexpr UINT CM_RELEASE = CM_BASE + 33;    // posted by TForm::Release: the object is freed
// Notifications reflected to the child control that caused them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;

// ---- small types ----------------------------------------------------------------

using TCursor = short;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = unsigned;
// The shift state of the keyboard now.
TShiftState KeyboardShiftState();
// The shift state of a mouse message's key flags (MK_*), Alt from the keyboard.
TShiftState MouseKeysShiftState(WPARAM keys);
// Whether `key` is the accelerator of a caption ("&Open" has O; "&&" is a plain ampersand).
bool IsAccel(wchar_t key, const std::string& caption);

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

class TObject;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, wchar_t& key)>;

class TWinControl;
class TForm;

// ---- TControl ---------------------------------------------------------------

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    // Position in the parent's client area (forms: on the screen), outer size.
    virtual void SetBounds(int left, int top, int width, int height);

    // The client area in the control's own coordinates.
    virtual RECT ClientRect() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    virtual void SetClientSize(int w, int h);
    virtual POINT ClientToScreen(POINT p) const;
    POINT ScreenToClient(POINT p) const;

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent up to a visible top-level window.
    virtual bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);

    // Caption and Text are the same string (buttons and labels say Caption, edits say Text).
    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& s) { SetText(s); }
    virtual std::string GetText() const { return text_; }
    virtual void SetText(const std::string& s);
    std::string Text() const { return GetText(); }

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);

    // "short|long": the short part pops up over the control, the long part becomes the
    // application's Hint (shown by status bars); without "|" both are the whole text.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    // Whether the hint pops up; with ParentShowHint (the default) the parent decides.
    bool ShowHint() const;
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }

    // Runs OnClick (buttons add their modal result first).
    virtual void Click();

    virtual void Invalidate() {}
    virtual void Update() {}
    void Repaint() {
        Invalidate();
        Update();
    }
    void BringToFront();
    void SendToBack();

    // The message entry of the control: WndProc unless someone hooked it. Hooks keep the previous
    // method and call it for what they do not handle.
    const TWndMethod& WindowProc() const { return windowProc_; }
    void SetWindowProc(TWndMethod proc) { windowProc_ = std::move(proc); }
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    virtual void WndProc(TMessage& m);
    virtual void DefaultHandler(TMessage&) {}

    // Hooks for what a change means to the control; the base versions keep the family in step.
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void TextChanged() {}
    virtual void VisibleChanged();
    virtual void EnabledChanged() {}
    virtual void BoundsChanged() {}
    virtual void AlignChanged() {}
    virtual void Resize();
    virtual void ParentChanged() {}
    // A parent's font or colour changed; controls that follow it take the new one.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();

    // Runs the mouse events of a mouse message at client coordinates (the window's default
    // handling, if any, has been done); clicks on a left-button release over the control when
    // clickOnMouseUp_ is set, holding the mouse from the press on.
    void MouseMessage(TMessage& m);
    virtual void SetMouseCapture(bool capture) { (void)capture; }
    virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMouseMove(TShiftState shift, int x, int y);

    // Stores new bounds that already took effect (the window moved), without moving anything.
    void UpdateBoundsFields(int left, int top, int width, int height);
    // Asks the parent to lay its aligned children out again, this control going first.
    void RequestAlign();

    std::string text_;
    bool visible_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool clickOnMouseUp_ = false;

private:
    friend class TWinControl;
    bool mouseDown_ = false;
    TWinControl* parent_ = nullptr;
    bool enabled_ = true;
    TFont font_;
    bool parentFont_ = true;
    bool followingParent_ = false;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    TAlign align_ = alNone;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TWndMethod windowProc_;
};

// The parts of a hint text "short|long".
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

// The form a control lies on (the control itself when it is a form), or null.
TForm* GetParentForm(const TControl* control);

// ---- TWinControl --------------------------------------------------------------

// What a window is created from; filled by CreateParams, derived classes add to it.
struct TCreateParams {
    std::wstring caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;       // parent window (child controls) or owner window (forms)
    HMENU menuOrId = nullptr;
    std::wstring className;      // window class; ours is registered on first use, a standard
                                 // one (BUTTON, EDIT ...) is subclassed as the window is made
    UINT classStyle = CS_DBLCLKS;
    HCURSOR classCursor = nullptr;  // null: the arrow
    HICON classIcon = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    // Destroys the window (which clears the handles of the child windows), frees the owned
    // components, frees the child controls that are left and leaves the parent.
    ~TWinControl() override;

    // The window, created on demand together with the windows of the parents and the children.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { (void)Handle(); }
    void DestroyHandle();
    // Destroys and creates the window again (for styles that only take effect at creation).
    void RecreateWnd();
    // A raw window to be the parent (or owner) in place of a control parent.
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND wnd);

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;

    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);

    // Aligned children are laid out again whenever this control's client area changes; between
    // DisableAlign and EnableAlign that waits until the end.
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void Realign() { AlignControls(nullptr); }

    // Sends the message to every child control until one sets a non-zero Result.
    void Broadcast(TMessage& m);
    // The topmost visible, enabled window-less child at a client point, or null.
    TControl* ControlAtPos(POINT p) const;

    RECT ClientRect() const override;
    POINT ClientToScreen(POINT p) const override;
    std::string GetText() const override;
    bool Showing() const override;
    void Invalidate() override;
    void Update() override;
    void SetBounds(int left, int top, int width, int height) override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The control object of a window of ours, or null.
    static TWinControl* FromHandle(HWND wnd);

protected:
    virtual void CreateParams(TCreateParams& params);
    // Creates the window; derived classes that set the window up further add to it and call it.
    virtual void CreateWnd();
    // Everything set before the window existed is applied here, after creation.
    virtual void InitializeWnd();
    virtual void DestroyWnd();
    // The part of the client area that aligned children share (panels leave out their bevels).
    virtual void AdjustClientRect(RECT& r) const;
    virtual void AlignControls(TControl* pinned);
    // A child has just left this control (its parent is already cleared).
    virtual void ControlRemoved(TControl* control) { (void)control; }

    void WndProc(TMessage& m) override;
    void DefaultHandler(TMessage& m) override;

    // Keys: KeyPreview forms see the key first; a handler that zeroes it stops it.
    virtual bool DoKeyDown(WORD& key, TShiftState shift);
    virtual bool DoKeyUp(WORD& key, TShiftState shift);
    virtual bool DoKeyPress(wchar_t& key);
    // Focus moved on this control's form (to `focused`, may be null).
    virtual void FocusChanged(TWinControl* focused);
    friend class TForm;

    void FontChanged() override;
    void ColorChanged() override;
    void TextChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void ParentChanged() override;

    // The brush painting the background in the control's colour.
    HBRUSH BackgroundBrush();
    // Painting of our own window classes: the window's own picture (after the background was
    // erased), then the window-less children on top, each clipped to its bounds.
    virtual void PaintWindow(HDC dc);
    void PaintControls(HDC dc, const RECT& area);
    void SetMouseCapture(bool capture) override;

private:
    friend struct WindowLink;
    friend class TControl;
    void CreateHandle();
    // Takes a child out of the list; its window is destroyed unless it moves to `next`, a parent
    // that has a window already.
    void DetachControl(TControl* control, TWinControl* next);
    void CreateChildHandles();
    void ApplyFont();
    void UpdateBoundsFromWindow();
    bool RouteMouseToChild(TMessage& m);
    bool ReflectToChild(TMessage& m);
    friend class TGraphicControl;

    HWND handle_ = nullptr;
    WNDPROC defWndProc_ = nullptr;
    HWND parentWindow_ = nullptr;
    bool creating_ = false;
    std::vector<TControl*> controls_;
    bool tabStop_ = false;
    int alignDisabled_ = 0;
    bool alignPending_ = false;
    bool aligning_ = false;
    TControl* captureControl_ = nullptr;  // the window-less child holding the mouse
    TBrush background_;
};

// The control of a window, or of the nearest parent window that has one.
TWinControl* FindControl(HWND wnd);

// ---- TCustomControl -----------------------------------------------------------

// A window of our own class that paints itself: Paint runs with Canvas drawing on the window.
// Tab, Enter, Esc and the arrows go to the form's dialog keys unless the focused window asks
// for them: a control that takes them answers WM_GETDLGCODE (DLGC_WANTARROWS, DLGC_WANTTAB,
// DLGC_WANTALLKEYS) in its WndProc.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas& Canvas() { return canvas_; }
    std::function<void(TObject* sender)> OnPaint;

protected:
    virtual void Paint();
    void PaintWindow(HDC dc) override;

private:
    TCanvas canvas_;
};

// ---- TGraphicControl ----------------------------------------------------------

// A control without a window: its parent paints it (Paint on Canvas, in the control's own
// coordinates) and hands it the mouse messages over its bounds.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas& Canvas() { return canvas_; }
    void Invalidate() override;
    void Update() override;
    // An opaque control covers its whole rectangle, so its parent need not erase behind it.
    bool Opaque() const { return opaque_; }
    void SetOpaque(bool v) { opaque_ = v; }
    std::function<void(TObject* sender)> OnPaint;

protected:
    virtual void Paint();
    void WndProc(TMessage& m) override;
    void SetMouseCapture(bool capture) override;

private:
    friend class TWinControl;
    void PaintOn(HDC dc);
    TCanvas canvas_;
    bool opaque_ = false;
};
