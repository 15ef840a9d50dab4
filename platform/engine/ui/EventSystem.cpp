#include "platform/engine/ui/EventSystem.h"

#include "platform/engine/ui/Canvas.h"

#include <algorithm>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"

namespace engine::ui {
namespace {

struct Way {
    Key key;
    const char* button;
    MoveDirection direction;
};
constexpr Way kWays[] = {{Key::Up, "NavUp", MoveDirection::Up},
                         {Key::Down, "NavDown", MoveDirection::Down},
                         {Key::Left, "NavLeft", MoveDirection::Left},
                         {Key::Right, "NavRight", MoveDirection::Right}};

// Held arrow keys repeat at the device's rate, so a long list scrolls by holding.
std::optional<MoveDirection> MoveAsked(const Input& in) {
    for (const Way& w : kWays)
        if (in.GetKeyRepeat(w.key) || in.GetButtonDown(w.button)) return w.direction;
    return std::nullopt;
}

bool SubmitAsked(const Input& in) {
    return in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space) || in.GetButtonDown("Submit");
}

void StepSlider(Slider& slider, MoveDirection direction) {
    const float step = slider.wholeNumbers() ? 1.0f : (slider.maxValue() - slider.minValue()) / 10;
    slider.SetValue(slider.value() + (direction == MoveDirection::Right ? step : -step));
}

bool TakesPointer(const GameObject& obj) {
    for (const auto& c : obj.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->enabled && g->raycastTarget) return true;
    }
    return false;
}

Selectable* NearestSelectable(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->transform().parent())
        for (const auto& c : o->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled) return s;
    return nullptr;
}

// Reading order: top to bottom, then left to right (a form's fields, Tab's way).
bool ReadsBefore(const FocusTarget& a, const FocusTarget& b) {
    const float ay = a.rect.y + a.rect.height / 2, by = b.rect.y + b.rect.height / 2;
    if (ay != by) return ay < by;
    return a.rect.x < b.rect.x;
}

std::vector<FocusTarget> InReadingOrder(std::vector<FocusTarget> targets) {
    std::stable_sort(targets.begin(), targets.end(), ReadsBefore);
    return targets;
}

// The top-most button in reach that is flagged so (a Back, a form's main button).
template <class Flag>
Button* FlaggedButton(const std::vector<FocusTarget>& targets, Flag flag) {
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (auto* b = dynamic_cast<Button*>(it->selectable); b && flag(*b)) return b;
    return nullptr;
}

}  // namespace

void EventSystem::Awake() {
    if (!current) current = this;
}

bool EventSystem::IsWorking() {
    EventSystem* cur = current.get();
    if (cur == this) return true;
    if (cur && cur->isActiveAndEnabled()) return false;
    current = this;
    return true;
}

UiHit EventSystem::Raycast(const std::vector<UiNode>& nodes, float x, float y) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!(it->rect.Contains(x, y) || Canvas::CoversScreen(it->rect)) || !TakesPointer(*it->object)) continue;
        UiHit hit{it->object, NearestSelectable(it->object), it->rect};
        if (hit.selectable) {
            for (const UiNode& n : nodes)
                if (n.object == &hit.selectable->gameObject()) hit.rect = n.rect;
        }
        return hit;
    }
    return {};
}

Rect EventSystem::RectOf(const std::vector<UiNode>& nodes, const Selectable& s) const {
    for (const UiNode& n : nodes)
        if (n.object == &s.gameObject()) return n.rect;
    return {};
}

PointerEvent EventSystem::EventFor(const Rect& rect) const {
    const PointerState& p = engine().input().Pointer();
    return {p.x, p.y, rect};
}

void EventSystem::SetSelected(Selectable* s) {
    Selectable* old = selected_.get();
    if (old == s) return;
    selected_ = s;
    if (old) old->OnDeselect();
    if (s && selected_.get() == s) s->OnSelect();
}

void EventSystem::SetFocused(Selectable* s) {
    Selectable* old = focused_.get();
    if (old == s) return;
    focused_ = s;
    if (old) old->SetFocus(false);
    if (s) s->SetFocus(true);
}

bool EventSystem::NavigationActive() const {
    switch (navigation) {
        case Navigation::Always: return true;
        case Navigation::WhilePaused: return engine().timeScale() == 0;
        case Navigation::Off: return false;
    }
    return false;
}

bool EventSystem::keysHeld() const {
    const Component* holder = keysHeldBy_.get();
    return holder && holder->isActiveAndEnabled();
}

