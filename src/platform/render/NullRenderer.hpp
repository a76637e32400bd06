// The renderer of headless runs: it draws nothing and opens nothing (no window, no GL), and
// only counts the frames it was asked to draw. Screenshots are refused with the reason.
#pragma once

#include "platform/engine/core/World.hpp"

#include <string>

namespace rr {

class NullRenderer : public WorldSystem {
 public:
  // The world's null renderer, added when missing.
  static NullRenderer& Of(World& world);

  void Render() override { ++frames_; }
  bool Screenshot(const std::string& path, std::string& why) const { return Refuse(path, why); }
  // Why a headless run cannot write the screenshot `path` (always false).
  static bool Refuse(const std::string& path, std::string& why);
  uint64_t Frames() const { return frames_; }

 private:
  NullRenderer() = default;
  uint64_t frames_ = 0;
};

}  // namespace rr
