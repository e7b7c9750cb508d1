// The small window that shows a control's hint near the mouse.
#pragma once

#include "Platform/Controls.h"

class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);
    // The size the text needs, at most maxWidth wide (word-wrapped), frame included.
    RECT CalcHintRect(int maxWidth, const std::string& text);
    // Shows the text in `r` (screen coordinates) without taking the focus.
    void ActivateHint(const RECT& r, const std::string& text);
    void ReleaseHint();
    bool Active() const { return active_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void WndProc(TMessage& m) override;

private:
    bool active_ = false;
};
