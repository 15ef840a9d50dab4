/*
 * Synthesizes pitched notes and drum hits one sample at a time. For a pitched note, MakeOsc and
 * EnvelopeOf turn the Voice into an oscillator and an envelope, and LiveNote multiplies the two in
 * blocks of whatever size the caller asks for. RenderVoiceMono runs a LiveNote to its end in one
 * go, and AddPanned mixes the result into a stereo buffer. Drums skip LiveNote and run their own
 * decay curves through Hit. Oscillators and filters carry state from one sample to the next, so
 * they must be called once per sample, in order. Velocity and pan are applied only at mixing.
 */
#include "Assets/audio/Instruments.h"

#include <memory>
#include <variant>

namespace Assets::audio {
namespace {

constexpr float kDt = 1.0f / kSampleRate;

// A phase that advances by a frequency each sample (keeps vibrato continuous).
struct Phase {
    // Counted in cycles and kept in 0..1, so precision does not fade over a long note.
    float value = 0.0f;
    float Step(float hz) {
        value += hz * kDt;
        if (value >= 1.0f) value -= 1.0f;  // one step is always under a cycle
        return value;
    }
};

// Correction that rounds off a sawtooth's jump to limit aliasing; `t` is the phase and `dt` the
// phase step per sample. It is nonzero only within one step of the wrap. Just before the wrap the
// saw is near 1 and the correction near 1; just after, they are near -1 and -1. Subtracting it
// therefore brings both sides to about 0, where they meet.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Each voice is an oscillator called once per sample with the time since the
// note began; the envelope around it is the same for all.

// The modulation index falls from index0 to index1; the index is kept low
// enough that the sidebands that matter stay under about 11 kHz, so high
// notes get a purer tone instead of partials near the top of hearing.
struct FmOsc {
    float f, ratio, k, index, index1;
    FmOsc(float midi, float ratio_, float index0, float index1_, float fall) : f(MidiToHz(midi)), ratio(ratio_), k(std::exp(-kDt / fall)) {
        // About index + 1 sidebands count, each `ratio` apart.
        const float room = std::max((11000.0f / f - 1.0f) / ratio - 1.0f, 0.0f);
        // With ratio 2 and index0 2.2, a 1000 Hz note has room 4 and keeps its full index. At 2200
        // Hz room is 1, so both indices shrink to about 45%. From about 3667 Hz room is 0 and a
        // plain sine is left.
        const float scale = std::min(1.0f, room / std::max(index0, 1e-3f));
        index1 = index1_ * scale;
        // Holds only the part that fades. The call operator adds index1 back, so the sum starts at
        // the scaled index0 and settles on the scaled index1.
        index = (index0 - index1_) * scale;
    }
    Phase c, m;
    float operator()(float) {
        index *= k;
        const float mod = Sine()(m.Step(f * ratio)) * (index + index1);
        // 0.159 is about 1 / (2 pi): it turns the modulation from radians into the cycles that
        // phases are counted in. The sum can leave 0..1, so the sine lookup has to wrap its
        // argument.
        return Sine()(c.Step(f) + mod * 0.159f);
    }
};

// One of the pad's two voices; `side` detunes it a little up or down.
struct PadOsc {
    float fv, rate;
    Phase p1, p2;
    // `side` is 1 or -1. At 440 Hz the two voices run at about 441.8 and 438.2 Hz and beat slowly
    // against each other; their wobble rates, 0.47 and 0.33 Hz, differ too, so the swells drift
    // apart.
    PadOsc(float midi, float side) : fv(MidiToHz(midi) * (1.0f + side * 0.0042f)), rate(0.4f + side * 0.07f) {}
    float operator()(float t) {
        const SineTable& sine = Sine();
        const float wobble = 0.85f + 0.15f * sine(t * rate);
        return 0.5f * wobble * (sine(p1.Step(fv)) + 0.3f * sine(p2.Step(fv * 2.0f)));
    }
};

struct BassOsc {
    // `bite` is a modulation index that falls by a factor of e every 50 ms, so the note starts
    // with an edge and rounds off to a sine plus a quieter octave.
    float f, bite = 1.3f, k = std::exp(-kDt / 0.05f);
    Phase p, m, h;
    explicit BassOsc(float midi) : f(MidiToHz(midi)) {}
    float operator()(float) {
        const SineTable& sine = Sine();
        bite *= k;
        return sine(p.Step(f) + 0.159f * bite * sine(m.Step(f))) + 0.22f * sine(h.Step(f * 2.0f));
    }
};

struct SquareOsc {
    float f;
    Phase p, lfo;
    explicit SquareOsc(float midi) : f(MidiToHz(midi)) {}
    float operator()(float t) {
        const SineTable& sine = Sine();
        // Vibrato waits 0.25 s, then deepens over half a second to 0.6% of the pitch. Short notes
        // stay steady.
        const float depth = t < 0.25f ? 0.0f : std::min((t - 0.25f) * 2.0f, 1.0f) * 0.006f;
        const float ph = p.Step(f * (1.0f + depth * sine(lfo.Step(5.5f))));
        // The 7th partial only where it stays under the top of the band.
        const float top = f * 7.0f < 11000.0f ? 0.08f : 0.0f;
        // The harmonics are whole multiples of one phase, so they stay locked together through the
        // vibrato, and a wrap of `ph` shifts each by whole cycles without a click.
        return sine(ph) + 0.3f * sine(ph * 3.0f) + 0.16f * sine(ph * 5.0f) + top * sine(ph * 7.0f);
    }
};

struct FluteOsc {
    float f;
    Phase p, lfo;
    Noise noise;
    OnePole breath;
    // The noise is seeded from the pitch, so the same note repeats with the same breath.
    explicit FluteOsc(float midi) : f(MidiToHz(midi)), noise(static_cast<uint32_t>(midi * 131.0f)) { breath.SetCutoff(2500.0f); }
    float operator()(float t) {
        const SineTable& sine = Sine();
        const float depth = t < 0.2f ? 0.0f : std::min((t - 0.2f) * 2.5f, 1.0f) * 0.005f;
        const float ph = p.Step(f * (1.0f + depth * sine(lfo.Step(5.0f))));
        return sine(ph) + 0.12f * sine(ph * 2.0f) + 0.05f * sine(ph * 3.0f) + 0.08f * breath.Low(noise());
    }
};

struct SawOsc {
    float f;
    Phase a, b;
    OnePole lp, lp2;
    int tick = 0;
    explicit SawOsc(float midi) : f(MidiToHz(midi)) {}
    float operator()(float t) {
        // The cutoff glides from 4600 Hz towards 1400 Hz. It is recomputed every 32 samples to
        // spare the exponential; the first call has tick 0, so both filters are set before their
        // first use.
        if (tick++ % 32 == 0) {
            lp.SetCutoff(1400.0f + 3200.0f * std::exp(-t / 0.12f));
            lp2.SetCutoff(6000.0f);
        }
        const float fa = f * 1.003f, fb = f * 0.997f;
        const float pa = a.Step(fa), pb = b.Step(fb);
        // `fa * kDt` is the step `pa` has just made, which PolyBlep needs to know how close the
        // wrap is.
        const float sa = 2.0f * pa - 1.0f - PolyBlep(pa, fa * kDt);
        const float sb = 2.0f * pb - 1.0f - PolyBlep(pb, fb * kDt);
        return lp2.Low(lp.Low(0.5f * (sa + sb)));
    }
};

// NoteFrames takes its release time from here as well, so changing a release also changes how long
// notes are scheduled for.
Adsr EnvelopeOf(Voice voice) {
    switch (voice) {
        case Voice::Bell: return {0.002f, 1.4f, 0.0f, 0.3f};
        case Voice::EPiano: return {0.003f, 1.6f, 0.25f, 0.3f};
        case Voice::Pluck: return {0.001f, 0.28f, 0.0f, 0.05f};
        case Voice::Pad: return {0.35f, 0.6f, 0.8f, 0.8f};
        case Voice::Bass: return {0.004f, 0.25f, 0.65f, 0.08f};
        case Voice::Square: return {0.01f, 0.2f, 0.7f, 0.12f};
        case Voice::Flute: return {0.05f, 0.2f, 0.8f, 0.15f};
        case Voice::Saw: return {0.005f, 0.3f, 0.6f, 0.1f};
    }
    return {};
}

using AnyOsc = std::variant<FmOsc, PadOsc, BassOsc, SquareOsc, FluteOsc, SawOsc>;

// `variant` matters only to the pad, where odd tunes up and even tunes down. The variant type
// holds the oscillator by value, with no allocation of its own.
AnyOsc MakeOsc(Voice voice, float midi, int variant) {
    switch (voice) {
        case Voice::Bell: return FmOsc(midi, 2.0f, 2.2f, 0.35f, 0.5f);
        case Voice::EPiano: return FmOsc(midi, 1.0f, 1.8f, 0.15f, 0.3f);
        case Voice::Pluck: return FmOsc(midi, 2.0f, 2.6f, 0.1f, 0.09f);
        case Voice::Pad: return PadOsc(midi, variant % 2 ? 1.0f : -1.0f);
        case Voice::Bass: return BassOsc(midi);
        case Voice::Square: return SquareOsc(midi);
        case Voice::Flute: return FluteOsc(midi);
        case Voice::Saw: return SawOsc(midi);
    }
    return BassOsc(midi);
}

}  // namespace

// The oscillator and the envelope advance together, one step each per sample.
struct LiveNote::State {
    AnyOsc osc;
    EnvelopeRun level;
};

size_t NoteFrames(Voice voice, double gate) { return ToFrame(gate + EnvelopeOf(voice).release); }

LiveNote::LiveNote(Voice voice, float midi, double gate, int variant)
    : state_(std::make_unique<State>(State{MakeOsc(voice, midi, variant), EnvelopeRun(EnvelopeOf(voice), static_cast<float>(gate), kSampleRate)})),
      length_(NoteFrames(voice, gate)) {}

// The destructor and moves are defined here because unique_ptr needs the complete State to delete
// it. A moved-from note has no state left and must not be rendered.
LiveNote::~LiveNote() = default;
LiveNote::LiveNote(LiveNote&&) noexcept = default;
LiveNote& LiveNote::operator=(LiveNote&&) noexcept = default;

// Overwrites `mono` rather than adding to it. `done_` carries the position across calls, so a note
// cut into blocks gives the same samples as one rendered whole. The oscillator type is resolved
// once per block, not per sample.
size_t LiveNote::Render(float* mono, size_t count) {
    State& s = *state_;
    return std::visit(
        [&](auto& osc) {
            size_t i = 0;
            for (; i < count && done_ < length_ && !s.level.Silent(); ++i, ++done_)
                mono[i] = osc(static_cast<float>(done_) * kDt) * s.level.Next();
            // A note that fades out early is marked finished, so done() turns true and later calls
            // return 0.
            if (i < count) done_ = length_;  // over: silent or past its release
            return i;
        },
        s.osc);
}

namespace {

// Drum pieces run for a fixed length with their own amplitude curves.
template <class Sample>
void Hit(std::vector<float>& out, float seconds, Sample sample) {
    // `sample` is called once per output sample in time order; the drum bodies rely on this
    // because they advance phases, decays and filters by reference.
    out.resize(ToFrame(seconds));
    for (size_t i = 0; i < out.size(); ++i) out[i] = sample(static_cast<float>(i) * kDt);
}

}  // namespace

std::vector<float> RenderVoiceMono(Voice voice, float midi, double gate, int variant) {
    LiveNote note(voice, midi, gate, variant);
    std::vector<float> out(note.length());
    // Cuts off the unused end when the envelope fell silent before the full length.
    out.resize(note.Render(out.data(), out.size()));
    return out;
}

void AddPanned(StereoBuffer& out, const std::vector<float>& mono, double start, float velocity, float pan) {
    const size_t first = ToFrame(start);
    // Must come before the subtraction below, which would wrap around for a start past the end.
    // Samples beyond the buffer are dropped: 300 samples starting at frame 900 of 1000 add only
    // 100.
    if (first >= out.frames()) return;
    const Pan p(pan);
    const float gl = p.l * velocity, gr = p.r * velocity;
    const size_t n = std::min(mono.size(), out.frames() - first);
    float* l = out.left.data() + first;
    float* r = out.right.data() + first;
    for (size_t i = 0; i < n; ++i) {
        l[i] += mono[i] * gl;
        r[i] += mono[i] * gr;
    }
}

void RenderVoice(StereoBuffer& out, Voice voice, const Note& note) {
    if (voice == Voice::Pad) {
        // The two detuned voices go one to each side, for width.
        for (int side = 0; side < 2; ++side) {
            AddPanned(out, RenderVoiceMono(voice, note.midi, note.gate, side), note.start, note.velocity,
                      std::clamp(note.pan + (side ? 0.6f : -0.6f), -1.0f, 1.0f));
        }
        return;
    }
    AddPanned(out, RenderVoiceMono(voice, note.midi, note.gate, 0), note.start, note.velocity, note.pan);
}

// `seed` feeds only the noise, so the tom sounds the same for every seed.
std::vector<float> RenderDrumMono(Drum drum, uint32_t seed) {
    std::vector<float> out;
    const SineTable& sine = Sine();
    const float sr = kSampleRate;
    Noise noise(seed);
    OnePole hp1, hp2, lp;
    switch (drum) {
        case Drum::Kick: {
            float phase = 0.0f;
            // The pitch drops from 163 Hz towards 48 Hz. Adding up the phase step by step keeps
            // that glide smooth.
            Decay sweep(115.0f, 0.035f, sr), body(1.0f, 0.26f, sr), click(0.25f, 0.002f, sr);
            Hit(out, 0.45f, [&](float) {
                phase += (48.0f + sweep.Next()) * kDt;
                return sine(phase) * body.Next() + noise() * click.Next();
            });
            break;
        }
        case Drum::Snare: {
            hp1.SetCutoff(1300.0f);
            lp.SetCutoff(7000.0f);
            float phase = 0.0f;
            Decay tone(0.55f, 0.045f, sr), rattle(0.8f, 0.11f, sr);
            Hit(out, 0.3f, [&](float) {
                phase += 185.0f * kDt;
                return sine(phase) * tone.Next() + lp.Low(hp1.High(noise())) * rattle.Next();
            });
            break;
        }
        case Drum::ClosedHat:
        case Drum::OpenHat: {
            hp1.SetCutoff(6500.0f);
            hp2.SetCutoff(6500.0f);
            const float decay = drum == Drum::ClosedHat ? 0.024f : 0.16f;
            Decay env(1.2f, decay, sr);
            // Five decay times give 0.12 s for the closed hat and 0.8 s for the open one. The
            // latter is kLongestHit, so a longer decay here needs that constant raised too.
            Hit(out, decay * 5.0f, [&](float) { return hp2.High(hp1.High(noise())) * env.Next(); });
            break;
        }
        case Drum::Clap: {
            hp1.SetCutoff(900.0f);
            lp.SetCutoff(3200.0f);
            // Three quick slaps, then the room.
            Decay slap(1.0f, 0.004f, sr), tail(1.0f, 0.11f, sr);
            int n = 0;
            const int gap = static_cast<int>(0.0105f * sr), tailStart = static_cast<int>(0.028f * sr);
            Hit(out, 0.35f, [&](float) {
                // Slaps restart at 0, 10.5 and 21 ms. The tail is first stepped at 28 ms, so it
                // enters at its full level.
                if (n % gap == 0 && n < 3 * gap) slap.value = 1.0f;
                const float env = std::max(slap.Next(), n >= tailStart ? tail.Next() : 0.0f);
                ++n;
                return 1.3f * lp.Low(hp1.High(noise())) * env;
            });
            break;
        }
        case Drum::Shaker: {
            hp1.SetCutoff(5000.0f);
            Decay fall(1.0f, 0.035f, sr);
            Hit(out, 0.1f, [&](float t) {
                // `fall` is first stepped after the 15 ms rise, so it takes over from the peak
                // without a jump.
                const float env = t < 0.015f ? t / 0.015f : fall.Next();
                return hp1.High(noise()) * env;
            });
            break;
        }
        case Drum::Tom: {
            float phase = 0.0f;
            Decay sweep(60.0f, 0.05f, sr), body(1.0f, 0.2f, sr);
            Hit(out, 0.4f, [&](float) {
                phase += (95.0f + sweep.Next()) * kDt;
                return sine(phase) * body.Next();
            });
            break;
        }
    }
    return out;
}

float DrumPan(Drum drum) {
    switch (drum) {
        case Drum::Snare: return 0.05f;
        case Drum::ClosedHat:
        case Drum::OpenHat: return 0.3f;
        case Drum::Clap: return -0.1f;
        case Drum::Shaker: return -0.35f;
        case Drum::Tom: return -0.2f;
        case Drum::Kick: break;
    }
    return 0.0f;
}

void RenderDrum(StereoBuffer& out, Drum drum, double start, float velocity, uint32_t seed) {
    AddPanned(out, RenderDrumMono(drum, seed), start, velocity, DrumPan(drum));
}

}  // namespace Assets::audio
