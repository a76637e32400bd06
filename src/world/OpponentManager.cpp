/*
 * Binds the lookAt field to the name scene data uses.
 */
#include "world/OpponentManager.hpp"

void OpponentManager::Reflect(rr::TypeBuilder<OpponentManager>& t) { t.Field("lookAt", &OpponentManager::lookAt); }
