/*
 * Draws one frame of the world with OpenGL. Draw settles the camera, sky, lights and fog; Collect
 * turns mesh renderers into items; BuildBatches groups them into runs over a shared instance
 * array; and AddInstanceSets adds the opaque instance sets to it. FitShadows runs between Collect
 * and BuildBatches, because it needs the items and the shadow batches need its squares. The passes
 * then go shadow maps, opaque batches, sky, transparent batches, particles, world canvases and
 * optional edge smoothing. Init has to succeed before the first Draw; SetQualityLevel may come
 * before or after it.
 */
#include "platform/render/SceneRenderer.hpp"

#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Atmosphere.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/Light.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/MeshInstances.hpp"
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

// The instance matrix arrives as four columns at locations 3 to 6. For a matrix of rotation times
// scale, dividing the normal by the squared column lengths and multiplying by the matrix leaves
// the normal divided by the scale. With scale (2, 1, 1), the normal (1, 1, 0) becomes (0.25, 1, 0)
// and then (0.5, 1, 0) before rotation. The 1e-8 floor keeps an axis scaled to zero from dividing
// by zero.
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
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmission;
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
  gl_Position = uViewProj * w;
}
)";

// SHADOW_MAPS and SHADOW_TAPS are not defined here: Init inserts them for each variant. Detail is
// projected along the normal's strongest axis in world units, so it does not stretch with an
// object's scale, and it is doubled so that a texel of 0.5 changes nothing. The highlight's gloss
// travels in vEmission.a. Fog grows with the square of distance: density 0.0032 at 100 m gives d =
// 0.32 and about 10% fog. ToScreen turns 1.0 at exposure 1 into 0.75 + 0.25 / 2 = 0.875 before the
// square root.
const char* kLitFragment = R"(#version 330 core
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
uniform sampler2D uAlbedo;
uniform sampler2D uDetail;
uniform sampler2DShadow uShadowMap;
uniform int uUnlit;
uniform float uDetailScale;
uniform float uDetailGain;
uniform float uEdges;
uniform float uReceiveShadows;
uniform mat4 uShadowMatrix0;
uniform mat4 uShadowMatrix1;
uniform vec2 uShadowOffset;   // metres along the normal, per map: about a texel
uniform vec2 uShadowTexel;    // one texel of the shadow texture
uniform float uShadowSplit;   // view distance where the far map takes over
uniform float uShadowReach;   // view distance where shadows have faded out
uniform vec4 uCascadeRect0;   // where each map lies in the texture: x0, y0, width, height
uniform vec4 uCascadeRect1;
uniform vec2 uShadowDepthTexel;  // a texel's width in each map's depth units
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uMoonDir;
uniform vec3 uMoonColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uExposure;
out vec4 fragColor;

#if SHADOW_MAPS > 0
// Each filtered lookup compares 2 x 2 texels already; the taps spread them over a few texels.
const vec2 kTaps[8] = vec2[8](vec2(-0.60, -0.45), vec2(0.55, -0.62), vec2(-0.48, 0.60), vec2(0.62, 0.50),
                              vec2(-1.55, 0.15), vec2(1.50, -0.20), vec2(0.10, 1.55), vec2(-0.20, -1.50));

// A software renderer runs both sides of a branch, so the variants are compiled apart (the
// number of maps and of taps) and the near or far map is chosen before one set of lookups.
// The lookup point is found here rather than passed from the vertices: on a software renderer
// each value passed costs on every triangle, on the one thread that feeds the others. It moves
// off the surface along its normal, so a surface never shadows itself (acne, or stripes on faces
// that the light grazes).
float Shadow(float dist, float ndl, vec3 n) {
#if SHADOW_MAPS > 1
  bool far = dist >= uShadowSplit;
  vec3 p = ((far ? uShadowMatrix1 : uShadowMatrix0) * vec4(vWorld + n * (far ? uShadowOffset.y : uShadowOffset.x), 1.0)).xyz;
  vec4 rect = far ? uCascadeRect1 : uCascadeRect0;
  float depthTexel = far ? uShadowDepthTexel.y : uShadowDepthTexel.x;
#else
  vec3 p = (uShadowMatrix0 * vec4(vWorld + n * uShadowOffset.x, 1.0)).xyz;
  vec4 rect = uCascadeRect0;
  float depthTexel = uShadowDepthTexel.x;
#endif
  vec2 uv = rect.xy + clamp(p.xy, 0.0, 1.0) * rect.zw;
  // The taps reach past the point: on a face turned from the light the map's depth changes
  // across them, by the slope; the bias follows it.
  float slope = min(sqrt(max(1.0 - ndl * ndl, 0.0)) / max(ndl, 0.05), 6.0);
  float z = p.z - depthTexel * (0.5 + 1.6 * slope);
  float s = 0.0;
  for (int i = 0; i < SHADOW_TAPS; ++i) s += texture(uShadowMap, vec3(uv + kTaps[i] * uShadowTexel, z));
  s *= 1.0 / float(SHADOW_TAPS);
  // Faded out towards the map's edge and the shadows' reach, so neither shows as a line; past
  // the map's far side (z beyond 1) nothing is shadowed.
  float edge = min(min(p.x, 1.0 - p.x), min(p.y, 1.0 - p.y));
  float keep = smoothstep(0.0, 0.04, edge) * (1.0 - smoothstep(uShadowReach * 0.8, uShadowReach, dist)) * step(p.z, 1.0);
  return mix(1.0, s, keep);
}
#endif

// The screen's curve, taken as a square (close to sRGB and far cheaper on a software renderer).
vec3 ToLinear(vec3 c) { return c * c; }

// Straight up to 0.75, then a shoulder that rolls towards 1 instead of clipping; then the
// screen's curve.
vec3 ToScreen(vec3 c) {
  vec3 over = max(c * uExposure - 0.75, 0.0);
  c = min(c * uExposure, vec3(0.75)) + over / (1.0 + over * 4.0);
  return sqrt(c);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 t = texture(uAlbedo, vUv);  // white when the material has no texture
  vec4 albedo = vColor * vec4(ToLinear(t.rgb), t.a);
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
  float dist = length(vWorld - uCameraPos);
  if (uUnlit == 0) {
    float ndl = max(dot(n, uSunDir), 0.0);
#if SHADOW_MAPS > 0
    float sh = mix(1.0, Shadow(dist, ndl, normalize(vNormal)), uReceiveShadows);
#else
    float sh = 1.0;
#endif
    vec3 v = (uCameraPos - vWorld) / max(dist, 1e-4);
    vec3 h = normalize(uSunDir + v);
    float gloss = vEmission.a;
    float specular = pow(max(dot(n, h), 0.0), 8.0 + 72.0 * gloss) * gloss * ndl;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * (ndl * sh) + uMoonColor * max(dot(n, uMoonDir), 0.0);
    color = albedo.rgb * light + uSunColor * (specular * sh * 0.35);
  }
  color += vEmission.rgb;
  float d = dist * uFogDensity;
  color = mix(color, uFogColor, clamp(1.0 - exp(-d * d), 0.0, 1.0));
  fragColor = vec4(ToScreen(color), albedo.a);
}
)";

// Reads only the position and the instance matrix, at the same locations as kLitVertex, so the
// meshes and instance layout used for the lit pass serve the shadow pass unchanged.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// The colour written here goes nowhere: the shadow framebuffer has a depth attachment only and its
// draw buffer is GL_NONE.
const char* kDepthFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Makes one triangle that covers the screen from the vertex number alone: numbers 0, 1 and 2 give
// (-1, -1), (3, -1) and (-1, 3). Depth is exactly 1, the far plane, so a sky drawn after the
// opaque things shows only where the depth buffer still holds its cleared value. The edge
// smoothing pass uses this shader too.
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
uniform vec3 uCloudColor;
uniform float uCloudCover;  // 0 clear to 1 overcast; below 0: no clouds drawn
uniform float uExposure;
uniform sampler2D uClouds;
out vec4 fragColor;
vec3 ToScreen(vec3 c) {
  vec3 over = max(c * uExposure - 0.75, 0.0);
  c = min(c * uExposure, vec3(0.75)) + over / (1.0 + over * 4.0);
  return sqrt(c);
}
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 r = normalize(a.xyz / a.w - uCameraPos);
  float t = r.y;
  // The gradient runs between the colours as authored (sRGB), the light on top in linear terms.
  vec3 sky = t >= 0.0 ? mix(uHorizon, uZenith, pow(t, 0.6)) : mix(uHorizon, uGround, clamp(-t * 5.0, 0.0, 1.0));
  sky = sky * sky;
  float sd = max(dot(r, uSunDir), 0.0);
  sky += uSunColor * (pow(sd, 1200.0) * 2.5 + pow(sd, 14.0) * 0.12);
  if (t > 0.0 && uCloudCover >= 0.0) {
    // Two layers drifting apart give the clouds some depth; more cover lowers the threshold.
    vec2 cuv = r.xz / (t + 0.15) * 0.22;
    float c = texture(uClouds, cuv).r * 0.7 + texture(uClouds, cuv * 2.3 + vec2(0.31, 0.17)).r * 0.3;
    float lo = mix(0.66, 0.3, uCloudCover);
    c = smoothstep(lo, lo + 0.24, c) * smoothstep(0.0, 0.22, t);
    // Lit from the sun's side, greyer underneath.
    vec3 cloud = uCloudColor * mix(0.72, 1.0, c) + uSunColor * (pow(sd, 6.0) * 0.25);
    sky = mix(sky, mix(cloud, uHorizon, 0.2), c * 0.85);
  }
  fragColor = vec4(ToScreen(sky), 1.0);
}
)";

