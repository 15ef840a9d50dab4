// The service's match hub with the game's sides playing through it: quick
// match by rating, friend rooms, a match played to the referee's result,
// protocol faults that close one socket and change nothing else, and a
// dropped side that comes back within the reconnect time or forfeits.
// The referee runs the game's rules in this process, one queued call after
// another, as a referee process would.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "runner/OnlinePlay.h"
#include "runner/VersusReferee.h"
#include "cloud/Clock.h"
#include "cloud/versus/VersusHub.h"
#include "wire/VersusFields.h"
#include "wire/VersusParser.h"
#include "wire/VersusStream.h"

namespace {

namespace wv = wire::versus;
using cloud::versus::Player;
using cloud::versus::VersusHub;
using wv::Kind;
using wv::Message;

// Each call is stored as a closure and runs only in Pump, so the hub never gets a referee's answer
// from inside its own call. A test decides when the answers arrive by when it pumps.
class QueuedReferee final : public cloud::versus::Referee {
public:
    void SetSinks(Sink sink, Lost lost, Ended) override {
        sink_ = std::move(sink);
        // sink_ has to be set before a Pump that produces messages, because calling an empty
        // std::function throws.
        lost_ = std::move(lost);
    }
    void Open(uint64_t match, const cloud::versus::MatchSettings& s) override {
        // The settings are copied into the closure, since the caller's reference may be gone by
        // the time Pump runs it.
        calls_.push_back([this, match, s] {
            runner::RefereeOptions o;
            o.seed = s.seed;
            o.level = s.level;
            o.speed = s.speed;
            o.sixColours = s.sixColours;
            matches_[match] = std::make_unique<runner::VersusReferee>(o);
        });
    }
    void Feed(uint64_t match, int side, const Message& m) override {
        // The match is looked up when the closure runs, not when it is queued. A Feed queued right
        // after Open therefore finds its match, while one for a key that was never opened throws
        // from at().
        calls_.push_back([this, match, side, m] { Emit(match, matches_.at(match)->Feed(side, m)); });
    }
    void Forfeit(uint64_t match, int side, const std::string& reason) override {
        calls_.push_back([this, match, side, reason] { Emit(match, matches_.at(match)->Forfeit(side, reason)); });
    }
    // Only the key is noted and the match stays in matches_, so a test can still read its fields
    // after the hub has closed it.
    void Close(uint64_t match) override { calls_.push_back([this, match] { closed_.insert(match); }); }

    void Pump() {
        while (!calls_.empty()) {
            // The call leaves the queue before it runs. Anything it queues in turn goes to the
            // back and is run by this same Pump, which stops only at an empty queue.
            auto call = std::move(calls_.front());
            calls_.pop_front();
            call();
        }
    }
    runner::VersusReferee& match(uint64_t key) { return *matches_.at(key); }
    bool closed(uint64_t key) const { return closed_.count(key) > 0; }

private:
    void Emit(uint64_t match, const std::vector<runner::VersusReferee::Out>& out) {
        for (const auto& o : out) sink_(match, o.to, o.message);
    }
    Sink sink_;
    Lost lost_;
    std::deque<std::function<void()>> calls_;
    std::map<uint64_t, std::unique_ptr<runner::VersusReferee>> matches_;
    std::set<uint64_t> closed_;
};

// Closing sets a flag and leaves the inbox alone, so an error sent just before the close can still
// be read.
struct TestConnection final : cloud::versus::Connection {
    std::vector<std::string> inbox;
    bool closed = false;
    void Send(std::string text) override { inbox.push_back(std::move(text)); }
    void Close() override { closed = true; }
};

// The ratings are chosen for the queue: Ann and Bo are 20 apart, inside the first window of 100,
// while Cy is 400 above Ann and has to wait for a wider one.
const std::map<std::string, Player> kPlayers = {
    {"tok-ann", {"uid-ann", "Ann", 1500}},
    {"tok-bo", {"uid-bo", "Bo", 1520}},
    {"tok-cy", {"uid-cy", "Cy", 1900}},
};

class HubTest : public ::testing::Test {
public:
    // One end of the game: its connection, what it has read, its match.
    struct Client {
        std::shared_ptr<TestConnection> conn = std::make_shared<TestConnection>();
        uint64_t id = 0;
        wv::VersusStream in{wv::From::Service};
        // Number of the last message sent on this connection. It starts again from 0 with each new
        // connection, so the first message carries 1.
        int64_t sent = 0;
        int64_t lastFrame = 0;  // of the last stamped message sent
        // Index of the first message in the connection's inbox that Read has not handled yet.
        size_t read = 0;
        std::vector<Message> got;
        std::unique_ptr<runner::OnlinePlay> play;
        // The newest Start, whether it began the match or answered a resume. It gives the side,
        // the opponent's name and, in its text, the match to resume.
        std::optional<Message> start;
        std::map<int64_t, std::string> states;  // the own field by frame, this round
        int statesRound = 0;
        bool online = true;                    // its messages reach the hub
        std::vector<Message> outbox;           // made while not
        std::optional<runner::Autoplayer::Strength> strength;
    };

