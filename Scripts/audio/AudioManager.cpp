/*
 * Plays the game's music and sound effects by name, from two lists whose entries each get an audio
 * source in Awake. Update keeps music going: whenever no track plays, it starts the theme on the
 * start screen or a random track elsewhere. The music and sound switches work by setting volumes,
 * not by stopping sources, and can be kept in the preferences. The slider levels are separate and
 * act on the mixer.
 */
#include "Scripts/audio/AudioManager.h"

#include <cmath>
#include <iterator>

#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {
constexpr std::string_view kTheme = "StartTheme";
constexpr std::string_view kStartScene = "StartScene";
constexpr std::string_view kVirusHit = "VirusHit";

// Returns the first entry of that name, or null. The pointer leads into the vector, so it is good
// only while the list is not resized.
Sound* FindByName(std::vector<Sound>& list, std::string_view name) {
    for (Sound& s : list)
        if (s._name == name) return &s;
    return nullptr;
}

// An entry without a source counts as silent, so callers may ask before Awake has run.
bool IsPlaying(const Sound& s) { return s._source && s._source->isPlaying(); }
}  // namespace

void AudioManager::Awake() {
    engine::ClaimPersistentInstance(*this);
    if (!mixer) engine::Debug::LogWarning("AudioManager: no mixer set; music and effects stay silent");
    MakeSources(_music, "Music");
    MakeSources(_sounds, "Sounds");
    // The switches may have been read from the store before the sources existed.
    SetVolumes(_music, _isMusicOn);
    // MakeSources has just set the full volumes, so the switches must be applied after it, or
    // sound that is off would be heard.
    SetVolumes(_sounds, _isSoundsOn);
    // Kept so that Update need not search by name each frame; the list must not be resized
    // afterwards.
    for (Sound& s : _sounds)
        if (s._name == kVirusHit) _virusHitSound = &s;
}

// Gives every entry a source of its own on this object, so different sounds can overlap. With no
// mixer or no matching group the output is null; if several groups match, the first is taken.
void AudioManager::MakeSources(std::vector<Sound>& list, std::string_view group) {
    engine::AudioMixerGroup* output = nullptr;
    if (mixer) {
        auto matches = mixer->FindMatchingGroups(group);
        if (!matches.empty()) output = matches.front();
    }
    for (Sound& s : list) {
        auto& source = gameObject().AddComponent<engine::AudioSource>();
        source.SetOutput(output);
        source.SetClip(s._clip);
        source.volume = s._volume;
        source.pitch = s._pitch;
        source.loop = s._loop;
        s._source = &source;
    }
}

void AudioManager::Start() {
    engine().SubscribeSceneLoaded(*this, [this](const std::string& scene) { OnSceneLoaded(scene); });
}

void AudioManager::OnSceneLoaded(const std::string& scene) {
    if (scene == kStartScene) PlayMusic(kTheme);
}

bool AudioManager::AnyMusicPlaying() const {
    for (const Sound& s : _music)
        if (IsPlaying(s)) return true;
    return false;
}

// Muted music still counts as playing, because its source runs on at volume 0. Stopping it instead
// would make this method start a new track on the next frame.
void AudioManager::Update() {
    _isMusicPlaying = AnyMusicPlaying();
    if (!_isMusicPlaying) {
        if (startScreenExists && startScreenExists())
            PlayMusic(kTheme);
        else
            PlayRandomMusic();
    }
    // Cuts the hit sound off once the hit animations have ended, even if its clip has more to
    // play.
    if (_virusHitSound && hitAnimationsStopped && hitAnimationsStopped() && IsPlaying(*_virusHitSound))
        _virusHitSound->_source->Stop();
}

void AudioManager::PlayMusic(std::string_view name) {
    Sound* entry = FindByName(_music, name);
    // An unknown name returns before StopMusic, so the current track plays on. A known one starts
    // from the beginning, even if it was already playing.
    if (!entry) return;
    StopMusic();
    if (entry->_source) entry->_source->Play();
}

void AudioManager::StopMusic() {
    for (Sound& s : _music)
        if (IsPlaying(s)) s._source->Stop();
}

void AudioManager::PlayRandomMusic() {
    StopMusic();
    const int n = static_cast<int>(_music.size());
    // Picks from index 1 up, so the first entry of the list is left out of the random choice.
    int k = engine().presentationRandom().Range(1, n - 1);
    // Never the same track twice in a row: step past a repeat, wrapping to the first track.
    if (k == _prevMusicNumber) k = k < n - 1 ? k + 1 : 1;
    // Guards against a list too short to have an index 1: with a single track, k = 1 is out of
    // range and nothing starts.
    if (k < 0 || k >= n) return;
    Sound& entry = _music[static_cast<size_t>(k)];
    if (!entry._source || entry._source->isPlaying()) return;
    entry._source->Play();
    // Noted only once a track has really started. PlayMusic does not touch it, so the theme does
    // not count as the previous track.
    _prevMusicNumber = k;
}

