// The sound device, opened through SDL2_mixer (44.1 kHz, 16-bit stereo). Without a usable sound
// device (no card, no server) it quits SDL's audio, switches to SDL's "dummy" driver and opens
// that instead: the game then runs the same mixer and plays silently, never failing for want
// of sound. One device is open at a time.
#pragma once

#include <memory>
#include <string>

namespace rr {

class AudioDevice {
 public:
  // Null (with the reason) only when even the dummy driver cannot be opened.
  static std::unique_ptr<AudioDevice> Open(std::string& why);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // True when the format is 16-bit signed native-endian (what the voices write).
  bool SixteenBit() const { return sixteenBit_; }
  bool IsDummy() const { return driver_ == "dummy"; }
  const std::string& Driver() const { return driver_; }

 private:
  AudioDevice() = default;
  int rate_ = 0, channels_ = 0;
  bool sixteenBit_ = false;
  std::string driver_;
};

}  // namespace rr
