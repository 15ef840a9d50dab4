/*
 * Takes a JSON snapshot of the level, or of the whole app, from the field found by its tag and
 * from the managers' shared instances. AppStateJson starts with the scene and the start screen's
 * contents and merges in LevelStateJson while the level scene is active. Whatever doesn't exist
 * yet shows as null, zero, false or empty, so keys stay in place. The shared instances are reached
 * without the engine argument, so with several engines the right one must be made current first,
 * as OnlineField::State does.
 */
#include "runner/LevelState.h"

#include <string>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/start_screen/UIManagerScript.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/PillController.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/playfield/VirusController.h"
#include "runner/LevelLayout.h"

namespace runner {

namespace {
// Null while no object has the tag or the object lacks the component; the callers below test for
// it.
GameFieldController* Field(engine::Engine& e) {
    engine::GameObject* obj = e.FindWithTag("GameField");
    return obj ? obj->GetComponent<GameFieldController>() : nullptr;
}

// What the in-level screen shows, read from its sprites and labels, and the music playing.
nlohmann::ordered_json HudJson() {
    using nlohmann::ordered_json;
    // Without the in-level screen the whole "hud" entry is null.
    auto* ui = InGameUIManager::_instance.get();
    if (!ui) return nullptr;
    ordered_json hud;
    hud["score"] = ui->shownScoreText();
    ordered_json counters;
    const std::pair<const char*, int> colours[] = {{"red", 1},    {"blue", 2},   {"yellow", 3},
                                                   {"purple", 4}, {"orange", 5}, {"green", 6}};
    for (auto [name, code] : colours)
        counters[name] = {{"digits", ui->shownCountText(code)}, {"icon", ui->counterLook(code)}};
    hud["counters"] = counters;
    hud["level"] = ui->shownLevelText();
    hud["speed"] = ui->shownSpeed();
    ordered_json music = nullptr;
    if (auto* audio = AudioManager::_instance.get()) {
        for (const Sound& s : audio->_music) {
            if (s._source && s._source->isPlaying()) {
                music = s._name;
                // Only the first playing track in list order is named; with none playing, "music"
                // stays null.
                break;
            }
        }
    }
    hud["music"] = music;
    return hud;
}
}  // namespace

nlohmann::ordered_json LevelStateJson(engine::Engine& engine) {
    using nlohmann::ordered_json;
    ordered_json j;
    GameFieldController* f = Field(engine);
    // Counts every frame of the engine, including those stepped before the level;
    // OnlineField::State puts its own count in its place.
    j["frame"] = engine.frameCount();
    j["time"] = engine.timePrecise();
    ordered_json grid = ordered_json::array();
    // Before the grid is allocated, "grid" is an empty array.
    if (f && f->_grid.allocated()) {
        // Top row first, in the line order ParseLayout reads, so the rows can be compared with a
        // layout.
        for (int y = f->_height - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < f->_width; ++x) row += LayoutChar(f->_grid.At(x, y));
            grid.push_back(row);
        }
    }
    j["grid"] = grid;
    j["score"] = ScoreManager::_instance ? ScoreManager::_instance->TotalScore : 0;
    j["virusesLeft"] = f ? f->_virusesLeft : 0;
    j["counts"] = {{"red", f ? f->_redVirusesCount : 0},       {"blue", f ? f->_blueVirusesCount : 0},
                   {"yellow", f ? f->_yellowVirusesCount : 0}, {"purple", f ? f->_purpleVirusesCount : 0},
                   {"orange", f ? f->_orangeVirusesCount : 0}, {"green", f ? f->_greenVirusesCount : 0}};
    j["fallTime"] = f ? f->_fallTime : 0.0f;
    auto* ui = InGameUIManager::_instance.get();
    j["complete"] = ui && ui->IsLevelCompleteUIShowed();
    j["failed"] = ui && ui->IsLevelFailedUIShowed();

    ordered_json pill = nullptr;
    if (f && f->_currentPill) {
        auto* pc = f->_currentPill->GetComponent<PillController>();
        // A current pill whose controller is missing or switched off is reported as null, as if
        // there were none. Otherwise the value is both halves' cells, first half first, such as
        // [[3,15],[4,15]].
        if (pc && pc->enabled) {
            const Cell a = f->_currentFirstHalfPillPositionInGrid, b = f->_currentSecondHalfPillPositionInGrid;
            pill = ordered_json::array({ordered_json::array({a.x, a.y}), ordered_json::array({b.x, b.y})});
        }
    }
    j["pill"] = pill;
    ordered_json next = nullptr;
    // Both children are read below, so the pill must have exactly two. A red and a blue half give
    // "RB", the form of an entry in ParsePillList.
    if (f && f->_nextPill && f->_nextPill->transform().childCount() == 2) {
        std::string colours;
        for (int i = 0; i < 2; ++i) colours += LayoutChar(f->_nextPill->transform().GetChild(i));
        next = colours;
    }
    j["next"] = next;
    auto* settings = LevelSettingsManager::_instance.get();
    j["level"] = settings ? settings->_virusLevel : 0.0f;
    j["speed"] = settings ? settings->_speedLevel : 0;
    j["hud"] = HudJson();
    return j;
}

nlohmann::ordered_json AppStateJson(engine::Engine& engine) {
    using nlohmann::ordered_json;
    ordered_json j;
    j["frame"] = engine.frameCount();
    j["scene"] = engine.activeScene();
    ordered_json shown = ordered_json::array();
    ordered_json texts = ordered_json::object();
    // Without the start screen's manager, "shown" stays [] and "texts" stays {}.
    if (auto* ui = UIManagerScript::_instance.get()) {
        for (const auto& name : ui->ShownScreens()) shown.push_back(name);
        for (const auto& [name, text] : ui->Texts()) texts[name] = text;
    }
    j["shown"] = shown;
    j["texts"] = texts;
    if (engine.activeScene() == "GameLevel") {
        ordered_json level = LevelStateJson(engine);
        // The one key both objects have; j already holds the same count. The rest of the level's
        // keys then join j at its top level, beside "scene".
        level.erase("frame");
        j.update(level);
    }
    return j;
}

}  // namespace runner