// Compares the pixel with its four diagonal neighbours and leaves it alone when the brightness
// range is under 0.04 or 16% of the brightest, so at a peak of 0.5 a range of 0.08 is needed.
// Otherwise it samples along the edge, across the brightness gradient, at most 8 texels long
// before the taps are placed. The wider average b is dropped for a when its brightness leaves the
// local range, which means its outer taps reached something else.
const char* kSmoothFragment = R"(#version 330 core
precision highp float;
in vec2 vNdc;
uniform sampler2D uImage;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Edge smoothing of the finished picture: where the brightness steps, blend along the edge.
void main() {
  vec2 uv = vNdc * 0.5 + 0.5;
  vec3 m = texture(uImage, uv).rgb;
  float lm = Luma(m);
  float nw = Luma(textureOffset(uImage, uv, ivec2(-1, 1)).rgb);
  float ne = Luma(textureOffset(uImage, uv, ivec2(1, 1)).rgb);
  float sw = Luma(textureOffset(uImage, uv, ivec2(-1, -1)).rgb);
  float se = Luma(textureOffset(uImage, uv, ivec2(1, -1)).rgb);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.04, hi * 0.16)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
  vec3 a = 0.5 * (texture(uImage, uv - dir * (1.0 / 6.0)).rgb + texture(uImage, uv + dir * (1.0 / 6.0)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uImage, uv - dir * 0.5).rgb + texture(uImage, uv + dir * 0.5).rgb);
  float lb = Luma(b);
  fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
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

// Blends and fogs in screen colours with no conversion to linear light, so uFogColor has to be
// given as authored. The lit shader takes the linear one instead. Fog changes the colour only, and
// the alpha still fades the particle.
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

// Scales the colour but not its alpha. Results above 1 are kept, which lets a light's intensity
// exceed 1.
Color Mul(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
// Screen colours to linear light: the square the shaders use too (close to sRGB, and cheap).
float LinearOf(float c) { return c * c; }
Color Linear(Color c) { return {LinearOf(c.r), LinearOf(c.g), LinearOf(c.b), c.a}; }
// Blends from a to b without clamping t, and gives alpha 1 whatever the inputs held, so it suits
// sky, fog and light colours but not anything blended by alpha.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Tells whether the shader's name contains the word, whatever its case. Only the name is lowered,
// so the word has to be given in lower case. The unsigned char parameter keeps negative characters
// away from std::tolower, where they would be undefined.
bool NameIs(const std::string& shader, const char* word) {
  std::string s = shader;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s.find(word) != std::string::npos;
}

}  // namespace

namespace {

// Gives the texture storage with undefined contents, so a map has to be drawn before it is
// sampled; SetQualityLevel therefore marks both maps as not drawn. The texture stays bound on
// return, and Init counts on that for the parameters it sets next. Filter and compare settings
// belong to the texture and survive a new allocation.
void AllocateShadowMap(unsigned texture, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
}

}  // namespace

// Level 0 and below, level 1, and anything higher are the three cases. Fields a case does not set
// keep the defaults of RenderQuality.
RenderQuality RenderQuality::ForLevel(int level) {
  RenderQuality q;
  if (level <= 0) {
    // Scales the draw distance of instance sets: a set authored for 100 m stops at 60 m at this
    // level.
    q.drawDistanceScale = 0.6f;
    return q;
  }
  q.clouds = true;
  // Edge smoothing is a whole extra pass over the picture: on a software renderer that is a
  // high-quality luxury.
  q.antiAlias = level >= 2;
  if (level == 1) {
    // The taps really taken are compiled into the shader by Init: 4 in the variant for one map and
    // 8 in the one for two. A change to the numbers here has to be made there too.
    q.shadowCascades = 1, q.shadowMapMax = 1024, q.shadowTexel = 0.05f, q.shadowDistance = 55, q.shadowTaps = 4;
    q.drawDistanceScale = 0.8f;
  } else {
    // shadowTexel is the finest texel for the near map in metres; FitShadows allows the far map
    // three times that, 0.09 m here.
    q.shadowCascades = 2, q.shadowMapMax = 1024, q.shadowTexel = 0.03f, q.shadowDistance = 130, q.shadowTaps = 8;
  }
  return q;
}

// Limits the level to 0..2 and applies it. Before Init there is no texture yet, so only the
// settings change and Init sizes the texture from them. After Init it may allocate the texture
// again, which needs the GL context to be current.
void SceneRenderer::SetQualityLevel(int level) {
  qualityLevel_ = std::max(0, std::min(level, 2));
  quality_ = RenderQuality::ForLevel(qualityLevel_);
  // The maps lie side by side in one texture, each with a slot shadowMapMax wide: two maps of 1024
  // need 2048 x 1024. The floors of 1 keep the size legal when a level asks for no maps.
  const int w = quality_.shadowMapMax * std::max(1, quality_.shadowCascades), h = std::max(quality_.shadowMapMax, 1);
  // A level without maps leaves the texture as it is, so returning to the earlier level finds the
  // right size and allocates nothing.
  if (shadowTex_ && quality_.shadowCascades > 0 && (w != shadowTexW_ || h != shadowTexH_)) {
    AllocateShadowMap(shadowTex_, w, h);
    shadowTexW_ = w, shadowTexH_ = h;
  }
  // The maps' places in the texture and their sizes follow the level: draw them afresh.
  drawn_[0].valid = drawn_[1].valid = false;
  // The held square was chosen with the old level's texel size and reach, so FitShadows has to
  // pick a new one.
  held_.valid = false;
}

// Deletes the GL objects this class made itself, so the context has to be current. The zero checks
// cover a renderer whose Init never ran or stopped early. The texture cache is only borrowed and
// is left alone.
SceneRenderer::~SceneRenderer() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
}

