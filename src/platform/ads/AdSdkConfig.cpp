/*
 * Turns layered JSON text into one AdSdkConfig and refuses the whole result on a single error.
 * Load gathers the shipped file and the argument layers, Build merges them one at a time as JSON
 * merge patches, and ReadDocument reads the merged document into a fresh config after each layer.
 * Reader does the field work: its methods append to one shared error list, and those for single
 * values leave their target alone when a value is absent, null or bad, so the default or inherited
 * value stays. Callers see `out` change only on success; afterwards Format looks settings up by
 * format and ad unit.
 */
#include "platform/ads/AdSdkConfig.hpp"

#include "platform/services/Firebase.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rr {

namespace {

using nlohmann::json;

// Reads one merged document, collecting errors as "label: /pointer: what".
class Reader {
 public:
  Reader(std::string label, std::vector<std::string>& errors) : label_(std::move(label)), errors_(errors) {}

  void Error(const std::string& ptr, const std::string& what) { errors_.push_back(label_ + ": " + ptr + ": " + what); }
  bool Ok() const { return errors_.size() == start_; }

  // Reports each key outside `allowed`, so a misspelt setting becomes an error and not a default
  // that silently stays in force. A new setting must be added to the list of its object as well as
  // to the code that reads it.
  void Keys(const json& o, const std::string& ptr, std::initializer_list<std::string_view> allowed) {
    for (const auto& [k, v] : o.items()) {
      bool known = false;
      for (auto a : allowed) known = known || a == k;
      if (!known) Error(ptr + "/" + k, "unknown key");
    }
  }

  // Returns true only when `out` was written, which lets callers tell a given value from an absent
  // one. Absent and null return false quietly; a wrong type or a value outside the inclusive range
  // returns false with an error.
  bool Number(const json& o, const std::string& ptr, const char* key, double lo, double hi, double& out) {
    // The contains test must come first: operator[] on a const json object requires the key to
    // exist.
    if (!o.contains(key) || o[key].is_null()) return false;
    const json& v = o[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
      Error(ptr + "/" + key, "expected a number from " + Text(lo) + " to " + Text(hi));
      return false;
    }
    out = v.get<double>();
    return true;
  }

  // A latency in milliseconds, or [min, max].
  void Latency(const json& o, const std::string& ptr, const char* key, int64_t& lo, int64_t& hi) {
    if (!o.contains(key) || o[key].is_null()) return;
    const json& v = o[key];
    // is_number comes first because get<double>() throws on a text or an array; this also lets the
    // array form below fail here quietly. The cap of 3.6e6 ms is one hour.
    auto ms = [](const json& n) {
      return n.is_number() && std::isfinite(n.get<double>()) && n.get<double>() >= 0 && n.get<double>() <= 3.6e6;
    };
    if (ms(v)) {
      // Stored in microseconds: 1.5 sets both ends to 1500, while [200, 800] gives 200000 and
      // 800000. Equal ends mean a fixed latency.
      lo = hi = std::llround(v.get<double>() * 1000.0);
    } else if (v.is_array() && v.size() == 2 && ms(v[0]) && ms(v[1]) && v[0].get<double>() <= v[1].get<double>()) {
      lo = std::llround(v[0].get<double>() * 1000.0);
      hi = std::llround(v[1].get<double>() * 1000.0);
    } else {
      Error(ptr + "/" + key, "expected milliseconds (0 to 3600000) or [min, max]");
    }
  }

  // Edits `out` in place instead of replacing it. A unit's map starts as a copy of its format's,
  // so calls the unit does not name keep the inherited error text.
  void Throws(const json& o, const std::string& ptr, std::map<std::string, std::string>& out) {
    if (!o.contains("throws") || o["throws"].is_null()) return;
    const json& t = o["throws"];
    if (!t.is_object()) return Error(ptr + "/throws", "expected an object of call name to error text");
    for (const auto& [k, v] : t.items()) {
      if (v.is_null()) out.erase(k);
      else if (v.is_string()) out[k] = v.get<std::string>();
      else Error(ptr + "/throws/" + k, "expected an error text or null");
    }
  }

