#include <cctype>
#include <map>
#include <tuple>

#include "Assets/audio/Song.h"
#include "Assets/support/Rng.h"

namespace Assets::audio {
namespace {

// Songs repeat the same notes many times; each distinct (voice, pitch, length)
// is synthesized once and then mixed in at every place it plays.
class NoteCache {
public:
    void Play(StereoBuffer& out, Voice voice, const Note& n) {
        if (voice == Voice::Pad) {
            for (int side = 0; side < 2; ++side) {
                AddPanned(out, Get(voice, n, side), n.start, n.velocity, std::clamp(n.pan + (side ? 0.6f : -0.6f), -1.0f, 1.0f));
            }
            return;
        }
        AddPanned(out, Get(voice, n, 0), n.start, n.velocity, n.pan);
    }

private:
    const std::vector<float>& Get(Voice voice, const Note& n, int variant) {
        const auto key = std::make_tuple(static_cast<int>(voice), static_cast<int>(std::lround(n.midi * 8)), ToFrame(n.gate), variant);
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, RenderVoiceMono(voice, n.midi, n.gate, variant)).first;
        return it->second;
    }

    std::map<std::tuple<int, int, size_t, int>, std::vector<float>> cache_;
};

// Drum hits come in a few noise variants each, which is all the ear needs.
class DrumCache {
public:
    void Play(StereoBuffer& out, Drum drum, double start, float velocity, uint32_t draw) {
        const auto key = std::make_pair(static_cast<int>(drum), static_cast<int>(draw % 4));
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, RenderDrumMono(drum, draw % 4 + 1)).first;
        AddPanned(out, it->second, start, velocity, DrumPan(drum));
    }

private:
    std::map<std::pair<int, int>, std::vector<float>> cache_;
};

constexpr double kTail = 3.0;  // seconds of release and echo that wrap round

struct Timing {
    double step;  // seconds per 16th
    float swing;
    double At(int index) const { return index * step + (index % 2 ? swing * step : 0.0); }
};

int DegreeToMidi(const Song& s, int degree, int octave) {
    const int idx = degree - 1;
    const int oct = (idx >= 0 ? idx / 7 : (idx - 6) / 7) + octave;
    const int within = ((idx % 7) + 7) % 7;
    return s.root + 12 * oct + s.scale[static_cast<size_t>(within)];
}

std::vector<int> ChordTones(const Song& s, int degree) {
    std::vector<int> tones;
    const int count = s.sevenths ? 4 : 3;
    for (int i = 0; i < count; ++i) tones.push_back(DegreeToMidi(s, degree + 2 * i, 0));
    // Keep the voicing close to the middle of the keyboard.
    if (tones[0] > s.root + 5)
        for (int& t : tones) t -= 12;
    return tones;
}

int ChordOfBar(const Song& s, int bar) {
    return s.chords.empty() ? 1 : s.chords[static_cast<size_t>(bar) % s.chords.size()];
}

// Length of the run starting at `i`: the step itself plus following '-' holds.
int HoldLength(const std::string& pattern, size_t i) {
    int n = 1;
    while (i + static_cast<size_t>(n) < pattern.size() && pattern[i + static_cast<size_t>(n)] == '-') ++n;
    return n;
}

void RenderMelody(const Song& s, const Timing& time, StereoBuffer& dry, StereoBuffer& send, Rng& rng, NoteCache& cache) {
    int step = 0;
    const int totalSteps = s.bars * 16;
    size_t bar = 0;
    while (step < totalSteps && !s.melody.empty()) {
        const std::string& line = s.melody[bar % s.melody.size()];
        size_t pos = 0;
        while (pos < line.size() && step < totalSteps) {
            while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
            if (pos >= line.size()) break;
            const size_t end = line.find(' ', pos);
            const std::string token = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? line.size() : end;
            const size_t colon = token.find(':');
            const int length = colon == std::string::npos ? 2 : std::max(1, std::stoi(token.substr(colon + 1)));
            if (token[0] != 'r') {
                int degree = 0, octave = s.leadOctave;
                for (char c : token.substr(0, colon)) {
                    if (std::isdigit(static_cast<unsigned char>(c))) degree = degree * 10 + (c - '0');
                    if (c == '+') ++octave;
                    if (c == '-') --octave;
                }
                const double start = time.At(step);
                const double gate = time.At(step + length) - start - 0.02;
                const Note n{start, std::max(gate, 0.05), static_cast<float>(DegreeToMidi(s, degree, octave)),
                             s.leadGain * rng.Range(0.85f, 1.0f), 0.1f};
                cache.Play(dry, s.lead, n);
                Note echo = n;
                echo.velocity *= s.echoSend;
                cache.Play(send, s.lead, echo);
            }
            step += length;
        }
        ++bar;
        step = static_cast<int>(bar) * 16;  // each bar's line starts on its own downbeat
    }
}

