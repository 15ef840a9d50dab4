#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/NumberText.h"

namespace {

TEST(NumberText, ShortestTextOfTheSliderValues) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {15, "15"}, {20, "20"}, {7.5f, "7.5"}, {0.1f, "0.1"}, {-2.25f, "-2.25"}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::ShortestText(c.value), c.text);
        EXPECT_EQ(engine::ShortestTextByPrintf(c.value), c.text);
    }
}

// The printf path stands in where to_chars is missing, so it must give the
// same text: every value reads back exactly, in as few digits.
TEST(NumberText, PrintfPathMatchesToChars) {
    const float specials[] = {1e-45f, 1.17549435e-38f, 3.4028235e38f, 16777217.0f, 0.3f, 1.0f / 3.0f, 123456.789f};
    for (float v : specials) EXPECT_EQ(engine::ShortestTextByPrintf(v), engine::ShortestText(v)) << v;
    float v = 0.0001f;
    for (int i = 0; i < 2000; ++i, v *= 1.0137f) {
        const std::string text = engine::ShortestTextByPrintf(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
        EXPECT_EQ(text, engine::ShortestText(v));
    }
}

TEST(NumberText, NotANumberAndInfinityAreSpelledOut) {
    EXPECT_EQ(engine::ShortestTextByPrintf(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(engine::ShortestTextByPrintf(std::nanf("")), "nan");
}

}  // namespace
