#include "runner/OnlineVersusRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "runner/OnlinePlay.h"
#include "platform/services/client/MatchSocket.h"
#include "wire/VersusFields.h"
#include "wire/VersusParser.h"
#include "wire/VersusStream.h"

namespace runner {
namespace {

namespace wv = wire::versus;
using wv::Kind;
using wv::Message;
using Clock = std::chrono::steady_clock;

std::string MatchUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + wv::kPath;
}

// One connection: its socket, the numbers of what this end sent and the
// order of what the service sends.
struct Link {
    std::unique_ptr<services::MatchSocket> socket;
    wv::VersusStream in{wv::From::Service};
    int64_t sent = 0;
};

class OnlineMatch {
public:
    explicit OnlineMatch(const OnlineVersusOptions& o) : o_(o) {}

    OnlineVersusResult Run() {
        const auto began = Clock::now();
        if (!Connect()) return result_;
        Message ask;
        ask.kind = o_.room.empty() ? Kind::Queue : Kind::Room;
        if (!o_.room.empty() && o_.room != "new") ask.text = o_.room;
        Send(ask);
        const auto frame = std::chrono::duration<double>(1.0 / std::max(o_.fps, 1.0));
        auto next = Clock::now();
        std::optional<Clock::time_point> backAt;
        while (!result_.finished && result_.error.empty()) {
            if (Clock::now() - began > std::chrono::duration<double>(o_.maxSeconds)) {
                result_.error = "no result within " + std::to_string(o_.maxSeconds) + " s";
                break;
            }
            if (backAt && Clock::now() >= *backAt) {
                backAt.reset();
                if (!Connect()) break;
                Message resume;
                resume.kind = Kind::Resume;
                resume.text = result_.match;
                Send(resume);
                // Until the service says what it holds, the field plays on
                // unsent: what it makes goes with the resend after start.
                resuming_ = true;
            }
            if (link_ && !Drain()) break;
            if (play_) {
                for (const Message& m : play_->Step()) {
                    if (link_ && !resuming_) Send(m);
                }
                if (o_.dropAtFrame > 0 && !dropped_ && play_->round() == 1 && play_->own().frame() >= o_.dropAtFrame) {
                    dropped_ = true;
                    link_.reset();  // the socket just goes: no leave, no close frame
                    backAt = Clock::now() + std::chrono::milliseconds(o_.dropMs);
                }
            }
            next += std::chrono::duration_cast<Clock::duration>(frame);
            if (next < Clock::now() - std::chrono::milliseconds(250)) next = Clock::now();  // no catching up after a stall
            std::this_thread::sleep_until(next);
        }
        if (play_) {
            result_.rounds = play_->round();
            result_.own = play_->own().State();
            result_.opponent = play_->opponent().State();
        }
        if (link_) link_->socket->Close();
        return result_;
    }

private:
    bool Connect() {
        std::string error;
        auto socket = services::MatchSocket::Open(MatchUrl(o_.url), error);
        if (!socket) {
            result_.error = error;
            return false;
        }
        link_ = std::make_unique<Link>();
        link_->socket = std::move(socket);
        Message hello;
        hello.kind = Kind::Hello;
        hello.text = o_.token;
        Send(hello);
        return true;
    }
    void Send(Message m) {
        m.number = ++link_->sent;
        std::string text = wv::Text(m, wv::From::Game);
        if (o_.tamper) {
            nlohmann::json j = nlohmann::json::parse(text);
            if (!o_.tamper(j)) return;
            text = j.dump();
        }
        if (trace_) std::fprintf(stderr, "> %s\n", text.c_str());
        link_->socket->Send(std::move(text));
    }
    // Takes what the service sent; false once the match cannot go on.
    bool Drain() {
        for (const std::string& text : link_->socket->Take()) {
            if (trace_) std::fprintf(stderr, "< %s\n", text.c_str());
            Message m;
            wv::Verdict v = wv::Parse(text, wv::From::Service, m);
            if (v.ok()) v = link_->in.Accept(m);
            if (!v.ok()) {
                result_.error = "the service sent a bad message (" + v.reason + ")";
                return false;
            }
            switch (m.kind) {
                case Kind::Error: result_.error = "the service refused: " + m.text + ": " + m.name; return false;
                case Kind::Room:
                    if (o_.onRoom) o_.onRoom(m.text);
                    break;
                case Kind::Start:
                    result_.match = m.text;
                    result_.side = m.side;
                    if (!play_) {
                        OnlinePlayOptions po;
                        po.seed = m.seed;
                        po.level = m.level;
                        po.speed = m.speed;
                        po.sixColours = m.six;
                        po.side = m.side;
                        po.autoplay = o_.autoplay || !o_.script;
                        po.strength = o_.strength;
                        if (const InputScript* script = o_.script) {
                            po.keysAt = [script](int, int64_t frame) { return script->ActionsAt(frame); };
                        }
                        play_ = std::make_unique<OnlinePlay>(po);
                    } else {
                        ++result_.resumes;
                        resuming_ = false;
                        for (const Message& again : play_->Resume(m)) Send(again);
                    }
                    break;
                case Kind::Result:
                    result_.finished = true;
                    result_.winner = m.side;
                    result_.reason = m.name;
                    if (play_) play_->Receive(m);
                    return true;
                default:
                    if (play_) play_->Receive(m);
                    break;
            }
        }
        const std::string closed = link_->socket->closed();
        if (!closed.empty() && !result_.finished) {
            result_.error = closed;
            return false;
        }
        return true;
    }

    OnlineVersusOptions o_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<OnlinePlay> play_;
    OnlineVersusResult result_;
    bool dropped_ = false;
    bool resuming_ = false;  // resume sent, its start not here yet
    // Every message both ways on standard error (PF_VERSUS_TRACE=1).
    const bool trace_ = std::getenv("PF_VERSUS_TRACE") != nullptr;
};

}  // namespace

OnlineVersusResult PlayOnline(const OnlineVersusOptions& options) { return OnlineMatch(options).Run(); }

nlohmann::ordered_json OnlineResultJson(const OnlineVersusResult& r) {
    nlohmann::ordered_json j;
    j["finished"] = r.finished;
    if (!r.error.empty()) j["error"] = r.error;
    j["match"] = r.match;
    j["side"] = r.side;
    j["winner"] = r.winner < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.winner);
    j["won"] = r.finished && r.winner >= 0 && r.winner == r.side;
    j["reason"] = r.reason;
    j["rounds"] = r.rounds;
    j["resumes"] = r.resumes;
    j["own"] = r.own;
    j["opponent"] = r.opponent;
    return j;
}

}  // namespace runner
