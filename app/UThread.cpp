#include "app/UThread.h"

#include <chrono>
#include <system_error>

UThread::~UThread()
{
    Close();
}

bool UThread::StartThread()
{
    return startThread(true);
}

bool UThread::startThread(bool running)
{
    if (m_thread.joinable())
        return false;
    m_running.store(running);
    std::unique_lock<std::mutex> starting(m_starting);
    try {
        m_thread = std::thread(&UThread::threadMain, this);
    } catch (const std::system_error&) {
        m_running.store(false);
        return false;
    }
    // A self-deleting run may end the object as soon as this is released.
    starting.unlock();
    return true;
}

bool UThread::StartThread(Function function, void* argument)
{
    if (function == nullptr)
        return false;
    auto* thread = new UThread();
    thread->setFunction(function, argument);
    if (!thread->StartThread()) {
        delete thread;
        return false;
    }
    return true;
}

void UThread::Close()
{
    m_running.store(false);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void UThread::ThreadSleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UThread::setFunction(Function function, void* argument)
{
    m_function = function;
    m_argument = argument;
}

void UThread::threadMain()
{
    // Waits until the starter has stored this thread's handle.
    {
        std::lock_guard<std::mutex> started(m_starting);
    }
    if (m_function != nullptr)
        m_function(m_argument);
    else
        _Run();
    if (m_deleteWhenFinished) {
        // Nobody joins a self-deleting thread; it must not join itself either.
        m_thread.detach();
        delete this;
    }
}
