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
// each group is one instanced draw; a MeshInstances component's placements in view are one
// instanced draw per part. Things outside the view are not drawn (they may still cast shadows).
//
// Light: the first directional Light is the sun, the second the moon (their colour times their
// intensity, shining along their forward axis); with none, a default sun. An active Atmosphere
// replaces the sun, the sky, the ambient light and the fog. The sun casts shadows when its
// `shadows` is on, onto surfaces that receive them: a depth map fitted to the part of the view
// within the shadow distance where shadow casters are (two maps at high quality, a near and a
// far one), filtered over several texels. A map is drawn again only when its square or its
// casters moved: the far map's square is a little larger than the view needs and stays put
// while the view moves within it. Ambient light is a hemisphere from the ground's
// colour below to the sky's above.
//
// Image: light is added up in linear terms; a tone curve (straight up to bright values, then a
// soft shoulder instead of a hard clip) and the screen's curve make the picture. At high quality
// the scene is drawn into a picture of its own and smoothed along its edges (fast approximate
// anti-aliasing) into the target.
//
// Sky: the SkySettings' sky material gives "_SkyColor" (zenith; or "_Color"), "_HorizonColor" and
// "_GroundColor"; without a sky material the camera's background colour is the zenith. Soft
// clouds (not at low quality) and the sun's glow are drawn over it. Fog: SkySettings.fog with its
// colour and density (exponential squared); without fog a faint haze towards the horizon colour
// gives depth.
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
class MeshInstances;

struct SkyColors {
  Color zenith, horizon, ground;
};

struct SceneStats {
  int batches = 0;
  int instances = 0;
  int particles = 0;
  int culled = 0;         // left out: outside the view or beyond their draw distance
  int shadowCasters = 0;  // instances drawn into the shadow maps
  int shadowMapSize = 0;  // texels across the larger shadow map this frame (0: no shadows)
  int shadowCascades = 0;
  int shadowMapsDrawn = 0;  // maps redrawn this frame: one that would come out the same is kept
};

// What each quality level draws.
struct RenderQuality {
  int shadowCascades = 0;       // 0: no shadows
  int shadowMapMax = 0;         // texels across each map at most
  float shadowTexel = 0;        // metres a texel should cover at least near the camera
  float shadowDistance = 0;     // metres from the camera that shadows reach
  int shadowTaps = 0;           // filtered lookups per pixel
  bool antiAlias = false;       // edge smoothing of the finished picture
  bool clouds = false;
  float drawDistanceScale = 1;  // of MeshInstances' draw distances
  static RenderQuality ForLevel(int level);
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
  // 0 low: no shadows, no smoothing, no clouds, shorter draw distances; 1 medium: one shadow map
  // of up to 1024 texels, clouds; 2 (or more) high: a near and a far shadow map of up to 1024
  // texels each, softer filtering, edge smoothing. Takes effect from the next frame.
  void SetQualityLevel(int level);
  int QualityLevel() const { return qualityLevel_; }
  const RenderQuality& Quality() const { return quality_; }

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
    bool visible;
    float distance;
    Vec3 centre;  // a sphere around it, for culling
    float radius;
  };
  // The shadow maps of one frame: the light's frame and each cascade's fitted square.
  struct ShadowFit {
    Quat rot;
    Vec3 right, up, dir;  // the light's axes (dir: towards the sun)
    int cascades = 0;
    int size = 0;        // the larger map's texels across
    int sizes[2]{};      // each map's
    float split = 0;  // view distance where the far map takes over
    float x0[2]{}, y0[2]{}, side[2]{}, zNear[2]{}, zFar[2]{};
    Mat4 viewProj[2];
    bool Holds(Vec3 c, float r) const;
    bool Holds(int cascade, Vec3 c, float r) const;
  };
  // What a shadow map was last drawn from: its matrix and size, and each caster's mesh and
  // pose. The same again means the map in the texture is still right.
  struct DrawnMap {
    bool valid = false;
    uint64_t frame = 0;  // the shadow frame it was drawn in
    std::vector<uint32_t> from;
  };
  static constexpr size_t kSquareWords = 17;  // the matrix and the size lead the fingerprint
  // Frustum planes (a, b, c, d: inside where a x + b y + c z + d >= 0).
  struct Frustum {
    float p[6][4];
    void From(const Mat4& viewProj);
    bool Sees(Vec3 c, float r) const;
  };
  struct Batch {
    BatchKey key;
    size_t first = 0, count = 0;
    std::shared_ptr<const Model> model;
  };
  void DrawBatch(const Batch& b);
  Item Describe(MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& model, const Material* m,
                const Mat4& pose, bool castShadows, bool receiveShadows);
  void AddItem(MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& model, const MeshRenderer& r,
               const Material* m, const Mat4& pose, Vec3 eye);
  // Calls f(shape, mesh, model, material, pose within the placement) for each part of a set.
  template <class F>
  void ForEachPart(MeshInstances& set, F&& f);
  static void Tint(MeshInstance& in, Color tint);

  void Collect(World& world, Vec3 eye);
  void AddInstanceSets(Vec3 eye, bool shadowsOn);
  void BuildBatches(bool shadowsOn);
  bool FitShadows(Vec3 sunDir, Vec3 eye, const Quat& camRot, float fovY, float aspect, float nearZ, int height);
  void ShadowPass();
  void Fingerprint(int cascade, std::vector<uint32_t>& out) const;
  bool EnsureSceneTarget(int width, int height);
  void AntiAlias(unsigned target, int width, int height);
  void DrawBatches(bool transparent);
  void DrawSky(const Mat4& viewProj, Vec3 eye, const SkyColors& sky, Vec3 sunDir, Color sunColor);
  void DrawParticles(World& world, const Mat4& viewProj, Vec3 right, Vec3 up);

  TextureCache* textures_ = nullptr;
  GpuMeshCache meshes_;
  // The lit shader without shadows, with one map and four taps, with two maps and eight.
  ShaderProgram litVariants_[3];
  ShaderProgram* lit_ = &litVariants_[0];
  ShaderProgram depth_, sky_, particles_, smooth_;
  unsigned emptyVao_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowTexW_ = 0, shadowTexH_ = 0;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;
  int qualityLevel_ = 2;
  RenderQuality quality_ = RenderQuality::ForLevel(2);
  ShadowFit fit_;
  // The far map's square as last fitted (kept while the view stays inside it).
  struct HeldSquare {
    bool valid = false;
    Vec3 dir;
    int size = 0;
    float x0 = 0, y0 = 0, side = 0, zNear = 0, zFar = 0;
  } held_;
  DrawnMap drawn_[2];
  uint64_t shadowFrame_ = 0;  // frames with shadows drawn
  std::vector<uint32_t> fingerprint_;
  Frustum frustum_;
  std::vector<Item> items_;
  std::vector<MeshInstance> instances_;
  std::vector<Batch> batches_;  // opaque ones first, then the transparent ones
  size_t firstTransparent_ = 0;
  std::vector<MeshInstance> shadowInstances_;
  // One set's placements in view, and those casting shadows into each map.
  std::vector<size_t> shown_, casting_[2];
  std::vector<Batch> shadowBatches_[2];  // each map's casters
  bool AnyShadowCasters() const { return !shadowBatches_[0].empty() || !shadowBatches_[1].empty(); }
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
