/*
 * Plays the world's audio sources through SDL_mixer by mixing the samples itself. A busy mixer
 * channel loops a silent chunk, and an effect callback on SDL's audio thread overwrites that
 * silence with the channel's voice. EndFrame compares the live sources with the channels in use,
 * then starts, updates or stops them. Voices are shared with the audio thread under their own
 * mutex; synthesised clips come from a worker thread and are taken over once it has finished.
 */
#include "platform/audio/SdlMixerBackend.hpp"

#include "platform/audio/SynthClipLibrary.hpp"
#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/scene/AssetCache.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace rr {

// Returns the world's existing backend if there is one, and null when the device cannot be opened.
// The world owns the new backend; the returned pointer only borrows it.
SdlMixerBackend* SdlMixerBackend::Install(World& world, std::string& why) {
  if (auto* b = world.GetSystem<SdlMixerBackend>()) return b;
  auto device = AudioDevice::Open(why);
  if (!device) return nullptr;
  std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend(world));
  b->device_ = std::move(device);
  const int ch = std::max(1, b->device_->Channels());
  // A silent chunk that loops forever on each busy channel; the voice writes over it.
  b->carrierBytes_.assign(size_t(4096) * size_t(ch) * 2, 0);
  // SDL_mixer does not copy these bytes, so carrierBytes_ must stay alive and unresized until the
  // chunk is freed. With two channels they are 4096 * 2 * 2 = 16384 bytes.
  b->carrier_ = Mix_QuickLoad_RAW(b->carrierBytes_.data(), Uint32(b->carrierBytes_.size()));
  for (auto& v : b->voices_) v.outChannels = ch;
  if (!b->device_->SixteenBit()) Log::Warn("The sound device is not 16-bit; the game plays silently");
  const int rate = b->device_->Rate();
  SdlMixerBackend* raw = b.get();
  const SynthClipLibrary* library = SynthClipLibrary::Of(world);
  // The clip infos are copied here, so the thread never touches the world. It does write through
  // raw, which is why the destructor has to join it.
  b->synth_ = std::thread([raw, rate, clips = library ? library->All() : std::vector<SynthClipInfo>()] {
    // Made once per process and rate: a device opened again (a new world) reuses them, unless
    // that world's table makes the clip differently.
    static std::mutex cacheMutex;
    static std::map<std::pair<std::string, int>, std::pair<SynthClipInfo, std::shared_ptr<const Pcm>>> cache;
    std::map<std::string, std::shared_ptr<const Pcm>> made;
    for (const auto& info : clips) {
      std::lock_guard lock(cacheMutex);
      // A new entry holds a null pcm and so gets made. An entry whose stored settings differ from
      // this world's is made again and replaced.
      auto& [madeFrom, pcm] = cache[{info.name, rate}];
      if (!pcm || !(madeFrom == info)) {
        madeFrom = info;
        pcm = ClipSynth::Make(info, rate);
      }
      made[info.name] = pcm;
    }
    std::lock_guard lock(raw->synthMutex_);
    raw->synthResults_ = std::move(made);
    raw->synthReady_ = true;
  });
  Log::Info("Sound on SDL's {} driver, {} Hz, {} channels", b->device_->Driver(), rate, ch);
  world.AddSystem(std::move(b));
  return raw;
}

// The thread is joined first because it writes into this object. Channels are halted before the
// chunk they play is freed, and the device closes last.
SdlMixerBackend::~SdlMixerBackend() {
  if (synth_.joinable()) synth_.join();
  Mix_HaltChannel(-1);
  if (carrier_) Mix_FreeChunk(carrier_);
  device_.reset();
}

void SdlMixerBackend::WaitForSamples() {
  if (synth_.joinable()) synth_.join();
  TakeSynthResults();
}

