// The script of stunt level 3 (see OpponentLevel).
#pragma once

#include "gameplay/OpponentLevel.hpp"

class Level_3 : public OpponentLevel {
 public:
  static void Reflect(rr::TypeBuilder<Level_3>& t);
};
