/*
 * Gives both ride states the text names reflection uses.
 */
#include "gameplay/RideStatus.hpp"

void ReflectEnum(rr::EnumBuilder<RideStatus>& e) {
  e.Value("pending", RideStatus::pending).Value("booked", RideStatus::booked);
}
