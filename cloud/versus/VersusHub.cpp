/*
 * Pairs players, relays their messages to each other and to the referee, and ends matches as the
 * referee decides. After Connect, Receive hands the sign-in text to the caller, who answers with
 * SignedIn; then the queue, a room or a resume leads to a match. Input goes through Stamped to
 * referee and opponent; the verdict returns by FromReferee and leaves by EndMatch, through the
 * recorder thread when one is set. One mutex guards the shared state: entry points and referee
 * callbacks take it, the helpers they call expect it held. Tick must be called regularly for the
 * time limits to work.
 */
#include "cloud/versus/VersusHub.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "wire/VersusFields.h"
#include "wire/VersusParser.h"

namespace cloud::versus {
namespace {

namespace wv = wire::versus;
using wv::Kind;
using wv::Message;

Message Make(Kind kind) {
    Message m;
    m.kind = kind;
    return m;
}

// How far from its rating a waiting player is matched: wider the longer it waits.
int WindowAfter(int64_t waitedMs) {
    // Starts at 100 points and grows by 25 for each full second: 350 after 10 s, and the cap of
    // 1000 from 36 s on.
    return static_cast<int>(std::min<int64_t>(100 + 25 * (waitedMs / 1000), 1000));
}

}  // namespace

// One socket and where it stands. It goes from Greeting by SigningIn to Lobby, from there to
// Queued, InRoom or Playing, and back to Lobby when the match ends. Its player is set from Lobby
// on, which the code for queues, rooms and matches relies on.
struct VersusHub::Conn {
    enum class State { Greeting, SigningIn, Lobby, Queued, InRoom, Playing };
    std::shared_ptr<Connection> out;
    wv::VersusStream in{wv::From::Game};
    int64_t sent = 0;  // numbers of this end's messages
    State state = State::Greeting;
    std::optional<Player> player;
    int64_t queuedAtMs = 0;
    int waitShown = -1;  // the last whole second of waiting told
    std::string room;
    uint64_t match = 0;
    int side = 0;
    // The match ended while the game was still playing it: what it sent before
    // it heard so is on its way and is let go, until it asks for something new.
    bool matchJustEnded = false;
};

// What the service holds of a side in the round under way: how far its
// stream has come, and what a resumed side is sent again.
struct VersusHub::Held {
    // Frame of the side's latest stamped message in this round, from which a resumed stream goes
    // on.
    int64_t covered = 0;
    int landed = 0;
    // The side's own messages of the round, to send a resumed opponent again:
    // twelve bytes each rather than a whole message, as a round holds thousands.
    struct Stamp {
        int32_t frame;
        int32_t value;  // keys, or the attack's number
        Kind kind;
    };
    std::vector<Stamp> stamped;
    std::vector<Message> attacks;  // announced on it
};

struct VersusHub::Match {
    std::string id;
    MatchSettings settings;
    // Ids rather than pointers: a connection may go while the match lives on, so its entry is
    // looked up again for each use.
    std::array<uint64_t, 2> conns{0, 0};  // 0: dropped
    std::array<Player, 2> players;
    std::array<int64_t, 2> droppedAtMs{-1, -1};
    std::array<int64_t, 2> heardAtMs{0, 0};  // the side's last stamped message (or its start)
    int64_t roundStartedMs = 0;
    std::array<bool, 2> ended{false, false};  // the side's field ended the round (the referee says)
    // Set when the hub asks for a forfeit over time or pace, so that it asks once and the side can
    // no longer feed or resume. The match itself lives on until the referee's result.
    std::array<bool, 2> forfeited{false, false};
    std::array<Held, 2> held;
    int round = 1;
};

VersusHub::VersusHub(const Clock& clock, Referee& referee, MatchSettings settings)
    : clock_(clock), referee_(referee), settings_(settings), random_(std::random_device{}()) {
    referee_.SetSinks([this](uint64_t match, int to, const Message& m) { FromReferee(match, to, m); },
                      [this](uint64_t match) { RefereeLost(match); },
                      [this](uint64_t match, const nlohmann::json& fields) { RefereeEnded(match, fields); });
}

VersusHub::~VersusHub() {
    // Called without mutex_ held: a sink that is running may be waiting for that mutex, while
    // SetSinks waits for the sink.
    referee_.SetSinks(nullptr, nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    endingsWake_.notify_all();
    // The thread returns only when endings_ is empty, so matches already ended still reach the
    // recorder before the hub goes.
    if (recordThread_.joinable()) recordThread_.join();
}

// A finished match on its way to the store, and who to tell.
struct VersusHub::Ending {
    std::string id, reason;
    std::array<std::string, 2> uids;
    std::array<uint64_t, 2> conns{0, 0};
    std::array<double, 2> ratings{0, 0};  // before the match: what is told when it cannot be counted
    int winner = -1;
};

void VersusHub::SetRecorder(Recorder recorder) {
    std::lock_guard lock(mutex_);
    recorder_ = std::move(recorder);
    if (!recordThread_.joinable()) recordThread_ = std::thread([this] { RecordLoop(); });
}

void VersusHub::RecordLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        endingsWake_.wait(lock, [this] { return stopping_ || !endings_.empty(); });
        if (endings_.empty()) return;  // stopping, and nothing left to count
        std::unique_ptr<Ending> e = std::move(endings_.front());
        endings_.pop_front();
        // A copy, since SetRecorder may replace recorder_ while the recorder runs without the
        // lock.
        Recorder record = recorder_;
        lock.unlock();
        // If the recorder throws, both sides are told the ratings they came with.
        std::array<double, 2> ratings = e->ratings;
        try {
            ratings = record(e->id, e->uids, e->winner, e->reason);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "pillfall-cloud: match %s not counted: %s\n", e->id.c_str(), ex.what());
        }
        lock.lock();
        SendResults(*e, ratings);
    }
}

