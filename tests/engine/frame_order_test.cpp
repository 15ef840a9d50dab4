// The frame contract the game relies on: creation, first frame, every frame,
// routines, delayed calls, deferred removal, scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Writes its lifecycle calls to a log shared by several objects, with its id in front, so one list
// shows the order between objects as well as within one.
class Recorder : public Component {
public:
    Recorder(Log& log, std::string id) : log_(log), id_(std::move(id)) {}
    void Awake() override { log_.push_back(id_ + ":Awake"); }
    void Start() override { log_.push_back(id_ + ":Start"); }
    void Update() override {
        log_.push_back(id_ + ":Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override { log_.push_back(id_ + ":OnDestroy"); }
    void OnLevelWasLoaded(const std::string& s) override { log_.push_back(id_ + ":Loaded:" + s); }
    // Runs after the Update line is logged, so whatever it sets off appears behind that line. Left
    // empty, the component only records.
    std::function<void(Recorder&)> onUpdate;

    Routine Waiter(float seconds) {
        log_.push_back(id_ + ":routine-begin");
        co_await WaitForSeconds(seconds);
        log_.push_back(id_ + ":routine-end");
    }
    // Leaves one line before each wait and one after the last. The first is written inside
    // StartRoutine itself, the others one frame apart.
    Routine Frames() {
        log_.push_back(id_ + ":f0");
        co_await NextFrame();
        log_.push_back(id_ + ":f1");
        co_await NextFrame();
        log_.push_back(id_ + ":f2");
    }

private:
    Log& log_;
    std::string id_;
};

// A quarter second is exact in binary, so repeated steps add up to 0.5, 0.75 and 1.0 without
// rounding and the tests can name the exact frame in which something falls due.
constexpr float kDt = 0.25f;

}  // namespace

TEST(FrameOrder, CreationFirstFrameEveryFrame) {
    Engine e;
    Log log;
    auto& a = e.CreateObject("a").AddComponent<Recorder>(log, "A");
    EXPECT_EQ(log, (Log{"A:Awake"}));  // Awake at creation, outside a frame
    a.onUpdate = [&](Recorder& self) {
        // The count already reads 1 inside the first Step. Without this guard a new B and another
        // Ping would appear in frame 2 as well.
        if (e.frameCount() == 1) {
            // B wakes at once, in the middle of A's update, but its Start and first Update wait
            // for frame 2.
            e.CreateObject("b").AddComponent<Recorder>(log, "B");
            // A delay of zero does not call Ping on the spot: it runs later in the same frame,
            // after the routines have resumed, which is why A:f1 comes before A:Ping.
            self.Invoke("Ping", 0);
        }
    };
    a.DefineInvokable("Ping", [&] { log.push_back("A:Ping"); });
    a.StartRoutine(a.Frames());
    e.Step(kDt);
    e.Step(kDt);
    // The routine began before frame 1, so its one-frame wait ends in frame 1,
    // before the delayed call of that frame.
    const Log want{"A:Awake", "A:f0",     "A:Start",  "A:Update", "B:Awake", "A:f1", "A:Ping",  // frame 1
                   "B:Start", "A:Update", "B:Update", "A:f2"};                                  // frame 2
    EXPECT_EQ(log, want);
}

TEST(FrameOrder, DestroyIsDeferredToTheEndOfTheFrameChildrenFirst) {
    Engine e;
    Log log;
    auto& parent = e.CreateObject("parent");
    parent.SetTag("Thing");
    parent.AddComponent<Recorder>(log, "P");
    auto& child = e.CreateObject("child", &parent);
    child.AddComponent<Recorder>(log, "C");
    // The references are taken before the removal because they can still be asked afterwards
    // whether their object lives, which a plain pointer can't answer.
    ObjectRef ref = &parent, childRef = &child;
    bool seenInSameFrame = false;
    auto& watcher = e.CreateObject("w").AddComponent<Recorder>(log, "W");
    watcher.onUpdate = [&](Recorder&) {
        if (e.frameCount() == 1) {
            e.Destroy(ref.get());
            // Evaluated right after Destroy, within the same frame: the parent can still be found
            // by its tag and used through the reference, and is already marked as condemned.
            seenInSameFrame = e.FindWithTag("Thing") != nullptr && ref.alive() && ref->condemned();
        }
    };
    e.Step(kDt);
    EXPECT_TRUE(seenInSameFrame);
    EXPECT_FALSE(ref.alive());
    EXPECT_FALSE(childRef.alive());
    EXPECT_EQ(e.FindWithTag("Thing"), nullptr);
    // Children are removed before their parent.
    auto c = std::find(log.begin(), log.end(), "C:OnDestroy");
    // Both positions are checked against the end first, since a missing line would otherwise make
    // the comparison meaningless.
    auto p = std::find(log.begin(), log.end(), "P:OnDestroy");
    ASSERT_NE(c, log.end());
    ASSERT_NE(p, log.end());
    EXPECT_LT(c, p);
}

TEST(FrameOrder, DelayedDestroyAndInvokeFollowGameTime) {
    Engine e;
    Log log;
    auto& obj = e.CreateObject("o");
    auto& r = obj.AddComponent<Recorder>(log, "R");
    r.DefineInvokable("Later", [&] { log.push_back("later@" + std::to_string(e.frameCount())); });
    r.Invoke("Later", 0.5f);  // due at t = 0.5: frame 2
    r.Invoke("Later", 5.0f);
    // Cancelling goes by name and drops both pending calls, the one due at 0.5 s and the one due
    // at 5 s. The call made after it is the only one left, so "later@2" must be logged once, not
    // twice.
    r.CancelInvoke("Later");
    EXPECT_FALSE(r.IsInvoking("Later"));
    r.Invoke("Later", 0.5f);
    auto& doomed = e.CreateObject("doomed");
    ObjectRef d = &doomed;
    // With steps of 0.25 s this falls due in the third, so the object is checked as alive after
    // two steps and gone after three.
    e.Destroy(&doomed, 0.75f);  // frame 3
    e.Step(kDt);
    e.Step(kDt);
    EXPECT_TRUE(d.alive());
    e.Step(kDt);
    EXPECT_FALSE(d.alive());
    EXPECT_NE(std::find(log.begin(), log.end(), "later@2"), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "later@2"), 1);
}

