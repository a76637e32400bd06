// The script of stunt level 5 (see OpponentLevel).
#pragma once

#include "gameplay/OpponentLevel.hpp"

class Level_5 : public OpponentLevel {
 public:
  static void Reflect(rr::TypeBuilder<Level_5>& t);
};
