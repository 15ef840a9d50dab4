/*
 * Owns the objects, components, routines and delayed calls of one game world and moves them on a
 * frame at a time in Step. Destroy and LoadScene only leave a mark or a name; Step acts on them at
 * fixed points, so callbacks can call them while lists are being walked. RemoveMarked is where
 * removed objects are freed and taken out of the lists. Version counters for activity, tags,
 * updaters and pending starts tell the kept results when they are out of date, so code that
 * changes one of those lists must raise its counter.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <mutex>
#include <string>

#include "platform/engine/Log.h"

namespace engine {
namespace {
// One per thread, so engines running on different threads don't replace each other as the current
// one.
thread_local Engine* g_current = nullptr;

template <class T, class Pred>
void EraseIf(std::vector<T>& v, Pred pred) {
    // Keeps the order of what remains, which the lists in creation order rely on.
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
}
}  // namespace

// ---- routines, refs, components: the small pieces that need the engine ----

void Routine::promise_type::unhandled_exception() noexcept {
    // Game logic must not throw; if it does, the routine ends here rather than the game.
    try {
        // Throws the exception in flight again so that the handlers below can tell its type.
        throw;
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("a timed routine ended with an exception: ") + e.what());
    } catch (...) {
        Debug::LogWarning("a timed routine ended with an unknown exception");
    }
}

namespace detail {
void BeginWait(Routine::promise_type& promise, WaitKind kind, double seconds, std::function<bool()> predicate) {
    // StartRoutine sets the promise's engine before the first resume; the current engine is only
    // the fallback.
    Engine* e = promise.engine ? promise.engine : Engine::CurrentOrNull();
    assert(e && "a routine waits outside any engine");
    promise.wait.kind = kind;
    promise.wait.setInFrame = e->frameCount();
    // A deadline on one of two clocks: a game wait of 0.5 begun at time 2.0 is due at 2.5.
    // RunRoutines reads it only for the two timed kinds.
    promise.wait.until = kind == WaitKind::RealSeconds ? e->realtime() + seconds : e->timePrecise() + seconds;
    promise.wait.predicate = std::move(predicate);
}

void RegisterComponent(Engine& engine, Component& component) { engine.OnComponentAdded(component); }
}  // namespace detail

ObjectRef::ObjectRef(const GameObject* obj) {
    if (!obj) return;
    engine_ = obj->engine_;
    // Slot and generation together name the object. A slot is used again after removal, but with a
    // higher generation, so an old ref doesn't match the newcomer.
    index_ = obj->slot_;
    generation_ = obj->generation_;
}


bool Component::isActiveAndEnabled() const { return enabled && object_->activeInHierarchy(); }
RoutineHandle Component::StartRoutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { engine().StopRoutine(handle); }
void Component::StopAllRoutines() { engine().StopRoutinesOf(*this); }

void Component::StopUpdates() {
    if (!needsUpdate_) return;
    needsUpdate_ = false;
    // Only raises a flag; RunUpdates takes the component out before its next pass, so the list is
    // not cut while an Update that calls this is being run from it.
    engine().updatesStopped_ = true;
}

void Component::DefineInvokable(std::string name, std::function<void()> fn) {
    for (auto& [n, f] : invokables_) {
        if (n == name) {
            // Replacing in place keeps one entry per name, so RunDelayed can stop at the first
            // match.
            f = std::move(fn);
            return;
        }
    }
    invokables_.emplace_back(std::move(name), std::move(fn));
}
void Component::Invoke(std::string_view name, float delaySeconds) {
    engine().ScheduleInvoke(*this, std::string(name), delaySeconds);
}
void Component::CancelInvoke(std::string_view name) { engine().CancelInvoke(*this, name); }
bool Component::IsInvoking(std::string_view name) const { return engine().IsInvoking(*this, name); }

// ---- engine ----

Engine::Engine() : previousCurrent_(g_current) { g_current = this; }

Engine::~Engine() {
    // Coroutine frames go first, while the objects that their locals may point to still exist.
    ClearRoutines();
    subscriptions_.clear();
    delayed_.clear();
    // Objects go without callbacks: the world is being torn down as a whole.
    components_.clear();
    updaters_.clear();
    pendingStart_.clear();
    pendingAwake_.clear();
    objects_.clear();
    // The slots own the objects, so this is where they are freed; the lists cleared above hold
    // plain pointers.
    for (auto& s : slots_) s.object.reset();
    if (g_current == this) g_current = previousCurrent_;
}

Engine& Engine::Current() {
    assert(g_current && "no engine");
    return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }
void Engine::MakeCurrent() { g_current = this; }


GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        // The slot's generation was raised when its last object was removed, and the new object
        // takes that value.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object.reset(new GameObject(*this));
    GameObject& obj = *slot.object;
    obj.name = std::move(name);
    obj.slot_ = index;
    obj.generation_ = slot.generation;
    // Order numbers only rise, so appending to objects_ and to the tag list below keeps both in
    // creation order.
    obj.order_ = nextOrder_++;
    objects_.push_back(&obj);
    byTag_[obj.tag_].push_back(&obj);
    ++tagsVersion_;
    if (parent) obj.transform_.SetParent(parent, false);
    return obj;
}

GameObject* Engine::Instantiate(const Template& tpl, Vector3 position, float rotationDegrees, GameObject* parent) {
    if (!tpl) {
        Debug::LogWarning("Instantiate: the template '" + tpl.name + "' is empty");
        return nullptr;
    }
    // Holds back every Awake until the function returns, so that components wake with the whole
    // hierarchy built and the root already placed.
    Batch batch(*this);
    GameObject& root = CreateObject(tpl.name, parent);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotationDegrees);
    tpl.build(root);
    return &root;
}

void Engine::Destroy(GameObject* obj) {
    if (!obj || obj->removed_) return;
    // The object stays whole and can still be found until RemoveMarked runs; marking it twice
    // changes nothing.
    obj->destroyMarked_ = true;
    anyMarked_ = true;
}

void Engine::Destroy(GameObject* obj, float delaySeconds) {
    if (!obj || obj->removed_) return;
    // Counted in game time, so a time scale of 0 holds it back. The entry keeps a ref, not a
    // pointer, because the object may go sooner by another way.
    delayed_.push_back({Delayed::Kind::Destroy, ObjectRef(obj), nullptr, {}, time_ + delaySeconds, nextSeq_++});
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj;
    while (root->transform_.parent_) root = root->transform_.parent_;
    // PerformSceneLoad looks only at roots, so the mark goes to the top of the tree and keeps the
    // whole tree, not just this object.
    root->keepOnLoad_ = true;
}

const std::vector<GameObject*>* Engine::Tagged(std::string_view tag) const {
    // The game asks for the same few tags every frame: the last ones found
    // are compared first (the map's entries never move nor go).
    for (const RecentTag& r : recentTags_)
        if (r.list && r.name == tag) return r.list;
    auto it = byTag_.find(std::string(tag));
    if (it == byTag_.end()) return nullptr;
    // Entries are overwritten in turn, as in a ring. A tag with no list yet is not kept, so its
    // first object is found as soon as it exists.
    RecentTag& slot = recentTags_[nextRecentTag_++ % recentTags_.size()];
    slot = {it->first, &it->second};
    return slot.list;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    const std::vector<GameObject*>* tagged = Tagged(tag);
    if (!tagged) return nullptr;
    // The list is in creation order, so the oldest active object wins.
    for (GameObject* o : *tagged)
        if (!o->removed_ && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    const std::vector<GameObject*>* tagged = Tagged(tag);
    if (!tagged) return out;
    for (GameObject* o : *tagged)
        if (!o->removed_ && o->activeInHierarchy()) out.push_back(o);
    return out;
}

int Engine::CountWithTag(std::string_view tag) const {
    for (const TagCount& kept : tagCounts_)
        if (kept.name == tag) {
            // A kept count holds only while nothing has changed in activity or in tags since it
            // was taken; otherwise it is counted again and overwritten below.
            if (kept.activity == activityVersion_ && kept.tags == tagsVersion_) return kept.count;
            break;
        }
    int n = 0;
    if (const std::vector<GameObject*>* tagged = Tagged(tag))
        for (GameObject* o : *tagged)
            if (!o->removed_ && o->activeInHierarchy()) ++n;
    auto kept = std::find_if(tagCounts_.begin(), tagCounts_.end(), [&](const TagCount& k) { return k.name == tag; });
    if (kept == tagCounts_.end()) kept = tagCounts_.insert(tagCounts_.end(), TagCount{std::string(tag)});
    kept->activity = activityVersion_;
    kept->tags = tagsVersion_;
    kept->count = n;
    return n;
}

GameObject* Engine::Find(std::string_view name) const {
    for (GameObject* o : objects_)
        if (!o->removed_ && o->name == name && o->activeInHierarchy()) return o;
    return nullptr;
}

// Expects obj.tag_ to hold the new tag already.
void Engine::OnTagChanged(GameObject& obj, const std::string& oldTag) {
    ++tagsVersion_;
    auto& from = byTag_[oldTag];
    from.erase(std::remove(from.begin(), from.end(), &obj), from.end());
    auto& to = byTag_[obj.tag_];
    // Inserted by creation order rather than at the end: an object with order 5 goes between those
    // with 3 and 9, so lookups by tag still give the oldest first.
    auto pos = std::upper_bound(to.begin(), to.end(), obj.order_,
                                [](uint64_t order, const GameObject* o) { return order < o->order_; });
    to.insert(pos, &obj);
}

// ---- components ----

const std::vector<std::pair<Component*, void*>>& Engine::ComponentsOfType(std::type_index type, Cast cast) const {
    TypeCache& cache = typeCache_[type];
    cache.cast = cast;
    // Casts only what was added since the last call: with 10 already scanned and 13 components, 3
    // casts are made. RemoveMarked must correct scanned whenever it shortens components_.
    for (; cache.scanned < components_.size(); ++cache.scanned) {
        Component* c = components_[cache.scanned];
        if (void* p = cast(c)) cache.components.emplace_back(c, p);
    }
    return cache.components;
}

void Engine::OnComponentAdded(Component& c) {
    components_.push_back(&c);
    if (c.needsUpdate_) {
        updaters_.push_back(&c);
        ++updatersVersion_;
    }
    // A component that needs only Update waits here too, since RunUpdates skips whatever has not
    // started. One that needs neither counts as started at once.
    if (c.needsStart_ || c.needsUpdate_) {
        pendingStart_.push_back(&c);
        ++pendingStartVersion_;
    }
    else
        c.started_ = true;
    if (batchDepth_ > 0)
        pendingAwake_.push_back(&c);
    else
        AwakeNow(c);
}

void Engine::AwakeNow(Component& c) {
    if (c.awoken_ || c.removed_ || !c.object_->activeInHierarchy()) return;
    // Set before the call, so an Awake that activates its own object again doesn't run twice. A
    // component on an inactive object returns above and gets its turn from OnActivated.
    c.awoken_ = true;
    c.Awake();
}

void Engine::AwakeSubtree(GameObject& obj) {
    if (!obj.activeInHierarchy()) return;
    // Indexed because an Awake may add components to this object and move the vector's storage;
    // the children are copied below for the same reason.
    for (size_t i = 0; i < obj.components_.size(); ++i) AwakeNow(*obj.components_[i]);
    auto children = obj.transform_.children_;
    for (GameObject* child : children) AwakeSubtree(*child);
}

void Engine::OnActivated(GameObject& obj) {
    if (batchDepth_ > 0) {
        // Awake in creation order once the batch ends.
        std::vector<GameObject*> stack{&obj};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // May queue components that are still inactive, or queue one twice; AwakeNow sorts
            // that out when the batch ends.
            for (auto& c : o->components_)
                if (!c->awoken_) pendingAwake_.push_back(c.get());
            for (GameObject* ch : o->transform_.children_) stack.push_back(ch);
        }
        return;
    }
    AwakeSubtree(obj);
}

void Engine::EndBatch() {
    // Batches nest, and only the outermost one wakes anything.
    if (--batchDepth_ > 0) return;
    while (!pendingAwake_.empty()) {
        std::vector<Component*> batch;
        // Emptied before any Awake runs: an Awake may open a batch of its own, whose end must find
        // only what that batch added.
        batch.swap(pendingAwake_);
        std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            return a->object_->order_ < b->object_->order_;
        });
        for (Component* c : batch) AwakeNow(*c);
    }
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

void Engine::LoadScene(std::string name) {
    if (!HasScene(name)) {
        Debug::LogWarning("LoadScene: there is no scene named '" + name + "'");
        return;
    }
    // The load happens in the next Step that finds the name. A second call before then replaces
    // the first, while an unknown name leaves it in place.
    pendingScene_ = std::move(name);
}

SubscriptionId Engine::SubscribeSceneLoaded(Component& owner, std::function<void(const std::string&)> handler) {
    const uint64_t id = nextSubscription_++;
    subscriptions_.push_back({id, &owner, ObjectRef(owner.object_), std::move(handler)});
    return {id};
}

void Engine::Unsubscribe(SubscriptionId id) {
    EraseIf(subscriptions_, [&](const Subscription& s) { return s.id == id.id; });
}

// The loading frame reads the clock as a first frame does: its own step past the new start.
void Engine::RestartClock() {
    // With a new start of 0, a step of 0.02 and time at 50.02, the clock becomes 0.02 and the
    // shift is -50. A wait due at 53 moves to 3, so 2.98 seconds remain, as before.
    const double restarted = nextSceneClock_ + static_cast<double>(deltaTime_);
    const double shift = restarted - time_;
    nextSceneClock_ = 0;
    time_ = restarted;
    for (auto& r : routines_) {
        if (!r->handle || r->handle.done()) continue;
        RoutineWait& w = r->handle.promise().wait;
        // Waits in real time stay as they are, because realtime_ is not restarted.
        if (w.kind == WaitKind::GameSeconds) w.until += shift;
    }
    for (Delayed& d : delayed_) d.due += shift;
}

void Engine::PerformSceneLoad() {
    std::string name = std::move(pendingScene_);
    // Cleared before anything else runs, so that a LoadScene called during this load is kept for
    // the next Step.
    pendingScene_.clear();
    RestartClock();
    for (GameObject* o : objects_)
        if (!o->transform_.parent_ && !o->keepOnLoad_) o->destroyMarked_ = true;
    anyMarked_ = true;
    // The old objects go before the new scene is built, so its Awakes can't find them.
    RemoveMarked();
    activeScene_ = name;
    {
        // The inner block ends the batch, so every Awake it held back has run before the handlers
        // below are told of the scene.
        Batch batch(*this);
        scenes_[name](*this);
    }
    // A copy, because a handler may subscribe or unsubscribe while the loop runs.
    auto subs = subscriptions_;
    for (auto& s : subs)
        if (s.ownerObject.alive()) s.handler(name);
    // The count is fixed and the access is by index: callbacks may append components, which can
    // move the storage, and those newcomers are not called.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c->removed_ && c->awoken_ && c->object_->activeInHierarchy()) c->OnLevelWasLoaded(name);
    }
}

// ---- the frame ----

void Engine::Step(float realDeltaSeconds) {
    g_current = this;
    // A negative step counts as 0, and a limit of 0 or less means no limit. With a limit of 0.1
    // and a time scale of 0.5, a real step of 0.3 gives an unscaled step of 0.1 and a game step of
    // 0.05.
    float dt = realDeltaSeconds < 0 ? 0 : realDeltaSeconds;
    if (maxDelta_ > 0 && dt > maxDelta_) dt = maxDelta_;
    ++frame_;
    unscaledDeltaTime_ = dt;
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    // Advances by the limited step, so waits in real time also ignore the part of a long pause
    // that was cut off.
    realtime_ += dt;

    mainThread_.Drain();
    // Loading comes before the starts, so the new scene's components can start and update in this
    // same frame.
    if (!pendingScene_.empty()) PerformSceneLoad();
    RunStarts();
    RunUpdates();
    RunRoutines();
    RunDelayed();
    // Comes after the delayed calls, so a timed Destroy that falls due in this frame also takes
    // effect in it.
    RemoveMarked();
    input_.EndFrame();
}

void Engine::Quit() {
    if (quit_) return;
    // Set before the callbacks, so a Quit called from one of them returns at once.
    quit_ = true;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (!components_[i]->removed_ && components_[i]->awoken_) components_[i]->OnApplicationQuit();
}

void Engine::RunStarts() {
    if (pendingStart_.empty()) return;
    // Most frames nothing is new: only components still waiting (a disabled
    // preview pill, looks not shown) are here, and they stay without a fresh
    // allocation. While neither the list nor what is active changes, only a
    // waiting component on an active object can become ready, by being
    // enabled: those few are all that is asked again.
    if (startScan_.valid && startScan_.activity == activityVersion_ && startScan_.version == pendingStartVersion_) {
        // Nobody on the watch list has been enabled, so the last answer still holds.
        if (std::none_of(startScan_.watch.begin(), startScan_.watch.end(), [](const Component* c) { return c->enabled; }))
            return;
    } else {
        bool anyReady = false;
        startScan_.watch.clear();
        for (Component* c : pendingStart_) {
            if (c->removed_ || c->started_) {
                anyReady = true;
                break;
            }
            // Not ready for a reason other than being disabled, so it is not worth watching.
            if (!c->awoken_ || !c->object_->activeInHierarchy() || c->object_->condemned()) continue;
            if (c->enabled) {
                anyReady = true;
                break;
            }
            startScan_.watch.push_back(c);
        }
        if (!anyReady) {
            // The watch list's buffer is moved out and back in, so it keeps its allocation.
            startScan_ = {true, activityVersion_, pendingStartVersion_, std::move(startScan_.watch)};
            return;
        }
    }
    // The Starts below may change what is waiting, so the kept scan is dropped.
    startScan_.valid = false;
    ++pendingStartVersion_;
    std::vector<Component*> list;
    // Start may add components to pendingStart_, so the loop walks a list of its own.
    list.swap(pendingStart_);
    std::vector<Component*> kept;
    for (Component* c : list) {
        if (c->removed_ || c->started_) continue;
        // Asked again for each component, because an earlier Start in this loop may have disabled,
        // deactivated or destroyed it.
        if (!c->awoken_ || !c->enabled || !c->object_->activeInHierarchy() || c->object_->condemned()) {
            kept.push_back(c);
            continue;
        }
        c->started_ = true;
        c->Start();
    }
    // Components created during Start wait for the next frame, behind the ones still waiting.
    kept.insert(kept.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_.swap(kept);
}

void Engine::RunUpdates() {
    if (updatesStopped_) {
        updatesStopped_ = false;
        EraseIf(updaters_, [](const Component* c) { return !c->needsUpdate_; });
        ++updatersVersion_;
    }
    // Taken before any Update, so components added during this pass are left for the next frame.
    const size_t n = updaters_.size();
    if (activeUpdatersVersion_ != updatersVersion_ || activeUpdatersActivity_ != activityVersion_) {
        activeUpdaters_.clear();
        for (size_t i = 0; i < n; ++i)
            if (updaters_[i]->object_->activeInHierarchy()) activeUpdaters_.push_back({updaters_[i], i});
        activeUpdatersVersion_ = updatersVersion_;
        activeUpdatersActivity_ = activityVersion_;
    }
    // While no Update changes what is active, the kept list is the answer; from
    // the first that does, every later component is asked again, as it would
    // be without the list (one made active there updates this very frame).
    const uint64_t activity = activityVersion_;
    size_t resumeAt = 0;
    bool changed = false;
    for (const auto& [c, i] : activeUpdaters_) {
        // These are asked on every pass because changing them need not raise the versions that the
        // kept list depends on.
        if (c->removed_ || !c->started_ || !c->enabled) continue;
        c->Update();
        if (activityVersion_ != activity) {
            // Say positions 0 and 2 are active and 1 is not. If the Update at 0 activates 1, the
            // loop below goes on from 1, and that component updates now if it has already started.
            resumeAt = i + 1;
            changed = true;
            break;
        }
    }
    if (!changed) return;
    for (size_t i = resumeAt; i < n; ++i) {
        Component* c = updaters_[i];
        if (!c->removed_ && c->started_ && c->enabled && c->object_->activeInHierarchy()) c->Update();
    }
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = &owner;
    entry->ownerObject = ObjectRef(owner.object_);
    // The entry now owns the coroutine frame and must destroy it.
    entry->handle = routine.Release();
    entry->handle.promise().engine = this;
    RoutineEntry& e = *entry;
    // Stored before the first step so that the body can already start or stop routines. The entry
    // is on the heap, so the reference stays good when the vector grows.
    routines_.push_back(std::move(entry));
    ResumeRoutine(e);  // the first step runs inside the caller
    return {e.id};
}

void Engine::ResumeRoutine(RoutineEntry& entry) {
    // Cleared first, so that any wait found afterwards was set by this step.
    entry.handle.promise().wait.kind = WaitKind::None;
    // While this is set, the clean-up passes don't destroy the frame, which is still executing.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
}

void Engine::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (auto& r : routines_)
        if (r->id == handle.id) r->stopped = true;
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner) r->stopped = true;
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
    for (auto& r : routines_)
        if (r->id == handle.id) return !r->stopped && !r->handle.done() && r->ownerObject.alive();
    return false;
}

void Engine::RunRoutines() {
    // Routines started during this pass have already had their first step in StartRoutine, so they
    // are left for the next frame.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.stopped || r.handle.done()) continue;
        if (!r.ownerObject.alive()) {
            r.stopped = true;
            continue;
        }
        const RoutineWait& w = r.handle.promise().wait;
        // A wait never ends in the frame that set it, so even a wait of 0 seconds lasts until the
        // next one.
        if (frame_ <= w.setInFrame) continue;
        bool due = false;
        switch (w.kind) {
            case WaitKind::GameSeconds: due = time_ >= w.until; break;
            case WaitKind::RealSeconds: due = realtime_ >= w.until; break;
            case WaitKind::NextFrame: due = true; break;
            // Without a predicate there is nothing to wait for, and it counts as met.
            case WaitKind::Until: due = !w.predicate || w.predicate(); break;
            case WaitKind::None: due = false; break;
        }
        if (due) ResumeRoutine(r);
    }
    // Frames are destroyed only after the pass; an emptied handle marks the entry for erasing.
    for (auto& r : routines_) {
        if ((r->stopped || r->handle.done()) && !r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    EraseIf(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return !r->handle; });
}

void Engine::ClearRoutines() {
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
}

void Engine::ScheduleInvoke(Component& owner, std::string name, float delay) {
    // Only the name is stored, so a function redefined before the call is due is the one that
    // runs. Calls with the same name add up rather than replace each other.
    const bool known = std::any_of(owner.invokables_.begin(), owner.invokables_.end(),
                                   [&](const auto& p) { return p.first == name; });
    if (!known) {
        Debug::LogWarning("Invoke: no operation named '" + name + "' on this component");
        return;
    }
    delayed_.push_back({Delayed::Kind::Invoke, ObjectRef(owner.object_), &owner, std::move(name),
                        time_ + static_cast<double>(delay), nextSeq_++});
}

void Engine::CancelInvoke(const Component& owner, std::string_view name) {
    EraseIf(delayed_, [&](const Delayed& d) {
        return d.kind == Delayed::Kind::Invoke && d.owner == &owner && d.name == name;
    });
}

bool Engine::IsInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
        return d.kind == Delayed::Kind::Invoke && d.owner == &owner && d.name == name && d.target.alive();
    });
}

void Engine::RunDelayed() {
    if (delayed_.empty()) return;
    const bool anyDue = std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) { return time_ >= d.due; });
    if (!anyDue) return;
    std::vector<Delayed> due;
    std::vector<Delayed> rest;
    for (auto& d : delayed_) (time_ >= d.due ? due : rest).push_back(std::move(d));
    // The due entries are out of delayed_ before any of them runs, so an Invoke made by one, even
    // with no delay, waits for the next frame.
    delayed_.swap(rest);
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        // Equal times run in the order they were scheduled: of two due at 3.0, sequence 7 goes
        // before 8.
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& d : due) {
        // Looked up at its turn, as the object may have gone since the call was scheduled.
        GameObject* target = d.target.get();
        if (!target) continue;
        if (d.kind == Delayed::Kind::Destroy) {
            Destroy(target);
            continue;
        }
        for (auto& [n, fn] : d.owner->invokables_) {
            if (n == d.name) {
                auto call = fn;  // the call may redefine its own entry
                call();
                // Must leave the loop here: the call may have defined another operation and moved
                // the elements being walked.
                break;
            }
        }
    }
}

// ---- removal ----

void Engine::MarkSubtreeRemoved(GameObject& obj, std::vector<GameObject*>& out) {
    if (obj.removed_) return;
    // Children are listed before their parent, so their OnDestroy also runs first.
    for (GameObject* child : obj.transform_.children_) MarkSubtreeRemoved(*child, out);
    obj.removed_ = true;
    out.push_back(&obj);
}

void Engine::RemoveMarked() {
    if (!anyMarked_) return;
    // Cleared before the callbacks, so a Destroy made in an OnDestroy sets it again and is handled
    // by the next pass.
    anyMarked_ = false;
    std::vector<GameObject*> gone;
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i];
        if (o->destroyMarked_ && !o->removed_) MarkSubtreeRemoved(*o, gone);
    }
    if (gone.empty()) return;
    ++tagsVersion_;
    // The whole group is flagged before the first OnDestroy, so no callback sees part of it as
    // still present.
    for (GameObject* o : gone)
        for (auto& c : o->components_) c->removed_ = true;
    for (GameObject* o : gone)
        for (auto& c : o->components_)
            if (c->awoken_) c->OnDestroy();
    for (GameObject* o : gone) {
        GameObject* parent = o->transform_.parent_;
        // A parent that is going too needs no unlinking; its list of children goes with it.
        if (parent && !parent->removed_) {
            auto& sib = parent->transform_.children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        }
    }
    // Once per tag, not once per object: most objects share the default tag,
    // and a cleared line takes several of them at a time.
    thread_local std::vector<std::vector<GameObject*>*> tagLists;
    tagLists.clear();
    for (GameObject* o : gone) {
        std::vector<GameObject*>* list = &byTag_[o->tag_];
        if (std::find(tagLists.begin(), tagLists.end(), list) == tagLists.end()) tagLists.push_back(list);
    }
    for (std::vector<GameObject*>* list : tagLists) EraseIf(*list, [](const GameObject* o) { return o->removed_; });
    auto removedComponent = [](const Component* c) { return c->removed_; };
    // Each cache keeps what it has cast, less the removed; where it stopped
    // moves back by the removed components before that point.
    thread_local std::vector<size_t> removedAt;
    removedAt.clear();
    size_t kept = 0;
    // Closes the gaps in place, keeping the order, and notes the old positions of the removed in
    // rising order, as the binary search below requires.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (components_[i]->removed_)
            removedAt.push_back(i);
        else
            components_[kept++] = components_[i];
    }
    components_.resize(kept);
    for (auto& [type, cache] : typeCache_) {
        EraseIf(cache.components, [](const auto& entry) { return entry.first->removed_; });
        // With 10 scanned and removals at 2, 5 and 12, two lie before the mark, so it moves to 8.
        // Without this the next scan would skip new components.
        cache.scanned -= static_cast<size_t>(std::lower_bound(removedAt.begin(), removedAt.end(), cache.scanned) -
                                             removedAt.begin());
    }
    EraseIf(updaters_, removedComponent);
    ++updatersVersion_;
    EraseIf(pendingStart_, removedComponent);
    ++pendingStartVersion_;
    EraseIf(pendingAwake_, removedComponent);
    EraseIf(objects_, [](const GameObject* o) { return o->removed_; });
    for (auto& r : routines_) {
        // Reads the owner and destroys its frames while the component still exists; the objects
        // are freed at the end.
        if (r->owner->removed_ && r->handle && !r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    EraseIf(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return !r->handle; });
    EraseIf(subscriptions_, [](const Subscription& s) { return !s.ownerObject.alive(); });
    EraseIf(delayed_, [](const Delayed& d) { return !d.target.alive(); });
    for (GameObject* o : gone) {
        Slot& s = slots_[o->slot_];
        // Raised before the slot can be used again, so refs to the old object no longer match.
        // Freeing comes last, once the lists above have dropped their pointers.
        ++s.generation;
        freeSlots_.push_back(o->slot_);
        s.object.reset();
    }
}

// ---- singletons ----

size_t Engine::SingletonSlot(std::type_index type) {
    // Read from the main loop of whichever engine runs; several engines on
    // several threads (tests, a match) may ask for a new class at once.
    static std::mutex mutex;
    // Numbers are shared by every engine in the process: the first type asked for gets 0, the next
    // 1, and each keeps its number. Every engine uses them as indexes into its own singletons_.
    static std::unordered_map<std::type_index, size_t> slots;
    std::lock_guard lock(mutex);
    return slots.try_emplace(type, slots.size()).first->second;
}

void Engine::SetSingleton(size_t slot, Component* component) {
    if (slot >= singletons_.size()) {
        // Clearing a slot this engine never filled needs no room made for it.
        if (!component) return;
        singletons_.resize(slot + 1);
    }
    // The ref to the object is kept beside the pointer, because the pointer alone can't tell
    // whether the component's object has gone.
    singletons_[slot] = component ? std::pair{ObjectRef(&component->gameObject()), component}
                                  : std::pair<ObjectRef, Component*>{};
}

}  // namespace engine
