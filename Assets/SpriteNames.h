#pragma once
// The catalogue of procedural sprites: every name the atlas holds, plus the
// sizes the scenes need to lay them out. Colour arguments use the game's colour
// code: 1 red, 2 blue, 3 yellow, 4 purple, 5 orange, 6 green.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

// One grid cell is one world unit and this many pixels at the 540 x 960 layout.
inline constexpr int kPixelsPerCell = 40;
inline constexpr int kFieldColumns = 8;
inline constexpr int kFieldRows = 16;
// "FieldBackground" is exactly the grid (320 x 640); "FieldFrame" is the grid
// plus this border on every side (352 x 672) with a transparent inside.
inline constexpr int kFieldFrameBorder = 16;

inline constexpr int kVirusFrames = 4;       // idle loop, also the hit loop
inline constexpr float kVirusFramesPerSecond = 6.0f;  // at animation speed 1
inline constexpr int kKillEffectFrames = 8;  // played once; the last frame is nearly clear
inline constexpr float kKillEffectFramesPerSecond = 14.0f;
inline constexpr int kKillEffectSize = 72;   // square, centred on the cell
inline constexpr int kSpinnerFrames = 8;    // one turn of the work-in-progress spinner
inline constexpr int kHowToPlayWidth = 400;
inline constexpr int kHowToPlayHeight = 300;
inline constexpr int kHowToPlayPages = 5;  // four of play, then the six-colour rule
inline constexpr int kBackdropWidth = 540;
inline constexpr int kBackdropHeight = 960;

// Nine-slice borders (same on all four sides) for the stretchable UI pieces.
inline constexpr int kPanelSlice = 28;
inline constexpr int kButtonSlice = 26;
inline constexpr int kInputFieldSlice = 16;
inline constexpr int kSliderTrackSlice = 12;

// "Red", "Blue", ... for colour codes 1 to 6; empty for anything else.
inline std::string_view ColourName(int colour) {
    static constexpr std::array<std::string_view, 6> kNames = {"Red", "Blue", "Yellow", "Purple", "Orange", "Green"};
    return colour >= 1 && colour <= 6 ? kNames[static_cast<size_t>(colour - 1)] : std::string_view{};
}

