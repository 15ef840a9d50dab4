/*
 * Checks the drawn sprites as pixels: that the catalogue and the atlas agree, that sizes fit the
 * layout, and that things a player must tell apart really look different. The atlas is built once
 * for the suite and shared by the tests, which only read it. Most comparisons turn two sprites
 * into yes/no masks, by opacity or by brightness, and count the positions where they disagree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <set>
#include <string>

#include "Assets/SpriteAtlas.h"

namespace {

using engine::SpriteAtlas;
namespace N = Assets::SpriteNames;

class SpritesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { atlas_ = new SpriteAtlas(Assets::BuildSprites()); }
    static void TearDownTestSuite() {
        delete atlas_;
        atlas_ = nullptr;
    }
    static const engine::Image& Get(const std::string& name) {
        const engine::Image* img = atlas_->Sprite(name);
        // The exception fails the running test with the sprite's name in the message, where
        // dereferencing the null result would crash the whole program.
        if (!img) throw std::runtime_error("missing sprite " + name);
        return *img;
    }
    static SpriteAtlas* atlas_;
};
SpriteAtlas* SpritesTest::atlas_ = nullptr;

uint32_t Alpha(uint32_t p) { return p >> 24; }

// The silhouette: a pixel belongs to it from about half opacity, so faint edge pixels stay out and
// colour plays no part.
std::vector<bool> Mask(const engine::Image& img) {
    std::vector<bool> m;
    for (uint32_t p : img.pixels) m.push_back(Alpha(p) >= 128);
    return m;
}

// Compares position by position in row order, so the count is meaningful for sprites of the same
// width. Entries beyond the shorter mask are ignored.
int Differences(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// Pixels clearly darker or lighter than the sprite's own average: its marks,
// whatever its hue.
std::vector<bool> Marks(const engine::Image& img) {
    // The weights add up to 1, so the result stays between 0 and 255.
    auto luma = [](uint32_t p) { return 0.3f * ((p >> 16) & 0xFF) + 0.55f * ((p >> 8) & 0xFF) + 0.15f * (p & 0xFF); };
    double sum = 0;
    int n = 0;
    for (uint32_t p : img.pixels)
        if (Alpha(p) >= 200) { sum += luma(p); ++n; }
    // With no nearly opaque pixel the mean is 0, and the mask below comes out all false because it
    // asks for the same opacity.
    const float mean = n ? static_cast<float>(sum / n) : 0.0f;
    std::vector<bool> m;
    // The margin is relative to the mean: at a mean of 100, pixels below 82 or above 118 count as
    // marks. Bright and dark sprites are thus judged alike.
    for (uint32_t p : img.pixels) m.push_back(Alpha(p) >= 200 && std::abs(luma(p) - mean) > 0.18f * mean);
    return m;
}

TEST_F(SpritesTest, EveryCatalogueNameIsDrawnWithVisiblePixels) {
    const std::vector<std::string> names = N::All();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "duplicate names";
    for (const std::string& name : names) {
        const engine::Image* img = atlas_->Sprite(name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_GE(img->width, 8) << name;
        EXPECT_GE(img->height, 8) << name;
        EXPECT_LE(img->width, 1024) << name;
        ASSERT_EQ(img->pixels.size(), static_cast<size_t>(img->width) * img->height) << name;
        size_t visible = 0;
        for (uint32_t p : img->pixels) visible += Alpha(p) > 0;
        // At least one pixel in twenty must show, written as a product to avoid rounding: a 64x64
        // sprite has 4096 pixels and needs 205.
        EXPECT_GE(visible * 20, img->pixels.size()) << name << " is almost empty";
    }
    // Together with unique names that were each found above, equal counts mean the atlas holds
    // exactly the catalogue.
    EXPECT_EQ(atlas_->size(), names.size()) << "the atlas holds sprites the catalogue does not list";
}

TEST_F(SpritesTest, UnknownNamesGiveNothing) {
    EXPECT_EQ(atlas_->Sprite(""), nullptr);
    EXPECT_EQ(atlas_->Sprite("VirusBlack0"), nullptr);
    // Frames count from 0, so this index is one past the last.
    EXPECT_EQ(atlas_->Sprite(N::Virus(1, Assets::kVirusFrames)), nullptr);
    EXPECT_EQ(atlas_->Sprite(N::HalfJoined(4)), nullptr) << "pills come in three colours only";
    // Colours run from 1 to 6; 0 and 7 are the values just outside.
    EXPECT_TRUE(Assets::ColourName(0).empty());
    EXPECT_TRUE(Assets::ColourName(7).empty());
}

TEST_F(SpritesTest, SizesMatchTheLayout) {
    const int cell = Assets::kPixelsPerCell;
    struct Case { std::string name; int w, h; };
    const Case cases[] = {
        {N::Virus(1, 0), cell, cell},
        {N::VirusHit(6, 3), cell, cell},
        {N::HalfJoined(2), cell, cell},
        {N::HalfLone(3), cell, cell},
        {std::string(N::FieldBackground), Assets::kFieldColumns * cell, Assets::kFieldRows * cell},
        {std::string(N::FieldFrame), Assets::kFieldColumns * cell + 2 * Assets::kFieldFrameBorder,
         Assets::kFieldRows * cell + 2 * Assets::kFieldFrameBorder},
        {std::string(N::LevelBackdrop), Assets::kBackdropWidth, Assets::kBackdropHeight},
        {std::string(N::StartBackdrop), Assets::kBackdropWidth, Assets::kBackdropHeight},
        {N::KillEffect(4, 0), Assets::kKillEffectSize, Assets::kKillEffectSize},
        {N::HowToPlayPage(1), Assets::kHowToPlayWidth, Assets::kHowToPlayHeight},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(c.name).width, c.w) << c.name;
        EXPECT_EQ(Get(c.name).height, c.h) << c.name;
    }
    // Digits of one set share a size, so numbers line up.
    for (int d = 1; d <= 9; ++d) {
        EXPECT_EQ(Get(N::HudDigit(d)).width, Get(N::HudDigit(0)).width);
        EXPECT_EQ(Get(N::BonusDigit(d)).height, Get(N::BonusDigit(0)).height);
    }
}

TEST_F(SpritesTest, VirusColoursDifferInOutlineNotOnlyHue) {
    const int area = Assets::kPixelsPerCell * Assets::kPixelsPerCell;
    for (int a = 1; a <= 6; ++a) {
        for (int b = a + 1; b <= 6; ++b) {
            const int outline = Differences(Mask(Get(N::Virus(a, 0))), Mask(Get(N::Virus(b, 0))));
            // Marks are measured against each sprite's own average, so an evenly tinted copy of
            // the same drawing would add almost nothing here.
            const int marks = Differences(Marks(Get(N::Virus(a, 0))), Marks(Get(N::Virus(b, 0))));
            // Either the body outline or the marks on it must tell them apart clearly.
            EXPECT_GE(outline + marks, area / 12) << Assets::ColourName(a) << " vs " << Assets::ColourName(b);
            // Strong marks cannot make up for this one: the silhouettes alone must differ too.
            // With a 60-pixel cell the area is 3600, so the sum must reach 300 and the outline 90.
            EXPECT_GE(outline, area / 40) << Assets::ColourName(a) << " vs " << Assets::ColourName(b);
        }
    }
}

TEST_F(SpritesTest, PillColoursCarryDifferentMarks) {
    for (int a = 1; a <= 3; ++a) {
        for (int b = a + 1; b <= 3; ++b) {
            // Both shapes are checked, as a half keeps its colour but changes sprite when it loses
            // its partner.
            for (const bool lone : {false, true}) {
                const std::string na = lone ? N::HalfLone(a) : N::HalfJoined(a);
                const std::string nb = lone ? N::HalfLone(b) : N::HalfJoined(b);
                EXPECT_GE(Differences(Marks(Get(na)), Marks(Get(nb))), 60) << na << " vs " << nb;
            }
        }
    }
}

TEST_F(SpritesTest, JoinedHalfMeetsItsPartnerOnTheRightEdge) {
    for (int c = 1; c <= 3; ++c) {
        const engine::Image& half = Get(N::HalfJoined(c));
        const int mid = half.height / 2;
        // Flat and opaque where the partner touches, round (clear) at the far end.
        for (int y = mid - 8; y <= mid + 8; ++y) EXPECT_EQ(Alpha(half.at(half.width - 1, y)), 255u) << "row " << y;
        EXPECT_EQ(Alpha(half.at(0, mid)), 0u);
        // The corner stays clear, so the flat side does not fill the full height of the cell.
        EXPECT_EQ(Alpha(half.at(half.width - 1, 0)), 0u);
        const engine::Image& lone = Get(N::HalfLone(c));
        EXPECT_EQ(Alpha(lone.at(lone.width - 1, mid)), 0u) << "a lone half is round";
    }
}

TEST_F(SpritesTest, AnimationsMoveAndCountersHaveThreeLooks) {
    for (int c = 1; c <= 6; ++c) {
        for (int f = 1; f < Assets::kVirusFrames; ++f) {
            // Whole pixel arrays are compared, so one changed pixel is enough. Only neighbouring
            // frames are checked, not the step from the last back to the first.
            EXPECT_NE(Get(N::Virus(c, f)).pixels, Get(N::Virus(c, f - 1)).pixels) << N::Virus(c, f);
        }
        EXPECT_NE(Get(N::VirusHit(c, 0)).pixels, Get(N::Virus(c, 0)).pixels);
        EXPECT_NE(Get(N::VirusCleared(c)).pixels, Get(N::Virus(c, 0)).pixels);
        // The burst spreads out and fades away.
        auto opacity = [&](int f) {
            uint64_t sum = 0;
            for (uint32_t p : Get(N::KillEffect(c, f)).pixels) sum += Alpha(p);
            return sum;
        };
        // Summed alpha falls when pixels vanish and also when they turn fainter. The last frame
        // must keep less than a third of frame 1: from 9000, below 3000.
        EXPECT_LT(opacity(Assets::kKillEffectFrames - 1), opacity(1) / 3) << Assets::ColourName(c);
    }
}

// Every pair within a set is compared by silhouette, 45 pairs for ten digits, so a difference in
// colour alone would not pass.
TEST_F(SpritesTest, DigitsAreDistinct) {
    for (int a = 0; a <= 9; ++a) {
        for (int b = a + 1; b <= 9; ++b) {
            EXPECT_GE(Differences(Mask(Get(N::HudDigit(a))), Mask(Get(N::HudDigit(b)))), 20) << a << " vs " << b;
            EXPECT_GE(Differences(Mask(Get(N::BonusDigit(a))), Mask(Get(N::BonusDigit(b)))), 30) << a << " vs " << b;
        }
    }
}

TEST_F(SpritesTest, FieldFrameLeavesTheGridVisible) {
    const engine::Image& frame = Get(std::string(N::FieldFrame));
    const int b = Assets::kFieldFrameBorder;
    // Inside the border everything is see-through; the border itself is solid.
    EXPECT_EQ(Alpha(frame.at(frame.width / 2, frame.height / 2)), 0u);
    // Eight pixels in from the inner corner on both axes, which leaves the frame a little room to
    // round that corner.
    EXPECT_EQ(Alpha(frame.at(b + 8, b + 8)), 0u);
    // Half the border width lands in the middle of the band, away from its edges, here on the left
    // and below at the bottom.
    EXPECT_EQ(Alpha(frame.at(b / 2, frame.height / 2)), 255u);
    EXPECT_EQ(Alpha(frame.at(frame.width / 2, frame.height - 1 - b / 2)), 255u);
}

}  // namespace
