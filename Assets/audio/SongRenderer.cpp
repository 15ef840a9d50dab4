/*
 * Turns a Song into a time-sorted list of ScoreEvents; no sound is made here. ScoreOf runs one
 * writer per part, and each looks up the arrangement for a bar with At, turns scale degrees into
 * MIDI notes and 16ths into seconds, and hands the note to ScoreSink, which stores frames and
 * stereo gains. The writers share one Rng, so their order and the number of draws each makes
 * affect the parts that follow. FoldTail and ToClip work separately, on stereo buffers already
 * filled with sound.
 */
#include <cctype>
#include <map>
#include <tuple>

#include "Assets/audio/Song.h"
#include "Assets/support/Rng.h"

namespace Assets::audio {
namespace {

// Where the parts of a song put their notes: the score, as events in time.
class ScoreSink {
public:
    explicit ScoreSink(std::vector<ScoreEvent>& events) : events_(events) {}

    // A pitched note; `send` is the share that also goes to the echo.
    void Play(Voice voice, const Note& n, float send = 0.0f) {
        if (voice == Voice::Pad) {
            // The two detuned voices go one to each side, for width.
            for (int side = 0; side < 2; ++side) Add(voice, n, side, std::clamp(n.pan + (side ? 0.6f : -0.6f), -1.0f, 1.0f), send);
            return;
        }
        Add(voice, n, 0, n.pan, send);
    }
    // Drum hits come in a few noise variants each, which is all the ear needs.
    void Hit(Drum drum, double start, float velocity, uint32_t draw) {
        ScoreEvent e;
        e.start = ToFrame(start);
        e.drum = true;
        e.drumKind = drum;
        // Gives seeds 1 to 4, so a draw of 7 becomes seed 4.
        e.seed = draw % 4 + 1;
        // An upper bound shared by all drums; a closed hat really lasts 0.12 s.
        e.length = ToFrame(kLongestHit);
        const Pan p(DrumPan(drum));
        e.gainL = p.l * velocity;
        e.gainR = p.r * velocity;
        events_.push_back(e);
    }

private:
    void Add(Voice voice, const Note& n, int variant, float pan, float send) {
        ScoreEvent e;
        e.start = ToFrame(n.start);
        e.voice = voice;
        e.midi = n.midi;
        e.gate = n.gate;
        e.variant = variant;
        e.length = NoteFrames(voice, n.gate);
        const Pan p(pan);
        e.gainL = p.l * n.velocity;
        e.gainR = p.r * n.velocity;
        // The echo input is mono, so it takes the average of the two pan gains. Drum events leave
        // `send` at 0 and stay dry.
        e.send = 0.5f * (p.l + p.r) * n.velocity * send;
        events_.push_back(e);
    }

