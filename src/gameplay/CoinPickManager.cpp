/*
 * Credits the coins at once, while the shrink plays on as a tween after PickCoin has returned;
 * with no level manager or audio manager around, the coin still shrinks.
 */
#include "gameplay/CoinPickManager.hpp"

#include "audio/AudioManager.hpp"
#include "gameplay/LevelManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/motion/Tweens.hpp"

namespace {
constexpr float kShrinkSeconds = 0.7f;
}

void CoinPickManager::PickCoin(int _int) {
  if (LevelManager* lm = LevelManager::instance.Get()) lm->AddCoin(_int);
  rr::Tweens::ScaleTo(Owner(), rr::Vec3{0, 0, 0}, kShrinkSeconds);
  if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySFX("coin up");
}

void CoinPickManager::Reflect(rr::TypeBuilder<CoinPickManager>& t) { t.Op("PickCoin", &CoinPickManager::PickCoin); }
