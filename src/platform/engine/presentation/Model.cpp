/*
 * Turns the bytes of a binary glTF file into a Model ready to draw, or returns null with a reason.
 * Load reads the file and FromBytes does the rest in a fixed order: images, materials, meshes,
 * then the node tree, since each stage refers by index to what earlier ones built. Reader checks
 * accessors against their buffers before vertex or index data is copied. X is mirrored in vertices
 * and node poses alike, so the two must change together. A failure at any stage discards the
 * partly built model.
 */
#include "platform/engine/presentation/Model.hpp"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace rr {

namespace {

// Models are one file: a buffer or image naming another file is refused, whatever its path.
bool RefuseFile(std::vector<unsigned char>*, std::string* err, const std::string& name, void*) {
  if (err) *err = "it names the external file \"" + name + "\"; a model must be one .glb file";
  return false;
}
// These callbacks stay off the disk: files are reported absent, paths come back unchanged and
// writes are refused.
bool NoFile(const std::string&, void*) { return false; }
std::string SamePath(const std::string& p, void*) { return p; }
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Decodes an embedded image to 8-bit RGBA, rows from the bottom as Texture counts them.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
  int w = 0, h = 0, n = 0;
  // The flip is set for the calling thread only, so decoding on another thread must set it there
  // too.
  stbi_set_flip_vertically_on_load_thread(1);
  // The last argument forces four channels; n receives the source's own count, so sizes below use
  // 4 and not n.
  unsigned char* px = stbi_load_from_memory(bytes, size, &w, &h, &n, 4);
  if (!px) {
    if (err) *err = "image " + std::to_string(index) + " cannot be decoded";
    return false;
  }
  image->width = w, image->height = h, image->component = 4, image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // The pixels are copied before the decoder's buffer is freed, so the image owns its data.
  image->image.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return true;
}