    std::vector<ScoreEvent>& events_;
};

struct Timing {
    double step;  // seconds per 16th
    float swing;
    // Only odd 16ths are delayed. At 120 bpm a step is 0.125 s, so with swing 0.2 step 3 falls at
    // 0.4 s instead of 0.375 s. Bars start on even steps and do not move.
    double At(int index) const { return index * step + (index % 2 ? swing * step : 0.0); }
};

// Degrees may run past 7 or below 1. With root 60 in major, degree 9 gives 74 and degree 0 gives
// 59. The `idx - 6` and the double modulo round down for negative values, where C++ division would
// round towards zero.
int DegreeToMidi(const Song& s, int degree, int octave) {
    const int idx = degree - 1;
    const int oct = (idx >= 0 ? idx / 7 : (idx - 6) / 7) + octave;
    const int within = ((idx % 7) + 7) % 7;
    return s.root + 12 * oct + s.scale[static_cast<size_t>(within)];
}

std::vector<int> ChordTones(const Song& s, int degree) {
    std::vector<int> tones;
    const int count = s.sevenths ? 4 : 3;
    // Stacks thirds by taking every other degree. Degree 5 over root 60 in major gives 67, 71, 74;
    // since 67 is above 65, the whole chord drops to 55, 59, 62.
    for (int i = 0; i < count; ++i) tones.push_back(DegreeToMidi(s, degree + 2 * i, 0));
    // Keep the voicing close to the middle of the keyboard.
    if (tones[0] > s.root + 5)
        for (int& t : tones) t -= 12;
    return tones;
}

int ChordOfBar(const Song& s, int bar) {
    // No chords means the tonic throughout. `bar` counts from the start of the song even in a
    // section: with three chords and fromBar 8, a section opens on its third chord.
    return s.chords.empty() ? 1 : s.chords[static_cast<size_t>(bar) % s.chords.size()];
}

// Length of the run starting at `i`: the step itself plus following '-' holds.
int HoldLength(const std::string& pattern, size_t i) {
    // "X--." gives 3. The count stops at the end of the pattern, so a trailing hold does not run
    // on into the next bar's pattern.
    int n = 1;
    while (i + static_cast<size_t>(n) < pattern.size() && pattern[i + static_cast<size_t>(n)] == '-') ++n;
    return n;
}

// The arrangement that plays in `bar`: the song's own, or the section's that
// started last at or before it.
const Song& At(const Song& s, int bar) {
    // The last match in the list wins, so sections must be sorted by fromBar. With sections at 8
    // and 16, bar 7 plays the song, bar 8 the first section and bar 20 the second. The reference
    // points into `s`, which must outlive it.
    const Song* a = &s;
    for (const Song& section : s.sections)
        if (section.fromBar <= bar) a = &section;
    return *a;
}

void RenderMelody(const Song& song, const Timing& time, Rng& rng, ScoreSink& score) {
    const Song& s = song;
    int step = 0;
    const int totalSteps = s.bars * 16;
    size_t bar = 0;
    // The check for an empty melody also guards the modulo below against zero.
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
            // A token without a colon lasts two 16ths. The minimum of 1 makes each token move
            // `step` forward.
            const int length = colon == std::string::npos ? 2 : std::max(1, std::stoi(token.substr(colon + 1)));
            // The notes come from the song's melody, but the section supplies the scale, octave,
            // voice, gain and echo.
            const Song& a = At(song, static_cast<int>(bar));
            if (token[0] != 'r') {
                int degree = 0, octave = a.leadOctave;
                for (char c : token.substr(0, colon)) {
                    if (std::isdigit(static_cast<unsigned char>(c))) degree = degree * 10 + (c - '0');
                    if (c == '+') ++octave;
                    if (c == '-') --octave;
                }
                const double start = time.At(step);
                // Ends 20 ms early to separate repeated notes; the 0.05 s floor below keeps very
                // short ones audible.
                const double gate = time.At(step + length) - start - 0.02;
                const Note n{start, std::max(gate, 0.05), static_cast<float>(DegreeToMidi(a, degree, octave)),
                             a.leadGain * rng.Range(0.85f, 1.0f), 0.1f};
                score.Play(a.lead, n, a.echoSend);
            }
            step += length;
        }
        ++bar;
        // A line that adds up to 14 steps leaves two of silence, and an overlong one does not push
        // later bars back.
        step = static_cast<int>(bar) * 16;  // each bar's line starts on its own downbeat
    }
}

void RenderChords(const Song& song, const Timing& time, Rng& rng, ScoreSink& score) {
    for (int bar = 0; bar < song.bars; ++bar) {
        const Song& s = At(song, bar);
        const std::vector<int> tones = ChordTones(s, ChordOfBar(s, bar));
        if (s.padGain > 0.0f) {
            for (size_t k = 0; k < tones.size(); ++k) {
                const double start = time.At(bar * 16);
                // Pans the tones from left to right: -0.5, -0.17, 0.16, and 0.49 for a seventh.
                // Play then splits each into its two detuned sides.
                score.Play(Voice::Pad, {start, time.At(bar * 16 + 16) - start - 0.05, static_cast<float>(tones[k]),
                                              s.padGain, -0.5f + static_cast<float>(k) * 0.33f});
            }
        }
        for (size_t i = 0; i < s.chordRhythm.size() && i < 16; ++i) {
            if (s.chordRhythm[i] != 'X') continue;
            const int step = bar * 16 + static_cast<int>(i);
            const double start = time.At(step);
            const double gate = time.At(step + HoldLength(s.chordRhythm, i)) - start - 0.03;
            // The root is raised an octave, so 60, 64, 67 is struck as 72, 64, 67, at 0, 6 and 12
            // ms.
            for (size_t k = 0; k < tones.size(); ++k) {
                // A slight strum, low note first.
                score.Play(s.chordVoice, {start + 0.006 * static_cast<double>(k), gate, static_cast<float>(tones[k] + (k == 0 ? 12 : 0)),
                                                 s.chordGain * rng.Range(0.85f, 1.0f), -0.3f + 0.2f * static_cast<float>(k)});
            }
        }
    }
}

void RenderBass(const Song& song, const Timing& time, Rng& rng, ScoreSink& score) {
    for (int bar = 0; bar < song.bars; ++bar) {
        const Song& s = At(song, bar);
        const int chord = ChordOfBar(s, bar);
        for (size_t i = 0; i < s.bass.size() && i < 16; ++i) {
            const char c = s.bass[i];
            int degree = chord, octave = -2;
            if (c == 'F') degree = chord + 4;
            if (c == 'T') degree = chord + 2;
            if (c == 'O') octave = -1;
            // Rests and holds leave before the random draw, so they do not shift the sequence for
            // later notes.
            if (c != 'R' && c != 'F' && c != 'T' && c != 'O') continue;
            const int step = bar * 16 + static_cast<int>(i);
            const double start = time.At(step);
            const double gate = time.At(step + HoldLength(s.bass, i)) - start - 0.02;
            int midi = DegreeToMidi(s, degree, octave);
            // Keeps the bass at least an octave below the root. With root 60 in major, the fifth
            // of chord 5 is degree 9, which comes to 50; that is above 48, so it drops to 38.
            if (midi > s.root - 12) midi -= 12;
            score.Play(Voice::Bass, {start, gate, static_cast<float>(midi), s.bassGain * rng.Range(0.9f, 1.0f), 0.0f});
        }
    }
}

