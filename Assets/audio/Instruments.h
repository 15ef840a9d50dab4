#pragma once
// Pitched voices and drums. Each call adds one note into the buffer starting at
// `start` seconds, held for `gate` seconds, then released.
#include <cstddef>
#include <memory>
#include <vector>

#include "Assets/audio/Synth.h"

namespace Assets::audio {

enum class Voice {
    Bell,     // two-operator FM, bright and glassy
    EPiano,   // FM with a quickly fading index: soft keys
    Pluck,    // short FM pluck for arpeggios
    Pad,      // detuned soft partials, slow attack
    Bass,     // round sine bass with a little bite at the start
    Square,   // hollow odd-harmonic lead with delayed vibrato
    Flute,    // near-sine lead with breath
    Saw       // bright additive lead for the driving track
};

struct Note {
    double start;  // seconds
    double gate;   // seconds held
    float midi;
    float velocity;  // 0..1
    float pan;       // -1..1
};

void RenderVoice(StereoBuffer& out, Voice voice, const Note& note);

// The most samples a note can sound: its gate and its release.
size_t NoteFrames(Voice voice, double gate);

// One note played sample by sample (what a stream of music renders): at full
// velocity, mono, from its start to the end of its release.
class LiveNote {
public:
    LiveNote(Voice voice, float midi, double gate, int variant = 0);
    ~LiveNote();
    LiveNote(LiveNote&&) noexcept;
    LiveNote& operator=(LiveNote&&) noexcept;
    // Writes the next samples into `mono`, at most `count`; fewer once the note is over.
    size_t Render(float* mono, size_t count);
    bool done() const { return done_ >= length_; }
    size_t length() const { return length_; }  // the most samples it can make

private:
    struct State;
    std::unique_ptr<State> state_;
    size_t length_;
    size_t done_ = 0;
};

// The same note at full velocity, centred, as mono samples from its start to
// the end of its release. `variant` picks the pad's left or right voice.
std::vector<float> RenderVoiceMono(Voice voice, float midi, double gate, int variant);
void AddPanned(StereoBuffer& out, const std::vector<float>& mono, double start, float velocity, float pan);

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Clap, Shaker, Tom };
inline constexpr double kLongestHit = 0.8;  // seconds: the open hat

void RenderDrum(StereoBuffer& out, Drum drum, double start, float velocity, uint32_t seed);
// One hit at full velocity as mono samples, and where it sits in the stereo field.
std::vector<float> RenderDrumMono(Drum drum, uint32_t seed);
float DrumPan(Drum drum);

}  // namespace Assets::audio
