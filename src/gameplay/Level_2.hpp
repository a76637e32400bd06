// The script of stunt level 2 (see OpponentLevel).
#pragma once

#include "gameplay/OpponentLevel.hpp"

class Level_2 : public OpponentLevel {
 public:
  static void Reflect(rr::TypeBuilder<Level_2>& t);
};
