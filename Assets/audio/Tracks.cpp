#include "Assets/audio/Tracks.h"

namespace Assets::audio {
namespace {

// Sunny and unhurried: the menu.
Song StartTheme() {
    Song s;
    s.name = "StartTheme";
    s.bpm = 104;
    s.bars = 16;
    s.root = 60;  // C major
    s.scale = kMajor;
    s.chords = {1, 6, 4, 5, 1, 6, 4, 5, 4, 5, 3, 6, 2, 5, 1, 1};
    s.melody = {
        "5:4 3:2 5:2 6:4 5:4",   "3:4 1:2 3:2 2:8",     "4:4 6:2 4:2 3:4 1:4",   "2:6 3:2 2:4 r:4",
        "5:4 3:2 5:2 8:4 7:4",   "6:4 5:2 3:2 5:8",     "4:2 5:2 6:2 4:2 3:4 2:4", "2:8 5-:4 r:4",
        "6:4 8:4 6:4 4:4",       "5:4 7:4 9:8",         "10:4 9:2 8:2 7:4 5:4",  "6:6 5:2 3:8",
        "4:4 6:2 4:2 2:4 4:4",   "5:4 4:2 3:2 2:8",     "1:4 3:4 5:4 8:4",       "8:8 r:8",
    };
    s.lead = Voice::Bell;
    s.leadGain = 0.32f;
    s.leadOctave = 1;
    s.chordVoice = Voice::EPiano;
    s.chordRhythm = "X-.X..X-..X-.X..";
    s.chordGain = 0.12f;
    s.sevenths = true;
    s.bass = "R-..R-.FR-..O-F.";
    s.bassGain = 0.42f;
    s.drums = {
        {Drum::Kick, "x.......x.x.....", "x.......x.x...x.", 0.75f},
        {Drum::Clap, "....x.......x...", "....x.......x.xo", 0.3f},
        {Drum::Shaker, "xoxoxoxoxoxoxoxo", "", 0.16f},
        {Drum::OpenHat, "..............x.", "", 0.1f},
    };
    s.echoSteps = 3;
    s.echoFeedback = 0.3f;
    s.echoSend = 0.3f;
    s.seed = 11;
    return s;
}

// Bouncy chip-tune in F: the first level track.
Song Bounce() {
    Song s;
    s.name = "LevelBounce";
    s.bpm = 132;
    s.bars = 20;
    s.root = 65;  // F major
    s.scale = kMajor;
    s.chords = {1, 5, 6, 4, 1, 5, 6, 4, 6, 4, 1, 5, 1, 5, 6, 4, 2, 5, 1, 1};
    const std::vector<std::string> a = {"8:2 r:2 8:2 7:2 8:2 5:2 3:4", "9:2 r:2 9:2 8:2 7:2 5:2 7:4", "8:2 r:2 8:2 7:2 6:4 3:4",
                                        "4:4 6:4 5:4 r:4"};
    const std::vector<std::string> b = {"6:4 5:2 6:2 8:4 6:4", "4:4 2:2 4:2 6:8", "5:4 3:2 5:2 8:4 10:4", "9:6 8:2 7:4 5:4"};
    const std::vector<std::string> end = {"9:4 8:2 7:2 6:4 4:4", "5:4 7:4 9:4 7:4", "8:8 5:4 3:4", "1:4 r:4 5-:4 7-:4"};
    for (const auto* part : {&a, &a, &b, &a, &end}) s.melody.insert(s.melody.end(), part->begin(), part->end());
    s.melody[7] = "4:2 5:2 6:2 7:2 8:8";
    s.lead = Voice::Square;
    s.leadGain = 0.2f;
    s.leadOctave = 0;
    s.chordVoice = Voice::Pluck;
    s.chordRhythm = "..X...X...X...X.";
    s.chordGain = 0.1f;
    s.bass = "R.O.R.O.R.O.F.O.";
    s.bassGain = 0.4f;
    s.arp = "0.1.2.1.0.1.2.3.";
    s.arpVoice = Voice::Bell;
    s.arpGain = 0.07f;
    s.drums = {
        {Drum::Kick, "x...x...x...x...", "x...x...x...x.xx", 0.8f},
        {Drum::Snare, "....x.......x...", "....x.......xoxx", 0.45f},
        {Drum::ClosedHat, "..x...x...x...x.", "..x...x...x.....", 0.2f},
        {Drum::Shaker, "oxoxoxoxoxoxoxox", "", 0.08f},
    };
    s.echoSteps = 3;
    s.echoFeedback = 0.28f;
    s.echoSend = 0.22f;
    s.seed = 23;
    return s;
}

// Laid-back and swung in A minor: the second level track.
Song Drift() {
    Song s;
    s.name = "LevelDrift";
    s.bpm = 92;
    s.bars = 12;
    s.root = 57;  // A minor
    s.scale = kMinor;
    s.chords = {1, 6, 3, 7, 1, 6, 3, 7, 4, 1, 6, 5};
    s.melody = {
        "5:6 3:2 5:4 6:4", "8:8 6:4 5:4",   "5:4 3:4 2:4 3:4", "2:8 7-:4 r:4",
        "3:4 5:4 8:6 7:2", "6:8 8:4 6:4",   "5:6 6:2 5:4 3:4", "2:12 r:4",
        "4:4 6:4 8:4 6:4", "5:8 3:4 1:4",   "6-:4 1:4 3:4 6:4", "5:8 7-:4 2:4",
    };
    s.lead = Voice::Flute;
    s.leadGain = 0.28f;
    s.leadOctave = 1;
    s.chordVoice = Voice::EPiano;
    s.chordRhythm = "X-----.X--..X---";
    s.chordGain = 0.13f;
    s.sevenths = true;
    s.padGain = 0.05f;
    s.bass = "R-----.R-.F-O-..";
    s.bassGain = 0.45f;
    s.drums = {
        {Drum::Kick, "x.....x...x.....", "x.....x...x..x..", 0.7f},
        {Drum::Snare, "....o.......x...", "....o.......x.oo", 0.32f},
        {Drum::ClosedHat, "x.xox.xox.xox.xo", "", 0.15f},
        {Drum::OpenHat, "..............x.", "", 0.08f},
    };
    s.phrase = 4;
    s.swing = 0.33f;
    s.echoSteps = 6;
    s.echoFeedback = 0.38f;
    s.echoSend = 0.3f;
    s.seed = 37;
    return s;
}

// Driving E minor at a run: the third level track.
Song Rush() {
    Song s;
    s.name = "LevelRush";
    s.bpm = 150;
    s.bars = 20;
    s.root = 64;  // E minor
    s.scale = kMinor;
    s.chords = {1, 6, 7, 5, 1, 6, 7, 5, 1, 6, 7, 5, 1, 6, 7, 5, 4, 5, 1, 1};
    const std::vector<std::string> a = {"8:3 7:3 5:2 3:4 5:4", "6:3 5:3 3:2 1:4 3:4", "7:3 6:3 4:2 2:4 4:4", "2:4 4:4 5:8"};
    const std::vector<std::string> b = {"12:4 10:4 8:8", "8:4 7:2 6:2 5:8", "4:4 6:2 7:2 8:4 9:4", "9:12 r:4"};
    const std::vector<std::string> end = {"8:4 6:4 4:4 3:4", "5:4 7:4 9:4 7:4", "8:16", "r:8 5:4 7:4"};
    for (const auto* part : {&a, &a, &b, &a, &end}) s.melody.insert(s.melody.end(), part->begin(), part->end());
    s.melody[7] = "5:2 6:2 7:2 8:2 9:8";
    s.lead = Voice::Saw;
    s.leadGain = 0.2f;
    s.leadOctave = 0;
    s.chordVoice = Voice::Pluck;
    s.chordRhythm = "";
    s.padGain = 0.06f;
    s.bass = "R.RORoR.R.RORFRO";
    s.bassGain = 0.36f;
    s.arp = "0120012001200123";
    s.arpVoice = Voice::Pluck;
    s.arpGain = 0.08f;
    s.drums = {
        {Drum::Kick, "x...x...x...x...", "x...x...x.x.x.x.", 0.85f},
        {Drum::Snare, "....x.......x...", "....x.....x.xxxx", 0.45f},
        {Drum::ClosedHat, "x.x.x.x.x.x.x.x.", "", 0.16f},
        {Drum::OpenHat, "..x...x...x...x.", "", 0.07f},
        {Drum::Tom, "................", "........x.x.....", 0.4f},
    };
    s.echoSteps = 3;
    s.echoFeedback = 0.25f;
    s.echoSend = 0.18f;
    s.seed = 53;
    return s;
}

}  // namespace

std::vector<Song> AllSongs() { return {StartTheme(), Bounce(), Drift(), Rush()}; }

}  // namespace Assets::audio
