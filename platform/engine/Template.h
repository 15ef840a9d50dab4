#pragma once
// A template builds a hierarchy under a fresh root object: the scene set-up
// adds components and children. Instantiate() places the root, runs the
// build, then runs Awake for every new component, as a copied prefab would.
#include <functional>
#include <string>
#include <utility>

namespace engine {

class GameObject;

struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