void VersusHub::SendResults(const Ending& e, const std::array<double, 2>& ratings) {
    for (size_t s = 0; s < 2; ++s) {
        auto c = conns_.find(e.conns[s]);
        // Looked up only now: a player may have left while the match was being counted.
        if (c == conns_.end()) continue;
        Message r = Make(Kind::Result);
        r.side = e.winner;
        r.name = e.reason.substr(0, wv::kMaxReasonBytes);
        r.rating = std::clamp(ratings[s], 0.0, wv::kMaxRating);
        SendLocked(*c->second, r);
    }
}

void VersusHub::RefereeEnded(uint64_t key, const nlohmann::json& fields) {
    std::lock_guard lock(mutex_);
    auto it = matches_.find(key);
    if (it == matches_.end()) return;
    // The id is read while the match is still in matches_: the fields come just before the result,
    // which erases it. Only the last 16 matches are kept for FinalFields.
    finished_.emplace_back(it->second->id, fields);
    while (finished_.size() > 16) finished_.pop_front();
}

std::optional<nlohmann::json> VersusHub::FinalFields(const std::string& matchId) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, fields] : finished_)
        if (id == matchId) return fields;
    return std::nullopt;
}

uint64_t VersusHub::Connect(std::shared_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    const uint64_t id = nextConn_++;
    auto c = std::make_unique<Conn>();
    c->out = std::move(connection);
    conns_[id] = std::move(c);
    return id;
}

void VersusHub::SendLocked(Conn& c, Message m) {
    // Numbers start at 1 on each connection, so a resumed match counts anew on its new socket.
    m.number = ++c.sent;
    c.out->Send(wv::Text(m, wv::From::Service));
}

// Sends the error and closes the socket but leaves the entry in conns_; the callers remove it
// afterwards, as c must live until the send is done.
void VersusHub::Refuse(Conn& c, const char* code, const std::string& reason) {
    Message m = Make(Kind::Error);
    m.text = code;
    m.name = reason.substr(0, wv::kMaxReasonBytes);
    SendLocked(c, m);
    c.out->Close();
}

