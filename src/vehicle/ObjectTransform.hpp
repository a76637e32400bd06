// Data only: a transform mode, a speed and target coordinates for other components to read.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

class ObjectTransform : public rr::Component {
 public:
  enum class TransformType : int32_t { None = 0, Position = 1, Rotation = 2 };

  TransformType currentTransformType = TransformType::None;
  float speed = 0;
  rr::Vec3 targetCordinates;

  static void Reflect(rr::TypeBuilder<ObjectTransform>& t);
};

void ReflectEnum(rr::EnumBuilder<ObjectTransform::TransformType>& e);
