/*
 * Runs a two-sided match in which each side plays its own level on its own engine, and trades
 * attacks between them. Step feeds a side its input, steps its engine and, once both have moved,
 * judges the round; EndRound then banks the figures and StartRound replaces both engines until the
 * score has a winner. Attacks travel through the inboxes: a field's pre-spawn hook posts its chain
 * to the other side and lands what is waiting on its own. Level objects are reached through global
 * instances, so a side's engine has to be made current before they are read.
 */
#include "runner/VersusMatch.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "Scenes/LevelScreen.h"
#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/versus/Attack.h"
#include "runner/LevelState.h"

namespace runner {
namespace {

constexpr std::string_view kSecondPrefix = "p2 ";

// Playing would also come out as "draw", but Step calls EndRound only for a finished round.
const char* RoundName(versus::RoundResult r) {
    switch (r) {
        case versus::RoundResult::FirstWins: return "first";
        case versus::RoundResult::SecondWins: return "second";
        default: return "draw";
    }
}

// Plays on whichever engine is current, so a sound raised inside a side's step belongs to that
// side; without an audio manager it does nothing.
void PlayOn(const std::string& name) {
    if (AudioManager::_instance) AudioManager::_instance->PlaySound(name);
}

}  // namespace

std::string ParseVersusScript(std::string_view text, InputScript& first, InputScript& second) {
    std::string one, two;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, kSecondPrefix.size(), kSecondPrefix) == 0) {
            two += line.substr(kSecondPrefix.size()) + "\n";
            one += "\n";  // keeps line numbers in errors right
        } else {
            one += line + "\n";
            two += "\n";
        }
    }
    if (std::string e = first.Parse(one); !e.empty()) return e;
    if (std::string e = second.Parse(two); !e.empty()) return "side two: " + e;
    return {};
}

// Produces text that ParseVersusScript can split again. Blank and '#' lines of the second
// recording are dropped, since a prefixed comment would add nothing to the header and the first
// side's own text.
std::string VersusScriptText(const std::string& header, const InputRecorder& first, const InputRecorder& second) {
    std::string out = "# " + header + "\n" + first.Text();
    std::istringstream in(second.Text());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        out += std::string(kSecondPrefix) + line + "\n";
    }
    return out;
}

// Levels and speeds are clamped here, so a speed of 7 becomes 3 and a speed of 0 becomes 1.
VersusOptions OptionsForChoice(const VersusChoice& choice, uint64_t seed) {
    VersusOptions options;
    options.seed = seed;
    for (size_t s = 0; s < 2; ++s) {
        options.sides[s].level = static_cast<float>(std::clamp(choice.level[s], 0, VersusChoice::kMaxLevel));
        options.sides[s].speed = std::clamp(choice.speed[s], 1, 3);
    }
    const char* strengths[] = {"easy", "medium", "hard"};
    const auto opponent = static_cast<size_t>(choice.opponent);
    // An opponent value beyond the three strengths leaves `cpu` unset, so the second side gets no
    // bot. The bot's seed is derived from the match seed: the same choice and seed give the same
    // options, yet the two seeds differ.
    if (opponent < std::size(strengths)) options.sides[1].cpu = Autoplayer::StrengthNamed(strengths[opponent], seed ^ 0x5eedc0deULL);
    return options;
}

std::string VersusReplayHeader(const VersusOptions& options, int64_t frames) {
    // %g drops trailing zeros, so level 5.0 is written as "5" and 5.5 as "5.5".
    char level[32], level2[32];
    std::snprintf(level, sizeof level, "%g", static_cast<double>(options.sides[0].level));
    std::snprintf(level2, sizeof level2, "%g", static_cast<double>(options.sides[1].level));
    return "replay with: pillfall --headless --versus local --seed " + std::to_string(options.seed) + " --level " + level +
           " --speed " + std::to_string(options.sides[0].speed) + " --level2 " + level2 + " --speed2 " +
           std::to_string(options.sides[1].speed) + (options.sixColours ? " --six-colours" : "") + " --frames " +
           std::to_string(frames) + " --input FILE";
}

VersusMatch::VersusMatch(const VersusOptions& options, std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources)
    : options_(options), resources_(std::move(resources)) {
    for (int s = 0; s < 2; ++s) {
        if (!resources_[s]) resources_[s] = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
        const VersusSideOptions& o = options_.sides[s];
        // A configured cpu takes precedence over plain autoplay. The bots are made once and
        // outlive the rounds, while the engines they drive do not.
        if (o.cpu) {
            sides_[s].bot = std::make_unique<Autoplayer>(*o.cpu);
        } else if (o.autoplay) {
            sides_[s].bot = std::make_unique<Autoplayer>();
        }
    }
    StartRound();
}

VersusMatch::~VersusMatch() {
    // Newest engine first: each one restores the engine made before it as the current one.
    for (int s = 1; s >= 0; --s) {
        sides_[s].audio.reset();
        sides_[s].engine.reset();
    }
}

