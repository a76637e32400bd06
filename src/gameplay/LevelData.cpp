/*
 * Leaves the reflection empty, as the record has no fields.
 */
#include "gameplay/LevelData.hpp"

void LevelData::Reflect(rr::RecordBuilder<LevelData>&) {}
