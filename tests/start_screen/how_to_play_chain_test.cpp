// The how-to-play page about chains shows what the level shows: the chain
// badge with the word "CHAIN" over it, in the level's gold.
#ifdef PF_HAVE_SDL
#include "DrawnScene.h"
#include "Scripts/start_screen/HowToPlayUIManager.h"
#include "platform/engine/ui/Text.h"

namespace starttest {
namespace {

class HowToPlayChain : public DrawnSceneTest {};

TEST_F(HowToPlayChain, ThePageShowsTheBadgeWithTheLevelsWordOverIt) {
    Launch();
    ui().EndLoading();
    auto* pager = e().FindObjectOfType<HowToPlayUIManager>();
    ASSERT_NE(pager, nullptr);
    for (int i = 0; i < 3; ++i) pager->RightArrowClick();
    Step(2);
    ASSERT_EQ(pager->currentPage(), 4);
    const engine::Image page = Frame();
    Keep(page, "how_to_play_4");

    engine::GameObject* word = Named("ChainWord");
    ASSERT_NE(word, nullptr);
    ASSERT_TRUE(word->activeInHierarchy());
    EXPECT_EQ(word->GetComponent<engine::ui::Text>()->text, "CHAIN");
    // Its gold is drawn, just over the badge's digits (the badge's own gold is a deeper one).
    const engine::ui::Rect r = RectOf(*word);
    int gold = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Rgb p = PixelAt(page, x, y);
            gold += std::abs(p.r - 255) <= 8 && std::abs(p.g - 214) <= 10 && std::abs(p.b - 102) <= 14;
        }
    EXPECT_GT(gold, 40);
    // The word leaves the picture's badge in view: it ends above the badge's middle.
    const engine::ui::Rect picture = RectOf(*word->transform().parent()->transform().Find("Illustration"));
    EXPECT_LT(r.y + r.height, picture.y + 70 - 12);
    EXPECT_NEAR(r.x + r.width / 2, picture.x + 336, 1.0f);
    // On the other pages it is not there.
    pager->LeftArrowClick();
    Step(1);
    EXPECT_FALSE(word->activeInHierarchy());
}

}  // namespace
}  // namespace starttest
#endif
