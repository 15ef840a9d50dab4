// Online matches between the game's side and the service's referee, over a
// simulated network of fixed delays (counted in frames): each side plays at
// full speed, the service replays both streams, and attacks go where the
// service says. Honest sides finish with the fields the service replayed;
// a side that forges a landing or holds an attack back loses by forfeit.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "runner/OnlinePlay.h"
#include "runner/VersusReferee.h"
#include "wire/VersusFields.h"

namespace {

using runner::OnlinePlay;
using runner::VersusReferee;
using wire::versus::Kind;
using wire::versus::Message;

struct Packet {
    int64_t at;
    Message m;
};

// Two sides and the referee. Each tick both sides play a frame; what they send
// reaches the service `up` frames later and what the service sends reaches
// them `down` frames later. The service forwards each side's stamped messages
// to the other, as its socket layer does.
class Net {
public:
    int up = 3, down = 4;
    int attackDelay[2] = {0, 0};  // extra frames before an attack reaches that side
    // A side's outgoing messages, to tamper with (a forged client).
    std::function<void(int side, std::vector<Message>& out)> tamper;

    Net(int level, int speed, uint64_t seed) : ref_(Referee(level, speed, seed)) {
        for (int s = 0; s < 2; ++s) {
            runner::OnlinePlayOptions o;
            o.seed = seed;
            o.level = level;
            o.speed = speed;
            o.side = s;
            // Side two a weaker player, so that the match has a winner.
            if (s == 1) o.strength = runner::Autoplayer::StrengthNamed("medium", seed);
            play_[s] = std::make_unique<OnlinePlay>(o);
        }
    }

    // Ticks until the match is over on both sides and at the service; false past `bound` ticks.
    bool Run(int64_t bound = 60 * 60 * 30) {
        for (; tick_ < bound; ++tick_) {
            for (int s = 0; s < 2; ++s) {
                std::vector<Message> out = play_[s]->Step();
                if (tamper) tamper(s, out);
                for (Message& m : out) {
                    landings_ += m.kind == Kind::Applied;
                    toService_[s].push_back({tick_ + up, m});
                }
                Record(s);
            }
            for (int s = 0; s < 2; ++s) {
                while (!toService_[s].empty() && toService_[s].front().at <= tick_) {
                    const Message m = toService_[s].front().m;
                    toService_[s].pop_front();
                    toSide_[1 - s].push_back({tick_ + down, m});
                    for (VersusReferee::Out& o : ref_.Feed(s, m)) Send(o);
                }
            }
            for (int s = 0; s < 2; ++s) {
                while (!toSide_[s].empty() && toSide_[s].front().at <= tick_) {
                    play_[s]->Receive(toSide_[s].front().m);
                    toSide_[s].pop_front();
                }
                // Attacks held back come in their own order.
                for (auto it = attacks_[s].begin(); it != attacks_[s].end();) {
                    if (it->at > tick_) {
                        ++it;
                        continue;
                    }
                    play_[s]->Receive(it->m);
                    it = attacks_[s].erase(it);
                }
            }
            if (ref_.over() && play_[0]->over() && play_[1]->over()) return true;
        }
        return false;
    }

    VersusReferee& referee() { return ref_; }
    OnlinePlay& play(int s) { return *play_[s]; }
    int attacksSent() const { return attacksSent_; }
    int landings() const { return landings_; }
    int firstAttackTo() const { return firstAttackTo_; }
    // The side's own field as it stood at `frame` of the last round it played.
    const std::string& StateAt(int s, int64_t frame) { return states_[s][frame]; }

private:
    static VersusReferee Referee(int level, int speed, uint64_t seed) {
        runner::RefereeOptions o;
        o.seed = seed;
        o.level = level;
        o.speed = speed;
        return VersusReferee(o);
    }
    void Send(const VersusReferee::Out& o) {
        for (int s = 0; s < 2; ++s) {
            if (o.to != -1 && o.to != s) continue;
            if (o.message.kind == Kind::Attack) {
                ++attacksSent_;
                if (firstAttackTo_ < 0) firstAttackTo_ = s;
                attacks_[s].push_back({tick_ + down + attackDelay[s], o.message});
            } else {
                toSide_[s].push_back({tick_ + down, o.message});
            }
        }
    }
    void Record(int s) {
        OnlinePlay& p = *play_[s];
        if (p.round() != round_[s]) {
            states_[s].clear();
            round_[s] = p.round();
        }
        const int64_t f = p.own().frame();
        if (!states_[s].count(f)) states_[s][f] = p.own().State().dump();
    }

