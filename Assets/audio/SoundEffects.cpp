#include "Assets/SoundEffects.h"

#include <string>
#include <string_view>

#include "Assets/audio/Instruments.h"
#include "Assets/audio/Song.h"
#include "Assets/audio/Synth.h"
#include "Assets/support/Rng.h"

namespace Assets {
namespace {

using namespace audio;

constexpr float kDt = 1.0f / kSampleRate;

// Every effect's length in seconds, read by its builder and by the list of
// lengths a run without sound uses, so the two cannot disagree.
struct EffectLength {
    const char* name;
    double seconds;
};
constexpr EffectLength kLengths[] = {{"ButtonClick", 0.09}, {"OptionsClick", 0.2}, {"PillMove", 0.035},
                                     {"PillTurn", 0.13},    {"PillDown", 0.18},    {"PillGoDown", 0.14},
                                     {"PillsDestroy", 0.5}, {"VirusDestroy", 0.75}, {"VirusHit", 0.42},
                                     {"NoMoreViruses", 1.8}};

constexpr double LengthOf(std::string_view name) {
    for (const EffectLength& e : kLengths)
        if (name == e.name) return e.seconds;
    return 0;
}

StereoBuffer Buffer(double seconds) { return StereoBuffer(ToFrame(seconds)); }

// Adds f(t) for `seconds` from `start`, panned.
template <class F>
void Layer(StereoBuffer& out, double start, double seconds, float pan, F f) {
    const size_t first = ToFrame(start), count = ToFrame(seconds);
    const Pan p(pan);
    for (size_t i = 0; i < count; ++i) out.Add(first + i, f(static_cast<float>(i) * kDt), p.l, p.r);
}

// A pitch glide from f0 to f1 with time constant tau; keeps its own phase.
struct Glide {
    float f0, f1, tau, phase = 0.0f;
    float Step(float t) {
        phase += (f1 + (f0 - f1) * std::exp(-t / tau)) * kDt;
        return phase;
    }
};

// A one-shot ends with a 6 ms fade, so a voice still ringing at the end cannot
// click, and loses what little it has over the top of the band.
engine::AudioClip Finish(const char* name, StereoBuffer& b, float peak) {
    TopCut left, right;
    for (size_t i = 0; i < b.frames(); ++i) {
        b.left[i] = left.Run(b.left[i]);
        b.right[i] = right.Run(b.right[i]);
    }
    const size_t fade = std::min(b.frames(), ToFrame(0.006));
    for (size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        b.left[b.frames() - 1 - i] *= k;
        b.right[b.frames() - 1 - i] *= k;
    }
    return ToClip(name, b, b.frames(), peak);
}

engine::AudioClip ButtonClick() {
    StereoBuffer b = Buffer(LengthOf("ButtonClick"));
    const SineTable& sine = Sine();
    Glide g{1500, 700, 0.012f};
    Noise noise(3);
    Layer(b, 0, 0.09, 0, [&](float t) {
        return sine(g.Step(t)) * std::exp(-t / 0.018f) + 0.5f * sine(t * 330.0f) * std::exp(-t / 0.03f) +
               0.3f * noise() * std::exp(-t / 0.0015f);
    });
    return Finish("ButtonClick", b, 0.55f);
}

engine::AudioClip OptionsClick() {
    StereoBuffer b = Buffer(LengthOf("OptionsClick"));
    RenderVoice(b, Voice::Pluck, {0.0, 0.03, 81, 1.0f, -0.15f});   // A5
    RenderVoice(b, Voice::Pluck, {0.05, 0.05, 88, 0.9f, 0.15f});   // E6, a fifth up
    return Finish("OptionsClick", b, 0.5f);
}

// Played up to eight times a second while a key is held, so it is the
// quietest and shortest sound: a soft wooden tap (a low sine knock with a
// touch of filtered noise for its edge), no hiss and nothing piercing.
engine::AudioClip PillMove() {
    StereoBuffer b = Buffer(LengthOf("PillMove"));
    const SineTable& sine = Sine();
    Noise noise(5);
    OnePole lp;
    lp.SetCutoff(1800);
    Glide knock{900, 620, 0.006f};
    Layer(b, 0, LengthOf("PillMove"), 0, [&](float t) {
        const float attack = std::min(t / 0.0015f, 1.0f);
        return attack * (0.8f * sine(knock.Step(t)) * std::exp(-t / 0.007f) + 0.25f * lp.Low(noise()) * std::exp(-t / 0.003f));
    });
    return Finish("PillMove", b, 0.22f);
}

engine::AudioClip PillTurn() {
    StereoBuffer b = Buffer(LengthOf("PillTurn"));
    const SineTable& sine = Sine();
    Glide g{480, 1150, 0.03f};
    Layer(b, 0, 0.13, 0, [&](float t) {
        const float ph = g.Step(t);
        const float env = std::min(t / 0.004f, 1.0f) * std::exp(-t / 0.04f);
        return (sine(ph) + 0.25f * sine(ph * 2.0f)) * env;
    });
    return Finish("PillTurn", b, 0.42f);
}

engine::AudioClip PillDown() {
    StereoBuffer b = Buffer(LengthOf("PillDown"));
    const SineTable& sine = Sine();
    Glide thud{190, 80, 0.03f};
    Noise noise(7);
    OnePole lp;
    lp.SetCutoff(900);
    Layer(b, 0, 0.18, 0, [&](float t) {
        const float body = sine(thud.Step(t)) * std::exp(-t / 0.06f);
        const float knock = 0.6f * lp.Low(noise()) * std::exp(-t / 0.02f);
        const float clack = 0.25f * sine(t * 1250.0f) * std::exp(-t / 0.012f);
        return body + knock + clack;
    });
    return Finish("PillDown", b, 0.6f);
}

engine::AudioClip PillGoDown() {
    StereoBuffer b = Buffer(LengthOf("PillGoDown"));
    const SineTable& sine = Sine();
    Glide g{950, 430, 0.035f};
    Layer(b, 0, 0.14, 0.1f, [&](float t) {
        const float env = std::min(t / 0.003f, 1.0f) * std::exp(-t / 0.035f);
        return sine(g.Step(t)) * env;
    });
    return Finish("PillGoDown", b, 0.42f);
}

// A bubble: a short sine whose pitch rises as it pops.
void Bubble(StereoBuffer& b, double start, float pitch, float pan, float gain) {
    const SineTable& sine = Sine();
    Glide g{pitch, pitch * 1.9f, 0.02f};
    Layer(b, start, 0.08, pan, [&](float t) {
        const float env = std::min(t / 0.002f, 1.0f) * std::exp(-t / 0.022f);
        return gain * sine(g.Step(t)) * env;
    });
}

engine::AudioClip PillsDestroy() {
    StereoBuffer b = Buffer(LengthOf("PillsDestroy"));
    Rng rng(9);
    for (int i = 0; i < 6; ++i) {
        Bubble(b, 0.045 * i + rng.Range(0, 0.012f), rng.Range(600, 1200), rng.Signed() * 0.6f, 1.0f - 0.08f * static_cast<float>(i));
    }
    Noise noise(11);
    OnePole hp;
    hp.SetCutoff(4000);
    Layer(b, 0, 0.45, 0, [&](float t) { return 0.25f * hp.High(noise()) * std::exp(-t / 0.12f) * std::min(t / 0.01f, 1.0f); });
    return Finish("PillsDestroy", b, 0.62f);
}

engine::AudioClip VirusDestroy() {
    StereoBuffer b = Buffer(LengthOf("VirusDestroy"));
    const SineTable& sine = Sine();
    // A squelchy zap falling in pitch, with a growl from a low modulator.
    Glide zap{760, 110, 0.09f};
    float mod = 0.0f;
    Layer(b, 0, 0.5, 0, [&](float t) {
        const float ph = zap.Step(t);
        mod += 0.5f * (110.0f + 650.0f * std::exp(-t / 0.09f)) * kDt;
        const float env = std::min(t / 0.003f, 1.0f) * std::exp(-t / 0.14f);
        return sine(ph + 0.35f * sine(mod) * std::exp(-t / 0.2f)) * env;
    });
    // A wet splat: noise through a closing filter.
    Noise noise(13);
    OnePole lp;
    Layer(b, 0, 0.4, 0, [&](float t) {
        lp.SetCutoff(300.0f + 6000.0f * std::exp(-t / 0.05f));
        return 0.7f * lp.Low(noise()) * std::exp(-t / 0.1f);
    });
    // A bright little sparkle as it vanishes.
    RenderVoice(b, Voice::Bell, {0.22, 0.05, 96, 0.25f, -0.4f});
    RenderVoice(b, Voice::Bell, {0.28, 0.05, 100, 0.2f, 0.4f});
    return Finish("VirusDestroy", b, 0.75f);
}

// A quick giggle: two wobbly "hee" syllables, over within half a second.
engine::AudioClip VirusHit() {
    StereoBuffer b = Buffer(LengthOf("VirusHit"));
    const SineTable& sine = Sine();
    const float pitches[] = {640, 700};
    for (int i = 0; i < 2; ++i) {
        float phase = 0.0f;
        const float f = pitches[i];
        Layer(b, 0.16 * i, 0.25, i % 2 ? 0.25f : -0.25f, [&](float t) {
            phase += f * (1.0f + 0.12f * sine(t * 14.0f) + 0.25f * std::exp(-t / 0.04f)) * kDt;
            const float env = std::min(t / 0.015f, 1.0f) * std::exp(-t / 0.07f);
            return (sine(phase) + 0.35f * sine(phase * 2.0f) + 0.15f * sine(phase * 3.0f)) * env;
        });
    }
    return Finish("VirusHit", b, 0.5f);
}

engine::AudioClip NoMoreViruses() {
    StereoBuffer b = Buffer(LengthOf("NoMoreViruses"));
    // A rising arpeggio to a held major chord, with twinkles on top.
    const float notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) RenderVoice(b, Voice::Bell, {0.08 * i, 0.1, notes[i], 0.8f, -0.3f + 0.2f * static_cast<float>(i)});
    for (const float n : {72.0f, 76.0f, 79.0f, 84.0f}) RenderVoice(b, Voice::EPiano, {0.34, 0.7, n, 0.35f, 0.0f});
    RenderVoice(b, Voice::Bass, {0.34, 0.6, 48, 0.5f, 0.0f});
    Rng rng(17);
    for (int i = 0; i < 6; ++i) {
        RenderVoice(b, Voice::Pluck, {0.4 + 0.09 * i, 0.04, 91.0f + static_cast<float>(i % 3) * 5.0f, 0.25f, rng.Signed() * 0.7f});
    }
    return Finish("NoMoreViruses", b, 0.7f);
}

}  // namespace

std::vector<engine::AudioClip> SoundEffectLengths() {
    std::vector<engine::AudioClip> clips;
    for (const EffectLength& e : kLengths) {
        engine::AudioClip clip;
        clip.name = e.name;
        clip.sampleRate = kSampleRate;
        clip.channels = 2;
        clip.lengthFrames = ToFrame(e.seconds);
        clips.push_back(std::move(clip));
    }
    return clips;
}

std::vector<engine::AudioClip> BuildSoundEffects() {
    const FlushDenormals flush;
    std::vector<engine::AudioClip> clips;
    clips.push_back(ButtonClick());
    clips.push_back(OptionsClick());
    clips.push_back(PillMove());
    clips.push_back(PillTurn());
    clips.push_back(PillDown());
    clips.push_back(PillGoDown());
    clips.push_back(PillsDestroy());
    clips.push_back(VirusDestroy());
    clips.push_back(VirusHit());
    clips.push_back(NoMoreViruses());
    return clips;
}

}  // namespace Assets
