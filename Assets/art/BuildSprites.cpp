#include "Assets/SpriteAtlas.h"

#include <future>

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

void AddPieces(engine::SpriteAtlas& atlas) {
    for (int c = 1; c <= 6; ++c) {
        for (int f = 0; f < kVirusFrames; ++f) {
            atlas.Add(N::Virus(c, f), DrawVirus(c, f, VirusMood::Idle, kPixelsPerCell));
            atlas.Add(N::VirusHit(c, f), DrawVirus(c, f, VirusMood::Hit, kPixelsPerCell));
        }
        atlas.Add(N::VirusCleared(c), DrawVirus(c, 0, VirusMood::Cleared, kPixelsPerCell));
        for (int f = 0; f < kKillEffectFrames; ++f) atlas.Add(N::KillEffect(c, f), DrawKillEffect(c, f, kKillEffectSize));
    }
    for (int c = 1; c <= 3; ++c) {
        atlas.Add(N::HalfJoined(c), DrawJoinedHalf(c, kPixelsPerCell));
        atlas.Add(N::HalfLone(c), DrawLoneHalf(c, kPixelsPerCell));
    }
    for (int d = 0; d <= 9; ++d) {
        atlas.Add(N::BonusDigit(d), DrawBonusDigit(d));
        atlas.Add(N::HudDigit(d), DrawHudDigit(d));
    }
    for (int s = 1; s <= 3; ++s) atlas.Add(N::BonusDecoration(s), DrawBonusDecoration(s));
}

void AddInterface(engine::SpriteAtlas& atlas) {
    atlas.Add(std::string(N::Panel), DrawPanel());
    atlas.Add(std::string(N::ButtonNormal), DrawButton(ButtonLook::Normal));
    atlas.Add(std::string(N::ButtonHovered), DrawButton(ButtonLook::Hovered));
    atlas.Add(std::string(N::ButtonPressed), DrawButton(ButtonLook::Pressed));
    atlas.Add(std::string(N::ButtonDisabled), DrawButton(ButtonLook::Disabled));
    atlas.Add(std::string(N::ToggleOn), DrawToggle(true));
    atlas.Add(std::string(N::ToggleOff), DrawToggle(false));
    atlas.Add(std::string(N::SliderTrack), DrawSliderTrack(false));
    atlas.Add(std::string(N::SliderFill), DrawSliderTrack(true));
    atlas.Add(std::string(N::SliderKnob), DrawSliderKnob());
    atlas.Add(std::string(N::InputField), DrawInputField(false));
    atlas.Add(std::string(N::InputFieldFocused), DrawInputField(true));
    atlas.Add(std::string(N::MusicOn), DrawMusicIcon(true));
    atlas.Add(std::string(N::MusicOff), DrawMusicIcon(false));
    atlas.Add(std::string(N::SoundOn), DrawSoundIcon(true));
    atlas.Add(std::string(N::SoundOff), DrawSoundIcon(false));
    atlas.Add(std::string(N::PadLeft), DrawPadButton(PadIcon::Left));
    atlas.Add(std::string(N::PadRight), DrawPadButton(PadIcon::Right));
    atlas.Add(std::string(N::PadDown), DrawPadButton(PadIcon::Down));
    atlas.Add(std::string(N::PadRotate), DrawPadButton(PadIcon::Rotate));
    atlas.Add(std::string(N::ArrowLeft), DrawPagerArrow(false));
    atlas.Add(std::string(N::ArrowRight), DrawPagerArrow(true));
    atlas.Add(std::string(N::PreviewBox), DrawPreviewBox());
    atlas.Add(std::string(N::CellFlash), DrawCellFlash(kPixelsPerCell));
    for (int f = 0; f < kSpinnerFrames; ++f) atlas.Add(N::Spinner(f), DrawSpinner(64, f));
}

void AddScenery(engine::SpriteAtlas& atlas) {
    atlas.Add(std::string(N::FieldBackground), DrawFieldBackground());
    atlas.Add(std::string(N::FieldFrame), DrawFieldFrame());
    atlas.Add(std::string(N::LevelBackdrop), DrawLevelBackdrop());
    atlas.Add(std::string(N::StartBackdrop), DrawStartBackdrop());
    atlas.Add(std::string(N::TitleLogo), DrawTitleLogo());
}

}  // namespace

engine::SpriteAtlas BuildSprites() {
    // The large pictures take about as long as everything else together, so
    // they are drawn on a second thread. The painters share no state.
    auto scenery = std::async(std::launch::async, [] {
        engine::SpriteAtlas part;
        AddScenery(part);
        return part;
    });
    engine::SpriteAtlas atlas;
    AddPieces(atlas);
    AddInterface(atlas);
    atlas.Merge(scenery.get());
    // The illustrations reuse the pieces and the pad icons, so they come last.
    for (int p = 1; p <= kHowToPlayPages; ++p) atlas.Add(N::HowToPlayPage(p), DrawHowToPlayPage(p, atlas));
    return atlas;
}

}  // namespace Assets