    VersusReferee ref_;
    std::unique_ptr<OnlinePlay> play_[2];
    std::deque<Packet> toService_[2], toSide_[2];
    std::vector<Packet> attacks_[2];
    std::map<int64_t, std::string> states_[2];
    int round_[2] = {0, 0};
    int64_t tick_ = 0;
    int attacksSent_ = 0, landings_ = 0, firstAttackTo_ = -1;
};

constexpr int kLevel = 6, kSpeed = 3;
constexpr uint64_t kSeed = 11;

TEST(OnlineVersus, HonestSidesEndWithTheFieldsTheServiceReplayed) {
    Net net(kLevel, kSpeed, kSeed);
    // Most of a second there and back: an attack still lands well within the bound.
    net.up = 20;
    net.down = 30;
    const bool done = net.Run();
    VersusReferee& ref = net.referee();
    ASSERT_TRUE(done) << "referee over " << ref.over() << " round " << ref.round() << " reason " << ref.reason()
                      << " covered " << ref.covered(0) << "," << ref.covered(1) << " plays " << net.play(0).over()
                      << net.play(1).over() << " rounds " << net.play(0).round() << net.play(1).round() << " frames "
                      << net.play(0).own().frame() << "," << net.play(1).own().frame() << " ended "
                      << net.play(0).own().ended() << net.play(1).own().ended();
    EXPECT_EQ(ref.reason(), "rounds");
    EXPECT_GE(ref.score().rounds(), 2);
    EXPECT_GT(net.attacksSent(), 0) << "pick a seed whose match has chains";
    EXPECT_GT(net.landings(), 0);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(net.play(s).winner(), ref.winner());
        EXPECT_EQ(net.play(s).reason(), "rounds");
        const nlohmann::ordered_json replayed = ref.FieldState(s);
        EXPECT_EQ(net.StateAt(s, replayed["frame"].get<int64_t>()), replayed.dump());
    }
}

struct ForfeitCase {
    const char* what;
    std::function<void(Net&, int& culprit)> setUp;
    const char* reason;  // a phrase of the forfeit's reason
};

// Rewrites every message of kind `kind` a side sends, and notes the side.
std::function<void(int, std::vector<Message>&)> Rewrite(Kind kind, int& culprit,
                                                         std::function<void(std::vector<Message>&, size_t)> edit) {
    return [kind, &culprit, edit](int side, std::vector<Message>& out) {
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i].kind != kind) continue;
            if (culprit < 0) culprit = side;
            if (culprit == side) {
                edit(out, i);
                return;
            }
        }
    };
}

TEST(OnlineVersus, ForgedOrHeldBackAttacksForfeit) {
    const std::vector<ForfeitCase> cases = {
        {"a landing of an attack never sent",
         [](Net& net, int& culprit) {
             net.tamper = Rewrite(Kind::Input, culprit, [](std::vector<Message>& out, size_t i) {
                 Message m = out[i];
                 m.kind = Kind::Applied;
                 m.attack = 1;
                 out.insert(out.begin() + static_cast<long>(i) + 1, m);
             });
         },
         "was never sent"},
        {"the same attack landed twice",
         [](Net& net, int& culprit) {
             net.tamper = Rewrite(Kind::Applied, culprit,
                                  [](std::vector<Message>& out, size_t i) { out.insert(out.begin() + static_cast<long>(i), out[i]); });
         },
         "landed twice"},
        {"a landing numbered past the attacks sent",
         [](Net& net, int& culprit) {
             net.tamper = Rewrite(Kind::Applied, culprit, [](std::vector<Message>& out, size_t i) { out[i].attack += 1; });
         },
         "was never sent"},
        {"a landing a frame after the spawn it happened at",
         [](Net& net, int& culprit) {
             net.tamper = Rewrite(Kind::Applied, culprit, [](std::vector<Message>& out, size_t i) { out[i].frame += 1; });
         },
         "not ready for a pill"},
        {"an attack held back past the bound",
         [](Net& net, int& culprit) {
             net.attackDelay[0] = net.attackDelay[1] = 400;
             culprit = -2;  // the side the first attack goes to
         },
         "not landed by the spawn"},
    };
    for (const ForfeitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Net net(kLevel, kSpeed, kSeed);
        int culprit = -1;
        c.setUp(net, culprit);
        ASSERT_TRUE(net.Run());
        if (culprit == -2) culprit = net.firstAttackTo();
        ASSERT_GE(culprit, 0);
        VersusReferee& ref = net.referee();
        EXPECT_EQ(ref.winner(), 1 - culprit);
        EXPECT_NE(ref.reason().find(c.reason), std::string::npos) << ref.reason();
        EXPECT_EQ(ref.reason().rfind("forfeit: ", 0), 0u);
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(net.play(s).winner(), 1 - culprit);
            EXPECT_EQ(net.play(s).reason(), ref.reason());
        }
    }
}

}  // namespace
