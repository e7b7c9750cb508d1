// Forms (top-level windows built in code) and the screen.
#pragma once

#include <map>
#include <optional>

#include "Platform/Controls.h"

// Modal results (the IDOK ... IDNO values of message boxes).
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;

enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poMainFormCenter };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TShortCutEvent = std::function<void(const MSG& msg, bool& handled)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    // Fires OnDestroy, then the window and the components go. Derived forms do their own
    // teardown in their destructor, which runs first with every control still there.
    ~TForm() override;

    // Runs OnCreate; TApplication::CreateForm calls it once the object is complete.
    virtual void AfterConstruction();

    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle s);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    bool Modal() const { return modal_; }

    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to a control of this form (now when the form is active, else on activation).
    void FocusControl(TWinControl* control);
    // Moves the focus to the next (or previous) tab stop after `current`.
    void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
    bool Active() const { return active_; }

    // Show, Hide, Close: Close asks CloseQuery, runs OnClose with the action caHide (a modal form
    // only ends its loop with mrCancel) and does what the action says; closing the main form ends
    // the application.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the message being handled now is done.
    void Release();
    // Shows the form modally and returns its modal result. The modal service of Dialogs.h is
    // asked first; when it answers, that is the result and no window is shown.
    virtual int ShowModal();
    void BringToFront();

    bool Showing() const override;
    void SetBounds(int left, int top, int width, int height) override;
    RECT ClientRect() const override;
    void SetClientSize(int w, int h) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TShortCutEvent OnShortCut;

    // Key handling of the message loop: shortcuts, then Tab, Enter and Esc (and the arrows among
    // buttons) the focused control does not want. True when the message was used up.
    static bool IsKeyMessage(MSG& msg);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    void VisibleChanged() override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual bool IsShortCut(const MSG& msg);

private:
    friend class TWinControl;
    friend class TApplication;
    void ControlRemoving(TControl* control);
    void ControlFocused(TWinControl* control);
    void NotifyFocusChanged(TWinControl* focused);
    void CloseModal();
    void ApplyPosition();
    void Activated(bool active);
    DWORD FrameStyle() const;
    DWORD FrameExStyle() const;

    TPosition position_ = TPosition::poDesigned;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = TFormStyle::fsNormal;
    bool keyPreview_ = false;
    TWindowState windowState_ = TWindowState::wsNormal;
    int modalResult_ = mrNone;
    bool modal_ = false;
    bool active_ = false;
    bool positioned_ = false;
    bool created_ = false;
    TWinControl* activeControl_ = nullptr;
};
using TCustomForm = TForm;

// The screen: cursor, forms, size.
class TScreen : public TObject {
public:
    TScreen();
    // The cursor shown over every control of the program; crDefault lets each control choose.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    // The cursor registered under a number: the standard ones (crArrow ... crSizeAll) and any the
    // program added; unknown numbers give the arrow.
    HCURSOR Cursors(TCursor n);
    void SetCursors(TCursor n, HCURSOR cursor);

    int Width() const;
    int Height() const;
    int PixelsPerInch() const { return ScreenPixelsPerInch(); }
    // True when the rectangle lies at least partly on one of the monitors: a window put there can
    // be reached. A place saved while a monitor was attached may no longer be.
    bool Shows(const RECT& r) const;

    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* Forms(int i) const { return forms_.at(static_cast<size_t>(i)); }
    TForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;
    TNotifyEvent OnActiveFormChange;

private:
    friend class TForm;
    void AddForm(TForm* f);
    void RemoveForm(TForm* f);
    void SetActiveForm(TForm* f);

    TCursor cursor_ = crDefault;
    std::map<TCursor, HCURSOR> cursors_;
    std::vector<TForm*> forms_;
    TForm* activeForm_ = nullptr;
};

extern TScreen* const Screen;