// Does nothing until the worker has handed over its whole map. Clips that could not be made are
// skipped, and a name already in samples_ keeps its samples.
void SdlMixerBackend::TakeSynthResults() {
  if (!synthReady_ || synthResults_.empty()) return;
  std::lock_guard lock(synthMutex_);
  for (auto& [name, pcm] : synthResults_)
    if (pcm) samples_.emplace(name, std::move(pcm));
  synthResults_.clear();
}

// Runs on the audio thread. The length is in bytes, so 4096 bytes of 16-bit stereo are 1024
// frames.
void SdlMixerBackend::Generate(int, void* stream, int length, void* data) {
  Voice& v = *static_cast<Voice*>(data);
  int16_t* out = static_cast<int16_t*>(stream);
  const int ch = std::max(1, v.outChannels);
  const int frames = length / (2 * ch);
  std::lock_guard lock(v.mutex);
  const Pcm* pcm = v.pcm.get();
  if (!v.active || !pcm || pcm->samples.empty()) {
    std::memset(stream, 0, size_t(length));
    return;
  }
  const auto& s = pcm->samples;
  const double n = double(s.size());
  // Clip samples to advance per output frame: a 44100 Hz clip on a 48000 Hz device at pitch 2
  // moves 0.91875 * 2 = 1.8375. A negative pitch counts as 0 and holds the position.
  const double step = v.step * double(std::max(0.0f, v.pitch));
  for (int f = 0; f < frames; ++f) {
    int16_t value = 0;
    if (v.active) {
      size_t i0 = size_t(v.pos);
      if (i0 >= s.size()) i0 = s.size() - 1;
      // Blends two neighbouring samples: position 2.25 between 100 and 200 gives 125. The last
      // sample of a loop blends into the first; otherwise it blends with itself.
      size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
      float fr = float(v.pos - double(i0));
      value = int16_t(float(s[i0]) + (float(s[i1]) - float(s[i0])) * fr);
      v.pos += step;
      if (v.pos >= n) {
        // Keeps the overshoot so the loop stays in time: position 1000.5 in 1000 samples becomes
        // 0.5.
        if (v.loop) v.pos = std::fmod(v.pos, n);
        else v.active = false;
      }
    }
    for (int c = 0; c < ch; ++c) out[f * ch + c] = value;
  }
}

// File clips are decoded on first use and kept by path; a failed file is remembered, so it is
// warned about once. Other clips are looked up by name, giving null until the worker is done.
std::shared_ptr<const Pcm> SdlMixerBackend::SamplesOf(const AudioClip& clip) {
  if (!clip.file.empty()) {
    if (auto it = samples_.find(clip.file); it != samples_.end()) return it->second;
    if (failedFiles_.count(clip.file)) return nullptr;
    auto full = world_.Assets().Resolve(clip.file);
    Mix_Chunk* chunk = full ? Mix_LoadWAV(full->c_str()) : nullptr;
    if (!chunk) {
      Log::Warn("Audio clip {}: cannot play {} ({})", clip.Name(), clip.file,
                full ? Mix_GetError() : "outside the assets folder");
      failedFiles_[clip.file] = true;
      return nullptr;
    }
    // The decoded chunk is in the device's format; the voices read mono.
    auto pcm = std::make_shared<Pcm>();
    // SDL_mixer has already converted the chunk to the device's rate, so these voices advance one
    // sample per frame at pitch 1.
    pcm->rate = device_->Rate();
    const int ch = std::max(1, device_->Channels());
    const int16_t* in = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t frames = chunk->alen / size_t(2 * ch);
    pcm->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
      int sum = 0;
      for (int c = 0; c < ch; ++c) sum += in[i * size_t(ch) + size_t(c)];
      pcm->samples[i] = int16_t(sum / ch);
    }
    Mix_FreeChunk(chunk);
    samples_[clip.file] = pcm;
    return pcm;
  }
  TakeSynthResults();
  if (auto it = samples_.find(clip.Name()); it != samples_.end()) return it->second;
  return nullptr;
}