    cloud::ManualClock clock;
    // Declared before the hub, so it is destroyed after the hub that was built on it.
    std::unique_ptr<QueuedReferee> queued;
    std::unique_ptr<VersusHub> hub;

    void SetUp() override {
        // The old hub goes first, because replacing the referee would otherwise pull it out from
        // under that hub. Tests that loop over cases call SetUp again for a fresh pair; the clock
        // is not set back.
        hub.reset();
        queued = std::make_unique<QueuedReferee>();
        cloud::versus::MatchSettings s;
        s.seed = 11;
        s.level = 6;
        s.speed = 3;
        hub = std::make_unique<VersusHub>(clock, *queued, s);
    }
    QueuedReferee& referee() { return *queued; }

    void Connect(Client& c) {
        // Everything that belongs to a socket starts anew: inbox, stream check and numbering. The
        // game, its Start and the messages already read are kept, which is what lets a client come
        // back to its match.
        c.conn = std::make_shared<TestConnection>();
        c.id = hub->Connect(c.conn);
        c.in = wv::VersusStream(wv::From::Service);
        c.sent = 0;
        c.read = 0;
        c.online = true;
    }
    void SendText(Client& c, const std::string& text) {
        // Receive hands back a token when one has to be checked. The test stands in for the
        // account lookup and answers at once with SignedIn, passing no player for a token that is
        // not in kPlayers.
        if (auto token = hub->Receive(c.id, text)) {
            auto p = kPlayers.find(*token);
            hub->SignedIn(c.id, p == kPlayers.end() ? std::nullopt : std::optional<Player>(p->second), "unknown token");
        }
    }
    void Send(Client& c, Message m) {
        m.number = ++c.sent;
        // Only these three kinds are noted as carrying a frame stamp. Tests compare lastFrame with
        // the frame the hub gives on a resume.
        if (m.kind == Kind::Input || m.kind == Kind::Reached || m.kind == Kind::Applied) c.lastFrame = m.frame;
        SendText(c, wv::Text(m, wv::From::Game));
    }
    static Message Make(Kind kind, std::string text = "") {
        Message m;
        m.kind = kind;
        m.text = std::move(text);
        return m;
    }
    // Does not check that the sign-in worked, so a test can also use it with an unknown token and
    // look at the error afterwards.
    void SignIn(Client& c, const char* token) {
        Connect(c);
        Send(c, Make(Kind::Hello, token));
        Read(c);
    }
    // Takes what the service sent, each message checked as the game checks it.
    void Read(Client& c) {
        // An index is used and the size is read again each time round, because the Send calls
        // below can make the hub add to this same inbox.
        for (; c.read < c.conn->inbox.size(); ++c.read) {
            Message m;
            wv::Verdict v = wv::Parse(c.conn->inbox[c.read], wv::From::Service, m);
            if (v.ok()) v = c.in.Accept(m);
            // A failed ASSERT leaves Read only; the calling test carries on with the failure
            // recorded.
            ASSERT_TRUE(v.ok()) << v.reason << ": " << c.conn->inbox[c.read];
            c.got.push_back(m);
            if (m.kind == Kind::Start) {
                // The first Start builds the game from the match's settings. Any later one follows
                // a reconnect, so the same game is kept and told where the service stands.
                if (!c.play) {
                    runner::OnlinePlayOptions o;
                    o.seed = m.seed;
                    o.level = m.level;
                    o.speed = m.speed;
                    o.sixColours = m.six;
                    o.side = m.side;
                    o.strength = c.strength;
                    c.play = std::make_unique<runner::OnlinePlay>(o);
                } else {
                    // Resume returns what the service lacks. Send gives each message a new number
                    // on the new connection, while its round and frame stay as they were.
                    for (const Message& again : c.play->Resume(m)) Send(c, again);
                }
                c.start = m;
            } else if (c.play) {
                c.play->Receive(m);
            }
        }
    }
    // Searches from the newest message back and gives nothing if no message of that kind was read.
    // Messages still in the inbox do not count until Read has taken them.
    std::optional<Message> Last(const Client& c, Kind kind) const {
        for (auto it = c.got.rbegin(); it != c.got.rend(); ++it)
            if (it->kind == kind) return *it;
        return std::nullopt;
    }
    // One frame of every side in a match, the referee's work, and what comes back.
    void Tick(std::initializer_list<Client*> clients) {
        // Only the clients passed in play and read. Leaving one out is how a test makes a side
        // stop while its socket stays open.
        for (Client* c : clients) {
            if (!c->play) continue;
            for (Message& m : c->play->Step()) {
                if (c->online) {
                    Send(*c, m);
                } else {
                    c->outbox.push_back(m);
                }
            }
            runner::OnlineField& own = c->play->own();
            if (c->play->round() != c->statesRound) {
                // Frames are counted within a round, so states left from the round before would be
                // mistaken for this one's.
                c->states.clear();
                c->statesRound = c->play->round();
            }
            // The first dump for a frame is kept, and a field that has not moved on is not dumped
            // again.
            if (!c->states.count(own.frame())) c->states[own.frame()] = own.State().dump();
        }
        // At 60 frames a second a frame lasts 16.67 ms, so 60 ticks make 1020 ms, or about 61
        // frames of clock for 60 played. The sides drift slightly behind the clock and never ahead
        // of it.
        clock.Advance(17);  // a frame, and a little: the sides keep to the clock
        hub->Tick();
        // Pumped after the hub's tick, so a forfeit the tick decides on is carried out and can be
        // read within this same Tick.
        referee().Pump();
        for (Client* c : clients)
            if (c->online) Read(*c);
    }
    // The bound is 108000 ticks, half an hour of play at 60 frames a second, so a match that never
    // ends fails the test instead of hanging it. Both clients must have read their Start, as play
    // is used without a check.
    bool PlayOut(Client& a, Client& b, int64_t bound = 60 * 60 * 30) {
        for (int64_t i = 0; i < bound; ++i) {
            Tick({&a, &b});
            if (a.play->over() && b.play->over()) return true;
        }
        return false;
    }
    // Two players matched by quick match (side two a weaker player).
    void Matched(Client& a, Client& b) {
        // Set before the sign-in, because the strength is taken when Start builds the game.
        b.strength = runner::Autoplayer::StrengthNamed("medium", 11);
        SignIn(a, "tok-ann");
        SignIn(b, "tok-bo");
        Send(a, Make(Kind::Queue));
        // With ratings 20 apart the second Queue is enough to make the match; no time has to pass.
        Send(b, Make(Kind::Queue));
        Read(a);
        Read(b);
        ASSERT_TRUE(a.start && b.start);
    }
    void ExpectFieldsAsReplayed(Client& a, Client& b, uint64_t key) {
        for (Client* c : {&a, &b}) {
            const int side = c->start->side;
            const nlohmann::ordered_json replayed = referee().match(key).FieldState(side);
            // The game may have run on past the frame where the referee stopped, so the dump for
            // the referee's own frame is looked up. A frame that was never recorded gives an empty
            // string and fails. Only the last round can be compared, since states is cleared at
            // each new one.
            EXPECT_EQ(c->states[replayed["frame"].get<int64_t>()], replayed.dump()) << "side " << side;
        }
    }
};

TEST_F(HubTest, QuickMatchIsPlayedToTheRefereesResult) {
    Client a, b;
    Matched(a, b);
    EXPECT_EQ(Last(a, Kind::Welcome)->name, "Ann");
    EXPECT_EQ(a.start->seed, b.start->seed);
    EXPECT_EQ(a.start->text, b.start->text);
    EXPECT_NE(a.start->side, b.start->side);
    EXPECT_EQ(a.start->name, "Bo");  // the opponent's
    EXPECT_EQ(b.start->name, "Ann");
    EXPECT_EQ(hub->matches(), 1u);
    ASSERT_TRUE(PlayOut(a, b));
    const Message ra = *Last(a, Kind::Result), rb = *Last(b, Kind::Result);
    EXPECT_EQ(ra.side, rb.side);
    // A match played to its end has the reason "rounds"; one cut short has a reason that begins
    // with "forfeit:".
    EXPECT_EQ(ra.name, "rounds");
    EXPECT_GE(ra.side, 0);
    EXPECT_TRUE(Last(a, Kind::RoundOver).has_value());
    EXPECT_EQ(hub->matches(), 0u);
    // The hub's first match has the key 1, which is also the key used for the field comparison
    // below.
    EXPECT_TRUE(referee().closed(1));
    ExpectFieldsAsReplayed(a, b, 1);
    // Back in the lobby: the same connection may queue again.
    Send(a, Make(Kind::Queue));
    Read(a);
    EXPECT_FALSE(a.conn->closed);
    EXPECT_EQ(hub->waiting(), 1u);
}

TEST_F(HubTest, QuickMatchWidensTheRatingWindowWithTheWait) {
    Client a, c;
    SignIn(a, "tok-ann");
    SignIn(c, "tok-cy");  // 400 above
    Send(a, Make(Kind::Queue));
    Send(c, Make(Kind::Queue));
    Read(a);
    EXPECT_FALSE(a.start);
    // The three steps fit a window of 100 plus 25 for each second waited: 100 at the start, 100 +
    // 5 * 25 = 225 after 5 s, and 100 + 12 * 25 = 400 after 12 s.
    EXPECT_EQ(Last(a, Kind::Waiting)->window, 100);
    clock.Advance(5000);
    hub->Tick();
    Read(a);
    EXPECT_FALSE(a.start);
    EXPECT_EQ(Last(a, Kind::Waiting)->seconds, 5);
    EXPECT_EQ(Last(a, Kind::Waiting)->window, 225);
    clock.Advance(7000);  // 12 s: a window of 400
    hub->Tick();
    Read(a);
    Read(c);
    // The window of 400 equals the gap between 1500 and 1900, so a gap exactly as wide as the
    // window is enough for a match.
    ASSERT_TRUE(a.start && c.start);
    EXPECT_EQ(hub->waiting(), 0u);
}

TEST_F(HubTest, FriendRoomsGoByTheirCode) {
    Client a, b, wrong;
    SignIn(a, "tok-ann");
    // A Room message without a code opens a room and is answered with its code; one with a code
    // joins that room.
    Send(a, Make(Kind::Room));
    Read(a);
    const std::string code = Last(a, Kind::Room)->text;
    ASSERT_EQ(code.size(), wv::kRoomCodeChars);
    for (char ch : code) EXPECT_NE(std::string_view(wv::kRoomCodeAlphabet).find(ch), std::string_view::npos);

    SignIn(wrong, "tok-bo");
    // The wrong code is picked so that it can never equal the real one, whatever code the room
    // got.
    Send(wrong, Make(Kind::Room, code == "AAAAAA" ? "BBBBBB" : "AAAAAA"));
    Read(wrong);
    EXPECT_EQ(Last(wrong, Kind::Error)->text, "no-room");
    EXPECT_TRUE(wrong.conn->closed);
    EXPECT_FALSE(a.start);

    SignIn(b, "tok-bo");
    Send(b, Make(Kind::Room, code));
    Read(a);
    Read(b);
    ASSERT_TRUE(a.start && b.start);
    EXPECT_EQ(a.start->text, b.start->text);
    // The room is used up.
    Client late;
    SignIn(late, "tok-cy");
    Send(late, Make(Kind::Room, code));
    Read(late);
    EXPECT_EQ(Last(late, Kind::Error)->text, "no-room");
}

TEST_F(HubTest, SignInIsNeededFirst) {
    Client a;
    SignIn(a, "tok-nobody");
    EXPECT_EQ(Last(a, Kind::Error)->text, "sign-in");
    EXPECT_TRUE(a.conn->closed);
    Client b;
    Connect(b);
    // No hello was sent on this connection, so the queue request itself is the fault, unlike the
    // unknown token above.
    Send(b, Make(Kind::Queue));
    Read(b);
    EXPECT_EQ(Last(b, Kind::Error)->text, "unexpected");
}

TEST_F(HubTest, AFaultClosesThatSocketAndChangesNothingElse) {
    // The action that breaks the protocol, and the code the hub must give in its Error before it
    // closes the socket.
    struct Case {
        const char* what;
        std::function<void(HubTest&, Client&)> send;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"not JSON", [](HubTest& t, Client& c) { t.SendText(c, "{\"v\":1,"); }, "malformed"},
        {"too large", [](HubTest& t, Client& c) { t.SendText(c, std::string(wv::kMaxMessageBytes + 1, ' ')); }, "too-large"},
        {"a number again",
         [](HubTest& t, Client& c) {
             // Takes the counter back by one, so Send uses the number of the last message a second
             // time.
             --c.sent;
             t.Send(c, Make(Kind::Leave));
         },
         "replayed"},
        {"input going back",
         [](HubTest& t, Client& c) {
             // The number is the next valid one; only the stamp is wrong, since 30 ticks have
             // already taken this side past frame 1.
             Message m = Make(Kind::Input);
             m.round = 1;
             m.frame = 1;
             t.Send(c, m);
         },
         "out-of-order"},
        {"a second hello", [](HubTest& t, Client& c) { t.Send(c, Make(Kind::Hello, "tok-ann")); }, "unexpected"},
        {"queueing in a match", [](HubTest& t, Client& c) { t.Send(c, Make(Kind::Queue)); }, "unexpected"},
        {"an attack of its own", [](HubTest& t, Client& c) {
             // Written out by hand, with a correct next number, so the only thing wrong is that a
             // game sends a kind that belongs to the service.
             t.SendText(c, R"({"v":1,"t":"attack","n":)" + std::to_string(++c.sent) +
                               R"(,"round":1,"attack":1,"colours":[1],"frame":5})");
         }, "kind"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case needs a hub and a match of its own, because the one before ended with a closed
        // socket in a running match.
        SetUp();
        Client a, b;
        Matched(a, b);
        for (int i = 0; i < 30; ++i) Tick({&a, &b});
        const size_t bGot = b.got.size();
        // Read before the fault is sent, because Send also moves lastFrame for a faulty stamped
        // message: the input going back would leave 1 here.
        const int64_t held = a.lastFrame;
        k.send(*this, a);
        Read(a);
        ASSERT_TRUE(Last(a, Kind::Error));
        EXPECT_EQ(Last(a, Kind::Error)->text, k.code) << Last(a, Kind::Error)->name;
        EXPECT_TRUE(a.conn->closed);
        // The match goes on: the other side heard nothing of it, and the side may come back.
        Read(b);
        // No tick runs between the count and this check, so any extra message for the other side
        // could only come from the fault.
        EXPECT_EQ(b.got.size(), bGot);
        EXPECT_FALSE(b.conn->closed);
        EXPECT_EQ(hub->matches(), 1u);
        Connect(a);
        Send(a, Make(Kind::Hello, "tok-ann"));
        Send(a, Make(Kind::Resume, b.start->text));
        Read(a);
        // The service resumes the side at the last frame it took before the fault, so the faulty
        // message left no trace in the match.
        EXPECT_EQ(Last(a, Kind::Start)->frame, held);
        EXPECT_GT(held, 0);
    }
}

TEST_F(HubTest, ADroppedSideResumesWithinTheReconnectTime) {
    Client a, b;
    Matched(a, b);
    for (int i = 0; i < 400; ++i) Tick({&a, &b});
    // The socket goes; the side plays on, its messages held back.
    hub->Disconnected(a.id);
    a.online = false;
    for (int i = 0; i < 200; ++i) Tick({&a, &b});
    // With 10 s to reconnect, the 200 ticks away took 3.4 s and this adds 6 s. The side comes back
    // after 9.4 s, just inside the limit.
    clock.Advance((wv::kReconnectSeconds - 4) * 1000);
    hub->Tick();
    referee().Pump();
    Connect(a);
    a.outbox.clear();  // made while away: the resume sends again what the service lacks
    Send(a, Make(Kind::Hello, "tok-ann"));
    Send(a, Make(Kind::Resume, b.start->text));
    Read(a);
    const Message resumed = *Last(a, Kind::Start);
    EXPECT_EQ(resumed.round, 1);
    // The service knows only the frame of the last stamped message it got, so the resume point may
    // lie up to 10 frames before the drop at 400.
    EXPECT_GE(resumed.frame, 390);
    EXPECT_LE(resumed.frame, 400);
    ASSERT_TRUE(PlayOut(a, b));
    EXPECT_EQ(Last(a, Kind::Result)->name, "rounds");
    EXPECT_EQ(Last(b, Kind::Result)->name, "rounds");
    ExpectFieldsAsReplayed(a, b, 1);
}

TEST_F(HubTest, ASidePlayingAheadOfTheClockForfeits) {
    Client a, b;
    Matched(a, b);
    for (int i = 0; i < 60; ++i) Tick({&a, &b});
    Message far = Make(Kind::Reached);
    far.round = 1;
    // The clock stands at 1020 ms, about 61 frames, so this frame is some 29 beyond what the slack
    // allows.
    far.frame = 60 + wv::kAheadFrames + 30;  // a second's frames in 60 ticks, and the slack, and more
    Send(a, far);
    // There is no hub tick here: the forfeit is decided as the message arrives, and pumping the
    // referee is enough to bring out the result.
    referee().Pump();
    Read(b);
    ASSERT_TRUE(Last(b, Kind::Result));
    EXPECT_EQ(Last(b, Kind::Result)->side, b.start->side);
    // rfind with position 0 tests for a prefix, as the reason goes on after these words.
    EXPECT_EQ(Last(b, Kind::Result)->name.rfind("forfeit: played ahead of the clock", 0), 0u) << Last(b, Kind::Result)->name;
}

TEST_F(HubTest, ASideThatStandsStillForfeits) {
    Client a, b;
    Matched(a, b);
    for (int i = 0; i < 60; ++i) Tick({&a, &b});
    // Side one says it is there but plays no further.
    Message still = Make(Kind::Reached);
    still.round = 1;
    still.frame = a.lastFrame;
    // For a limit of 20 s this is at most 24000 / 17 = 1411 ticks, close to 24 s. The loop stops
    // as soon as the result is there.
    for (int i = 0; i < (wv::kBehindSeconds + 4) * 1000 / 17 && !Last(b, Kind::Result); ++i) {
        // Repeating the same frame about once a second is accepted, and it keeps the 15 s silence
        // rule from ending the match first.
        if (i % 60 == 0) Send(a, still);
        Tick({&b});
    }
    ASSERT_TRUE(Last(b, Kind::Result));
    EXPECT_EQ(Last(b, Kind::Result)->side, b.start->side);
    EXPECT_EQ(Last(b, Kind::Result)->name, "forfeit: more than 20 s behind the clock");
}

TEST_F(HubTest, ASideThatFallsSilentForfeits) {
    Client a, b;
    Matched(a, b);
    for (int i = 0; i < 60; ++i) Tick({&a, &b});
    // Side one stays connected but stops playing; side two plays on.
    for (int i = 0; i < (wv::kSilentSeconds * 1000 - 500) / 17; ++i) Tick({&b});
    // The loop ran (15000 - 500) / 17 = 852 ticks, or 14.5 s, which is still within the 15 s
    // allowed. The next 100 ticks add 1.7 s and pass it.
    EXPECT_FALSE(Last(b, Kind::Result));
    for (int i = 0; i < 100; ++i) Tick({&b});
    ASSERT_TRUE(Last(b, Kind::Result));
    EXPECT_EQ(Last(b, Kind::Result)->side, b.start->side);
    EXPECT_EQ(Last(b, Kind::Result)->name, "forfeit: sent nothing for 15 s");
}

TEST_F(HubTest, GoneTooLongOrLeavingForfeits) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave" : "gone");
        SetUp();
        Client a, b;
        Matched(a, b);
        for (int i = 0; i < 60; ++i) Tick({&a, &b});
        if (leave) {
            Send(a, Make(Kind::Leave));
        } else {
            hub->Disconnected(a.id);
            a.online = false;
            // Stops 100 ms short of the limit, where the side must still be in the match. The 200
            // ms added below go 100 ms past it.
            clock.Advance(wv::kReconnectSeconds * 1000 - 100);
            hub->Tick();
            referee().Pump();
            Read(b);
            EXPECT_FALSE(Last(b, Kind::Result));  // not yet
            clock.Advance(200);
        }
        hub->Tick();
        referee().Pump();
        Read(b);
        ASSERT_TRUE(Last(b, Kind::Result));
        EXPECT_EQ(Last(b, Kind::Result)->side, b.start->side);
        EXPECT_EQ(Last(b, Kind::Result)->name, leave ? "forfeit: left the match" : "forfeit: gone for more than 10 s");
        if (!leave) {
            Connect(a);
            Send(a, Make(Kind::Hello, "tok-ann"));
            Send(a, Make(Kind::Resume, b.start->text));
            Read(a);
            // The forfeit ended the match, so there is nothing left to come back to, even with the
            // right player and match.
            EXPECT_EQ(Last(a, Kind::Error)->text, "no-match");
        } else {
            Read(a);
            // A side that leaves keeps its socket and reads the same result as its opponent.
            EXPECT_EQ(Last(a, Kind::Result)->side, b.start->side);
        }
    }
}

}  // namespace

