/*
 * Turns the songs of AllSongs into clips, in list order, in three forms: streams, fully rendered
 * samples, or bare lengths.
 */
#include "Assets/Music.h"

#include <future>

#include "Assets/audio/Song.h"
#include "Assets/audio/Tracks.h"

namespace Assets {

std::vector<engine::AudioClip> StreamMusic() {
    std::vector<engine::AudioClip> clips;
    for (const audio::Song& song : audio::AllSongs()) clips.push_back(audio::StreamSong(song));
    return clips;
}

std::vector<engine::AudioClip> BuildMusic() {
    // Tracks are independent, so each renders on its own thread; together they
    // take about as long as the longest one.
    const std::vector<audio::Song> songs = audio::AllSongs();
    // Declared after `songs` on purpose: if a get() throws, these futures are destroyed first and
    // wait for their threads, which still read the songs by reference.
    std::vector<std::future<engine::AudioClip>> jobs;
    jobs.reserve(songs.size());
    for (const audio::Song& song : songs) jobs.push_back(std::async(std::launch::async, [&song] { return audio::RenderSong(song); }));
    std::vector<engine::AudioClip> clips;
    clips.reserve(jobs.size());
    // Collecting in launch order keeps the song order, whichever thread finishes first.
    for (auto& job : jobs) clips.push_back(job.get());
    return clips;
}

std::vector<engine::AudioClip> MusicLengths() {
    std::vector<engine::AudioClip> clips;
    for (const audio::Song& song : audio::AllSongs()) {
        engine::AudioClip clip;
        clip.name = song.name;
        clip.sampleRate = audio::kSampleRate;
        clip.channels = 2;
        // Worked out from the score, so nothing is synthesized and `samples` stays empty.
        clip.lengthFrames = audio::SongFrames(song);
        clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace Assets
