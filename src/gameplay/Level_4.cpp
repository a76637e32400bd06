/*
 * Declares Level_4 to reflection as an OpponentLevel, adding no fields.
 */
#include "gameplay/Level_4.hpp"

void Level_4::Reflect(rr::TypeBuilder<Level_4>& t) { t.Base<OpponentLevel>(); }
