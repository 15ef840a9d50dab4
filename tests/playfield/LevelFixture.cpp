#include "LevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/pillfall/LevelLayout.h"
#include "app/pillfall/LevelState.h"

Level::Level(const std::string& layout, const std::string& pills, float level, int speed, bool six, uint64_t seed) {
    runner::LevelOptions o;
    o.level = level;
    o.speed = speed;
    o.sixColours = six;
    o.seed = seed;
    if (!layout.empty()) {
        auto parsed = runner::ParseLayout(layout, 8, 16);
        EXPECT_EQ(parsed.error, "");
        o.layout = parsed.pieces;
    }
    if (!pills.empty()) {
        auto parsed = runner::ParsePillList(pills);
        EXPECT_EQ(parsed.error, "");
        o.pills = parsed.pills;
    }
    framesBefore = runner::PrepareLevel(*engine, o);
}

void Level::Script(const std::string& text) { EXPECT_EQ(script.Parse(text), ""); }

void Level::Run(int64_t frames, bool untilEnd) {
    runner::RunOptions run;
    run.frames = frames;
    run.script = &script;
    run.untilEnd = untilEnd;
    run.framesBeforeLevel = framesBefore;
    run.autoplay = autoplay;
    runner::RunLevel(*engine, run);
}

int64_t Level::RunUntilEnd(int64_t bound) {
    const auto before = static_cast<int64_t>(engine->frameCount());
    Run(bound, true);
    return static_cast<int64_t>(engine->frameCount()) - before;
}

GameFieldController& Level::field() const {
    return *engine->FindWithTag("GameField")->GetComponent<GameFieldController>();
}

nlohmann::ordered_json Level::state() const { return runner::LevelStateJson(*engine); }

std::string Level::row(int y) const {
    std::string out;
    for (int x = 0; x < 8; ++x) out += runner::LayoutChar(field()._grid.At(x, y));
    return out;
}

std::string Bottom(std::initializer_list<const char*> rowsTopFirst) {
    std::vector<std::string> rows(16 - rowsTopFirst.size(), "........");
    for (const char* r : rowsTopFirst) rows.emplace_back(r);
    std::string text;
    for (auto& r : rows) text += r + "\n";
    return text;
}
