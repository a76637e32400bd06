/*
 * Declares Level_3 to reflection as an OpponentLevel, adding no fields.
 */
#include "gameplay/Level_3.hpp"

void Level_3::Reflect(rr::TypeBuilder<Level_3>& t) { t.Base<OpponentLevel>(); }
