#pragma once
// Every object that can sit in a grid cell: a virus or a pill half. Draws its
// colour types, shows the matching look, and leaves a kill effect behind.
#include "Scripts/playfield/Cell.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"

class GameFieldController;

class VirusController : public engine::Component {
public:
    int _typeA = 0;
    int _typeB = 0;
    Cell _positionInGrid;

    engine::GameObject* _red = nullptr;
    engine::GameObject* _blue = nullptr;
    engine::GameObject* _yellow = nullptr;
    engine::GameObject* _purple = nullptr;
    engine::GameObject* _orange = nullptr;
    engine::GameObject* _green = nullptr;
    GameFieldController* _gameField = nullptr;
    engine::GameObject* _redHalf = nullptr;
    engine::GameObject* _blueHalf = nullptr;
    engine::GameObject* _yellowHalf = nullptr;
    engine::GameObject* _redHalfAlone = nullptr;
    engine::GameObject* _blueHalfAlone = nullptr;
    engine::GameObject* _yellowHalfAlone = nullptr;
    // Kill effect templates, one per colour (shared by the scene's catalogue).
    engine::TemplateRef _redEffect;
    engine::TemplateRef _blueEffect;
    engine::TemplateRef _yellowEffect;
    engine::TemplateRef _purpleEffect;
    engine::TemplateRef _orangeEffect;
    engine::TemplateRef _greenEffect;
    // False: made without pictures (nothing is drawn), so there is no look to
    // switch and the half stays out of the update loop.
    bool _looks = true;

    // Creation: find the field, draw the colour types, show the look.
    void Awake() override;
    // Halves only: hide in the overflow row, turn lone once the partner is gone.
    void Update() override;

    void SpawnKillEffect();

    // Replaces the drawn types (a set layout or a scripted pill) and shows the
    // matching look; the random draws of creation have already happened.
    void SetTypes(int typeA, int typeB);

    bool IsHalf() const;

private:
    bool isHalf_ = false;  // the tag, read once: the check runs every frame for every cell object
    void ShowAppearance();
    engine::GameObject* VirusLook(int code) const;
    engine::GameObject* JoinedLook(int type) const;
    engine::GameObject* LoneLook(int type) const;
};
