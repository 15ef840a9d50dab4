#pragma once
// What the front end reads to draw the world: sprites, animators, materials.
// Nothing here draws; these components only hold state.
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Image.h"

namespace engine {

// Sprites are named; the front end resolves the name against the art atlas.
using SpriteId = std::string;

class SpriteRenderer : public Component {
public:
    SpriteRenderer() {
        needsStart_ = false;
        needsUpdate_ = false;
    }
    explicit SpriteRenderer(SpriteId s) : SpriteRenderer() { sprite = std::move(s); }

    SpriteId sprite;
    Color color;            // tint
    int sortingOrder = 0;   // within equal depth, higher draws later
    float width = 1.0f;     // world units
    float height = 1.0f;
};

// A looping animation with boolean parameters and a playback speed. The
// front end picks the frame from game time × speed; components set parameters.
class Animator : public Component {
public:
    Animator() {
        needsStart_ = false;
        needsUpdate_ = false;
    }
    explicit Animator(std::string clipName) : Animator() { clip = std::move(clipName); }

    std::string clip;          // sprite base name; frame i is FrameName(i): clip + "0", clip + "1", ...
    int frameCount = 1;
    float framesPerSecond = 6;  // at speed 1
    bool loop = true;           // else it holds the last frame (or shows nothing, below)
    bool hideWhenDone = false;  // a one-shot animation that vanishes after its last frame
    float speed = 1.0f;         // playback speed
    float phase = 0;            // offset in seconds, so animations need not run in step

    std::string FrameName(int i) const { return clip + std::to_string(i); }
    // A one-shot animation that has played its last frame.
    bool Done(double gameTime) const {
        if (loop || frameCount <= 0) return false;
        return (gameTime + phase) * speed * framesPerSecond >= frameCount;
    }
    // The frame shown at a given game time.
    int FrameAt(double gameTime) const {
        if (frameCount <= 1) return 0;
        const double t = (gameTime + phase) * speed * framesPerSecond;
        const long long f = t < 0 ? 0 : static_cast<long long>(t);
        return loop ? static_cast<int>(f % frameCount) : static_cast<int>(f < frameCount ? f : frameCount - 1);
    }

    void SetBool(std::string_view name, bool value) {
        auto it = bools_.find(name);
        if (it == bools_.end()) {
            bools_.emplace(std::string(name), value);
        } else if (it->second != value) {
            it->second = value;
        } else {
            return;
        }
        ++boolsVersion_;
    }
    // Changes whenever a parameter does: a reader that runs every frame reads them again only then.
    uint64_t boolsVersion() const { return boolsVersion_; }
    bool GetBool(std::string_view name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    const std::map<std::string, bool, std::less<>>& bools() const { return bools_; }

private:
    std::map<std::string, bool, std::less<>> bools_;
    uint64_t boolsVersion_ = 0;
};

// Named float parameters of a shader.
class Material {
public:
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    float GetFloat(std::string_view name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    bool HasProperty(std::string_view name) const { return floats_.find(name) != floats_.end(); }

private:
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace engine
