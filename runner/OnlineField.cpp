#include "runner/OnlineField.h"

#include <algorithm>

#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/versus/Attack.h"
#include "runner/Autoplayer.h"
#include "runner/HeadlessRunner.h"
#include "runner/InputScript.h"
#include "runner/LevelState.h"

namespace runner {

OnlineField::OnlineField(const OnlineFieldOptions& options, std::shared_ptr<const Scenes::GameResources> resources)
    : options_(options), resources_(std::move(resources)) {
    if (!resources_) resources_ = Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
    engine_ = std::make_unique<engine::Engine>();
    LevelOptions level;
    level.level = static_cast<float>(options_.level);
    level.speed = options_.speed;
    level.sixColours = options_.sixColours;
    level.seed = options_.matchSeed + static_cast<uint64_t>(std::max(options_.round, 1) - 1);
    level.layout = options_.layout;
    level.pills = options_.pills;
    level.prepareField = [this](GameFieldController& field) {
        field._beforeSpawn = [this](GameFieldController& f) { return ReadyToSpawn(f); };
    };
    PrepareLevel(*engine_, level, resources_);
    audio_ = std::make_unique<engine::NullAudioDevice>(*resources_->mixer);
}

OnlineField::~OnlineField() {
    // Fields of many matches come and go in any order: whatever its objects
    // look up as they go must be found in this engine. Every use of a field
    // makes its engine current first, so the one current after this does not matter.
    engine_->MakeCurrent();
    audio_.reset();
    engine_.reset();
}

GameFieldController* OnlineField::field() {
    engine::GameObject* obj = engine_->FindWithTag("GameField");
    return obj ? obj->GetComponent<GameFieldController>() : nullptr;
}

void OnlineField::Arrive(Attack attack) { arrived_.push_back(std::move(attack)); }

void OnlineField::LandAt(int64_t frame, Attack attack) {
    auto at = std::upper_bound(scheduled_.begin(), scheduled_.end(), frame,
                               [](int64_t f, const auto& s) { return f < s.first; });
    scheduled_.insert(at, {frame, std::move(attack)});
}

bool OnlineField::Land(GameFieldController& field, const Attack& attack) {
    // Columns as the local versus picks them: from the match's seed and how
    // many attacks this side has had in the round.
    const std::vector<int> columns = versus::AttackColumns(options_.matchSeed, static_cast<uint64_t>(landedCount_++),
                                                           static_cast<int>(attack.colours.size()), field._width);
    halvesReceived_ += static_cast<int>(attack.colours.size());
    bool landed = false;
    for (Cell c : versus::LandAttack(field, attack.colours, columns)) {
        AddUnique(field._pillsToCheckLines, c);
        landed = true;
    }
    report_.landed.push_back(attack.number);
    return landed;
}

bool OnlineField::ReadyToSpawn(GameFieldController& field) {
    report_.readyToSpawn = true;
    std::vector<int> colours = versus::AttackColours(field._chainSteps);
    field._chainSteps.clear();
    if (!colours.empty()) {
        halvesSent_ += static_cast<int>(colours.size());
        report_.sent.push_back({++sentCount_, std::move(colours)});
    }
    // As in the local versus: halves that landed hold the pill back while
    // they are checked for lines.
    bool landed = false;
    for (const Attack& a : arrived_) landed |= Land(field, a);
    arrived_.clear();
    while (!scheduled_.empty() && scheduled_.front().first == frame_) {
        landed |= Land(field, scheduled_.front().second);
        scheduled_.erase(scheduled_.begin());
    }
    return landed;
}

const OnlineField::StepReport& OnlineField::Step(uint8_t keys, Autoplayer* bot) {
    report_ = StepReport{};
    if (ended_) return report_;
    ++frame_;
    report_.frame = frame_;
    engine::Engine& e = *engine_;
    e.MakeCurrent();
    if (bot) {
        bot->Drive(e);
        report_.keys = SampleActions(e.input());
    } else {
        ApplyActions(keys, e.input());
        report_.keys = keys;
    }
    e.Step(1.0f / 60.0f);
    audio_->Pump(e.unscaledDeltaTime());
    while (!scheduled_.empty() && scheduled_.front().first <= frame_) {
        report_.missed.push_back(scheduled_.front().second.number);
        scheduled_.erase(scheduled_.begin());
    }
    // Viruses go at the end of the frame that kills them: none left after a step is a clear field.
    const GameFieldController* f = field();
    report_.cleared = f && f->_grid.allocated() && e.CountWithTag("Virus") == 0;
    auto* ui = InGameUIManager::_instance.get();
    report_.blocked = ui && ui->IsLevelFailedUIShowed();
    ended_ = report_.cleared || report_.blocked;
    return report_;
}

nlohmann::ordered_json OnlineField::State() {
    engine_->MakeCurrent();
    nlohmann::ordered_json j = LevelStateJson(*engine_);
    j["frame"] = frame_;
    j["halvesSent"] = halvesSent_;
    j["halvesReceived"] = halvesReceived_;
    return j;
}

}  // namespace runner
