// Draws the 3D scene of a world as the main camera sees it.
//
// Meshes: every active, enabled MeshRenderer with its shown material (its own copy when it has
// one); a renderer with a model draws each of its parts at the part's pose, with the renderer's
// slot for the part's material name or else the model's material (metallic ones darker and
// glossier). Materials give "_Color" (tint), "_MainTex" (texture, mesh UVs), "_EmissionColor" and
// "_Glossiness"; the shader name picks the look: "unlit" (no light), "transparent" (blended,
// drawn after the rest, far to near), "ground"/"terrain" (the procedural ground texture), anything
// else lit. Plain lit surfaces get a fine world-space grain, boxes and ramps thin dark outlines
// along their faces' edges, ramps warning stripes; a flat box or plane wider than 40 m both ways
// that names no texture is drawn as ground. Instances are grouped by shape, look and texture, and
// each group is one instanced draw.
//
// Light: the first directional Light is the sun, the second the moon (their colour times their
// intensity, shining along their forward axis); with none, a default sun. The sun casts shadows
// (a depth map fitted around where the camera looks) when its `shadows` is on, onto surfaces that
// receive them. Ambient light comes from the scene's SkySettings.
//
// Sky: the SkySettings' sky material gives "_SkyColor" (zenith; or "_Color"), "_HorizonColor" and
// "_GroundColor"; without a sky material the camera's background colour is the zenith. Soft
// clouds and the sun's glow are drawn over it. Fog: SkySettings.fog with its colour and density
// (exponential squared); without fog a faint haze towards the horizon colour gives depth.
//
// Particles: every ParticleSystem's particles as camera-facing soft spots, blended. World-space
// canvases: drawn through the callback, depth-tested into the scene.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/render/GpuMeshCache.hpp"
#include "platform/render/ShaderProgram.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rr {

class World;
class Camera;
class TextureCache;
class MeshRenderer;
class Material;
class Model;

struct SkyColors {
  Color zenith, horizon, ground;
};

struct SceneStats {
  int batches = 0;
  int instances = 0;
  int particles = 0;
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool Init(TextureCache& textures, std::string& why);
  // Clears and draws the scene into the bound framebuffer. `worldCanvases` draws the
  // world-space canvases with the view-projection matrix it is given.
  void Draw(World& world, int width, int height, const std::function<void(const Mat4&)>& worldCanvases);

  // The sky of the current scene as drawn (the smoke test compares screenshots with it).
  static SkyColors SkyOf(World& world);
  const SceneStats& Stats() const { return stats_; }
  bool shadows = true;
  // 0: no shadows; 1: a 1024-texel shadow map; 2 (or more): 2048. Takes effect from the next frame.
  void SetQualityLevel(int level);
  int ShadowMapSize() const { return qualityShadows_ ? shadowSize_ : 0; }

 private:
  enum class Look { Lit, Ground, Ramp, Unlit, Transparent };
  struct BatchKey {
    MeshShape shape;
    Look look;
    unsigned texture;
    bool receiveShadows;
    const Mesh* mesh = nullptr;  // a model's mesh, drawn in place of the shape
    bool operator<(const BatchKey& o) const {
      if (look != o.look) return look < o.look;
      if (shape != o.shape) return shape < o.shape;
      if (mesh != o.mesh) return std::less<const Mesh*>()(mesh, o.mesh);
      if (texture != o.texture) return texture < o.texture;
      return receiveShadows < o.receiveShadows;
    }
  };
  struct Item {
    BatchKey key;
    std::shared_ptr<const Model> model;  // the mesh's owner, when the key names one
    MeshInstance instance;
    bool castShadows;
    float distance;
  };
  struct Batch {
    BatchKey key;
    size_t first = 0, count = 0;
    std::shared_ptr<const Model> model;
  };
  void DrawBatch(const Batch& b);
  void AddItem(MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& model, const MeshRenderer& r,
               const Material* m, const Mat4& pose, Vec3 eye);

  void Collect(World& world, Vec3 eye);
  void BuildBatches();
  void ShadowPass(const Mat4& lightViewProj);
  void DrawBatches(bool transparent);
  void DrawSky(const Mat4& viewProj, Vec3 eye, const SkyColors& sky, Vec3 sunDir, Color sunColor);
  void DrawParticles(World& world, const Mat4& viewProj, Vec3 right, Vec3 up);
  Mat4 FitShadow(Vec3 sunDir, Vec3 focus) const;

  TextureCache* textures_ = nullptr;
  GpuMeshCache meshes_;
  ShaderProgram lit_, depth_, sky_, particles_;
  unsigned emptyVao_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 2048;
  bool qualityShadows_ = true;
  float shadowRadius_ = 40;
  std::vector<Item> items_;
  std::vector<MeshInstance> instances_;
  std::vector<Batch> batches_;  // opaque ones first, then the transparent ones
  size_t firstTransparent_ = 0;
  std::vector<MeshInstance> shadowInstances_;
  std::vector<Batch> shadowBatches_;
  std::vector<MeshInstance> particleInstances_;
  struct ParticleClock {
    int64_t newestBorn = -1;
    int64_t sinceUs = 0;
    uint64_t seenFrame = 0;
  };
  std::map<const void*, ParticleClock> particleClocks_;
  // What a material's shader name asks for, read from the name once per material (and again
  // only when the name changes).
  enum class ShaderKind { Standard, Unlit, Transparent, Ground };
  struct ShaderName {
    std::string name;
    ShaderKind kind = ShaderKind::Standard;
  };
  ShaderKind KindOf(const Material* m);
  std::unordered_map<const Material*, ShaderName> shaderKinds_;
  SceneStats stats_;
};

}  // namespace rr
