#include "platform/render/SceneRenderer.hpp"

#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/Light.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/presentation/Model.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/presentation/SkySettings.hpp"
#include "platform/render/TextureCache.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace rr {

namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmission;
out vec4 vShadow;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  // Inverse-transpose of rotation times scale, without a matrix inverse.
  vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
  vNormal = mat3(m) * (aNormal / max(s2, vec3(1e-8)));
  vWorld = w.xyz;
  vUv = aUv;
  vColor = iColor;
  vEmission = iEmission;
  vShadow = uShadowMatrix * w;
  gl_Position = uViewProj * w;
}
)";

const char* kLitFragment = R"(#version 330 core
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
in vec4 vShadow;
uniform sampler2D uAlbedo;
uniform sampler2D uDetail;
uniform sampler2DShadow uShadowMap;
uniform int uUnlit;
uniform int uTextured;
uniform float uDetailScale;
uniform float uDetailGain;
uniform float uEdges;
uniform float uReceiveShadows;
uniform vec2 uShadowTexel;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uMoonDir;
uniform vec3 uMoonColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;

float Shadow(vec3 n) {
  vec3 p = vShadow.xyz / vShadow.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Slope-scaled bias: surfaces turned away from the sun need more. Each filtered lookup is a
  // 2 x 2 comparison already; two of them half a texel apart smooth the steps of the edge.
  float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, uSunDir), 0.0, 1.0));
  float z = p.z - bias;
  float s = 0.5 * (texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.25) * uShadowTexel, z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(-0.25, 0.5) * uShadowTexel, z)));
  // Fade out towards the map's edge, so the shadows' reach does not show as a line.
  float edge = min(min(p.x, 1.0 - p.x), min(p.y, 1.0 - p.y));
  return mix(1.0, s, smoothstep(0.0, 0.06, edge));
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 albedo = uTextured != 0 ? vColor * texture(uAlbedo, vUv) : vColor;
  vec3 an = abs(n);
  vec2 wuv = an.y >= max(an.x, an.z) ? vWorld.xz : (an.x >= an.z ? vWorld.zy : vWorld.xy);
  vec3 detail = texture(uDetail, wuv / uDetailScale).rgb * 2.0;
  // Slow waves across the world break up the tiling (arithmetic is cheaper than a lookup here).
  vec2 q = wuv / (uDetailScale * 6.0);
  detail *= 1.0 + uDetailGain * 0.09 * (sin(q.x + 1.7 * sin(q.y * 0.7)) * sin(q.y * 1.3 + 0.8 * sin(q.x * 0.6)));
  albedo.rgb *= mix(vec3(1.0), detail, uDetailGain);
  if (uEdges > 0.0) {
    vec2 e2 = min(vUv, 1.0 - vUv);
    float e = min(e2.x, e2.y);
    float w = max(fwidth(vUv.x), fwidth(vUv.y));
    albedo.rgb *= 1.0 - uEdges * (1.0 - smoothstep(w * 0.7, w * 2.0, e));
  }
  vec3 color = albedo.rgb;
  if (uUnlit == 0) {
    float sh = uReceiveShadows > 0.5 ? Shadow(n) : 1.0;
    vec3 v = normalize(uCameraPos - vWorld);
    float ndl = max(dot(n, uSunDir), 0.0);
    vec3 h = normalize(uSunDir + v);
    float gloss = vEmission.a;
    float specular = pow(max(dot(n, h), 0.0), 8.0 + 72.0 * gloss) * gloss;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * (ndl * sh) + uMoonColor * max(dot(n, uMoonDir), 0.0);
    color = albedo.rgb * light + uSunColor * (specular * sh * 0.45);
  }
  color += vEmission.rgb;
  float d = length(vWorld - uCameraPos) * uFogDensity;
  color = mix(color, uFogColor, clamp(1.0 - exp(-d * d), 0.0, 1.0));
  fragColor = vec4(color, albedo.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

const char* kDepthFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 r = normalize(a.xyz / a.w - uCameraPos);
  float t = r.y;
  vec3 sky = t >= 0.0 ? mix(uHorizon, uZenith, pow(t, 0.6)) : mix(uHorizon, uGround, clamp(-t * 5.0, 0.0, 1.0));
  float sd = max(dot(r, uSunDir), 0.0);
  sky += uSunColor * (pow(sd, 1200.0) * 2.5 + pow(sd, 14.0) * 0.16);
  if (t > 0.0) {
    vec2 cuv = r.xz / (t + 0.15) * 0.22;
    float c = texture(uClouds, cuv).r;
    c = smoothstep(0.52, 0.8, c) * smoothstep(0.0, 0.22, t);
    sky = mix(sky, mix(vec3(1.0), uHorizon, 0.25), c * 0.8);
  }
  fragColor = vec4(sky, 1.0);
}
)";

