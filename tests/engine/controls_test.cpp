// The controls table: bindings, refusals, and the text the preferences keep.
#include <gtest/gtest.h>

#include "platform/engine/Controls.h"
#include "platform/engine/Input.h"

using engine::ControlBindings;
using engine::GameAction;

// The rows don't depend on one another: the loop builds a fresh default table for each, so a key
// taken in one row is free again in the next.
TEST(ControlBindings, EachBindingIsMadeOrRefusedWithItsReason) {
    struct Case {
        GameAction action;
        // Handed over as typed and, when the binding is made, expected back letter for letter:
        // "left" is stored as "left", not in the spelling of the default.
        const char* name;
        bool pad;
        const char* refusal;  // empty: made
    };
    // A refusal for a key repeats the name as it was typed ("escape is kept for Back."), while one
    // for a pad button uses its readable name, so "dpleft" is reported as "D-pad left".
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
            // The version grows even in the row that gives Move left its own key again in another
            // case, so a made binding counts as a change whether or not the key differs.
            EXPECT_GT(b.version(), version);
        } else {
            // A refusal must leave nothing half done: the table compares equal and the version
            // stands still, so code that watches the version sees no change.
            EXPECT_TRUE(b == before);
            EXPECT_EQ(b.version(), version);
        }
    }
}

TEST(ControlBindings, TheStoredTextRoundTripsAndBadTextChangesNothing) {
    ControlBindings b = ControlBindings::Defaults();
    ASSERT_EQ(b.BindKey(GameAction::MoveLeft, "A"), "");
    ASSERT_EQ(b.BindPad(GameAction::Turn, "y"), "");
    // Reading starts from plain defaults, so the two tables can only match if both the changed key
    // and the changed button came through the text.
    ControlBindings read = ControlBindings::Defaults();
    ASSERT_EQ(read.FromText(b.ToText()), "");
    EXPECT_TRUE(read == b);

    // The rows fail at successive depths: the text doesn't parse, it parses to an array, an action
    // is unknown, an entry has the wrong shape, and last a well-formed pair breaks a binding rule.
    // In that last kind the message is the binding's own refusal behind a prefix naming the
    // action.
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
        // The copy holds two bindings that differ from the defaults, so a failed read that fell
        // back to the defaults would be caught as well as one that kept part of the text.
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
    // Key and button are filled in separately. Turn holds Up, so Hard drop is left without a key
    // rather than taking it back, yet it still gets its default button, which nobody claimed.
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
    // Ending the frame clears only the "went down" edge; the held state stays until the action is
    // set again.
    in.EndFrame();
    EXPECT_TRUE(in.GetAction(GameAction::HardDrop));
    EXPECT_FALSE(in.GetActionDown(GameAction::HardDrop));
}

// Player two's table starts on the letters and stays player two's through a
// stored text, a text that leaves actions out, and a reset.
TEST(ControlBindings, PlayerTwosTableKeepsItsOwnDefaults) {
    const ControlBindings one = ControlBindings::Defaults(0), two = ControlBindings::Defaults(1);
    EXPECT_TRUE(one == ControlBindings::Defaults());
    // An index out of range gives player one's table instead of failing.
    EXPECT_EQ(ControlBindings::Defaults(7).player(), 0);  // no third player
    ASSERT_EQ(two.player(), 1);
    const struct {
        GameAction action;
        const char* key;
    } letters[] = {{GameAction::MoveLeft, "A"}, {GameAction::MoveRight, "D"}, {GameAction::SoftDrop, "S"},
                   {GameAction::Turn, "W"},     {GameAction::Pause, "Escape"}};
    for (const auto& l : letters) {
        EXPECT_EQ(two.Of(l.action).key, l.key);
        EXPECT_EQ(two.Of(l.action).pad, one.Of(l.action).pad);  // a pad of one's own, the same buttons
    }
    // No key of one table does another action in the other, so both fit on one keyboard.
    for (size_t i = 0; i < engine::kGameActionCount; ++i) {
        const auto a = static_cast<GameAction>(i);
        // Asks player one's table who holds player two's key. Nobody is fine, and so is the same
        // action, since the key then means the same thing in both tables.
        const auto holder = one.KeyHolder(two.Of(a).key);
        EXPECT_TRUE(!holder || *holder == a) << two.Of(a).key;
    }

    ControlBindings b = ControlBindings::Defaults(1);
    // Only one action is named, so the others have to be filled from defaults, and the table's
    // player decides which: Move right becomes D, not Right.
    ASSERT_EQ(b.FromText(R"({"MoveLeft":["J",""]})"), "");
    EXPECT_EQ(b.Of(GameAction::MoveLeft).key, "J");
    EXPECT_EQ(b.Of(GameAction::MoveRight).key, "D");  // left out: player two's default
    EXPECT_EQ(b.player(), 1);
    b.ClearKey(GameAction::Turn);
    EXPECT_EQ(b.Of(GameAction::Turn).key, "");
    // Clearing must also free the key for lookups, not just blank the entry, or W would still
    // count as taken.
    EXPECT_FALSE(b.KeyHolder("W").has_value());
    // Undoes both changes at once, J back to A and the empty key back to W, without turning the
    // table into player one's.
    b.ResetToDefaults();
    EXPECT_TRUE(b == two);
    EXPECT_EQ(b.player(), 1);
}
