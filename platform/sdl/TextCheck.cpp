/*
 * Compares the texts the canvases hold with those the renderer reports as drawn, and lists the
 * ones that left no visible pixel.
 */
#include "platform/sdl/TextCheck.h"

#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/Text.h"

namespace sdl {
namespace {

// Walks up the parents, putting each name in front: Title under Panel under Menu gives
// "Menu/Panel/Title".
std::string PathOf(const engine::GameObject& obj) {
    std::string path = obj.name;
    for (const engine::GameObject* p = obj.transform().parent(); p; p = p->transform().parent())
        path = p->name + "/" + path;
    return path;
}

}  // namespace

std::vector<UnseenText> TextsNotShown(const engine::Engine& engine,
                                      const std::vector<SceneRenderer::DrawnText>& drawn) {
    std::unordered_map<const engine::ui::Text*, long> seen;
    // A text may be drawn more than once; its pixels add up, so 0 and 12 give 12 and it counts as
    // seen.
    for (const SceneRenderer::DrawnText& d : drawn) seen[d.text] += d.visiblePixels;
    std::vector<UnseenText> unseen;
    for (const engine::ui::UiNode& node : engine::ui::WalkCanvases(engine)) {
        for (const auto& c : node.object->components()) {
            const auto* text = dynamic_cast<const engine::ui::Text*>(c.get());
            // Disabled, empty or fully transparent texts are not expected to show, so they are not
            // reported.
            if (!text || !text->enabled || text->text.empty() || text->DrawnColor().a <= 0) continue;
            const auto it = seen.find(text);
            // -1 marks a text with no draw record and 0 one drawn without a visible pixel;
            // Describe words them differently.
            const long pixels = it == seen.end() ? -1 : it->second;
            if (pixels > 0) continue;
            unseen.push_back({PathOf(*node.object), text->text, pixels});
        }
    }
    return unseen;
}

std::string Describe(const std::vector<UnseenText>& unseen) {
    std::string out;
    for (const UnseenText& u : unseen)
        out += "  " + u.object + " \"" + u.content + "\": " +
               (u.visiblePixels < 0 ? "not drawn" : "drawn, but nothing of it inside its clip and the window") + "\n";
    return out;
}

}  // namespace sdl
