#pragma once
// The letterbox: where the portrait canvas (540 x 960 canvas units) sits in
// the window's drawable pixels, at the largest scale that fits, centred.
// Drawing happens at the window's real pixel size, so text and edges stay
// sharp on high-density screens.
#include "platform/engine/Math.h"
#include "platform/engine/ui/Rect.h"

namespace sdl {

struct Viewport {
    float offsetX = 0, offsetY = 0;  // pixels
    float scale = 1;                 // pixels per canvas unit
    int pixelWidth = 0, pixelHeight = 0;
    float pixelsPerPoint = 1;        // the window's density: 2 on a high-density screen

    static Viewport Fit(int pixelWidth, int pixelHeight, float canvasWidth, float canvasHeight) {
        Viewport v;
        v.pixelWidth = pixelWidth;
        v.pixelHeight = pixelHeight;
        if (pixelWidth <= 0 || pixelHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0) return v;
        const float sx = static_cast<float>(pixelWidth) / canvasWidth;
        const float sy = static_cast<float>(pixelHeight) / canvasHeight;
        v.scale = sx < sy ? sx : sy;
        v.offsetX = (static_cast<float>(pixelWidth) - canvasWidth * v.scale) / 2;
        v.offsetY = (static_cast<float>(pixelHeight) - canvasHeight * v.scale) / 2;
        return v;
    }

    engine::ui::Rect ToPixels(const engine::ui::Rect& r) const {
        return {offsetX + r.x * scale, offsetY + r.y * scale, r.width * scale, r.height * scale};
    }
    // The whole output in canvas units (the canvas and the room beside it).
    engine::ui::Rect VisibleCanvas() const {
        if (scale <= 0) return {};
        return {-offsetX / scale, -offsetY / scale, static_cast<float>(pixelWidth) / scale,
                static_cast<float>(pixelHeight) / scale};
    }
    engine::Vector2 ToCanvas(float px, float py) const {
        return {(px - offsetX) / scale, (py - offsetY) / scale};
    }
};

}  // namespace sdl