// Handles one message from the game. The return value is set only for a hello: the text the caller
// needs for the sign-in that ends in SignedIn. A message that breaks the format, the order of the
// stream or the current state costs the connection, while a match it was playing stays open for a
// resume.
std::optional<std::string> VersusHub::Receive(uint64_t id, std::string_view text) {
    std::lock_guard lock(mutex_);
    auto it = conns_.find(id);
    if (it == conns_.end()) return std::nullopt;
    Conn& c = *it->second;
    Message m;
    wv::Verdict v = wv::Parse(text, wv::From::Game, m);
    if (v.ok()) v = c.in.Accept(m);
    if (!v.ok()) {
        Refuse(c, wv::FaultCode(v.fault), v.reason);
        Drop(id);
        return std::nullopt;
    }
    using State = Conn::State;
    auto unexpected = [&] {
        Refuse(c, wv::FaultCode(wv::Fault::Unexpected), std::string("\"") + wv::KindName(m.kind) + "\" at this point");
        // c is gone after this, so each use of this lambda returns at once.
        Drop(id);
    };
    if (m.kind == Kind::Queue || m.kind == Kind::Room || m.kind == Kind::Resume) c.matchJustEnded = false;
    switch (m.kind) {
        case Kind::Hello:
            c.state = State::SigningIn;
            return m.text;
        case Kind::Queue:
            if (c.state != State::Lobby) return unexpected(), std::nullopt;
            c.state = State::Queued;
            c.queuedAtMs = clock_.NowMs();
            c.waitShown = -1;
            queue_.push_back(id);
            PairQueue();
            break;
        case Kind::Room:
            if (c.state != State::Lobby) return unexpected(), std::nullopt;
            if (m.text.empty()) {
                c.room = NewRoomCode();
                c.state = State::InRoom;
                rooms_[c.room] = id;
                Message r = Make(Kind::Room);
                r.text = c.room;
                SendLocked(c, r);
            } else {
                auto room = rooms_.find(m.text);
                if (room == rooms_.end()) {
                    Refuse(c, "no-room", "no friend room with the code " + m.text);
                    Drop(id);
                    return std::nullopt;
                }
                // The host is sure to be in conns_, because Drop removes the room along with the
                // connection that opened it.
                const uint64_t host = room->second;
                if (conns_[host]->player->uid == c.player->uid) {
                    Refuse(c, "no-room", "a player cannot join its own room");
                    Drop(id);
                    return std::nullopt;
                }
                rooms_.erase(room);
                conns_[host]->room.clear();
                StartMatch(host, id);
            }
            break;
        case Kind::Resume:
            if (c.state != State::Lobby) return unexpected(), std::nullopt;
            Resume(id, c, m.text);
            break;
        case Kind::Input:
        case Kind::Reached:
        case Kind::Applied:
            if (c.state != State::Playing) {
                if (c.matchJustEnded) break;
                return unexpected(), std::nullopt;
            }
            Stamped(c, m);
            break;
        case Kind::Leave:
            if (c.state == State::Playing) {
                // The match is not ended here: the referee's result comes back through FromReferee
                // and does that.
                referee_.Forfeit(c.match, c.side, "left the match");
            } else if (c.state == State::Queued) {
                queue_.erase(std::remove(queue_.begin(), queue_.end(), id), queue_.end());
                c.state = State::Lobby;
            } else if (c.state == State::InRoom) {
                rooms_.erase(c.room);
                c.room.clear();
                c.state = State::Lobby;
            }
            break;
        default: break;  // the parser lets through only what the game sends
    }
    return std::nullopt;
}

void VersusHub::SignedIn(uint64_t id, std::optional<Player> player, const std::string& error) {
    std::lock_guard lock(mutex_);
    auto it = conns_.find(id);
    // The sign-in runs without the lock, so its answer may find the connection gone; the state
    // test ignores a second answer.
    if (it == conns_.end() || it->second->state != Conn::State::SigningIn) return;
    Conn& c = *it->second;
    if (!player) {
        Refuse(c, "sign-in", error.empty() ? "not signed in" : error);
        Drop(id);
        return;
    }
    c.player = std::move(player);
    c.state = Conn::State::Lobby;
    Message w = Make(Kind::Welcome);
    w.name = c.player->name.substr(0, wv::kMaxNameBytes);
    w.rating = c.player->rating;
    SendLocked(c, w);
}

void VersusHub::Disconnected(uint64_t id) {
    std::lock_guard lock(mutex_);
    Drop(id);
}

// Removes a connection and its traces in the queue or the rooms. An unknown id is ignored, so a
// Disconnected after a refusal does nothing.
void VersusHub::Drop(uint64_t id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    switch (c.state) {
        case Conn::State::Queued: queue_.erase(std::remove(queue_.begin(), queue_.end(), id), queue_.end()); break;
        case Conn::State::InRoom: rooms_.erase(c.room); break;
        case Conn::State::Playing:
            // Only the connection now in the seat may empty it. The match goes on and the
            // reconnect time starts.
            if (auto m = matches_.find(c.match); m != matches_.end() && m->second->conns[c.side] == id) {
                m->second->conns[c.side] = 0;
                m->second->droppedAtMs[c.side] = clock_.NowMs();
            }
            break;
        default: break;
    }
    conns_.erase(it);
}

