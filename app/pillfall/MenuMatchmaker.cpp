/*
 * Finds an online match while the menu keeps running. Begin asks the services for a ticket; Poll,
 * called repeatedly, waits for it, opens a session with it and then advances that session until it
 * is matched or fails. TakeSession hands the matched session to the caller, and Cancel drops
 * whatever stage the search has reached. The keys byte is shared with the session, so the same
 * object is kept across searches.
 */
#include "app/pillfall/MenuMatchmaker.h"

#include "platform/engine/Engine.h"

namespace launch {
namespace {

// What the player reads when the service turned the match down.
std::string LineFor(const std::string& error) {
    // Tested first, so an error that also contains "refused" still gets the advice about the code.
    if (error.find("no-room") != std::string::npos) return "No room to join with that code: check it with your friend.";
    if (error.find("refused") != std::string::npos) return "The service would not start the match: " + error;
    return "Online versus could not reach the service (" + error + ").";
}

}  // namespace

// A search still under way is cancelled first, so only one ticket or session exists at a time.
void MenuMatchmaker::Begin(const std::string& room) {
    Cancel();
    room_ = room;
    *keys_ = 0;
    status_ = {State::Connecting, {}, {}};
    services::CloudServices* cloud = options_.services ? options_.services() : nullptr;
    if (!cloud) {
        status_ = {State::Failed, {}, "Online versus needs the game's online services."};
        return;
    }
    ticket_ = cloud->Ticket();
}

VersusMatchmaker::Status MenuMatchmaker::Poll() {
    if (ticket_) {
        if (!ticket_->IsCompleted()) return status_;
        // Copied out and cleared at once, so whatever happens below, the next Poll does not handle
        // this ticket again.
        const engine::Task<services::MatchTicket> ticket = *ticket_;
        ticket_.reset();
        if (!ticket.Succeeded()) {
            status_ = {State::Failed, {}, ticket.IsFaulted() ? ticket.Error().message : "The search was cancelled."};
            return status_;
        }
        runner::OnlineVersusOptions o;
        o.url = ticket.Result().url;
        o.token = ticket.Result().token;
        o.room = room_;
        o.fps = options_.fps;
        o.autoplay = options_.autoplay;
        // The lambda holds its own share of the byte, which therefore outlives this object if need
        // be, and reads its value at the moment of each call.
        if (!o.autoplay) o.keysAt = [keys = keys_](int, int64_t) { return *keys; };
        session_ = std::make_unique<runner::OnlineSession>(o, options_.resources ? options_.resources() : nullptr);
        if (!session_->Begin()) {
            status_ = {State::Failed, {}, LineFor(session_->result().error)};
            session_.reset();
            return status_;
        }
        status_.state = State::Waiting;
    }
    if (!session_) return status_;
    // The match's fields are engines of their own, made when it starts: the menu's stays the current one.
    engine::Engine* menu = engine::Engine::CurrentOrNull();
    // Stepping may make a field's engine current, so the menu's is put back straight after.
    session_->Frame();
    if (menu) menu->MakeCurrent();
    status_.code = session_->roomCode();
    switch (session_->phase()) {
        case runner::OnlineSession::Phase::Waiting: status_.state = State::Waiting; break;
        case runner::OnlineSession::Phase::Playing:
        // A match that is already over still counts as found, so its session can be taken.
        case runner::OnlineSession::Phase::Over: status_.state = State::Matched; break;
        case runner::OnlineSession::Phase::Failed:
            status_ = {State::Failed, {}, LineFor(session_->result().error)};
            session_.reset();
            break;
    }
    return status_;
}

// After TakeSession there is no session left here, so cancelling does not leave a match that was
// handed over.
void MenuMatchmaker::Cancel() {
    ticket_.reset();
    if (session_) session_->Leave();
    session_.reset();
    status_ = {};
}

// Clearing the status makes a second call return null.
std::unique_ptr<runner::OnlineSession> MenuMatchmaker::TakeSession() {
    if (status_.state != State::Matched) return nullptr;
    status_ = {};
    return std::move(session_);
}

}  // namespace launch
