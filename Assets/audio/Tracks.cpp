/*
 * Data for the game's music: each song is written out as strings of steps, notes and chord
 * numbers, with voices, gains and an echo setting. A builder first fills a complete base Song,
 * then takes copies of it through Section, changes a few fields in each copy and stores the copies
 * in the base song's sections. Because the copies are taken by value, the base must be finished
 * before the first Section call. AllSongs runs the four builders, and SongStream later turns the
 * resulting Song into sound.
 */
#include "Assets/audio/Tracks.h"

namespace Assets::audio {
namespace {

// Sunny and unhurried: the menu.
Song StartTheme() {
    Song s;
    // StreamSong and RenderSong copy this into the clip's name, so changing it renames the clip
    // too.
    s.name = "StartTheme";
    // Tempo and bar count fix the clip's length in SongFrames: 60 / 104 / 4 is one sixteenth,
    // times 16 steps times 16 bars gives 36.92 s, or 1628308 frames at 44100 Hz.
    s.bpm = 104;
    s.bars = 16;
    s.root = 60;  // C major
    s.scale = kMajor;
    // One chord for each bar, as scale degrees, so the list has as many entries as `bars`: 16
    // here. Adding or removing bars means editing this list and the melody together.
    s.chords = {1, 6, 4, 5, 1, 6, 4, 5, 4, 5, 3, 6, 2, 5, 1, 1};
    // One string for each bar, each item a scale degree (or r for a rest) and a length in
    // sixteenths. The lengths in a bar add up to 16, rests included: "2:6 3:2 2:4 r:4" is 6 + 2 +
    // 4 + 4. Keep that sum when editing, as a bar is 16 steps long in SongFrames.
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
    // Step patterns have 16 characters, one for each sixteenth of the bar; the bass and drum
    // patterns below follow the same grid.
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
    // SongStream keeps a finished play only if the feedback is at least 0 and below 0.95, because
    // its tail must die away within one play. At 0.3 the echo needs ceil(11.09 / 1.204) = 10
    // passes to fall under a quarter of a kept step.
    s.echoFeedback = 0.3f;
    s.echoSend = 0.3f;
    s.seed = 11;
    // Scales the finished mix, echo included, after the top filter. Use it for the song's overall
    // loudness, and the separate gains for the balance between parts.
    s.level = 0.51f;
    return s;
}

// A section of `s` from `bar` on: a copy of the song to change parts of.
Song Section(const Song& s, int bar) {
    // A full copy, so whatever a section doesn't change stays as it was in `s` at this moment;
    // later edits to `s` don't reach it.
    Song section = s;
    // Keeps a section flat: taken from a song that already has sections, the copy would otherwise
    // carry them all inside it.
    section.sections.clear();
    // Bars count from 0 over the whole piece, not within a play. In a song of 40 bars and two
    // plays, the second play starts at bar 20.
    section.fromBar = bar;
    return section;
}

// Bouncy chip-tune in F: the first level track, in two plays. The first: a
// bright groove, a half-time middle on the relative minor with a flute, a
// climb with running arpeggios, the groove to close. The second: the groove a
// tone higher with a new tune, a bell lullaby over a heartbeat kick, and the
// groove at home with claps.
Song Bounce() {
    Song s;
    s.name = "LevelBounce";
    s.bpm = 132;
    s.bars = 40;
    // SongFrames divides the bars by the plays, so a clip is 20 bars, 36.36 s, and the second play
    // goes on where the first stopped. Keep `bars` a multiple of `plays`, or a clip would end
    // inside a bar. With two plays the piece is longer than its clip, so SongStream doesn't keep
    // samples of it and synthesizes it all the time.
    s.plays = 2;
    s.root = 65;  // F major
    s.scale = kMajor;
    // The first row is the first play, the second row the second. The last chord is 5, which leads
    // back to the opening 1 when the stream wraps round to the start of the piece.
    s.chords = {1, 5, 6, 4, 1, 5, 2, 5, 6, 3, 4, 1, 4, 5, 3, 6, 2, 5, 1, 1,
                1, 4, 5, 1, 6, 4, 2, 5, 4, 1, 4, 5, 1, 5, 6, 3, 4, 1, 2, 5};
    s.melody = {
        "8:2 r:2 8:2 7:2 8:2 5:2 3:4", "9:2 r:2 9:2 8:2 7:2 5:2 7:4", "8:2 r:2 8:2 7:2 6:4 3:4",    "4:4 6:4 8:4 r:4",
        "10:2 r:2 10:2 9:2 8:2 10:2 12:4", "11:4 9:2 7:2 5:4 r:4",   "6:2 r:2 6:2 8:2 9:4 6:4",     "5:2 6:2 7:2 9:2 12:8",
        "10:8 8:4 6:4",                "7:12 5:4",                     "8:6 6:2 4:8",                 "5:8 3:4 5:4",
        "11:2 10:2 8:2 6:2 8:2 10:2 11:4", "12:2 11:2 9:2 7:2 9:2 11:2 12:4", "10:2 12:2 14:4 12:2 10:2 7:4", "13:4 12:4 10:4 r:4",
        "9:4 8:2 7:2 6:4 4:4",         "5:4 7:4 9:4 7:4",              "8:8 5:4 3:4",                 "1:4 r:4 5-:4 7-:4",
        "5:2 r:2 5:2 6:2 8:4 5:4",     "6:2 r:2 6:2 8:2 11:4 10:4",    "9:4 7:2 5:2 7:4 9:4",         "8:6 10:2 8:8",
        "10:2 r:2 10:2 12:2 13:4 10:4", "11:4 10:2 8:2 6:8",           "9:2 8:2 6:2 4:2 6:4 9:4",     "7:2 9:2 12:4 11:8",
        "6:8 4:8",                     "5:8 3:4 1:4",                  "6:4 8:4 10:8",                "9:12 r:4",
        "8:2 10:2 12:2 10:2 8:4 5:4",  "9:2 11:2 12:2 11:2 9:4 7:4",   "10:2 8:2 6:2 8:2 10:4 13:4",  "12:4 10:4 7:8",
        "11:2 r:2 11:2 10:2 8:4 6:4",  "8:4 10:4 12:8",                "11:2 9:2 6:2 4:2 6:4 9:4",    "7:4 5:4 2:4 5-:4",
    };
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
    s.level = 0.54f;

    // Every shared setting of `s` has to be in place by here, since the sections below copy it.
    Song middle = Section(s, 8);
    middle.lead = Voice::Flute;
    middle.leadGain = 0.26f;
    middle.chordVoice = Voice::EPiano;
    middle.chordRhythm = "X-------X-----..";
    middle.chordGain = 0.11f;
    middle.sevenths = true;
    middle.padGain = 0.06f;
    middle.bass = "R-------F---O-..";
    middle.arp = "";
    // Assigning the list replaces the base song's drums altogether, so the closed hat is gone in
    // these bars.
    middle.drums = {
        {Drum::Kick, "x.........x.....", "x.........x...x.", 0.7f},
        {Drum::Snare, "........x.......", "........x.....oo", 0.35f},
        {Drum::Shaker, "x.o.x.o.x.o.x.o.", "", 0.1f},
    };
    // The send is applied to each event as it is mixed, so it can differ between sections. The
    // echo feedback and the level can't: SongStream reads them once, from the outer song.
    middle.echoSend = 0.32f;
    Song climb = Section(s, 12);
    climb.arp = "0123012301230123";
    climb.arpVoice = Voice::Pluck;
    climb.arpGain = 0.08f;
    climb.chordRhythm = "";
    climb.bass = "RRO.RRO.RRO.FFO.";
    climb.drums = {
        {Drum::Kick, "x...x...x...x...", "x...x...x.x.xxxx", 0.8f},
        {Drum::Snare, "....x.......x...", "....x...x.x.xxxx", 0.45f},
        {Drum::ClosedHat, "xoxoxoxoxoxoxoxo", "", 0.14f},
        {Drum::OpenHat, "..x...x...x...x.", "", 0.06f},
    };
    Song close = Section(s, 16);
    // Appending keeps the base groove's four drums and lays the clap over them.
    close.drums.push_back({Drum::Clap, "....x.......x...", "", 0.2f});
    close.bass = "R.R.O.R.R.F.O.F.";
    close.arp = "0.2.1.3.0.2.1.3.";
    Song lifted = Section(s, 20);
    // Melody and chords are written as scale degrees, so moving the root from 65 to 67 shifts both
    // by two semitones without rewriting them.
    lifted.root = 67;  // G major: the same groove a tone up
    lifted.arp = "0.2.1.2.0.2.3.2.";
    lifted.arpVoice = Voice::Pluck;
    lifted.arpGain = 0.07f;
    lifted.chordRhythm = "X...X...X...X...";
    lifted.chordVoice = Voice::EPiano;
    lifted.chordGain = 0.08f;
    // Copied from `s` and not from `lifted`, so the root is back at 65 from bar 28.
    Song lullaby = Section(s, 28);
    lullaby.lead = Voice::Bell;
    lullaby.leadGain = 0.24f;
    lullaby.leadOctave = 1;
    lullaby.chordRhythm = "";
    lullaby.padGain = 0.08f;
    lullaby.bass = "R-------........";
    lullaby.arp = "";
    lullaby.drums = {
        {Drum::Kick, "x.......x.......", "x.......x...x...", 0.55f},
        {Drum::Shaker, "....x.......x...", "", 0.1f},
    };
    lullaby.echoSend = 0.35f;
    Song home = Section(s, 32);
    home.drums.push_back({Drum::Clap, "....x.......x...", "....x.......x.xx", 0.22f});
    home.bass = "R..OR..OR..OF.O.";
    home.arp = "1.2.3.2.1.2.3.0.";
    // Listed by rising start bar: 8, 12, 16, 20, 28 and 32. Bars 0 to 7 come before the first
    // section and use the settings of `s` itself.
    s.sections = {middle, climb, close, lifted, lullaby, home};
    return s;
}

// Laid-back and swung in A minor: the second level track, in two plays. The
// first: the groove, a sparse middle with a bell and an echoing pluck over a
// soft pulse, the full band with the flute again. The second: a turn to the
// relative major with brushed drums, a low flute at half time, and the groove.
Song Drift() {
    Song s;
    s.name = "LevelDrift";
    s.bpm = 92;
    // Two plays of 12 bars: 240 / 92 * 12 gives 31.30 s for each clip.
    s.bars = 24;
    s.plays = 2;
    // A MIDI note number: MidiToHz(57) is 440 * 2^(-12/12) = 220 Hz.
    s.root = 57;  // A minor
    s.scale = kMinor;
    s.chords = {1, 6, 3, 7, 4, 5, 3, 6, 4, 1, 2, 5, 1, 5, 6, 4, 4, 7, 3, 6, 1, 4, 6, 5};
    s.melody = {
        "5:6 3:2 5:4 6:4", "8:8 6:4 5:4",    "5:4 3:4 2:4 3:4",  "2:8 7-:4 r:4",
        "8:6 6:2 4:4 6:4", "7:8 5:4 2:4",    "5:4 7:4 10:6 9:2", "8:12 r:4",
        "4:4 6:4 8:4 6:4", "5:8 3:4 1:4",    "2:4 4:4 6:4 4:4",  "5:8 7-:4 2:4",
        "3:6 5:2 8:8",     "7:4 5:4 2:8",    "3:4 6:4 8:6 7:2",  "6:8 4:4 r:4",
        "4:8 6:4 8:4",     "7:6 5:2 4:8",    "3:4 5:4 7:4 10:4", "8:12 r:4",
        "8:4 10:4 12:4 10:4", "11:6 10:2 8:8", "10:4 8:4 6:4 8:4", "7:8 5:4 7-:4",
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
    s.level = 0.61f;

    Song middle = Section(s, 4);
    middle.lead = Voice::Bell;
    middle.leadGain = 0.22f;
    middle.leadOctave = 1;
    middle.chordRhythm = "";
    middle.padGain = 0.09f;
    middle.bass = "R-------........";
    middle.arp = "0.2.1.3.0.2.1.3.";
    middle.arpVoice = Voice::Pluck;
    middle.arpGain = 0.09f;
    middle.drums = {
        {Drum::Kick, "x.......x.......", "x.......x.....x.", 0.5f},
        {Drum::Shaker, "..x...x...x...x.", "", 0.12f},
    };
    // Starts again from `s`, which brings back the flute, the chord rhythm and the full drums that
    // `middle` replaced.
    Song back = Section(s, 8);
    back.arp = "0...1...2...3...";
    back.arpVoice = Voice::Bell;
    back.arpGain = 0.05f;
    back.drums.push_back({Drum::Clap, "............x...", "", 0.18f});
    Song major = Section(s, 12);
    // Root and scale have to change together: C major has the same seven notes as A minor, but
    // degree 1 now means C, so the chord and melody numbers from bar 12 are to be read from C.
    major.root = 60;  // C major, the relative major
    major.scale = kMajor;
    major.lead = Voice::Bell;
    major.leadGain = 0.22f;
    major.chordRhythm = "X---X---X---X---";
    major.chordGain = 0.1f;
    major.drums = {
        {Drum::Kick, "x.......x.......", "x.......x...x...", 0.55f},
        {Drum::Snare, "..o...o...o...o.", "..o...o...o.oooo", 0.16f},
        {Drum::Shaker, "xoxoxoxoxoxoxoxo", "", 0.08f},
    };
    // Being a copy of `s`, this returns to A minor and to the flute, now with leadOctave at 0
    // instead of 1.
    Song low = Section(s, 16);
    low.leadOctave = 0;
    low.chordRhythm = "X-------X-------";
    low.bass = "R-------F-------";
    low.arp = "0...2...3...2...";
    low.arpVoice = Voice::Bell;
    low.arpGain = 0.05f;
    low.drums = {
        {Drum::Kick, "x...........x...", "x...........x.x.", 0.6f},
        {Drum::Clap, "........x.......", "", 0.2f},
    };
    Song groove = Section(s, 20);
    groove.arp = "0.1.2.3.2.1.0.1.";
    groove.arpVoice = Voice::Pluck;
    groove.arpGain = 0.06f;
    // Starts at bars 4, 8, 12, 16 and 20 split the piece into six stretches of four bars, the
    // first played by `s`. `major` falls on bar 12, just where the second play begins.
    s.sections = {middle, back, major, low, groove};
    return s;
}

// Driving E minor at a run: the third level track, in two plays. The first:
// the drive, a breakdown of pads and toms without a kick, a rising build with
// snare runs, a last drive. The second: the drive a tone up with a square
// lead, a second breakdown with a bell, and the drive home.
Song Rush() {
    Song s;
    s.name = "LevelRush";
    s.bpm = 150;
    // At 150 bpm a bar lasts 1.6 s, so each play of 20 bars is exactly 32 s, or 1411200 frames.
    s.bars = 40;
    s.plays = 2;
    s.root = 64;  // E minor
    s.scale = kMinor;
    s.chords = {1, 6, 7, 5, 1, 6, 4, 5, 6, 4, 1, 5, 4, 5, 6, 7, 1, 7, 6, 5,
                1, 7, 6, 7, 1, 4, 6, 5, 4, 6, 7, 5, 6, 4, 3, 7, 4, 6, 5, 5};
    // Bars such as "8:3 7:3 5:2 3:4 5:4" push against the beat: the notes begin on steps 0, 3, 6,
    // 8 and 12.
    s.melody = {
        "8:3 7:3 5:2 3:4 5:4",        "6:3 5:3 3:2 1:4 3:4",        "7:3 6:3 4:2 2:4 4:4",          "2:4 4:4 5:8",
        "10:3 9:3 8:2 5:4 8:4",       "8:3 6:3 5:2 3:4 1:4",        "4:2 6:2 8:2 11:2 10:4 8:4",    "5:2 6:2 7:2 8:2 9:8",
        "13:8 12:4 10:4",             "11:12 r:4",                  "12:8 10:4 8:4",                "9:12 r:4",
        "4:2 6:2 8:2 6:2 8:2 11:2 8:4", "5:2 7:2 9:2 7:2 9:2 12:2 9:4", "6:2 8:2 10:2 8:2 10:2 13:2 10:4", "7:2 9:2 11:2 9:2 11:2 14:2 12:4",
        "15:8 12:4 10:4",             "14:4 11:4 9:4 7:4",          "13:4 10:4 8:4 6:4",            "7:8 5:4 r:4",
        "8:2 8:2 10:2 8:2 12:4 10:4", "9:2 9:2 11:2 9:2 14:4 12:4", "13:4 12:2 10:2 8:4 6:4",       "7:8 9:4 11:4",
        "12:3 10:3 8:2 5:4 8:4",      "11:3 10:3 8:2 6:4 4:4",      "6:2 8:2 10:2 13:2 12:4 10:4",  "9:12 r:4",
        "4:8 6:8",                    "6:8 8:4 10:4",               "9:12 7:4",                     "5:8 r:8",
        "8:2 10:2 12:2 15:2 12:4 10:4", "10:2 12:2 13:2 15:2 13:4 10:4", "10:3 9:3 7:2 5:4 7:4",    "9:3 11:3 12:2 14:8",
        "13:4 11:4 8:4 6:4",          "10:4 8:4 6:4 3:4",           "5:2 7:2 9:2 12:2 11:8",        "9:8 7:4 5:4",
    };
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
    s.level = 0.55f;

    Song breakdown = Section(s, 8);
    breakdown.leadGain = 0.16f;
    breakdown.padGain = 0.11f;
    breakdown.arp = "0...2...1...3...";
    breakdown.arpVoice = Voice::Bell;
    breakdown.arpGain = 0.06f;
    breakdown.bass = "R-------R---F---";
    // The new list has no kick or hats, and as it replaces the old one they fall silent until
    // `build` brings its own.
    breakdown.drums = {
        {Drum::Tom, "x.....x...x.....", "x.....x...x.x.x.", 0.45f},
        {Drum::Shaker, "xoxoxoxoxoxoxoxo", "", 0.09f},
        {Drum::Clap, "........x.......", "", 0.2f},
    };
    breakdown.echoSend = 0.3f;
    Song build = Section(s, 12);
    build.arp = "0123012301230123";
    build.drums = {
        {Drum::Kick, "x...x...x...x...", "x...x...x...x...", 0.8f},
        {Drum::Snare, "....x.......x...", "x.x.x.x.xxxxxxxx", 0.4f},
        {Drum::ClosedHat, "xxxxxxxxxxxxxxxx", "", 0.1f},
    };
    Song drive = Section(s, 16);
    drive.chordVoice = Voice::EPiano;
    drive.chordRhythm = "X-..X-..X-..X-..";
    drive.chordGain = 0.07f;
    drive.bass = "R.O.R.ORR.O.FFO.";
    drive.arp = "3.2.1.0.3.2.1.0.";
    Song up = Section(s, 20);
    up.root = 66;  // F sharp minor: the drive a tone up
    up.lead = Voice::Square;
    up.leadGain = 0.18f;
    up.arp = "0.1.2.3.0.1.2.3.";
    up.bass = "RRRORRROFFFORRRO";
    // Taken from `breakdown`, so its pad gain, bass line and echo send carry over; a change to
    // those above alters this section as well.
    Song second = Section(breakdown, 28);
    second.lead = Voice::Bell;
    second.leadGain = 0.22f;
    second.leadOctave = 1;
    second.arp = "";
    second.drums = {
        {Drum::Tom, "x.......x.x.....", "x.......x.x.x.x.", 0.4f},
        {Drum::Clap, "....x.......x...", "", 0.18f},
    };
    // Taken from `s` again, which restores the saw lead and the root 64 after the sections before
    // it.
    Song home = Section(s, 32);
    home.drums = {
        {Drum::Kick, "x...x...x...x..x", "x...x...x.x.x.xx", 0.8f},
        {Drum::Snare, "....x..o....x...", "....x..o..x.xxxx", 0.42f},
        {Drum::ClosedHat, "x.xxx.xxx.xxx.xx", "", 0.11f},
        {Drum::Clap, "....x.......x...", "", 0.2f},
    };
    home.bass = "R.ROR.RFR.ROR.RO";
    home.arp = "0.2.1.3.0.2.1.3.";
    s.sections = {breakdown, build, drive, up, second, home};
    return s;
}

}  // namespace

// Builds the songs afresh on each call, menu theme first and then the three level tracks, copying
// every string and section into the vector; a caller that needs them often should hold on to the
// result.
std::vector<Song> AllSongs() { return {StartTheme(), Bounce(), Drift(), Rush()}; }

}  // namespace Assets::audio
