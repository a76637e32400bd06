/*
 * Names a sprite by its asset path ("ui/coin.json" gives "coin") and registers its two data
 * fields.
 */
#include "platform/engine/presentation/Sprite.hpp"

#include <filesystem>

namespace rr {

std::string Sprite::Name() const { return std::filesystem::path(AssetPath()).stem().string(); }

void Sprite::Reflect(RecordBuilder<Sprite>& r) {
  r.Field("texture", &Sprite::texture).Field("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

}  // namespace rr
