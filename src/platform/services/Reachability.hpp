// The device's network reachability as the platform reports it: none (offline), through
// carrier data, or through a local network. Desktop runs report a local network unless told
// otherwise (the ad stand-ins' configuration sets it).
#pragma once

namespace rr {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
 public:
  static NetworkReachability Get();
  static void Set(NetworkReachability r);
  // Back to the desktop's default (a local network).
  static void Reset();
};

}  // namespace rr
