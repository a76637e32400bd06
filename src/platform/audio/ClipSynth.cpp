/*
 * Renders sound clips from numeric recipes into 16-bit samples. Make looks up the clip's kind in
 * the Recipes table, calls that entry's renderer for a float buffer, then folds, trims, fades and
 * scales it to the clip's level. The renderers are built from small oscillators, envelopes,
 * filters and a seeded noise source, mostly mixed into the buffer through AddAt. Noise comes from
 * fixed or recipe-given seeds, so the same recipe at the same rate gives the same noise again.
 * Adding or reordering random draws therefore changes every later one from that source.
 */
#include "platform/audio/ClipSynth.hpp"

#include "platform/audio/SynthClipLibrary.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace rr {

namespace {

constexpr float kTau = 6.28318530718f;

// A linear congruential generator that relies on unsigned wraparound. Copying it copies its
// position, so a lambda that captures one by value runs its own sequence from there.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed * 2654435761u + 1) {}
  float Next() {
    s = s * 1664525u + 1013904223u;
    // Uses the upper 24 bits: 0 to 16777215 divided by 8388608 and less 1 gives a range from -1 up
    // to just below 1.
    return float(s >> 8) / float(1 << 23) - 1.0f;
  }
};

// Floor rather than truncation, so negative phases wrap upwards: -0.25 gives 0.75. The wave
// functions below take phase in cycles, not radians.
float Frac(float x) { return x - std::floor(x); }
float Saw(float ph) { return 2 * Frac(ph) - 1; }
float Square(float ph) { return Frac(ph) < 0.5f ? 1.0f : -1.0f; }
float Tri(float ph) { return 4 * std::fabs(Frac(ph) - 0.5f) - 1; }
// Twelve semitones double the frequency: note 69 gives 440, 81 gives 880 and 57 gives 220.
float Hz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// Attack (linear) then exponential decay with time constant `decay`.
float Env(float t, float attack, float decay) {
  // An attack of 0 is allowed, since the division is then not reached. The level is 1 when the
  // attack ends and about 0.37 one `decay` later.
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Low and High both advance the same state, so call just one of them per sample. Set changes the
// cutoff without touching `y`, which lets a cutoff sweep while the sound runs.
struct OnePole {
  float a = 1, y = 0;
  OnePole(float fc, int rate) { Set(fc, rate); }
  // The share of the gap to the input closed per sample: 380 Hz at 44100 gives about 0.053. The
  // floor of 1 Hz keeps it above zero, so the filter does not freeze when a sweep goes to zero or
  // below.
  void Set(float fc, int rate) { a = 1 - std::exp(-kTau * std::max(fc, 1.0f) / float(rate)); }
  float Low(float x) { return y += a * (x - y); }
  float High(float x) { return x - Low(x); }
};

// A resonant band-pass (two-pole state-variable filter).
struct BandPass {
  float f, q, low = 0, band = 0;
  // The centre is capped at a fifth of the sample rate, 8820 Hz at 44100, because this form of
  // filter turns unstable when tuned too high. A larger `res` means less damping and a narrower
  // band; it must not be zero.
  BandPass(float fc, float res, int rate)
      : f(2 * std::sin(kTau * 0.5f * std::min(fc, float(rate) * 0.2f) / float(rate))), q(1 / res) {}
  float Run(float x) {
    // The order matters: `high` needs the new `low`, and `band` needs the new `high`.
    low += f * band;
    float high = x - low - q * band;
    band += f * high;
    return band;
  }
};

using Buffer = std::vector<float>;

// Adds `sample(t)` for t in [0, duration) at `start` seconds; past the end it wraps when `wrap`.
void AddAt(Buffer& b, int rate, float start, float duration, bool wrap, const std::function<float(float)>& sample) {
  const long n = long(b.size());
  const long s0 = long(std::lround(start * float(rate)));
  const long count = long(duration * float(rate));
  // Without this an empty buffer would reach the modulo below and divide by zero.
  if (n == 0) return;
  for (long i = 0; i < count; ++i) {
    long j = s0 + i;
    if (j >= n) {
      // With 100 samples, a position of 102 lands on 2 when wrapping; otherwise the rest of the
      // sound is cut off.
      if (!wrap) break;
      j %= n;
    }
    // A sound starting before zero loses its head. The skipped samples are not computed either, so
    // a filter inside `sample` starts at the first audible one.
    if (j < 0) continue;
    b[size_t(j)] += sample(float(i) / float(rate));
  }
}

// Makes a buffer `extra` seconds longer than the clip and folds that tail back over the start
// with a crossfade, so a continuous sound (noise, filters) loops without a seam.
void FoldLoop(Buffer& b, size_t length) {
  if (b.size() <= length) return;
  size_t x = b.size() - length;
  for (size_t i = 0; i < x && i < length; ++i) {
    float t = float(i) / float(x);
    // At i = 0 this is wholly b[length], the sample that followed the clip's last one, so the jump
    // back to the start is continuous. With a tail of 200 samples, i = 50 mixes a quarter of the
    // start with three quarters of the tail.
    b[i] = b[i] * t + b[length + i] * (1 - t);
  }
  b.resize(length);
}

// --- Engine tones --------------------------------------------------------------------------

// A diesel's firing note: a stack of harmonics over the firing frequency `f0(t)`, with a
// rough, breathy layer that pulses with each firing.
void EngineTone(Buffer& b, int rate, const std::function<float(float)>& f0, const std::function<float(float)>& level,
                uint32_t seed) {
  Noise n(seed);
  OnePole body(380, rate), air(1400, rate);
  float ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    float f = f0(t);
    // Phase is summed step by step because `f0` varies; computing f * t instead would make the
    // phase jump as the frequency moves.
    ph += f / float(rate);
    float s = 0;
    for (int k = 1; k <= 10; ++k)
      s += std::sin(kTau * ph * float(k) + float(k * k) * 0.7f) / float(k) * (k == 2 ? 1.4f : 1.0f);
    // The sixth power narrows the cosine into one short peak per cycle: 1 at its start, about
    // 0.016 a quarter cycle later.
    float pulse = std::pow(0.5f + 0.5f * std::cos(kTau * ph), 6.0f);
    float rough = air.Low(n.Next()) * (0.35f + 1.4f * pulse);
    // Adds to what the buffer already holds. `level` scales the tone and the noise alike, so 0
    // silences both while phase and filters keep running.
    b[i] += level(t) * (body.Low(s * (0.7f + 0.6f * pulse)) * 1.6f + rough * 0.5f);
  }
}

