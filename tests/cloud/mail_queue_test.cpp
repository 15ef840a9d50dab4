// Mails sent after the answer: the call that queues one never waits for the
// mail server, and every mail queued is tried, in order, even at shutdown.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "cloud/mail/MailQueue.h"

namespace {

// A mail server that holds each mail until the test lets it through, and fails those to "bad@".
class HeldMailer final : public cloud::Mailer {
public:
    std::optional<std::string> Send(const cloud::MailMessage& m) override {
        std::unique_lock lock(mutex);
        ++entered;
        wake.notify_all();
        wake.wait(lock, [&] { return open; });
        sent.push_back(m.to);
        if (m.to.rfind("bad@", 0) == 0) return "the mail server refused it";
        return std::nullopt;
    }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        wake.notify_all();
    }
    // Until the server holds its `n`th mail.
    void WaitForEntered(int n) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return entered >= n; });
    }
    std::vector<std::string> Sent() {
        std::lock_guard lock(mutex);
        return sent;
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool open = false;
    int entered = 0;
    std::vector<std::string> sent;
};

cloud::MailMessage To(const std::string& to) {
    cloud::MailMessage m;
    m.to = to;
    return m;
}

TEST(MailQueue, AnswersAtOnceAndSendsEveryMailInOrder) {
    HeldMailer server;
    {
        cloud::MailQueue queue(server, 3);
        // The server holds the first mail: queuing the rest still returns at
        // once, and a failure is no answer of Send's.
        EXPECT_EQ(queue.Send(To("a@x")), std::nullopt);
        server.WaitForEntered(1);
        for (const char* to : {"bad@x", "b@x", "c@x"}) EXPECT_EQ(queue.Send(To(to)), std::nullopt) << to;
        // Past the cap a mail is dropped rather than held in memory: one is on
        // its way, so three wait and "d@x" is dropped.
        EXPECT_EQ(queue.Send(To("d@x")), std::nullopt);
        EXPECT_TRUE(server.Sent().empty());
        server.Open();
        queue.Flush();
        EXPECT_EQ(server.Sent(), (std::vector<std::string>{"a@x", "bad@x", "b@x", "c@x"}));
        // Mails still waiting at shutdown go out before the queue is gone.
        {
            std::lock_guard lock(server.mutex);
            server.open = false;
        }
        queue.Send(To("e@x"));
        queue.Send(To("f@x"));
        server.Open();
    }
    EXPECT_EQ(server.Sent().size(), 6u);
    EXPECT_EQ(server.Sent().back(), "f@x");
}

}  // namespace
