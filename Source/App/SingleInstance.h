// One running copy of the program, kept by the named mutex "Glimmora".
#pragma once

#include <string>

class TSingleInstance {
public:
    explicit TSingleInstance(const std::string& mutexName = "Glimmora");
    ~TSingleInstance();  // closes the handle; the mutex is never released explicitly
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True when another copy owns the mutex (this copy must end).
    bool AnotherRunning() const { return anotherRunning_; }
    void Close();

private:
    void* handle_ = nullptr;
    bool anotherRunning_ = false;
};

// Finds the running copy's application window (class "TApplication", the given title, another
// process), restores it when minimised and brings its last active window to the foreground.
// Returns false when no such window was found.
bool ActivateRunningCopy(const std::string& title);
