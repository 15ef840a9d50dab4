#include "Scenes/GameLevelScene.h"

#include "Assets/SpriteNames.h"
#include "Scenes/AudioSetup.h"
#include "Scenes/LevelScreen.h"
#include "Scenes/SaveSetup.h"
#include "Scenes/ScoreSetup.h"
#include "Scenes/StartScene.h"
#include "Scenes/Templates.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/playfield/ClearEffects.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/ControlPreferences.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/playfield/WinCelebration.h"
#include "Scripts/runs/RunManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"

namespace Scenes {

namespace Names = Assets::SpriteNames;

LevelSettingsManager& CreateLevelSettings(engine::Engine& engine, float virusLevel, int speedLevel, bool sixColours,
                                          const engine::Preferences* preferences) {
    engine::GameObject& obj = engine.CreateObject("LevelSettingsManager");
    obj.SetTag("LevelSettingsManager");
    auto& s = obj.AddComponent<LevelSettingsManager>();
    s._virusLevel = virusLevel;
    s._speedLevel = speedLevel;
    s._is6TypesEnabled = sixColours;
    if (preferences) ControlPreferences::Load(*preferences, s, engine.input());
    return s;
}

namespace {

// The flashes, words and the win over the field. The words' canvas sits
// under the kept canvas, so a dialog always covers them.
void BuildFieldShow(engine::Engine& engine, const GameResources& resources, GameFieldController& field) {
    engine::GameObject& canvas = engine.CreateObject("FieldWordsCanvas");
    canvas.AddComponent<engine::ui::Canvas>().sortingOrder = -1;
    engine::GameObject& show = engine.CreateObject("FieldShow");
    auto& effects = show.AddComponent<ClearEffects>();
    effects._flashSprite = std::string(Names::CellFlash);
    effects._labelCanvas = &canvas;
    effects._reduceMotion = resources.preferences && resources.preferences->GetInt(PreferenceKeys::kReduceMotion, 0) == 1;
    field._clearEffects = &effects;
    auto& win = show.AddComponent<WinCelebration>();
    win._field = &field;
    win._effects = &effects;
    win._sparkSprite = Names::BonusDecoration(1);
}

}  // namespace

void BuildGameLevel(engine::Engine& engine, const GameResources& resources) {
    // Controllers that the playfield finds at its creation come first.
    CreateAudioManager(engine, resources);
    CreateSaveManager(engine, resources);
    BuildLevelScreen(engine, resources);  // the HUD, its dialogs and the in-level screen controller
    CreateScoreManager(engine);

    const LevelTemplates templates = MakeLevelTemplates(resources.glides, resources.looks);
    engine::GameObject& field = engine.CreateObject("GameField");
    field.SetTag("GameField");
    field.transform().localPosition = {0, 0, 0};
    auto& fc = field.AddComponent<GameFieldController>();
    fc._width = kFieldWidth;
    fc._height = kFieldHeight;
    fc._virus = templates.virus;
    fc._pill = templates.pill;
    fc._bonus = templates.bonus;

    engine::GameObject& back = engine.CreateObject("FieldBackground", &field);
    auto& br = back.AddComponent<engine::SpriteRenderer>(std::string(Names::FieldBackground));
    br.width = static_cast<float>(kFieldWidth);
    br.height = static_cast<float>(kFieldHeight);
    back.transform().localPosition = {0, 0, 5};
    engine::GameObject& frame = engine.CreateObject("FieldFrame", &field);
    auto& fr = frame.AddComponent<engine::SpriteRenderer>(std::string(Names::FieldFrame));
    const float border = 2.0f * static_cast<float>(Assets::kFieldFrameBorder) / static_cast<float>(Assets::kPixelsPerCell);
    fr.width = static_cast<float>(kFieldWidth) + border;
    fr.height = static_cast<float>(kFieldHeight) + border;
    frame.transform().localPosition = {0, 0, 4};

    BuildFieldShow(engine, resources, fc);
}

void BuildCamera(engine::Engine& engine) {
    engine::GameObject& cam = engine.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    auto& c = cam.AddComponent<engine::Camera>();
    // 24 world units of height: the field (16 rows), the preview above it and the HUD around it.
    c.orthographicSize = 12;
    c.backgroundColor = engine::Color::Rgba8(18, 20, 38);
    cam.transform().localPosition = {0, 0.5f, 0};
    engine.CreateObject("EventSystem").AddComponent<engine::ui::EventSystem>().navigation = engine::ui::Navigation::WhilePaused;
}

void RegisterScenes(engine::Engine& engine, std::shared_ptr<const GameResources> resources) {
    // Runs without the cells' pictures are the ones nobody watches: the looks of the screens stay as built too.
    engine.SetLookUpdates(resources->looks);
    engine.RegisterScene(kGameLevel, [resources](engine::Engine& e) {
        // A run's level is played on its run's seed, set where a replay of its proof sets it: before anything is built.
        if (RunManager* runs = RunManager::_instance.get())
            if (const std::optional<uint64_t> seed = runs->TakeLevelSeed()) e.SeedRandom(*seed);
        BuildCamera(e);
        BuildGameLevel(e, *resources);
    });
    engine.RegisterScene(kStartScene, [resources](engine::Engine& e) { BuildStartScene(e, *resources); });
}

}  // namespace Scenes
