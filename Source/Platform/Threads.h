// A thread object: created suspended or running, Resume, Terminate, WaitFor, FreeOnTerminate.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

#include "Platform/Classes.h"

class TThread : public TObject {
public:
    explicit TThread(bool createSuspended);
    // Waits for the body to end (resuming a suspended thread first) before the object goes.
    ~TThread() override;

    void Resume();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Waits for the body to end; returns ReturnValue. Resumes a suspended thread first.
    uint32_t WaitFor();
    bool Finished() const { return finished_; }
    bool Suspended() const { return suspended_; }
    void* Handle() const { return handle_; }
    uint32_t ThreadID() const { return threadId_; }
    // An exception that escaped Execute, kept for the owner to look at.
    std::exception_ptr FatalException() const { return fatal_; }

    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool v) { freeOnTerminate_ = v; }

protected:
    virtual void Execute() = 0;
    void SetReturnValue(uint32_t v) { returnValue_ = v; }

private:
    static unsigned long __stdcall ThreadProc(void* self);
    void* handle_ = nullptr;
    uint32_t threadId_ = 0;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> suspended_{false};
    bool freeOnTerminate_ = false;
    uint32_t returnValue_ = 0;
    std::exception_ptr fatal_;
};