bool EventSystem::TypingIntoField() const {
    const auto* field = dynamic_cast<const InputField*>(selected_.get());
    return field && field->isFocused();
}

void EventSystem::SetHovered(Selectable* s) {
    Selectable* old = hovered_.get();
    if (old == s) return;
    hovered_ = s;
    if (old) old->OnPointerExit();
    if (s) s->OnPointerEnter();
    if (s && focused_ && !s->holdsUnderPointer()) SetFocused(s);
}

void EventSystem::Update() {
    if (!IsWorking()) {
        SetFocused(nullptr);
        return;
    }
    // The widget walk is the costly part of a frame: done only when the
    // pointer is there, a press is held or the keys may move the focus, and
    // then once, into a list kept between frames.
    nodesFresh_ = false;
    // Read before the field's own update: the Return that ends an edit must not also act on the focus.
    const bool typing = TypingIntoField();
    if (typing && StepThroughForm()) {
        // The key moved the typing to another field or pressed the form's button: nothing more this frame.
    } else if (Selectable* s = selected_.get()) {
        if (s->isActiveAndEnabled())
            s->OnUpdateSelected();
        else
            SetSelected(nullptr);
    }
    if (Selectable* p = pressed_.get(); p && !p->isActiveAndEnabled()) {
        p->OnPointerUp(EventFor({}));
        pressed_.reset();
    }

    const PointerState& pointer = engine().input().Pointer();
    const UiHit hit = pointer.present ? Raycast(Nodes(), pointer.x, pointer.y) : UiHit{};
    Selectable* over = hit.selectable && hit.selectable->interactable ? hit.selectable : nullptr;
    SetHovered(over);

    if (pointer.pressed) PointerDown(over, hit);
    if (pointer.down && !pointer.pressed) SlideHold(over, hit);
    if (Selectable* p = pressed_.get(); p && pointer.down) p->OnDrag(EventFor(RectOf(Nodes(), *p)));
    // Let go on a release, and also when the pointer went away without one
    // (the window lost focus): a held control must not stay held.
    if (pressed_ && (pointer.released || !pointer.down)) Release(over);

    if (!NavigationActive())
        SetFocused(nullptr);
    else if (!typing && !keysHeld())
        Navigate();
}

// While a field takes the typing: Tab, Down and Return go on to the form's
// next field, Shift+Tab and Up back to the one before; Return in the last
// field presses the form's main button, Tab or Down there puts the focus on
// it. A form is the fields in reach, in reading order.
bool EventSystem::StepThroughForm() {
    Input& in = engine().input();
    int step = 0;
    const bool enter = in.GetKeyDown(Key::Return);
    if (in.GetKeyRepeat(Key::Tab))
        step = in.GetKey(Key::Shift) ? -1 : 1;
    else if (in.GetKeyRepeat(Key::Down) || enter)
        step = 1;
    else if (in.GetKeyRepeat(Key::Up))
        step = -1;
    if (step == 0) return false;
    auto* field = dynamic_cast<InputField*>(selected_.get());
    if (!field) return false;
    const std::vector<FocusTarget> targets = InReadingOrder(FocusTargets(Nodes()));
    std::vector<InputField*> fields;
    for (const FocusTarget& t : targets)
        if (auto* f = dynamic_cast<InputField*>(t.selectable)) fields.push_back(f);
    const auto here = std::find(fields.begin(), fields.end(), field);
    if (here == fields.end()) return false;
    const auto index = static_cast<long>(here - fields.begin()) + step;
    if (index >= 0 && index < static_cast<long>(fields.size())) {
        in.UsePresses();
        InputField* next = fields[static_cast<size_t>(index)];
        SetSelected(next);
        if (focused_) SetFocused(next);
        return true;
    }
    // Past the form's ends without a main button to go to, the keys do what they always did.
    Button* main = step > 0 ? FlaggedButton(targets, [](const Button& b) { return b.formDefault; }) : nullptr;
    if (!main) return false;
    in.UsePresses();
    field->DeactivateInputField();
    if (enter)
        Submit(*main);
    else
        SetFocused(main);
    return true;
}

const std::vector<UiNode>& EventSystem::Nodes() {
    if (!nodesFresh_) {
        WalkCanvases(engine(), nodes_);
        nodesFresh_ = true;
    }
    return nodes_;
}