// --- Effects -------------------------------------------------------------------------------

Buffer Click(int rate, float len, float freq, float body) {
  Buffer b(size_t(len * float(rate)));
  Noise n(7);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    // A decaying sine carries the pitch, and a noise burst of a few milliseconds gives the
    // contact. The fixed noise seed makes repeated renders identical.
    b[i] = std::sin(kTau * freq * t) * Env(t, 0.0008f, body) + n.Next() * Env(t, 0.0003f, 0.0025f) * 0.6f;
  }
  return b;
}

float Bell(float f, float t) {
  // The upper partials are not whole multiples of the fundamental, which sounds metallic, and they
  // die away sooner: 0.28, 0.09 and 0.04 seconds.
  return std::sin(kTau * f * t) * Env(t, 0.002f, 0.28f) +
         0.45f * std::sin(kTau * f * 2.76f * t) * Env(t, 0.001f, 0.09f) +
         0.2f * std::sin(kTau * f * 5.4f * t) * Env(t, 0.001f, 0.04f);
}

Buffer Chime(int rate, float len, const std::vector<std::pair<float, float>>& notes) {
  Buffer b(size_t(len * float(rate)));
  // A note runs to the end of the clip. One that starts past the end gets a negative duration, so
  // AddAt's loop does not run.
  for (auto [at, f] : notes) AddAt(b, rate, at, len - at, false, [f = f](float t) { return Bell(f, t); });
  return b;
}

Buffer Beeps(int rate, float len, float freq, const std::vector<float>& starts, float beepLen) {
  Buffer b(size_t(len * float(rate)));
  for (float at : starts)
    AddAt(b, rate, at, beepLen, true, [&](float t) {
      // Fades in over 4 ms and out over 10 ms, so the square wave does not click at its ends. For
      // a 0.1 second beep the gate is 0.5 at 0.002 and again at 0.095.
      float gate = std::min({1.0f, t / 0.004f, (beepLen - t) / 0.01f});
      return gate * (0.6f * Square(freq * t) * 0.5f + 0.5f * std::sin(kTau * freq * t) +
                     0.25f * std::sin(kTau * freq * 2 * t));
    });
  OnePole lp(5000, rate);
  // Runs over the finished mix, softening the square wave's edges for all the beeps with one
  // filter.
  for (float& v : b) v = lp.Low(v);
  return b;
}

Buffer Brass(int rate, float len, const std::vector<std::tuple<float, float, float>>& notes) {
  Buffer b(size_t(len * float(rate)));
  for (auto [at, midi, dur] : notes) {
    float f = Hz(midi);
    OnePole lp(2200, rate);
    // Leaves 0.3 seconds after the note for its release, cut at the clip's end. The lambda owns a
    // copy of the filter, so each note starts from a silent one.
    AddAt(b, rate, at, std::min(dur + 0.3f, len - at), false, [f, dur, lp](float t) mutable {
      float vib = 1 + 0.006f * std::sin(kTau * 5.5f * t) * std::min(1.0f, t * 2);
      float ph = f * vib * t;
      // The level sags from 1 to 0.75 by the end of the note, and the release starts from the same
      // 0.75, so the two parts meet without a step.
      float env = std::min(1.0f, t / 0.03f) *
                  (t < dur ? 1.0f - 0.25f * t / std::max(dur, 0.01f) : std::exp(-(t - dur) / 0.08f) * 0.75f);
      return lp.Low(Saw(ph) * 0.6f + Saw(ph * 1.004f) * 0.4f) * env;
    });
  }
  return b;
}

Buffer Explosion(int rate, float len, uint32_t seed) {
  Buffer b(size_t(len * float(rate)));
  Noise n(seed);
  OnePole lp(3000, rate), lp2(3000, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    // Both cutoffs fall together from 2950 Hz towards 150, turning the blast into a rumble. Two
    // filters in a row cut the highs more steeply than one.
    lp.Set(150 + 2800 * std::exp(-t / 0.3f), rate);
    lp2.Set(150 + 2800 * std::exp(-t / 0.3f), rate);
    float rumble = lp2.Low(lp.Low(n.Next())) * Env(t, 0.004f, 0.55f) * 2.2f;
    float thump = std::sin(kTau * (30 + 30 * std::exp(-t / 0.15f)) * t) * Env(t, 0.002f, 0.28f);
    // Noise spans 2 units, so passing 0.985 happens for about 0.75% of samples. The second draw is
    // made only for those, and no draws happen here after 0.9 seconds.
    float crackle = (t < 0.9f && n.Next() > 0.985f) ? n.Next() * Env(t, 0.0f, 0.35f) : 0.0f;
    b[i] = rumble + thump * 0.9f + crackle * 0.6f;
  }
  return b;
}