void AudioManager::PlaySound(std::string_view name) { PlaySoundAtPitch(name, 1.0f); }

float AudioManager::ChainPitch(int chainStep) {
    // Up the major scale, one note per step, to the octave: each step of a
    // chain sounds higher than the last, and the top stays pleasant.
    constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    constexpr int kTop = static_cast<int>(std::size(kScale)) - 1;
    // Chain steps count from 1 and are clamped to the scale. Step 1 or less gives 2^0 = 1, step 3
    // gives 2^(4/12), about 1.26, and step 8 and beyond give 2^(12/12) = 2.
    const int step = chainStep < 1 ? 0 : chainStep - 1 > kTop ? kTop : chainStep - 1;
    return std::pow(2.0f, static_cast<float>(kScale[step]) / 12.0f);
}

void AudioManager::PlayChainSound(std::string_view name, int chainStep) { PlaySoundAtPitch(name, ChainPitch(chainStep)); }

void AudioManager::PlaySoundAtPitch(std::string_view name, float factor) {
    Sound* entry = FindByName(_sounds, name);
    if (!entry || !entry->_source) return;
    // Starts from the entry's own pitch, not the source's current one, so factors do not pile up
    // from one play to the next.
    entry->_source->pitch = entry->_pitch * factor;
    entry->_source->Play();
}

// Entries without a source are skipped, so a switch may be set before Awake; the flag remembers it
// until the sources exist.
void AudioManager::SetVolumes(std::vector<Sound>& list, bool on) {
    for (Sound& s : list)
        if (s._source) s._source->volume = on ? s._volume : 0.0f;
}

void AudioManager::OffMusic() {
    SetVolumes(_music, false);
    _isMusicOn = false;
}

void AudioManager::OnMusic() {
    SetVolumes(_music, true);
    _isMusicOn = true;
}

void AudioManager::OffSounds() {
    SetVolumes(_sounds, false);
    _isSoundsOn = false;
}

void AudioManager::OnSounds() {
    SetVolumes(_sounds, true);
    _isSoundsOn = true;
}

// Applies the switch first and then saves it. Without preferences it still works, but just for
// this run.
void AudioManager::SetMusicOn(bool on) {
    on ? OnMusic() : OffMusic();
    if (!preferences) return;
    preferences->SetInt(PreferenceKeys::kMusicOn, on ? 1 : 0);
    preferences->Save();
}

void AudioManager::SetSoundsOn(bool on) {
    on ? OnSounds() : OffSounds();
    if (!preferences) return;
    preferences->SetInt(PreferenceKeys::kSoundOn, on ? 1 : 0);
    preferences->Save();
}

// Calls the plain on and off methods rather than SetMusicOn and SetSoundsOn, so reading the
// switches writes nothing back to the store.
void AudioManager::LoadSwitches() {
    if (!preferences) return;
    const auto stored = [this](const char* key) {
        if (!preferences->HasKey(key)) return true;
        // The fallback -1 is neither 0 nor 1, so it ends in the warning below and not in a silent
        // off.
        const int32_t v = preferences->GetInt(key, -1);
        if (v == 0 || v == 1) return v == 1;
        engine::Debug::LogWarning(std::string("AudioManager: the stored ") + key + " is not 0 or 1; it is on");
        return true;
    };
    stored(PreferenceKeys::kMusicOn) ? OnMusic() : OffMusic();
    stored(PreferenceKeys::kSoundOn) ? OnSounds() : OffSounds();
}

void AudioManager::StopSounds() {
    for (Sound& s : _sounds)
        if (IsPlaying(s)) s._source->Stop();
}

void AudioManager::PauseSounds() {
    for (Sound& s : _sounds)
        if (IsPlaying(s)) s._source->Pause();
}

// Goes to every sound that has a source, without the IsPlaying test that PauseSounds uses.
void AudioManager::ContinuePlaySounds() {
    for (Sound& s : _sounds)
        if (s._source) s._source->UnPause();
}

// Turns a linear slider value into decibels: 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB.
// The value must be above 0, as the logarithm has no finite result there.
void AudioManager::SetMusicLevel(float sliderValue) {
    if (mixer) mixer->SetFloat("MusicVol", 20.0f * std::log10(sliderValue));
}

void AudioManager::SetSFXLevel(float sliderValue) {
    if (mixer) mixer->SetFloat("SoundsVol", 20.0f * std::log10(sliderValue));
}
