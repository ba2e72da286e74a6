#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

// Auto-reset event: one wait consumes one signal.
class AnswerEvent {
public:
    void signal()
    {
        std::lock_guard<std::mutex> lock(m_);
        set_ = true;
        cv_.notify_all();
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_);
        set_ = false;
    }
    // True when signalled within the wait; the signal is consumed.
    bool wait(int ms)
    {
        std::unique_lock<std::mutex> lock(m_);
        bool got = cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
        set_ = false;
        return got;
    }
    bool tryWait()
    {
        std::lock_guard<std::mutex> lock(m_);
        bool got = set_;
        set_ = false;
        return got;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
};
