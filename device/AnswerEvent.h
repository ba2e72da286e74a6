#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Auto-reset event: one wait consumes one signal. The sender thread looks
// at it (tryWait, reset) once or twice per page of a read, so those take no
// lock; signal locks so that a thread sleeping in wait() cannot miss it.
class AnswerEvent {
public:
    void signal()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            set_ = true;
        }
        cv_.notify_all();
    }
    void reset() { set_ = false; }
    // True when signalled within the wait; the signal is consumed.
    bool wait(int ms)
    {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_.load(); });
        return set_.exchange(false);
    }
    bool tryWait() { return set_.exchange(false); }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> set_{false};
};
