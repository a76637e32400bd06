/*
 * Copies meshes into GL buffers and draws them in instanced batches. Init runs before drawing, and
 * UploadInstances comes before the draws that read its data. Both Draw overloads end in DrawGpu,
 * which points the mesh's vertex array at the wanted part of the shared instance buffer. Calls
 * that create, delete or draw need the GL context current, the destructor's included.
 */
#include "platform/render/GpuMeshCache.hpp"

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

namespace rr {

namespace {

// Interleaved layout of 32 bytes; position, normal and uv start at bytes 0, 12 and 24, which
// Upload passes to GL through offsetof.
struct Vertex {
  float pos[3], normal[3], uv[2];
};

// A quad in XY, facing -Z, for billboards and as the "None" slot.
Mesh QuadMesh() {
  Mesh m;
  m.positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  m.normals.assign(4, Vec3{0, 0, -1});
  m.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

}  // namespace

GpuMeshCache::~GpuMeshCache() {
  for (auto& g : meshes_) Free(g);
  for (auto& [k, e] : models_) Free(e.gpu);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

// Zero names are skipped and the struct is reset, so freeing an entry twice does nothing the
// second time.
void GpuMeshCache::Free(Gpu& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  g = {};
}

GpuMeshCache::Gpu GpuMeshCache::Upload(const Mesh& m) {
  std::vector<Vertex> verts(m.positions.size());
  // Normals and uvs are read with the position's index, so both must be at least as long as
  // positions.
  for (size_t i = 0; i < verts.size(); ++i) {
    verts[i] = {{m.positions[i].x, m.positions[i].y, m.positions[i].z},
                {m.normals[i].x, m.normals[i].y, m.normals[i].z},
                {m.uvs[i].x, m.uvs[i].y}};
  }
  Gpu g;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  // The vertex array records the element buffer binding, so this happens while g.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // Divisor 1 advances these attributes once per instance instead of per vertex. Their pointers
  // are left to DrawGpu, since they depend on the batch.
  for (GLuint a = 3; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  g.indexCount = int(m.indices.size());
  glBindVertexArray(0);
  return g;
}

void GpuMeshCache::Init() {
  glGenBuffers(1, &instanceVbo_);
  for (int s = 0; s < 6; ++s) {
    MeshShape shape = static_cast<MeshShape>(s);
    Mesh quad;
    const Mesh& m = shape == MeshShape::None ? (quad = QuadMesh()) : Mesh::Of(shape);
    meshes_[size_t(s)] = Upload(m);
  }
}

// Map keys are compared but never dereferenced, so a key may outlive its mesh until this removes
// the entry.
void GpuMeshCache::Sweep() {
  for (auto it = models_.begin(); it != models_.end();) {
    if (it->second.owner.expired()) {
      Free(it->second.gpu);
      it = models_.erase(it);
    } else {
      ++it;
    }
  }
}

void GpuMeshCache::UploadInstances(const MeshInstance* data, size_t count) {
  size_t bytes = count * sizeof(MeshInstance);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Doubling spares reallocations: 100 instances of 96 bytes need 9600 and allocate 19200, so up
  // to 200 fit later. The new storage starts without contents, and the write below fills it from
  // offset 0.
  if (bytes > instanceBytes_) {
    instanceBytes_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceBytes_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

void GpuMeshCache::Draw(MeshShape shape, size_t first, size_t count) { DrawGpu(meshes_[size_t(shape)], first, count); }

void GpuMeshCache::Draw(const std::shared_ptr<const Model>& owner, const Mesh& mesh, size_t first, size_t count) {
  auto it = models_.find(&mesh);
  // A mesh of a new model at the address of a dropped one's gets its own upload.
  if (it != models_.end() && it->second.owner.lock() != owner) {
    // Erasing the entry would not delete its GL objects, so they are freed first.
    Free(it->second.gpu);
    models_.erase(it);
    it = models_.end();
  }
  if (it == models_.end()) it = models_.emplace(&mesh, ModelGpu{Upload(mesh), owner}).first;
  DrawGpu(it->second.gpu, first, count);
}

void GpuMeshCache::DrawGpu(const Gpu& g, size_t first, size_t count) {
  if (count == 0) return;
  glBindVertexArray(g.vao);
  // glVertexAttribPointer captures the buffer bound at that moment, and binding the vertex array
  // does not restore this one.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Without base-instance draws (GL 4.2), the instance attributes start at this batch's offset.
  const size_t base = first * sizeof(MeshInstance);
  const GLsizei stride = sizeof(MeshInstance);
  // A mat4 attribute takes four slots, one per column. With first = 10 the base is 960, so columns
  // start at 960, 976, 992 and 1008, colour at 1024 and emission at 1040.
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 16));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, emission)));
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
  glBindVertexArray(0);
}

}  // namespace rr