  // Applies the settings in `o` on top of whatever `f` already holds. It runs once for a format
  // and then again, through the recursion at the end, for each of its ad units.
  void Format(const json& o, const std::string& ptr, bool admob, AdFormatConfig& f, bool allowUnits) {
    if (!o.is_object()) return Error(ptr, "expected an object");
    Keys(o, ptr,
         {"latencyMs", "fillRate", "script", "display", "throws", "network", "revenue", "rewardAfterSeconds",
          "rewardNotices", "units"});
    Latency(o, ptr, "latencyMs", f.latencyMinUs, f.latencyMaxUs);
    Number(o, ptr, "fillRate", 0, 1, f.fillRate);
    if (o.contains("script") && !o["script"].is_null()) {
      const json& s = o["script"];
      if (!s.is_array()) {
        Error(ptr + "/script", "expected a list of load results");
      } else {
        // A given script replaces the inherited one whole, and the repeat flag falls back to false
        // with it. An empty list is allowed and leaves no scripted results.
        f.script.clear();
        f.repeatLast = false;
        for (size_t i = 0; i < s.size(); ++i) {
          const std::string ip = ptr + "/script/" + std::to_string(i);
          if (!s[i].is_string()) {
            Error(ip, "expected a load result text");
            // Bad entries are reported and skipped so that the remaining ones are still checked;
            // the error already makes ReadDocument refuse the document.
            continue;
          }
          std::string r = s[i].get<std::string>();
          const bool last = i + 1 == s.size();
          LoadResult lr;
          if (r == "fill") {
            lr.kind = LoadResult::Kind::Fill;
          } else if (r == "nofill") {
            lr.kind = LoadResult::Kind::NoFill;
            // A no-fill result carries a different code per network: 3 for AdMob, 204 for the
            // other.
            lr.code = admob ? 3 : 204;
            lr.text = "No fill";
          } else if (r == "hang") {
            lr.kind = LoadResult::Kind::Hang;
          } else if (r == "null" && admob) {
            lr.kind = LoadResult::Kind::Null;
          } else if (r.starts_with("error:") && r.find(':', 6) != std::string::npos) {
            // The search starts after "error:", so the first colon found ends the code and later
            // colons belong to the text: "error:2:a:b" gives code 2 and text "a:b".
            size_t c = r.find(':', 6);
            std::string code = r.substr(6, c - 6);
            char* end = nullptr;
            long n = std::strtol(code.c_str(), &end, 10);
            // The empty check is needed because strtol stops at the terminator for an empty text
            // too, which would pass as code 0. Numbers too large for a long come back as its
            // limits and so fail the range test, which also makes the cast to int below fit.
            if (code.empty() || *end != 0 || n < -1000000 || n > 1000000) {
              Error(ip, "expected error:CODE:TEXT with a whole-number code");
              continue;
            }
            lr.kind = LoadResult::Kind::Error;
            lr.code = static_cast<int>(n);
            lr.text = r.substr(c + 1);
          } else if ((r == "rate" || r == "repeat-last") && last && i > 0) {
            // These two words say what follows the list and are not results themselves, so nothing
            // is pushed. They count only as the final entry after at least one other; elsewhere
            // they are reported as unknown.
            f.repeatLast = r == "repeat-last";
            continue;
          } else {
            Error(ip, "unknown load result \"" + r + "\" (fill, nofill, error:CODE:TEXT, hang" +
                          std::string(admob ? ", null" : "") + "; then rate or repeat-last)");
            continue;
          }
          f.script.push_back(lr);
        }
      }
    }
    if (o.contains("display") && !o["display"].is_null()) {
      const json& d = o["display"];
      // Comparing a json value with a literal is false for non-text types, so a number or a list
      // ends in the error branch without a type check.
      if (d == "ok") f.displayFails = false;
      else if (d == "fail") f.displayFails = true;
      else Error(ptr + "/display", "expected \"ok\" or \"fail\"");
    }
    Throws(o, ptr, f.throws);
    if (o.contains("network") && !o["network"].is_null()) {
      if (o["network"].is_string()) f.network = o["network"].get<std::string>();
      else Error(ptr + "/network", "expected a network name");
    }
    Number(o, ptr, "revenue", 0, 1000, f.revenue);
    Number(o, ptr, "rewardAfterSeconds", 0, 3600, f.rewardAfterSeconds);
    // Read through a double because Number works on doubles; the floor comparison then refuses
    // fractions, so 2 is stored and 1.5 is an error.
    double notices = f.rewardNotices;
    if (Number(o, ptr, "rewardNotices", 0, 3, notices)) {
      if (notices != std::floor(notices)) Error(ptr + "/rewardNotices", "expected a whole number from 0 to 3");
      else f.rewardNotices = static_cast<int>(notices);
    }
    if (o.contains("units") && !o["units"].is_null()) {
      if (!allowUnits || !o["units"].is_object()) {
        Error(ptr + "/units", allowUnits ? "expected an object of ad unit id to settings" : "units do not nest");
      } else {
        // Units must be read last: each starts as a copy of `f`, so a format setting read after
        // this loop would not reach them. With a format fillRate of 0.5, a unit that sets only
        // revenue keeps 0.5.
        for (const auto& [id, patch] : o["units"].items()) {
          AdFormatConfig u = f;
          // The copy also brings along the units read so far, which would otherwise be stored
          // again inside each later unit.
          u.units.clear();
          // Passing false for allowUnits limits the recursion to one level; a "units" key inside a
          // unit is an error.
          Format(patch, ptr + "/units/" + Escape(id), admob, u, false);
          f.units[id] = std::move(u);
        }
      }
    }
  }

