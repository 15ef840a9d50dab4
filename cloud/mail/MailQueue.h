#pragma once
// Mails sent by a thread of their own, after the answer that asked for them.
//
// A call that mails something only when an account exists (a password
// reset) must take as long as one that mails nothing, or its time tells a
// prober who has an account: a mail server's round trip, or even the fsync
// of a mail file, is far longer than the rest of the call. So the call
// only queues its mail and answers at once; the queue's thread sends it, and
// a mail that cannot be sent is logged rather than answered.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "cloud/mail/Mailer.h"

namespace cloud {

class MailQueue final : public Mailer {
public:
    // `sender` outlives the queue. Past `maxWaiting` mails waiting, a new one
    // is dropped (and logged): the mail limits keep a queue that long from
    // forming unless the mail server has stopped answering.
    explicit MailQueue(Mailer& sender, size_t maxWaiting = 1000);
    // Sends what is still waiting, then stops.
    ~MailQueue() override;
    MailQueue(const MailQueue&) = delete;
    MailQueue& operator=(const MailQueue&) = delete;

    // Queues the mail; never an error (see above).
    std::optional<std::string> Send(const MailMessage& m) override;
    // Waits until every mail queued so far has been tried.
    void Flush();

private:
    void Run();

    Mailer& sender_;
    const size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<MailMessage> waiting_;
    bool sending_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cloud
