/*
 * Registers a painter for each name that SpriteNames::All lists, and draws nothing itself.
 * BuildSprites fills one local atlas through AddPieces, AddInterface and AddScenery, then adds the
 * how-to-play pages and returns the atlas by value. Paint wraps an argument-free drawing call for
 * the groups, while the pages use AddPainter directly because their painters need the atlas they
 * are asked through. The names are written out both here and in SpriteNames::All, so a new sprite
 * has to be added in both places.
 */
#include "Assets/SpriteAtlas.h"

#include <string>
#include <utility>

#include "Assets/art/DigitArt.h"
#include "Assets/art/EffectArt.h"
#include "Assets/art/HowToPlayArt.h"
#include "Assets/art/PillArt.h"
#include "Assets/art/SceneryArt.h"
#include "Assets/art/UiArt.h"
#include "Assets/art/VirusArt.h"

namespace Assets {

using namespace art;
namespace N = SpriteNames;

namespace {

// Painted the first time it is asked for: most runs show a small part of the catalogue.
template <class Draw>
void Paint(engine::SpriteAtlas& atlas, std::string name, Draw draw) {
    // The closure holds its own copy of draw, since the caller's lambda is a temporary that is
    // gone by the time a picture is asked for. The atlas argument is ignored because these
    // pictures are drawn from scratch.
    atlas.AddPainter(std::move(name), [draw](const engine::SpriteAtlas&) { return draw(); });
}

// Adds the sprites that vary by colour or digit. The lambdas capture by value, because the loop
// counters no longer exist when a painter finally runs; capturing by reference would leave it
// reading dead variables.
void AddPieces(engine::SpriteAtlas& atlas) {
    // All six colours get 4 idle frames, 4 hit frames, 1 cleared picture and 8 burst frames, so 17
    // sprites per colour and 102 in all.
    for (int c = 1; c <= 6; ++c) {
        for (int f = 0; f < kVirusFrames; ++f) {
            Paint(atlas, N::Virus(c, f), [=] { return DrawVirus(c, f, VirusMood::Idle, kPixelsPerCell); });
            Paint(atlas, N::VirusHit(c, f), [=] { return DrawVirus(c, f, VirusMood::Hit, kPixelsPerCell); });
        }
        // The cleared icon is a single still, so the frame is fixed at 0 and its name carries no
        // number.
        Paint(atlas, N::VirusCleared(c), [=] { return DrawVirus(c, 0, VirusMood::Cleared, kPixelsPerCell); });
        // Bursts are drawn at 72 pixels, not 40, so they spill 16 pixels over each side of their
        // cell.
        for (int f = 0; f < kKillEffectFrames; ++f) Paint(atlas, N::KillEffect(c, f), [=] { return DrawKillEffect(c, f, kKillEffectSize); });
    }
    // Pills stop at colour 3. The inner loop makes all nine ordered pairs, so red-blue and
    // blue-red are separate sprites and a pair of equal colours is included.
    for (int c = 1; c <= 3; ++c) {
        Paint(atlas, N::HalfJoined(c), [=] { return DrawJoinedHalf(c, kPixelsPerCell); });
        Paint(atlas, N::HalfLone(c), [=] { return DrawLoneHalf(c, kPixelsPerCell); });
        for (int r = 1; r <= 3; ++r) Paint(atlas, N::WholePill(c, r), [=] { return DrawWholePill(c, r, kPixelsPerCell); });
    }
    for (int d = 0; d <= 9; ++d) {
        Paint(atlas, N::BonusDigit(d), [=] { return DrawBonusDigit(d); });
        Paint(atlas, N::HudDigit(d), [=] { return DrawHudDigit(d); });
    }
    for (int s = 1; s <= 3; ++s) Paint(atlas, N::BonusDecoration(s), [=] { return DrawBonusDecoration(s); });
}

void AddInterface(engine::SpriteAtlas& atlas) {
    Paint(atlas, std::string(N::Panel), [=] { return DrawPanel(); });
    Paint(atlas, std::string(N::ButtonNormal), [=] { return DrawButton(ButtonLook::Normal); });
    Paint(atlas, std::string(N::ButtonHovered), [=] { return DrawButton(ButtonLook::Hovered); });
    Paint(atlas, std::string(N::ButtonPressed), [=] { return DrawButton(ButtonLook::Pressed); });
    Paint(atlas, std::string(N::ButtonDisabled), [=] { return DrawButton(ButtonLook::Disabled); });
    Paint(atlas, std::string(N::ToggleOn), [=] { return DrawToggle(true); });
    Paint(atlas, std::string(N::ToggleOff), [=] { return DrawToggle(false); });
    Paint(atlas, std::string(N::SliderTrack), [=] { return DrawSliderTrack(false); });
    // Track and fill share one drawing function, told apart by the flag.
    Paint(atlas, std::string(N::SliderFill), [=] { return DrawSliderTrack(true); });
    Paint(atlas, std::string(N::SliderKnob), [=] { return DrawSliderKnob(); });
    Paint(atlas, std::string(N::InputField), [=] { return DrawInputField(false); });
    Paint(atlas, std::string(N::InputFieldFocused), [=] { return DrawInputField(true); });
    Paint(atlas, std::string(N::MusicOn), [=] { return DrawMusicIcon(true); });
    Paint(atlas, std::string(N::MusicOff), [=] { return DrawMusicIcon(false); });
    Paint(atlas, std::string(N::SoundOn), [=] { return DrawSoundIcon(true); });
    Paint(atlas, std::string(N::SoundOff), [=] { return DrawSoundIcon(false); });
    Paint(atlas, std::string(N::PadLeft), [=] { return DrawPadButton(PadIcon::Left); });
    Paint(atlas, std::string(N::PadRight), [=] { return DrawPadButton(PadIcon::Right); });
    Paint(atlas, std::string(N::PadDown), [=] { return DrawPadButton(PadIcon::Down); });
    Paint(atlas, std::string(N::PadRotate), [=] { return DrawPadButton(PadIcon::Rotate); });
    Paint(atlas, std::string(N::ArrowLeft), [=] { return DrawPagerArrow(false); });
    Paint(atlas, std::string(N::ArrowRight), [=] { return DrawPagerArrow(true); });
    Paint(atlas, std::string(N::PreviewBox), [=] { return DrawPreviewBox(); });
    Paint(atlas, std::string(N::CellFlash), [=] { return DrawCellFlash(kPixelsPerCell); });
    // 64 is the spinner's side in pixels; the frame number only turns the picture.
    for (int f = 0; f < kSpinnerFrames; ++f) Paint(atlas, N::Spinner(f), [=] { return DrawSpinner(64, f); });
}

void AddScenery(engine::SpriteAtlas& atlas) {
    Paint(atlas, std::string(N::FieldBackground), [=] { return DrawFieldBackground(); });
    Paint(atlas, std::string(N::FieldFrame), [=] { return DrawFieldFrame(); });
    Paint(atlas, std::string(N::LevelBackdrop), [=] { return DrawLevelBackdrop(); });
    Paint(atlas, std::string(N::StartBackdrop), [=] { return DrawStartBackdrop(); });
    Paint(atlas, std::string(N::TitleLogo), [=] { return DrawTitleLogo(); });
}

}  // namespace

engine::SpriteAtlas BuildSprites() {
    engine::SpriteAtlas atlas;
    AddPieces(atlas);
    AddInterface(atlas);
    AddScenery(atlas);
    // The illustrations are made of the pieces and the pad icons, which they ask the atlas for.
    for (int p = 1; p <= kHowToPlayPages; ++p)
        atlas.AddPainter(N::HowToPlayPage(p), [p](const engine::SpriteAtlas& self) { return DrawHowToPlayPage(p, self); });
    // The page painters take the atlas as an argument instead of capturing this local, so
    // returning it leaves no closure tied to an object whose life has ended.
    return atlas;
}

}  // namespace Assets
