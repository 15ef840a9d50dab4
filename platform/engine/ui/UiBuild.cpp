/*
 * Small helpers that create an object with its rect, or add a picture or a text to an existing
 * object, each returning a reference for further set-up by the caller.
 */
#include "platform/engine/ui/UiBuild.h"

#include <utility>

#include "platform/engine/ui/RectTransform.h"

namespace engine::ui {

GameObject& MakeNode(Engine& engine, std::string name, GameObject* parent, float x, float y, float w, float h) {
    GameObject& o = engine.CreateObject(std::move(name), parent);
    o.AddComponent<RectTransform>().SetTopLeft(x, y, w, h);
    return o;
}

GameObject& MakeFill(Engine& engine, std::string name, GameObject* parent) {
    GameObject& o = engine.CreateObject(std::move(name), parent);
    o.AddComponent<RectTransform>().Stretch();
    return o;
}

Image& AddPicture(GameObject& obj, std::string_view sprite, int slice) {
    // The sprite name arrives as a view, so a string is made from it for the Image's constructor.
    auto& img = obj.AddComponent<Image>(std::string(sprite));
    img.sliceBorder = slice;
    return img;
}

Text& AddText(GameObject& obj, std::string text, float fontSize, Color color, bool bold) {
    auto& t = obj.AddComponent<Text>(std::move(text));
    t.fontSize = fontSize;
    t.bold = bold;
    t.color = color;
    return t;
}

}  // namespace engine::ui