Buffer Crash(int rate, float len) {
  Buffer b(size_t(len * float(rate)));
  Noise n(99);
  OnePole hp(900, rate);
  const float partials[] = {523, 1371, 2233, 3119, 4410};
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    float metal = 0;
    for (int k = 0; k < 5; ++k)
      metal += std::sin(kTau * partials[k] * t + float(k)) * Env(t, 0.001f, 0.22f / float(k + 1)) / float(k + 1);
    b[i] = hp.High(n.Next()) * Env(t, 0.001f, 0.09f) * 1.2f + metal * 0.7f +
           std::sin(kTau * 70 * t) * Env(t, 0.002f, 0.08f);
  }
  return b;
}

Buffer Crowd(int rate, float len) {
  Buffer b(size_t(len * float(rate)));
  Noise n(4242);
  BandPass b1(520, 2.0f, rate), b2(1150, 2.5f, rate), b3(2600, 3.0f, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    float sway = 0.75f + 0.25f * std::sin(kTau * 0.7f * t) * std::sin(kTau * 1.3f * t + 1);
    // Swells over 0.35 seconds and fades over the last 1.2, reaching silence at the clip's end.
    float env = std::min(1.0f, t / 0.35f) * std::min(1.0f, (len - t) / 1.2f);
    b[i] = (b1.Run(n.Next()) * 1.0f + b2.Run(n.Next()) * 0.8f + b3.Run(n.Next()) * 0.35f) * sway * env * 1.6f;
  }
  // Voices in the crowd: short rising "woo"s and shouts.
  Noise pick(77);
  for (int v = 0; v < 34; ++v) {
    // `Next() * 0.5 + 0.5` maps the noise to 0 to 1. Voices last at most 1.05 seconds, so stopping
    // the starts 1.3 before the end lets each finish, provided the clip is longer than 1.3.
    float at = (pick.Next() * 0.5f + 0.5f) * (len - 1.3f);
    float f = 190 + (pick.Next() * 0.5f + 0.5f) * 260;
    float dur = 0.35f + (pick.Next() * 0.5f + 0.5f) * 0.7f;
    float rise = 1.15f + 0.35f * (pick.Next() * 0.5f + 0.5f);
    BandPass formant(700 + 500 * (pick.Next() * 0.5f + 0.5f), 3.0f, rate);
    AddAt(b, rate, at, dur, false, [=](float t) mutable {
      // Half a sine wave over the voice, zero at both ends, so it enters and leaves without a
      // click.
      float g = std::sin(kTau * 0.5f * std::min(1.0f, t / dur));
      float ph = f * t * (1 + (rise - 1) * std::min(1.0f, t / (dur * 0.6f)));
      return formant.Run(Saw(ph)) * g * 0.55f;
    });
  }
  return b;
}

Buffer Claps(int rate, float len) {
  Buffer b(size_t(len * float(rate)));
  Noise pick(31);
  for (int c = 0; c < 16; ++c) {
    float at = float(c) * 0.09f + (pick.Next() * 0.5f + 0.5f) * 0.05f;
    // A clap lasts 0.18 seconds, so none is begun without room to ring out.
    if (at > len - 0.2f) break;
    BandPass bp(1200 + 700 * (pick.Next() * 0.5f + 0.5f), 1.6f, rate);
    // A seed per clap keeps the claps from sounding identical.
    Noise n(uint32_t(100 + c));
    float gain = 0.6f + 0.4f * (pick.Next() * 0.5f + 0.5f);
    AddAt(b, rate, at, 0.18f, false, [=](float t) mutable {
      // Three tiny bursts, then the ring of the hands.
      float bursts = (t < 0.012f) ? (std::fmod(t, 0.004f) < 0.0015f ? 1.0f : 0.3f) : 1.0f;
      return bp.Run(n.Next()) * Env(t, 0.0005f, 0.035f) * bursts * gain * 2.0f;
    });
  }
  return b;
}

// --- Music ---------------------------------------------------------------------------------

struct Tune {
  float bpm;
  int bars;
  int root;  // MIDI note of the key
  bool minor;
  std::vector<int> progression;  // scale degrees (0-based), one chord per `barsPerChord`
  int barsPerChord;
  uint16_t kick, snare, hat;  // 16-step masks, bit 15 = first step
  uint16_t bass;              // steps where the bass plays
  int leadRate;               // lead notes per bar (0 = none)
  float drums;                // drum level
  float pad;                  // pad level
  uint32_t seed;
};

int ScaleNote(const Tune& tn, int degree) {
  static const int major[] = {0, 2, 4, 5, 7, 9, 11}, minor[] = {0, 2, 3, 5, 7, 8, 10};
  // Rounds down for negative degrees too, where plain division would round towards zero. Degree -1
  // gives octave -1 and step 6: in a minor key on 60 that is 60 - 12 + 10 = 58.
  int oct = degree >= 0 ? degree / 7 : (degree - 6) / 7;
  int d = degree - oct * 7;
  return tn.root + oct * 12 + (tn.minor ? minor[d] : major[d]);
}

