#include "runner/OnlinePlay.h"

namespace runner {
namespace {

using wire::versus::Kind;
using wire::versus::Message;

Message Stamped(Kind kind, int round, int64_t frame) {
    Message m;
    m.kind = kind;
    m.round = round;
    m.frame = frame;
    return m;
}

}  // namespace

OnlinePlay::OnlinePlay(const OnlinePlayOptions& options, std::shared_ptr<const Scenes::GameResources> resources)
    : options_(options), resources_(std::move(resources)) {
    if (options_.strength) bot_ = Autoplayer(*options_.strength);
    if (!resources_) resources_ = Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
    StartRound();
}

OnlinePlay::~OnlinePlay() {
    // Newest engine first: each one restores the engine made before it as the current one.
    shadow_.reset();
    own_.reset();
}

OnlineFieldOptions OnlinePlay::FieldOptions() const {
    OnlineFieldOptions o;
    o.matchSeed = options_.seed;
    o.round = round_;
    o.level = options_.level;
    o.speed = options_.speed;
    o.sixColours = options_.sixColours;
    o.layout = options_.layout;
    o.pills = options_.pills;
    return o;
}

void OnlinePlay::StartRound() {
    shadow_.reset();
    own_.reset();
    own_ = std::make_unique<OnlineField>(FieldOptions(), resources_);
    NewShadow();
    bot_.ForgetPlan();
    sent_.clear();
    history_.clear();
    attacksSeen_ = 0;
    lastKeys_ = 0;
    lastReached_ = 0;
    landed_ = 0;
}

void OnlinePlay::NewShadow() {
    shadow_ = std::make_unique<OnlineField>(FieldOptions(), resources_);
    pending_.clear();
    opponentCovered_ = 0;
    shadowKeys_ = 0;
}

std::vector<Message> OnlinePlay::Resume(const Message& start) {
    std::vector<Message> again;
    if (over_) return again;
    if (roundOver_ && start.round == round_ + 1) BeginNextRound();
    if (start.round > round_) {
        // Rounds ended while away.
        round_ = start.round;
        StartRound();
        return again;
    }
    for (const Message& m : history_) {
        if (m.frame > start.frame || (m.kind == Kind::Applied && m.frame == start.frame && m.attack > start.attack))
            again.push_back(m);
    }
    // The shadow is the only engine made after the own field's, so it can go first.
    shadow_.reset();
    NewShadow();
    return again;
}

void OnlinePlay::BeginNextRound() {
    // The last round's fields stay while the result is on its way.
    if (score_.over()) return;
    roundOver_ = false;
    ++round_;
    StartRound();
}

std::vector<Message> OnlinePlay::Step() {
    std::vector<Message> out;
    if (roundOver_ && !over_) BeginNextRound();
    if (!over_ && !own_->ended()) {
        const int64_t frame = own_->frame() + 1;
        const uint8_t keys = options_.autoplay || !options_.keysAt ? 0 : options_.keysAt(round_, frame);
        const OnlineField::StepReport& r = own_->Step(keys, options_.autoplay ? &bot_ : nullptr);
        if (r.keys != lastKeys_) {
            Message m = Stamped(Kind::Input, round_, r.frame);
            m.keys = r.keys;
            out.push_back(m);
            lastKeys_ = r.keys;
            lastReached_ = r.frame;
        }
        for (int number : r.landed) {
            Message m = Stamped(Kind::Applied, round_, r.frame);
            m.attack = number;
            out.push_back(m);
            ++landed_;
        }
        for (const OnlineField::Attack& a : r.sent) sent_.push_back(a.colours);
        // The service replays a frame once the stream covers it: say so now and
        // then, and at once when the field has ended its round.
        if (own_->ended() || r.frame - lastReached_ >= options_.reachedEvery) {
            out.push_back(Stamped(Kind::Reached, round_, r.frame));
            lastReached_ = r.frame;
        }
        history_.insert(history_.end(), out.begin(), out.end());
        waitingSteps_ = 0;
    } else if (!over_ && ++waitingSteps_ % 60 == 0) {
        // Still here, waiting for the service to end the round.
        out.push_back(Stamped(Kind::Reached, round_, own_->frame()));
    }
    StepShadow();
    return out;
}

void OnlinePlay::StepShadow() {
    // At most two frames a step: it catches up on a burst without jumping.
    const int64_t target = opponentCovered_ - options_.opponentLag;
    for (int n = 0; n < 2 && !shadow_->ended() && shadow_->frame() < target; ++n) {
        while (!pending_.empty()) {
            const Message& m = pending_.front();
            const int64_t upTo = m.kind == Kind::Reached ? m.frame : m.frame - 1;
            if (shadow_->frame() < upTo) break;
            if (m.kind == Kind::Input) shadowKeys_ = static_cast<uint8_t>(m.keys);
            if (m.kind == Kind::Applied && m.attack >= 1 && static_cast<size_t>(m.attack) <= sent_.size())
                shadow_->LandAt(m.frame, {m.attack, sent_[static_cast<size_t>(m.attack - 1)]});
            pending_.pop_front();
        }
        shadow_->Step(shadowKeys_);
    }
}

void OnlinePlay::Receive(const Message& m) {
    if (over_) return;
    const bool stamped = m.kind == Kind::Attack || m.kind == Kind::Input || m.kind == Kind::Reached ||
                         m.kind == Kind::Applied;
    if (roundOver_ && stamped && m.round == round_ + 1) BeginNextRound();
    switch (m.kind) {
        case Kind::Attack:
            // A resumed match announces again the attacks not landed; those already here stay as they are.
            if (m.round == round_ && m.attack > attacksSeen_) {
                attacksSeen_ = m.attack;
                own_->Arrive({m.attack, m.colours});
            }
            break;
        case Kind::Input:
        case Kind::Reached:
        case Kind::Applied:
            if (m.round != round_) break;
            pending_.push_back(m);
            opponentCovered_ = std::max(opponentCovered_, m.frame);
            break;
        case Kind::RoundOver:
            if (m.round == round_) {
                roundOver_ = true;
                score_.Record(m.side == 0   ? versus::RoundResult::FirstWins
                              : m.side == 1 ? versus::RoundResult::SecondWins
                                            : versus::RoundResult::Draw);
            }
            break;
        case Kind::Result:
            over_ = true;
            winner_ = m.side;
            reason_ = m.name;
            break;
        default: break;
    }
}

}  // namespace runner
