/*
 * Exposes the asset's list of level records as a field.
 */
#include "gameplay/LevelData_Scriptable.hpp"

void LevelData_Scriptable::Reflect(rr::RecordBuilder<LevelData_Scriptable>& r) {
  r.Field("levels", &LevelData_Scriptable::levels);
}
