#pragma once
// Signed distance helpers (pixels; negative inside) for the sprite painters.
#include <algorithm>
#include <cmath>
#include <vector>

namespace Assets::art::sdf {

inline constexpr float kPi = 3.14159265358979f;

inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }

inline float Circle(float px, float py, float cx, float cy, float r) { return Length(px - cx, py - cy) - r; }

inline float Ellipse(float px, float py, float cx, float cy, float rx, float ry) {
    // Scaled-circle approximation; exact enough for soft shapes of modest eccentricity.
    const float k = std::min(rx, ry);
    return (Length((px - cx) / rx, (py - cy) / ry) - 1.0f) * k;
}

// Box centred at (cx, cy) with half sizes hw, hh and corner radius r.
inline float RoundBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::abs(px - cx) - hw + r;
    const float qy = std::abs(py - cy) - hh + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Unsigned distance to the segment a-b.
inline float Segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(px - ax - t * dx, py - ay - t * dy);
}

inline float Capsule(float px, float py, float ax, float ay, float bx, float by, float r) {
    return Segment(px, py, ax, ay, bx, by) - r;
}

// Ring of radius r and half thickness w.
inline float Ring(float px, float py, float cx, float cy, float r, float w) {
    return std::abs(Length(px - cx, py - cy) - r) - w;
}

// Regular star: `points` tips at radius outer, valleys at radius inner, first tip at angle a0.
inline float Star(float px, float py, float cx, float cy, float outer, float inner, int points, float a0) {
    const float x = px - cx, y = py - cy;
    const float seg = 2.0f * kPi / static_cast<float>(points);
    float a = std::atan2(y, x) - a0;
    a = a - seg * std::floor(a / seg + 0.5f);  // fold into one tip's wedge
    const float r = Length(x, y);
    const float lx = r * std::cos(std::abs(a)), ly = r * std::sin(std::abs(a));
    // Edge from the tip (outer, 0) to the valley (inner*cos(seg/2), inner*sin(seg/2)).
    const float vx = inner * std::cos(seg / 2), vy = inner * std::sin(seg / 2);
    const float ex = vx - outer, ey = vy;
    const float el = Length(ex, ey);
    const float nx = ey / el, ny = -ex / el;  // outward normal
    const float side = (lx - outer) * nx + (ly) * ny;
    const float d = Segment(lx, ly, outer, 0, vx, vy);
    return side > 0 ? d : -d;
}

// Convex polygon (any winding); exact inside, slightly sharp outside corners.
inline float ConvexPolygon(float px, float py, const float* xy, int n) {
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    const float sign = area > 0 ? 1.0f : -1.0f;
    float d = -1e9f;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const float ex = xy[2 * j] - xy[2 * i], ey = xy[2 * j + 1] - xy[2 * i + 1];
        const float len = Length(ex, ey);
        if (len <= 0) continue;
        // Outward normal for the polygon's winding.
        const float nx = sign * ey / len, ny = -sign * ex / len;
        d = std::max(d, (px - xy[2 * i]) * nx + (py - xy[2 * i + 1]) * ny);
    }
    return d;
}

// Union of segments drawn as a stroke of half width w (a pen line).
struct Stroke {
    std::vector<float> pts;  // ax ay bx by per segment

    void Line(float ax, float ay, float bx, float by) { pts.insert(pts.end(), {ax, ay, bx, by}); }
    // Elliptic arc from angle a0 to a1 in degrees (y down, so positive angles turn clockwise).
    void Arc(float cx, float cy, float rx, float ry, float a0, float a1, int steps = 12) {
        float px = cx + rx * std::cos(a0 * kPi / 180), py = cy + ry * std::sin(a0 * kPi / 180);
        for (int i = 1; i <= steps; ++i) {
            const float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180;
            const float nx = cx + rx * std::cos(a), ny = cy + ry * std::sin(a);
            Line(px, py, nx, ny);
            px = nx;
            py = ny;
        }
    }
    float Distance(float px, float py) const {
        float best = 1e9f;
        for (size_t i = 0; i + 3 < pts.size(); i += 4) {
            best = std::min(best, Segment(px, py, pts[i], pts[i + 1], pts[i + 2], pts[i + 3]));
        }
        return best;
    }
    // Maps unit coordinates to pixels: p' = origin + p * scale.
    Stroke Placed(float ox, float oy, float sx, float sy) const {
        Stroke out;
        out.pts.reserve(pts.size());
        for (size_t i = 0; i < pts.size(); i += 2) {
            out.pts.push_back(ox + pts[i] * sx);
            out.pts.push_back(oy + pts[i + 1] * sy);
        }
        return out;
    }
    void Bounds(float& x0, float& y0, float& x1, float& y1) const {
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (size_t i = 0; i < pts.size(); i += 2) {
            x0 = std::min(x0, pts[i]);
            x1 = std::max(x1, pts[i]);
            y0 = std::min(y0, pts[i + 1]);
            y1 = std::max(y1, pts[i + 1]);
        }
    }
};

}  // namespace Assets::art::sdf
