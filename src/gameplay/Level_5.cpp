/*
 * Declares Level_5 to reflection as an OpponentLevel, adding no fields.
 */
#include "gameplay/Level_5.hpp"

void Level_5::Reflect(rr::TypeBuilder<Level_5>& t) { t.Base<OpponentLevel>(); }
