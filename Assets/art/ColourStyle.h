#pragma once
// What makes each colour recognisable without its hue: the outline of its
// body, the marks on it and the shards of its burst. The mixed colours borrow
// from both parents (purple = red + blue, orange = red + yellow, green = blue + yellow).
#include "Assets/art/Paint.h"

namespace Assets::art {

enum class Outline { Circle, RoundSquare };
enum class Shard { Triangle, Dot, Square };

struct ColourStyle {
    Color base;
    Outline outline;
    float roundness;     // corner radius share of a RoundSquare, 0..1
    int bumps;           // edge bumps around the body (0: smooth)
    float bumpHeight;    // in pixels at 40 px per cell
    float bumpSharpness; // 1 wavy, 3+ spiky
    float bumpPhase;     // radians
    bool spots;          // blue family
    bool stripes;        // yellow family
    Shard shardA, shardB;
};

inline ColourStyle StyleOf(int colour) {
    switch (colour) {
        case 1: return {Rgb(0xE5323E), Outline::Circle, 0, 8, 5.8f, 3.0f, -1.5708f, false, false, Shard::Triangle, Shard::Triangle};
        case 2: return {Rgb(0x2F7FE6), Outline::Circle, 0, 0, 0, 1, 0, true, false, Shard::Dot, Shard::Dot};
        case 3: return {Rgb(0xF6C21B), Outline::RoundSquare, 0.35f, 0, 0, 1, 0, false, true, Shard::Square, Shard::Square};
        case 4: return {Rgb(0x9A4DD6), Outline::Circle, 0, 6, 3.2f, 2.0f, -1.5708f, true, false, Shard::Triangle, Shard::Dot};
        case 5: return {Rgb(0xF7821E), Outline::RoundSquare, 0.3f, 4, 5.5f, 5.0f, 0.7854f, false, true, Shard::Triangle, Shard::Square};
        case 6: return {Rgb(0x38B94A), Outline::RoundSquare, 0.5f, 12, 1.6f, 1.0f, 0, true, false, Shard::Dot, Shard::Square};
        default: return {Rgb(0x888888), Outline::Circle, 0, 0, 0, 1, 0, false, false, Shard::Dot, Shard::Dot};
    }
}

}  // namespace Assets::art
