// Timers go through one replaceable service: by default system timers on a hidden window of this
// thread; tests install a manual service and fire timers when they choose. Ticks run behind the
// exception barrier either way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class ITimerService {
public:
    virtual ~ITimerService() = default;
    // Starts calling `tick` every `intervalMs`; the id is never 0.
    virtual std::uintptr_t Start(unsigned intervalMs, std::function<void()> tick) = 0;
    // Stops a timer; an unknown id is ignored. A tick may stop its own timer.
    virtual void Stop(std::uintptr_t id) = 0;
};

// The service in use (the system timers unless another was installed).
ITimerService& TimerService();
// Installs a service (nullptr: the system timers again); returns the one installed before.
// Timers started keep the service they were started with, so install before starting any.
ITimerService* SetTimerService(ITimerService* service);

// Fires timers on demand.
class TManualTimerService : public ITimerService {
public:
    std::uintptr_t Start(unsigned intervalMs, std::function<void()> tick) override;
    void Stop(std::uintptr_t id) override;

    // Fires one timer once; false when it does not run.
    bool Fire(std::uintptr_t id);
    // Fires every running timer once, in the order they were started; returns how many fired.
    int FireAll();
    std::vector<std::uintptr_t> Running() const;
    unsigned Interval(std::uintptr_t id) const;  // 0 when not running

private:
    struct Entry {
        unsigned interval;
        std::function<void()> tick;
    };
    std::map<std::uintptr_t, Entry> timers_;
    std::uintptr_t next_ = 1;
};
