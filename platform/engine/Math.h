#pragma once
// Small vector types for transforms. World units: one playfield cell is one unit.
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    bool operator==(const Vector3&) const = default;
};

// Rotates (x, y) by `degrees` counter-clockwise about the view axis.
inline Vector3 RotateZ(const Vector3& v, float degrees) {
    if (degrees == 0.0f) return v;
    const double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(c * v.x - s * v.y), static_cast<float>(s * v.x + c * v.y), v.z};
}

}  // namespace engine
