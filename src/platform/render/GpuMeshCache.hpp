// The primitive meshes on the GPU: one vertex array per shape (box, cylinder, sphere, plane,
// ramp, and a unit quad for billboards), uploaded once. Each array also reads per-instance
// attributes (a model matrix, a colour, an emission colour with a gloss value) from the
// shared instance buffer, at an offset chosen per draw, so a whole batch of one shape and
// material is one instanced draw call. A model's meshes are uploaded the first time they are
// drawn and dropped once their model is gone.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/presentation/Mesh.hpp"

#include <array>
#include <memory>
#include <unordered_map>

namespace rr {

class Model;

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
  // The same for a mesh of `owner`.
  void Draw(const std::shared_ptr<const Model>& owner, const Mesh& mesh, size_t first, size_t count);
  // Frees the meshes of models that are gone.
  void Sweep();
  unsigned InstanceBuffer() const { return instanceVbo_; }

 private:
  struct Gpu {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  struct ModelGpu {
    Gpu gpu;
    std::weak_ptr<const Model> owner;
  };
  static Gpu Upload(const Mesh& m);
  static void Free(Gpu& g);
  void DrawGpu(const Gpu& g, size_t first, size_t count);
  std::array<Gpu, 6> meshes_{};
  std::unordered_map<const Mesh*, ModelGpu> models_;
  unsigned instanceVbo_ = 0;
  size_t instanceBytes_ = 0;
};

}  // namespace rr
