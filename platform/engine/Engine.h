#pragma once
// The engine: owns every object, runs the frame, keeps game time, scenes,
// timed routines, delayed calls, input, the random source and the registry
// of singletons. Deterministic: a seed, a fixed step and the same input give
// the same frames.
//
// One frame (Step), in this order:
//   0. completions posted by background threads run (MainThreadQueue);
//   1. a scene load requested earlier happens: the game clock restarts (it
//      reads this frame's step), objects not kept are removed,
//      the new scene is built (Awake as the build completes), then the
//      scene-loaded handlers and OnLevelWasLoaded run;
//   2. Start for components that have not started;
//   3. Update, in creation order (objects made now start next frame);
//   4. timed routines whose wait is over resume, then due delayed calls and
//      delayed destructions run;
//   5. objects marked for destruction are removed, children first; from here
//      on they read as absent;
//   6. the frame's input edges end, and input events that had to wait for a
//      frame of their own (a second press, a release after a press) take
//      effect for the next one (Input.h).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/engine/Template.h"
#include "platform/engine/ui/Rect.h"

namespace engine {

using SceneBuilder = std::function<void(Engine&)>;

struct SubscriptionId {
    uint64_t id = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine running the current frame (the most recently created one
    // outside a frame). Components' static instances resolve through it.
    static Engine& Current();
    static Engine* CurrentOrNull();
    // Makes this engine the current one outside its frames, for code that
    // holds several engines and reads one between steps (Step does this itself).
    void MakeCurrent();

    // --- time ---
    // Game time counts from the frame that loaded the current scene: each
    // scene load restarts it at 0 (game-time waits of kept objects move with
    // it), so the float timers of a level read the same after minutes or weeks
    // of the app, and a level plays frame for frame as one started on its own.
    float time() const { return static_cast<float>(time_); }
    double timePrecise() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double realtime() const { return realtime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    uint64_t frameCount() const { return frame_; }
    // Sets the game clock now (as if the app had run that long since the last load).
    void StartClockAt(double seconds) { time_ = seconds; }
    // The next scene load restarts the game clock at `seconds` instead of 0,
    // once: the replay of a level recorded by an older game, whose clock ran
    // on across scenes, so that its float timers round as they did then.
    void StartNextSceneClockAt(double seconds) { nextSceneClock_ = seconds; }
    // Longest real step a measured frame may take (a stall does not teleport the game).
    void SetMaxDeltaTime(float seconds) { maxDelta_ = seconds; }

    // --- services every component may use ---
    Input& input() { return input_; }
    // The game's random source: everything that shapes play draws from it.
    Random& random() { return random_; }
    // A second stream from the same seed, for choices that never shape play
    // (which music track comes next). Its draws happen on the audio clock,
    // which differs between a window and a headless run; keeping them apart
    // keeps a replay of the same input exact.
    Random& presentationRandom() { return presentationRandom_; }
    // Seeds both streams.
    void SeedRandom(uint64_t seed) {
        random_.Seed(seed);
        presentationRandom_.Seed(seed ^ 0x9e3779b97f4a7c15ULL);
    }
    MainThreadQueue& mainThread() { return mainThread_; }

    // --- objects ---
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Builds the template at a world position; null (with a warning) for an empty template.
    GameObject* Instantiate(const Template& tpl, Vector3 position, float rotationDegrees = 0,
                            GameObject* parent = nullptr);
    void Destroy(GameObject* obj);
    void Destroy(GameObject* obj, float delaySeconds);
    void DontDestroyOnLoad(GameObject* obj);

    // Lookups see active objects only, in creation order.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    int CountWithTag(std::string_view tag) const;
    GameObject* Find(std::string_view name) const;

    // Creation order. Cached per type between creations and removals, so a
    // lookup every frame (the event system's canvases, the camera) is cheap.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        const auto& all = ComponentsOfType(std::type_index(typeid(T)), &CastTo<T>);
        std::vector<T*> out;
        out.reserve(all.size());
        for (const auto& [c, cast] : all) {
            if (c->removed_) continue;
            if (!includeInactive && !c->object_->activeInHierarchy()) continue;
            out.push_back(static_cast<T*>(cast));
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& [c, cast] : ComponentsOfType(std::type_index(typeid(T)), &CastTo<T>)) {
            if (c->removed_) continue;
            if (!includeInactive && !c->object_->activeInHierarchy()) continue;
            return static_cast<T*>(cast);
        }
        return nullptr;
    }

    // FindObjectsOfType without the list: f(T*) for each, in creation order.
    template <class T, class F>
    void ForEachObjectOfType(F&& f, bool includeInactive = false) const {
        for (const auto& [c, cast] : ComponentsOfType(std::type_index(typeid(T)), &CastTo<T>)) {
            if (c->removed_) continue;
            if (!includeInactive && !c->object_->activeInHierarchy()) continue;
            f(static_cast<T*>(cast));
        }
    }

    size_t objectCount() const { return objects_.size(); }
    const std::vector<GameObject*>& objects() const { return objects_; }

    // --- scenes ---
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Happens at the start of the next frame.
    void LoadScene(std::string name);
    const std::string& activeScene() const { return activeScene_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // The scene the next frame loads; empty when none.
    const std::string& pendingScene() const { return pendingScene_; }
    SubscriptionId SubscribeSceneLoaded(Component& owner, std::function<void(const std::string&)> handler);
    void Unsubscribe(SubscriptionId id);

    // --- the frame ---
    void Step(float realDeltaSeconds);
    // Tells every live component the app is quitting (OnApplicationQuit), once.
    void Quit();
    bool quitting() const { return quit_; }

    // Whether the window should fill the screen. The game's settings and the
    // player's keys set it; a windowed front end follows it (headless, it is
    // only remembered).
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on) { fullscreen_ = on; }

    // Whether the player can see and play the game: the window has the
    // keyboard focus and is neither minimized nor hidden (in a browser: the
    // page is visible and has the focus). The front end sets it as the
    // window tells it; headless runs never lose it. Each change from
    // focused to not counts one loss, so a loss and a return that reach the
    // engine between two frames are still seen.
    bool focused() const { return focused_; }
    uint32_t focusLosses() const { return focusLosses_; }
    void SetFocused(bool on) {
        if (focused_ && !on) ++focusLosses_;
        focused_ = on;
    }

    // Whether components that only keep what is drawn current (button looks,
    // HUD icons, the touch pad's showing, layouts) run every frame. Off in
    // the verifier and headless runs, whose frames nobody sees: those
    // components stop at their first frame, and nothing they set is game
    // state. On by default.
    bool lookUpdates() const { return lookUpdates_; }
    void SetLookUpdates(bool on) { lookUpdates_ = on; }

    // The whole window in canvas units: the canvas (0, 0, 540, 960) and what
    // shows beside it in a window of another shape. The front end sets it
    // before each frame; headless, it is the canvas alone.
    const ui::Rect& viewArea() const { return viewArea_; }
    void SetViewArea(const ui::Rect& area) { viewArea_ = area; }

    // --- singletons registry (see Singleton.h) ---
    // Each class with an instance gets a small number once per process, so
    // the lookup (several a frame per component) is an index, not a hash.
    static size_t SingletonSlot(std::type_index type);
    Component* GetSingleton(size_t slot) const {
        if (slot >= singletons_.size()) return nullptr;
        const auto& [ref, component] = singletons_[slot];
        return component && ref.alive() ? component : nullptr;
    }
    void SetSingleton(size_t slot, Component* component);
    Component* GetSingleton(std::type_index type) const { return GetSingleton(SingletonSlot(type)); }
    void SetSingleton(std::type_index type, Component* component) { SetSingleton(SingletonSlot(type), component); }

    // --- used by components and routines ---
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    bool IsRoutineRunning(RoutineHandle handle) const;
    size_t routineCount() const { return routines_.size(); }
    void ScheduleInvoke(Component& owner, std::string name, float delay);
    void CancelInvoke(const Component& owner, std::string_view name);
    bool IsInvoking(const Component& owner, std::string_view name) const;

    // Groups creations so Awake runs once the whole hierarchy exists.
    class Batch {
    public:
        explicit Batch(Engine& e) : e_(e) { ++e_.batchDepth_; }
        ~Batch() { e_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Engine& e_;
    };

    // Internal, called from GameObject / ObjectRef.
    void OnComponentAdded(Component& c);
    void OnActivated(GameObject& obj);
    void OnTagChanged(GameObject& obj, const std::string& oldTag);
    GameObject* Resolve(uint32_t slot, uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        if (s.generation != generation || !s.object || s.object->removed_) return nullptr;
        return s.object.get();
    }

private:
    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 1;
    };
    struct RoutineEntry {
        uint64_t id;
        Component* owner;
        ObjectRef ownerObject;
        Routine::Handle handle;
        bool stopped = false;
        bool running = false;
    };
    struct Delayed {
        enum class Kind { Invoke, Destroy } kind;
        ObjectRef target;
        Component* owner;  // for invokes
        std::string name;
        double due;
        uint64_t seq;
    };
    struct Subscription {
        uint64_t id;
        Component* owner;
        ObjectRef ownerObject;
        std::function<void(const std::string&)> handler;
    };

    // Every live component whose cast to the type succeeds, with that cast.
    using Cast = void* (*)(Component*);
    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    const std::vector<std::pair<Component*, void*>>& ComponentsOfType(std::type_index type, Cast cast) const;

    void EndBatch();
    void AwakeNow(Component& c);
    void AwakeSubtree(GameObject& obj);
    void PerformSceneLoad();
    void RestartClock();
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void RunDelayed();
    void RemoveMarked();
    void MarkSubtreeRemoved(GameObject& obj, std::vector<GameObject*>& out);
    void ResumeRoutine(RoutineEntry& entry);
    void ClearRoutines();

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> objects_;      // creation order
    std::vector<Component*> components_;    // creation order
    std::vector<Component*> updaters_;      // components with Update work
    // Indices into updaters_ of those whose object was active in the hierarchy
    // at activeUpdatersActivity_, for updaters_ as it was at activeUpdatersVersion_:
    // most frames change no activity, and the update loop then skips the
    // inactive ones without asking each.
    struct ActiveUpdater {
        Component* component;
        size_t index;  // in updaters_
    };
    std::vector<ActiveUpdater> activeUpdaters_;
    uint64_t activeUpdatersActivity_ = 0;
    uint64_t updatersVersion_ = 1, activeUpdatersVersion_ = 0;
    std::vector<Component*> pendingStart_;  // not yet started
    uint64_t pendingStartVersion_ = 1;      // bumped whenever pendingStart_ changes
    // The last look at pendingStart_ that found nothing ready, and the
    // waiting components on active objects it saw (only an enable readies them).
    struct StartScan {
        bool valid = false;
        uint64_t activity = 0, version = 0;
        std::vector<Component*> watch;
    } startScan_;
    std::vector<Component*> pendingAwake_;  // created inside a batch
    std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
    std::vector<std::pair<ObjectRef, Component*>> singletons_;  // by SingletonSlot
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<Delayed> delayed_;
    std::vector<Subscription> subscriptions_;
    bool anyMarked_ = false;
    bool updatesStopped_ = false;  // some updater has called StopUpdates
    bool quit_ = false;
    bool fullscreen_ = false;
    bool focused_ = true;
    uint32_t focusLosses_ = 0;
    bool lookUpdates_ = true;
    ui::Rect viewArea_{0, 0, 540, 960};
    friend class GameObject;
    friend class Transform;
    friend class Component;
    // Bumped when an object is activated, deactivated or moved to another
    // parent (what activeInHierarchy depends on)...
    uint64_t activityVersion_ = 1;
    // ... and when one is made, removed or retagged: with both, a tag's count
    // is known without walking its objects.
    uint64_t tagsVersion_ = 1;
    // Counted tags: a handful, so a list.
    struct TagCount {
        std::string name;
        uint64_t activity = 0, tags = 0;
        int count = 0;
    };
    mutable std::vector<TagCount> tagCounts_;
    struct RecentTag {
        std::string_view name;  // the map's own key
        const std::vector<GameObject*>* list = nullptr;
    };
    mutable std::array<RecentTag, 4> recentTags_{};
    mutable size_t nextRecentTag_ = 0;
    const std::vector<GameObject*>* Tagged(std::string_view tag) const;
    // Components are only ever appended to components_ between removals, so
    // a cache catches up by casting the ones made since it last looked;
    // removals take their components out of every cache.
    struct TypeCache {
        Cast cast = nullptr;
        size_t scanned = 0;  // components_[0, scanned) have been cast
        std::vector<std::pair<Component*, void*>> components;
    };
    mutable std::unordered_map<std::type_index, TypeCache> typeCache_;

    std::string activeScene_;
    std::string pendingScene_;
    int batchDepth_ = 0;
    uint64_t nextOrder_ = 1;
    uint64_t nextRoutineId_ = 1;
    uint64_t nextSeq_ = 1;
    uint64_t nextSubscription_ = 1;

    double time_ = 0;
    double nextSceneClock_ = 0;
    double realtime_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    float maxDelta_ = 0;  // 0: no clamp (fixed steps)
    uint64_t frame_ = 0;

    Input input_;
    Random random_;
    Random presentationRandom_{0x9e3779b97f4a7c15ULL};
    MainThreadQueue mainThread_;
    Engine* previousCurrent_ = nullptr;
};

inline GameObject* ObjectRef::get() const { return engine_ ? engine_->Resolve(index_, generation_) : nullptr; }

}  // namespace engine