// A node gives its pose either as a full matrix or as separate translation, rotation and scale.
// The matrix wins when present, and absent parts keep their identity values.
Mat4 NodeMatrix(const tinygltf::Node& n) {
  // Mirroring X (S = diag(-1, 1, 1)) turns the file's pose M into S M S.
  if (n.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = float(n.matrix[size_t(i)]);
    // Only entries in exactly one of row 0 and column 0 change sign. The X translation m[12]
    // (column 3, row 0) flips, while m[0] would flip twice and so stays.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        if ((c == 0) != (r == 0)) m.m[c * 4 + r] = -m.m[c * 4 + r];
    return m;
  }
  Vec3 t{}, s{1, 1, 1};
  Quat q{};
  // The same mirror applied to separate parts: translation negates x, rotation negates y and z,
  // and scale is unaffected. A quarter turn about +Y thus becomes a quarter turn about -Y.
  if (n.translation.size() == 3) t = {-float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
  if (n.rotation.size() == 4)
    q = Quat{float(n.rotation[0]), -float(n.rotation[1]), -float(n.rotation[2]), float(n.rotation[3])};
  if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
  return Mat4::TRS(t, q, s);
}

// Copies accessor data out of the parsed file with every index and range checked. It keeps
// references to the file and the reason string, so both must outlive it. When a read returns
// false, the reason is set and the output vector may be partly filled.
class Reader {
 public:
  Reader(const tinygltf::Model& g, std::string& why) : g_(g), why_(why) {}

  // The accessor's elements as floats (`width` of them each), bounds-checked against its buffer.
  bool Floats(int index, int width, std::vector<float>& out) {
    const tinygltf::Accessor* a = Accessor(index);
    if (!a) return false;
    const int comps = tinygltf::GetNumComponentsInType(uint32_t(a->type));
    if (comps != width) return Fail("accessor " + std::to_string(index) + " has the wrong element type");
    const int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a->componentType));
    if (csize <= 0) return Fail("accessor " + std::to_string(index) + " has an unknown component type");
    const uint8_t* base = nullptr;
    size_t stride = 0;
    // Span runs before the resize, so a count the buffer cannot back is refused before memory is
    // requested for it.
    if (!Span(*a, size_t(csize) * size_t(comps), base, stride)) return false;
    out.resize(a->count * size_t(width));
    for (size_t i = 0; i < a->count; ++i)
      for (int c = 0; c < width; ++c) {
        const uint8_t* p = base + i * stride + size_t(c * csize);
        float v = 0;
        switch (a->componentType) {
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
          // Normalized integers map to 0..1, so byte 51 becomes 0.2; otherwise it stays 51.
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(*p) / (a->normalized ? 255.0f : 1.0f); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t u;
            // Copied bytewise because a file offset need not be aligned for the type.
            std::memcpy(&u, p, 2);
            v = float(u) / (a->normalized ? 65535.0f : 1.0f);
            break;
          }
          default: return Fail("accessor " + std::to_string(index) + " has a component type models cannot use");
        }
        // One NaN or infinity would spread into bounds and transforms, so it fails the whole read.
        if (!std::isfinite(v)) return Fail("accessor " + std::to_string(index) + " holds a number that is not finite");
        out[i * size_t(width) + size_t(c)] = v;
      }
    return true;
  }

  // Widens 1, 2 or 4 byte indices to 32 bits. The caller passes the number of positions it read,
  // so the positions must be loaded first.
  bool Indices(int index, size_t vertexCount, std::vector<uint32_t>& out) {
    const tinygltf::Accessor* a = Accessor(index);
    if (!a) return false;
    if (a->type != TINYGLTF_TYPE_SCALAR) return Fail("index accessor " + std::to_string(index) + " is not scalar");
    const int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a->componentType));
    if (csize != 1 && csize != 2 && csize != 4)
      return Fail("index accessor " + std::to_string(index) + " has an unknown component type");
    const uint8_t* base = nullptr;
    size_t stride = 0;
    if (!Span(*a, size_t(csize), base, stride)) return false;
    out.resize(a->count);
    for (size_t i = 0; i < a->count; ++i) {
      const uint8_t* p = base + i * stride;
      uint32_t v = 0;
      if (csize == 1) v = *p;
      else if (csize == 2) {
        uint16_t u;
        std::memcpy(&u, p, 2);
        v = u;
      } else {
        std::memcpy(&v, p, 4);
      }
      // With 24 vertices, 23 is the last index accepted. Later code can then index the vertex
      // arrays without checking again.
      if (v >= vertexCount) return Fail("index accessor " + std::to_string(index) + " points past the vertices");
      out[i] = v;
    }
    return true;
  }

  // Returns false so that a check can record its reason and leave in one statement.
  bool Fail(std::string why) {
    why_ = std::move(why);
    return false;
  }

 private:
  // Returns null with the reason already set, so callers need only pass the failure on.
  const tinygltf::Accessor* Accessor(int index) {
    if (index < 0 || size_t(index) >= g_.accessors.size()) {
      Fail("accessor " + std::to_string(index) + " does not exist");
      return nullptr;
    }
    const tinygltf::Accessor& a = g_.accessors[size_t(index)];
    if (a.sparse.isSparse) {
      Fail("accessor " + std::to_string(index) + " is sparse, which models do not use");
      return nullptr;
    }
    return &a;
  }

  // Finds where an accessor's first element lies and how far apart elements are. The base and
  // stride may be used only when it returns true.
  bool Span(const tinygltf::Accessor& a, size_t elementSize, const uint8_t*& base, size_t& stride) {
    if (a.bufferView < 0 || size_t(a.bufferView) >= g_.bufferViews.size())
      return Fail("an accessor names a buffer view that does not exist");
    const tinygltf::BufferView& v = g_.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= g_.buffers.size())
      return Fail("a buffer view names a buffer that does not exist");
    const std::vector<unsigned char>& data = g_.buffers[size_t(v.buffer)].data;
    // A stride of zero means tightly packed elements, so three floats advance by 12 bytes.
    stride = v.byteStride ? v.byteStride : elementSize;
    if (stride < elementSize) return Fail("a buffer view's stride is smaller than its elements");
    // The view must lie in its buffer, and the accessor's last element in the view.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
      return Fail("a buffer view reaches past the end of its buffer");
    // Returns before the end is computed, where count - 1 would wrap around for an empty accessor.
    if (a.count == 0) {
      base = data.data();
      return true;
    }
    const size_t limit = std::numeric_limits<size_t>::max() / 2;
    // Keeps the sum below from overflowing: offset is at most half the range, and the strides plus
    // the last element fit in the other half.
    if (a.count > limit / stride || a.byteOffset > limit) return Fail("an accessor is too large");
    // The last element needs only its own size, not a full stride. Three 12-byte elements at
    // stride 16 from offset 0 end at 44, not 48.
    const size_t end = a.byteOffset + (a.count - 1) * stride + elementSize;
    if (end > v.byteLength) return Fail("an accessor reaches past the end of its buffer view");
    base = data.data() + v.byteOffset + a.byteOffset;
    return true;
  }

  const tinygltf::Model& g_;
  std::string& why_;
};

