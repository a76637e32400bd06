/*
 * Declares Level_6 to reflection as an OpponentLevel, adding no fields.
 */
#include "gameplay/Level_6.hpp"

void Level_6::Reflect(rr::TypeBuilder<Level_6>& t) { t.Base<OpponentLevel>(); }