// Builds the shaders and the shadow target. The first shader that fails to build ends it with
// false. The texture cache is kept by pointer and has to outlive the renderer. A shadow
// framebuffer the driver rejects is not a failure; it only turns shadows off.
bool SceneRenderer::Init(TextureCache& textures, std::string& why) {
  textures_ = &textures;
  // The index is the number of shadow maps the variant reads, and Draw picks by that number.
  for (int v = 0; v < 3; ++v) {
    const std::string defines = v == 0 ? "#define SHADOW_MAPS 0\n"
                                : v == 1 ? "#define SHADOW_MAPS 1\n#define SHADOW_TAPS 4\n"
                                         : "#define SHADOW_MAPS 2\n#define SHADOW_TAPS 8\n";
    std::string fragment = kLitFragment;
    // GLSL wants #version before anything else, so the defines go just after the first line break
    // instead of in front of the source.
    fragment.insert(fragment.find('\n') + 1, defines);
    if (!litVariants_[v].Build("lit", kLitVertex, fragment, why)) return false;
    litVariants_[v].Use();
    // Sampler units are part of a program's state, so setting them once is enough. Draw and
    // DrawBatches have to bind albedo to unit 0, detail to unit 1 and the shadow map to unit 2.
    litVariants_[v].Set("uAlbedo", 0);
    litVariants_[v].Set("uDetail", 1);
    litVariants_[v].Set("uShadowMap", 2);
  }
  // The smoothing pass borrows the sky's vertex shader, since both cover the screen with one
  // triangle and read vNdc.
  if (!depth_.Build("depth", kDepthVertex, kDepthFragment, why) ||
      !sky_.Build("sky", kSkyVertex, kSkyFragment, why) ||
      !particles_.Build("particles", kParticleVertex, kParticleFragment, why) ||
      !smooth_.Build("smooth", kSkyVertex, kSmoothFragment, why))
    return false;
  meshes_.Init();
  // A core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes. The full-screen triangles bind this empty one.
  glGenVertexArrays(1, &emptyVao_);

  glGenTextures(1, &shadowTex_);
  // The texture exists even at a level with no maps, so the sampler and the framebuffer have
  // something behind them and a later SetQualityLevel only needs to resize it.
  shadowTexW_ = std::max(quality_.shadowMapMax, 1) * std::max(1, quality_.shadowCascades);
  shadowTexH_ = std::max(quality_.shadowMapMax, 1);
  AllocateShadowMap(shadowTex_, shadowTexW_, shadowTexH_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Comparison makes each lookup return how much of its 2 x 2 neighbourhood is lit, not a depth: a
  // texel counts as lit where the looked-up depth is no greater than the stored one. The shader's
  // sampler2DShadow needs this mode.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // With no colour attachment the draw and read buffers have to be switched off, or the
  // completeness check below can fail.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Draw reads this flag before fitting maps, so the scene still renders, only unshadowed.
  if (!complete) shadows = false;

  sky_.Use();
  sky_.Set("uClouds", 0);
  particles_.Use();
  particles_.Set("uTex", 0);
  smooth_.Use();
  smooth_.Set("uImage", 0);
  return true;
}

// Picks the sky colours in order of precedence: an active Atmosphere, then a sky material, then
// the main camera's background. The colours are returned as authored, because the sky shader
// squares them itself after its gradient.
SkyColors SceneRenderer::SkyOf(World& world) {
  (void)world;
  SkyColors s;
  // Returning here means that neither the camera's background nor a sky material can mix into an
  // atmosphere's colours.
  if (const Atmosphere* a = Atmosphere::Active()) {
    s.zenith = a->skyColor, s.horizon = a->horizonColor, s.ground = a->groundColor;
    return s;
  }
  Camera* cam = Camera::Main();
  // Draw calls this before it checks for a camera, so a missing one has to give a usable colour.
  Color base = cam ? cam->background : Color{0.45f, 0.62f, 0.85f, 1};
  s.zenith = base;
  // The horizon leans 55% towards a pale haze: a base red of 0.45 becomes 0.45 + 0.47 * 0.55,
  // about 0.71.
  s.horizon = Mix(base, {0.92f, 0.94f, 0.96f, 1}, 0.55f);
  // Below the horizon the sky fades into the haze, so the world's far edge does not show.
  s.ground = Mix(s.horizon, {0.55f, 0.56f, 0.52f, 1}, 0.3f);
  if (SkySettings* sky = SkySettings::Active(); sky && sky->skyMaterial) {
    const Material& m = *sky->skyMaterial;
    // _SkyColor wins over _Color, and with neither the zenith stays the camera's colour.
    if (m.HasProperty("_SkyColor")) s.zenith = m.GetColor("_SkyColor");
    else if (m.HasProperty("_Color")) s.zenith = m.GetColor("_Color");
    // Worked out again from the zenith just chosen, so a material that sets only its sky colour
    // still gets a matching horizon. The ground below follows from the horizon in the same way, so
    // the order of these three steps matters.
    s.horizon =
        m.HasProperty("_HorizonColor") ? m.GetColor("_HorizonColor") : Mix(s.zenith, {0.92f, 0.94f, 0.96f, 1}, 0.55f);
    s.ground =
        m.HasProperty("_GroundColor") ? m.GetColor("_GroundColor") : Mix(s.horizon, {0.55f, 0.56f, 0.52f, 1}, 0.3f);
  }
  return s;
}

// Sorts a material by words in its shader name and remembers the answer, since lowering and
// searching strings for each part in each frame would be slow. No material counts as Standard.
SceneRenderer::ShaderKind SceneRenderer::KindOf(const Material* m) {
  if (!m) return ShaderKind::Standard;
  auto it = shaderKinds_.find(m);
  // The stored name is compared because the key is only an address: the material may have changed
  // its shader, or have been freed and its address reused. As the kind depends on the name alone,
  // a matching name makes the cached answer right either way.
  if (it != shaderKinds_.end() && it->second.name == m->shader) return it->second.kind;
  // Materials made and dropped for hours (a tinted copy per prop) must not pile up here.
  if (it == shaderKinds_.end() && shaderKinds_.size() >= 4096) shaderKinds_.clear();
  ShaderName& n = shaderKinds_[m];
  n.name = m->shader;
  // The first word found wins, so a name such as "Unlit/Transparent" is Unlit.
  n.kind = NameIs(n.name, "unlit")                                 ? ShaderKind::Unlit
           : NameIs(n.name, "transparent")                         ? ShaderKind::Transparent
           : NameIs(n.name, "ground") || NameIs(n.name, "terrain") ? ShaderKind::Ground
                                                                   : ShaderKind::Standard;
  return n.kind;
}

// Turns one mesh part and its matrix into an item: the key that decides which things share a draw
// call, the data for the GPU, and a bounding sphere. Distance and visibility are left to the
// caller, since AddInstanceSets uses the result only as a template for many placements.
SceneRenderer::Item SceneRenderer::Describe(MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& owner,
                                            const Material* m, const Mat4& model, bool cast, bool receive) {
  const unsigned white = textures_->Get(BuiltinTexture::White);
  Item it{};
  // Without a material the part is drawn in plain light grey, not skipped.
  Color c = m ? m->GetColor("_Color") : Color{0.8f, 0.8f, 0.8f, 1};
  Color e = m && m->HasProperty("_EmissionColor") ? m->GetColor("_EmissionColor") : Color{0, 0, 0, 1};
  float gloss = m ? m->GetFloat("_Glossiness", 0.3f) : 0.3f;
  if (m && m->HasProperty("_Metallic")) {
    // Without reflections to show, metal reads as a darker base with a sharper highlight.
    const float metal = std::clamp(m->GetFloat("_Metallic"), 0.0f, 1.0f);
    // Full metal keeps 55% of the colour and multiplies gloss by 1.2, so 0.3 becomes 0.36. A
    // _Metallic of 0 leaves the colour alone but still lowers gloss to 0.7 of itself, 0.21 here.
    c = {c.r * (1 - 0.45f * metal), c.g * (1 - 0.45f * metal), c.b * (1 - 0.45f * metal), c.a};
    gloss = std::min(1.0f, gloss * (0.7f + 0.5f * metal));
  }
  const ShaderKind kind = KindOf(m);
  AssetRef<Texture> tex = m ? m->GetTexture("_MainTex") : AssetRef<Texture>();
  Look look = Look::Lit;
  // The order settles conflicts. Unlit comes first, so an unlit material with a low alpha stays in
  // the opaque pass. After that, an alpha under 0.99 makes any material blended, whatever its
  // shader is called.
  if (kind == ShaderKind::Unlit) look = Look::Unlit;
  else if (kind == ShaderKind::Transparent || c.a < 0.99f) look = Look::Transparent;
  else if (kind == ShaderKind::Ground) look = Look::Ground;
  else if (!mesh && shape == MeshShape::Ramp) look = Look::Ramp;
  const Vec3 lo = mesh ? mesh->boundsMin : Mesh::Of(shape).boundsMin;
  const Vec3 hi = mesh ? mesh->boundsMax : Mesh::Of(shape).boundsMax;
  // Finds ground that nobody marked as such: an untextured built-in box or plane that is large and
  // flat in the world. The loop takes the eight corners, with the three low bits of i choosing the
  // low or high side on each axis, and gathers their world box.
  if (!mesh && look == Look::Lit && !tex && (shape == MeshShape::Box || shape == MeshShape::Plane)) {
    Vec3 wlo{}, whi{};
    for (int i = 0; i < 8; ++i) {
      Vec3 w = model.TransformPoint({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
      if (i == 0) wlo = whi = w;
      wlo = {std::min(wlo.x, w.x), std::min(wlo.y, w.y), std::min(wlo.z, w.z)};
      whi = {std::max(whi.x, w.x), std::max(whi.y, w.y), std::max(whi.z, w.z)};
    }
    // Both sides have to exceed 40 and the height has to stay under a fifth of the shorter one. A
    // slab of 100 x 0.5 x 60 passes, since 0.5 < 12, and then takes the ground's detail texture
    // and casts no shadow.
    if (whi.x - wlo.x > 40 && whi.z - wlo.z > 40 && whi.y - wlo.y < 0.2f * std::min(whi.x - wlo.x, whi.z - wlo.z))
      look = Look::Ground;
  }
  // Ground is nearly matt unless its material sets a gloss itself; the general default of 0.3
  // would make a wide plain shine.
  if (look == Look::Ground) gloss = m && m->HasProperty("_Glossiness") ? gloss : 0.04f;
  // Whatever needs other GL state or another mesh belongs in the key, because items with equal
  // keys are drawn in one call. Untextured parts use the white texture, so they can share a batch
  // and the shader needs no special case.
  it.key = {shape, look, tex ? textures_->Get(tex.Shared()) : white, receive, mesh};
  // The item, and later its batch, holds a share of the model. DrawBatch draws a model's mesh only
  // when that share is there.
  it.model = owner;
  // Colours go to the GPU in linear light; the gloss takes the unused alpha of the emission.
  c = Linear(c), e = Linear(e);
  std::memcpy(it.instance.model, model.m, sizeof model.m);
  it.instance.color[0] = c.r, it.instance.color[1] = c.g, it.instance.color[2] = c.b, it.instance.color[3] = c.a;
  it.instance.emission[0] = e.r, it.instance.emission[1] = e.g, it.instance.emission[2] = e.b,
  it.instance.emission[3] = gloss;
  // The ground only receives: drawing it into the shadow map would cost a whole map of fill.
  it.castShadows = cast && look != Look::Transparent && look != Look::Ground;
  // The sphere is half the box's diagonal times the largest axis scale, so it may be too big but
  // never too small for a stretched part. A unit cube scaled (2, 1, 1) gets 0.87 * 2 = 1.73.
  it.centre = model.TransformPoint((lo + hi) * 0.5f);
  it.radius = Length(hi - lo) * 0.5f * MaxAxisScale(model);
  return it;
}

// Distance is taken from the part's origin, the matrix's translation, and serves to order the
// blended items.
void SceneRenderer::AddItem(MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& owner,
                            const MeshRenderer& r, const Material* m, const Mat4& model, Vec3 eye) {
  Item it = Describe(shape, mesh, owner, m, model, r.castShadows, r.receiveShadows);
  it.distance = Distance(Vec3{model.m[12], model.m[13], model.m[14]}, eye);
  // Items out of view are kept and only marked, because they may still throw a shadow into the
  // picture.
  it.visible = frustum_.Sees(it.centre, it.radius);
  items_.push_back(std::move(it));
}

// Fills items_ afresh from the enabled mesh renderers and from the blended parts of instance sets.
// Opaque parts of sets go straight into batches in AddInstanceSets. The frustum has to be set for
// this frame first.
void SceneRenderer::Collect(World& world, Vec3 eye) {
  (void)world;
  items_.clear();
  for (MeshRenderer* r : MeshRenderer::AllEnabled()) {
    if (!r->IsActiveAndEnabled()) continue;
    const Mat4 pose = r->GetTransform().LocalToWorld();
    // A model takes precedence over the built-in shape, and each of its parts becomes an item of
    // its own.
    if (const std::shared_ptr<Model>& model = r->model.Shared()) {
      for (const ModelPart& p : model->parts) {
        // A material the renderer assigns to the slot overrides the one that came with the model.
        const Material* m = r->SlotMaterial(p.materialName);
        if (!m) m = model->MaterialOf(p);
        AddItem(MeshShape::None, p.mesh, model, *r, m, pose * model->nodes[size_t(p.node)].model, eye);
      }
      continue;
    }
    if (r->shape == MeshShape::None) continue;
    AddItem(r->shape, nullptr, nullptr, *r, r->ShownMaterial(), pose, eye);
  }
  // Blended copies are few: they go with the other blended things, sorted far to near.
  for (MeshInstances* set : MeshInstances::AllEnabled()) {
    if (!set->IsActiveAndEnabled() || set->placements.empty()) continue;
    // A draw distance of zero or less means no limit, and the quality scale does not apply to it.
    const float reach = set->drawDistance > 0 ? set->drawDistance * quality_.drawDistanceScale : 0;
    ForEachPart(*set, [&](MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& model,
                          const Material* m, const Mat4& part) {
      // Described once with the part's matrix alone, just to learn the look. Whether a part is
      // blended depends on its material and not on its place or tint, so one test holds for all
      // the placements.
      Item t = Describe(shape, mesh, model, m, part, false, set->receiveShadows);
      if (t.key.look != Look::Transparent) return;
      for (size_t i = 0; i < set->placements.size(); ++i) {
        const MeshInstances::WorldPose& w = set->WorldPoses()[i];
        const float d = Distance(w.centre, eye);
        // The near side of the sphere decides: with a reach of 60 and a radius of 5, a placement
        // is dropped beyond 65.
        if (reach > 0 && d - w.radius > reach) continue;
        Item it = Describe(shape, mesh, model, m, w.model * part, false, set->receiveShadows);
        Tint(it.instance, set->placements[i].tint);
        it.distance = d;
        it.visible = frustum_.Sees(it.centre, it.radius);
        items_.push_back(std::move(it));
      }
    });
  }
}

// Calls f for each mesh part of a set with its material and its matrix within one placement. A
// model wins over a shape, and a set with neither calls f not at all. Collect and AddInstanceSets
// both go through here, one taking the blended parts and the other the rest, so no part is drawn
// twice or missed between them.
template <class F>
void SceneRenderer::ForEachPart(MeshInstances& set, F&& f) {
  if (const std::shared_ptr<Model>& model = set.model.Shared()) {
    for (const ModelPart& p : model->parts) {
      const Material* m = set.SlotMaterial(p.materialName);
      if (!m) m = model->MaterialOf(p);
      f(MeshShape::None, p.mesh, std::shared_ptr<const Model>(model), m, model->nodes[size_t(p.node)].model);
    }
  } else if (set.shape != MeshShape::None) {
    f(set.shape, nullptr, std::shared_ptr<const Model>(), set.material.Get(), Mat4::Identity());
  }
}

// Multiplies the tint into an instance whose colour is already linear, so the tint is converted
// first. Alpha multiplies as it is. The look was chosen earlier, so a tint with low alpha does not
// move an opaque part to the blended pass.
void SceneRenderer::Tint(MeshInstance& in, Color tint) {
  const Color t = Linear(tint);
  in.color[0] *= t.r, in.color[1] *= t.g, in.color[2] *= t.b, in.color[3] *= t.a;
}

// Adds the opaque parts of instance sets to what BuildBatches left, so it has to run after it.
// Culling is done once per placement with the sphere of the whole thing, and each part then copies
// the chosen placements into a contiguous run of instances.
void SceneRenderer::AddInstanceSets(Vec3 eye, bool shadowsOn) {
  std::vector<Batch> opaque;
  for (MeshInstances* set : MeshInstances::AllEnabled()) {
    if (!set->IsActiveAndEnabled() || set->placements.empty()) continue;
    const std::vector<MeshInstances::WorldPose>& poses = set->WorldPoses();
    const float reach = set->drawDistance > 0 ? set->drawDistance * quality_.drawDistanceScale : 0;
    // Which placements show and which cast, decided once for all the parts.
    shown_.clear();
    casting_[0].clear();
    casting_[1].clear();
    for (size_t i = 0; i < poses.size(); ++i) {
      const MeshInstances::WorldPose& w = poses[i];
      // Beyond its draw distance a placement neither shows nor casts, so its shadow goes with it.
      if (reach > 0 && Distance(w.centre, eye) - w.radius > reach) {
        ++stats_.culled;
        continue;
      }
      if (frustum_.Sees(w.centre, w.radius)) shown_.push_back(i);
      else ++stats_.culled;
      // Tested apart from the view check above, since a tree behind the camera can still shade the
      // ground in front of it.
      if (shadowsOn && set->castShadows)
        for (int c = 0; c < fit_.cascades; ++c)
          if (fit_.Holds(c, w.centre, w.radius)) casting_[c].push_back(i);
    }
    ForEachPart(*set, [&](MeshShape shape, const Mesh* mesh, const std::shared_ptr<const Model>& model,
                          const Material* m, const Mat4& part) {
      // A template: the key, the colours and the casting flag are used, while the matrix is
      // replaced for each placement. The look is judged from the part alone, so all placements
      // share one key and fit in one batch.
      const Item t = Describe(shape, mesh, model, m, part, set->castShadows, set->receiveShadows);
      if (t.key.look == Look::Transparent) return;
      auto place = [&](std::vector<MeshInstance>& out, size_t i) {
        MeshInstance in = t.instance;
        const Mat4 pose = poses[i].model * part;
        std::memcpy(in.model, pose.m, sizeof pose.m);
        Tint(in, set->placements[i].tint);
        out.push_back(in);
      };
      if (!shown_.empty()) {
        // The run's start is recorded before the instances are added, and the batch refers to it
        // by index, which stays right when the array grows and moves.
        Batch b{t.key, instances_.size(), shown_.size(), model};
        for (size_t i : shown_) place(instances_, i);
        opaque.push_back(b);
      }
      // The lists of maps not in use were cleared above and never filled, so going through both is
      // harmless.
      for (int c = 0; c < 2 && t.castShadows; ++c) {
        if (casting_[c].empty()) continue;
        // Depth needs no texture or look, so the key holds fixed values for them and only the mesh
        // or shape matters.
        Batch b{{shape, Look::Lit, 0, true, mesh}, shadowInstances_.size(), casting_[c].size(), model};
        for (size_t i : casting_[c]) place(shadowInstances_, i);
        shadowBatches_[c].push_back(b);
      }
    });
  }
  // The new opaque batches go in front of the blended ones, and the boundary moves by as many:
  // with 5 batches and the boundary at 3, adding 4 puts it at 7. Instance indices stay valid
  // because instances_ was only appended to.
  batches_.insert(batches_.begin() + std::ptrdiff_t(firstTransparent_), opaque.begin(), opaque.end());
  firstTransparent_ += opaque.size();
  stats_.batches = int(batches_.size());
  stats_.instances = int(instances_.size());
  stats_.shadowCasters = int(shadowInstances_.size());
}

// Starts the frame's instance and batch arrays from empty, then fills them from items_.
// Neighbouring visible items with equal keys merge into one batch. Shadow batches are built from
// all casting items, seen or not.
void SceneRenderer::BuildBatches(bool shadowsOn) {
  // Opaque items by key; transparent ones far to near, each run of one key a batch.
  auto split = std::stable_partition(items_.begin(), items_.end(),
                                     [](const Item& i) { return i.key.look != Look::Transparent; });
  // Merging looks only at neighbours, so equal keys have to be brought together first. The stable
  // sort also keeps the order of equal items steady between frames, which keeps the shadow
  // fingerprints steady.
  std::stable_sort(items_.begin(), split, [](const Item& a, const Item& b) { return a.key < b.key; });
  // Blending needs the far things first, so these cannot be sorted by key, and one key may end up
  // in several batches.
  std::stable_sort(split, items_.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
  instances_.clear();
  batches_.clear();
  shadowInstances_.clear();
  shadowBatches_[0].clear();
  shadowBatches_[1].clear();
  firstTransparent_ = 0;
  bool seenTransparent = false;
  const Item* last = nullptr;
  for (const Item& it : items_) {
    if (!it.visible) {
      ++stats_.culled;
      continue;
    }
    if (it.key.look == Look::Transparent && !seenTransparent) {
      seenTransparent = true;
      firstTransparent_ = batches_.size();
      last = nullptr;
    }
    // Two keys are equal when neither sorts before the other, which needs no more than the
    // ordering the sort uses.
    bool same = last && !(last->key < it.key) && !(it.key < last->key);
    if (!same) batches_.push_back({it.key, instances_.size(), 0, it.model});
    instances_.push_back(it.instance);
    ++batches_.back().count;
    last = &it;
  }
  // With nothing blended in view the boundary is the end of the list, where AddInstanceSets then
  // adds its batches.
  if (!seenTransparent) firstTransparent_ = batches_.size();
  if (!shadowsOn) return;
  // Each map's casters (only those over its square), by shape only, then by model mesh.
  for (int c = 0; c < fit_.cascades; ++c) {
    std::vector<Batch>& out = shadowBatches_[c];
    // Covers the shapes numbered 1 to 5; one added with a higher number casts no shadow from here
    // until the bound is raised. Grouping by shape alone lets things with different materials
    // share a draw.
    for (int s = 1; s < 6; ++s) {
      size_t first = shadowInstances_.size();
      for (const Item& it : items_)
        if (it.castShadows && !it.key.mesh && int(it.key.shape) == s && fit_.Holds(c, it.centre, it.radius))
          shadowInstances_.push_back(it.instance);
      if (shadowInstances_.size() > first)
        out.push_back({{MeshShape(s), Look::Lit, 0, true}, first, shadowInstances_.size() - first});
    }
    // One draw per mesh whatever its materials. Ordering by address gives the same sequence from
    // frame to frame while the meshes stay in place, which Fingerprint needs to recognise an
    // unchanged map.
    std::map<const Mesh*, std::vector<const Item*>> byMesh;
    for (const Item& it : items_)
      if (it.castShadows && it.key.mesh && fit_.Holds(c, it.centre, it.radius)) byMesh[it.key.mesh].push_back(&it);
    for (const auto& [mesh, list] : byMesh) {
      size_t first = shadowInstances_.size();
      for (const Item* it : list) shadowInstances_.push_back(it->instance);
      out.push_back(
          {{MeshShape::None, Look::Lit, 0, true, mesh}, first, shadowInstances_.size() - first, list.front()->model});
    }
  }
}

// Takes the six planes from the view-projection matrix: the fourth row plus or minus each of the
// first three, with insides positive. The matrix is stored by columns, so row r of column k is m[k
// * 4 + r]. Dividing by the normal's length makes the plane test a true distance, which Sees needs
// to compare with a radius.
void SceneRenderer::Frustum::From(const Mat4& vp) {
  const float* m = vp.m;
  auto row = [&](int r, int k) { return m[k * 4 + r]; };
  for (int i = 0; i < 6; ++i) {
    const int r = i / 2;
    const float sign = (i % 2) ? -1.0f : 1.0f;
    float len = 0;
    for (int k = 0; k < 4; ++k) p[i][k] = row(3, k) + sign * row(r, k);
    len = std::sqrt(p[i][0] * p[i][0] + p[i][1] * p[i][1] + p[i][2] * p[i][2]);
    if (len > 0)
      for (int k = 0; k < 4; ++k) p[i][k] /= len;
  }
}

// A sphere is rejected only when it lies wholly outside one plane. Near a corner of the view it
// may pass without being visible, which costs a little drawing but never drops something that
// shows.
bool SceneRenderer::Frustum::Sees(Vec3 c, float r) const {
  for (const auto& q : p)
    if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
  return true;
}

// True when at least one of the maps in use covers the sphere.
bool SceneRenderer::ShadowFit::Holds(Vec3 c, float r) const {
  for (int i = 0; i < cascades; ++i)
    if (Holds(i, c, r)) return true;
  return false;
}

// Tests only across the light, in the map's own right and up coordinates, with touching edges
// counted as inside. Position along the light is not checked.
bool SceneRenderer::ShadowFit::Holds(int i, Vec3 c, float r) const {
  const float x = Dot(c, right), y = Dot(c, up);
  return x + r >= x0[i] && x - r <= x0[i] + side[i] && y + r >= y0[i] && y - r <= y0[i] + side[i];
}

// Places each map's square across the light, chooses its size in texels and builds its matrix.
// Positions are measured along the light's right and up axes and along sunDir, so z grows towards
// the sun. Returns false when nothing casts, and the values in fit_ are then not to be used for
// shadows.
bool SceneRenderer::FitShadows(Vec3 sunDir, Vec3 eye, const Quat& camRot, float fovY, float aspect, float nearZ,
                               int height) {
  ShadowFit& f = fit_;
  f.dir = sunDir;
  // With the sun nearly overhead the usual up vector would be parallel to the view along the light
  // and give no rotation, so the world's Z takes its place.
  f.rot = Quat::LookRotation(-sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
  f.right = f.rot * Vec3{1, 0, 0}, f.up = f.rot * Vec3{0, 1, 0};
  f.cascades = quality_.shadowCascades;
  // Where the casters are, across the light: no map needs to reach past them.
  float cx0 = 1e30f, cx1 = -1e30f, cy0 = 1e30f, cy1 = -1e30f, cz1 = -1e30f;
  // Widens the casters' bounds across the light, and keeps in cz1 the point nearest the sun, from
  // which the map has to look down.
  auto caster = [&](Vec3 c, float r) {
    const float x = Dot(c, f.right), y = Dot(c, f.up), z = Dot(c, sunDir);
    cx0 = std::min(cx0, x - r), cx1 = std::max(cx1, x + r), cy0 = std::min(cy0, y - r), cy1 = std::max(cy1, y + r);
    cz1 = std::max(cz1, z + r);
  };
  for (const Item& it : items_)
    if (it.castShadows) caster(it.centre, it.radius);
  // Placements count here whatever their draw distance; AddInstanceSets decides later which of
  // them go into a map. The bounds may therefore be wider than needed, never narrower.
  for (MeshInstances* set : MeshInstances::AllEnabled())
    if (set->IsActiveAndEnabled() && set->castShadows)
      for (const MeshInstances::WorldPose& w : set->WorldPoses()) caster(w.centre, w.radius);
  // The bounds start inside out, so if they still are, no caster was found.
  if (cx0 > cx1) return false;
  const Vec3 fwd = camRot * Vec3{0, 0, 1}, cu = camRot * Vec3{0, 1, 0}, cr = camRot * Vec3{1, 0, 0};
  const float tanV = std::tan(fovY * 0.5f * 3.14159265f / 180.0f), tanH = tanV * aspect;
  const float reach = quality_.shadowDistance;
  // Two maps meet at 22% of the reach but at most 28 m: a reach of 130 would give 28.6, so 28 is
  // used. A single map covers the whole reach.
  f.split = f.cascades > 1 ? std::min(reach * 0.22f, 28.0f) : reach;
  // Each map no finer than a screen pixel there, nor than the quality asks: a small window or a
  // small course needs a small map.
  int size = 256;
  for (int c = 0; c < f.cascades; ++c) {
    // The near map serves from the near plane to the split and the far one from there to the
    // reach; with one map both ends are the full range.
    const float d0 = c == 0 ? nearZ : f.split, d1 = c == f.cascades - 1 ? reach : f.split;
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, z0 = 1e30f;
    // The eight corners of this slice of the view: bit 1 picks left or right, bit 2 bottom or top,
    // bit 4 the near or far end.
    for (int k = 0; k < 8; ++k) {
      const float d = (k & 4) ? d1 : d0;
      const Vec3 p = eye + fwd * d + cr * (((k & 1) ? 1.0f : -1.0f) * d * tanH) + cu * (((k & 2) ? 1.0f : -1.0f) * d * tanV);
      const float x = Dot(p, f.right), y = Dot(p, f.up), z = Dot(p, sunDir);
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y), z0 = std::min(z0, z);
    }
    x0 = std::max(x0, cx0), x1 = std::min(x1, cx1), y0 = std::max(y0, cy0), y1 = std::min(y1, cy1);
    // When the view slice and the casters do not overlap, a square of 1 m keeps the size above
    // zero for the divisions that follow.
    if (x0 >= x1 || y0 >= y1) x1 = x0 + 1, y1 = y0 + 1;
    // Whole steps of 4 m, so the map's scale changes seldom as the camera turns.
    float side = std::ceil(std::max(x1 - x0, y1 - y0) / 4.0f) * 4.0f;
    // The height of the view at the slice's far end divided by the window's rows. At 60 degrees,
    // 130 m and 1080 rows that is about 0.139 m, coarser than the quality's 0.09, so the far map
    // uses 0.139. The near map counts half, since much of what it covers is closer than its far
    // end.
    const float pixel = 2 * d1 * tanV / float(std::max(height, 1)) * (c == 0 ? 0.5f : 1.0f);
    const float texel = std::max(quality_.shadowTexel * (c == 0 ? 1.0f : 3.0f), pixel);
    // zNear is the end furthest from the sun, below the slice's lowest corner, and zFar lies above
    // the highest caster, so things between the sun and the view are included.
    const float zNear = z0 - 1, zFar = std::max(cz1, z0) + 1;
    // The far map: a margin all round, so the same square serves while the view moves a few
    // metres or turns a little, and the map need not be drawn again for it.
    const bool far = c > 0;
    const float margin = 4;
    if (far) side = std::ceil((side + 2 * margin) / 4.0f) * 4.0f;
    // Doubles from 256 until the square is covered or the limit is reached: 100 m at 0.139 m needs
    // 1024. shadowMapMax has to be 256 times a power of two, or the doubling would step past it
    // and out of the map's slot.
    int want = 256;
    while (want < quality_.shadowMapMax && float(want) * texel < side) want *= 2;
    const HeldSquare& h = held_;
    // The old far square is kept if the sun and size are unchanged, it still contains what is
    // needed now, and it is not wasteful: neither side nor depth may exceed the need by more than
    // the slack allowed. x0 to y1 are still without margin here, so the margin is what gets used
    // up as the view moves.
    const bool keep = far && h.valid && h.size == want && h.dir.x == sunDir.x && h.dir.y == sunDir.y &&
                      h.dir.z == sunDir.z && x0 >= h.x0 && y0 >= h.y0 && x1 <= h.x0 + h.side && y1 <= h.y0 + h.side &&
                      h.side <= side + 2 * margin && zNear >= h.zNear && zNear <= h.zNear + 4 * margin &&
                      zFar <= h.zFar && zFar >= h.zFar - 4 * margin;
    f.sizes[c] = want;
    size = std::max(size, want);
    if (keep) {
      f.side[c] = h.side, f.x0[c] = h.x0, f.y0[c] = h.y0, f.zNear[c] = h.zNear, f.zFar[c] = h.zFar;
      continue;
    }
    // Snapped to whole texels across the light, so the shadows do not crawl as the camera moves.
    const float snap = side / float(want);
    if (far) x0 -= margin, y0 -= margin;
    f.side[c] = side, f.x0[c] = std::floor(x0 / snap) * snap, f.y0[c] = std::floor(y0 / snap) * snap;
    // The far map gets the margin in depth as well, so small moves up or down do not end the held
    // square.
    f.zNear[c] = far ? zNear - margin : zNear, f.zFar[c] = far ? zFar + margin : zFar;
    // Stored after margin and snapping, so a kept square gives exactly the same matrix and the
    // same fingerprint next frame.
    if (far) held_ = {true, sunDir, want, f.x0[c], f.y0[c], f.side[c], f.zNear[c], f.zFar[c]};
  }
  f.size = size;
  if (f.cascades < 2) held_.valid = false;
  for (int c = 0; c < f.cascades; ++c) {
    // Turns the square's corner in light coordinates back into a world point at its middle, at
    // height zero along the light.
    const Vec3 centre = f.right * (f.x0[c] + f.side[c] * 0.5f) + f.up * (f.y0[c] + f.side[c] * 0.5f);
    // The light's eye sits beyond the highest caster, looking down the light.
    const Vec3 from = centre + sunDir * f.zFar[c];
    const float h = f.side[c] * 0.5f;
    // The depth range is zFar - zNear + 1, one unit past the lower end. Draw divides by the same
    // length for the shader's depth bias, so the two have to change together.
    f.viewProj[c] = Mat4::Orthographic(-h, h, -h, h, 0, f.zFar[c] - f.zNear[c] + 1) * Mat4::View(from, f.rot);
  }
  return true;
}

// Writes down all that decides a map's picture: its matrix and size first, then the meshes and
// matrices of its casters. ShadowPass compares this with the record from the last drawing. The
// fixed-length head lets it check the square apart from the casters. Colours are left out, as they
// do not affect depth.
void SceneRenderer::Fingerprint(int c, std::vector<uint32_t>& out) const {
  out.clear();
  // First the square (kSquareWords words), then the casters.
  auto bits = [&](const void* p, size_t bytes) {
    // Rounds up to whole words; resize fills the new words with zero, so spare bytes cannot differ
    // by chance.
    const size_t at = out.size();
    out.resize(at + (bytes + 3) / 4);
    std::memcpy(out.data() + at, p, bytes);
  };
  bits(fit_.viewProj[c].m, sizeof fit_.viewProj[c].m);
  bits(&fit_.sizes[c], sizeof fit_.sizes[c]);
  static_assert(kSquareWords == (sizeof(Mat4::m) + sizeof(int)) / 4);
  for (const Batch& b : shadowBatches_[c]) {
    // The addresses only identify the mesh and its model and are not followed here.
    const void* mesh = b.key.mesh;
    const void* owner = b.model.get();
    const uint32_t head[2] = {uint32_t(b.key.shape), uint32_t(b.count)};
    bits(head, sizeof head);
    bits(&mesh, sizeof mesh);
    bits(&owner, sizeof owner);
    for (size_t i = b.first; i < b.first + b.count; ++i) bits(shadowInstances_[i].model, sizeof shadowInstances_[i].model);
  }
}

void SceneRenderer::ShadowPass() {
  // A map whose square and casters are as when it was drawn is still in the texture. The far
  // map's casters lie 28 m and more ahead, where a frame's lag of a moving one's shadow does not
  // show: while its square holds, it follows them every other frame (the spinning coins and the
  // sign that turns to the camera would have it drawn every frame).
  ++shadowFrame_;
  // Stays false for a map that is not in use, so the count below needs no check on the number of
  // maps.
  bool redraw[2] = {false, false};
  for (int c = 0; c < fit_.cascades; ++c) {
    DrawnMap& d = drawn_[c];
    Fingerprint(c, fingerprint_);
    redraw[c] = !d.valid || fingerprint_ != d.from;
    // Skips the far map only if it was drawn in the frame just before and its square is the same.
    // The old record is kept, so the difference is still there next frame and the map is then
    // drawn: after drawing in frame 10, frame 11 is skipped and 12 draws.
    if (redraw[c] && c > 0 && d.valid && d.frame + 1 == shadowFrame_ && fingerprint_.size() >= kSquareWords &&
        d.from.size() >= kSquareWords && std::equal(d.from.begin(), d.from.begin() + kSquareWords, fingerprint_.begin()))
      redraw[c] = false;
    // Swapping hands over the new record without copying; Fingerprint clears the old one before it
    // is used again.
    if (redraw[c]) d.from.swap(fingerprint_), d.valid = true, d.frame = shadowFrame_;
  }
  stats_.shadowMapsDrawn = int(redraw[0]) + int(redraw[1]);
  if (!stats_.shadowMapsDrawn) return;
  // Both maps' batches index into this one array, so a single upload serves both.
  meshes_.UploadInstances(shadowInstances_.data(), shadowInstances_.size());
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Both sides of a face write depth, so a flat plane casts whichever way it is turned.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the light, more on steep faces, and so works
  // together with the bias in the lit shader against self-shadowing.
  glPolygonOffset(1.1f, 2.0f);
  // A clear ignores the viewport but obeys the scissor. Without it, clearing one map would wipe
  // the other, which may be kept from an earlier frame.
  glEnable(GL_SCISSOR_TEST);
  depth_.Use();
  for (int c = 0; c < fit_.cascades; ++c) {
    if (!redraw[c]) continue;
    // Only the part of the texture this frame's map uses is cleared and drawn.
    glViewport(c * quality_.shadowMapMax, 0, fit_.sizes[c], fit_.sizes[c]);
    glScissor(c * quality_.shadowMapMax, 0, fit_.sizes[c], fit_.sizes[c]);
    glClear(GL_DEPTH_BUFFER_BIT);
    depth_.SetMatrix("uViewProj", fit_.viewProj[c].m);
    for (const Batch& b : shadowBatches_[c]) DrawBatch(b);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws a run of the instances last uploaded, with the program now in use. A model mesh without
// its model is skipped.
void SceneRenderer::DrawBatch(const Batch& b) {
  if (b.key.mesh && b.model) meshes_.Draw(b.model, *b.key.mesh, b.first, b.count);
  else if (!b.key.mesh) meshes_.Draw(b.key.shape, b.first, b.count);
}

// Draws one side of the firstTransparent_ boundary with lit_, which has to be in use with its
// frame-wide values set.
void SceneRenderer::DrawBatches(bool transparent) {
  size_t from = transparent ? firstTransparent_ : 0, to = transparent ? batches_.size() : firstTransparent_;
  if (from >= to) return;
  if (transparent) {
    glEnable(GL_BLEND);
    // The alpha channel has its own factors so that the target's opacity is kept: alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, not 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are still hidden by opaque ones but do not hide each other, which would cut
    // out whatever is drawn after them.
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
    lit_->Set("uUnlit", look == Look::Unlit ? 1 : 0);
    // World units covered by one repeat of the detail texture: larger on the ground, so the
    // pattern does not look busy from afar.
    lit_->Set("uDetailScale", look == Look::Ground ? 7.0f : look == Look::Ramp ? 3.0f : 1.6f);
    lit_->Set("uDetailGain", look == Look::Unlit ? 0.0f : 1.0f);
    // The dark edges are drawn where texture coordinates near 0 or 1, so they are kept to the
    // built-in box and ramp; a model's mesh may lay out its coordinates in any way.
    bool edged = !b.key.mesh && (b.key.shape == MeshShape::Box || b.key.shape == MeshShape::Ramp);
    lit_->Set("uEdges", edged && look != Look::Ground && look != Look::Unlit ? 0.38f : 0.0f);
    lit_->Set("uReceiveShadows", b.key.receiveShadows ? 1.0f : 0.0f);
    // A batch seen from inside (a transparent shell) still shows its faces.
    if (!transparent) {
      // A plane has a single face, so it is drawn from both sides. Culling is set for each batch
      // because the one before may have switched it off.
      if (b.key.shape == MeshShape::Plane && !b.key.mesh) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
    }
    DrawBatch(b);
  }
  // Depth writes have to be back on before the next clear, which would otherwise leave the depth
  // buffer as it was.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Fills the pixels no opaque thing covered. Draw has to set the cloud and exposure values
// beforehand, and lit_ has to be put in use again afterwards, as this leaves the sky's program
// active.
void SceneRenderer::DrawSky(const Mat4& viewProj, Vec3 eye, const SkyColors& s, Vec3 sunDir, Color sun) {
  Mat4 inv = viewProj;
  // A general inverse: the projection is not affine.
  {
    const float* m = viewProj.m;
    float o[16];
    // The sixteen sums below are the signed 3 x 3 determinants of the matrix, already transposed;
    // divided by the determinant they form the inverse.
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
    // Reuses four of those sums with the first column, so the determinant costs only four
    // products.
    float det = m[0] * o[0] + m[1] * o[4] + m[2] * o[8] + m[3] * o[12];
    // A matrix too close to singular leaves inv as the copy made above instead of dividing by
    // nearly zero.
    if (std::fabs(det) > 1e-20f)
      for (int i = 0; i < 16; ++i) inv.m[i] = o[i] / det;
  }
  glDisable(GL_CULL_FACE);
  // The sky's depth of exactly 1 equals the cleared depth, so GL_LESS would reject it everywhere.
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

// Packs the live particles of the active systems into one instance array and draws them in a
// single call. Draw has to set the eye and fog values of the particle shader first. Particles are
// not sorted by distance.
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
    // Stays -1 for a system with no particles, which also resets its clock when the first one is
    // born.
    for (const Particle& q : parts) newest = std::max(newest, q.bornUs);
    // A new birth sets the estimated time to that birth; frames without one add their length. If
    // the newest was born at 5,000,000 and two frames of 16,000 have passed, now is 5,032,000.
    if (newest != clock.newestBorn) clock.newestBorn = newest, clock.sinceUs = 0;
    else clock.sinceUs += dt;
    const int64_t now = newest + clock.sinceUs;
    for (const Particle& q : parts) {
      // Age as a share of the lifetime, divided in double because microsecond counts soon outgrow
      // what a float holds exactly. A lifetime of zero gives 0, and the fade-in then makes the
      // particle invisible.
      float life = q.lifetimeUs > 0 ? float(double(now - q.bornUs) / double(q.lifetimeUs)) : 0.0f;
      life = std::clamp(life, 0.0f, 1.0f);
      // Reaches full strength after an eighth of the life, so particles do not pop into view.
      float fadeIn = std::min(1.0f, life * 8.0f);
      MeshInstance in{};
      in.model[0] = q.position.x, in.model[1] = q.position.y, in.model[2] = q.position.z;
      // A round particle grows from 0.8 to 1.4 times its size as it ages.
      in.model[3] = q.size * (0.8f + 0.6f * life);
      if (q.streak > 0) {
        // Streaks keep a steady width, and the tail is the velocity times the streak value;
        // kParticleVertex reads it from the second group of four floats.
        in.model[3] = q.size;
        const Vec3 tail = q.velocity * q.streak;
        in.model[4] = tail.x, in.model[5] = tail.y, in.model[6] = tail.z;
      }
      in.color[0] = q.color.r, in.color[1] = q.color.g, in.color[2] = q.color.b;
      // Fades out slowly at first and faster at the end: halfway through life 75% of the alpha is
      // left.
      in.color[3] = q.color.a * fadeIn * (1.0f - life * life);
      particleInstances_.push_back(in);
    }
  }
  // Forget systems that were not drawn this frame (gone, or switched off).
  std::erase_if(particleClocks_, [&](const auto& kv) { return kv.second.seenFrame != world.Clock().frame; });
  stats_.particles = int(particleInstances_.size());
  // Returning before any GL state changes leaves nothing to restore.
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

// Makes sure the off-screen picture for edge smoothing has the window's size, and allocates only
// when that changes. On false Draw renders straight to its target. It may leave its own
// framebuffer bound, so the caller has to bind the one it wants.
bool SceneRenderer::EnsureSceneTarget(int w, int h) {
  if (sceneFbo_ && w == sceneW_ && h == sceneH_) return true;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The smoothing shader samples between texels and past the border, so it needs linear filtering
  // and clamped edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // A failed target records size 0, so the next frame does not mistake it for a finished one and
  // tries again.
  sceneW_ = ok ? w : 0, sceneH_ = ok ? h : 0;
  return ok;
}

// Copies the finished picture from sceneColor_ to the target while smoothing its edges. The
// target's own depth was never written, as the scene's depth stayed in the off-screen buffer.
void SceneRenderer::AntiAlias(unsigned target, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  smooth_.Use();
  smooth_.Set("uTexel", 1.0f / float(width), 1.0f / float(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // The clear below obeys the depth mask, so writes have to be on first.
  glDepthMask(GL_TRUE);
  // What follows (the UI) must not test against a depth buffer the scene never wrote.
  glClear(GL_DEPTH_BUFFER_BIT);
}

// Draws the whole frame into whichever framebuffer is bound on entry. worldCanvases, if given, is
// called with the view-projection matrix after the particles, while depth testing is still on and
// before smoothing, so what it draws is smoothed too.
void SceneRenderer::Draw(World& world, int width, int height, const std::function<void(const Mat4&)>& worldCanvases) {
  stats_ = {};
  // Remembered because the shadow and off-screen passes bind their own framebuffers.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  SkyColors sky = SkyOf(world);
  Camera* cam = Camera::Main();
  // Without a camera or with an empty window the frame is only a clear in the sky's colour; the
  // window check also keeps the aspect ratio from dividing by zero.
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
  // The limits keep the tangent of half the angle finite and above zero, and the near plane off
  // the eye.
  const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f), nearZ = std::max(cam->nearClip, 0.01f);
  Mat4 proj = Mat4::Perspective(fov, aspect, nearZ, std::max(cam->farClip, cam->nearClip + 1.0f));
  Mat4 viewProj = proj * Mat4::View(eye, rot);
  // Collect and AddInstanceSets cull with these planes, so they have to be set first.
  frustum_.From(viewProj);

  // Lights: the first directional one is the sun, the second the moon.
  Vec3 sunDir = Normalize(Vec3{0.45f, 0.75f, -0.5f}), moonDir{0, 1, 0};
  // These values hold when the scene has no directional light: a slightly warm sun and a moon that
  // gives nothing.
  Color sunColor{1.0f, 0.96f, 0.88f, 1}, moonColor{0, 0, 0, 1};
  bool sunShadows = true;
  int directional = 0;
  for (Light* l : Light::AllEnabled()) {
    if (!l->IsActiveAndEnabled() || l->kind != LightKind::Directional) continue;
    // Lights store the way they shine; the shaders want the direction towards the light.
    Vec3 d = -Normalize(l->Direction());
    Color c = Mul(l->color, std::max(0.0f, l->intensity));
    // Only the sun's shadow setting counts. A third directional light and those after it are
    // ignored.
    if (directional == 0) sunDir = d, sunColor = c, sunShadows = l->shadows;
    else if (directional == 1) moonDir = d, moonColor = c;
    ++directional;
  }
  Color ambient{0.4f, 0.4f, 0.45f, 1};
  Color fogColor = sky.horizon;
  float fogDensity = 0.0032f;
  float sunScale = 1, exposure = 1;
  float cloudCover = 0.4f;
  Color cloudColor = Color::White();
  Color skyAmbient{}, groundAmbient{};
  const Atmosphere* air = Atmosphere::Active();
  // With an atmosphere the scene's directional lights have no effect: the sun is replaced and the
  // moon is black. SkyOf takes the same atmosphere, so sky and light agree.
  if (air) {
    // The level's own air: everything from the data, the scene's lights aside.
    sunDir = air->TowardsSun();
    sunColor = Mul(air->sunColor, std::max(0.0f, air->sunIntensity));
    sunShadows = air->sunShadows;
    moonColor = {0, 0, 0, 1};
    fogColor = air->fogColor;
    fogDensity = std::max(0.0f, air->fogDensity);
    cloudCover = std::clamp(air->cloudCover, 0.0f, 1.0f);
    cloudColor = air->cloudColor;
    exposure = std::max(0.0f, air->exposure);
    skyAmbient = air->ambientSky, groundAmbient = air->ambientGround;
  } else {
    if (SkySettings* s = SkySettings::Active()) {
      ambient = s->ambient;
      if (s->fog) fogColor = s->fogColor, fogDensity = std::max(0.0f, s->fogDensity);
      // A sky material can bring its own ambient light and dim the sun (a night or a rain sky).
      if (const Material* m = s->skyMaterial.Get()) {
        if (m->HasProperty("_AmbientColor")) {
          ambient = m->GetColor("_AmbientColor");
          // Draws the fog 70% of the way to the material's ambient colour, so a dark sky does not
          // end in bright haze.
          fogColor = Mix(fogColor, ambient, 0.7f);
        }
        sunScale = std::max(0.0f, m->GetFloat("_SunScale", 1));
        if (m->HasProperty("_CloudCover")) cloudCover = std::clamp(m->GetFloat("_CloudCover"), 0.0f, 1.0f);
      }
    }
    // The built-in sun does not stand for a time of day, so without a real light nothing is dimmed
    // for its height.
    if (directional > 0) {
      // The sun's height sets the day: below the horizon it lights nothing, and the sky, the
      // ambient light and the fog dim with it, warmer while it is low.
      const float day = std::clamp((sunDir.y + 0.1f) / 0.35f, 0.0f, 1.0f);
      // Warmth peaks near the horizon and vanishes by a height of 0.3. At a height of 0.1, day is
      // 0.2 / 0.35 = 0.57, low is 0.67 * 0.57 = 0.38, and dim comes to 0.60.
      const float low = std::clamp(1 - std::fabs(sunDir.y) / 0.3f, 0.0f, 1.0f) * day;
      const float dim = 0.07f + 0.93f * day;
      const Color warm{1.0f, 0.58f, 0.32f, 1};
      // Direct sunlight starts at the horizon and is full at a height of 0.08, so it fades in and
      // does not switch on.
      sunColor = Mul(Mix(sunColor, warm, low * 0.6f), std::clamp(sunDir.y / 0.08f, 0.0f, 1.0f) * sunScale);
      moonColor = Mul(moonColor, std::clamp(moonDir.y / 0.08f, 0.0f, 1.0f));
      sky.zenith = Mul(sky.zenith, dim);
      sky.horizon = Mul(Mix(sky.horizon, warm, low * 0.5f), dim);
      sky.ground = Mul(sky.ground, dim);
      // Twelve percent stays at night, so unlit sides do not go black.
      ambient = Mul(ambient, 0.12f + 0.88f * day);
      fogColor = Mul(Mix(fogColor, warm, low * 0.3f), dim);
      cloudColor = Mul(cloudColor, dim);
    } else {
      sunColor = Mul(sunColor, sunScale);
    }
    // The hemisphere: the sky's blue from above, the ground's bounce from below.
    skyAmbient = Mix(Mul(ambient, 1.2f), sky.zenith, 0.3f);
    // Uses the sky's colours after the dimming above, so the bounce light darkens with the
    // evening.
    groundAmbient = Mix(Mul(ambient, 0.75f), sky.ground, 0.25f);
  }
  // From here on light is in linear terms; colours were authored as seen (sRGB).
  const Color sunLin = Mul(Linear(Color{std::min(sunColor.r, 1.0f), std::min(sunColor.g, 1.0f),
                                        std::min(sunColor.b, 1.0f), 1}),
                           std::max({sunColor.r, sunColor.g, sunColor.b, 1.0f}) * 1.45f);
  // The moon is squared with its strength included, so white at intensity 0.5 gives 0.25. The
  // sun's strength above 1 is multiplied in after the squaring, so intensity 2 doubles it and does
  // not quadruple it.
  const Color moonLin = Linear(moonColor);
  // Authored for a picture lit without the sRGB curve: in linear terms the sun needs a little
  // more strength and the ambient light a little less for the same contrast.
  const Color skyAmbLin = Mul(Linear(skyAmbient), 0.7f), groundAmbLin = Mul(Linear(groundAmbient), 0.7f);
  const Color fogLin = Linear(fogColor);

  meshes_.Sweep();
  Collect(world, eye);
  // A sun lower than 0.05 would throw shadows about twenty times as long as things are tall, far
  // past any map, so none are drawn.
  const bool wantShadows = shadows && quality_.shadowCascades > 0 && sunShadows && sunDir.y > 0.05f;
  // Needs the items from Collect, and has to come before the two calls below, which sort casters
  // by its squares.
  const bool shadowOn = wantShadows && FitShadows(sunDir, eye, rot, fov, aspect, nearZ, height);
  BuildBatches(shadowOn);
  AddInstanceSets(eye, shadowOn);
  if (shadowOn && AnyShadowCasters()) {
    ShadowPass();
    stats_.shadowMapSize = fit_.size;
    stats_.shadowCascades = fit_.cascades;
  }
  const bool shadowsDrawn = shadowOn && AnyShadowCasters();
  // A frame without shadows may leave them off for good (or draw something else there later).
  if (!shadowsDrawn) drawn_[0].valid = drawn_[1].valid = false;
  // If the off-screen target cannot be made, the frame goes straight to the caller's framebuffer
  // without smoothing.
  const bool smooth = quality_.antiAlias && EnsureSceneTarget(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, smooth ? sceneFbo_ : GLuint(target));
  glViewport(0, 0, width, height);
  glClearColor(sky.horizon.r, sky.horizon.g, sky.horizon.b, 1);
  glClearDepth(1.0);
  // Set before the clear, which leaves depth untouched while writes are off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glFrontFace(GL_CW);  // the view's Z flip turns outward faces clockwise on screen
  glCullFace(GL_BACK);

  // Has to come after ShadowPass, which uploads its own instances through the same meshes_.
  meshes_.UploadInstances(instances_.data(), instances_.size());
  // With no shadows this frame the variant without any shadow code is used, which also spares its
  // lookups.
  lit_ = &litVariants_[shadowsDrawn ? std::clamp(fit_.cascades, 1, 2) : 0];
  lit_->Use();
  lit_->SetMatrix("uViewProj", viewProj.m);
  // Shadow-space coordinates in 0..1 for the lookup; each map's place in the texture apart.
  const Mat4 bias = Mat4::Translation({0.5f, 0.5f, 0.5f}) * Mat4::Scaling({0.5f, 0.5f, 0.5f});
  const float texW = float(std::max(shadowTexW_, 1)), texH = float(std::max(shadowTexH_, 1));
  for (int c = 0; c < 2; ++c) {
    // With one map the second set of values repeats the first, so no uniform is left stale.
    const int k = std::min(c, std::max(fit_.cascades - 1, 0));
    const Mat4 m = bias * fit_.viewProj[k];
    lit_->SetMatrix(c == 0 ? "uShadowMatrix0" : "uShadowMatrix1", m.m);
    // The map's slot as fractions of the texture: a second map of 512 in a 2048 x 1024 texture
    // starts at 0.5 and is 0.25 wide and 0.5 high.
    lit_->Set(c == 0 ? "uCascadeRect0" : "uCascadeRect1", float(k * quality_.shadowMapMax) / texW, 0.0f,
              float(fit_.sizes[k]) / texW, float(fit_.sizes[k]) / texH);
  }
  // The width of one texel in world units, by which the shader moves its lookup point off the
  // surface.
  const float off0 = shadowsDrawn ? 1.0f * fit_.side[0] / float(fit_.sizes[0]) : 0;
  const float off1 = shadowsDrawn && fit_.cascades > 1 ? 1.0f * fit_.side[1] / float(fit_.sizes[1]) : off0;
  lit_->Set("uShadowOffset", off0, off1);
  auto depthTexel = [&](int c) {
    c = std::min(c, std::max(fit_.cascades - 1, 0));
    // A texel's width as a share of the map's depth range: 0.04 over a range of 80 gives 0.0005.
    // The shader multiplies its slope bias by this, so the bias keeps up with the map's scale.
    return shadowsDrawn ? fit_.side[c] / float(fit_.sizes[c]) / (fit_.zFar[c] - fit_.zNear[c] + 1) : 0.0f;
  };
  lit_->Set("uShadowDepthTexel", depthTexel(0), depthTexel(1));
  lit_->Set("uShadowTexel", 1.0f / texW, 1.0f / texH);
  lit_->Set("uShadowSplit", fit_.split);
  lit_->Set("uShadowReach", quality_.shadowDistance);
  lit_->Set("uSunDir", sunDir.x, sunDir.y, sunDir.z);
  lit_->Set("uSunColor", sunLin.r, sunLin.g, sunLin.b);
  lit_->Set("uMoonDir", moonDir.x, moonDir.y, moonDir.z);
  lit_->Set("uMoonColor", moonLin.r, moonLin.g, moonLin.b);
  lit_->Set("uSkyAmbient", skyAmbLin.r, skyAmbLin.g, skyAmbLin.b);
  lit_->Set("uGroundAmbient", groundAmbLin.r, groundAmbLin.g, groundAmbLin.b);
  lit_->Set("uCameraPos", eye.x, eye.y, eye.z);
  lit_->Set("uFogColor", fogLin.r, fogLin.g, fogLin.b);
  lit_->Set("uFogDensity", fogDensity);
  lit_->Set("uExposure", exposure);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  if (!shadowsDrawn) {
    // Nothing was drawn into the map this frame: receive no shadows.
    for (Batch& b : batches_) b.key.receiveShadows = false;
  }
  DrawBatches(false);
  sky_.Use();
  // A negative cover makes the sky shader skip the clouds and their two lookups.
  sky_.Set("uCloudCover", quality_.clouds ? cloudCover : -1.0f);
  const Color cloudLin = Linear(cloudColor);
  sky_.Set("uCloudColor", cloudLin.r, cloudLin.g, cloudLin.b);
  sky_.Set("uExposure", exposure);
  // Comes after the opaque batches so hidden sky costs nothing, and before the blended ones so
  // they have a sky to blend with.
  DrawSky(viewProj, eye, sky, sunDir, sunLin);
  // A program keeps its uniform values, so the frame's settings made above still hold.
  lit_->Use();
  DrawBatches(true);
  glActiveTexture(GL_TEXTURE0);

  particles_.Use();
  particles_.Set("uCameraPos", eye.x, eye.y, eye.z);
  particles_.Set("uEye", eye.x, eye.y, eye.z);
  // The authored colour and not fogLin, because the particle shader writes screen colours
  // directly.
  particles_.Set("uFogColor", fogColor.r, fogColor.g, fogColor.b);
  particles_.Set("uFogDensity", fogDensity);
  DrawParticles(world, viewProj, ct.Right(), ct.Up());
  if (worldCanvases) worldCanvases(viewProj);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  if (smooth) AntiAlias(unsigned(target), width, height);
}

}  // namespace rr