struct TimeCase {
    const char* name;
    float timeScale;
    bool realtime;
    // The wait is 1 s, so for game time this is 1 / (0.25 * timeScale): 4 frames at full speed, 8
    // at half speed.
    int framesUntilDone;  // -1: never within 20 frames
};

class RoutineWaitTest : public ::testing::TestWithParam<TimeCase> {};

class WaitProbe : public Component {
public:
    bool done = false;
    Routine Game(float s) {
        co_await WaitForSeconds(s);
        done = true;
    }
    Routine Real(float s) {
        co_await WaitForSecondsRealtime(s);
        done = true;
    }
};

TEST_P(RoutineWaitTest, WaitsByTheRightClock) {
    const TimeCase& c = GetParam();
    Engine e;
    e.SetTimeScale(c.timeScale);
    auto& p = e.CreateObject("p").AddComponent<WaitProbe>();
    // Only one of the two routines is started, so the shared done flag can only come from the
    // clock under test.
    p.StartRoutine(c.realtime ? p.Real(1.0f) : p.Game(1.0f));
    int frames = -1;
    // Stops at the first frame that finds the flag set. Twenty steps are 5 s unscaled, far beyond
    // the longest expected wait, and a routine that never ends leaves frames at -1.
    for (int i = 1; i <= 20 && frames < 0; ++i) {
        e.Step(kDt);
        if (p.done) frames = i;
    }
    EXPECT_EQ(frames, c.framesUntilDone);
}