const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iPosSize;
layout(location = 4) in vec4 iStreak;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 w = iPosSize.xyz + (uRight * aPos.x + uUp * aPos.y) * iPosSize.w;
  float len = length(iStreak.xyz);
  if (len > 0.001) {
    // A streak: the quad runs along the particle's motion, as wide as its size, facing the eye.
    vec3 along = iStreak.xyz / len;
    vec3 side = cross(along, normalize(iPosSize.xyz - uEye));
    side = length(side) > 0.001 ? normalize(side) : uRight;
    w = iPosSize.xyz + side * (aPos.x * iPosSize.w) - iStreak.xyz * (aPos.y + 0.5);
  }
  vUv = aUv;
  vColor = iColor;
  vWorld = w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kParticleFragment = R"(#version 330 core
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTex, vUv);
  float d = length(vWorld - uCameraPos) * uFogDensity;
  c.rgb = mix(c.rgb, uFogColor, clamp(1.0 - exp(-d * d), 0.0, 1.0));
  fragColor = c;
}
)";

Color Mul(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

bool NameIs(const std::string& shader, const char* word) {
  std::string s = shader;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s.find(word) != std::string::npos;
}

}  // namespace

namespace {

void AllocateShadowMap(unsigned texture, int size) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
}

}  // namespace

void SceneRenderer::SetQualityLevel(int level) {
  qualityShadows_ = level > 0;
  const int size = level <= 1 ? 1024 : 2048;
  if (size == shadowSize_) return;
  shadowSize_ = size;
  if (shadowTex_) AllocateShadowMap(shadowTex_, shadowSize_);
}

SceneRenderer::~SceneRenderer() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

bool SceneRenderer::Init(TextureCache& textures, std::string& why) {
  textures_ = &textures;
  if (!lit_.Build("lit", kLitVertex, kLitFragment, why) || !depth_.Build("depth", kDepthVertex, kDepthFragment, why) ||
      !sky_.Build("sky", kSkyVertex, kSkyFragment, why) ||
      !particles_.Build("particles", kParticleVertex, kParticleFragment, why))
    return false;
  meshes_.Init();
  glGenVertexArrays(1, &emptyVao_);

  glGenTextures(1, &shadowTex_);
  AllocateShadowMap(shadowTex_, shadowSize_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) shadows = false;

  lit_.Use();
  lit_.Set("uAlbedo", 0);
  lit_.Set("uDetail", 1);
  lit_.Set("uShadowMap", 2);
  sky_.Use();
  sky_.Set("uClouds", 0);
  particles_.Use();
  particles_.Set("uTex", 0);
  return true;
}

SkyColors SceneRenderer::SkyOf(World& world) {
  (void)world;
  SkyColors s;
  Camera* cam = Camera::Main();
  Color base = cam ? cam->background : Color{0.45f, 0.62f, 0.85f, 1};
  s.zenith = base;
  s.horizon = Mix(base, {0.92f, 0.94f, 0.96f, 1}, 0.55f);
  // Below the horizon the sky fades into the haze, so the world's far edge does not show.
  s.ground = Mix(s.horizon, {0.55f, 0.56f, 0.52f, 1}, 0.3f);
  if (SkySettings* sky = SkySettings::Active(); sky && sky->skyMaterial) {
    const Material& m = *sky->skyMaterial;
    if (m.HasProperty("_SkyColor")) s.zenith = m.GetColor("_SkyColor");
    else if (m.HasProperty("_Color")) s.zenith = m.GetColor("_Color");
    s.horizon =
        m.HasProperty("_HorizonColor") ? m.GetColor("_HorizonColor") : Mix(s.zenith, {0.92f, 0.94f, 0.96f, 1}, 0.55f);
    s.ground =
        m.HasProperty("_GroundColor") ? m.GetColor("_GroundColor") : Mix(s.horizon, {0.55f, 0.56f, 0.52f, 1}, 0.3f);
  }
  return s;
}