void RenderChords(const Song& s, const Timing& time, StereoBuffer& dry, Rng& rng, NoteCache& cache) {
    for (int bar = 0; bar < s.bars; ++bar) {
        const std::vector<int> tones = ChordTones(s, ChordOfBar(s, bar));
        if (s.padGain > 0.0f) {
            for (size_t k = 0; k < tones.size(); ++k) {
                const double start = time.At(bar * 16);
                cache.Play(dry, Voice::Pad, {start, time.At(bar * 16 + 16) - start - 0.05, static_cast<float>(tones[k]),
                                              s.padGain, -0.5f + static_cast<float>(k) * 0.33f});
            }
        }
        for (size_t i = 0; i < s.chordRhythm.size() && i < 16; ++i) {
            if (s.chordRhythm[i] != 'X') continue;
            const int step = bar * 16 + static_cast<int>(i);
            const double start = time.At(step);
            const double gate = time.At(step + HoldLength(s.chordRhythm, i)) - start - 0.03;
            for (size_t k = 0; k < tones.size(); ++k) {
                // A slight strum, low note first.
                cache.Play(dry, s.chordVoice, {start + 0.006 * static_cast<double>(k), gate, static_cast<float>(tones[k] + (k == 0 ? 12 : 0)),
                                                 s.chordGain * rng.Range(0.85f, 1.0f), -0.3f + 0.2f * static_cast<float>(k)});
            }
        }
    }
}

void RenderBass(const Song& s, const Timing& time, StereoBuffer& dry, Rng& rng, NoteCache& cache) {
    for (int bar = 0; bar < s.bars; ++bar) {
        const int chord = ChordOfBar(s, bar);
        for (size_t i = 0; i < s.bass.size() && i < 16; ++i) {
            const char c = s.bass[i];
            int degree = chord, octave = -2;
            if (c == 'F') degree = chord + 4;
            if (c == 'T') degree = chord + 2;
            if (c == 'O') octave = -1;
            if (c != 'R' && c != 'F' && c != 'T' && c != 'O') continue;
            const int step = bar * 16 + static_cast<int>(i);
            const double start = time.At(step);
            const double gate = time.At(step + HoldLength(s.bass, i)) - start - 0.02;
            int midi = DegreeToMidi(s, degree, octave);
            if (midi > s.root - 12) midi -= 12;
            cache.Play(dry, Voice::Bass, {start, gate, static_cast<float>(midi), s.bassGain * rng.Range(0.9f, 1.0f), 0.0f});
        }
    }
}

void RenderArp(const Song& s, const Timing& time, StereoBuffer& dry, StereoBuffer& send, Rng& rng, NoteCache& cache) {
    for (int bar = 0; bar < s.bars; ++bar) {
        const std::vector<int> tones = ChordTones(s, ChordOfBar(s, bar));
        for (size_t i = 0; i < s.arp.size() && i < 16; ++i) {
            const char c = s.arp[i];
            if (c < '0' || c > '3') continue;
            const size_t k = static_cast<size_t>(c - '0');
            const int midi = (k < tones.size() ? tones[k] : tones[0] + 12) + 12;
            const int step = bar * 16 + static_cast<int>(i);
            const Note n{time.At(step), time.step * 0.9, static_cast<float>(midi), s.arpGain * rng.Range(0.75f, 1.0f),
                         (i % 2 ? 0.45f : -0.45f)};
            cache.Play(dry, s.arpVoice, n);
            Note echo = n;
            echo.velocity *= s.echoSend;
            cache.Play(send, s.arpVoice, echo);
        }
    }
}

