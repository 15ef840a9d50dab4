/*
 * Draws the curtain into blank images at various cut-offs and judges it purely by the alpha it
 * leaves. Measure sorts the pixels into clear, partial and opaque, and the tests compare those
 * counts, or two frames pixel by pixel. A high cut-off means an open curtain and a low one a
 * closed curtain.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Assets/Curtain.h"

namespace {

uint32_t Alpha(uint32_t p) { return p >> 24; }

struct Coverage {
    size_t clear = 0, partial = 0, opaque = 0;
};

Coverage Measure(const engine::Image& img) {
    Coverage c;
    for (uint32_t p : img.pixels) {
        const uint32_t a = Alpha(p);
        if (a == 0) ++c.clear;
        else if (a == 255) ++c.opaque;
        else ++c.partial;
    }
    return c;
}

TEST(Curtain, OpenAtTheUpperThresholdAndClosedAtTheLower) {
    engine::Image frame(540, 960);
    for (const float smoothing : {0.0f, Assets::kDefaultCurtainSmoothing, 0.3f}) {
        for (const float open : {1.1f, 1.2f, 3.0f}) {
            Assets::DrawCurtain(frame, open, smoothing);
            EXPECT_EQ(Measure(frame).clear, frame.pixels.size()) << "cut-off " << open << " smoothing " << smoothing;
        }
        // The closed threshold moves down by the width of the soft edge: with smoothing 0.3 the
        // first value is -0.4. The frame is reused, so the next open draw must also clear these
        // opaque pixels.
        for (const float closed : {-0.1f - smoothing, -0.2f - smoothing, -5.0f}) {
            Assets::DrawCurtain(frame, closed, smoothing);
            EXPECT_EQ(Measure(frame).opaque, frame.pixels.size()) << "cut-off " << closed << " smoothing " << smoothing;
        }
    }
}

TEST(Curtain, CoverageOnlyGrowsAsTheCutOffFalls) {
    engine::Image previous(540, 960), frame(540, 960);
    const float s = Assets::kDefaultCurtainSmoothing;
    Assets::DrawCurtain(previous, 1.2f, s);
    size_t lastOpaque = 0;
    for (float cut = 1.1f; cut >= -0.2f - s; cut -= 0.05f) {
        Assets::DrawCurtain(frame, cut, s);
        for (size_t i = 0; i < frame.pixels.size(); ++i) {
            ASSERT_GE(Alpha(frame.pixels[i]), Alpha(previous.pixels[i])) << "pixel " << i << " at cut-off " << cut;
        }
        const Coverage c = Measure(frame);
        EXPECT_GE(c.opaque, lastOpaque);
        lastOpaque = c.opaque;
        // Each step is compared with the one just before it, so the copy comes after the checks.
        previous = frame;
    }
}

TEST(Curtain, SmoothingGivesASoftEdgeAndZeroAHardOne) {
    engine::Image frame(540, 960);
    Assets::DrawCurtain(frame, 0.5f, 0.0f);
    const Coverage hard = Measure(frame);
    EXPECT_EQ(hard.partial, 0u);
    EXPECT_GT(hard.clear, 0u);
    EXPECT_GT(hard.opaque, 0u);
    Assets::DrawCurtain(frame, 0.5f, 0.2f);
    // For 540x960 this asks for more than 10368 half-covered pixels.
    EXPECT_GT(Measure(frame).partial, frame.pixels.size() / 50);
}

TEST(Curtain, OtherTargetSizesAreScaled) {
    // At 0x0 both counts are zero, so that case only shows that drawing copes with an empty image.
    for (const auto& [w, h] : {std::pair{270, 480}, std::pair{1080, 1920}, std::pair{1, 1}, std::pair{0, 0}}) {
        engine::Image frame(w, h);
        Assets::DrawCurtain(frame, -1.0f, 0.1f);
        EXPECT_EQ(Measure(frame).opaque, frame.pixels.size()) << w << "x" << h;
        Assets::DrawCurtain(frame, 1.2f, 0.1f);
        EXPECT_EQ(Measure(frame).clear, frame.pixels.size()) << w << "x" << h;
    }
}

}  // namespace