Buffer Music(int rate, const Tune& tn, float len) {
  // Rounded just as Make counts its frames. Parts are added with wrapping, so tails past the end
  // sound at the start; for a clean loop the clip's length must match the bars. At 120 bpm a
  // sixteenth is 0.125 seconds and 8 bars take 16.
  Buffer b(size_t(std::lround(len * float(rate))));
  const float step = 60.0f / tn.bpm / 4.0f;  // a sixteenth
  const int steps = tn.bars * 16;
  Noise pick(tn.seed * 977u);
  for (int s = 0; s < steps; ++s) {
    const float at = float(s) * step;
    const int bar = s / 16, inBar = s % 16;
    // Step 0 tests bit 15 and step 4 tests bit 11, so a mask of 0x8888 plays on steps 0, 4, 8 and
    // 12.
    const uint16_t bit = uint16_t(1u << (15 - inBar));
    // The progression repeats for as long as the tune lasts and must hold at least one degree,
    // since its size is the divisor. With two bars per chord, bar 5 uses entry 2.
    const int chordDegree = tn.progression[size_t((bar / tn.barsPerChord) % int(tn.progression.size()))];
    const float d = tn.drums;
    if (tn.kick & bit)
      AddAt(b, rate, at, 0.3f, true, [d](float t) {
        // The pitch term drops from 120 towards 45 Hz within a few hundredths of a second, which
        // gives the drum its knock.
        return std::sin(kTau * (45 + 75 * std::exp(-t / 0.03f)) * t) * Env(t, 0.001f, 0.13f) * 0.95f * d;
      });
    if (tn.snare & bit) {
      // Seeded by the step, so hits differ from one another but a render repeats exactly. The
      // hat's offset of 5000 keeps its seeds clear of these, as 64 bars have just 1024 steps.
      Noise n(uint32_t(s + 11));
      BandPass bp(1900, 1.2f, rate);
      AddAt(b, rate, at, 0.25f, true, [=](float t) mutable {
        return (bp.Run(n.Next()) * 1.6f + std::sin(kTau * 190 * t) * 0.4f) * Env(t, 0.001f, 0.09f) * 0.6f * d;
      });
    }
    if (tn.hat & bit) {
      Noise n(uint32_t(s + 5000));
      OnePole hp(7000, rate);
      AddAt(b, rate, at, 0.06f, true,
            [=](float t) mutable { return hp.High(n.Next()) * Env(t, 0.0005f, 0.018f) * 0.35f * d; });
    }
    if (tn.bass & bit) {
      // Two octaves below the chord's root, and seven semitones higher on steps 6 and 14.
      int note = ScaleNote(tn, chordDegree) - 24 + ((inBar % 8 == 6) ? 7 : 0);
      float f = Hz(float(note));
      OnePole lp(520, rate);
      AddAt(b, rate, at, step * 2.2f, true, [=](float t) mutable {
        return lp.Low(Saw(f * t) * 0.7f + Square(f * 0.5f * t) * 0.3f) * Env(t, 0.004f, 0.22f) * 0.75f;
      });
    }
    // The test for zero comes first because the rate is a divisor, and its upper limit of 16 keeps
    // the spacing at one step or more. A rate of 4 plays on steps 0, 4, 8 and 12.
    if (tn.leadRate > 0 && inBar % (16 / tn.leadRate) == 0) {
      // Arpeggio over the chord, with the odd passing note.
      static const int arp[] = {0, 2, 4, 7, 4, 2, 0, 4};
      int idx = (s / (16 / tn.leadRate)) % 8;
      // About one note in ten moves up a scale degree. The draw is made for each lead note, so
      // changing the lead rate changes which notes move.
      int degree = chordDegree + arp[idx] + (pick.Next() > 0.8f ? 1 : 0);
      float f = Hz(float(ScaleNote(tn, degree) + 12));
      float dur = step * float(16 / tn.leadRate) * 0.9f;
      OnePole lp(3200, rate);
      AddAt(b, rate, at, dur + 0.15f, true, [=](float t) mutable {
        // The release begins at the level the decay has reached at `dur`, so there is no jump
        // between the two.
        float env = std::min(1.0f, t / 0.005f) *
                    (t < dur ? std::exp(-t / 0.35f) : std::exp(-dur / 0.35f) * std::exp(-(t - dur) / 0.04f));
        return lp.Low(Square(f * t) * 0.5f + Tri(f * 2 * t) * 0.3f) * env * 0.28f;
      });
    }
    if (inBar == 0 && bar % tn.barsPerChord == 0 && tn.pad > 0) {
      // A soft pad chord across the chord's bars.
      float dur = step * 16.0f * float(tn.barsPerChord);
      // Every other scale degree makes a triad that follows the key. Three slightly detuned saws
      // per note beat against each other, and their phase offsets keep them from starting in step.
      for (int k : {0, 2, 4}) {
        float f = Hz(float(ScaleNote(tn, chordDegree + k)));
        OnePole lp(1100, rate);
        float p = tn.pad;
        AddAt(b, rate, at, dur + 0.4f, true, [=](float t) mutable {
          float env = std::min(1.0f, t / 0.35f) * (t < dur ? 1.0f : std::exp(-(t - dur) / 0.12f));
          return lp.Low(Saw(f * t) + Saw(f * 1.006f * t + 0.3f) + Saw(f * 0.995f * t + 0.6f)) * env * 0.07f * p;
        });
      }
    }
  }
  return b;
}

