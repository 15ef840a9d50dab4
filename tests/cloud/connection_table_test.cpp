// Which connection makes room at a cap, and who is cut when answers pile up
// for clients that do not read: the table alone, without sockets.
#include <gtest/gtest.h>

#include <map>

#include "cloud/http/ConnectionTable.h"

namespace {

using cloud::ConnectionTable;

// A table whose connections record being closed, and report what the kernel holds.
struct Fixture {
    explicit Fixture(cloud::ConnectionLimits limits) : table(limits, [this] { return now; }) {}

    ConnectionTable::Id Open(const std::string& name, const std::string& address, bool exempt = false) {
        ConnectionTable::Hooks hooks;
        hooks.close = [this, name](bool abort) { closed.push_back(abort ? name + "!" : name); };
        hooks.unsent = [this, name] { return unsent[name]; };
        auto id = table.Admit(address, exempt, hooks);
        if (id) ids[name] = id;
        return id;
    }

    int64_t now = 0;
    ConnectionTable table;
    std::map<std::string, ConnectionTable::Id> ids;
    std::map<std::string, size_t> unsent;
    std::vector<std::string> closed;
};

TEST(ConnectionTable, PrefixesAreSlash24AndSlash64) {
    struct Case {
        const char* address;
        const char* prefix;
    };
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.0/24"},
        {"192.0.2.200", "192.0.2.0/24"},
        {"::ffff:192.0.2.7", "192.0.2.0/24"},  // a mapped IPv4 address is its IPv4 network
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"::1", "0:0:0:0::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConnectionTable::PrefixOf(c.address), c.prefix) << c.address;
}

// Idle order decides, not opening order; a connection that turned busy is
// never the one to go; a connection closed for room cannot come back busy.
TEST(ConnectionTable, TheLongestIdleOfTheFullGroupMakesRoom) {
    Fixture f({.total = 5, .perAddress = 2, .perPrefix = 3, .queuedBytes = 0});
    f.Open("a1", "10.0.0.1");
    f.Open("a2", "10.0.0.1");
    f.table.Idle(f.ids["a2"]);
    f.table.Idle(f.ids["a1"]);
    ASSERT_TRUE(f.Open("a3", "10.0.0.1"));
    EXPECT_EQ(f.closed, std::vector<std::string>{"a2"});  // a2 idled first
    EXPECT_FALSE(f.table.Busy(f.ids["a2"]));
    EXPECT_TRUE(f.table.Busy(f.ids["a1"]));  // a request arrives: a1 is busy now
    // The address is full and busy: refused, and nothing else is touched.
    EXPECT_EQ(f.Open("a4", "10.0.0.1"), 0u);
    EXPECT_EQ(f.closed.size(), 1u);

    f.Open("b1", "10.0.0.2");  // third in 10.0.0.0/24
    f.table.Idle(f.ids["b1"]);
    f.table.Idle(f.ids["a3"]);
    ASSERT_TRUE(f.Open("b2", "10.0.0.2"));  // the /24 is full: its longest idle goes
    EXPECT_EQ(f.closed.back(), "b1");
    f.Open("c1", "10.9.0.1");
    f.table.Idle(f.ids["c1"]);
    f.Open("c2", "10.9.0.1");  // fifth in all
    EXPECT_EQ(f.table.Open(), 5u);
    ASSERT_TRUE(f.Open("c3", "10.9.0.2"));  // all are full: the longest idle anywhere
    EXPECT_EQ(f.closed.back(), "a3");
    EXPECT_EQ(f.table.Open(), 5u);
}

TEST(ConnectionTable, TrustedProxiesAreHeldOnlyToTheCapInAll) {
    Fixture f({.total = 4, .perAddress = 1, .perPrefix = 1, .queuedBytes = 0});
    for (const char* name : {"p1", "p2", "p3", "p4"}) ASSERT_TRUE(f.Open(name, "10.0.0.9", true)) << name;
    EXPECT_TRUE(f.closed.empty());
    EXPECT_EQ(f.Open("x", "10.1.0.1"), 0u);  // all full, none idle
    f.table.Idle(f.ids["p3"]);
    EXPECT_TRUE(f.Open("y", "10.1.0.1"));
    EXPECT_EQ(f.closed, std::vector<std::string>{"p3"});
    // A place given back is free again; the count never goes below zero.
    f.table.Leave(f.ids["p1"]);
    f.table.Leave(f.ids["p1"]);
    EXPECT_EQ(f.table.Open(), 3u);
}

// A client that comes straight back each time it is closed for room would
// have its returns close its own connections, one after the other, as fast
// as it can connect. Each address makes room only so often; a fresh address
// in the same crowded network and another network are never held to that.
TEST(ConnectionTable, AnAddressMakesRoomOnlySoOften) {
    Fixture f({.total = 100, .perAddress = 100, .perPrefix = 4, .queuedBytes = 0, .evictionBurst = 2,
               .evictionsPerSecond = 4});
    int opened = 0;
    auto openIdle = [&](const std::string& address) {
        const std::string name = address + "#" + std::to_string(opened++);
        auto id = f.Open(name, address);
        if (id) f.table.Idle(id);
        return id != 0;
    };
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(openIdle("10.0.0.1"));  // the /24 is full, all idle

    struct Step {
        int64_t atMs;
        const char* address;
        bool admitted;
    };
    const Step steps[] = {
        {0, "10.0.0.1", true},     // the burst of two
        {0, "10.0.0.1", true},
        {0, "10.0.0.1", false},    // spent: refused, though idle ones are there
        {100, "10.0.0.1", false},  // 0.4 of one back
        {250, "10.0.0.1", true},   // one back after 250 ms at 4 a second
        {250, "10.0.0.1", false},
        {250, "10.0.0.2", true},   // a fresh address of the same /24 gets in
        {250, "10.0.0.2", true},
        {250, "10.0.0.2", false},  // ... and is then held to its own allowance
        {250, "10.5.0.1", true},   // another network is not full: no room needed
        {10'000, "10.0.0.1", true},  // refilled, never past the burst
        {10'000, "10.0.0.1", true},
        {10'000, "10.0.0.1", false},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(std::to_string(st.atMs) + " ms, " + st.address);
        f.now = st.atMs;
        const size_t closedBefore = f.closed.size(), openBefore = f.table.Open();
        EXPECT_EQ(openIdle(st.address), st.admitted);
        // A refusal closes nothing; an admission in the full /24 closes exactly one.
        const bool roomMade = st.admitted && std::string(st.address).rfind("10.0.0.", 0) == 0;
        EXPECT_EQ(f.closed.size(), closedBefore + (roomMade ? 1 : 0));
        EXPECT_EQ(f.table.Open(), openBefore + (st.admitted && !roomMade ? 1 : 0));
    }
}

// The allowance belongs to the address, not to its connections: closing the
// address's last connection for its own newcomer does not hand it a fresh one.
TEST(ConnectionTable, AnAllowanceOutlivesTheConnectionThatSpentIt) {
    Fixture f({.total = 100, .perAddress = 1, .perPrefix = 0, .queuedBytes = 0, .evictionBurst = 2,
               .evictionsPerSecond = 1});
    for (const char* name : {"a", "b", "c", "d"}) {
        if (f.Open(name, "10.0.0.1")) f.table.Idle(f.ids[name]);
    }
    EXPECT_EQ(f.closed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.ids.count("d"), 0u);
    EXPECT_EQ(f.table.Open(), 1u);
    // Trusted proxies carry many clients: they are never held to it.
    Fixture p({.total = 2, .perAddress = 1, .perPrefix = 1, .queuedBytes = 0, .evictionBurst = 1});
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"}) {
        ASSERT_TRUE(p.Open(name, "10.0.0.9", true)) << name;
        p.table.Idle(p.ids[name]);
    }
    EXPECT_EQ(p.closed, (std::vector<std::string>{"p1", "p2", "p3"}));
    // Without the limit every newcomer makes room.
    Fixture g({.total = 100, .perAddress = 1, .perPrefix = 0, .queuedBytes = 0, .evictionBurst = 0});
    for (int i = 0; i < 50; ++i) {
        auto id = g.Open("n" + std::to_string(i), "10.0.0.1");
        ASSERT_TRUE(id) << i;
        g.table.Idle(id);
    }
    EXPECT_EQ(g.closed.size(), 49u);
}

// Past the cap, slow readers (answers waiting past the slow mark) are cut,
// oldest first and never the one being queued, after asking the kernel what
// it still holds; young answers are never cut, new requests wait for them.
TEST(ConnectionTable, QueuedBytesPastTheCapCutSlowReadersOldestFirst) {
    Fixture f({.total = 10, .perAddress = 10, .perPrefix = 10, .queuedBytes = 1000, .slowAfterMs = 100});
    for (const char* name : {"a", "b", "c", "d", "e"}) f.Open(name, "10.0.0.1");
    f.table.Queue(f.ids["a"], 300);
    f.unsent["a"] = 250;
    f.table.Written(f.ids["a"], 250);  // the kernel still holds 250 bytes of it
    f.now = 10;
    f.table.Queue(f.ids["b"], 400);
    f.now = 20;
    f.table.Queue(f.ids["c"], 300);
    EXPECT_EQ(f.table.Queued(), 950u);
    EXPECT_FALSE(f.table.Crowded());

    // Over the cap, but every answer is young: nobody is cut, new requests wait.
    f.now = 50;
    f.table.Queue(f.ids["d"], 200);
    EXPECT_TRUE(f.closed.empty());
    EXPECT_TRUE(f.table.Crowded());
    // a's client has read its bytes meanwhile: under the cap again.
    f.unsent["a"] = 0;
    EXPECT_FALSE(f.table.Crowded());
    EXPECT_EQ(f.table.Queued(), 900u);

    // Later b and c count as slow: b (oldest) goes, then c, until under the
    // cap; d is slow too but not needed, and e, the one queued, stays.
    f.now = 160;
    f.table.Queue(f.ids["e"], 600);
    EXPECT_EQ(f.closed, (std::vector<std::string>{"b!", "c!"}));  // cut: what the kernel holds is dropped
    EXPECT_EQ(f.table.Queued(), 800u);
    f.table.Written(f.ids["d"], 0);
    f.table.Written(f.ids["e"], 0);
    EXPECT_EQ(f.table.Queued(), 0u);
    // One answer bigger than the whole cap still goes out, alone; new requests wait for it.
    f.table.Queue(f.ids["e"], 5000);
    EXPECT_EQ(f.closed.size(), 2u);
    EXPECT_TRUE(f.table.Crowded());
    f.table.Written(f.ids["e"], 0);
    EXPECT_EQ(f.table.Queued(), 0u);
    EXPECT_FALSE(f.table.Crowded());
}

}  // namespace
