// The script of stunt level 4 (see OpponentLevel).
#pragma once

#include "gameplay/OpponentLevel.hpp"

class Level_4 : public OpponentLevel {
 public:
  static void Reflect(rr::TypeBuilder<Level_4>& t);
};
