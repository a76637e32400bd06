/*
 * Turns the JSON clip table into checked SynthClipInfo records and publishes them as AudioClip
 * assets. Load fetches the text, Parse takes each entry through ReadClip and ReadSound, and AddTo
 * fills the world's asset cache. The readers do not stop at the first mistake: they append to one
 * shared error list and go on, so a reader may leave a record half filled. Parse hands its clips
 * over only if that list did not grow, and otherwise drops the whole table.
 */
#include "platform/audio/SynthClipLibrary.hpp"

#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/DataTable.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <sstream>

namespace rr {

namespace {

using json = nlohmann::json;
using Type = SynthSetting::Type;

// In seconds. As a double, 0.01f is slightly below 0.01, so a table length of exactly 0.01 passes.
// ReadClip's error text spells out both limits and must follow a change here.
constexpr float kMinLength = 0.01f, kMaxLength = 600;

std::string Range(const SynthSetting& s) {
  auto num = [](float v) {
    // Whole limits go through an integer so they print without a fraction or an exponent: 2000000
    // stays 2000000, where the stream would write 2e+06.
    if (v == std::floor(v)) return std::to_string((long long)v);
    std::ostringstream o;
    o << v;
    return o.str();
  };
  return (s.whole ? "a whole number from " : "a number from ") + num(s.min) + " to " + num(s.max);
}

// The whole test looks at the value, not at how it is written: 3.0 passes, 3.5 does not.
bool InRange(const json& v, const SynthSetting& s) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return d >= double(s.min) && d <= double(s.max) && (!s.whole || d == std::floor(d));
}

// "x...x..." -> a mask with bit 15 for the first step.
bool Steps(const json& v, float& mask) {
  if (!v.is_string() || v.get<std::string>().size() != 16) return false;
  unsigned m = 0;
  for (char c : v.get<std::string>()) {
    if (c != 'x' && c != '.') return false;
    m = (m << 1) | (c == 'x' ? 1u : 0u);
  }
  // The shifts turn "x...x...x...x..." into 0x8888, which is 34952. A 16-bit mask stays below
  // 65536 and a float holds it exactly, so it can share the values map with the numbers.
  mask = float(m);
  return true;
}

// Needs a known kind before anything else, because that kind's settings decide what each key must
// hold; with an unknown one it reports only that and stops.
void ReadSound(const json& j, const std::string& where, SynthRecipe& out, std::vector<std::string>& errors) {
  if (!j.is_object()) {
    errors.push_back(where + ": expected the sound's recipe { \"kind\": ..., settings... }");
    return;
  }
  const auto kind = j.find("kind");
  const std::vector<SynthSetting>* settings =
      kind != j.end() && kind->is_string() ? ClipSynth::SettingsOf(kind->get<std::string>()) : nullptr;
  if (!settings) {
    errors.push_back(where + "/kind: " +
                     (kind != j.end() && kind->is_string() ? "no recipe \"" + kind->get<std::string>() + "\""
                                                           : std::string("expected the recipe's kind")));
    return;
  }
  out.kind = kind->get<std::string>();
  std::set<std::string> known = {"kind"};
  for (const SynthSetting& s : *settings) {
    known.insert(s.name);
    const std::string at = where + "/" + s.name;
    const auto v = j.find(s.name);
    if (v == j.end()) {
      if (s.optional) out.values[s.name] = s.fallback;
      else errors.push_back(at + ": missing");
      continue;
    }
    switch (s.type) {
      case Type::Number:
        if (!InRange(*v, s)) errors.push_back(at + ": expected " + Range(s));
        else out.values[s.name] = v->get<float>();
        break;
      case Type::Flag:
        if (!v->is_boolean()) errors.push_back(at + ": expected true or false");
        else out.values[s.name] = v->get<bool>() ? 1.0f : 0.0f;
        break;
      case Type::Steps: {
        float mask = 0;
        if (!Steps(*v, mask)) errors.push_back(at + ": expected 16 steps, each x (a hit) or . (a rest)");
        else out.values[s.name] = mask;
        break;
      }
      case Type::List: {
        if (!v->is_array() || v->empty()) {
          errors.push_back(at + ": expected a list of numbers");
          break;
        }
        std::vector<float> list;
        for (size_t i = 0; i < v->size(); ++i) {
          if (!InRange((*v)[i], s)) errors.push_back(at + "/" + std::to_string(i) + ": expected " + Range(s));
          else list.push_back((*v)[i].get<float>());
        }
        // A list is kept as a single row, so [1, 2, 3] becomes {{1, 2, 3}} and lists and rows
        // share one map.
        out.rows[s.name] = {list};
        break;
      }
      case Type::Rows: {
        if (!v->is_array() || v->empty()) {
          errors.push_back(at + ": expected a list of rows of " + std::to_string(s.columns) + " numbers");
          break;
        }
        auto& rows = out.rows[s.name];
        for (size_t i = 0; i < v->size(); ++i) {
          const json& row = (*v)[i];
          const std::string rowAt = at + "/" + std::to_string(i);
          if (!row.is_array() || row.size() != size_t(s.columns)) {
            errors.push_back(rowAt + ": expected " + std::to_string(s.columns) + " numbers");
            continue;
          }
          std::vector<float> values;
          for (size_t k = 0; k < row.size(); ++k) {
            if (!InRange(row[k], s)) errors.push_back(rowAt + "/" + std::to_string(k) + ": expected " + Range(s));
            else values.push_back(row[k].get<float>());
          }
          rows.push_back(std::move(values));
        }
        break;
      }
    }
  }
  // By now known holds every setting of the recipe, even those that were missing or wrong, so a
  // key is reported here only when the recipe has no such name, as with a misspelling.
  for (const auto& [key, value] : j.items())
    if (!known.count(key))
      errors.push_back(where + "/" + key + ": the recipe \"" + out.kind + "\" has no setting \"" + key + "\"");
}

void ReadClip(const json& j, const std::string& where, SynthClipInfo& clip, std::vector<std::string>& errors) {
  if (!j.is_object()) {
    errors.push_back(where + ": expected a clip { \"name\": ..., \"sound\": ... }");
    return;
  }
  static const std::set<std::string> fields = {"name", "length", "level", "loops", "playlist", "sound"};
  for (const auto& [key, value] : j.items())
    if (!fields.count(key)) errors.push_back(where + "/" + key + ": unknown field");
  const auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
    errors.push_back(where + "/name: expected the clip's name");
  else clip.name = name->get<std::string>();
  if (const auto loops = j.find("loops"); loops != j.end()) {
    if (!loops->is_boolean()) errors.push_back(where + "/loops: expected true or false");
    else clip.loops = loops->get<bool>();
  }
  if (const auto playlist = j.find("playlist"); playlist != j.end()) {
    if (!playlist->is_string()) errors.push_back(where + "/playlist: expected the playlist's name");
    else clip.playlist = playlist->get<std::string>();
  }
  if (const auto level = j.find("level"); level != j.end()) {
    if (!level->is_number() || level->get<double>() <= 0 || level->get<double>() > 1)
      errors.push_back(where + "/level: expected a loudness above 0, at most 1");
    else clip.level = level->get<float>();
  }
  const auto sound = j.find("sound");
  if (sound == j.end()) {
    errors.push_back(where + "/sound: missing");
    return;
  }
  // The mark lets the length of a tune be worked out only from a sound that read without errors;
  // otherwise bars or bpm could be missing.
  const size_t before = errors.size();
  ReadSound(*sound, where + "/sound", clip.sound, errors);
  const auto length = j.find("length");
  if (clip.sound.kind == "music") {
    // A bar counts as four beats: 8 bars at 120 bpm last 8 * 4 * 60 / 120 = 16 seconds.
    if (length != j.end())
      errors.push_back(where + "/length: a tune is as long as its bars at its tempo; give no length");
    else if (errors.size() == before)
      clip.length = float(clip.sound.Value("bars")) * 4.0f * 60.0f / clip.sound.Value("bpm");
  } else if (length == j.end() || !length->is_number() || length->get<double>() < double(kMinLength) ||
             length->get<double>() > double(kMaxLength)) {
    errors.push_back(where + "/length: expected a length in seconds from 0.01 to 600");
  } else {
    clip.length = length->get<float>();
  }
}

}  // namespace

