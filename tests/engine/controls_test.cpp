// The controls table: bindings, refusals, and the text the preferences keep.
#include <gtest/gtest.h>

#include "platform/engine/Controls.h"
#include "platform/engine/Input.h"

using engine::ControlBindings;
using engine::GameAction;

TEST(ControlBindings, EachBindingIsMadeOrRefusedWithItsReason) {
    struct Case {
        GameAction action;
        const char* name;
        bool pad;
        const char* refusal;  // empty: made
    };
    const Case cases[] = {
        {GameAction::MoveLeft, "A", false, ""},
        {GameAction::MoveLeft, "left", false, ""},  // its own key again, in any case
        {GameAction::MoveLeft, "Space", false, "Space already does Turn."},
        {GameAction::Turn, "escape", false, "escape is kept for Back."},
        {GameAction::Pause, "P", false, ""},
        {GameAction::HardDrop, "F11", false, "F11 is kept for full screen."},
        {GameAction::SoftDrop, "", false, "That is not a key this game knows."},
        {GameAction::SoftDrop, "\x01", false, "That is not a key this game knows."},
        {GameAction::Turn, "y", true, ""},
        {GameAction::Turn, "dpleft", true, "D-pad left already does Move left."},
        {GameAction::Turn, "b", true, "B is kept for Back."},
        {GameAction::Turn, "start", true, "Start is kept for Back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlBindings b = ControlBindings::Defaults();
        const ControlBindings before = b;
        const uint32_t version = b.version();
        const std::string why = c.pad ? b.BindPad(c.action, c.name) : b.BindKey(c.action, c.name);
        EXPECT_EQ(why, c.refusal);
        if (why.empty()) {
            EXPECT_EQ(c.pad ? b.Of(c.action).pad : b.Of(c.action).key, c.name);
            EXPECT_GT(b.version(), version);
        } else {
            EXPECT_TRUE(b == before);
            EXPECT_EQ(b.version(), version);
        }
    }
}

TEST(ControlBindings, TheStoredTextRoundTripsAndBadTextChangesNothing) {
    ControlBindings b = ControlBindings::Defaults();
    ASSERT_EQ(b.BindKey(GameAction::MoveLeft, "A"), "");
    ASSERT_EQ(b.BindPad(GameAction::Turn, "y"), "");
    ControlBindings read = ControlBindings::Defaults();
    ASSERT_EQ(read.FromText(b.ToText()), "");
    EXPECT_TRUE(read == b);

    const std::pair<const char*, const char*> bad[] = {
        {"not json", "the stored controls are not a JSON object"},
        {"[1,2]", "the stored controls are not a JSON object"},
        {R"({"Fly":["F",""]})", "the stored controls name an unknown action 'Fly'"},
        {R"({"Turn":"Space"})", "the stored controls for Turn are not [key, button]"},
        {R"({"Turn":["Left",""],"MoveLeft":["Left",""]})", "the stored controls for Turn: Left already does Move left."},
        {R"({"Turn":["Escape",""]})", "the stored controls for Turn: Escape is kept for Back."},
    };
    for (const auto& [text, error] : bad) {
        SCOPED_TRACE(text);
        ControlBindings kept = b;
        EXPECT_EQ(kept.FromText(text), error);
        EXPECT_TRUE(kept == b);
    }
}

TEST(ControlBindings, ATableFromBeforeAnActionExistedGivesItItsDefaultWhenFree) {
    ControlBindings b;
    // No HardDrop entry, and its default key is taken by Turn.
    ASSERT_EQ(b.FromText(R"({"MoveLeft":["Left","dpleft"],"Turn":["Up","a"]})"), "");
    EXPECT_EQ(b.Of(GameAction::Turn).key, "Up");
    EXPECT_EQ(b.Of(GameAction::HardDrop).key, "");
    EXPECT_EQ(b.Of(GameAction::HardDrop).pad, "dpup");
    EXPECT_EQ(b.Of(GameAction::MoveRight).key, "Right");
}

TEST(ControlBindings, ActionsReadAsTheirButtonsInTheInput) {
    engine::Input in;
    in.SetAction(GameAction::HardDrop, true);
    EXPECT_TRUE(in.GetAction(GameAction::HardDrop));
    EXPECT_TRUE(in.GetActionDown(GameAction::HardDrop));
    EXPECT_FALSE(in.GetAction(GameAction::Turn));
    in.EndFrame();
    EXPECT_TRUE(in.GetAction(GameAction::HardDrop));
    EXPECT_FALSE(in.GetActionDown(GameAction::HardDrop));
}
