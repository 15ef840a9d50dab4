/*
 * Computes world position, rotation and scale by walking the parent links, and keeps the scene
 * tree and the cached active state consistent. Transforms store local values, so the world setters
 * convert back through the current parent. A new parent or active flag raises the engine's
 * activityVersion_, which makes the cached activeInHierarchy values stale; that has to happen
 * before the state is read again to decide whether to call OnActivated.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

// ---- Transform ----

namespace {
Vector3 LossyScale(const GameObject* obj) {
    Vector3 s{1, 1, 1};
    for (const GameObject* p = obj; p; p = p->transform().parent()) {
        s.x *= p->transform().localScale.x;
        s.y *= p->transform().localScale.y;
    }
    return s;
}
}  // namespace

Vector3 Transform::position() const {
    if (!parent_) return localPosition;
    // Most of a scene neither turns nor scales. Then the world position is
    // the sum of the local ones from the root down, which is what the general
    // formula below computes with its factors of one and no turn, to the bit.
    constexpr int kMaxPlainDepth = 16;
    const Transform* chain[kMaxPlainDepth];
    int depth = 0;
    bool plain = true;
    for (const GameObject* p = parent_; p; p = p->transform_.parent_) {
        const Transform& t = p->transform_;
        // Sixteen plain ancestors still fit; a seventeenth, or any turn or scale, sends the call
        // to the general formula. This object's own turn and scale are not tested, as they do not
        // move it.
        if (depth == kMaxPlainDepth || t.localRotation != 0 || t.localScale.x != 1 || t.localScale.y != 1) {
            plain = false;
            break;
        }
        chain[depth++] = &t;
    }
    if (plain) {
        // parent_ is set here, so depth is at least 1. Adding from the root down matters because
        // float sums depend on their order.
        Vector3 world = chain[depth - 1]->localPosition;
        for (int i = depth - 2; i >= 0; --i) {
            world.x += chain[i]->localPosition.x;
            world.y += chain[i]->localPosition.y;
            world.z += chain[i]->localPosition.z;
        }
        return {world.x + localPosition.x, world.y + localPosition.y, world.z + localPosition.z};
    }
    const Transform& pt = parent_->transform();
    const Vector3 ps = LossyScale(parent_);
    // With a parent at x 10, scaled by 2 and not turned, a local x of 3 becomes 6 and the result
    // is 16.
    const Vector3 scaled{localPosition.x * ps.x, localPosition.y * ps.y, localPosition.z};
    const Vector3 rotated = RotateZ(scaled, pt.rotation());
    const Vector3 base = pt.position();
    return {base.x + rotated.x, base.y + rotated.y, base.z + localPosition.z};
}

void Transform::SetPosition(const Vector3& world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    const Transform& pt = parent_->transform();
    const Vector3 base = pt.position();
    // Undoes position() in reverse order: offset, turn, then scale. World x 16 under a parent at
    // 10 with scale 2 gives (16 - 10) / 2 = 3.
    const Vector3 unrotated = RotateZ(world - base, -pt.rotation());
    const Vector3 ps = LossyScale(parent_);
    // A zero scale has no inverse, so that axis gets 0 instead of a division by zero.
    localPosition = {ps.x != 0 ? unrotated.x / ps.x : 0, ps.y != 0 ? unrotated.y / ps.y : 0, world.z - base.z};
}

float Transform::rotation() const {
    float r = localRotation;
    for (const GameObject* p = parent_; p; p = p->transform().parent()) r += p->transform().localRotation;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    localRotation = parent_ ? worldDegrees - parent_->transform().rotation() : worldDegrees;
}

void Transform::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Finding the owner at or above newParent would close a loop, and the walks up the parents
    // would not end.
    for (GameObject* p = newParent; p; p = p->transform().parent()) {
        if (p == owner_) {
            Debug::LogWarning("SetParent: an object cannot become its own descendant");
            return;
        }
    }
    // These three depend on the old parent, so they are read before the links change.
    const bool wasActive = owner_->activeInHierarchy();
    const Vector3 worldPos = position();
    const float worldRot = rotation();
    if (parent_) {
        auto& siblings = parent_->transform_.children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), owner_), siblings.end());
    }
    parent_ = newParent;
    if (parent_) parent_->transform_.children_.push_back(owner_);
    ++owner_->engine_->activityVersion_;
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    if (!wasActive && owner_->activeInHierarchy()) owner_->engine().OnActivated(*owner_);
}

void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop runs over a copy.
    auto copy = children_;
    for (GameObject* c : copy) c->transform().SetParent(nullptr);
}

GameObject* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)];
}

GameObject* Transform::Find(std::string_view childName) const {
    for (GameObject* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine) : engine_(&engine), activityVersion_(&engine.activityVersion_) {
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    engine_->OnTagChanged(*this, old);
}

bool GameObject::ReadActive() const {
    // Asking the parent refreshes its cache too, so a stale chain is renewed up to the first
    // ancestor that is current or switched off itself.
    activeCached_ = active_ && (!transform_.parent_ || transform_.parent_->activeInHierarchy());
    activeReadAt_ = *activityVersion_;
    return activeCached_;
}

void GameObject::SetActive(bool active) {
    if (active == active_) return;
    // Under an inactive parent both reads are false, and no activation is reported.
    const bool was = activeInHierarchy();
    active_ = active;
    ++engine_->activityVersion_;
    if (!was && activeInHierarchy()) engine_->OnActivated(*this);
}

bool GameObject::condemned() const {
    for (const GameObject* p = this; p; p = p->transform_.parent_)
        if (p->destroyMarked_) return true;
    return false;
}

}  // namespace engine
