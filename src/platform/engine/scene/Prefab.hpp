// A prefab file, read and validated: the blueprint of an object tree that Spawn copies.
// Its contents are private to the scene loader.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <memory>
#include <string>

namespace rr {

struct Blueprint;

class Prefab : public Asset {
 public:
  explicit Prefab(std::shared_ptr<const Blueprint> bp);
  ~Prefab() override;
  const Blueprint& Root() const { return *bp_; }
  // The name of the prefab's root object.
  const std::string& Name() const;

 private:
  std::shared_ptr<const Blueprint> bp_;
};

}  // namespace rr
