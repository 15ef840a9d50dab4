/*
 * Sets up a headless level from a text layout, a pill list and options, steps it with an input
 * script or autoplay, and reads the grid back as layout characters. A script has to be parsed
 * before the frames it should steer are run.
 */
#include "LevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "runner/LevelLayout.h"
#include "runner/LevelState.h"

Level::Level(const std::string& layout, const std::string& pills, float level, int speed, bool six, uint64_t seed) {
    runner::LevelOptions o;
    o.level = level;
    o.speed = speed;
    o.sixColours = six;
    o.seed = seed;
    Prepare(testsupport::WithField(o, layout, pills));
}

void Level::Script(const std::string& text) { EXPECT_EQ(script.Parse(text), ""); }

void Level::Run(int64_t frames, bool untilEnd) {
    runner::RunOptions run = Options(frames);
    // The run gets a pointer to the fixture's own script, not a copy of its own.
    run.script = &script;
    run.untilEnd = untilEnd;
    run.autoplay = autoplay;
    Play(run);
}

int64_t Level::RunUntilEnd(int64_t bound) {
    const auto before = static_cast<int64_t>(engine->frameCount());
    Run(bound, true);
    // The difference in the engine's frame count is the number of frames really stepped, also when
    // earlier runs came before.
    return static_cast<int64_t>(engine->frameCount()) - before;
}

GameFieldController& Level::field() const {
    return *engine->FindWithTag("GameField")->GetComponent<GameFieldController>();
}

nlohmann::ordered_json Level::state() const { return State(); }

std::string Level::row(int y) const {
    std::string out;
    for (int x = 0; x < 8; ++x) out += runner::LayoutChar(field()._grid.At(x, y));
    return out;
}

std::string Bottom(std::initializer_list<const char*> rowsTopFirst) {
    // Takes at most 16 rows. Three given rows, for example, get 13 empty ones above them.
    std::vector<std::string> rows(16 - rowsTopFirst.size(), "........");
    for (const char* r : rowsTopFirst) rows.emplace_back(r);
    std::string text;
    for (auto& r : rows) text += r + "\n";
    return text;
}
