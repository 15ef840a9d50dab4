// The sound card output, on SDL's dummy driver (no hardware): the card's
// consumption drives the mixer, and the ring never runs further ahead than
// the latency target.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/sdl/audio/SdlAudioDevice.h"

using namespace engine;

TEST(SdlAudioDevice, TheCardsClockDrivesTheMix) {
    AudioMixer mixer;
    Engine e;
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 1;
    clip->samples.assign(44100 * 10, 0.1f);
    auto& s = e.CreateObject("s").AddComponent<AudioSource>();
    s.SetOutput(&mixer.AddGroup("Music"));
    s.SetClip(clip);
    s.Play();

    sdl::SdlAudioDevice::Options options;
    options.latencyFrames = 2048;
    auto opened = sdl::SdlAudioDevice::Open(mixer, options);
    if (!opened.device) GTEST_SKIP() << "no audio device here: " << opened.error;
    EXPECT_EQ(mixer.framesElapsed(), 2048u) << "primed to the latency target at once";

    // Until the card has played a fifth of a second (a slow machine gets more time).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (opened.device->framesConsumed() < 8820 && std::chrono::steady_clock::now() < until) {
        opened.device->Pump(0.01);
        const uint64_t consumed = opened.device->framesConsumed();
        ASSERT_LE(mixer.framesElapsed(), consumed + 2048) << "never more than the latency ahead";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(opened.device->framesConsumed(), 8820u) << "the card has been playing";
    EXPECT_GE(s.timeSamples(), 8820u) << "and the source moved with it";
    opened.device.reset();  // closes while the source still plays
}
