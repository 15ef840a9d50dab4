#pragma once
// The audio layer in one include, for the scene wiring and the app.
//
//   engine::AudioMixer mixer;                      // the app owns it, before the engine
//   mixer.ExposeVolume("MusicVol", mixer.AddGroup("Music"));
//   engine::Engine engine;
//   engine::NullAudioDevice device(mixer);         // or sdl::SdlAudioDevice::Open(mixer)
//   ...each frame: engine.Step(dt); device.Pump(engine.unscaledDeltaTime());
//
// Sources are components: AddComponent<AudioSource>(), SetOutput(group),
// SetClip(clip), Play().
#include "platform/engine/audio/AudioDevice.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioMixerGroup.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/Decibels.h"
#include "platform/engine/audio/NullAudioDevice.h"
