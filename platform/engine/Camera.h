#pragma once
// The orthographic camera the world is seen through: centred on its
// object's position, showing `orthographicSize` world units above and below
// the centre; the width follows the screen's proportions. World y points
// up; the screen (canvas units) has its origin top-left and y down.
#include "platform/engine/Component.h"
#include "platform/engine/Image.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;

class Camera : public Component {
public:
    Camera() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    float orthographicSize = 5;  // half the visible height, world units
    Color backgroundColor{0, 0, 0, 1};
    int depth = 0;  // with several cameras, the lowest depth is the main one

    // The active, enabled camera with the lowest depth (creation order among equals), or null.
    static Camera* main(const Engine& engine);

    // Screen pixels per world unit on a screen `screenHeight` high.
    float PixelsPerUnit(float screenHeight) const;
    // A world point on a screen of that size (x right, y down from the top-left).
    Vector2 WorldToScreen(const Vector3& world, float screenWidth, float screenHeight) const;
    Vector3 ScreenToWorld(const Vector2& screen, float screenWidth, float screenHeight) const;
};

}  // namespace engine
