/*
 * Puts together the objects of a level in code: builder functions add components, child sprites
 * and references to a bare root object, and MakeLevelTemplates wraps them in templates. The kill
 * effect templates are made first, because the virus and half builders store their handles in the
 * VirusController they add. A virus or half gets its pictures as inactive children, one per look,
 * with pointers to them in that controller. The looks flag cuts this part out, while tag,
 * controller and points stay. One colour code picks the sprite, the controller field and the
 * effect, so the three must agree.
 */
#include "Scenes/Templates.h"

#include "Assets/SpriteNames.h"
#include "Scripts/playfield/Bonus.h"
#include "Scripts/playfield/HalfSlide.h"
#include "Scripts/playfield/PillController.h"
#include "Scripts/playfield/PilllDestroy.h"
#include "Scripts/playfield/ScoreGiver.h"
#include "Scripts/playfield/VirusController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Rendering.h"

namespace Scenes {
namespace {

using engine::GameObject;
namespace Names = Assets::SpriteNames;

// Adds a square sprite, `size` cells wide and high, as a child of `parent`. The child is created
// in the parent's own engine, and the returned pointer is a plain reference for a controller's
// field, not something to delete.
GameObject* SpriteChild(GameObject& parent, const std::string& name, const std::string& sprite, float size,
                        bool active) {
    GameObject& obj = parent.engine().CreateObject(name, &parent);
    auto& r = obj.AddComponent<engine::SpriteRenderer>(sprite);
    r.width = r.height = size;
    obj.SetActive(active);
    return &obj;
}

// The look starts hidden on frame 0 of its colour; the clip name is "Virus" plus the colour's
// name, so it must match the name the sprites use.
GameObject* VirusLook(GameObject& parent, int colour) {
    GameObject* look = SpriteChild(parent, std::string(Assets::ColourName(colour)), Names::Virus(colour, 0), 1.0f, false);
    auto& anim = look->AddComponent<engine::Animator>("Virus" + std::string(Assets::ColourName(colour)));
    anim.frameCount = Assets::kVirusFrames;
    anim.framesPerSecond = Assets::kVirusFramesPerSecond;
    return look;
}

void BuildVirus(GameObject& root, const LevelTemplates& t, bool looks) {
    root.SetTag("Virus");
    auto& vc = root.AddComponent<VirusController>();
    root.AddComponent<ScoreGiver>(kVirusPoints);
    // Returning here also leaves the effect handles unset, which is why a virus without looks
    // leaves no kill effect. Tag and points are already in place by then.
    if (!looks) {
        vc._looks = false;
        return;
    }
    // Codes 1 to 6 run red, blue, yellow, purple, orange, green, and the effect handles below
    // follow the same order. A colour moved in one list has to move in the other.
    vc._red = VirusLook(root, 1);
    vc._blue = VirusLook(root, 2);
    vc._yellow = VirusLook(root, 3);
    vc._purple = VirusLook(root, 4);
    vc._orange = VirusLook(root, 5);
    vc._green = VirusLook(root, 6);
    vc._redEffect = t.effects[1];
    vc._blueEffect = t.effects[2];
    vc._yellowEffect = t.effects[3];
    vc._purpleEffect = t.effects[4];
    vc._orangeEffect = t.effects[5];
    vc._greenEffect = t.effects[6];
}

// Makes one half of a pill as a child of it. `partnerOnLeft` tells which way the joined picture
// must face; the lone pictures are not turned, having no partner to face.
void BuildHalf(GameObject& pill, const LevelTemplates& t, float localX, bool partnerOnLeft, bool glides, bool looks) {
    GameObject& half = pill.engine().CreateObject("Half", &pill);
    half.SetTag("HalfPill");
    half.transform().localPosition = {localX, -kFallingHalfDrop, 0};
    auto& vc = half.AddComponent<VirusController>();
    half.AddComponent<ScoreGiver>(kHalfPoints);
    if (!looks) {
        vc._looks = false;
        return;
    }
    // Four slots for three colours, so that the colour code is the index; slot 0 stays null and is
    // not read.
    GameObject* joined[4] = {};
    for (int c = 1; c <= 3; ++c) {
        joined[c] = SpriteChild(half, std::string(Assets::ColourName(c)) + "Half", Names::HalfJoined(c), 1.0f, false);
        // The joined look is drawn with its partner to the right.
        if (partnerOnLeft) joined[c]->transform().localRotation = 180;
    }
    vc._redHalf = joined[1];
    vc._blueHalf = joined[2];
    vc._yellowHalf = joined[3];
    vc._redHalfAlone = SpriteChild(half, "RedHalfAlone", Names::HalfLone(1), 1.0f, false);
    vc._blueHalfAlone = SpriteChild(half, "BlueHalfAlone", Names::HalfLone(2), 1.0f, false);
    vc._yellowHalfAlone = SpriteChild(half, "YellowHalfAlone", Names::HalfLone(3), 1.0f, false);
    // Reached only with looks on, so asking for glides without looks adds no HalfSlide.
    if (glides) half.AddComponent<HalfSlide>();
    vc._redEffect = t.effects[1];
    vc._blueEffect = t.effects[2];
    vc._yellowEffect = t.effects[3];
}

// The halves sit at -0.5 and 0.5, one cell apart around the pill's own position. The left one has
// its partner on the right and so keeps the picture as drawn.
void BuildPill(GameObject& root, const LevelTemplates& t, bool glides, bool looks) {
    root.AddComponent<PillController>();
    root.AddComponent<PilllDestroy>();
    BuildHalf(root, t, -0.5f, false, glides, looks);
    BuildHalf(root, t, 0.5f, true, glides, looks);
}

void BuildEffect(GameObject& root, int colour) {
    // Turns the picture's pixels into cells; both values are cast first, so that a size that is
    // not a whole number of cells keeps its fraction.
    const float size = static_cast<float>(Assets::kKillEffectSize) / static_cast<float>(Assets::kPixelsPerCell);
    auto& r = root.AddComponent<engine::SpriteRenderer>(Names::KillEffect(colour, 0));
    r.width = r.height = size;
    auto& anim = root.AddComponent<engine::Animator>("Kill" + std::string(Assets::ColourName(colour)));
    anim.frameCount = Assets::kKillEffectFrames;
    anim.framesPerSecond = Assets::kKillEffectFramesPerSecond;
    anim.loop = false;
    anim.hideWhenDone = true;            // the burst is over before its object goes
    // The phase cancels the engine's clock: an effect built at time 12.5 gets phase -12.5, so its
    // animation starts at 0 instead of far past its last frame.
    anim.phase = -root.engine().time();  // plays once from its creation
}

void BuildBonus(GameObject& root) {
    auto& b = root.AddComponent<Bonus>();
    b.Number0 = Names::BonusDigit(0);
    b.Number1 = Names::BonusDigit(1);
    b.Number2 = Names::BonusDigit(2);
    b.Number3 = Names::BonusDigit(3);
    b.Number4 = Names::BonusDigit(4);
    b.Number5 = Names::BonusDigit(5);
    b.Number6 = Names::BonusDigit(6);
    b.Number7 = Names::BonusDigit(7);
    b.Number8 = Names::BonusDigit(8);
    b.Number9 = Names::BonusDigit(9);
    b._1Effect = SpriteChild(root, "Effect1", Names::BonusDecoration(1), 2.0f, false);
    b._2Effect = SpriteChild(root, "Effect2", Names::BonusDecoration(2), 2.2f, false);
    b._3Effect = SpriteChild(root, "Effect3", Names::BonusDecoration(3), 2.6f, false);
    // The field puts the popup half a cell right of the line's centre: its
    // pieces sit half a cell left of that, so the badge shows on the line.
    constexpr float kOnTheLine = -0.5f;
    // The decorations are set 0.1 apart in depth from the two digits, which stay at 0.
    for (GameObject* e : {b._1Effect, b._2Effect, b._3Effect}) e->transform().localPosition = {kOnTheLine, 0, 0.1f};
    b._firstBonusNumber = SpriteChild(root, "FirstNumber", Names::BonusDigit(0), 0.8f, true);
    b._secondBonusNumber = SpriteChild(root, "SecondNumber", Names::BonusDigit(0), 0.8f, true);
    // With the popup half a cell right of the line's centre, x = -0.8 and -0.2 put the digits 0.3
    // left and 0.3 right of that centre.
    b._firstBonusNumber->transform().localPosition = {kOnTheLine - 0.3f, 0, 0};
    b._secondBonusNumber->transform().localPosition = {kOnTheLine + 0.3f, 0, 0};
}

}  // namespace

// Slot 0 of the effects stays empty, as colour codes start at 1. The builders capture their values
// by copy, because both the loop variable and `t` are gone once this function returns, while the
// templates live on.
LevelTemplates MakeLevelTemplates(bool glides, bool looks) {
    LevelTemplates t;
    for (int c = 1; c <= 6; ++c)
        t.effects[c] = engine::MakeTemplate("Kill" + std::string(Assets::ColourName(c)),
                                            [c](GameObject& root) { BuildEffect(root, c); });
    // The virus and pill templates copy the effect templates' handles, not the catalogue.
    const LevelTemplates effectsOnly = t;
    // `effectsOnly` was copied before this assignment, so the virus, pill and bonus handles inside
    // it are still empty; builders may use its effects and nothing else.
    t.virus = engine::MakeTemplate("Virus", [effectsOnly, looks](GameObject& root) { BuildVirus(root, effectsOnly, looks); });
    t.pill = engine::MakeTemplate("Pill",
                                  [effectsOnly, glides, looks](GameObject& root) { BuildPill(root, effectsOnly, glides, looks); });
    t.bonus = engine::MakeTemplate("Bonus", [](GameObject& root) { BuildBonus(root); });
    return t;
}

}  // namespace Scenes
