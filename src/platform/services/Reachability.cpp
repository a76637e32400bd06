/*
 * Keeps one reachability value for the whole program, shared by all worlds and read and written
 * without a lock.
 */
#include "platform/services/Reachability.hpp"

namespace rr {

namespace {
NetworkReachability g_reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
}

NetworkReachability Reachability::Get() { return g_reachability; }
void Reachability::Set(NetworkReachability r) { g_reachability = r; }
void Reachability::Reset() { g_reachability = NetworkReachability::ReachableViaLocalAreaNetwork; }

}  // namespace rr