// False means no samples yet or no free channel. The source is then not in playing_, so EndFrame
// tries again next frame while it still plays.
bool SdlMixerBackend::Start(AudioSource& s) {
  std::shared_ptr<const Pcm> pcm = s.clip ? SamplesOf(*s.clip) : nullptr;
  if (!pcm) return false;
  int channel = -1;
  for (int i = 0; i < kChannels; ++i)
    if (!used_[size_t(i)]) {
      channel = i;
      break;
    }
  if (channel < 0) {
    if (!warnedFull_) Log::Warn("All {} sound channels are busy; {} is not heard", kChannels, s.ClipName());
    warnedFull_ = true;
    return false;
  }
  Voice& v = voices_[size_t(channel)];
  {
    std::lock_guard lock(v.mutex);
    v.pcm = pcm;
    v.step = double(pcm->rate) / double(std::max(1, device_->Rate()));
    // Joins at the source's own clock, so a late start stays in time: 0.5 s at 44100 Hz is sample
    // 22050.
    v.pos = std::min(double(s.PlaybackTime()) * double(pcm->rate), double(pcm->samples.size() - 1));
    v.pitch = s.pitch;
    v.loop = s.loop;
    // Generate writes 16-bit samples, so on any other device format the voice stays inactive and
    // gives silence.
    v.active = device_->SixteenBit();
  }
  used_[size_t(channel)] = true;
  Mix_Volume(channel, 0);
  Mix_PlayChannel(channel, carrier_, -1);
  // Effects are dropped when a channel halts, so the voice joins again on every start.
  Mix_RegisterEffect(channel, &SdlMixerBackend::Generate, nullptr, &v);
  int tag = 1;
  if (s.output.IsSet()) tag = 1 + int(std::hash<std::string>{}(s.output.group) % 1000);
  Mix_GroupChannel(channel, tag);
  if (paused_ && !(s.ignorePause && !devicePaused_)) Mix_Pause(channel);
  playing_[&s] = {&s, channel};
  // Must follow the registration of Generate: effects run in the order they were added, and the
  // panning set here has to work on the voice's output.
  Update(s, channel);
  return true;
}

// The channel is halted before the voice's mutex is taken. SDL holds its audio lock while Generate
// waits for that mutex, so calling the mixer with the mutex held could deadlock.
void SdlMixerBackend::StopChannel(int channel) {
  Mix_HaltChannel(channel);
  Voice& v = voices_[size_t(channel)];
  {
    std::lock_guard lock(v.mutex);
    v.active = false;
    v.pcm.reset();
  }
  used_[size_t(channel)] = false;
}