// --- The recipes ---------------------------------------------------------------------------

using Type = SynthSetting::Type;

SynthSetting Num(const char* name, float min, float max) { return {name, Type::Number, min, max}; }
SynthSetting Whole(const char* name, float min, float max) { return {name, Type::Number, min, max, true}; }
SynthSetting Opt(SynthSetting s, float fallback) {
  s.optional = true;
  s.fallback = fallback;
  return s;
}
// A single range covers all the columns, so `max` has to suit the largest of them. The chime's
// rows hold seconds and hertz, hence its limit is the sum of both.
SynthSetting NoteRows(const char* name, int columns, float max) { return {name, Type::Rows, 0, max, false, columns}; }

constexpr float kSmall = 1e-4f;  // the least time constant, so no envelope divides by zero
constexpr float kHz = 20000;
// Settings are stored as floats, which hold whole numbers exactly up to 16777216, so a seed within
// this bound converts back unchanged.
constexpr uint32_t kMaxSeed = 1000000;
constexpr float kMaxSeconds = 600;

using RenderFn = std::function<Buffer(const SynthRecipe&, int rate, float len, bool& foldLoop)>;

// The settings describe what a clip may supply and the renderer reads those values by name. Names
// must match in both places, because a misspelt one reads as 0 rather than failing.
struct Recipe {
  std::vector<SynthSetting> settings;
  RenderFn render;
};

uint32_t Seed(const SynthRecipe& r, std::string_view name) { return uint32_t(r.Value(name)); }

Buffer ClickRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  return Click(rate, len, r.Value("hz"), r.Value("decay"));
}

// A tone gliding down, a short blip.
Buffer GlideRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  const size_t n = size_t(len * float(rate));
  const float from = r.Value("fromHz"), drop = r.Value("dropHz"), glide = r.Value("glide"), decay = r.Value("decay");
  Buffer b(n);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / float(rate);
    // Falls in a straight line and then holds: from 800 with a drop of 300 over 0.1 seconds, f is
    // 650 at 0.05 and 500 from 0.1 on. A negative drop makes it rise.
    float f = from - drop * std::min(1.0f, t / glide);
    b[i] = (std::sin(kTau * f * t) * 0.8f + Tri(f * 2 * t) * 0.2f) * Env(t, 0.002f, decay);
  }
  return b;
}

Buffer ChimeRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  std::vector<std::pair<float, float>> notes;
  // A row is start time and frequency; indexing relies on the two columns its setting declares.
  for (const auto& row : r.Rows("notes")) notes.push_back({row[0], row[1]});
  return Chime(rate, len, notes);
}

// Ticks of a counter running up, quickening and rising, then a last bright ding.
Buffer CounterRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  const float until = r.Value("until"), step = r.Value("step"), quicken = r.Value("quicken");
  const float hz = r.Value("hz"), rise = r.Value("rise");
  const int quickenSteps = int(r.Value("quickenSteps"));
  std::vector<std::pair<float, float>> ticks;
  float at = 0;
  // `i` is raised before the gap is taken, so the first gap is already shortened. With a step of
  // 0.1 and a quickening of 0.005 the ticks fall at 0, 0.095 and 0.185; past `quickenSteps` the
  // gap stays the same.
  for (int i = 0; at < until; ++i, at += step - quicken * float(std::min(i, quickenSteps))) {
    ticks.push_back({at, hz + rise * float(i)});
    if (step - quicken * float(std::min(i + 1, quickenSteps)) <= 0) break;  // a run that never ends
  }
  ticks.push_back({r.Value("dingAt"), r.Value("dingHz")});
  return Chime(rate, len, ticks);
}

Buffer BeepsRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  // A plain list is stored as one row, and Rows yields one empty row when there is none, so
  // front() is valid either way.
  return Beeps(rate, len, r.Value("hz"), r.Rows("starts").front(), r.Value("beepLength"));
}

Buffer BrassRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  std::vector<std::tuple<float, float, float>> notes;
  for (const auto& row : r.Rows("notes")) notes.push_back({row[0], row[1], row[2]});
  return Brass(rate, len, notes);
}

// A diesel ticking over: the firing note wobbling slowly about `hz`. A loop.
Buffer EngineRecipe(const SynthRecipe& r, int rate, float len, bool& foldLoop) {
  // Asks Make to fold the extra `tail` seconds back over the start. The two go together: without
  // the flag the tail would just be cut off, and with a tail of 0 there is nothing to crossfade.
  foldLoop = true;
  Buffer b(size_t((len + r.Value("tail")) * float(rate)));
  const float hz = r.Value("hz"), wobble = r.Value("wobble"), wobbleRate = r.Value("wobbleRate"),
              gain = r.Value("gain");
  EngineTone(
      b, rate, [=](float t) { return hz + wobble * std::sin(kTau * wobbleRate * t); }, [=](float) { return gain; },
      Seed(r, "seed"));
  return b;
}

