// The script of stunt level 6, the opponents' arena (see OpponentLevel).
#pragma once

#include "gameplay/OpponentLevel.hpp"

class Level_6 : public OpponentLevel {
 public:
  static void Reflect(rr::TypeBuilder<Level_6>& t);
};