namespace SpriteNames {

inline constexpr std::string_view LevelBackdrop = "LevelBackdrop";
inline constexpr std::string_view StartBackdrop = "StartBackdrop";
inline constexpr std::string_view FieldBackground = "FieldBackground";
inline constexpr std::string_view FieldFrame = "FieldFrame";
inline constexpr std::string_view PreviewBox = "PreviewBox";  // holds the next pill (two cells)
inline constexpr std::string_view TitleLogo = "TitleLogo";

inline constexpr std::string_view Panel = "Panel";
inline constexpr std::string_view ButtonNormal = "ButtonNormal";
inline constexpr std::string_view ButtonHovered = "ButtonHovered";
inline constexpr std::string_view ButtonPressed = "ButtonPressed";
inline constexpr std::string_view ButtonDisabled = "ButtonDisabled";
inline constexpr std::string_view ToggleOn = "ToggleOn";
inline constexpr std::string_view ToggleOff = "ToggleOff";
inline constexpr std::string_view SliderTrack = "SliderTrack";
inline constexpr std::string_view SliderFill = "SliderFill";  // the filled part, same size as the track
inline constexpr std::string_view SliderKnob = "SliderKnob";
inline constexpr std::string_view InputField = "InputField";
inline constexpr std::string_view InputFieldFocused = "InputFieldFocused";
inline constexpr std::string_view MusicOn = "MusicOn";
inline constexpr std::string_view MusicOff = "MusicOff";
inline constexpr std::string_view SoundOn = "SoundOn";
inline constexpr std::string_view SoundOff = "SoundOff";
inline constexpr std::string_view PadLeft = "PadLeft";
inline constexpr std::string_view PadRight = "PadRight";
inline constexpr std::string_view PadDown = "PadDown";
inline constexpr std::string_view PadRotate = "PadRotate";
inline constexpr std::string_view ArrowLeft = "ArrowLeft";    // pager arrows
inline constexpr std::string_view ArrowRight = "ArrowRight";
inline constexpr std::string_view CellFlash = "CellFlash";  // a cleared cell's flash, one cell, white

inline std::string Numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

// Idle animation of a virus, frame 0 to kVirusFrames - 1: "VirusRed0".
inline std::string Virus(int colour, int frame) { return Numbered("Virus" + std::string(ColourName(colour)), frame); }
// HUD counter icon in its hit animation: "VirusRedHit0".
inline std::string VirusHit(int colour, int frame) {
    return Numbered("Virus" + std::string(ColourName(colour)) + "Hit", frame);
}
// HUD counter icon once its colour is cleared: "VirusRedCleared".
inline std::string VirusCleared(int colour) { return "Virus" + std::string(ColourName(colour)) + "Cleared"; }
// Pill halves exist for colours 1 to 3. The joined half is drawn with its
// partner to the right (flat side on the right edge); the game turns it.
inline std::string HalfJoined(int colour) { return "Half" + std::string(ColourName(colour)) + "Joined"; }
inline std::string HalfLone(int colour) { return "Half" + std::string(ColourName(colour)) + "Lone"; }
// A whole capsule lying flat, halves of colours 1 to 3 left and right: "PillRedBlue".
// The title screen's drifting pills.
inline std::string WholePill(int left, int right) {
    return "Pill" + std::string(ColourName(left)) + std::string(ColourName(right));
}
// Kill burst, frame 0 to kKillEffectFrames - 1: "KillRed0".
inline std::string KillEffect(int colour, int frame) { return Numbered("Kill" + std::string(ColourName(colour)), frame); }
// Bonus popup digits "BonusDigit0" ... "BonusDigit9".
inline std::string BonusDigit(int digit) { return Numbered("BonusDigit", digit); }
// Bonus decorations of rising strength, 1 (sparkles) to 3 (star burst).
inline std::string BonusDecoration(int strength) { return Numbered("BonusDecoration", strength); }
// HUD digits "Number0" ... "Number9" (score, counters, level).
inline std::string HudDigit(int digit) { return Numbered("Number", digit); }
// The work-in-progress spinner, frame 0 to kSpinnerFrames - 1, each an eighth of a turn on: "Spinner0".
inline std::string Spinner(int frame) { return Numbered("Spinner", frame); }
// How-to-play illustrations, pages 1 to 4: pills, lines, viruses, cascades.
inline std::string HowToPlayPage(int page) { return Numbered("HowToPlay", page); }

// Every name above, in a stable order.
inline std::vector<std::string> All() {
    std::vector<std::string> names;
    for (std::string_view n : {LevelBackdrop, StartBackdrop, FieldBackground, FieldFrame, PreviewBox, TitleLogo, Panel,
                               ButtonNormal, ButtonHovered, ButtonPressed, ButtonDisabled, ToggleOn, ToggleOff,
                               SliderTrack, SliderFill, SliderKnob, InputField, InputFieldFocused, MusicOn, MusicOff,
                               SoundOn, SoundOff, PadLeft, PadRight, PadDown, PadRotate, ArrowLeft, ArrowRight,
                               CellFlash}) {
        names.emplace_back(n);
    }
    for (int c = 1; c <= 6; ++c) {
        for (int f = 0; f < kVirusFrames; ++f) names.push_back(Virus(c, f));
        for (int f = 0; f < kVirusFrames; ++f) names.push_back(VirusHit(c, f));
        names.push_back(VirusCleared(c));
        for (int f = 0; f < kKillEffectFrames; ++f) names.push_back(KillEffect(c, f));
    }
    for (int c = 1; c <= 3; ++c) {
        names.push_back(HalfJoined(c));
        names.push_back(HalfLone(c));
        for (int r = 1; r <= 3; ++r) names.push_back(WholePill(c, r));
    }
    for (int d = 0; d <= 9; ++d) names.push_back(BonusDigit(d));
    for (int s = 1; s <= 3; ++s) names.push_back(BonusDecoration(s));
    for (int d = 0; d <= 9; ++d) names.push_back(HudDigit(d));
    for (int p = 1; p <= kHowToPlayPages; ++p) names.push_back(HowToPlayPage(p));
    for (int f = 0; f < kSpinnerFrames; ++f) names.push_back(Spinner(f));
    return names;
}

}  // namespace SpriteNames
}  // namespace Assets
