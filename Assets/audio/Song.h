#pragma once
// A song as data: key, tempo, a chord per bar, a melody in scale degrees and
// one-bar patterns for the accompaniment and drums. A song is played as a
// stream: its score becomes a list of timed notes, and the notes sound as the
// stream reaches them, so only the notes ringing at the moment take memory.
// Played on past its end, it flows back into its start.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Assets/audio/Instruments.h"
#include "platform/engine/AudioClip.h"

namespace Assets::audio {

inline constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

struct DrumLine {
    Drum drum;
    std::string steps;  // 16 per bar: 'x' hit, 'o' soft hit, anything else rest
    std::string fill;   // used on the last bar of each phrase; empty: same as steps
    float gain;
};

struct Song {
    std::string name;
    float bpm = 120;
    int bars = 16;
    int root = 60;  // MIDI note of degree 1 in the middle octave
    std::array<int, 7> scale = kMajor;
    std::vector<int> chords;           // scale degree 1..7 per bar, repeated as needed
    std::vector<std::string> melody;   // per bar: tokens "5:4", "1+:2", "3-:2", "r:4" (degree, octave marks, length in 16ths)
    Voice lead = Voice::Bell;
    float leadGain = 0.3f;
    int leadOctave = 1;
    Voice chordVoice = Voice::EPiano;
    std::string chordRhythm;  // 16 per bar: 'X' strike, '-' hold, '.' rest; empty: no chords
    float chordGain = 0.15f;
    bool sevenths = false;
    float padGain = 0.0f;     // a pad holding each bar's chord; 0: none
    std::string bass;         // 16 per bar: R root, F fifth, O octave, T third, '-' hold, '.' rest
    float bassGain = 0.4f;
    std::string arp;          // 16 per bar: chord tone 0..3, '.' rest
    Voice arpVoice = Voice::Pluck;
    float arpGain = 0.12f;
    std::vector<DrumLine> drums;
    int phrase = 4;           // bars per phrase (the drum fill lands on the last one)
    float swing = 0.0f;       // share of a 16th the off-beat 16ths come late
    float echoSteps = 3;      // ping-pong delay on the lead and arpeggio
    float echoFeedback = 0.35f;
    float echoSend = 0.25f;
    unsigned seed = 1;
    float level = 1.0f;       // the gain on the finished mix: sets the track's loudness
    // The piece is heard over this many plays of its clip, `bars / plays` bars
    // each: a play that ran to its end is followed, the next time the track
    // starts, by the next part, so a track's music comes round again only
    // after all of them. The clip (what the game times) is one part long.
    int plays = 1;
    // Sections, in bar order: from its `fromBar` on, a section plays instead of
    // the song. Each is a copy of the song with some parts changed; the melody's
    // notes, the tempo and the length stay the song's.
    std::vector<Song> sections;
    int fromBar = 0;
};

// One note or drum hit of a song's score.
struct ScoreEvent {
    size_t start = 0;  // frame
    bool drum = false;
    Voice voice = Voice::Bell;
    Drum drumKind = Drum::Kick;
    uint32_t seed = 0;  // a drum's noise variant
    size_t length = 0;  // the most frames it can sound
    float midi = 60;
    double gate = 0;
    int variant = 0;
    float gainL = 0, gainR = 0;  // velocity and pan
    float send = 0;              // into the echo, mono
};

// Every note of the song in time order.
std::vector<ScoreEvent> ScoreOf(const Song& song);
size_t EchoDelayFrames(const Song& song);

// The frames one play of the song's clip lasts, from its score alone.
size_t SongFrames(const Song& song);
// The frames of the whole piece: all its plays.
size_t PieceFrames(const Song& song);

// A clip that plays the song as a stream (see the top of this file).
engine::AudioClip StreamSong(const Song& song);
// The whole piece (every play in turn) as samples, as the stream plays it from
// its start; or `plays` plays of its clip, going round as often as that takes.
// Every sample synthesized, none read back.
engine::AudioClip RenderSong(const Song& song, size_t plays = 0);

// Folds the part of `buffer` past `frames` back onto its start, so notes that
// ring over the loop point sound at the start of the next pass.
void FoldTail(StereoBuffer& buffer, size_t frames);
// Scales to the given peak and interleaves into a clip.
engine::AudioClip ToClip(const std::string& name, const StereoBuffer& buffer, size_t frames, float peak);

}  // namespace Assets::audio
