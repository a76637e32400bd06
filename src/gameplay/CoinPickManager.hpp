// A coin pickup: PickCoin pays its amount to the HUD through the level manager (when there is
// one), shrinks the coin away in 0.7 s and plays "coin up". Its zone's onEnterEvent calls
// PickCoin with the amount set in the scene; the coin's object stays (its zone removes it, or
// keeps it when reusable), so a second PickCoin pays again.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class CoinPickManager : public rr::Component {
 public:
  void PickCoin(int _int);

  static void Reflect(rr::TypeBuilder<CoinPickManager>& t);
};