// In the paused real-time case the wait still ends after four steps although nothing sleeps: it
// adds up the unscaled time given to Step, not the time on the wall.
INSTANTIATE_TEST_SUITE_P(Clocks, RoutineWaitTest,
                         ::testing::Values(TimeCase{"game_time", 1.0f, false, 4},
                                           TimeCase{"game_time_half_speed", 0.5f, false, 8},
                                           TimeCase{"game_time_paused", 0.0f, false, -1},
                                           TimeCase{"real_time_paused", 0.0f, true, 4}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Routines, FirstStepRunsAtOnceAndStopEndsForGood) {
    Engine e;
    Log log;
    auto& r = e.CreateObject("r").AddComponent<Recorder>(log, "R");
    RoutineHandle h = r.StartRoutine(r.Waiter(0.5f));
    EXPECT_EQ(log.back(), "R:routine-begin");
    EXPECT_TRUE(e.IsRoutineRunning(h));
    r.StopRoutine(h);
    // Five steps make 1.25 s, well past the 0.5 s the routine was waiting for, so a routine that
    // was merely delayed would show up.
    for (int i = 0; i < 5; ++i) e.Step(kDt);
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:routine-end"), 0);
    EXPECT_FALSE(e.IsRoutineRunning(h));
}

TEST(Routines, EndWithTheirObjectAndWaitUntilPolls) {
    Engine e;
    Log log;
    auto& obj = e.CreateObject("r");
    auto& r = obj.AddComponent<Recorder>(log, "R");
    r.StartRoutine(r.Waiter(0.5f));
    // The removal is carried out by the first Step, one frame before the wait would end in the
    // second, so the routine has to go with its object.
    e.Destroy(&obj);
    for (int i = 0; i < 5; ++i) e.Step(kDt);
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:routine-end"), 0);

    auto& p = e.CreateObject("p").AddComponent<WaitProbe>();
    bool gate = false;
    // Both pointers must be set before the routine is started, because StartRoutine runs the body
    // up to its first wait at once and the condition reads through one of them.
    struct Gate : Component {
        bool* gate;
        bool* out;
        Routine Run() {
            co_await WaitUntil([this] { return *gate; });
            *out = true;
        }
    };
    auto& g = p.gameObject().AddComponent<Gate>();
    g.gate = &gate;
    g.out = &p.done;
    g.StartRoutine(g.Run());
    e.Step(kDt);
    EXPECT_FALSE(p.done);
    // Opened between two frames; the next Step asks the condition again and lets the routine
    // finish in that same frame.
    gate = true;
    e.Step(kDt);
    EXPECT_TRUE(p.done);
}

TEST(Scenes, LoadHappensNextFrameKeepsKeptObjectsAndNotifiesAfterBuilding) {
    Engine e;
    Log log;
    // In the expected log "built" stands before "N:Awake": while a scene is being built, Awake is
    // held back until the builder returns, whereas an object made outside a load wakes
    // immediately.
    e.RegisterScene("Two", [&](Engine& en) {
        en.CreateObject("fresh").AddComponent<Recorder>(log, "N");
        log.push_back("built");
    });
    auto& kept = e.CreateObject("kept");
    auto& k = kept.AddComponent<Recorder>(log, "K");
    e.DontDestroyOnLoad(&kept);
    auto& gone = e.CreateObject("gone");
    gone.AddComponent<Recorder>(log, "G");
    ObjectRef goneRef = &gone;
    e.SubscribeSceneLoaded(k, [&](const std::string& s) { log.push_back("event:" + s); });
    e.Step(kDt);
    // Drops the first frame's lines, among them the Start of K and G. K is not started again by
    // the load, so the expected list has no K:Start.
    log.clear();
    e.LoadScene("Two");
    EXPECT_TRUE(goneRef.alive());  // not before the next frame
    e.Step(kDt);
    EXPECT_FALSE(goneRef.alive());
    EXPECT_EQ(e.activeScene(), "Two");
    // One frame holds the whole change: the old object goes, the scene is built and woken, the
    // subscriber hears of it before the components do, and then the new object starts and updates
    // beside the kept one.
    const Log want{"G:OnDestroy", "built",   "N:Awake", "event:Two", "K:Loaded:Two", "N:Loaded:Two",
                   "N:Start",     "K:Update", "N:Update"};
    EXPECT_EQ(log, want);
    e.LoadScene("Nope");  // unknown: a warning, nothing else
    e.Step(kDt);
    EXPECT_EQ(e.activeScene(), "Two");
}

TEST(Scenes, EachLoadRestartsTheGameClockAndKeptWaitsKeepTheirFrames) {
    // A kept object's wait, delayed call and delayed destruction, begun a month
    // into the app's life, end in the frame they would have without the load.
    const auto dueFrames = [](bool load) {
        Engine e;
        Log log;
        e.RegisterScene("Two", [](Engine&) {});
        // 31 days are 2,678,400 s, where neighbouring float values lie 0.25 s apart, as far as one
        // step. The expected clock reading below is therefore worked out in double.
        e.StartClockAt(31.0 * 24 * 3600);
        auto& kept = e.CreateObject("kept");
        e.DontDestroyOnLoad(&kept);
        auto& r = kept.AddComponent<Recorder>(log, "K");
        r.DefineInvokable("Later", [&] { log.push_back("K:invoke"); });
        r.Invoke("Later", 1.0f);
        r.StartRoutine(r.Waiter(1.0f));
        auto& doomed = e.CreateObject("doomed");
        e.DontDestroyOnLoad(&doomed);
        ObjectRef d = &doomed;
        e.Destroy(&doomed, 1.0f);
        // Spends 0.25 s of each 1 s delay on the old clock. The remaining 0.75 s must survive the
        // restart and end in frame 4 all the same.
        e.Step(kDt);
        // This only asks for the load; it takes place inside the next Step, so frame 2 is the
        // loading frame.
        if (load) e.LoadScene("Two");
        e.Step(kDt);
        // The loading frame reads the clock as a level's first frame does.
        EXPECT_EQ(e.timePrecise(), load ? kDt : 31.0 * 24 * 3600 + 2 * kDt);
        Log due;
        for (int i = 0; i < 6; ++i) {
            // Cleared before each step so that a line found afterwards belongs to this frame and
            // gets the right number.
            log.clear();
            const bool alive = d.alive();
            e.Step(kDt);
            const std::string at = "@" + std::to_string(e.frameCount());
            // Noted before the log is read, so "destroyed" heads the list for its frame whatever
            // the real order within that frame. The expected list says nothing about removal
            // coming before the other two.
            if (alive && !d.alive()) due.push_back("destroyed" + at);
            for (const std::string& line : log)
                if (line == "K:invoke" || line == "K:routine-end") due.push_back(line + at);
        }
        return due;
    };
    // Begun at the month's mark, due 1 s later: the fourth frame of 0.25 s.
    const Log want{"destroyed@4", "K:routine-end@4", "K:invoke@4"};
    EXPECT_EQ(dueFrames(false), want);
    EXPECT_EQ(dueFrames(true), want);
}

TEST(Scenes, AReplayCanStartTheNextSceneOnAnOlderGamesClock) {
    Engine e;
    e.RegisterScene("Level", [](Engine&) {});
    // Sets the clock for the coming load alone: its first frame reads 80000.25, and after the
    // second load the clock reads just 0.25.
    e.StartNextSceneClockAt(80000);
    e.LoadScene("Level");
    e.Step(kDt);
    EXPECT_EQ(e.timePrecise(), 80000 + kDt);
    e.LoadScene("Level");  // once only: the next load starts at 0 again
    e.Step(kDt);
    EXPECT_EQ(e.timePrecise(), kDt);
}

namespace {
class Solo : public Component {
public:
    // Static, so it is shared by all the Solo components in the process and outlives the scene
    // that made the first one.
    static inline Instance<Solo> _instance;
    bool _initialized = false;
    bool kept = false;
    int starts = 0;
    void Awake() override {
        kept = ClaimPersistentInstance(*this);
        DestroyUninitializedDuplicates<Solo>(engine());
        // Set only after the sweep for duplicates. At that point a newcomer still has false here
        // while the earlier one has true, which is what tells the two apart.
        _initialized = true;
    }
    void Start() override { ++starts; }
};
}  // namespace

TEST(Singletons, DuplicateDestroysItselfAndNeverStartsAndDeadInstanceIsAbsent) {
    Engine e;
    e.RegisterScene("S", [](Engine& en) { en.CreateObject("solo").AddComponent<Solo>(); });
    e.LoadScene("S");
    e.Step(kDt);
    // This plain pointer stays usable across the second load only because the first instance is
    // kept; the test stops using it once that object is destroyed.
    Solo* first = Solo::_instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->starts, 1);
    e.LoadScene("S");
    e.Step(kDt);
    EXPECT_EQ(Solo::_instance.get(), first);
    // The second load did build another Solo, but it is gone again by the end of that same frame,
    // and the first one's Start has not run twice.
    EXPECT_EQ(e.FindObjectsOfType<Solo>(true).size(), 1u);
    EXPECT_EQ(first->starts, 1);
    e.Destroy(&first->gameObject());
    // Destroy alone removes nothing yet. After this step the static reference reads as empty, so
    // the next load can claim the place with a new object.
    e.Step(kDt);
    EXPECT_FALSE(Solo::_instance);
    e.LoadScene("S");
    e.Step(kDt);
    EXPECT_TRUE(Solo::_instance);
    EXPECT_EQ(Solo::_instance->starts, 1);
}