SceneRenderer::ShaderKind SceneRenderer::KindOf(const Material* m) {
  if (!m) return ShaderKind::Standard;
  auto it = shaderKinds_.find(m);
  if (it != shaderKinds_.end() && it->second.name == m->shader) return it->second.kind;
  // Materials made and dropped for hours (a tinted copy per prop) must not pile up here.
  if (it == shaderKinds_.end() && shaderKinds_.size() >= 4096) shaderKinds_.clear();
  ShaderName& n = shaderKinds_[m];
  n.name = m->shader;
  n.kind = NameIs(n.name, "unlit")                                 ? ShaderKind::Unlit
           : NameIs(n.name, "transparent")                         ? ShaderKind::Transparent
           : NameIs(n.name, "ground") || NameIs(n.name, "terrain") ? ShaderKind::Ground
                                                                   : ShaderKind::Standard;
  return n.kind;
}

void SceneRenderer::AddItem(MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& owner,
                            const MeshRenderer& r, const Material* m, const Mat4& model, Vec3 eye) {
  const unsigned white = textures_->Get(BuiltinTexture::White);
  Item it{};
  Color c = m ? m->GetColor("_Color") : Color{0.8f, 0.8f, 0.8f, 1};
  Color e = m && m->HasProperty("_EmissionColor") ? m->GetColor("_EmissionColor") : Color{0, 0, 0, 1};
  float gloss = m ? m->GetFloat("_Glossiness", 0.3f) : 0.3f;
  if (m && m->HasProperty("_Metallic")) {
    // Without reflections to show, metal reads as a darker base with a sharper highlight.
    const float metal = std::clamp(m->GetFloat("_Metallic"), 0.0f, 1.0f);
    c = {c.r * (1 - 0.45f * metal), c.g * (1 - 0.45f * metal), c.b * (1 - 0.45f * metal), c.a};
    gloss = std::min(1.0f, gloss * (0.7f + 0.5f * metal));
  }
  const ShaderKind kind = KindOf(m);
  AssetRef<Texture> tex = m ? m->GetTexture("_MainTex") : AssetRef<Texture>();
  Look look = Look::Lit;
  if (kind == ShaderKind::Unlit) look = Look::Unlit;
  else if (kind == ShaderKind::Transparent || c.a < 0.99f) look = Look::Transparent;
  else if (kind == ShaderKind::Ground) look = Look::Ground;
  else if (!mesh && shape == MeshShape::Ramp) look = Look::Ramp;
  if (!mesh && look == Look::Lit && !tex && (shape == MeshShape::Box || shape == MeshShape::Plane)) {
    Vec3 lo, hi;
    r.WorldBounds(lo, hi);
    if (hi.x - lo.x > 40 && hi.z - lo.z > 40 && hi.y - lo.y < 0.2f * std::min(hi.x - lo.x, hi.z - lo.z))
      look = Look::Ground;
  }
  if (look == Look::Ground) gloss = m && m->HasProperty("_Glossiness") ? gloss : 0.04f;
  it.key = {shape, look, tex ? textures_->Get(tex.Shared()) : white, r.receiveShadows, mesh};
  it.model = owner;
  std::memcpy(it.instance.model, model.m, sizeof model.m);
  it.instance.color[0] = c.r, it.instance.color[1] = c.g, it.instance.color[2] = c.b, it.instance.color[3] = c.a;
  it.instance.emission[0] = e.r, it.instance.emission[1] = e.g, it.instance.emission[2] = e.b,
  it.instance.emission[3] = gloss;
  // The ground only receives: drawing it into the shadow map would cost a whole map of fill.
  it.castShadows = r.castShadows && look != Look::Transparent && look != Look::Ground;
  it.distance = Distance(Vec3{model.m[12], model.m[13], model.m[14]}, eye);
  items_.push_back(std::move(it));
}

