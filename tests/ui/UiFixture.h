/*
 * Builds an engine with one event system and one root canvas, and gives tests helpers to place
 * widgets and drive them. An input helper changes the engine's input first and then steps a frame,
 * so the frame that reads the change has run by the time it returns. A click or key press takes
 * two frames, one down and one up, which matters to tests that count frames.
 */
#pragma once
// A canvas, an event system and a pointer to drive them, one frame at a time.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace uitest {

constexpr float kDt = 1.0f / 60;
// The widget, not the pixel buffer engine::Image.
using Image = engine::ui::Image;

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        events = &e.CreateObject("EventSystem").AddComponent<engine::ui::EventSystem>();
        canvas = &e.CreateObject("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
    }

    engine::GameObject& Widget(const std::string& name, float x, float y, float w, float h,
                               engine::GameObject* parent = nullptr) {
        // Without a parent the widget hangs directly under the fixture's canvas; a widget for
        // another canvas must name its parent.
        engine::GameObject& o = e.CreateObject(name, parent ? parent : canvas);
        o.AddComponent<engine::ui::RectTransform>().SetTopLeft(x, y, w, h);
        return o;
    }
    // An image that takes the pointer, with a button on it.
    engine::ui::Button& MakeButton(const std::string& name, float x, float y, float w, float h, int* clicks,
                                   engine::GameObject* parent = nullptr) {
        engine::GameObject& o = Widget(name, x, y, w, h, parent);
        auto& img = o.AddComponent<engine::ui::Image>();
        auto& b = o.AddComponent<engine::ui::Button>();
        b.targetGraphic = &img;
        // The listener keeps the raw pointer, so the counter must outlive the last click on the
        // button.
        if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Step() { e.Step(kDt); }
    void Move(float x, float y) {
        // Keeps the button as it was, so a Move after Down is a drag and otherwise a hover.
        e.input().SetPointer(x, y, e.input().Pointer().down);
        Step();
    }
    void Down(float x, float y) {
        e.input().SetPointer(x, y, true);
        Step();
    }
    void Up(float x, float y) {
        e.input().SetPointer(x, y, false);
        Step();
    }
    void Click(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    void Type(const std::string& s) {
        e.input().AddText(s);
        Step();
    }
    void Press(engine::Key k) {
        e.input().SetKey(k, true);
        Step();
        e.input().SetKey(k, false);
        Step();
    }

    engine::Engine e;
    // Both point at objects the engine holds, so they are good only while those objects exist.
    engine::ui::EventSystem* events = nullptr;
    engine::GameObject* canvas = nullptr;
};

}  // namespace uitest
