/*
 * Carries one online match over a socket, driven by repeated calls from outside. Begin connects,
 * greets and asks for an opponent; after that each Frame takes in what the service sent, steps the
 * play and sends the messages that step made. The service's first start creates the play, and a
 * later one resumes it on a new connection. Success and failure both end in Finish, which copies
 * the fields' last state into the result and lets go of the link.
 */
#include "runner/OnlineSession.h"

#include <cstdio>
#include <cstdlib>

#include "platform/services/client/MatchSocket.h"
#include "wire/VersusFields.h"
#include "wire/VersusParser.h"

namespace runner {
namespace {

namespace wv = wire::versus;
using wv::Kind;
using wv::Message;
using Clock = std::chrono::steady_clock;

// Trailing slashes are dropped first, so a URL given with or without them leads to the same
// address.
std::string MatchUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + wv::kPath;
}

}  // namespace

// One connection: its socket, the numbers of what this end sent and the
// order of what the service sends.
struct OnlineSession::Link {
    std::unique_ptr<services::MatchSocket> socket;
    // Belongs to the link and not the session, so that the order check, like the count in `sent`,
    // starts afresh on a reconnect.
    wv::VersusStream in{wv::From::Service};
    int64_t sent = 0;
};

OnlineSession::OnlineSession(OnlineVersusOptions options, std::shared_ptr<const Scenes::GameResources> resources)
    : o_(std::move(options)), resources_(std::move(resources)), trace_(std::getenv("PF_VERSUS_TRACE") != nullptr) {}

// After Finish there is no link left; this covers a session destroyed in the middle of a match.
OnlineSession::~OnlineSession() {
    if (link_) link_->socket->Close();
}

// The first error stays: Drain writes its reason into the result before Frame calls here, and a
// later reason does not replace it.
void OnlineSession::Fail(std::string why) {
    if (result_.error.empty()) result_.error = std::move(why);
    phase_ = Phase::Failed;
    Finish();
}

void OnlineSession::Finish() {
    // A session that ends while still waiting has no play, so its result keeps zero rounds and
    // empty fields.
    if (play_) {
        result_.rounds = play_->round();
        result_.own = play_->own().State();
        result_.opponent = play_->opponent().State();
    }
    if (link_) link_->socket->Close();
    link_.reset();
}

bool OnlineSession::Begin() {
    if (!Connect()) return false;
    Message ask;
    // An empty room asks for the queue, "new" sends a room request with no text, and another value
    // is sent as the code to join.
    ask.kind = o_.room.empty() ? Kind::Queue : Kind::Room;
    if (!o_.room.empty() && o_.room != "new") ask.text = o_.room;
    Send(ask);
    return true;
}

// Opens a fresh link and greets on it; the caller then sends its own request, a queue or room from
// Begin or a resume from Frame. When the socket cannot be opened the session has already failed on
// return.
bool OnlineSession::Connect() {
    std::string error;
    auto socket = services::MatchSocket::Open(MatchUrl(o_.url), error);
    if (!socket) {
        Fail(error);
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

void OnlineSession::Send(Message m) {
    // Needs a link. The number is taken before `tamper` runs, so a message held back leaves a gap:
    // if 5 is withheld, the next one goes out as 6.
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

void OnlineSession::Leave() {
    if (phase_ == Phase::Over || phase_ == Phase::Failed) return;
    if (link_) {
        Message leave;
        leave.kind = Kind::Leave;
        Send(leave);
    }
    Fail("left");
}

void OnlineSession::Stop(std::string why) {
    if (phase_ == Phase::Over || phase_ == Phase::Failed) return;
    Fail(std::move(why));
}

void OnlineSession::Frame() {
    if (phase_ == Phase::Over || phase_ == Phase::Failed) return;
    // Set only after a deliberate drop. The hello goes out in Connect, then the resume names the
    // match, and `resuming_` holds back the field's messages until the start arrives.
    if (backAt_ && Clock::now() >= *backAt_) {
        backAt_.reset();
        if (!Connect()) return;
        Message resume;
        resume.kind = Kind::Resume;
        resume.text = result_.match;
        Send(resume);
        resuming_ = true;
    }
    // Input is read before the field steps, so an attack that came in can land in this same frame.
    if (link_ && !Drain()) {
        Fail(result_.error);
        return;
    }
    if (play_) {
        // Until the service says where it stands, what the field plays waits: the resume sends it, in order.
        for (const Message& m : play_->Step()) {
            // Messages skipped here are not lost to the resume: the play keeps the round's stamped
            // ones in its history and returns those the service lacks.
            if (link_ && !resuming_) Send(m);
        }
    }
    // Checked after the step so that the play has already taken the result when Finish reads its
    // state.
    if (result_.finished) {
        phase_ = Phase::Over;
        Finish();
        return;
    }
    if (!play_) return;
    if (o_.dropAtFrame > 0 && !dropped_ && play_->round() == 1 && play_->own().frame() >= o_.dropAtFrame) {
        dropped_ = true;
        link_.reset();  // the socket just goes: no leave, no close frame
        backAt_ = Clock::now() + std::chrono::milliseconds(o_.dropMs);
    }
}

bool OnlineSession::Drain() {
    for (const std::string& text : link_->socket->Take()) {
        if (trace_) std::fprintf(stderr, "< %s\n", text.c_str());
        Message m;
        wv::Verdict v = wv::Parse(text, wv::From::Service, m);
        // A message must both parse and fit the stream's order; failing either ends the match.
        if (v.ok()) v = link_->in.Accept(m);
        if (!v.ok()) {
            result_.error = "the service sent a bad message (" + v.reason + ")";
            return false;
        }
        switch (m.kind) {
            case Kind::Error: result_.error = "the service refused: " + m.text + ": " + m.name; return false;
            case Kind::Welcome: ratingBefore_ = m.rating; break;
            case Kind::Room:
                roomCode_ = m.text;
                if (o_.onRoom) o_.onRoom(m.text);
                break;
            case Kind::Start:
                result_.match = m.text;
                result_.side = m.side;
                // The first start fixes the seed and the level settings. With a play already
                // there, the start answers a resume and only its position matters.
                if (!play_) {
                    opponentName_ = m.name;
                    OnlinePlayOptions po;
                    po.seed = m.seed;
                    po.level = m.level;
                    po.speed = m.speed;
                    po.sixColours = m.six;
                    po.side = m.side;
                    // With neither a script nor a key source the built-in player takes over, even
                    // if autoplay was turned off.
                    po.autoplay = o_.autoplay || (!o_.script && !o_.keysAt);
                    po.strength = o_.strength;
                    if (const InputScript* script = o_.script) {
                        // The script is held by pointer, so it must outlive the session. The round
                        // is ignored, so each round plays the script from its beginning.
                        po.keysAt = [script](int, int64_t frame) { return script->ActionsAt(frame); };
                    } else if (o_.keysAt) {
                        po.keysAt = o_.keysAt;
                    }
                    play_ = std::make_unique<OnlinePlay>(po, resources_);
                    phase_ = Phase::Playing;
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
                ratingAfter_ = m.rating;
                if (play_) play_->Receive(m);
                return true;
            default:
                if (play_) play_->Receive(m);
                break;
        }
    }
    // Looked at after the messages, so a result that arrived just before the socket closed still
    // counts.
    const std::string closed = link_->socket->closed();
    if (!closed.empty() && !result_.finished) {
        result_.error = closed;
        return false;
    }
    return true;
}

}  // namespace runner