std::string VersusHub::NewRoomCode() {
    const std::string_view abc = wv::kRoomCodeAlphabet;
    for (;;) {
        std::string code;
        for (size_t i = 0; i < wv::kRoomCodeChars; ++i) code += abc[random_() % abc.size()];
        if (!rooms_.count(code)) return code;
    }
}

void VersusHub::StartMatch(uint64_t a, uint64_t b) {
    const uint64_t key = nextMatch_++;
    auto match = std::make_unique<Match>();
    Match& mt = *match;
    char id[32];
    // 48 random bits in hex, then the match number, as in 00000000002a-7; the number keeps the ids
    // of this hub apart.
    std::snprintf(id, sizeof id, "%012llx-%llu", static_cast<unsigned long long>(random_() & 0xffffffffffffULL),
                  static_cast<unsigned long long>(key));
    mt.id = id;
    mt.settings = settings_;
    // A seed of 0 in the settings means that one is drawn for this match.
    if (!mt.settings.seed) mt.settings.seed = random_() & wv::kMaxSeed;
    mt.conns = {a, b};
    mt.players = {*conns_[a]->player, *conns_[b]->player};
    mt.heardAtMs = {clock_.NowMs(), clock_.NowMs()};
    mt.roundStartedMs = clock_.NowMs();
    matchIds_[mt.id] = key;
    matches_[key] = std::move(match);
    // Opened before either side hears of the match, so the referee has it ahead of the first
    // input.
    referee_.Open(key, mt.settings);
    for (int s = 0; s < 2; ++s) {
        Conn& c = *conns_[mt.conns[static_cast<size_t>(s)]];
        c.state = Conn::State::Playing;
        c.matchJustEnded = false;
        c.match = key;
        c.side = s;
        c.in.PlaceAt(1, 0);
        Message start = Make(Kind::Start);
        start.text = mt.id;
        start.side = s;
        start.seed = mt.settings.seed;
        start.level = mt.settings.level;
        start.speed = mt.settings.speed;
        start.six = mt.settings.sixColours;
        const Player& them = mt.players[static_cast<size_t>(1 - s)];
        start.name = them.name.substr(0, wv::kMaxNameBytes);
        start.rating = them.rating;
        start.round = 1;
        SendLocked(c, start);
    }
}

// Puts a player back into a match on a new connection. It is sent a start with the frame and
// attack count the service holds, then the opponent's messages of this round, then the attacks
// still to land.
void VersusHub::Resume(uint64_t self, Conn& c, const std::string& matchId) {
    auto key = matchIds_.find(matchId);
    Match* mt = key == matchIds_.end() ? nullptr : matches_[key->second].get();
    int side = -1;
    for (int s = 0; mt && s < 2; ++s) {
        // A side that forfeited cannot come back while its result is on the way.
        if (mt->players[static_cast<size_t>(s)].uid == c.player->uid && !mt->forfeited[static_cast<size_t>(s)]) side = s;
    }
    if (side < 0) {
        Refuse(c, "no-match", "no match " + matchId + " of this player under way");
        Drop(self);
        return;
    }
    const auto s = static_cast<size_t>(side);
    // The old socket may not have noticed it is dead yet: the new one takes over.
    if (const uint64_t old = mt->conns[s]; old && old != self) {
        if (auto o = conns_.find(old); o != conns_.end()) {
            Refuse(*o->second, "replaced", "the match went on on another connection");
            o->second->state = Conn::State::Lobby;
            conns_.erase(o);
        }
    }
    mt->conns[s] = self;
    mt->droppedAtMs[s] = -1;
    // Silence is counted from now, or Tick would charge the side for the time it was away.
    mt->heardAtMs[s] = clock_.NowMs();
    c.state = Conn::State::Playing;
    c.match = key->second;
    c.side = side;
    const Held& mine = mt->held[s];
    c.in.PlaceAt(mt->round, mine.covered);
    Message start = Make(Kind::Start);
    start.text = mt->id;
    start.side = side;
    start.seed = mt->settings.seed;
    start.level = mt->settings.level;
    start.speed = mt->settings.speed;
    start.six = mt->settings.sixColours;
    const Player& them = mt->players[1 - s];
    start.name = them.name.substr(0, wv::kMaxNameBytes);
    start.rating = them.rating;
    start.round = mt->round;
    start.frame = mine.covered;
    start.attack = mine.landed;
    SendLocked(c, start);
    for (const Held::Stamp& h : mt->held[1 - s].stamped) {
        Message m = Make(h.kind);
        m.round = mt->round;
        m.frame = h.frame;
        if (h.kind == Kind::Input) m.keys = h.value;
        if (h.kind == Kind::Applied) m.attack = h.value;
        SendLocked(c, m);
    }
    // An attack numbered above the count of applied ones is still to land: with 2 applied, attack
    // 3 is sent and attacks 1 and 2 are not.
    for (const Message& m : mine.attacks)
        if (m.attack > mine.landed) SendLocked(c, m);
}