// The starter cranking, then the engine catching with a blip of revs.
Buffer EngineStartRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  const size_t n = size_t(len * float(rate));
  const float crankLength = r.Value("crankLength"), crankRate = r.Value("crankRate");
  Buffer b(n);
  Noise nz(Seed(r, "crankSeed"));
  OnePole lp(900, rate);
  for (size_t i = 0; i < n && float(i) / float(rate) < crankLength; ++i) {
    float t = float(i) / float(rate);
    // The cube sharpens the swing into separate heaves, one per turn of `crankRate`.
    float crank = std::pow(0.5f + 0.5f * std::sin(kTau * crankRate * t), 3.0f);
    b[i] += (lp.Low(nz.Next()) * 0.8f + Saw(150 * t) * 0.15f) * crank * std::min(1.0f, t / 0.05f);
  }
  const float catchAt = r.Value("catchAt"), crankHz = r.Value("crankHz"), idleHz = r.Value("idleHz");
  const float blipHz = r.Value("blipHz"), blipAt = r.Value("blipAt"), blipWidth = r.Value("blipWidth");
  const float ramp = r.Value("ramp"), gain = r.Value("gain");
  Buffer e(n);
  EngineTone(
      e, rate,
      [=](float t) {
        // A bell curve around `blipAt`, where the whole of `blipHz` is added. The width is in
        // squared seconds: with 0.04, the blip is down to 0.37 of its height 0.2 seconds away.
        return t < catchAt ? crankHz : idleHz + blipHz * std::exp(-(t - blipAt) * (t - blipAt) / blipWidth);
      },
      [=](float t) { return t < catchAt ? 0.0f : std::min(1.0f, (t - catchAt) / ramp) * gain; }, Seed(r, "seed"));
  for (size_t i = 0; i < n; ++i) b[i] += e[i];
  return b;
}

// Revving up over `riseTime`, then settling back.
Buffer EngineRevRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  const size_t n = size_t(len * float(rate));
  const float from = r.Value("fromHz"), rise = r.Value("riseHz"), riseTime = r.Value("riseTime"),
              curve = r.Value("riseCurve");
  const float drop = r.Value("dropHz"), settle = r.Value("settleTime"), top = from + rise;
  Buffer b(n);
  EngineTone(
      b, rate,
      [=](float t) {
        // A curve of 2 has covered a quarter of the rise at half the time. Both branches give
        // `top` at `riseTime`, so the pitch does not jump there; it then drops by `dropHz` and
        // holds.
        return t < riseTime ? from + rise * std::pow(t / riseTime, curve)
                            : top - drop * std::min(1.0f, (t - riseTime) / settle);
      },
      [=](float t) { return (0.7f + 0.3f * std::min(1.0f, t / riseTime)) * std::min(1.0f, t / 0.02f); },
      Seed(r, "seed"));
  return b;
}

// A rising, trembling pair of tones with sparkles.
Buffer RiserRecipe(const SynthRecipe& r, int rate, float len, bool&) {
  const size_t n = size_t(len * float(rate));
  const float from = r.Value("fromHz"), ratio = r.Value("ratio"), riseTime = r.Value("riseTime");
  const float tremolo = r.Value("tremolo"), sparkleHz = r.Value("sparkleHz");
  Buffer b(n);
  Noise nz(Seed(r, "seed"));
  float ph1 = 0, ph2 = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / float(rate);
    // Raising the ratio to a power climbs by equal musical intervals: from 200 with a ratio of 4
    // it passes 400 halfway and ends at 800.
    float f = from * std::pow(ratio, std::min(1.0f, t / riseTime));
    ph1 += f / float(rate);
    ph2 += f * 1.01f / float(rate);
    float trem = 0.6f + 0.4f * std::sin(kTau * tremolo * t);
    // Hits about 0.2% of samples. These single-sample flecks are added outside the tone's fades,
    // so they sound at full strength up to the end.
    float sparkle = nz.Next() > 0.996f ? 0.6f : 0.0f;
    b[i] = (std::sin(kTau * ph1) + Tri(ph2) * 0.5f) * trem * std::min(1.0f, t / 0.05f) *
               std::min(1.0f, (len - t) / 0.25f) * 0.6f +
           sparkle * std::sin(kTau * sparkleHz * t);
  }
  return b;
}

// A roaring band of noise whose top sweeps, over a low rumble. A loop.
Buffer RoarRecipe(const SynthRecipe& r, int rate, float len, bool& foldLoop) {
  foldLoop = true;
  Buffer b(size_t((len + r.Value("tail")) * float(rate)));
  const float topHz = r.Value("topHz"), sweepHz = r.Value("sweepHz"), sweepRate = r.Value("sweepRate");
  const float rumbleHz = r.Value("rumbleHz");
  Noise nz(Seed(r, "seed"));
  OnePole top(topHz, rate), bottom(r.Value("bottomHz"), rate), rumble(r.Value("rumbleCut"), rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    top.Set(topHz + sweepHz * std::sin(kTau * sweepRate * t), rate);
    float x = nz.Next();
    // Subtracting two low-passes leaves the band between their cutoffs. Both must be fed the same
    // `x`, or the lows would not cancel.
    b[i] = (top.Low(x) - bottom.Low(x)) * 2.4f + rumble.Low(Saw(rumbleHz * t)) * 0.9f;
  }
  return b;
}

// A fluttering high hiss. A loop.
Buffer HissRecipe(const SynthRecipe& r, int rate, float len, bool& foldLoop) {
  foldLoop = true;
  Buffer b(size_t((len + r.Value("tail")) * float(rate)));
  const float flutter = r.Value("flutterRate");
  Noise nz(Seed(r, "seed"));
  OnePole hp(r.Value("cutHz"), rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    b[i] = hp.High(nz.Next()) * (0.8f + 0.2f * std::sin(kTau * flutter * t));
  }
  return b;
}

