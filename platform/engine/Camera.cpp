/*
 * Picks the main camera and converts between world units and screen pixels; both directions use
 * the same scale and centre.
 */
#include "platform/engine/Camera.h"

#include "platform/engine/Engine.h"

namespace engine {

Camera* Camera::main(const Engine& engine) {
    Camera* best = nullptr;
    engine.ForEachObjectOfType<Camera>([&](Camera* c) {
        if (c->enabled && (!best || c->depth < best->depth)) best = c;
    });
    return best;
}

float Camera::PixelsPerUnit(float screenHeight) const {
    // Size 5 on a screen 1000 high gives 1000 / 10 = 100 pixels per unit.
    return orthographicSize > 0 ? screenHeight / (2 * orthographicSize) : 0.0f;
}

Vector2 Camera::WorldToScreen(const Vector3& world, float screenWidth, float screenHeight) const {
    const float ppu = PixelsPerUnit(screenHeight);
    const Vector3 centre = transform().position();
    return {screenWidth / 2 + (world.x - centre.x) * ppu, screenHeight / 2 - (world.y - centre.y) * ppu};
}

Vector3 Camera::ScreenToWorld(const Vector2& screen, float screenWidth, float screenHeight) const {
    const float ppu = PixelsPerUnit(screenHeight);
    const Vector3 centre = transform().position();
    // A scale of 0 would divide by zero below, so the camera's own position is the answer.
    if (ppu <= 0) return centre;
    return {centre.x + (screen.x - screenWidth / 2) / ppu, centre.y - (screen.y - screenHeight / 2) / ppu, 0};
}

}  // namespace engine
