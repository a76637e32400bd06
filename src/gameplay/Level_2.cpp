/*
 * Declares Level_2 to reflection as an OpponentLevel, adding no fields.
 */
#include "gameplay/Level_2.hpp"

void Level_2::Reflect(rr::TypeBuilder<Level_2>& t) { t.Base<OpponentLevel>(); }