void SceneRenderer::Collect(World& world, Vec3 eye) {
  (void)world;
  items_.clear();
  for (MeshRenderer* r : MeshRenderer::AllEnabled()) {
    if (!r->IsActiveAndEnabled()) continue;
    const Mat4 pose = r->GetTransform().LocalToWorld();
    if (const std::shared_ptr<Model>& model = r->model.Shared()) {
      for (const ModelPart& p : model->parts) {
        const Material* m = r->SlotMaterial(p.materialName);
        if (!m) m = model->MaterialOf(p);
        AddItem(MeshShape::None, p.mesh, model, *r, m, pose * model->nodes[size_t(p.node)].model, eye);
      }
      continue;
    }
    if (r->shape == MeshShape::None) continue;
    AddItem(r->shape, nullptr, nullptr, *r, r->ShownMaterial(), pose, eye);
  }
}

void SceneRenderer::BuildBatches() {
  // Opaque items by key; transparent ones far to near, each run of one key a batch.
  auto split = std::stable_partition(items_.begin(), items_.end(),
                                     [](const Item& i) { return i.key.look != Look::Transparent; });
  std::stable_sort(items_.begin(), split, [](const Item& a, const Item& b) { return a.key < b.key; });
  std::stable_sort(split, items_.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
  instances_.clear();
  batches_.clear();
  shadowInstances_.clear();
  shadowBatches_.clear();
  firstTransparent_ = 0;
  bool seenTransparent = false;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (it.key.look == Look::Transparent && !seenTransparent) {
      seenTransparent = true;
      firstTransparent_ = batches_.size();
    }
    bool same = !batches_.empty() && i > 0 && !(items_[i - 1].key < it.key) && !(it.key < items_[i - 1].key);
    if (!same) batches_.push_back({it.key, instances_.size(), 0, it.model});
    instances_.push_back(it.instance);
    ++batches_.back().count;
  }
  if (!seenTransparent) firstTransparent_ = batches_.size();
  // Shadow casters by shape only, then by model mesh.
  for (int s = 1; s < 6; ++s) {
    size_t first = shadowInstances_.size();
    for (const Item& it : items_)
      if (it.castShadows && !it.key.mesh && int(it.key.shape) == s) shadowInstances_.push_back(it.instance);
    if (shadowInstances_.size() > first)
      shadowBatches_.push_back({{MeshShape(s), Look::Lit, 0, true}, first, shadowInstances_.size() - first});
  }
  std::map<const Mesh*, std::vector<const Item*>> byMesh;
  for (const Item& it : items_)
    if (it.castShadows && it.key.mesh) byMesh[it.key.mesh].push_back(&it);
  for (const auto& [mesh, list] : byMesh) {
    size_t first = shadowInstances_.size();
    for (const Item* it : list) shadowInstances_.push_back(it->instance);
    shadowBatches_.push_back(
        {{MeshShape::None, Look::Lit, 0, true, mesh}, first, shadowInstances_.size() - first, list.front()->model});
  }
  stats_.batches = int(batches_.size());
  stats_.instances = int(instances_.size());
}

