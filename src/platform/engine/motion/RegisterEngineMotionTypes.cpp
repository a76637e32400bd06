/*
 * Registers the motion components and the timeline data asset under fixed names, the same names by
 * which a signal track's type is looked up; the tween system is set up separately for each world.
 */
#include "platform/engine/motion/RegisterEngineMotionTypes.hpp"

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/motion/Animator.hpp"
#include "platform/engine/motion/TimelineAsset.hpp"
#include "platform/engine/motion/TimelinePlayer.hpp"
#include "platform/engine/motion/TweenAnimation.hpp"
#include "platform/engine/motion/TweenSystem.hpp"

namespace rr {

void RegisterEngineMotionTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<Animator>("Animator");
  r.Add<TweenAnimation>("TweenAnimation");
  r.Add<TimelinePlayer>("TimelinePlayer");
  r.AddDataAsset<TimelineAsset>("TimelineAsset");
}

void InstallMotionSystems(World& world) { TweenSystem::Of(world); }

}  // namespace rr
