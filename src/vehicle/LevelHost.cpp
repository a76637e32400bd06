/*
 * Gives the registry an empty field list for the abstract level interface.
 */
#include "vehicle/LevelHost.hpp"

void LevelHost::Reflect(rr::TypeBuilder<LevelHost>&) {}