Mat4 SceneRenderer::FitShadow(Vec3 sunDir, Vec3 focus) const {
  Quat rot = Quat::LookRotation(-sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
  // Snap the focus to whole shadow texels across the light, so the shadows do not crawl.
  Vec3 right = rot * Vec3{1, 0, 0}, up = rot * Vec3{0, 1, 0};
  float texel = 2 * shadowRadius_ / float(shadowSize_);
  float fr = std::round(Dot(focus, right) / texel) * texel, fu = std::round(Dot(focus, up) / texel) * texel;
  Vec3 snapped = right * fr + up * fu + sunDir * Dot(focus, sunDir);
  Vec3 eye = snapped + sunDir * 150.0f;
  return Mat4::Orthographic(-shadowRadius_, shadowRadius_, -shadowRadius_, shadowRadius_, 1, 320) *
         Mat4::View(eye, rot);
}

void SceneRenderer::ShadowPass(const Mat4& lightViewProj) {
  meshes_.UploadInstances(shadowInstances_.data(), shadowInstances_.size());
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  depth_.Use();
  depth_.SetMatrix("uViewProj", lightViewProj.m);
  for (const Batch& b : shadowBatches_) DrawBatch(b);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::DrawBatch(const Batch& b) {
  if (b.key.mesh && b.model) meshes_.Draw(b.model, *b.key.mesh, b.first, b.count);
  else if (!b.key.mesh) meshes_.Draw(b.key.shape, b.first, b.count);
}

void SceneRenderer::DrawBatches(bool transparent) {
  size_t from = transparent ? firstTransparent_ : 0, to = transparent ? batches_.size() : firstTransparent_;
  if (from >= to) return;
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }
  for (size_t i = from; i < to; ++i) {
    const Batch& b = batches_[i];
    const Look look = b.key.look;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, b.key.texture);
    glActiveTexture(GL_TEXTURE1);
    BuiltinTexture detail = look == Look::Ground ? BuiltinTexture::Ground
                            : look == Look::Ramp ? BuiltinTexture::Stripes
                                                 : BuiltinTexture::Detail;
    glBindTexture(GL_TEXTURE_2D, textures_->Get(detail));
    lit_.Set("uUnlit", look == Look::Unlit ? 1 : 0);
    lit_.Set("uTextured", b.key.texture != textures_->Get(BuiltinTexture::White) ? 1 : 0);
    lit_.Set("uDetailScale", look == Look::Ground ? 7.0f : look == Look::Ramp ? 3.0f : 1.6f);
    lit_.Set("uDetailGain", look == Look::Unlit ? 0.0f : 1.0f);
    bool edged = !b.key.mesh && (b.key.shape == MeshShape::Box || b.key.shape == MeshShape::Ramp);
    lit_.Set("uEdges", edged && look != Look::Ground && look != Look::Unlit ? 0.38f : 0.0f);
    lit_.Set("uReceiveShadows", b.key.receiveShadows ? 1.0f : 0.0f);
    // A batch seen from inside (a transparent shell) still shows its faces.
    if (!transparent) {
      if (b.key.shape == MeshShape::Plane && !b.key.mesh) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
    }
    DrawBatch(b);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void SceneRenderer::DrawSky(const Mat4& viewProj, Vec3 eye, const SkyColors& s, Vec3 sunDir, Color sun) {
  Mat4 inv = viewProj;
  // A general inverse: the projection is not affine.
  {
    const float* m = viewProj.m;
    float o[16];
    o[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    o[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    o[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    o[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    o[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    o[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    o[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    o[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    o[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
    o[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    o[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    o[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    o[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
    o[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
    o[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
    o[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
    float det = m[0] * o[0] + m[1] * o[4] + m[2] * o[8] + m[3] * o[12];
    if (std::fabs(det) > 1e-20f)
      for (int i = 0; i < 16; ++i) inv.m[i] = o[i] / det;
  }
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  sky_.Use();
  sky_.SetMatrix("uInvViewProj", inv.m);
  sky_.Set("uCameraPos", eye.x, eye.y, eye.z);
  sky_.Set("uZenith", s.zenith.r, s.zenith.g, s.zenith.b);
  sky_.Set("uHorizon", s.horizon.r, s.horizon.g, s.horizon.b);
  sky_.Set("uGround", s.ground.r, s.ground.g, s.ground.b);
  sky_.Set("uSunDir", sunDir.x, sunDir.y, sunDir.z);
  sky_.Set("uSunColor", sun.r, sun.g, sun.b);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_->Get(BuiltinTexture::Clouds));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void SceneRenderer::DrawParticles(World& world, const Mat4& viewProj, Vec3 right, Vec3 up) {
  particleInstances_.clear();
  const int64_t dt = world.Clock().deltaUs;
  for (ParticleSystem* ps : world.FindObjectsOfType<ParticleSystem>()) {
    if (!ps->IsActiveAndEnabled()) continue;
    const auto& parts = ps->Particles();
    ParticleClock& clock = particleClocks_[ps];
    clock.seenFrame = world.Clock().frame;
    // The simulation's clock is its own; the newest birth and the time since stand in for it.
    int64_t newest = -1;
    for (const Particle& q : parts) newest = std::max(newest, q.bornUs);
    if (newest != clock.newestBorn) clock.newestBorn = newest, clock.sinceUs = 0;
    else clock.sinceUs += dt;
    const int64_t now = newest + clock.sinceUs;
    for (const Particle& q : parts) {
      float life = q.lifetimeUs > 0 ? float(double(now - q.bornUs) / double(q.lifetimeUs)) : 0.0f;
      life = std::clamp(life, 0.0f, 1.0f);
      float fadeIn = std::min(1.0f, life * 8.0f);
      MeshInstance in{};
      in.model[0] = q.position.x, in.model[1] = q.position.y, in.model[2] = q.position.z;
      in.model[3] = q.size * (0.8f + 0.6f * life);
      if (q.streak > 0) {
        in.model[3] = q.size;
        const Vec3 tail = q.velocity * q.streak;
        in.model[4] = tail.x, in.model[5] = tail.y, in.model[6] = tail.z;
      }
      in.color[0] = q.color.r, in.color[1] = q.color.g, in.color[2] = q.color.b;
      in.color[3] = q.color.a * fadeIn * (1.0f - life * life);
      particleInstances_.push_back(in);
    }
  }
  // Forget systems that were not drawn this frame (gone, or switched off).
  std::erase_if(particleClocks_, [&](const auto& kv) { return kv.second.seenFrame != world.Clock().frame; });
  stats_.particles = int(particleInstances_.size());
  if (particleInstances_.empty()) return;
  meshes_.UploadInstances(particleInstances_.data(), particleInstances_.size());
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  particles_.Use();
  particles_.SetMatrix("uViewProj", viewProj.m);
  particles_.Set("uRight", right.x, right.y, right.z);
  particles_.Set("uUp", up.x, up.y, up.z);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_->Get(BuiltinTexture::Particle));
  meshes_.Draw(MeshShape::None, 0, particleInstances_.size());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void SceneRenderer::Draw(World& world, int width, int height, const std::function<void(const Mat4&)>& worldCanvases) {
  stats_ = {};
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  SkyColors sky = SkyOf(world);
  Camera* cam = Camera::Main();
  if (!cam || width <= 0 || height <= 0) {
    glViewport(0, 0, std::max(width, 1), std::max(height, 1));
    glClearColor(sky.zenith.r, sky.zenith.g, sky.zenith.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const Transform& ct = cam->GetTransform();
  Vec3 eye = ct.Position();
  Quat rot = ct.Rotation();
  float aspect = float(width) / float(height);
  Mat4 proj = Mat4::Perspective(std::clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, std::max(cam->nearClip, 0.01f),
                                std::max(cam->farClip, cam->nearClip + 1.0f));
  Mat4 viewProj = proj * Mat4::View(eye, rot);

  // Lights: the first directional one is the sun, the second the moon.
  Vec3 sunDir = Normalize(Vec3{0.45f, 0.75f, -0.5f}), moonDir{0, 1, 0};
  Color sunColor{1.0f, 0.96f, 0.88f, 1}, moonColor{0, 0, 0, 1};
  bool sunShadows = true;
  int directional = 0;
  for (Light* l : Light::AllEnabled()) {
    if (!l->IsActiveAndEnabled() || l->kind != LightKind::Directional) continue;
    Vec3 d = -Normalize(l->Direction());
    Color c = Mul(l->color, std::max(0.0f, l->intensity));
    if (directional == 0) sunDir = d, sunColor = c, sunShadows = l->shadows;
    else if (directional == 1) moonDir = d, moonColor = c;
    ++directional;
  }
  Color ambient{0.4f, 0.4f, 0.45f, 1};
  Color fogColor = sky.horizon;
  float fogDensity = 0.0032f;
  float sunScale = 1;
  if (SkySettings* s = SkySettings::Active()) {
    ambient = s->ambient;
    if (s->fog) fogColor = s->fogColor, fogDensity = std::max(0.0f, s->fogDensity);
    // A sky material can bring its own ambient light and dim the sun (a night or a rain sky).
    if (const Material* m = s->skyMaterial.Get()) {
      if (m->HasProperty("_AmbientColor")) {
        ambient = m->GetColor("_AmbientColor");
        fogColor = Mix(fogColor, ambient, 0.7f);
      }
      sunScale = std::max(0.0f, m->GetFloat("_SunScale", 1));
    }
  }
  if (directional > 0) {
    // The sun's height sets the day: below the horizon it lights nothing, and the sky, the
    // ambient light and the fog dim with it, warmer while it is low.
    const float day = std::clamp((sunDir.y + 0.1f) / 0.35f, 0.0f, 1.0f);
    const float low = std::clamp(1 - std::fabs(sunDir.y) / 0.3f, 0.0f, 1.0f) * day;
    const float dim = 0.07f + 0.93f * day;
    const Color warm{1.0f, 0.58f, 0.32f, 1};
    sunColor = Mul(Mix(sunColor, warm, low * 0.6f), std::clamp(sunDir.y / 0.08f, 0.0f, 1.0f) * sunScale);
    moonColor = Mul(moonColor, std::clamp(moonDir.y / 0.08f, 0.0f, 1.0f));
    sky.zenith = Mul(sky.zenith, dim);
    sky.horizon = Mul(Mix(sky.horizon, warm, low * 0.5f), dim);
    sky.ground = Mul(sky.ground, dim);
    ambient = Mul(ambient, 0.12f + 0.88f * day);
    fogColor = Mul(Mix(fogColor, warm, low * 0.3f), dim);
  } else {
    sunColor = Mul(sunColor, sunScale);
  }
  Color skyAmbient = Mix(Mul(ambient, 1.1f), Mul(sky.zenith, 0.95f), 0.3f);
  Color groundAmbient = Mul(ambient, 0.6f);

  meshes_.Sweep();
  Collect(world, eye);
  BuildBatches();

  Mat4 lightViewProj;
  bool shadowOn = shadows && qualityShadows_ && sunShadows && sunDir.y > 0.05f && !shadowBatches_.empty();
  if (shadowOn) {
    lightViewProj = FitShadow(sunDir, eye + ct.Forward() * (shadowRadius_ * 0.55f));
    ShadowPass(lightViewProj);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  glViewport(0, 0, width, height);
  glClearColor(sky.horizon.r, sky.horizon.g, sky.horizon.b, 1);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glFrontFace(GL_CW);  // the view's Z flip turns outward faces clockwise on screen
  glCullFace(GL_BACK);

  // Shadow-space coordinates in 0..1 for the lookup.
  Mat4 bias = Mat4::Translation({0.5f, 0.5f, 0.5f}) * Mat4::Scaling({0.5f, 0.5f, 0.5f});
  Mat4 shadowMatrix = bias * lightViewProj;
  meshes_.UploadInstances(instances_.data(), instances_.size());
  lit_.Use();
  lit_.SetMatrix("uViewProj", viewProj.m);
  lit_.SetMatrix("uShadowMatrix", shadowMatrix.m);
  lit_.Set("uShadowTexel", 1.0f / float(shadowSize_), 1.0f / float(shadowSize_));
  lit_.Set("uSunDir", sunDir.x, sunDir.y, sunDir.z);
  lit_.Set("uSunColor", sunColor.r, sunColor.g, sunColor.b);
  lit_.Set("uMoonDir", moonDir.x, moonDir.y, moonDir.z);
  lit_.Set("uMoonColor", moonColor.r, moonColor.g, moonColor.b);
  lit_.Set("uSkyAmbient", skyAmbient.r, skyAmbient.g, skyAmbient.b);
  lit_.Set("uGroundAmbient", groundAmbient.r, groundAmbient.g, groundAmbient.b);
  lit_.Set("uCameraPos", eye.x, eye.y, eye.z);
  lit_.Set("uFogColor", fogColor.r, fogColor.g, fogColor.b);
  lit_.Set("uFogDensity", fogDensity);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  if (!shadowOn) {
    // Nothing was drawn into the map this frame: receive no shadows.
    for (Batch& b : batches_) b.key.receiveShadows = false;
  }
  DrawBatches(false);
  DrawSky(viewProj, eye, sky, sunDir, sunColor);
  lit_.Use();
  DrawBatches(true);
  glActiveTexture(GL_TEXTURE0);

  particles_.Use();
  particles_.Set("uCameraPos", eye.x, eye.y, eye.z);
  particles_.Set("uEye", eye.x, eye.y, eye.z);
  particles_.Set("uFogColor", fogColor.r, fogColor.g, fogColor.b);
  particles_.Set("uFogDensity", fogDensity);
  DrawParticles(world, viewProj, ct.Right(), ct.Up());
  if (worldCanvases) worldCanvases(viewProj);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace rr
