// How the ad SDK stand-ins behave: read from assets/config/ads.json, then merge-patched by each
// --ads-config layer (a file, or inline JSON). Per network and format: load latency, fill rate,
// a script of load results, display result, calls that throw, the serving network's name and
// the revenue of an impression; rewarded formats add when and how many reward notices come.
// Errors name the layer and the JSON pointer: "file: /json/pointer: what is wrong".
#pragma once

#include "platform/ads/ConsentService.hpp"
#include "platform/services/Reachability.hpp"
#include "platform/services/ServiceQueue.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

// One load's result.
struct LoadResult {
  enum class Kind { Fill, NoFill, Error, Hang, Null };
  Kind kind = Kind::Fill;
  int code = 0;
  std::string text;
};

struct AdFormatConfig {
  int64_t latencyMinUs = 0, latencyMaxUs = 0;
  double fillRate = 1.0;
  // Load results in order; after the last one: the fill rate ("rate", the default) or the last
  // result again ("repeat-last").
  std::vector<LoadResult> script;
  bool repeatLast = false;
  bool displayFails = false;
  // SDK call name -> the error text it throws (a null in the data removes the entry).
  std::map<std::string, std::string> throws;
  std::string network;
  double revenue = 0.0;
  double rewardAfterSeconds = 4.0;
  int rewardNotices = 1;
  // Per ad unit id: this format's values with the unit's patch on top.
  std::map<std::string, AdFormatConfig> units;
};

struct AdNetworkConfig {
  std::string network;
  int64_t initLatencyMinUs = 0, initLatencyMaxUs = 0;
  std::map<std::string, std::string> throws;      // network-level calls (InitializeSdk, Initialize)
  std::map<std::string, AdFormatConfig> formats;  // banner, mrec, interstitial, rewarded, appOpen
  const AdFormatConfig& Format(std::string_view format, std::string_view unit) const;
};

// How one consent step answers: at once with success or an error text, or never.
struct ConsentStep {
  enum class Kind { Ok, Error, Hang };
  Kind kind = Kind::Ok;
  std::string text;
};

struct ConsentConfig {
  std::optional<ConsentStep> update;  // unset: succeeds, unless the device is offline
  ConsentStep load, show;
  bool formAvailable = true;
  ConsentStatus status = ConsentStatus::NotRequired;
  std::optional<double> formCloseAfterSeconds;  // unset: the form waits for the player
  std::string privacyUrl;
};

struct AdSdkConfig {
  std::optional<uint64_t> seed;
  bool trace = false;
  std::string traceFile = "sdk-trace.jsonl";
  NetworkReachability reachability =
      NetworkReachability::ReachableViaLocalAreaNetwork;  // "none", "carrier" or "lan" (the default)
  double closeButtonAfterSeconds = 2.0;
  std::optional<bool> autoClose;  // unset: on when headless
  double autoCloseSeconds = 5.0;
  std::string clickUrl;  // opened by a tap on a full-screen ad's body; none when empty
  AdNetworkConfig max, admob;
  ConsentConfig consent;
  // The online services' part: "firebase", "solarEngine" and "connectivity".
  ServiceConfig services;

  // A layer: its label for messages ("--ads-config" for inline text, else the file name) and
  // its JSON text.
  struct Layer {
    std::string label;
    std::string text;
  };
  // Merges the layers in order onto an empty object and reads the result; false with every
  // error (each "label: /pointer: what") otherwise.
  static bool Build(const std::vector<Layer>& layers, AdSdkConfig& out, std::vector<std::string>& errors);
  // The shipped file (assets/config/ads.json under `assetsDir`) plus the given layers; an
  // argument starting with '{' is inline JSON, anything else names a file.
  static bool Load(const std::string& assetsDir, const std::vector<std::string>& args, AdSdkConfig& out,
                   std::vector<std::string>& errors);
};

}  // namespace rr