  // Reads one network's section into `n`. The network name has to be read before the formats,
  // which take it as their default.
  void Network(const json& root, const char* key, bool admob, AdNetworkConfig& n) {
    if (!root.contains(key) || root[key].is_null()) return;
    const json& o = root[key];
    const std::string ptr = std::string("/") + key;
    if (!o.is_object()) return Error(ptr, "expected an object");
    Keys(o, ptr, {"network", "initLatencyMs", "throws", "formats"});
    if (o.contains("network")) {
      if (o["network"].is_string()) n.network = o["network"].get<std::string>();
      else Error(ptr + "/network", "expected a network name");
    }
    Latency(o, ptr, "initLatencyMs", n.initLatencyMinUs, n.initLatencyMaxUs);
    Throws(o, ptr, n.throws);
    if (o.contains("formats") && !o["formats"].is_null()) {
      const json& fs = o["formats"];
      if (!fs.is_object()) return Error(ptr + "/formats", "expected an object");
      for (const auto& [name, f] : fs.items()) {
        if (name != "banner" && name != "mrec" && name != "interstitial" && name != "rewarded" && name != "appOpen") {
          Error(ptr + "/formats/" + name, "unknown format (banner, mrec, interstitial, rewarded, appOpen)");
          continue;
        }
        AdFormatConfig& fc = n.formats[name];
        // Filled in before Format runs, so the name is settled in the order unit, then format,
        // then network: the closest one given wins.
        if (fc.network.empty()) fc.network = n.network;
        Format(f, ptr + "/formats/" + name, admob, fc, true);
      }
    }
  }

  // "ok", "error:TEXT" or "hang".
  bool Step(const json& o, const std::string& ptr, const char* key, ConsentStep& out) {
    if (!o.contains(key) || o[key].is_null()) return false;
    const json& v = o[key];
    // A value that is not text becomes an empty text, which matches none of the forms below and so
    // gets the same error.
    const std::string text = v.is_string() ? v.get<std::string>() : std::string();
    if (text == "ok") out = {};
    else if (text == "hang") out = {ConsentStep::Kind::Hang, ""};
    else if (text.starts_with("error:") && text.size() > 6) out = {ConsentStep::Kind::Error, text.substr(6)};
    else return Error(ptr + "/" + key, "expected \"ok\", \"error:TEXT\" or \"hang\""), false;
    return true;
  }

