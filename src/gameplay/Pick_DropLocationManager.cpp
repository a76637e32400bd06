/*
 * Reflects no fields, so scene data has nothing to set here.
 */
#include "gameplay/Pick_DropLocationManager.hpp"

void Pick_DropLocationManager::Reflect(rr::TypeBuilder<Pick_DropLocationManager>&) {}
