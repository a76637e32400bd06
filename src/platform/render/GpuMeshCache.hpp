// The primitive meshes on the GPU: one vertex array per shape (box, cylinder, sphere, plane,
// ramp, and a unit quad for billboards), uploaded once. Each array also reads per-instance
// attributes (a model matrix, a colour, an emission colour with a gloss value) from the
// shared instance buffer, at an offset chosen per draw, so a whole batch of one shape and
// material is one instanced draw call.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/presentation/Mesh.hpp"

#include <array>

namespace rr {

struct MeshInstance {
  float model[16];
  float color[4];
  float emission[4];  // rgb, a = gloss
};

class GpuMeshCache {
 public:
  GpuMeshCache() = default;
  ~GpuMeshCache();
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;

  void Init();
  // Uploads this frame's instances (the buffer grows, never shrinks).
  void UploadInstances(const MeshInstance* data, size_t count);
  // Draws `count` instances starting at `first` of the uploaded ones.
  void Draw(MeshShape shape, size_t first, size_t count);
  unsigned InstanceBuffer() const { return instanceVbo_; }

 private:
  struct Gpu {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  std::array<Gpu, 6> meshes_{};
  unsigned instanceVbo_ = 0;
  size_t instanceBytes_ = 0;
};

}  // namespace rr
