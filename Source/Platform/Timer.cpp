#include "Platform/ExtCtrls.h"
#include "Platform/TimerService.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) { UpdateTimer(); }

TTimer::~TTimer() {
    if (id_) service_->Stop(id_);
}

void TTimer::UpdateTimer() {
    if (id_) {
        service_->Stop(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0) {
        service_ = &TimerService();
        id_ = service_->Start(interval_, [this] { Timer(); });
    }
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    UpdateTimer();
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}
