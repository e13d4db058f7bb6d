#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// A thread that runs a plain function or the overridable _Run. By default the
// object deletes itself when the run returns, so such objects must be created
// with new and not touched after StartThread; clear deleteWhenFinished to own it.
// A subclass that overrides _Run must call Close in its own destructor.
class UThread
{
public:
    using Function = void (*)(void* argument);

    UThread() = default;
    UThread(const UThread&) = delete;
    UThread& operator=(const UThread&) = delete;
    // Clears the running flag and joins the thread.
    virtual ~UThread();

    // Starts the thread: the stored function with its argument if set, else _Run.
    // False when already started or the thread cannot be created.
    bool StartThread();
    // Starts a self-deleting thread that runs function(argument).
    static bool StartThread(Function function, void* argument);
    // Clears the running flag and joins the thread (not from the thread itself).
    void Close();
    static void ThreadSleep(int ms);

    // Read by the run to know when to stop; any thread.
    bool isRunning() const { return m_running.load(); }
    void setRunning(bool running) { m_running.store(running); }
    void setDeleteWhenFinished(bool on) { m_deleteWhenFinished = on; }
    void setFunction(Function function, void* argument);

protected:
    virtual void _Run() {}
    // StartThread with the running flag the thread starts with.
    bool startThread(bool running);

private:
    void threadMain();

    std::thread m_thread;
    // Held while the starter stores the handle: a run that ends at once (and
    // detaches or deletes itself) must not overtake it.
    std::mutex m_starting;
    std::atomic<bool> m_running{false};
    bool m_deleteWhenFinished = true;
    Function m_function = nullptr;
    void* m_argument = nullptr;
};
