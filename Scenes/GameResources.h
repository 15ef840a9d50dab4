#pragma once
// What every scene of one run of the app shares: the drawn sprites, the
// synthesized clips and the mixer. Made once at start-up, then only read
// (the mixer's levels change, but it stays the same mixer).
#include <memory>
#include <vector>

#include "Assets/SpriteAtlas.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Files.h"
#include "platform/engine/ImageEffect.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Settings.h"
#include "platform/engine/audio/AudioMixer.h"

namespace Scenes {

struct GameResources {
    GameResources() = default;
    GameResources(const GameResources&) = delete;
    GameResources& operator=(const GameResources&) = delete;
    ~GameResources();

    std::shared_ptr<const engine::SpriteAtlas> atlas;  // null when nothing is drawn
    // The painted pictures the scenes' images name (the curtain); give them
    // to the front end with the atlas.
    std::vector<engine::ImageEffect> imageEffects;
    std::vector<std::shared_ptr<const engine::AudioClip>> music;    // [0] the theme, then level tracks
    std::vector<std::shared_ptr<const engine::AudioClip>> effects;  // by name
    std::shared_ptr<engine::AudioMixer> mixer;                      // groups "Music", "Sounds"

    // The app's settings, its data folder (made if missing), whole-file
    // access and the preference store in that folder.
    engine::Settings settings;
    std::string dataFolder;
    std::shared_ptr<engine::Files> files;
    std::shared_ptr<engine::Preferences> preferences;
    bool temporaryFolder = false;  // made for this run; removed with the resources
    // Online requests run inside the call that starts them (no worker threads),
    // so a headless run does the same thing on every machine.
    bool servicesInline = false;
    // The levels are played as runs, each on its run's seed and recorded as
    // a proof (the window); off, a level keeps the seed the app gave it.
    bool runs = false;
    // The app can play a verified run back (the desktop window): the
    // scoreboard's rows of a verified board carry a Watch button.
    bool watchRuns = false;
    // Halves glide down a cascade and dip as they land (ResourceOptions::glides).
    bool glides = true;
    // Viruses and halves carry their pictures and burst when cleared (ResourceOptions::looks).
    bool looks = true;
    // Empty: the embedded service keeps an open board. Else a verified one,
    // replaying proofs with this verifier program.
    std::string embeddedVerifier;
};

struct ResourceOptions {
    // Nothing drawn, nothing heard: what a headless run or a test needs.
    static ResourceOptions Headless() {
        ResourceOptions o;
        o.art = false;
        o.audio = false;
        o.samples = false;
        return o;
    }
    // Headless, and without the halves' glide and the cells' pictures and
    // kill bursts, which only change what is drawn: for the verifier and
    // headless runs, whose frames nobody watches. Every state and end they
    // reach is the same. (Tests that look at the glide or the pictures
    // themselves use Headless().)
    static ResourceOptions Verifier() {
        ResourceOptions o = Headless();
        o.glides = false;
        o.looks = false;
        return o;
    }
    bool art = true;
    bool audio = true;
    // False: every clip is its name and its length (computed from its score)
    // with no samples, so tracks still end when they would; nothing is synthesized.
    bool samples = true;
    engine::Settings settings;
    bool servicesInline = false;
    bool runs = false;  // see GameResources::runs
    bool watchRuns = false;  // see GameResources::watchRuns
    bool glides = true;
    bool looks = true;  // see GameResources::looks
    std::string embeddedVerifier;  // see GameResources::embeddedVerifier
    // Empty: a fresh temporary folder, removed with the resources; tests and
    // headless runs that name no folder never touch the player's own saves.
    std::string dataFolder;
};

// Builds the atlas and the clips (the music as streams that synthesize as they
// play, so a few tens of milliseconds; a fraction of one without samples) and a mixer
// with its groups and exposed levels "MusicVol" and "SoundsVol"; opens the
// data folder and its preference store.
std::shared_ptr<const GameResources> LoadResources(const ResourceOptions& options);

}  // namespace Scenes
