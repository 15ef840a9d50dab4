// The sprite atlas paints a picture the first time it is asked for, keeps it
// for readers who hold on to it, and lends it without keeping to a reader
// with a copy of its own (a texture).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/engine/SpriteAtlas.h"

namespace {

using engine::Image;
using engine::SpriteAtlas;

TEST(SpriteAtlas, PaintsOnFirstAskKeepsForSpriteAndLendsWithoutKeeping) {
    SpriteAtlas atlas;
    int paints = 0;
    atlas.AddPainter("Dot", [&paints](const SpriteAtlas&) {
        ++paints;
        return Image(2, 3, 0xFF00FF00u);
    });
    atlas.Add("Given", Image(1, 1, 0xFFFFFFFFu));
    EXPECT_EQ(paints, 0) << "nothing is painted before it is asked for";
    EXPECT_EQ(atlas.size(), 2u);
    EXPECT_EQ(atlas.keptCount(), 1u);

    // Lent twice: painted each time, never kept.
    int width = 0;
    EXPECT_TRUE(atlas.Lend("Dot", [&width](const Image& img) { width = img.width; }));
    EXPECT_TRUE(atlas.Lend("Dot", [](const Image&) {}));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(atlas.keptCount(), 1u);

    // Asked for as a sprite: painted once more and kept; a later loan hands the kept one.
    const Image* kept = atlas.Sprite("Dot");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->height, 3);
    EXPECT_EQ(atlas.Sprite("Dot"), kept);
    const Image* lent = nullptr;
    atlas.Lend("Dot", [&lent](const Image& img) { lent = &img; });
    EXPECT_EQ(lent, kept);
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(atlas.keptCount(), 2u);
}

TEST(SpriteAtlas, UnknownNamesGiveNothingAndLendNothing) {
    SpriteAtlas atlas;
    atlas.AddPainter("Dot", [](const SpriteAtlas&) { return Image(1, 1); });
    bool called = false;
    EXPECT_EQ(atlas.Sprite("Nope"), nullptr);
    EXPECT_FALSE(atlas.Lend("Nope", [&called](const Image&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(atlas.Has(""));
    EXPECT_TRUE(atlas.Has("Dot"));
}

// An illustration made of pieces asks the atlas for them while it is painted;
// moved into another atlas (as the app shares it), it still finds them.
TEST(SpriteAtlas, APainterMayAskForOtherPicturesAfterTheAtlasMoved) {
    SpriteAtlas built;
    built.AddPainter("Piece", [](const SpriteAtlas&) { return Image(2, 2, 0xFFFF0000u); });
    built.AddPainter("Page", [](const SpriteAtlas& self) {
        Image page(4, 2, 0xFF000000u);
        self.Lend("Piece", [&page](const Image& piece) {
            for (int y = 0; y < piece.height; ++y)
                for (int x = 0; x < piece.width; ++x) page.at(x + 2, y) = piece.at(x, y);
        });
        return page;
    });
    const SpriteAtlas atlas(std::move(built));
    const Image* page = atlas.Sprite("Page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->at(0, 0), 0xFF000000u);
    EXPECT_EQ(page->at(3, 1), 0xFFFF0000u);
    EXPECT_EQ(atlas.keptCount(), 1u) << "the piece was lent to the page, not kept";
}

// Painted ahead on other threads: the first loan hands that picture over
// (painted once, not kept), a sprite keeps it, and a painter that asks for
// other pictures meanwhile neither deadlocks nor paints them twice over.
TEST(SpriteAtlas, PaintedAheadPicturesAreHandedOverOnce) {
    SpriteAtlas atlas;
    std::atomic<int> paints{0};
    atlas.AddPainter("Piece", [&paints](const SpriteAtlas&) {
        ++paints;
        return Image(2, 2, 0xFFFF0000u);
    });
    atlas.AddPainter("Page", [&paints](const SpriteAtlas& self) {
        ++paints;
        Image page(4, 2, 0xFF000000u);
        self.Lend("Piece", [&page](const Image& piece) { page.at(3, 1) = piece.at(0, 0); });
        return page;
    });
    atlas.AddPainter("Backdrop", [&paints](const SpriteAtlas&) {
        ++paints;
        return Image(3, 1, 0xFF0000FFu);
    });
    atlas.Add("Given", Image(1, 1, 0xFFFFFFFFu));
    atlas.PaintAhead({"Page", "Backdrop", "Given", "Nope"});  // the given and the unknown are left alone
    atlas.PaintAhead({"Page"});                                  // already under way: not started twice

    uint32_t corner = 0;
    EXPECT_TRUE(atlas.Lend("Page", [&corner](const Image& img) { corner = img.at(3, 1); }));
    EXPECT_EQ(corner, 0xFFFF0000u);
    const Image* backdrop = atlas.Sprite("Backdrop");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->width, 3);
    EXPECT_EQ(paints.load(), 3) << "page, its piece, backdrop: each painted once";
    EXPECT_EQ(atlas.keptCount(), 2u) << "the given picture and the backdrop asked for as a sprite";

    // Handed over once: a second loan paints afresh, as one that was never painted ahead.
    EXPECT_TRUE(atlas.Lend("Page", [](const Image&) {}));
    EXPECT_EQ(paints.load(), 5);
}

// An atlas dropped while it still paints ahead waits for its painters.
TEST(SpriteAtlas, DroppedWhilePaintingAheadWaitsForThePainters) {
    std::atomic<bool> done{false};
    {
        SpriteAtlas atlas;
        atlas.AddPainter("Slow", [&done](const SpriteAtlas&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            done = true;
            return Image(1, 1);
        });
        atlas.PaintAhead({"Slow"});
    }
    EXPECT_TRUE(done.load());
}

// A loop that must not block asks whether pictures are still being painted
// ahead: yes while a painter runs, no once it is done or its picture taken.
TEST(SpriteAtlas, SaysWhilePicturesArePaintedAhead) {
    SpriteAtlas atlas;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    atlas.AddPainter("Held", [open](const SpriteAtlas&) {
        open.wait();
        return Image(2, 1);
    });
    atlas.AddPainter("Idle", [](const SpriteAtlas&) { return Image(1, 1); });
    EXPECT_FALSE(atlas.PaintingAhead()) << "nothing sent off yet";
    atlas.PaintAhead({"Held", "Nope"});
    EXPECT_TRUE(atlas.PaintingAhead()) << "the painter is held";
    gate.set_value();
    const Image* held = atlas.Sprite("Held");  // waits for the painter, then takes its picture
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->width, 2);
    EXPECT_FALSE(atlas.PaintingAhead());
}

// Merging takes the other atlas's pictures, painters included; a name in both takes the other's.
TEST(SpriteAtlas, MergeTakesTheOthersPictures) {
    SpriteAtlas a, b;
    a.Add("Same", Image(1, 1));
    b.AddPainter("Same", [](const SpriteAtlas&) { return Image(5, 5); });
    b.AddPainter("New", [](const SpriteAtlas&) { return Image(2, 2); });
    a.Merge(std::move(b));
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(a.Sprite("Same")->width, 5);
    EXPECT_EQ(a.Sprite("New")->width, 2);
    EXPECT_EQ(b.size(), 0u);
}

}  // namespace