// Gusts of wind, and over them, when asked, flurries of bird chirps. A loop.
Buffer WindRecipe(const SynthRecipe& r, int rate, float len, bool& foldLoop) {
  foldLoop = true;
  Buffer b(size_t((len + r.Value("tail")) * float(rate)));
  const float gain = r.Value("gain");
  Noise nz(Seed(r, "seed"));
  OnePole lo(400, rate), hi(90, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / float(rate);
    // Gusts: the band of the wind opens and closes with slow, uneven swells.
    float gust = 0.55f + 0.3f * std::sin(kTau * 0.125f * t) + 0.15f * std::sin(kTau * 0.31f * t + 1.3f);
    // `gust` moves between 0.1 and 1, so the cutoff runs from 315 to 900 Hz. It also scales the
    // volume below, making strong gusts both brighter and louder.
    lo.Set(250 + 650 * gust, rate);
    float x = nz.Next();
    b[i] = (lo.Low(x) - hi.Low(x)) * gust * gain;
  }
  // Chirps: quick falling and rising whistles in small flurries.
  const int chirps = int(r.Value("chirps"));
  Noise pick(Seed(r, "chirpSeed"));
  for (int c = 0; c < chirps; ++c) {
    float at = (pick.Next() * 0.5f + 0.5f) * (len - 0.3f);
    // Each flurry either rises by 35% or falls by 30%, with even odds.
    float f0 = 2600 + 1800 * (pick.Next() * 0.5f + 0.5f), f1 = f0 * (pick.Next() > 0 ? 1.35f : 0.7f);
    float dur = 0.05f + 0.08f * (pick.Next() * 0.5f + 0.5f);
    for (int k = 0; k < 1 + int((pick.Next() * 0.5f + 0.5f) * 3); ++k)
      AddAt(b, rate, at + float(k) * (dur + 0.04f), dur, true, [=](float t) {
        float f = f0 + (f1 - f0) * t / dur;
        return std::sin(kTau * f * t) * std::sin(kTau * 0.5f * t / dur) * 0.5f;
      });
  }
  return b;
}

Tune TuneOf(const SynthRecipe& r) {
  Tune tn{};
  tn.bpm = r.Value("bpm");
  tn.bars = int(r.Value("bars"));
  tn.root = int(r.Value("root"));
  tn.minor = r.Value("minor") != 0;
  for (float d : r.Rows("progression").front()) tn.progression.push_back(int(d));
  tn.barsPerChord = int(r.Value("barsPerChord"));
  // The step masks go up to 65535, which a float holds exactly, so no step is lost in the
  // conversion.
  tn.kick = uint16_t(r.Value("kick"));
  tn.snare = uint16_t(r.Value("snare"));
  tn.hat = uint16_t(r.Value("hat"));
  tn.bass = uint16_t(r.Value("bass"));
  tn.leadRate = int(r.Value("leadRate"));
  tn.drums = r.Value("drums");
  tn.pad = r.Value("pad");
  tn.seed = Seed(r, "seed");
  return tn;
}

Buffer MusicRecipe(const SynthRecipe& r, int rate, float len, bool&) { return Music(rate, TuneOf(r), len); }