void VersusHub::Stamped(Conn& c, const Message& m) {
    auto it = matches_.find(c.match);
    if (it == matches_.end()) return;
    Match& mt = *it->second;
    // A side goes on with a round until it hears that the round is over.
    if (m.round < mt.round) return;
    const auto side = static_cast<size_t>(c.side);
    if (mt.forfeited[side]) return;
    Held& held = mt.held[side];
    const int64_t now = clock_.NowMs();
    mt.heardAtMs[side] = now;
    if (m.round == mt.round) {
        // Frames that can have passed by now: 2500 ms at 60 a second make 150. A frame more than
        // kAheadFrames beyond that forfeits.
        const int64_t due = (now - mt.roundStartedMs) * mt.settings.framesPerSecond / 1000;
        if (m.frame > due + wv::kAheadFrames) {
            mt.forfeited[side] = true;
            referee_.Forfeit(c.match, c.side,
                             "played ahead of the clock (frame " + std::to_string(m.frame) + " of round " +
                                 std::to_string(m.round) + " after " + std::to_string(now - mt.roundStartedMs) + " ms)");
            return;
        }
        held.covered = m.frame;
        if (m.kind == Kind::Applied) ++held.landed;
        // Kept even when the opponent is away, as this is what Resume sends it.
        held.stamped.push_back({static_cast<int32_t>(m.frame),
                                m.kind == Kind::Input ? m.keys : m.kind == Kind::Applied ? m.attack : 0, m.kind});
    }
    referee_.Feed(c.match, c.side, m);
    if (auto other = conns_.find(mt.conns[static_cast<size_t>(1 - c.side)]); other != conns_.end())
        SendLocked(*other->second, m);
}

// Takes what the replay decides, on the referee's thread. A result is not passed on as it is:
// EndMatch sees to it that the players are told, after the recorder has run if one is set. A
// reached only marks that side's field as done, and the rest goes to the side or sides it names.
void VersusHub::FromReferee(uint64_t key, int to, const Message& m) {
    std::lock_guard lock(mutex_);
    auto it = matches_.find(key);
    if (it == matches_.end()) return;
    Match& mt = *it->second;
    if (m.kind == Kind::Result) {
        EndMatch(key, m.side, m.name);
        return;
    }
    if (m.kind == Kind::Reached) {
        // A late mark for an earlier round would free the side from the pace check in this one.
        if (to >= 0 && m.round == mt.round) mt.ended[static_cast<size_t>(to)] = true;
        return;
    }
    if (m.kind == Kind::Attack && to >= 0) mt.held[static_cast<size_t>(to)].attacks.push_back(m);
    if (m.kind == Kind::RoundOver) {
        mt.round = m.round + 1;
        mt.roundStartedMs = clock_.NowMs();
        mt.ended = {false, false};
        mt.held = {};
    }
    for (int s = 0; s < 2; ++s) {
        if (to >= 0 && to != s) continue;
        if (auto c = conns_.find(mt.conns[static_cast<size_t>(s)]); c != conns_.end()) SendLocked(*c->second, m);
    }
}

void VersusHub::RefereeLost(uint64_t key) {
    std::lock_guard lock(mutex_);
    // The reason must begin with "no contest": EndMatch tests for these words and then leaves the
    // match uncounted.
    if (matches_.count(key)) EndMatch(key, -1, "no contest: the service could not judge the match");
}

