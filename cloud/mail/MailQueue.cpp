/*
 * Hands mails to a Mailer on one background thread, so that callers of Send don't wait for
 * delivery. Send adds a copy to waiting_ and Run takes them off in order, with mutex_ guarding the
 * queue and both flags. The destructor joins only after Run has sent what was left.
 */
#include "cloud/mail/MailQueue.h"

#include <cstdio>

namespace cloud {

MailQueue::MailQueue(Mailer& sender, size_t maxWaiting) : sender_(sender), maxWaiting_(maxWaiting) {
    thread_ = std::thread([this] { Run(); });
}

MailQueue::~MailQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// The answer is nullopt even for a dropped mail; failures reach only stderr.
std::optional<std::string> MailQueue::Send(const MailMessage& m) {
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= maxWaiting_) {
            std::fprintf(stderr, "pillfall-cloud: %zu mails are waiting to be sent; a new one was dropped\n",
                         waiting_.size());
            return std::nullopt;
        }
        waiting_.push_back(m);
    }
    wake_.notify_one();
    return std::nullopt;
}

void MailQueue::Flush() {
    std::unique_lock lock(mutex_);
    // sending_ covers the mail already taken off the queue but still on its way.
    done_.wait(lock, [this] { return waiting_.empty() && !sending_; });
}

void MailQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopping, and all sent
        MailMessage m = std::move(waiting_.front());
        waiting_.pop_front();
        sending_ = true;
        // The lock is released so that Send can queue while a mail goes out.
        lock.unlock();
        // The error text never holds the body (which may carry a code).
        if (auto err = sender_.Send(m)) std::fprintf(stderr, "pillfall-cloud: could not send a mail: %s\n", err->c_str());
        lock.lock();
        sending_ = false;
        if (waiting_.empty()) done_.notify_all();
    }
}

}  // namespace cloud
