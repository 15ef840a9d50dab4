#pragma once
// What the game's command line asked for, as read and checked by CommandLine.cpp
// and then played by the level or the match launch.
#include <cstdint>
#include <string>

#include "platform/sdl/RendererChoice.h"

namespace launch {

// The exit code of a command line the game refuses.
inline constexpr int kUsageError = 2;

// A run without --frames or --until-end: ten seconds at the standard step.
inline constexpr int64_t kDefaultFrames = 600;
// The step a person plays at and a proof is recorded at.
inline constexpr float kStandardStep = 1.0f / 60.0f;

inline constexpr int kMinWindowSide = 100;
inline constexpr int kMaxWindowSide = 16384;

struct AppFlags {
    bool headless = false;
    float level = 0;
    int speed = 1;
    bool six = false;
    uint64_t seed = 0;
    std::string layoutFile, stateOut, pillList, inputFile, recordFile;
    int64_t frames = -1;
    float dt = kStandardStep;
    bool untilEnd = false, autoplay = false;
    std::string dataDir, settingsFile, cloud;
    std::string scores = "open", verifier;
    std::string screenshot;
    int screenshotFrames = 0;
    bool mute = false;
    bool fullscreen = false;
    std::string windowSize;
    std::string renderer;
    bool firstFrameTime = false;
    bool start = false;
    std::string uiFile;
    std::string proofOut;
    int startScore = 0;
    std::string versus, input2File, recordVersus, room;
    std::string watch;
    float level2 = 0;
    int speed2 = 1;

    // Which flags were on the command line at all (a default value and a given one can be equal).
    struct Given {
        bool level = false, speed = false, six = false, seed = false, layout = false, pills = false;
        bool scores = false, verifier = false, screenshotFrames = false, proofOut = false, startScore = false;
        bool versus = false, level2 = false, speed2 = false, input2 = false, watch = false;
    } given;

    // Worked out from the flags once they are checked.
    int windowWidth = 0, windowHeight = 0;  // 0: the backend's choice
    sdl::RendererKind rendererKind = sdl::RendererKind::Automatic;
    // Whether the player asked for a level straight away (else the window starts at the menu).
    bool directLevel = false;
};

}  // namespace launch