// Ends a match once; a second call finds nothing and returns. What the result needs is copied to
// an Ending, as the match is erased here while the recorder may still have to run.
void VersusHub::EndMatch(uint64_t key, int winner, const std::string& reason) {
    auto it = matches_.find(key);
    if (it == matches_.end()) return;
    Match& mt = *it->second;
    referee_.Close(key);
    auto e = std::make_unique<Ending>();
    e->id = mt.id;
    e->reason = reason;
    e->winner = winner;
    for (size_t s = 0; s < 2; ++s) {
        e->uids[s] = mt.players[s].uid;
        e->ratings[s] = mt.players[s].rating;
        e->conns[s] = mt.conns[s];
        if (auto c = conns_.find(mt.conns[s]); c != conns_.end()) {
            c->second->state = Conn::State::Lobby;
            c->second->match = 0;
            c->second->matchJustEnded = true;
        }
    }
    // A match the referee could not judge counts for nobody.
    if (recorder_ && reason.rfind("no contest", 0) != 0) {
        endings_.push_back(std::move(e));
        endingsWake_.notify_all();
    } else {
        SendResults(*e, e->ratings);
    }
    // mt.id belongs to the match, so this entry must go before the match does.
    matchIds_.erase(mt.id);
    matches_.erase(it);
}

// Starts every match the queue allows, earliest waiting first, then tells those left how long they
// have waited and how wide their window is. Each id in queue_ is also in conns_, since Drop takes
// it out of both.
void VersusHub::PairQueue() {
    const int64_t now = clock_.NowMs();
    for (size_t i = 0; i < queue_.size(); ++i) {
        Conn& a = *conns_[queue_[i]];
        for (size_t j = i + 1; j < queue_.size(); ++j) {
            Conn& b = *conns_[queue_[j]];
            // The wider window counts for both: a player waiting 10 s has 350, so a gap of 300
            // fits although a newcomer alone allows 100.
            const int window = std::max(WindowAfter(now - a.queuedAtMs), WindowAfter(now - b.queuedAtMs));
            if (std::abs(a.player->rating - b.player->rating) > window || a.player->uid == b.player->uid) continue;
            const uint64_t first = queue_[i], second = queue_[j];
            // The later index goes first, so that i still points at the same player.
            queue_.erase(queue_.begin() + static_cast<long>(j));
            queue_.erase(queue_.begin() + static_cast<long>(i));
            StartMatch(first, second);
            // The indices are stale now, so the search starts over; the waiting messages come from
            // the last call, which finds no pair.
            PairQueue();
            return;
        }
    }
    for (uint64_t id : queue_) {
        Conn& c = *conns_[id];
        const int64_t waited = now - c.queuedAtMs;
        const int seconds = static_cast<int>(waited / 1000);
        if (seconds == c.waitShown) continue;
        c.waitShown = seconds;
        Message w = Make(Kind::Waiting);
        w.seconds = std::min(seconds, wv::kMaxWaitSeconds);
        w.window = WindowAfter(waited);
        SendLocked(c, w);
    }
}

// Applies the limits that can run out without a message arriving, then pairs again, since windows
// widen with time.
void VersusHub::Tick() {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_.NowMs();
    // Forfeit only queues work, so no match is erased under this loop.
    for (auto& [key, mt] : matches_) {
        for (size_t s = 0; s < 2; ++s) {
            if (mt->droppedAtMs[s] < 0 || mt->forfeited[s] || now - mt->droppedAtMs[s] <= wv::kReconnectSeconds * 1000)
                continue;
            mt->forfeited[s] = true;
            referee_.Forfeit(key, static_cast<int>(s), "gone for more than " + std::to_string(wv::kReconnectSeconds) + " s");
        }
        for (size_t s = 0; s < 2; ++s) {
            // A side that is away is judged by the reconnect limit above, not by silence or pace.
            if (!mt->conns[s] || mt->forfeited[s]) continue;
            const int64_t due = (now - mt->roundStartedMs) * mt->settings.framesPerSecond / 1000;
            const int64_t behind = int64_t{wv::kBehindSeconds} * mt->settings.framesPerSecond;
            if (now - mt->heardAtMs[s] > wv::kSilentSeconds * 1000) {
                mt->forfeited[s] = true;
                referee_.Forfeit(key, static_cast<int>(s), "sent nothing for " + std::to_string(wv::kSilentSeconds) + " s");
            } else if (!mt->ended[s] && mt->held[s].covered + behind < due) {
                mt->forfeited[s] = true;
                referee_.Forfeit(key, static_cast<int>(s),
                                 "more than " + std::to_string(wv::kBehindSeconds) + " s behind the clock");
            }
        }
    }
    PairQueue();
}

size_t VersusHub::matches() const {
    std::lock_guard lock(mutex_);
    return matches_.size();
}

size_t VersusHub::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace cloud::versus
