// Stand-in for the attribution service: pre-initialise and initialise with the game's app key,
// then the two callbacks (initialisation finished with a code, attribution with an error code
// and the attribution data as JSON text), from "solarEngine" in the ads configuration
// (`initCode`, `attribution`: an object of data, or a whole-number error code), delivered on the
// main thread in later frames. Ad-impression records go to the analytics sink (source
// "solarengine").
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace rr {

struct SolarEngineSettings {
  bool debugModel = false, isGDPRArea = false, isCoppaEnabled = false, isKidsAppEnabled = false,
       disable2GRecord = false;
  bool logEnabled = false;
  bool remoteConfigEnabled = false;
  std::function<void(int)> onInitDone;
  std::function<void(int, std::string)> onAttribution;
};

struct SolarAdImpression {
  std::string adNetwork, mediationPlatform, adId;
  int adType = 0;  // rewarded 1, interstitial 3, banner 5, MREC 10, app-open 0
  double ecpm = 0;
  std::string currency;
  bool rendered = false;
};

class SolarEngine {
 public:
  static void PreInit(const std::string& appKey);
  // The callbacks are dropped when `alive` has expired by then.
  static void Initialize(const std::string& appKey, SolarEngineSettings settings, std::weak_ptr<const void> alive);
  static void TrackAdImpression(const SolarAdImpression& impression);
};

}  // namespace rr
