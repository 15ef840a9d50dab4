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

#include <memory>

namespace engine {
// How scene set-up hands templates to components: shared, so a template lives
// as long as anything that can still copy it.
using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef MakeTemplate(std::string name, std::function<void(GameObject& root)> build) {
    return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}
}  // namespace engine