// Extends the model's box by a mesh as posed by one node. The caller shares `first` across all
// calls; it makes the first point replace the default box, which would otherwise pull the origin
// into the bounds.
void GrowBounds(Model& m, const Mesh& mesh, const Mat4& pose, bool& first) {
  for (const Vec3& p : mesh.positions) {
    Vec3 w = pose.TransformPoint(p);
    if (first) m.boundsMin = m.boundsMax = w, first = false;
    m.boundsMin = {std::min(m.boundsMin.x, w.x), std::min(m.boundsMin.y, w.y), std::min(m.boundsMin.z, w.z)};
    m.boundsMax = {std::max(m.boundsMax.x, w.x), std::max(m.boundsMax.y, w.y), std::max(m.boundsMax.z, w.z)};
  }
}

// Three numbers give an opaque colour; fewer give the fallback.
Color ColorOf(const std::vector<double>& v, Color fallback) {
  if (v.size() < 3) return fallback;
  return {float(v[0]), float(v[1]), float(v[2]), v.size() >= 4 ? float(v[3]) : 1.0f};
}

}  // namespace

// Names may repeat; the first match in depth-first order wins. The pointer refers into `nodes`, so
// it lasts only while that vector is unchanged.
const ModelNode* Model::FindNode(const std::string& name) const {
  for (const ModelNode& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

std::shared_ptr<Model> Model::Load(const std::string& file, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "no such file";
    return nullptr;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(bytes.data(), bytes.size(), why);
}

// The reason is meaningful only when null is returned. The bytes are needed only during the call,
// as pixels and vertices are copied into the model.
std::shared_ptr<Model> Model::FromBytes(const uint8_t* bytes, size_t size, std::string& why) {
  // The size is tested first, so the comparison cannot read past a short or empty input.
  if (size < 20 || std::memcmp(bytes, "glTF", 4) != 0) {
    why = "not a binary glTF file (.glb)";
    return nullptr;
  }
  // The loader takes an unsigned int length, and the cast below would silently shorten anything
  // larger.
  if (size > std::numeric_limits<unsigned int>::max()) {
    why = "the file is too large";
    return nullptr;
  }
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&NoFile, &SamePath, &RefuseFile, &NoWrite, nullptr});
  loader.SetImageLoader(&DecodeImage, nullptr);
  tinygltf::Model g;
  std::string err, warn;
  bool ok = false;
  // An exception from the parser becomes an ordinary load failure instead of reaching the caller.
  try {
    ok = loader.LoadBinaryFromMemory(&g, &err, &warn, bytes, unsigned(size), "");
  } catch (const std::exception& e) {
    err = e.what();
  }
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    why = err.empty() ? "not a valid glTF file" : err;
    return nullptr;
  }

  auto model = std::make_shared<Model>();
  Reader r(g, why);

  for (const tinygltf::Image& img : g.images) {
    auto t = std::make_shared<Texture>();
    // The pixel count must match the stated size exactly: a 2 by 2 image holds 16 bytes.
    if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
        img.image.size() != size_t(img.width) * size_t(img.height) * 4) {
      why = "image \"" + img.name + "\" is not a decodable picture";
      return nullptr;
    }
    t->width = img.width, t->height = img.height;
    t->image = img.image;
    // Textures keep the order of the file's images, so an image index serves directly as an index
    // here.
    model->textures.push_back(std::move(t));
  }
  // Follows a texture entry to its source image. Entries naming the same image share one Texture,
  // and an absent or bad index yields null, leaving the material untextured.
  auto textureOf = [&](int textureIndex) -> std::shared_ptr<Texture> {
    if (textureIndex < 0 || size_t(textureIndex) >= g.textures.size()) return nullptr;
    int src = g.textures[size_t(textureIndex)].source;
    if (src < 0 || size_t(src) >= model->textures.size()) return nullptr;
    return model->textures[size_t(src)];
  };
  for (const tinygltf::Material& gm : g.materials) {
    auto m = std::make_shared<Material>();
    const auto& pbr = gm.pbrMetallicRoughness;
    // Only BLEND selects the transparent shader; every other alpha mode is drawn as standard.
    m->shader = gm.alphaMode == "BLEND" ? "transparent" : "standard";
    m->SetColor("_Color", ColorOf(pbr.baseColorFactor, Color::White()));
    if (auto t = textureOf(pbr.baseColorTexture.index)) m->SetTexture("_MainTex", AssetRef<Texture>(t));
    Color e = ColorOf(gm.emissiveFactor, {0, 0, 0, 1});
    e.a = 1;
    // Black emission adds nothing, so the property is left unset.
    if (e.r > 0 || e.g > 0 || e.b > 0) m->SetColor("_EmissionColor", e);
    const float metallic = std::clamp(float(pbr.metallicFactor), 0.0f, 1.0f);
    const float roughness = std::clamp(float(pbr.roughnessFactor), 0.0f, 1.0f);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Roughness", roughness);
    m->SetFloat("_Glossiness", 1 - roughness);
    model->materials.push_back(std::move(m));
    // Grows in step with `materials`, so one index serves both lists.
    model->materialNames.push_back(gm.name);
  }

  // Meshes: one Mesh per triangle primitive; a glTF mesh's primitives are listed by its index.
  std::vector<std::vector<std::pair<const Mesh*, int>>> meshPrims(g.meshes.size());
  for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
    for (const tinygltf::Primitive& p : g.meshes[mi].primitives) {
      // A mode of -1 means the file gave none, which glTF defines as triangles. Strips and fans
      // are skipped here as well.
      if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines: not drawn
      auto pos = p.attributes.find("POSITION");
      if (pos == p.attributes.end()) {
        why = "mesh \"" + g.meshes[mi].name + "\" has a primitive without positions";
        return nullptr;
      }
      std::vector<float> xyz, nrm, uv;
      if (!r.Floats(pos->second, 3, xyz)) return nullptr;
      const size_t n = xyz.size() / 3;
      if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
        if (!r.Floats(it->second, 3, nrm)) return nullptr;
        // The comma runs Fail for its reason, then returns null.
        if (nrm.size() != xyz.size()) return r.Fail("mesh normals and positions differ in number"), nullptr;
      }
      if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end()) {
        if (!r.Floats(it->second, 2, uv)) return nullptr;
        if (uv.size() / 2 != n) return r.Fail("mesh texture coordinates and positions differ in number"), nullptr;
      }
      auto mesh = std::make_unique<Mesh>();
      std::vector<uint32_t> idx;
      // Without an index accessor, vertices are taken in order, three to a triangle: 0, 1, 2, then
      // 3, 4, 5.
      if (p.indices >= 0) {
        if (!r.Indices(p.indices, n, idx)) return nullptr;
      } else {
        idx.resize(n);
        for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(i);
      }
      // Guarantees that the corner loop below fills every index.
      if (idx.size() % 3 != 0) return r.Fail("a triangle primitive's index count is not a multiple of three"), nullptr;
      mesh->positions.resize(n);
      mesh->normals.resize(n);
      mesh->uvs.resize(n);
      for (size_t i = 0; i < n; ++i) {
        mesh->positions[i] = {-xyz[i * 3], xyz[i * 3 + 1], xyz[i * 3 + 2]};
        // Missing normals default to straight up.
        mesh->normals[i] = nrm.empty() ? Vec3{0, 1, 0} : Vec3{-nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]};
        // Texture rows count from the bottom; the file's v runs down from the top.
        mesh->uvs[i] = uv.empty() ? Vec2{0, 0} : Vec2{uv[i * 2], 1 - uv[i * 2 + 1]};
      }
      // The mirror reverses the winding; swapping two corners keeps the faces outward.
      mesh->indices.resize(idx.size());
      // Triangle (0, 1, 2) becomes (0, 2, 1).
      for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        mesh->indices[t] = idx[t];
        mesh->indices[t + 1] = idx[t + 2];
        mesh->indices[t + 2] = idx[t + 1];
      }
      // The box starts at a real vertex so that the origin is not included by accident; a mesh
      // without vertices keeps its default bounds.
      if (!mesh->positions.empty()) {
        mesh->boundsMin = mesh->boundsMax = mesh->positions[0];
        for (const Vec3& q : mesh->positions) {
          mesh->boundsMin = {std::min(mesh->boundsMin.x, q.x), std::min(mesh->boundsMin.y, q.y),
                             std::min(mesh->boundsMin.z, q.z)};
          mesh->boundsMax = {std::max(mesh->boundsMax.x, q.x), std::max(mesh->boundsMax.y, q.y),
                             std::max(mesh->boundsMax.z, q.z)};
        }
      }
      int material = p.material >= 0 && size_t(p.material) < model->materials.size() ? p.material : -1;
      // The raw pointer stays valid as `meshes` grows, because the vector moves its unique_ptrs
      // and not the Mesh objects.
      meshPrims[mi].push_back({mesh.get(), material});
      model->meshes.push_back(std::move(mesh));
    }
  }

  // Nodes: the default scene's trees (or every root when there is no scene), depth first.
  std::vector<int> parentOf(g.nodes.size(), -1);
  // Checks every node, even those outside the chosen scene: a child must exist, differ from its
  // parent and have no other parent.
  for (size_t i = 0; i < g.nodes.size(); ++i)
    for (int c : g.nodes[i].children) {
      if (c < 0 || size_t(c) >= g.nodes.size() || parentOf[size_t(c)] != -1 || size_t(c) == i) {
        why = "node \"" + g.nodes[i].name + "\" has a child that does not exist or has two parents";
        return nullptr;
      }
      parentOf[size_t(c)] = int(i);
    }
  std::vector<int> roots;
  if (!g.scenes.empty()) {
    // A missing or invalid default falls back to the first scene.
    int s = g.defaultScene >= 0 && size_t(g.defaultScene) < g.scenes.size() ? g.defaultScene : 0;
    roots = g.scenes[size_t(s)].nodes;
  } else {
    for (size_t i = 0; i < g.nodes.size(); ++i)
      if (parentOf[i] == -1) roots.push_back(int(i));
  }
  bool first = true;
  std::vector<char> seen(g.nodes.size(), 0);
  std::vector<std::pair<int, int>> stack;  // (file node, our parent node)
  // Pushed in reverse so that the stack pops roots in file order; children are handled the same
  // way below.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1});
  while (!stack.empty()) {
    auto [gi, parent] = stack.back();
    stack.pop_back();
    // Parent checks alone let a loop such as 0 to 1 to 0 through. If the scene starts at 0, the
    // second visit is caught here, which also guarantees that the walk ends.
    if (gi < 0 || size_t(gi) >= g.nodes.size() || seen[size_t(gi)]) {
      why = "the scene's node tree names a node that does not exist or names one twice";
      return nullptr;
    }
    seen[size_t(gi)] = 1;
    const tinygltf::Node& gn = g.nodes[size_t(gi)];
    ModelNode node;
    node.name = gn.name;
    node.parent = parent;
    node.local = NodeMatrix(gn);
    // A parent is stored before its children are pushed, so its pose is already final. Parents
    // thus always have lower indices than their children.
    node.model = parent >= 0 ? model->nodes[size_t(parent)].model * node.local : node.local;
    const int self = int(model->nodes.size());
    model->nodes.push_back(node);
    if (gn.mesh >= 0) {
      if (size_t(gn.mesh) >= g.meshes.size()) {
        why = "node \"" + gn.name + "\" names a mesh that does not exist";
        return nullptr;
      }
      // Nodes naming the same mesh each get their own parts, sharing the Mesh but not the pose. A
      // mesh with only skipped primitives adds none.
      for (auto [mesh, material] : meshPrims[size_t(gn.mesh)]) {
        ModelPart part;
        part.mesh = mesh;
        part.node = self;
        part.material = material;
        if (material >= 0) part.materialName = model->materialNames[size_t(material)];
        GrowBounds(*model, *mesh, node.model, first);
        model->parts.push_back(std::move(part));
      }
    }
    for (auto c = gn.children.rbegin(); c != gn.children.rend(); ++c) stack.push_back({*c, self});
  }
  if (model->parts.empty()) {
    why = "it has no triangle meshes to draw";
    return nullptr;
  }
  return model;
}

}  // namespace rr