void VersusMatch::StartRound() {
    // Torn down second side first, as in the destructor, because the loop below creates the first
    // side's engine before the second's.
    for (int s = 1; s >= 0; --s) {
        sides_[s].audio.reset();
        sides_[s].engine.reset();
    }
    // Both sides share this seed, and it moves on with the finished rounds: from a match seed of
    // 40, the round after two finished ones uses 42.
    const uint64_t seed = options_.seed + static_cast<uint64_t>(score_.rounds());
    for (int s = 0; s < 2; ++s) {
        Side& side = sides_[s];
        // Attacks still waiting when a round ends are dropped. The sent and received totals are
        // left alone, as they run over the whole match.
        side.inbox.clear();
        side.attacksReceived = 0;
        // -1 means not counted yet; Step fills it in once the grid exists.
        side.virusesAtStart = -1;
        side.engine = std::make_unique<engine::Engine>();
        LevelOptions level;
        level.level = options_.sides[s].level;
        level.speed = options_.sides[s].speed;
        level.sixColours = options_.sixColours;
        level.seed = seed;
        level.layout = options_.sides[s].layout;
        level.pills = options_.sides[s].pills;
        level.timing = options_.sides[s].timing;
        level.turnBack = options_.sides[s].turnBack;
        level.hardDrop = options_.sides[s].hardDrop;
        // The hooks capture `this` and the side index, so the match has to stay at the same
        // address for as long as its engines live.
        level.prepareField = [this, s](GameFieldController& field) {
            field._beforeSpawn = [this, s](GameFieldController& f) { return ReadyToSpawn(s, f); };
            if (engine::AudioMixerGroup* group = options_.sides[s].soundsInto; group && AudioManager::_instance) {
                for (Sound& effect : AudioManager::_instance->_sounds)
                    if (effect._source) effect._source->SetOutput(group);
            }
        };
        PrepareLevel(*side.engine, level, resources_[s]);
        side.audio = std::make_unique<engine::NullAudioDevice>(*resources_[s]->mixer);
        // The bot is carried over from the previous round, and a plan made for that field does not
        // fit the new one.
        if (side.bot) side.bot->ForgetPlan();
        side.dressed = false;
    }
}

// Runs inside the side's own step, before a pill spawns. It sends first and receives second, and
// returns true only when at least one half landed. Since the first side steps first, its attack
// can land on the second side within the same frame, whereas one going the other way waits for the
// first side's next step at the earliest.
bool VersusMatch::ReadyToSpawn(int s, GameFieldController& field) {
    std::vector<int> attack = versus::AttackColours(field._chainSteps);
    // Cleared once read, or the same chain would be sent again at the next spawn.
    field._chainSteps.clear();
    if (!attack.empty()) {
        sides_[s].halvesSent += static_cast<int>(attack.size());
        sides_[1 - s].inbox.push_back(std::move(attack));
        PlayOn("VirusHit");
    }
    Side& me = sides_[s];
    if (me.inbox.empty()) return false;
    bool landed = false;
    for (const std::vector<int>& colours : me.inbox) {
        // Columns depend on the match seed and the attack's index within the round, starting at 0,
        // so a replay drops the halves in the same places. The index advances even if nothing
        // lands.
        const std::vector<int> columns =
            versus::AttackColumns(options_.seed, me.attacksReceived++, static_cast<int>(colours.size()), field._width);
        // Counts the halves in the attack, not the cells that LandAttack reports.
        me.halvesReceived += static_cast<int>(colours.size());
        for (Cell c : versus::LandAttack(field, colours, columns)) {
            // Landed cells join the line check, as they may complete a line themselves.
            AddUnique(field._pillsToCheckLines, c);
            landed = true;
        }
    }
    me.inbox.clear();
    if (landed) PlayOn("PillDown");
    return landed;
}

// Only the lowest bit of `s` is used, so any index picks a valid side. Null until the level has
// built its field.
GameFieldController* VersusMatch::field(int s) {
    engine::Engine& e = *sides_[s & 1].engine;
    engine::GameObject* obj = e.FindWithTag("GameField");
    return obj ? obj->GetComponent<GameFieldController>() : nullptr;
}

size_t VersusMatch::pendingHalves(int s) const {
    size_t n = 0;
    for (const auto& attack : sides_[s & 1].inbox) n += attack.size();
    return n;
}

// Flattens the waiting attacks in order of arrival: {1, 2} followed by {3} gives {1, 2, 3}.
std::vector<int> VersusMatch::Waiting(int s) const {
    std::vector<int> colours;
    for (const auto& attack : sides_[s & 1].inbox) colours.insert(colours.end(), attack.begin(), attack.end());
    return colours;
}

versus::SideEnd VersusMatch::EndOf(int s) {
    versus::SideEnd end;
    sides_[s].engine->MakeCurrent();
    // The allocated-grid test matters because a level not built yet has no viruses either and
    // would pass for cleared.
    GameFieldController* f = field(s);
    // Viruses go at the end of the frame that kills them: none left after a step is a clear field.
    end.cleared = f && f->_grid.allocated() && sides_[s].engine->CountWithTag("Virus") == 0;
    auto* ui = InGameUIManager::_instance.get();
    end.blocked = ui && ui->IsLevelFailedUIShowed();
    return end;
}

