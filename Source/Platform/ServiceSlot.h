// A replaceable service with a default, so that tests can put their own in: Replace hands back
// the one before, and an empty one brings the default back.
#pragma once

#include <utility>

template <class F>
class TServiceSlot {
public:
    explicit TServiceSlot(F fallback) : fallback_(fallback), current_(std::move(fallback)) {}

    F Replace(F service) {
        F before = std::move(current_);
        current_ = service ? std::move(service) : fallback_;
        return before;
    }
    const F& Get() const { return current_; }

private:
    F fallback_;
    F current_;
};
