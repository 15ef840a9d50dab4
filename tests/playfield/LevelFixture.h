#pragma once
// A level scene run headless from a small layout, a pill list and an input
// script, the way the runner does it.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/playfield/GameFieldController.h"
#include "runner/HeadlessRunner.h"
#include "platform/engine/Engine.h"
#include "tests/support/HeadlessLevel.h"

struct Level : testsupport::HeadlessLevel {
    runner::InputScript script;
    bool autoplay = false;

    // layout: 16 lines of 8 characters, top row first ("" for the random placement).
    explicit Level(const std::string& layout = "", const std::string& pills = "", float level = 0, int speed = 1,
                   bool six = false, uint64_t seed = 1);

    void Script(const std::string& text);
    // Steps n frames (with the script, if any); returns false if the level ended earlier.
    void Run(int64_t frames, bool untilEnd = false);
    int64_t RunUntilEnd(int64_t bound = 60 * 120);

    GameFieldController& field() const;
    nlohmann::ordered_json state() const;
    std::string row(int y) const;  // the grid row y (0 = bottom) as layout characters
};

// A 16-row layout from the given bottom rows (listed top first); the rows above are empty.
std::string Bottom(std::initializer_list<const char*> rowsTopFirst);
