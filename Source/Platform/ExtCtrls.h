// Panels and timers.
#pragma once

#include <cstdint>

#include "Platform/Controls.h"

class ITimerService;

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// Draws `width` rings of a 3-D frame just inside `r` and leaves `r` as the area inside them.
void Frame3D(TCanvas& canvas, RECT& r, TColor topColor, TColor bottomColor, int width);

// A container with bevels and an optional caption in its middle.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(RECT& r) const override;
    void Paint() override;
    void TextChanged() override;

private:
    void BordersChanged();
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

// Calls OnTimer every Interval milliseconds while Enabled (through the timer service).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // The id the service gave the running timer (0 while stopped).
    std::uintptr_t TimerId() const { return id_; }

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    unsigned interval_ = 1000;
    bool enabled_ = true;
    std::uintptr_t id_ = 0;
    ITimerService* service_ = nullptr;
};
