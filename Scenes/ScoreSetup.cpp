/*
 * Creates the score keeper and gives it three functions that reach the save controller and the
 * in-level screen when called; with no save controller the starting score is 0, and with no screen
 * nothing is shown.
 */
#include "Scenes/ScoreSetup.h"

#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/persistence/SaveManager.h"

namespace Scenes {

ScoreManager& CreateScoreManager(engine::Engine& engine) {
    auto& score = engine.CreateObject("ScoreManager").AddComponent<ScoreManager>();
    score.startingScore = [] { return SaveManager::_instance ? SaveManager::_instance->GetScore() : 0; };
    score.startingScoreDropped = [] {
        if (SaveManager::_instance) SaveManager::_instance->_previousScore = 0;
    };
    score.showScore = [](int shown) {
        if (InGameUIManager::_instance) InGameUIManager::_instance->UpdateScoreText(shown);
    };
    return score;
}

}  // namespace Scenes