void RenderDrums(const Song& s, const Timing& time, StereoBuffer& dry, Rng& rng) {
    DrumCache drums;
    for (int bar = 0; bar < s.bars; ++bar) {
        const bool fill = s.phrase > 0 && bar % s.phrase == s.phrase - 1;
        for (const DrumLine& line : s.drums) {
            const std::string& steps = fill && !line.fill.empty() ? line.fill : line.steps;
            for (size_t i = 0; i < steps.size() && i < 16; ++i) {
                if (steps[i] != 'x' && steps[i] != 'o') continue;
                const float vel = line.gain * (steps[i] == 'o' ? 0.55f : 1.0f) * rng.Range(0.88f, 1.0f);
                drums.Play(dry, line.drum, time.At(bar * 16 + static_cast<int>(i)), vel, rng.Next());
            }
        }
    }
}

// Ping-pong echo of `send`, run twice round the loop so the echo state at the
// loop point is the one a repeated playback would have.
void AddLoopedEcho(StereoBuffer& mix, const StereoBuffer& send, size_t frames, size_t delay, float feedback) {
    if (delay == 0 || delay >= frames) return;
    std::vector<float> wl(frames, 0.0f), wr(frames, 0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t n = 0; n < frames; ++n) {
            const size_t d = n >= delay ? n - delay : n + frames - delay;
            const float in = 0.5f * (send.left[d] + send.right[d]);
            wl[n] = in + feedback * wr[d];
            wr[n] = feedback * wl[d];
        }
    }
    for (size_t n = 0; n < frames; ++n) {
        mix.left[n] += wl[n];
        mix.right[n] += wr[n];
    }
}

}  // namespace

void FoldTail(StereoBuffer& buffer, size_t frames) {
    for (size_t i = frames; i < buffer.frames(); ++i) {
        const size_t j = (i - frames) % std::max<size_t>(frames, 1);
        buffer.left[j] += buffer.left[i];
        buffer.right[j] += buffer.right[i];
    }
}

engine::AudioClip ToClip(const std::string& name, const StereoBuffer& buffer, size_t frames, float peak) {
    float top = 0.0f;
    for (size_t i = 0; i < frames; ++i) top = std::max({top, std::abs(buffer.left[i]), std::abs(buffer.right[i])});
    const float gain = top > 0.0f ? peak / top : 0.0f;
    engine::AudioClip clip;
    clip.name = name;
    clip.sampleRate = kSampleRate;
    clip.channels = 2;
    clip.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        clip.samples[2 * i] = buffer.left[i] * gain;
        clip.samples[2 * i + 1] = buffer.right[i] * gain;
    }
    return clip;
}

size_t SongFrames(const Song& s) { return ToFrame(60.0 / s.bpm / 4.0 * 16 * s.bars); }

engine::AudioClip RenderSong(const Song& s, const engine::StopFlag& stop) {
    const FlushDenormals flush;
    const Timing time{60.0 / s.bpm / 4.0, s.swing};
    const size_t frames = SongFrames(s);
    const size_t total = frames + ToFrame(kTail);
    StereoBuffer mix(total), send(total);
    Rng rng(s.seed);
    NoteCache cache;
    // A stop asked for between the parts (the app closing) ends with an empty clip.
    RenderChords(s, time, mix, rng, cache);
    if (stop.stop_requested()) return {};
    RenderBass(s, time, mix, rng, cache);
    if (stop.stop_requested()) return {};
    RenderArp(s, time, mix, send, rng, cache);
    if (stop.stop_requested()) return {};
    RenderMelody(s, time, mix, send, rng, cache);
    if (stop.stop_requested()) return {};
    RenderDrums(s, time, mix, rng);
    if (stop.stop_requested()) return {};
    FoldTail(mix, frames);
    FoldTail(send, frames);
    AddLoopedEcho(mix, send, frames, ToFrame(time.step * s.echoSteps), s.echoFeedback);
    send = StereoBuffer(0);  // gone before the clip is made: the peak holds one song's buffers less
    return ToClip(s.name, mix, frames, 0.85f);
}

}  // namespace Assets::audio
