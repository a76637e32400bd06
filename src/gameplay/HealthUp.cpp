/*
 * Gives the marker an empty reflection, so no field is exposed.
 */
#include "gameplay/HealthUp.hpp"

void HealthUp::Reflect(rr::TypeBuilder<HealthUp>&) {}
