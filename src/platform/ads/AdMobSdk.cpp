/*
 * Initialize posts its completion to the SdkQueue with a delay from the configured range; the flag
 * and the handler follow when that entry runs. One name table serves printing, parsing and
 * registering the ad positions.
 */
#include "platform/ads/AdMobSdk.hpp"

#include "platform/ads/SdkQueue.hpp"

namespace rr {

namespace {
struct AdMobState {
  bool initialized = false;
};
// The state belongs to the current queue and is made on first use, so a queue without one starts
// uninitialised.
AdMobState& State() {
  SdkQueue& q = SdkQueue::Current();
  if (!q.admobState) q.admobState = std::make_shared<AdMobState>();
  return *static_cast<AdMobState*>(q.admobState.get());
}
// Indexed by the enum's value, so the order must match AdPosition: Center is 6 and finds "Center".
constexpr const char* kPositions[] = {"Top",         "Bottom", "TopLeft",    "TopRight",   "BottomLeft",
                                      "BottomRight", "Center", "CenterLeft", "CenterRight"};
}  // namespace

std::string AdError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

std::string ResponseInfo::ToString() const {
  return "{ \"Adapter\": \"" + adapter + "\", \"ResponseId\": \"" + responseId + "\" }";
}

void AdMobSdk::Initialize(std::function<void(InitializationStatus)> onDone) {
  SdkQueue& q = SdkQueue::Current();
  // If this throws, nothing is posted and onDone never runs.
  q.MaybeThrowNetwork("admob", "Initialize");
  const AdNetworkConfig& n = q.Config().admob;
  q.Post("admob", "Initialized", "", {}, q.LatencyUs(n.initLatencyMinUs, n.initLatencyMaxUs),
         [onDone = std::move(onDone)] {
           // Set before the handler, which therefore already sees IsInitialized return true.
           State().initialized = true;
           if (onDone) onDone(InitializationStatus{});
         });
}

bool AdMobSdk::IsInitialized() { return State().initialized; }

const char* AdMobSdk::PositionName(AdPosition p) { return kPositions[static_cast<int>(p)]; }

void ReflectEnum(EnumBuilder<AdPosition>& e) {
  for (int i = 0; i < 9; ++i) e.Value(kPositions[i], static_cast<AdPosition>(i));
}

// The match is exact, including case; on false, `out` is left untouched.
bool AdMobSdk::ParsePosition(std::string_view name, AdPosition& out) {
  for (int i = 0; i < 9; ++i)
    if (name == kPositions[i]) {
      out = static_cast<AdPosition>(i);
      return true;
    }
  return false;
}

}  // namespace rr
