// Pieces of the service that are easier to see alone: key rules, key order,
// the generated avatar, the mail file, the budget of large reads.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <atomic>
#include <thread>

#include "cloud/mail/MailMessage.h"
#include "cloud/social/AvatarImage.h"
#include "cloud/sql/PostgresDatabase.h"
#include "cloud/sql/ReadReplicas.h"
#include "cloud/tree/Path.h"
#include "cloud/tree/ReadBudget.h"
#include "cloud/tree/ValueOrder.h"
#include "cloud/tree/ValueRules.h"

namespace {

// Until the other thread waits for room. Reserve counts itself and tries
// under one lock, so a read that fits is never seen waiting.
void WaitUntilWaiting(cloud::ReadBudget& budget) {
    while (budget.Waiting() == 0) std::this_thread::yield();
}

// A read that does not fit waits for earlier ones to give their share back;
// one bigger than the whole budget runs alone.
TEST(ReadBudget, ReadsWaitForRoomAndGiveItBack) {
    cloud::ReadBudget budget(100);
    auto a = budget.Reserve(60);
    std::atomic<bool> bGot{false}, bigGot{false};
    std::thread b([&] {
        auto hold = budget.Reserve(50);
        bGot = true;
    });
    WaitUntilWaiting(budget);
    EXPECT_FALSE(bGot) << "60 + 50 is over the budget of 100";
    a.reset();
    b.join();
    EXPECT_TRUE(bGot);
    EXPECT_EQ(budget.InUse(), 0u);

    auto small = budget.Reserve(1);
    std::thread big([&] {
        auto hold = budget.Reserve(1000);
        EXPECT_EQ(budget.InUse(), 100u);
        bigGot = true;
    });
    WaitUntilWaiting(budget);
    EXPECT_FALSE(bigGot);
    small.reset();
    big.join();
    EXPECT_TRUE(bigGot);
    EXPECT_EQ(budget.InUse(), 0u);
    EXPECT_EQ(cloud::ReadBudget(0).Reserve(1000), nullptr);  // no budget: nothing waits
}

TEST(Keys, ForbiddenCharactersAndLimits) {
    for (const char* bad : {"", "a.b", "a$", "#", "[x", "x]", "a/b", "a\x7f", "tab\t"})
        EXPECT_TRUE(cloud::KeyProblem(bad)) << bad;
    EXPECT_TRUE(cloud::KeyProblem(std::string(769, 'x')));
    EXPECT_TRUE(cloud::KeyProblem("\xc0\xaf"));  // overlong '/'
    EXPECT_TRUE(cloud::KeyProblem("\xed\xa0\x80"));  // a lone surrogate
    EXPECT_FALSE(cloud::KeyProblem(std::string(768, 'x')));
    EXPECT_FALSE(cloud::KeyProblem("Zo\xc3\xab-_ !~"));
}

TEST(Keys, IntegerKeysSortFirstAndNumerically) {
    std::vector<std::string> keys = {"b", "10", "-3", "2", "a", "02", "-0", "2147483647", "2147483648", "-2147483648"};
    std::sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return cloud::KeyLess(x, y); });
    EXPECT_EQ(keys, (std::vector<std::string>{"-2147483648", "-3", "2", "10", "2147483647", "-0", "02", "2147483648",
                                              "a", "b"}));
}

TEST(Json, NestingIsMeasuredWithoutParsing) {
    EXPECT_EQ(cloud::JsonNestingDepth("1"), 0u);
    EXPECT_EQ(cloud::JsonNestingDepth("{\"a\":[1,{\"b\":2}]}"), 3u);
    EXPECT_EQ(cloud::JsonNestingDepth("\"[[[[\\\"[[\""), 0u);  // brackets inside a string
    EXPECT_EQ(cloud::JsonNestingDepth(std::string(5000, '[')), 5000u);
}

TEST(Store, PasswordsNeverReachTheDescription) {
    EXPECT_EQ(cloud::RedactUrlPassword("postgresql://u:hunter2@db:5432/x"), "postgresql://u:***@db:5432/x");
    EXPECT_EQ(cloud::RedactUrlPassword("postgresql://u@db/x"), "postgresql://u@db/x");
}

TEST(Avatar, IsA128SquareJpegStablePerAccount) {
    auto a = cloud::AvatarJpeg("kim", 128);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, cloud::AvatarJpeg("kim", 128));
    EXPECT_NE(a, cloud::AvatarJpeg("lee", 128));
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(a->data()), a->size(), &w, &h, &sub, &cs), 0);
    tjDestroy(tj);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    EXPECT_FALSE(cloud::AvatarJpeg("kim", 4));
}

TEST(Mail, IsAStandardMessageWithoutHeaderInjection) {
    cloud::MailMessage m{"from@example.com", "to@example.com\r\nBcc: evil@example.com", "Hi", "line 1\nline 2\n"};
    auto text = cloud::FormatMail(m, 0, "id@host");
    EXPECT_NE(text.find("Date: Thu, 01 Jan 1970 00:00:00 +0000\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nline 1\r\nline 2\r\n"), std::string::npos);
}

}  // namespace

// A replica is used only while what it holds is within the lag bound. One that
// failed or never caught up stays unused however short the machine's uptime:
// early after boot the steady clock's zero is itself within the bound.
TEST(ReadReplicas, AFailedReplicaIsNeverFreshEvenJustAfterBoot) {
    using cloud::ReadReplicas;
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const ReadReplicas::SteadyClock::time_point boot{}, justAfterBoot = boot + seconds(1),
                                                     later = boot + seconds(3600);
    const struct {
        const char* what;
        ReadReplicas::SteadyClock::time_point freshAsOf, now;
        bool fresh;
    } cases[] = {
        {"failed, 1 s after boot", ReadReplicas::kNever, justAfterBoot, false},
        {"failed, an hour after boot", ReadReplicas::kNever, later, false},
        {"caught up at boot, 1 s later", boot, justAfterBoot, true},
        {"exactly at the bound", later - seconds(5), later, true},
        {"1 ms past the bound", later - seconds(5) - milliseconds(1), later, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadReplicas::FreshEnough(c.freshAsOf, c.now, milliseconds(5000)), c.fresh) << c.what;
}