bool SynthClipLibrary::Parse(std::string_view text, const std::string& file, std::vector<SynthClipInfo>& clips,
                             std::vector<std::string>& errors) {
  // The caller's list may already hold errors, so success is judged by its growth, not by its
  // being empty.
  const size_t before = errors.size();
  const std::optional<json> read = DataTable::ParseList(text, file, "clips", "clips", errors);
  if (!read) return false;
  std::vector<SynthClipInfo> out;
  std::set<std::string> names;
  const json& list = *read;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = file + ": /clips/" + std::to_string(i);
    SynthClipInfo clip;
    ReadClip(list[i], where, clip, errors);
    // ReadClip has already reported a clip without a valid name; it stays out of this check, or
    // two of them would also count as duplicates.
    if (!clip.name.empty() && !names.insert(clip.name).second)
      errors.push_back(where + "/name: \"" + clip.name + "\" is in the table twice");
    out.push_back(std::move(clip));
  }
  if (errors.size() != before) return false;
  // The caller's clips are touched only here, so a broken table leaves them as they were.
  clips = std::move(out);
  return true;
}

SynthClipLibrary* SynthClipLibrary::Load(World& world, const std::string& file) {
  const std::optional<std::string> text = DataTable::ReadAsset(world, file, "the table of synthesised clips");
  if (!text) return nullptr;
  std::vector<SynthClipInfo> clips;
  std::vector<std::string> errors;
  if (!Parse(*text, file, clips, errors)) {
    world.ReportDataErrors(errors);
    return nullptr;
  }
  SynthClipLibrary* library = world.GetSystem<SynthClipLibrary>();
  if (library) {
    // A second load replaces the clips inside the existing system: pointers to the library stay
    // good, but SynthClipInfo pointers taken from Find before it do not.
    library->clips_ = std::move(clips);
  } else {
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<SynthClipLibrary> made(new SynthClipLibrary(std::move(clips)));
    library = made.get();
    world.AddSystem(std::move(made));
  }
  library->AddTo(world.Assets());
  return library;
}

const SynthClipLibrary* SynthClipLibrary::Of(const World& world) { return world.GetSystem<SynthClipLibrary>(); }

// The result points into clips_, so it should not be kept across a later Load.
const SynthClipInfo* SynthClipLibrary::Find(std::string_view name) const {
  for (const auto& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

// An empty name matches the clips that belong to no playlist.
std::vector<std::string> SynthClipLibrary::Playlist(std::string_view playlist) const {
  std::vector<std::string> out;
  for (const auto& c : clips_)
    if (c.playlist == playlist) out.push_back(c.name);
  return out;
}

void SynthClipLibrary::AddTo(AssetCache& cache) const {
  for (const auto& c : clips_) {
    std::string path = PathOf(c.name);
    if (cache.Find(path)) continue;
    // Only the name and length go into the asset; level, loops and recipe stay in this library,
    // where Find gets them by the clip's name.
    auto clip = AudioClip::Make(c.name, c.length);
    clip->SetAssetPath(path);
    cache.Insert(path, clip);
  }
}

}  // namespace rr