  bool Text(const json& o, const std::string& ptr, const char* key, std::string& out) {
    if (!o.contains(key) || o[key].is_null()) return false;
    if (!o[key].is_string()) return Error(ptr + "/" + key, "expected a text"), false;
    out = o[key].get<std::string>();
    return true;
  }

  // An http or https address, or empty for none.
  void Address(const json& o, const std::string& ptr, const char* key, std::string& out) {
    // Read into a local first, so a refused address leaves `out` as it was. An empty text passes
    // and clears the address.
    std::string a;
    if (!Text(o, ptr, key, a)) return;
    if (!a.empty() && !a.starts_with("http://") && !a.starts_with("https://"))
      return Error(ptr + "/" + key, "expected an http or https address, or \"\"");
    out = a;
  }

  // Returns a pointer into `root`, or null when the section is absent, null or not an object; only
  // the last adds an error. The pointer is valid as long as `root` is left unchanged.
  const json* Section(const json& root, const char* key, std::initializer_list<std::string_view> allowed) {
    if (!root.contains(key) || root[key].is_null()) return nullptr;
    const std::string ptr = std::string("/") + key;
    if (!root[key].is_object()) return Error(ptr, "expected an object"), nullptr;
    Keys(root[key], ptr, allowed);
    return &root[key];
  }

  void Consent(const json& root, ConsentConfig& c) {
    const json* o = Section(
        root, "consent", {"update", "load", "show", "formAvailable", "status", "formCloseAfterSeconds", "privacyUrl"});
    if (!o) return;
    // `update` stays unset unless the data gives a valid step, because unset and "ok" differ: an
    // unset update fails when the device is offline, an explicit "ok" does not.
    ConsentStep update;
    if (Step(*o, "/consent", "update", update)) c.update = update;
    Step(*o, "/consent", "load", c.load);
    Step(*o, "/consent", "show", c.show);
    if (o->contains("formAvailable") && !(*o)["formAvailable"].is_null()) {
      if ((*o)["formAvailable"].is_boolean()) c.formAvailable = (*o)["formAvailable"].get<bool>();
      else Error("/consent/formAvailable", "expected true or false");
    }
    std::string status;
    if (Text(*o, "/consent", "status", status) && !ConsentService::ParseStatus(status, c.status))
      Error("/consent/status", "expected \"Unknown\", \"NotRequired\", \"Required\" or \"Obtained\"");
    // A local is needed because the target is optional: it must stay empty when no time is given,
    // so that the form waits for the player.
    double after = 0;
    if (Number(*o, "/consent", "formCloseAfterSeconds", 0, 3600, after)) c.formCloseAfterSeconds = after;
    Address(*o, "/consent", "privacyUrl", c.privacyUrl);
  }

  void Outcome(const json& o, const std::string& ptr, const char* key, StepOutcome& out) {
    if (!o.contains(key) || o[key].is_null()) return;
    const json& v = o[key];
    if (v == "ok") out = StepOutcome::Ok;
    else if (v == "fault") out = StepOutcome::Fault;
    else if (v == "cancel") out = StepOutcome::Cancel;
    else Error(ptr + "/" + key, "expected \"ok\", \"fault\" or \"cancel\"");
  }

