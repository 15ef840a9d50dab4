#pragma once
// An axis-aligned rectangle in canvas units (origin top-left, y down).
namespace engine::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // Half-open, so two widgets that share an edge never both take a click there.
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const Rect&) const = default;
};

}  // namespace engine::ui