void VersusMatch::Step(float dt) {
    if (over()) return;
    // Counts over the whole match and does not restart with a round, so script and recording
    // frames carry on across rounds.
    ++frame_;
    for (int s = 0; s < 2; ++s) {
        Side& side = sides_[s];
        const VersusSideOptions& o = options_.sides[s];
        engine::Engine& e = *side.engine;
        e.MakeCurrent();
        // Script and bot act before the recorder samples, so the recording holds the input the
        // step is about to use, whichever of them produced it.
        if (o.script) o.script->Apply(frame_, e.input());
        if (side.bot) side.bot->Drive(e);
        if (o.recorder) {
            if (const LevelSettingsManager* settings = LevelSettingsManager::_instance.get())
                o.recorder->SetTiming({settings->_repeatDelayMs, settings->_repeatIntervalMs});
            o.recorder->Record(frame_, SampleActions(e.input()));
        }
        e.Step(dt);
        if (o.pumpAudio) side.audio->Pump(e.unscaledDeltaTime());
        // The round's first step has built its level screen.
        if (!side.dressed && options_.dressSide) options_.dressSide(e, s);
        side.dressed = true;
        if (side.virusesAtStart < 0) {
            const GameFieldController* f = field(s);
            if (f && f->_grid.allocated()) side.virusesAtStart = e.CountWithTag("Virus");
        }
    }
    // Judged after both sides have stepped, so two ends in one frame are weighed together.
    // EndRound may destroy both engines, which is why it stays outside the loop that holds
    // references to them.
    const versus::RoundResult result = versus::JudgeRound(EndOf(0), EndOf(1));
    if (result != versus::RoundResult::Playing) EndRound(result);
}

versus::SideFigures VersusMatch::RoundFigures(int s) {
    versus::SideFigures round;
    Side& side = sides_[s];
    side.engine->MakeCurrent();
    if (ScoreManager::_instance) round.score = ScoreManager::_instance->TotalScore;
    // With 20 viruses at the start and 6 left this gives 14. An uncounted start keeps the default
    // figure instead of producing a negative one.
    if (side.virusesAtStart >= 0) round.virusesCleared = side.virusesAtStart - side.engine->CountWithTag("Virus");
    return round;
}

versus::SideFigures VersusMatch::Figures(int s) {
    s &= 1;
    const Side& side = sides_[s];
    versus::SideFigures f = side.finished;
    // The last round's figures are in `finished` once the match is over.
    if (!over()) {
        const versus::SideFigures round = RoundFigures(s);
        f.score += round.score;
        f.virusesCleared += round.virusesCleared;
    }
    // Assigned rather than added, because these two counters already cover every round.
    f.halvesSent = side.halvesSent;
    f.halvesReceived = side.halvesReceived;
    return f;
}

versus::MatchResult VersusMatch::Result() {
    versus::MatchResult r;
    r.winner = score_.winner();
    r.wins = {score_.wins(0), score_.wins(1)};
    r.rounds = score_.rounds();
    for (int s = 0; s < 2; ++s) r.sides[static_cast<size_t>(s)] = Figures(s);
    return r;
}

// The figures have to be banked before StartRound, which destroys the engines they are read from.
// After the deciding round no new one starts, so the final engines remain for State to read.
void VersusMatch::EndRound(versus::RoundResult result) {
    for (int s = 0; s < 2; ++s) {
        const versus::SideFigures round = RoundFigures(s);
        sides_[s].finished.score += round.score;
        sides_[s].finished.virusesCleared += round.virusesCleared;
    }
    score_.Record(result);
    rounds_.emplace_back(RoundName(result));
    if (!score_.over()) StartRound();
}

nlohmann::ordered_json VersusMatch::State() {
    using nlohmann::ordered_json;
    ordered_json j;
    j["frame"] = frame_;
    ordered_json sides = ordered_json::array();
    for (int s = 0; s < 2; ++s) {
        sides_[s].engine->MakeCurrent();
        ordered_json side = LevelStateJson(*sides_[s].engine);
        side["wins"] = score_.wins(s);
        side["halvesSent"] = sides_[s].halvesSent;
        side["halvesReceived"] = sides_[s].halvesReceived;
        side["pending"] = pendingHalves(s);
        sides.push_back(side);
    }
    j["sides"] = sides;
    // While the match runs this is the round in play, finished rounds plus one; once over it is
    // the last round played. After two finished rounds it reads 3, and if the third decides the
    // match it stays 3.
    j["round"] = score_.over() ? score_.rounds() : score_.rounds() + 1;
    j["rounds"] = rounds_;
    j["over"] = score_.over();
    j["winner"] = score_.winner() < 0 ? ordered_json(nullptr) : ordered_json(score_.winner() == 0 ? "first" : "second");
    return j;
}

}  // namespace runner
