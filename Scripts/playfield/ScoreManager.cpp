#include "Scripts/playfield/ScoreManager.h"

#include <limits>
#include <string>

void ScoreManager::Awake() {
    engine::ClaimPersistentInstance(*this);
    engine::DestroyUninitializedDuplicates<ScoreManager>(engine());
    if (!_initialized) {
        _initialized = true;
        TotalScore = 0;
    }
}

void ScoreManager::Start() {
    const int saved = startingScore ? startingScore() : 0;  // 0 unless continuing
    AddScore(saved);
    _levelStartScore = TotalScore;
    // Next level and restart reload the level scene under the kept keeper.
    engine().SubscribeSceneLoaded(*this, [this](const std::string&) { _levelStartScore = TotalScore; });
}

void ScoreManager::AddScore(int _score) {
    // A corrupt save or a very long run must not wrap the total around.
    const long long sum = static_cast<long long>(TotalScore) + _score;
    if (sum > std::numeric_limits<int>::max())
        TotalScore = std::numeric_limits<int>::max();
    else if (sum < std::numeric_limits<int>::min())
        TotalScore = std::numeric_limits<int>::min();
    else
        TotalScore = static_cast<int>(sum);
    if (showScore) showScore(TotalScore > kDisplayCap ? kDisplayCap : TotalScore);
}

int ScoreManager::LevelScore() const {
    const long long gained = static_cast<long long>(TotalScore) - _levelStartScore;
    return gained > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(gained);
}

void ScoreManager::ReloadScore() {
    TotalScore = 0;
    _levelStartScore = 0;
    if (startingScoreDropped) startingScoreDropped();
    AddScore(0);
}