void EventSystem::Navigate() {
    const Input& in = engine().input();
    // Escape is Back wherever the screen in front has one.
    if (in.GetKeyDown(Key::Escape)) {
        if (Button* back = FlaggedButton(FocusTargets(Nodes()), [](const Button& b) { return b.cancel; })) {
            // The focus stays where it was: once Back has closed its screen,
            // the next frame finds it out of reach and gives the focus back.
            Submit(*back);
            return;
        }
    }
    if (in.GetKeyDown(Key::Tab) && focused_) {
        // Tab walks the screen in reading order, Shift+Tab backwards.
        const std::vector<FocusTarget> order = InReadingOrder(FocusTargets(Nodes()));
        const auto at = std::find_if(order.begin(), order.end(),
                                     [this](const FocusTarget& t) { return t.selectable == focused_.get(); });
        if (at != order.end()) {
            const bool back = in.GetKey(Key::Shift);
            if (back && at != order.begin()) SetFocused(std::prev(at)->selectable);
            if (!back && std::next(at) != order.end()) SetFocused(std::next(at)->selectable);
            return;
        }
    }
    const std::optional<MoveDirection> move = MoveAsked(in);
    if (!focused_ && !move) return;
    const std::vector<FocusTarget> targets = FocusTargets(Nodes());
    const auto here = std::find_if(targets.begin(), targets.end(),
                                   [this](const FocusTarget& t) { return t.selectable == focused_.get(); });
    // Nothing focused yet, or the focus went out of reach (a dialog opened over
    // it, its screen closed): the widget that last lost the focus and is in reach
    // again takes it back, else the screen's first; this frame's keys do nothing more.
    if (here == targets.end()) {
        if (Selectable* lost = focused_.get()) Remember(*lost);
        Selectable* back = FocusToGiveBack(targets);
        SetFocused(back ? back : FirstFocusTarget(targets));
        return;
    }
    if (!move) {
        if (SubmitAsked(in)) Submit(*here->selectable);
        return;
    }
    auto* slider = dynamic_cast<Slider*>(here->selectable);
    if (slider && (*move == MoveDirection::Left || *move == MoveDirection::Right)) {
        StepSlider(*slider, *move);
        return;
    }
    if (Selectable* next = NextFocusTarget(targets, *here, *move)) SetFocused(next);
}

void EventSystem::Remember(Selectable& lost) {
    // A handful is as deep as dialogs over screens over the menu go.
    constexpr size_t kTrailDepth = 8;
    if (trail_.size() == kTrailDepth) trail_.erase(trail_.begin());
    trail_.emplace_back(&lost);
}

Selectable* EventSystem::FocusToGiveBack(const std::vector<FocusTarget>& targets) {
    for (size_t i = trail_.size(); i-- > 0;) {
        Selectable* s = trail_[i].get();
        if (!s) continue;
        const bool inReach =
            std::any_of(targets.begin(), targets.end(), [s](const FocusTarget& t) { return t.selectable == s; });
        if (!inReach) continue;
        // What was lost after it belonged to the dialogs now closed.
        trail_.resize(i);
        return s;
    }
    return nullptr;
}

// What a click does: the widget becomes the selected one (an input field starts taking the typing), then clicks.
void EventSystem::Submit(Selectable& target) {
    // The press is the widget's: a game that reads the same keys (the
    // gamepad's south button is also its "Jump") must not act on it too.
    engine().input().UsePresses();
    Ref<Selectable> keep(&target);
    SetSelected(&target);
    if (Selectable* t = keep.get()) t->OnPointerClick();
}

void EventSystem::PointerDown(Selectable* target, const UiHit& hit) {
    SetFocused(nullptr);
    SetSelected(target);
    if (!target) return;
    pressed_ = target;
    target->OnPointerDown(EventFor(hit.rect));
}

void EventSystem::SlideHold(Selectable* over, const UiHit& hit) {
    Selectable* p = pressed_.get();
    if (p == over) return;
    if (p && p->holdsUnderPointer()) {
        p->OnPointerUp(EventFor(hit.rect));
        pressed_.reset();
        p = nullptr;
    }
    if (!p && over && over->holdsUnderPointer()) {
        pressed_ = over;
        over->OnPointerDown(EventFor(hit.rect));
    }
}

void EventSystem::Release(Selectable* over) {
    Selectable* p = pressed_.get();
    pressed_.reset();
    if (!p) return;
    p->OnPointerUp(EventFor({}));
    if (p == over && engine().input().Pointer().released) p->OnPointerClick();
}

}  // namespace engine::ui
