// A thread object: created suspended, started explicitly (Start), Terminate, WaitFor,
// FreeOnTerminate.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

#include "Platform/Classes.h"

// The OS thread is made with CreateThread(CREATE_SUSPENDED); a failure raises EThread
// "Thread creation error: <system text>".
//
// A thread never runs before its owner starts it: whoever made the object calls Start() (or
// Resume()) once the object is complete, so the body never sees a half-built object and nothing
// waits for construction to finish.
//
// Destruction: the body always ends before the object goes. A thread that was never started is
// marked terminated, resumed, and ends without running Execute (its derived part is already
// gone when the TThread destructor runs). A derived class whose thread may have been started
// must make the body end in its own destructor (Terminate(); WaitFor();): Execute is entered
// through the object's virtual table, and once the derived destructor has begun, a body that
// has not been entered yet would find only the base's (Execute is pure there), while one that
// is running would outlive the derived members it uses.
//
// An exception escaping Execute is caught inside the thread procedure (nothing crosses the OS
// callback) and kept as FatalException. With FreeOnTerminate the object deletes itself on its own
// thread when the body ends; do not touch it (nor WaitFor it) after Start.
class TThread : public TObject {
public:
    // Made suspended: nothing runs until Start.
    TThread();
    // Waits for the body to end (resuming a suspended thread first) before the object goes.
    ~TThread() override;

    // Lets the body run; harmless once running or finished.
    void Start();
    void Resume() { Start(); }
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Waits for the body to end; returns ReturnValue. Resumes a suspended thread first.
    // On the main thread the wait also runs Synchronize requests, so a body blocked in
    // Synchronize cannot deadlock its owner. Raises EThread when called on the thread itself or
    // for a FreeOnTerminate thread.
    uint32_t WaitFor();
    bool Finished() const { return finished_; }
    bool Suspended() const { return suspended_; }
    void* Handle() const { return handle_; }
    uint32_t ThreadID() const { return threadId_; }
    // An exception that escaped Execute, kept for the owner to look at.
    std::exception_ptr FatalException() const { return fatal_; }
    uint32_t ReturnValue() const { return returnValue_; }

    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool v) { freeOnTerminate_ = v; }

    // Win32 thread priorities (THREAD_PRIORITY_NORMAL 0, THREAD_PRIORITY_ABOVE_NORMAL 1, ...).
    int Priority() const;
    void SetPriority(int priority);

    // Runs `method` on the main thread and waits for it; on the main thread it runs at once.
    // The main thread runs waiting requests in CheckSynchronize (its message loop calls it when
    // woken) and inside WaitFor. An exception thrown by `method` is raised again in the caller.
    static void Synchronize(const std::function<void()>& method);
    // Main thread only: runs the waiting Synchronize requests, first waiting up to `timeoutMs`
    // for one to arrive. Returns whether any ran. Elsewhere it does nothing and returns false.
    static bool CheckSynchronize(uint32_t timeoutMs = 0);
    // Called (on the requesting thread) whenever a Synchronize request is queued, so the main
    // message loop can be woken, e.g. by posting it a message. Empty: nothing is called.
    static void SetWakeMainThread(std::function<void()> wake);

protected:
    virtual void Execute() = 0;
    void SetReturnValue(uint32_t v) { returnValue_ = v; }

private:
    static unsigned long __stdcall ThreadProc(void* self);
    void WaitForBody();
    void* handle_ = nullptr;
    uint32_t threadId_ = 0;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> suspended_{false};
    enum { kNotStarted, kRunning, kSkipped };
    std::atomic<int> state_{kNotStarted};  // whether Execute was entered or is never to be
    bool freeOnTerminate_ = false;
    uint32_t returnValue_ = 0;
    std::exception_ptr fatal_;
};

// The thread that ran the program's static initialisation (the user-interface thread).
uint32_t MainThreadID();