void RenderArp(const Song& song, const Timing& time, Rng& rng, ScoreSink& score) {
    for (int bar = 0; bar < song.bars; ++bar) {
        const Song& s = At(song, bar);
        const std::vector<int> tones = ChordTones(s, ChordOfBar(s, bar));
        for (size_t i = 0; i < s.arp.size() && i < 16; ++i) {
            const char c = s.arp[i];
            if (c < '0' || c > '3') continue;
            const size_t k = static_cast<size_t>(c - '0');
            // Tone 3 of a plain triad falls back to the root an octave up. For 60, 64, 67, '0'
            // plays 72 and '3' plays 84.
            const int midi = (k < tones.size() ? tones[k] : tones[0] + 12) + 12;
            const int step = bar * 16 + static_cast<int>(i);
            const Note n{time.At(step), time.step * 0.9, static_cast<float>(midi), s.arpGain * rng.Range(0.75f, 1.0f),
                         (i % 2 ? 0.45f : -0.45f)};
            score.Play(s.arpVoice, n, s.echoSend);
        }
    }
}

void RenderDrums(const Song& song, const Timing& time, Rng& rng, ScoreSink& score) {
    for (int bar = 0; bar < song.bars; ++bar) {
        const Song& s = At(song, bar);
        // With phrase 4 the fills land on bars 3, 7, 11 and so on, counted from 0 at the start of
        // the song. A phrase of 0 turns fills off and avoids a modulo by zero.
        const bool fill = s.phrase > 0 && bar % s.phrase == s.phrase - 1;
        for (const DrumLine& line : s.drums) {
            const std::string& steps = fill && !line.fill.empty() ? line.fill : line.steps;
            for (size_t i = 0; i < steps.size() && i < 16; ++i) {
                if (steps[i] != 'x' && steps[i] != 'o') continue;
                // Each hit draws twice, first for loudness and then for the noise variant;
                // separate statements keep that order fixed.
                const float vel = line.gain * (steps[i] == 'o' ? 0.55f : 1.0f) * rng.Range(0.88f, 1.0f);
                score.Hit(line.drum, time.At(bar * 16 + static_cast<int>(i)), vel, rng.Next());
            }
        }
    }
}

}  // namespace

void FoldTail(StereoBuffer& buffer, size_t frames) {
    for (size_t i = frames; i < buffer.frames(); ++i) {
        // The modulo lets a tail longer than the loop wrap repeatedly: with 100 frames, frame 250
        // lands on 50. The buffer keeps its length, so the caller must ignore what lies past
        // `frames`.
        const size_t j = (i - frames) % std::max<size_t>(frames, 1);
        buffer.left[j] += buffer.left[i];
        buffer.right[j] += buffer.right[i];
    }
}

engine::AudioClip ToClip(const std::string& name, const StereoBuffer& buffer, size_t frames, float peak) {
    float top = 0.0f;
    for (size_t i = 0; i < frames; ++i) top = std::max({top, std::abs(buffer.left[i]), std::abs(buffer.right[i])});
    // One gain for both channels preserves the stereo balance, and silence gets 0 instead of a
    // division by zero. `buffer` must hold at least `frames` frames.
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

std::vector<ScoreEvent> ScoreOf(const Song& s) {
    const Timing time{60.0 / s.bpm / 4.0, s.swing};
    std::vector<ScoreEvent> events;
    ScoreSink score(events);
    Rng rng(s.seed);
    RenderChords(s, time, rng, score);
    RenderBass(s, time, rng, score);
    RenderArp(s, time, rng, score);
    RenderMelody(s, time, rng, score);
    RenderDrums(s, time, rng, score);
    // A stable sort keeps events on the same frame in the order the parts were written, so a song
    // yields the same list each time.
    std::stable_sort(events.begin(), events.end(), [](const ScoreEvent& a, const ScoreEvent& b) { return a.start < b.start; });
    return events;
}

// Uses straight 16ths without swing: 3 steps at 120 bpm are 0.375 s.
size_t EchoDelayFrames(const Song& s) { return ToFrame(60.0 / s.bpm / 4.0 * s.echoSteps); }

}  // namespace Assets::audio