  void Services(const json& root, ServiceConfig& c) {
    if (const json* o =
            Section(root, "firebase", {"dependencyStatus", "setDefaults", "fetch", "activate", "remoteConfigUrl"})) {
      std::string status;
      DependencyStatus parsed;
      if (Text(*o, "/firebase", "dependencyStatus", status)) {
        // Parsed only to check the name; the config keeps the text itself.
        if (ParseDependencyStatus(status, parsed)) c.firebase.dependencyStatus = status;
        else
          Error("/firebase/dependencyStatus", "expected a dependency status name (Available, UnavailableMissing...)");
      }
      Outcome(*o, "/firebase", "setDefaults", c.firebase.setDefaults);
      Outcome(*o, "/firebase", "fetch", c.firebase.fetch);
      Outcome(*o, "/firebase", "activate", c.firebase.activate);
      Address(*o, "/firebase", "remoteConfigUrl", c.firebase.remoteConfigUrl);
    }
    if (const json* o = Section(root, "solarEngine", {"initCode", "attribution"})) {
      double code = 0;
      // The range keeps the cast within int. A fraction is cut off toward zero, so 2.7 becomes 2.
      if (Number(*o, "/solarEngine", "initCode", -1e6, 1e6, code)) c.solarEngine.initCode = static_cast<int>(code);
      if (o->contains("attribution") && !(*o)["attribution"].is_null()) {
        const json& a = (*o)["attribution"];
        if (a.is_object()) {
          // Attribution is either data or an error code. An object clears the code and is kept as
          // compact JSON text; a whole number sets the code, and 0 is refused there because it
          // means no error.
          c.solarEngine.attributionError = 0;
          c.solarEngine.attributionJson = a.dump();
        } else if (a.is_number_integer() && a.get<long long>() != 0 && std::llabs(a.get<long long>()) <= 1000000) {
          c.solarEngine.attributionError = a.get<int>();
        } else {
          Error("/solarEngine/attribution", "expected an object of attribution data or a non-zero error code");
        }
      }
    }
    if (const json* o = Section(root, "connectivity", {"probeUrl", "timeoutMs"})) {
      Address(*o, "/connectivity", "probeUrl", c.connectivity.probeUrl);
      double ms = 0;
      if (Number(*o, "/connectivity", "timeoutMs", 1, 60000, ms)) c.connectivity.timeoutMs = std::llround(ms);
    }
  }

  // Escapes a key for use in a JSON pointer, where '/' separates the parts: "a/b~c" becomes
  // "a~1b~0c". Working character by character keeps the '~' of an added "~1" from being escaped
  // again.
  static std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '~') out += "~0";
      else if (c == '/') out += "~1";
      else out += c;
    }
    return out;
  }

 private:
  // A stream prints limits briefly, 3600 as "3600", where std::to_string would give "3600.000000".
  static std::string Text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }
  std::string label_;
  std::vector<std::string>& errors_;
  // The list may hold errors from before this reader, so Ok compares with this count and not with
  // zero. It must stay declared after errors_, since members are initialised in declaration order.
  size_t start_ = errors_.size();
};

}  // namespace

// Picks the unit's own settings, else the format's, else plain defaults, so callers need no null
// check. Except for the defaults, the reference points into `formats` and lives only as long as
// that entry.
const AdFormatConfig& AdNetworkConfig::Format(std::string_view format, std::string_view unit) const {
  static const AdFormatConfig kNone;
  auto f = formats.find(std::string(format));
  if (f == formats.end()) return kNone;
  auto u = f->second.units.find(std::string(unit));
  return u == f->second.units.end() ? f->second : u->second;
}

