#pragma once
// The match socket's other end: every connection of online versus, the quick
// match queue, friend rooms, and the matches under way. A connection greets
// with its player's token, then waits in the queue or a room; two of them
// make a match, which gets a seed of the service's and is opened on the
// referee. From then on each side's stamped messages go to the referee and
// on to the other side; the attacks, round results and the match's result
// come from the referee's replay alone.
//
// A message that breaks the protocol gets an error naming the fault, and its
// connection closes; nothing else changes (in a match, the side counts as
// dropped). A dropped side may come back on a new connection within
// kReconnectSeconds (resume with the match id): it is told the round and the
// last frame the service holds of it, resends its messages from there (any
// it had already sent are dropped here) and gets the opponent's messages of
// the round and the attacks it has not landed again. Past the deadline, or on
// leave, the side forfeits.
//
// Thread-safe. Nothing here blocks: sign-in is the caller's (Receive hands a
// hello's token back), and the referee only queues.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cloud/Clock.h"
#include "cloud/versus/Referee.h"
#include "wire/VersusMessage.h"
#include "wire/VersusStream.h"

namespace cloud::versus {

struct Player {
    std::string uid, name;
    double rating = 1500;
};

// One connection's way out: its socket, or a test's list.
class Connection {
public:
    virtual ~Connection() = default;
    virtual void Send(std::string text) = 0;
    virtual void Close() = 0;  // after what was sent has gone
};

class VersusHub {
public:
    VersusHub(const Clock& clock, Referee& referee, MatchSettings settings = {});
    ~VersusHub();

    uint64_t Connect(std::shared_ptr<Connection> connection);
    // One text message. A good hello comes back as its token: sign it in
    // (off the connection's thread) and call SignedIn.
    std::optional<std::string> Receive(uint64_t connection, std::string_view text);
    // The hello's player, or nullopt with why not (the connection is told and closed).
    void SignedIn(uint64_t connection, std::optional<Player> player, const std::string& error);
    // The socket is gone (closed by either end).
    void Disconnected(uint64_t connection);
    // Now and then (the server: every 250 ms): reconnect deadlines, the queue's pairing and its wait.
    void Tick();

    // Counts a finished match in the store and returns both players' new
    // ratings (by side); it may block, so it runs on a thread of the hub's
    // own and the result goes out when it is done. Unset: nothing is counted.
    // Set before the first connection.
    using Recorder = std::function<std::array<double, 2>(const std::string& matchId, const std::array<std::string, 2>& uids,
                                                         int winner, const std::string& reason)>;
    void SetRecorder(Recorder recorder);

    // Tests and the operator's log.
    size_t matches() const;
    size_t waiting() const;
    // A recently finished match's fields as the referee left them ([side 0, side 1]).
    std::optional<nlohmann::json> FinalFields(const std::string& matchId) const;

private:
    struct Conn;
    struct Match;
    struct Held;
    void FromReferee(uint64_t match, int to, const wire::versus::Message& m);
    void RefereeLost(uint64_t match);
    void RefereeEnded(uint64_t match, const nlohmann::json& fields);
    void SendLocked(Conn& c, wire::versus::Message m);
    void Refuse(Conn& c, const char* code, const std::string& reason);
    void Drop(uint64_t connection);
    void StartMatch(uint64_t a, uint64_t b);
    void Resume(uint64_t self, Conn& c, const std::string& matchId);
    void Stamped(Conn& c, const wire::versus::Message& m);
    void EndMatch(uint64_t key, int winner, const std::string& reason);
    struct Ending;
    void SendResults(const Ending& e, const std::array<double, 2>& ratings);
    void RecordLoop();
    void PairQueue();
    std::string NewRoomCode();

    const Clock& clock_;
    Referee& referee_;
    MatchSettings settings_;
    mutable std::mutex mutex_;
    std::map<uint64_t, std::unique_ptr<Conn>> conns_;
    std::map<uint64_t, std::unique_ptr<Match>> matches_;
    std::map<std::string, uint64_t> matchIds_;
    std::map<std::string, uint64_t> rooms_;  // code -> the connection waiting in it
    std::vector<uint64_t> queue_;            // quick match, oldest first
    std::deque<std::pair<std::string, nlohmann::json>> finished_;  // the last few matches' fields
    uint64_t nextConn_ = 1, nextMatch_ = 1;
    std::mt19937_64 random_;
    Recorder recorder_;
    std::deque<std::unique_ptr<Ending>> endings_;  // waiting to be counted
    std::condition_variable endingsWake_;
    bool stopping_ = false;
    std::thread recordThread_;
};

}  // namespace cloud::versus
