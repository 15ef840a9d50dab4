#pragma once
// The curtain over every change of scene: it closes, the next scene loads,
// and it opens again when the new scene asks. It carries the stage settings
// into the settings holder, and leaving the level for the start screen ends
// the run of play (the kept screen objects and the score keeper go).
#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/ui/Image.h"

class LevelSettingsManager;

class CurtainsController : public engine::Component {
public:
    static inline engine::Instance<CurtainsController> _instance;

    engine::ui::Image* _image = nullptr;
    float _transitionSpeed = 0.2f;  // cut-off change per second of game time
    float _StartCutOff = 1.0f;
    bool _open = false;
    bool _start = false;
    std::string _sceneToLoad;
    ::LevelSettingsManager* LevelSettingsManager = nullptr;
    float _virusLevel = 0;
    int _speedLevel = 0;
    bool _is6Types = false;
    // The in-level screen controller, kept for the run of play like the
    // score keeper, and removed with it on the way back to the start screen.
    // Set by the scene that builds the curtain; none: nothing more to remove.
    std::function<engine::Component*()> levelScreen;

    // Fully open at or above this cut-off; fully closed at or below -kClosedAt - smoothing.
    static constexpr float kOpenAt = 1.1f;
    static constexpr float kClosedAt = 0.1f;

    void Awake() override;
    void Start() override;
    void Update() override;

    void FadeAndLoadLevel(float virusLevel, int speedLevel, bool is6Types, const std::string& sceneToLoad);
    void OpenCurtains();

    float cutOff() const;

    // A transition away from this scene is under way: the curtain is shown
    // and closing, or closed with the next scene still to load. Whatever the
    // scene still runs then plays behind a closed screen, so the level holds
    // still and the handlers that leave it take no second press.
    bool IsLeaving() const { return !_open && gameObject().activeInHierarchy(); }
    // The same for the kept curtain, false when there is none.
    static bool LeavingScene() {
        const CurtainsController* c = _instance.get();
        return c && c->IsLeaving();
    }

private:
    void FinishClosing();
};
