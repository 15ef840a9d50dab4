#include "Scripts/level_screen/CurtainsController.h"

#include <cmath>

#include "Scripts/level_screen/CanvasDontDestroyOnLoad.h"
#include "Scripts/level_screen/VirusPackDontDestroyOnLoad.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/runs/RunManager.h"
#include "platform/engine/Log.h"

namespace {

// Moves `from` toward `to` by at most `step`.
float MoveTowards(float from, float to, float step) {
    if (std::fabs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

void DestroyObjectOf(engine::Component* c) {
    if (c) c->engine().Destroy(&c->gameObject());
}

}  // namespace

void CurtainsController::Awake() {
    engine::ClaimPersistentInstance(*this);
    if (engine::GameObject* holder = engine().FindWithTag("LevelSettingsManager"))
        LevelSettingsManager = holder->GetComponent<::LevelSettingsManager>();
}

void CurtainsController::Start() {
    _image = gameObject().GetComponent<engine::ui::Image>();
    if (_image) _image->material.SetFloat("_CutOff", _StartCutOff);
}

float CurtainsController::cutOff() const { return _image ? _image->material.GetFloat("_CutOff") : _StartCutOff; }

void CurtainsController::FadeAndLoadLevel(float virusLevel, int speedLevel, bool is6Types,
                                          const std::string& sceneToLoad) {
    _virusLevel = virusLevel;
    _speedLevel = speedLevel;
    _is6Types = is6Types;
    _sceneToLoad = sceneToLoad;
    _open = false;
    _start = true;
}

void CurtainsController::OpenCurtains() {
    _open = true;
    _start = true;
}

void CurtainsController::Update() {
    if (!_start || !_image) return;
    // A transition started from a paused dialog must run, and the next scene starts unpaused.
    if (engine().timeScale() == 0) engine().SetTimeScale(1);
    engine::Material& m = _image->material;
    const float c = m.GetFloat("_CutOff");
    const float d = _transitionSpeed * engine().deltaTime();
    if (_open) {
        const float next = MoveTowards(c, kOpenAt + 0.1f, d);
        m.SetFloat("_CutOff", next);
        if (next >= kOpenAt) {
            _start = false;
            gameObject().SetActive(false);
        }
        return;
    }
    const float s = m.GetFloat("_Smoothing");
    const float next = MoveTowards(c, -kClosedAt - 0.1f - s, d);
    m.SetFloat("_CutOff", next);
    if (next <= -kClosedAt - s) FinishClosing();
}

void CurtainsController::FinishClosing() {
    if (!engine().HasScene(_sceneToLoad)) {
        // Ending the run of play without leaving the level would pull the
        // screen and the score out from under the playfield: stay, and let
        // the player see the level again.
        engine::Debug::LogWarning("CurtainsController: there is no scene named '" + _sceneToLoad + "'; staying");
        OpenCurtains();
        return;
    }
    if (_sceneToLoad == "GameLevel") {
        // The run's seed for this level is on its way: the curtain stays closed a moment longer.
        if (const RunManager* runs = RunManager::_instance.get(); runs && runs->HoldingLevelStart()) return;
        if (!LevelSettingsManager) {
            if (engine::GameObject* holder = engine().FindWithTag("LevelSettingsManager"))
                LevelSettingsManager = holder->GetComponent<::LevelSettingsManager>();
        }
        if (LevelSettingsManager) {
            LevelSettingsManager->LoadLevel(_sceneToLoad, _virusLevel, _speedLevel, _is6Types);
        } else {
            engine().LoadScene(_sceneToLoad);
        }
    } else {
        engine().LoadScene(_sceneToLoad);
        // The run of play ends here.
        DestroyObjectOf(ScoreManager::_instance.get());
        DestroyObjectOf(CanvasDontDestroyOnLoad::_instance.get());
        if (levelScreen) DestroyObjectOf(levelScreen());
        DestroyObjectOf(VirusPackDontDestroyOnLoad::_instance.get());
    }
    _start = false;
}