// Built on the first call and kept for the whole run, so pointers into it stay valid. The
// transparent comparison lets a string_view be looked up without making a string.
const std::map<std::string, Recipe, std::less<>>& Recipes() {
  const SynthSetting seed = Whole("seed", 0, float(kMaxSeed)), tail = Num("tail", 0, 2);
  static const std::map<std::string, Recipe, std::less<>> recipes = {
      {"click", {{Num("hz", 1, kHz), Num("decay", kSmall, 10)}, ClickRecipe}},
      {"glide",
       {{Num("fromHz", 0, kHz), Num("dropHz", -kHz, kHz), Num("glide", kSmall, 60), Num("decay", kSmall, 10)},
        GlideRecipe}},
      {"chime", {{NoteRows("notes", 2, kMaxSeconds + kHz)}, ChimeRecipe}},
      {"counter",
       {{Num("until", 0, 60), Num("step", 0.01f, 10), Num("quicken", 0, 10), Whole("quickenSteps", 0, 1000),
         Num("hz", 0, kHz), Num("rise", -1000, 1000), Num("dingAt", 0, kMaxSeconds), Num("dingHz", 0, kHz)},
        CounterRecipe}},
      {"beeps",
       {{Num("hz", 0, kHz), {"starts", Type::List, -kMaxSeconds, kMaxSeconds}, Num("beepLength", kSmall, 60)},
        BeepsRecipe}},
      {"brass", {{NoteRows("notes", 3, kMaxSeconds)}, BrassRecipe}},
      {"explosion",
       {{seed},
        [](const SynthRecipe& r, int rate, float len, bool&) { return Explosion(rate, len, Seed(r, "seed")); }}},
      {"crash", {{}, [](const SynthRecipe&, int rate, float len, bool&) { return Crash(rate, len); }}},
      {"crowd", {{}, [](const SynthRecipe&, int rate, float len, bool&) { return Crowd(rate, len); }}},
      {"claps", {{}, [](const SynthRecipe&, int rate, float len, bool&) { return Claps(rate, len); }}},
      {"engine",
       {{Num("hz", 0, 1000), Num("wobble", 0, 1000), Num("wobbleRate", 0, 100), Num("gain", 0, 10), seed, tail},
        EngineRecipe}},
      {"engine start",
       {{Num("crankLength", 0, kMaxSeconds), Num("crankRate", 0, 100), Whole("crankSeed", 0, float(kMaxSeed)),
         Num("catchAt", 0, kMaxSeconds), Num("crankHz", 0, 1000), Num("idleHz", 0, 1000), Num("blipHz", 0, 1000),
         Num("blipAt", 0, kMaxSeconds), Num("blipWidth", kSmall, 100), Num("ramp", kSmall, 60), Num("gain", 0, 10),
         seed},
        EngineStartRecipe}},
      {"engine rev",
       {{Num("fromHz", 0, 1000), Num("riseHz", -1000, 1000), Num("riseTime", kSmall, 60), Num("riseCurve", 0, 10),
         Num("dropHz", -1000, 1000), Num("settleTime", kSmall, 60), seed},
        EngineRevRecipe}},
      {"riser",
       {{Num("fromHz", 0, kHz), Num("ratio", kSmall, 100), Num("riseTime", kSmall, 60), Num("tremolo", 0, 100),
         Num("sparkleHz", 0, kHz), seed},
        RiserRecipe}},
      {"roar",
       {{Num("topHz", 0, kHz), Num("sweepHz", 0, kHz), Num("sweepRate", 0, 100), Num("bottomHz", 0, kHz),
         Num("rumbleHz", 0, 1000), Num("rumbleCut", 0, kHz), seed, tail},
        RoarRecipe}},
      {"hiss", {{Num("cutHz", 0, kHz), Num("flutterRate", 0, 100), seed, tail}, HissRecipe}},
      {"wind",
       {{Num("gain", 0, 10), seed, tail, Opt(Whole("chirps", 0, 1000), 0),
         Opt(Whole("chirpSeed", 0, float(kMaxSeed)), 0)},
        WindRecipe}},
      {"music",
       {{Num("bpm", 20, 400),
         Whole("bars", 1, 64),
         Whole("root", 12, 108),
         {"minor", Type::Flag},
         {"progression", Type::List, -14, 14, true},
         Whole("barsPerChord", 1, 64),
         {"kick", Type::Steps},
         {"snare", Type::Steps},
         {"hat", Type::Steps},
         {"bass", Type::Steps},
         Whole("leadRate", 0, 16),
         Num("drums", 0, 10),
         Num("pad", 0, 10),
         seed},
        MusicRecipe}},
  };
  return recipes;
}

}  // namespace

float SynthRecipe::Value(std::string_view name) const {
  // A missing setting reads as 0, which for a time constant would mean a division by zero. Values
  // are therefore expected to be within their declared ranges before rendering.
  auto it = values.find(name);
  return it == values.end() ? 0.0f : it->second;
}

const std::vector<std::vector<float>>& SynthRecipe::Rows(std::string_view name) const {
  // One empty row, not an empty list, so callers may take front(). It is static because a
  // reference to it is returned.
  static const std::vector<std::vector<float>> none = {{}};
  auto it = rows.find(name);
  return it == rows.end() || it->second.empty() ? none : it->second;
}

const std::vector<SynthSetting>* ClipSynth::SettingsOf(std::string_view kind) {
  // Null marks an unknown kind; a kind without settings gives a pointer to an empty list.
  auto it = Recipes().find(kind);
  return it == Recipes().end() ? nullptr : &it->second.settings;
}

std::optional<MusicStyle> ClipSynth::StyleOf(const SynthRecipe& recipe) {
  if (recipe.kind != "music") return std::nullopt;
  return MusicStyle{recipe.Value("bpm"), int(recipe.Value("bars"))};
}

std::shared_ptr<const Pcm> ClipSynth::Make(const SynthClipInfo& clip, int rate) {
  auto recipe = Recipes().find(clip.sound.kind);
  if (recipe == Recipes().end() || rate <= 0) return nullptr;
  // Worked out in double so long clips do not lose frames: 1.5 seconds at 44100 gives 66150.
  const size_t frames = size_t(std::lround(double(clip.length) * double(rate)));
  bool fold = false;
  Buffer b = recipe->second.render(clip.sound, rate, clip.length, fold);
  // Must come before the resize, which would cut off the tail that is to be folded in. The resize
  // then fixes the exact length, padding a short buffer with silence.
  if (fold) FoldLoop(b, frames);
  b.resize(frames, 0.0f);
  if (!clip.loops && frames > 64) {
    // A short fade at the end, so one-shots never stop on a click.
    const size_t fade = std::min<size_t>(frames / 4, size_t(rate / 200));
    for (size_t i = 0; i < fade; ++i) b[frames - 1 - i] *= float(i) / float(fade);
  }
  float peak = 0;
  for (float v : b) peak = std::max(peak, std::fabs(v));
  // Scales the loudest sample to the clip's level: a peak of 2 and a level of 0.8 give 0.4. The
  // overall loudness of a recipe cancels out here and only the balance within it remains. A silent
  // buffer stays silent instead of dividing by zero.
  const float gain = peak > 1e-6f ? clip.level / peak : 0.0f;
  auto pcm = std::make_shared<Pcm>();
  pcm->rate = rate;
  pcm->loops = clip.loops;
  pcm->samples.resize(frames);
  for (size_t i = 0; i < frames; ++i)
    pcm->samples[i] = int16_t(std::lround(std::clamp(b[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

}  // namespace rr