namespace {

class Quiet : public Component {
public:
    explicit Quiet(Log& log) : log_(log) {}
    void Update() override {
        log_.push_back("Quiet:Update");
        // Called from inside the update pass, while the loop stands on this very component, so the
        // loop has to cope with its list changing under it.
        StopUpdates();  // from the next frame it is not visited
    }

private:
    Log& log_;
};

}  // namespace

// The kept lists (components by type, waiting starts, the update loop) must
// read as if rebuilt every frame: made, removed, enabled and stopped between
// and within frames.
TEST(KeptLists, ReadAsIfRebuiltEveryFrame) {
    Engine e;
    Log log;
    std::vector<GameObject*> objs;
    for (int i = 0; i < 6; ++i) {
        GameObject& o = e.CreateObject("R" + std::to_string(i));
        o.AddComponent<Recorder>(log, "r" + std::to_string(i));
        objs.push_back(&o);
    }
    // Joins the object names in the order the search returns them, with a space after each, which
    // explains the trailing space in the expected strings.
    const auto ids = [&e] {
        std::string s;
        for (Recorder* r : e.FindObjectsOfType<Recorder>()) s += r->gameObject().name + " ";
        return s;
    };
    EXPECT_EQ(ids(), "R0 R1 R2 R3 R4 R5 ");
    // Removals in the middle and at the end, then new ones: creation order, none lost or stale.
    e.Destroy(objs[1]);
    e.Destroy(objs[5]);
    // Carries out both removals. From here on objs[1] and objs[5] point at objects that are gone,
    // and the test does not touch them again.
    e.Step(0.1f);
    EXPECT_EQ(ids(), "R0 R2 R3 R4 ");
    e.CreateObject("R6").AddComponent<Recorder>(log, "r6");
    e.Destroy(objs[0]);
    e.Step(0.1f);
    // No step follows before the next check: a new component must be found by type at once, not
    // from the next frame on.
    e.CreateObject("R7").AddComponent<Recorder>(log, "r7");
    EXPECT_EQ(ids(), "R2 R3 R4 R6 R7 ");

    // A component made disabled waits; it starts in the first frame after it is enabled, not before.
    GameObject& late = e.CreateObject("Late");
    auto& waiting = late.AddComponent<Recorder>(log, "late");
    // Switched off before any frame has run, so its Start is still waiting when the next two steps
    // pass over it.
    waiting.enabled = false;
    e.Step(0.1f);
    e.Step(0.1f);
    // A Start that came too early, during the two disabled frames, is wiped here and would then be
    // missing from the check below.
    log.clear();
    waiting.enabled = true;
    e.Step(0.1f);
    EXPECT_NE(std::find(log.begin(), log.end(), "late:Start"), log.end());

    // One that stops its updates is visited once more in that frame's pass, never after.
    GameObject& q = e.CreateObject("Quiet");
    q.AddComponent<Quiet>(log);
    log.clear();
    // Three frames give one line from Quiet, which stops itself in the first, and three from r7,
    // which shows that taking one entry out of the loop makes it skip no other.
    for (int i = 0; i < 3; ++i) e.Step(0.1f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Quiet:Update"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r7:Update"), 3) << "the others still update every frame";
}
