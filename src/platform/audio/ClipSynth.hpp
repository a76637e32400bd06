// Makes the samples of the synthesised clips (SynthClipLibrary.hpp): mono, 16-bit, at a given
// rate, exactly the clip's length long. Every sound is built from a few oscillators, filtered
// noise and envelopes; the music is a small step sequencer (drums, bass, chords, a lead) over a
// chord progression per tune. Clips that loop are made so their end runs into their start
// without a click. The same name and rate always give the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace rr {

struct Pcm {
  int rate = 44100;
  std::vector<int16_t> samples;  // mono
  bool loops = false;
  double Seconds() const { return double(samples.size()) / double(rate); }
};

struct MusicStyle {
  float bpm = 120;
  int bars = 8;
};

class ClipSynth {
 public:
  // Null for a name the library does not have.
  static std::shared_ptr<const Pcm> Make(std::string_view name, int rate = 44100);
  // The tempo and length of a music loop (null for other clips).
  static const MusicStyle* StyleOf(std::string_view name);
};

}  // namespace rr
