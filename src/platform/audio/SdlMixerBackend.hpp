// Plays the world's audio sources on the sound device through SDL2_mixer. The engine's model
// (AudioSource, AudioSystem, AudioMixer) stays the authority: at the end of each frame the
// backend mirrors it onto mixer channels. A source that plays gets a channel (one voice per
// source, so a restart starts the sound over) at the source's playback time; its loudness is
// its effective volume (its own volume through its mixer group and every group above, which is
// where the decibel parameters act), faded by distance from the main camera and panned when it
// is positional; its pitch resamples the clip; a source that stops or goes away frees its
// channel. Each channel is tagged (Mix_GroupChannel) with its mixer group. The global audio
// pause, and the front end's pause while the window is minimised or unfocused, pause every
// channel where it is.
//
// Samples: clips of the world's SynthClipLibrary are synthesised (on a worker thread at start; a
// sound asked for before its samples are ready starts once they are, from where the source has
// got to); clips with a `file` are decoded by SDL2_mixer from the assets folder.
//
// Headless runs have no backend at all: the engine's AudioSystem alone is the null backend,
// moving playback on and recording what plays.
#pragma once

#include "platform/audio/AudioDevice.hpp"
#include "platform/audio/ClipSynth.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/World.hpp"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace rr {

class AudioSource;
class AudioClip;

class SdlMixerBackend : public WorldSystem {
 public:
  // Opens the device (falling back to the dummy driver) and joins the world; null only when no
  // driver at all can be opened.
  static SdlMixerBackend* Install(World& world, std::string& why);
  ~SdlMixerBackend() override;

  int Order() const override { return 900; }
  void EndFrame() override;

  // Pauses the device side (the front end's minimise and focus pause).
  void SetDevicePaused(bool paused);
  const AudioDevice& Device() const { return *device_; }
  // True once every synthesised clip has its samples.
  bool SamplesReady() const { return synthReady_.load(); }
  // Blocks until the synthesised samples are ready (tests, benchmarks).
  void WaitForSamples();
  // The channel the source plays on, or -1.
  int ChannelOf(const AudioSource& s) const;
  int PlayingChannels() const;
  bool ChannelsPaused() const { return paused_; }

  static constexpr int kChannels = 32;

 private:
  struct Voice {
    std::mutex mutex;
    std::shared_ptr<const Pcm> pcm;
    double pos = 0;   // in the clip's frames
    double step = 1;  // clip frames per device frame at pitch 1
    float pitch = 1;
    bool loop = false;
    bool active = false;
    int outChannels = 2;
  };
  struct Playing {
    Ref<AudioSource> source;
    int channel = -1;
  };

  explicit SdlMixerBackend(World& world) : world_(world) {}
  static void Generate(int channel, void* stream, int length, void* voice);
  std::shared_ptr<const Pcm> SamplesOf(const AudioClip& clip);
  bool Start(AudioSource& s);
  void StopChannel(int channel);
  void Update(AudioSource& s, int channel);
  void TakeSynthResults();

  World& world_;
  std::unique_ptr<AudioDevice> device_;
  std::array<Voice, kChannels> voices_;
  std::array<bool, kChannels> used_{};
  std::map<const AudioSource*, Playing> playing_;
  std::map<std::string, std::shared_ptr<const Pcm>, std::less<>> samples_;
  std::map<std::string, bool, std::less<>> failedFiles_;
  std::vector<uint8_t> carrierBytes_;
  Mix_Chunk* carrier_ = nullptr;
  std::thread synth_;
  std::atomic<bool> synthReady_{false};
  std::mutex synthMutex_;
  std::map<std::string, std::shared_ptr<const Pcm>> synthResults_;
  size_t recordsSeen_ = 0;
  bool devicePaused_ = false, paused_ = false;
  bool warnedFull_ = false;
};

}  // namespace rr
