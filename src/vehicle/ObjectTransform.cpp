/*
 * Registers the transform mode's three names and the component's three fields with the type
 * registry, so they can be reached by name; nothing here moves an object.
 */
#include "vehicle/ObjectTransform.hpp"

void ReflectEnum(rr::EnumBuilder<ObjectTransform::TransformType>& e) {
  e.Value("None", ObjectTransform::TransformType::None)
      .Value("Position", ObjectTransform::TransformType::Position)
      .Value("Rotation", ObjectTransform::TransformType::Rotation);
}

void ObjectTransform::Reflect(rr::TypeBuilder<ObjectTransform>& t) {
  t.Field("currentTransformType", &ObjectTransform::currentTransformType)
      .Field("speed", &ObjectTransform::speed)
      .Field("targetCordinates", &ObjectTransform::targetCordinates);
}