void SdlMixerBackend::Update(AudioSource& s, int channel) {
  float volume = std::clamp(s.EffectiveVolume(), 0.0f, 1.0f);
  Uint8 left = 255, right = 255;
  if (s.spatialBlend > 0) {
    if (Camera* cam = Camera::Main()) {
      const Transform& ct = cam->GetTransform();
      Vec3 d = s.GetTransform().Position() - ct.Position();
      float dist = Length(d);
      float lo = std::max(0.01f, s.minDistance), hi = std::max(lo + 0.01f, s.maxDistance);
      // Full volume up to the near distance, then a straight fall to 0 at the far one. With
      // distances 1 and 11, a source 6 away fades to 0.5; at blend 0.5 its volume is multiplied by
      // 0.75.
      float fade = dist <= lo ? 1.0f : std::clamp(1.0f - (dist - lo) / (hi - lo), 0.0f, 1.0f);
      float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
      volume *= 1 + (fade - 1) * blend;
      // Runs from -1 (left of the camera) to 1 (right). Only the far ear is turned down, by up to
      // 70%: at 1, left drops to 76 and right stays 255.
      float side = dist > 1e-3f ? Dot(d / dist, ct.Right()) * blend : 0.0f;
      left = Uint8(std::clamp(255.0f * (1 - std::max(0.0f, side) * 0.7f), 0.0f, 255.0f));
      right = Uint8(std::clamp(255.0f * (1 + std::min(0.0f, side) * 0.7f), 0.0f, 255.0f));
    }
    Mix_SetPanning(channel, left, right);
  }
  Voice& v = voices_[size_t(channel)];
  {
    std::lock_guard lock(v.mutex);
    v.pitch = s.pitch;
    v.loop = s.loop;
  }
  Mix_Volume(channel, int(std::lround(volume * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::EndFrame() {
  // Sounds started over this frame (plays and restarts), by the source's path and clip.
  AudioSystem& sys = AudioSystem::Of(world_);
  std::set<std::pair<std::string, std::string>> restarted;
  const auto& records = sys.Records();
  // Fewer records than were seen last time means the list was cleared in between, so reading
  // starts over.
  if (recordsSeen_ > records.size()) recordsSeen_ = 0;
  for (size_t i = recordsSeen_; i < records.size(); ++i)
    if (records[i].event == SoundEvent::Play || records[i].event == SoundEvent::Restart)
      restarted.insert({records[i].source, records[i].clip});
  recordsSeen_ = records.size();
  // Nothing reads the records in a windowed run; keep them from growing for hours.
  if (records.size() > 512) {
    sys.ClearRecords();
    recordsSeen_ = 0;
  }

  const bool wantPaused = devicePaused_ || sys.paused;
  if (wantPaused != paused_) {
    paused_ = wantPaused;
    if (paused_) Mix_Pause(-1);
    else Mix_Resume(-1);
    // The game's pause leaves the UI's own sounds playing; only a halted window stops them.
    if (paused_ && !devicePaused_)
      for (const auto& [source, play] : playing_)
        if (play.source && play.source->ignorePause) Mix_Resume(play.channel);
  }

  std::set<const AudioSource*> seen;
  for (AudioSource* s : LiveList<AudioSource>::Items()) {
    seen.insert(s);
    auto it = playing_.find(s);
    // A new source can lie at a destroyed one's address. The stored handle then no longer gives
    // this source, and the old channel is stopped before the new one starts.
    const bool has = it != playing_.end() && it->second.source.Get() == s;
    if (it != playing_.end() && !has) {
      StopChannel(it->second.channel);
      playing_.erase(it);
      it = playing_.end();
    }
    if (!s->IsPlaying()) {
      if (has) {
        StopChannel(it->second.channel);
        playing_.erase(it);
      }
      continue;
    }
    bool again = restarted.count({s->Owner().Path(), s->ClipName()}) > 0;
    if (has && again) {
      StopChannel(it->second.channel);
      playing_.erase(it);
    } else if (has) {
      Update(*s, it->second.channel);
      continue;
    }
    Start(*s);
  }
  // Sources destroyed or switched off since last frame.
  for (auto it = playing_.begin(); it != playing_.end();) {
    // The key may point to a destroyed source, so it is only compared, never followed.
    if (!seen.count(it->first) || !it->second.source) {
      StopChannel(it->second.channel);
      it = playing_.erase(it);
    } else {
      ++it;
    }
  }
}

// Pauses or resumes the channels at once instead of waiting for the next EndFrame.
void SdlMixerBackend::SetDevicePaused(bool p) {
  devicePaused_ = p;
  const bool wantPaused = devicePaused_ || AudioSystem::Of(world_).paused;
  if (wantPaused != paused_) {
    paused_ = wantPaused;
    if (paused_) Mix_Pause(-1);
    else Mix_Resume(-1);
  }
}

int SdlMixerBackend::ChannelOf(const AudioSource& s) const {
  auto it = playing_.find(&s);
  return it == playing_.end() ? -1 : it->second.channel;
}

// Counts channels held by a source, including paused ones and voices that have run out but are not
// yet stopped.
int SdlMixerBackend::PlayingChannels() const {
  int n = 0;
  for (bool u : used_) n += u ? 1 : 0;
  return n;
}

}  // namespace rr