namespace {

// Reads one whole document; false with its errors labelled `label`.
bool ReadDocument(const json& merged, const std::string& label, AdSdkConfig& out, std::vector<std::string>& errors) {
  // Success is judged by growth of the list, since the caller may pass one that already holds
  // errors.
  const size_t before = errors.size();
  // Starting from defaults means a setting that a later layer removes with null returns to its
  // default, with nothing left over from the earlier read.
  AdSdkConfig c;
  Reader r(label, errors);
  r.Keys(merged, "",
         {"seed", "trace", "reachability", "fullScreen", "max", "admob", "consent", "firebase", "solarEngine",
          "connectivity"});
  if (merged.contains("seed") && !merged["seed"].is_null()) {
    // The parser gives non-negative whole numbers the unsigned type, so -1 and 1.0 are both
    // refused here.
    if (merged["seed"].is_number_unsigned()) c.seed = merged["seed"].get<uint64_t>();
    else r.Error("/seed", "expected a whole number of 0 or more, or null");
  }
  if (merged.contains("trace") && !merged["trace"].is_null()) {
    const json& t = merged["trace"];
    if (t.is_boolean()) {
      c.trace = t.get<bool>();
    } else if (t.is_string() && !t.get<std::string>().empty() && t.get<std::string>().find('/') == std::string::npos &&
               t.get<std::string>() != ".." && t.get<std::string>() != ".") {
      // A file name also turns tracing on; plain true keeps the default file name. The tests above
      // refuse '/', "." and "..", so the value names an entry directly in the folder.
      c.trace = true;
      c.traceFile = t.get<std::string>();
    } else {
      r.Error("/trace", "expected true, false or a file name in the data folder");
    }
  }
  if (merged.contains("reachability") && !merged["reachability"].is_null()) {
    const json& v = merged["reachability"];
    if (v == "none") c.reachability = NetworkReachability::NotReachable;
    else if (v == "carrier") c.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    else if (v == "lan") c.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    else r.Error("/reachability", "expected \"none\", \"carrier\" or \"lan\"");
  }
  if (merged.contains("fullScreen") && !merged["fullScreen"].is_null()) {
    const json& fs = merged["fullScreen"];
    if (!fs.is_object()) {
      r.Error("/fullScreen", "expected an object");
    } else {
      r.Keys(fs, "/fullScreen", {"closeButtonAfterSeconds", "autoClose", "autoCloseSeconds", "clickUrl"});
      r.Address(fs, "/fullScreen", "clickUrl", c.clickUrl);
      r.Number(fs, "/fullScreen", "closeButtonAfterSeconds", 0, 3600, c.closeButtonAfterSeconds);
      r.Number(fs, "/fullScreen", "autoCloseSeconds", 0, 3600, c.autoCloseSeconds);
      if (fs.contains("autoClose") && !fs["autoClose"].is_null()) {
        if (fs["autoClose"].is_boolean()) c.autoClose = fs["autoClose"].get<bool>();
        else r.Error("/fullScreen/autoClose", "expected true, false or null");
      }
    }
  }
  r.Network(merged, "max", false, c.max);
  r.Network(merged, "admob", true, c.admob);
  r.Consent(merged, c.consent);
  r.Services(merged, c.services);
  if (errors.size() > before) return false;
  out = std::move(c);
  return true;
}

}  // namespace

// Reading stops at the first bad layer, so a later layer cannot repair an earlier one: every
// prefix of the list has to be valid. With no layers, `out` receives the defaults.
bool AdSdkConfig::Build(const std::vector<Layer>& layers, AdSdkConfig& out, std::vector<std::string>& errors) {
  // Each layer is merged on top of the ones before and the result read at once, so an error
  // names the layer that brought it.
  json merged = json::object();
  AdSdkConfig c;
  for (const auto& layer : layers) {
    // With exceptions turned off, bad input comes back as a discarded value, tested next.
    json patch = json::parse(layer.text, nullptr, false);
    if (patch.is_discarded()) {
      errors.push_back(layer.label + ": not valid JSON");
      return false;
    }
    // A merge patch that is not an object would replace the whole merged document, so it is
    // refused before merging.
    if (!patch.is_object()) {
      errors.push_back(layer.label + ": /: expected a JSON object");
      return false;
    }
    merged.merge_patch(patch);
    if (!ReadDocument(merged, layer.label, c, errors)) return false;
  }
  out = std::move(c);
  return true;
}

// Layers keep their order, the shipped file first and then the arguments, so the last one to set a
// value wins.
bool AdSdkConfig::Load(const std::string& assetsDir, const std::vector<std::string>& args, AdSdkConfig& out,
                       std::vector<std::string>& errors) {
  std::vector<Layer> layers;
  auto readFile = [&](const std::string& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      errors.push_back(label + ": cannot read the file");
      return;
    }
    std::ostringstream s;
    s << in.rdbuf();
    layers.push_back({label, s.str()});
  };
  readFile(assetsDir + "/config/ads.json", "config/ads.json");
  for (const auto& a : args) {
    size_t first = a.find_first_not_of(" \t\r\n");
    // Leading blanks are skipped only for this test; the argument is passed on whole, as JSON
    // allows them.
    if (first != std::string::npos && a[first] == '{') layers.push_back({"--ads-config", a});
    else readFile(a, a);
  }
  // Checked after all files were tried, so each unreadable one is reported. `errors` must be empty
  // on entry, because an older entry would also end the load here.
  if (!errors.empty()) return false;
  return Build(layers, out, errors);
}

}  // namespace rr