// The match can end while a side is still playing it: what that side sent
// before it heard the result is on its way, and is let go rather than taken
// for a fault. Something out of place after that still is one.
TEST_F(HubTest, WhatASideSentBeforeItHeardTheMatchEndIsLetGo) {
    Client a, b;
    Matched(a, b);
    for (int i = 0; i < 60; ++i) Tick({&a, &b});
    Send(a, Make(Kind::Leave));
    // The result now lies in side two's inbox, but that client has not read it, so its next
    // message is sent as if the match were still on.
    referee().Pump();
    // Side two's next frame, sent before the result reached it.
    Message late = Make(Kind::Reached);
    late.round = 1;
    late.frame = b.lastFrame + 1;
    Send(b, late);
    Read(b);
    EXPECT_FALSE(b.conn->closed);
    ASSERT_TRUE(Last(b, Kind::Result));
    EXPECT_EQ(Last(b, Kind::Result)->name, "forfeit: left the match");
    // Back in the lobby it may queue again; a stamped message there is a fault once more.
    Send(b, Make(Kind::Queue));
    Read(b);
    EXPECT_FALSE(b.conn->closed);
    Message stray = Make(Kind::Reached);
    stray.round = 1;
    // Later than the frame before it, so the message is not out of order; it is a fault only
    // because there is no match.
    stray.frame = late.frame + 1;
    Send(b, stray);
    EXPECT_TRUE(b.conn->closed);
}
