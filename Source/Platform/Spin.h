// A spin edit: a number edit box with an up-down button at its right end.
#pragma once

#include "Platform/StdCtrls.h"

// The value keeps within MinValue..MaxValue (both 0: no limit). The button, the Up and Down keys
// step it by Increment; typing takes digits and signs only. Text that is no number reads as
// MinValue, and leaving the box writes the value back as a number in range.
class TSpinEdit : public TEdit {
public:
    explicit TSpinEdit(TComponent* owner);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    void SetMinValue(int v);
    void SetMaxValue(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    int Value() const;
    void SetValue(int v);
    // One step of the button or the keys: +1 up, -1 down.
    void Step(int direction);
    // The up-down button's window (null before the box's window exists).
    HWND ButtonHandle() const { return button_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    bool DoKeyDown(WORD& key, TShiftState shift) override;
    bool DoKeyPress(wchar_t& key) override;

private:
    int Clamp(long long v) const;
    void PlaceButton();
    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    HWND button_ = nullptr;
};
