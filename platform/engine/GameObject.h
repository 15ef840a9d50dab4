#pragma once
// GameObject: a named, tagged node of the scene with a transform, children
// and components. Objects are owned by the Engine; everything else holds
// plain pointers within a frame and ObjectRef across frames.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectRef.h"

namespace engine {

class Engine;
class GameObject;

namespace detail {
void RegisterComponent(Engine& engine, Component& component);
}

// Position, a rotation about the view axis (degrees, counter-clockwise) and a
// scale, relative to the parent. z is depth: smaller draws in front.
class Transform {
public:
    Vector3 localPosition;
    float localRotation = 0;
    Vector3 localScale{1, 1, 1};

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    float rotation() const;
    void SetRotation(float worldDegrees);
    // Moves by a world-space offset.
    void Translate(const Vector3& delta) { SetPosition(position() + delta); }

    GameObject* parent() const { return parent_; }
    // Keeps the world position unless worldPositionStays is false.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    void DetachChildren();
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int i) const;
    const std::vector<GameObject*>& children() const { return children_; }
    // The direct child of that name (active or not), or null.
    GameObject* Find(std::string_view childName) const;
    GameObject& gameObject() const { return *owner_; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
};

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeReadAt_ == *activityVersion_ ? activeCached_ : ReadActive(); }
    void SetActive(bool active);

    // Marked for destruction (itself or an ancestor); still present until the frame ends.
    bool condemned() const;

    Engine& engine() const { return *engine_; }
    ObjectRef ref() const { return ObjectRef(this); }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        c.object_ = this;
        components_.push_back(std::move(owned));
        detail::RegisterComponent(*engine_, c);
        return c;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    // This object first, then its descendants depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : transform_.children())
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class ObjectRef;
    explicit GameObject(Engine& engine);

    bool ReadActive() const;

    Engine* engine_;
    const uint64_t* activityVersion_;  // the engine's, read inline by activeInHierarchy
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyMarked_ = false;
    bool removed_ = false;
    bool keepOnLoad_ = false;
    // activeInHierarchy as of the engine's activity version it was read at:
    // asked of every updated component every frame, it walks the parents only
    // after something was activated, deactivated or moved.
    mutable bool activeCached_ = false;
    mutable uint64_t activeReadAt_ = 0;
    uint64_t order_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const { return object_->transform(); }
inline Engine& Component::engine() const { return object_->engine(); }

template <class T>
Ref<T>::Ref(T* c) : object_(c ? ObjectRef(&c->gameObject()) : ObjectRef()), ptr_(c) {}

}  // namespace engine

// ObjectRef::get is inline in Engine.h: every user of objects gets it here.
#include "platform/engine/Engine.h"  // IWYU pragma: export
