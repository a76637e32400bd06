// Reading: JSON text -> a tree of Blueprints (structure and ids), then every field value is
// validated against its reflected type, following asset and prefab references into their own
// files. Nothing is created until everything reachable is known to be good.
// Creating: objects and components are made detached from the scene, every field is written
// (a prefab's own values first, then the instance's overrides), and only then the trees join
// the scene and their hooks run.
#include "platform/engine/scene/SceneLoader.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/Prefab.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace rr {

using json = nlohmann::json;

struct CompBP {
  const ComponentType* type = nullptr;
  const json* fields = nullptr;
  std::string ptr;
};

struct OverrideBP {
  std::string childPath;
  const ComponentType* type = nullptr;
  const json* fields = nullptr;
  std::string ptr;
};

struct Blueprint {
  std::shared_ptr<const json> doc;  // keeps the parsed file alive for the field pointers
  std::string file;
  std::string ptr;
  std::string id;
  int height = 1;  // levels of objects from this one down, a prefab's own included
  std::string name = "Object";
  bool hasName = false;
  std::string tag = "Untagged";
  bool hasTag = false;
  int layer = 0;
  bool hasLayer = false;
  bool active = true;
  bool hasActive = false;
  bool keep = false;
  Vec3 pos{};
  bool hasPos = false;
  Quat rot{};
  bool hasRot = false;
  Vec3 scale{1, 1, 1};
  bool hasScale = false;
  std::vector<CompBP> comps;
  std::vector<Blueprint> children;
  std::shared_ptr<const Prefab> prefab;
  std::vector<OverrideBP> overrides;
};

Prefab::Prefab(std::shared_ptr<const Blueprint> bp) : bp_(std::move(bp)) {}
Prefab::~Prefab() = default;
const std::string& Prefab::Name() const {
  const Blueprint* b = bp_.get();
  while (!b->hasName && b->prefab) b = &b->prefab->Root();
  return b->name;
}

namespace {

// --- Effective view of a blueprint (a prefab instance shows its prefab's contents) ---

const std::string& EffName(const Blueprint& b) {
  if (b.hasName || !b.prefab) return b.name;
  return EffName(b.prefab->Root());
}

void EffChildren(const Blueprint& b, std::vector<const Blueprint*>& out) {
  if (b.prefab) EffChildren(b.prefab->Root(), out);
  for (const auto& c : b.children) out.push_back(&c);
}

void EffComps(const Blueprint& b, std::vector<const ComponentType*>& out) {
  if (b.prefab) EffComps(b.prefab->Root(), out);
  for (const auto& c : b.comps) out.push_back(c.type);
}

const Blueprint* FindPath(const Blueprint& root, std::string_view path) {
  const Blueprint* cur = &root;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    std::vector<const Blueprint*> kids;
    EffChildren(*cur, kids);
    const Blueprint* next = nullptr;
    for (const Blueprint* k : kids)
      if (EffName(*k) == part) {
        next = k;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur;
}

std::string Escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string Join(const std::string& ptr, std::string_view key) { return ptr + "/" + Escape(key); }
std::string Join(const std::string& ptr, size_t i) { return ptr + "/" + std::to_string(i); }

std::string Kind(const json& j) {
  if (j.is_number_integer()) return "an integer";
  if (j.is_number()) return "a number";
  if (j.is_string()) return "a string";
  if (j.is_boolean()) return "a bool";
  if (j.is_null()) return "null";
  if (j.is_array()) return "an array";
  return "an object";
}

bool NumberArray(const json& j, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  return std::all_of(j.begin(), j.end(), [](const json& v) { return v.is_number(); });
}

// Deeper trees are refused: every walk over a tree (reading, creating, activating) recurses.
constexpr int kMaxDepth = 256;

// A number that an int holds as written.
bool FitsInt(const json& j) {
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= uint64_t(INT32_MAX);
  if (j.is_number_integer()) return j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
  return false;
}

// A number that a float holds without becoming infinite.
bool FitsFloat(const json& j) {
  if (!j.is_number_float()) return j.is_number();
  double d = j.get<double>();
  return std::isfinite(d) && std::fabs(d) <= double(FLT_MAX);
}

// The text of a JSON library exception without its "[json.exception.kind.id] " prefix.
std::string JsonWhat(const json::exception& e) {
  std::string what = e.what();
  if (what.starts_with("[json.exception.")) {
    size_t end = what.find("] ");
    if (end != std::string::npos) what.erase(0, end + 2);
  }
  return what;
}

bool HexColor(const std::string& s, Color* out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  auto hex = [&](size_t i, float& dst) {
    int v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = s[k];
      v *= 16;
      if (c >= '0' && c <= '9') v += c - '0';
      else if (c >= 'a' && c <= 'f') v += c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v += c - 'A' + 10;
      else return false;
    }
    dst = float(v) / 255.0f;
    return true;
  };
  Color c;
  if (!hex(1, c.r) || !hex(3, c.g) || !hex(5, c.b)) return false;
  c.a = 1;
  if (s.size() == 9 && !hex(7, c.a)) return false;
  if (out) *out = c;
  return true;
}

bool ReadText(AssetCache& cache, const std::string& path, std::string& text, std::string& why) {
  auto full = cache.Resolve(path);
  if (!full) {
    why = "the path must stay inside the assets folder";
    return false;
  }
  std::ifstream in(*full, std::ios::binary);
  if (!in) {
    why = "no such file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// --- Reading ---

class FileReader {
 public:
  FileReader(AssetCache& cache, std::vector<std::string>& errors, std::vector<std::string>& chain, std::string file)
      : cache_(cache), errors_(errors), chain_(chain), file_(std::move(file)) {}

  bool Parse(std::string_view text) {
    try {
      doc_ = std::make_shared<const json>(json::parse(text));
    } catch (const json::exception& e) {
      // Syntax errors, and numbers past a double ("number overflow parsing '1e400'").
      Error("", "invalid JSON: " + JsonWhat(e));
      return false;
    }
    return true;
  }
  // Runs one step of reading; a JSON library exception in it (a value the checks let through)
  // is a data error at `ptr` rather than an abort.
  template <class F>
  void Guarded(const std::string& ptr, F&& step) {
    try {
      step();
    } catch (const json::exception& e) {
      Error(ptr, JsonWhat(e));
    }
  }
  const json& Doc() const { return *doc_; }
  std::shared_ptr<const json> DocPtr() const { return doc_; }
  bool Failed() const { return failed_; }
  void Error(const std::string& ptr, const std::string& msg) {
    errors_.push_back(file_ + ": " + (ptr.empty() ? std::string("/") : ptr) + ": " + msg);
    failed_ = true;
  }

  // Structure of one object (and its subtree, `depth` the object's level, 1 for a root); ids are
  // registered as they are met.
  void ReadObject(const json& j, const std::string& ptr, Blueprint& bp, int depth = 1) {
    Guarded(ptr, [&] { ReadObjectIn(j, ptr, bp, depth); });
  }
  void ReadObjectIn(const json& j, const std::string& ptr, Blueprint& bp, int depth) {
    bp.doc = doc_;
    bp.file = file_;
    bp.ptr = ptr;
    if (!j.is_object()) {
      Error(ptr, "an object must be a JSON object, found " + Kind(j));
      return;
    }
    static const char* kKeys[] = {"id",        "name",       "tag",      "layer",  "active",   "keep",
                                  "transform", "components", "children", "prefab", "overrides"};
    const TypeRegistry& reg = TypeRegistry::Instance();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (std::find(std::begin(kKeys), std::end(kKeys), k) != std::end(kKeys)) continue;
      if (const std::string* typeName = reg.ObjectKeyType(k)) {
        const ComponentType* t = reg.Find(*typeName);
        if (!t) Error(Join(ptr, k), "unknown component type " + *typeName);
        else if (!it.value().is_object()) Error(Join(ptr, k), "expected an object, found " + Kind(it.value()));
        else bp.comps.push_back({t, &it.value(), Join(ptr, k)});
        continue;
      }
      Error(Join(ptr, k), "unknown key \"" + k + "\"");
    }
    if (auto it = j.find("id"); it != j.end()) {
      if (!it->is_string() || it->get<std::string>().empty())
        Error(Join(ptr, "id"), "an id must be a non-empty string");
      else {
        bp.id = it->get<std::string>();
        if (!ids_.emplace(bp.id, &bp).second) Error(Join(ptr, "id"), "duplicate id \"" + bp.id + "\"");
      }
    }
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) Error(Join(ptr, "name"), "expected a string, found " + Kind(*it));
      else bp.name = it->get<std::string>(), bp.hasName = true;
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (!it->is_string()) Error(Join(ptr, "tag"), "expected a string, found " + Kind(*it));
      else bp.tag = it->get<std::string>(), bp.hasTag = true;
    }
    if (auto it = j.find("layer"); it != j.end()) {
      if (!it->is_number_integer()) Error(Join(ptr, "layer"), "expected an integer, found " + Kind(*it));
      else if (!FitsInt(*it)) Error(Join(ptr, "layer"), "integer out of range");
      else bp.layer = it->get<int>(), bp.hasLayer = true;
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) Error(Join(ptr, "active"), "expected a bool, found " + Kind(*it));
      else bp.active = it->get<bool>(), bp.hasActive = true;
    }
    if (auto it = j.find("keep"); it != j.end()) {
      if (!it->is_boolean()) Error(Join(ptr, "keep"), "expected a bool, found " + Kind(*it));
      else bp.keep = it->get<bool>();
    }
    if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, Join(ptr, "transform"), bp);
    if (auto it = j.find("prefab"); it != j.end()) {
      if (!it->is_string()) Error(Join(ptr, "prefab"), "expected a path, found " + Kind(*it));
      else bp.prefab = LoadPrefab(it->get<std::string>(), Join(ptr, "prefab"));
      if (bp.prefab) {
        bp.height = bp.prefab->Root().height;
        if (depth - 1 + bp.height > kMaxDepth) {
          TooDeep(Join(ptr, "prefab"));
          bp.prefab = nullptr;
        }
      }
    }
    if (auto it = j.find("components"); it != j.end()) {
      std::string cp = Join(ptr, "components");
      if (!it->is_array()) Error(cp, "expected an array, found " + Kind(*it));
      else
        for (size_t i = 0; i < it->size(); ++i) ReadComponent((*it)[i], Join(cp, i), bp);
    }
    if (auto it = j.find("overrides"); it != j.end()) {
      std::string op = Join(ptr, "overrides");
      if (!j.contains("prefab")) Error(op, "overrides need a \"prefab\"");
      else if (!it->is_object()) Error(op, "expected an object, found " + Kind(*it));
      else if (bp.prefab)
        for (auto o = it->begin(); o != it->end(); ++o) ReadOverride(o.key(), o.value(), Join(op, o.key()), bp);
    }
    if (auto it = j.find("children"); it != j.end()) {
      std::string chp = Join(ptr, "children");
      if (!it->is_array()) Error(chp, "expected an array, found " + Kind(*it));
      else if (!it->empty() && depth >= kMaxDepth) TooDeep(Join(chp, 0));
      else {
        bp.children.resize(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
          ReadObject((*it)[i], Join(chp, i), bp.children[i], depth + 1);
          bp.height = std::max(bp.height, bp.children[i].height + 1);
        }
      }
    }
  }
  void TooDeep(const std::string& ptr) {
    if (std::exchange(tooDeepReported_, true)) failed_ = true;  // one message is enough
    else Error(ptr, "objects nest more than " + std::to_string(kMaxDepth) + " levels deep");
  }

  // Field values of every component and override in the tree.
  void ValidateTree(const Blueprint& bp) {
    for (const auto& c : bp.comps) {
      if (c.fields) ValidateFields(c.type->fields, c.type->name, *c.fields, c.ptr);
      ValidateRequired(*c.type, c.fields, c.ptr, true);
    }
    for (const auto& o : bp.overrides) {
      ValidateFields(o.type->fields, o.type->name, *o.fields, o.ptr);
      ValidateRequired(*o.type, o.fields, o.ptr, false);
    }
    for (const auto& ch : bp.children) ValidateTree(ch);
  }

  // The type's required fields: present and not null (an override only may not set null).
  void ValidateRequired(const ComponentType& type, const json* fields, const std::string& ptr, bool mustBeGiven) {
    for (const std::string& name : type.required) {
      const json* v = nullptr;
      if (fields && fields->is_object())
        if (auto it = fields->find(name); it != fields->end()) v = &*it;
      if (v ? v->is_null() : mustBeGiven)
        Error(Join(ptr, name), type.name + " needs its \"" + name + "\", found " + (v ? "null" : "none"));
    }
    for (const std::string& name : type.notEmpty) {
      const json* v = nullptr;
      if (fields && fields->is_object())
        if (auto it = fields->find(name); it != fields->end()) v = &*it;
      if (v ? (v->is_array() && v->empty()) : mustBeGiven)
        Error(Join(ptr, name), type.name + " needs at least one entry in \"" + name + "\"");
    }
  }

  // A data asset: { "type": ..., "fields": { ... } }, validated without object references.
  std::shared_ptr<Asset> ReadData(const std::string& path) {
    const json& j = *doc_;
    if (!j.is_object()) {
      Error("", "a data file must be a JSON object");
      return nullptr;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "type" && it.key() != "fields") Error(Join("", it.key()), "unknown key \"" + it.key() + "\"");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) {
      Error("/type", "a data file needs its \"type\"");
      return nullptr;
    }
    const AssetKind* kind = TypeRegistry::Instance().FindAsset(t->get<std::string>());
    if (!kind || !kind->record) {
      Error("/type", "unknown data type " + t->get<std::string>());
      return nullptr;
    }
    noRefs_ = true;
    static const json kEmpty = json::object();
    auto f = j.find("fields");
    const json& fields = f == j.end() ? kEmpty : *f;
    Guarded("/fields", [&] { ValidateFields(kind->record->fields, kind->name, fields, "/fields"); });
    if (failed_) return nullptr;
    std::shared_ptr<Asset> asset = kind->createData();
    asset->SetAssetPath(path);
    Guarded("/fields", [&] { ApplyRecordValues(kind->recordOf(asset.get()), kind->record->fields, fields); });
    if (failed_) return nullptr;
    return asset;
  }

  std::map<std::string, const Blueprint*>& Ids() { return ids_; }

 private:
  // Every number of an array of numbers fits a float; an error at each one that does not.
  bool FloatsFit(const json& arr, const std::string& ptr) {
    bool ok = true;
    for (size_t i = 0; i < arr.size(); ++i)
      if (!FitsFloat(arr[i])) {
        Error(Join(ptr, i), "number out of range");
        ok = false;
      }
    return ok;
  }

  void ReadTransform(const json& j, const std::string& ptr, Blueprint& bp) {
    if (!j.is_object()) {
      Error(ptr, "expected an object, found " + Kind(j));
      return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      if (k == "position" || k == "scale") {
        if (!NumberArray(v, 3)) Error(Join(ptr, k), "expected [x, y, z], found " + Kind(v));
        else if (!FloatsFit(v, Join(ptr, k))) continue;
        else if (k == "position") bp.pos = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}, bp.hasPos = true;
        else bp.scale = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}, bp.hasScale = true;
      } else if (k == "rotation") {
        if (!NumberArray(v, 4)) Error(Join(ptr, k), "expected [x, y, z, w], found " + Kind(v));
        else if (FloatsFit(v, Join(ptr, k)))
          bp.rot = Quat{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()}.Normalized(),
          bp.hasRot = true;
      } else if (k == "euler") {
        if (!NumberArray(v, 3)) Error(Join(ptr, k), "expected [x, y, z] degrees, found " + Kind(v));
        else if (FloatsFit(v, Join(ptr, k)))
          bp.rot = Quat::Euler(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()), bp.hasRot = true;
      } else {
        Error(Join(ptr, k), "unknown key \"" + k + "\"");
      }
    }
    if (j.contains("rotation") && j.contains("euler")) Error(ptr, "give either \"rotation\" or \"euler\", not both");
  }

  void ReadComponent(const json& j, const std::string& ptr, Blueprint& bp) {
    if (!j.is_object()) {
      Error(ptr, "a component must be a JSON object, found " + Kind(j));
      return;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "type" && it.key() != "fields") Error(Join(ptr, it.key()), "unknown key \"" + it.key() + "\"");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) {
      Error(Join(ptr, "type"), "a component needs its \"type\"");
      return;
    }
    const ComponentType* type = TypeRegistry::Instance().Find(t->get<std::string>());
    if (!type) {
      Error(Join(ptr, "type"), "unknown component type " + t->get<std::string>());
      return;
    }
    if (!type->create) {
      Error(Join(ptr, "type"), type->name + " cannot be created from data");
      return;
    }
    CompBP c{type, nullptr, Join(ptr, "fields")};
    if (auto f = j.find("fields"); f != j.end()) {
      if (!f->is_object()) Error(c.ptr, "expected an object, found " + Kind(*f));
      else c.fields = &*f;
    }
    bp.comps.push_back(c);
  }

  void ReadOverride(const std::string& key, const json& v, const std::string& ptr, Blueprint& bp) {
    size_t slash = key.rfind('/');
    std::string childPath = slash == std::string::npos ? "" : key.substr(0, slash);
    std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
    const ComponentType* type = TypeRegistry::Instance().Find(typeName);
    if (!type) {
      Error(ptr, "unknown component type " + typeName);
      return;
    }
    const Blueprint* target = childPath.empty() ? &bp.prefab->Root() : FindPath(bp.prefab->Root(), childPath);
    if (!target) {
      Error(ptr, "the prefab has no child \"" + childPath + "\"");
      return;
    }
    std::vector<const ComponentType*> comps;
    EffComps(*target, comps);
    if (std::none_of(comps.begin(), comps.end(), [&](const ComponentType* c) { return c->IsA(*type); })) {
      Error(ptr, "the prefab's " + (childPath.empty() ? std::string("root") : "\"" + childPath + "\"") + " has no " +
                     typeName);
      return;
    }
    if (!v.is_object()) {
      Error(ptr, "expected an object, found " + Kind(v));
      return;
    }
    bp.overrides.push_back({childPath, type, &v, ptr});
  }

  std::shared_ptr<const Prefab> LoadPrefab(const std::string& path, const std::string& ptr);
  std::shared_ptr<Asset> LoadAsset(const TypeDesc& desc, const std::string& path, const std::string& ptr);

  void ValidateFields(const std::vector<FieldInfo>& fields, const std::string& typeName, const json& obj,
                      const std::string& ptr) {
    if (!obj.is_object()) {
      Error(ptr, "expected an object, found " + Kind(obj));
      return;
    }
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const FieldInfo* f = nullptr;
      for (const auto& fi : fields)
        if (fi.name == it.key()) f = &fi;
      if (!f) {
        Error(Join(ptr, it.key()), "unknown field \"" + it.key() + "\" of " + typeName);
        continue;
      }
      ValidateValue(*f->type, it.value(), Join(ptr, it.key()));
    }
  }

  const Blueprint* RefTarget(const json& j, const std::string& ptr) {
    if (noRefs_) {
      Error(ptr, "data files cannot refer to scene objects");
      return nullptr;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "ref" && it.key() != "path") Error(Join(ptr, it.key()), "unknown key \"" + it.key() + "\"");
    auto r = j.find("ref");
    if (r == j.end() || !r->is_string()) {
      Error(ptr, "a reference needs \"ref\": an object id");
      return nullptr;
    }
    auto idIt = ids_.find(r->get<std::string>());
    if (idIt == ids_.end()) {
      Error(ptr, "dangling reference \"" + r->get<std::string>() + "\"");
      return nullptr;
    }
    const Blueprint* target = idIt->second;
    if (auto p = j.find("path"); p != j.end()) {
      if (!p->is_string()) {
        Error(Join(ptr, "path"), "expected a string, found " + Kind(*p));
        return nullptr;
      }
      target = FindPath(*target, p->get<std::string>());
      if (!target) {
        Error(Join(ptr, "path"), "\"" + r->get<std::string>() + "\" has no child \"" + p->get<std::string>() + "\"");
        return nullptr;
      }
    }
    return target;
  }

  void ValidateValue(const TypeDesc& d, const json& j, const std::string& ptr) {
    Guarded(ptr, [&] { ValidateValueIn(d, j, ptr); });
  }
  void ValidateValueIn(const TypeDesc& d, const json& j, const std::string& ptr) {
    auto expect = [&](const char* what) { Error(ptr, std::string("expected ") + what + ", found " + Kind(j)); };
    switch (d.kind) {
      case ValueKind::Bool:
        if (!j.is_boolean()) expect("a bool");
        return;
      case ValueKind::Int:
        if (!j.is_number_integer()) expect("an integer");
        else if (!FitsInt(j)) Error(ptr, "integer out of range");
        return;
      case ValueKind::Float:
        if (!j.is_number()) expect("a number");
        else if (!FitsFloat(j)) Error(ptr, "number out of range");
        return;
      case ValueKind::Double:
        if (!j.is_number()) expect("a number");
        return;
      case ValueKind::String:
        if (!j.is_string()) expect("a string");
        return;
      case ValueKind::Vec2:
        if (!NumberArray(j, 2)) expect("[x, y]");
        else FloatsFit(j, ptr);
        return;
      case ValueKind::Vec3:
        if (!NumberArray(j, 3)) expect("[x, y, z]");
        else FloatsFit(j, ptr);
        return;
      case ValueKind::Quat:
        if (j.is_object()) {
          if (j.size() != 1 || !j.contains("euler") || !NumberArray(j["euler"], 3)) expect("{ \"euler\": [x, y, z] }");
          else FloatsFit(j["euler"], Join(ptr, "euler"));
        } else if (!NumberArray(j, 4)) {
          expect("[x, y, z, w] or { \"euler\": [x, y, z] }");
        } else {
          FloatsFit(j, ptr);
        }
        return;
      case ValueKind::Color:
        if (j.is_string()) {
          if (!HexColor(j.get<std::string>(), nullptr)) Error(ptr, "expected a colour like \"#ff8800\"");
        } else if (!NumberArray(j, 3) && !NumberArray(j, 4)) {
          expect("[r, g, b, a] or \"#rrggbb\"");
        } else {
          FloatsFit(j, ptr);
        }
        return;
      case ValueKind::Enum: {
        std::string names;
        for (const auto& [n, v] : d.enumValues) names += (names.empty() ? "" : ", ") + n;
        if (j.is_string()) {
          for (const auto& [n, v] : d.enumValues)
            if (n == j.get<std::string>()) return;
          Error(ptr, "unknown value \"" + j.get<std::string>() + "\" of " + d.name + " (one of: " + names + ")");
        } else if (j.is_number_integer()) {
          for (const auto& [n, v] : d.enumValues)
            if (v == j.get<int64_t>()) return;
          Error(ptr, "unknown value " + j.dump() + " of " + d.name + " (one of: " + names + ")");
        } else {
          expect(("one of: " + names).c_str());
        }
        return;
      }
      case ValueKind::ObjectRef:
      case ValueKind::ComponentRef: {
        if (j.is_null()) return;
        if (!j.is_object()) return expect("{ \"ref\": id } or null");
        const Blueprint* target = RefTarget(j, ptr);
        if (!target || d.kind == ValueKind::ObjectRef) return;
        const ComponentType* want = TypeRegistry::Instance().Find(*d.target);
        if (!want) return Error(ptr, detail::ReadableTypeName(*d.target) + " is not a registered component type");
        std::vector<const ComponentType*> comps;
        EffComps(*target, comps);
        if (std::none_of(comps.begin(), comps.end(), [&](const ComponentType* c) { return c->IsA(*want); }))
          Error(ptr, "\"" + j["ref"].get<std::string>() + "\" has no " + want->name);
        return;
      }
      case ValueKind::Asset: {
        if (j.is_null()) return;
        if (!j.is_object() || j.size() != 1 || !j.contains("asset") || !j["asset"].is_string())
          return expect("{ \"asset\": path } or null");
        LoadAsset(d, j["asset"].get<std::string>(), Join(ptr, "asset"));
        return;
      }
      case ValueKind::Template: {
        if (j.is_null()) return;
        if (j.is_object() && j.contains("asset")) {
          if (j.size() != 1 || !j["asset"].is_string()) return expect("{ \"asset\": prefab path }");
          LoadPrefab(j["asset"].get<std::string>(), Join(ptr, "asset"));
          return;
        }
        if (j.is_object() && j.contains("ref")) {
          RefTarget(j, ptr);
          return;
        }
        return expect("{ \"asset\": prefab path }, { \"ref\": id } or null");
      }
      case ValueKind::Record: return ValidateFields(d.fields, d.name, j, ptr);
      case ValueKind::Array:
        if (!j.is_array()) return expect("an array");
        for (size_t i = 0; i < j.size(); ++i) ValidateValue(*d.element, j[i], Join(ptr, i));
        return;
      case ValueKind::Event:
        if (!j.is_array()) return expect("a list of calls");
        for (size_t i = 0; i < j.size(); ++i) Guarded(Join(ptr, i), [&] { ValidateCall(j[i], Join(ptr, i)); });
        return;
    }
  }

  void ValidateCall(const json& j, const std::string& ptr) {
    if (!j.is_object()) return Error(ptr, "a call must be a JSON object, found " + Kind(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k != "target" && k != "path" && k != "type" && k != "call" && k != "arg" && k != "dynamic")
        Error(Join(ptr, k), "unknown key \"" + k + "\"");
    }
    if (noRefs_) return Error(ptr, "data files cannot refer to scene objects");
    auto target = j.find("target");
    auto type = j.find("type");
    auto call = j.find("call");
    if (target == j.end() || !target->is_string()) return Error(Join(ptr, "target"), "a call needs its \"target\" id");
    if (type == j.end() || !type->is_string())
      return Error(Join(ptr, "type"), "a call needs the target's component \"type\"");
    if (call == j.end() || !call->is_string())
      return Error(Join(ptr, "call"), "a call needs the operation to \"call\"");
    json ref = {{"ref", *target}};
    if (auto p = j.find("path"); p != j.end()) ref["path"] = *p;
    const Blueprint* tb = RefTarget(ref, ptr);
    if (!tb) return;
    const ComponentType* t = TypeRegistry::Instance().Find(type->get<std::string>());
    if (!t) return Error(Join(ptr, "type"), "unknown component type " + type->get<std::string>());
    std::vector<const ComponentType*> comps;
    EffComps(*tb, comps);
    if (std::none_of(comps.begin(), comps.end(), [&](const ComponentType* c) { return c->IsA(*t); }))
      return Error(Join(ptr, "type"), "\"" + target->get<std::string>() + "\" has no " + t->name);
    const OpInfo* op = t->FindOp(call->get<std::string>());
    if (!op) return Error(Join(ptr, "call"), "unknown operation " + t->name + "." + call->get<std::string>());
    bool dynamic = false;
    if (auto dyn = j.find("dynamic"); dyn != j.end()) {
      if (!dyn->is_boolean()) return Error(Join(ptr, "dynamic"), "expected a bool, found " + Kind(*dyn));
      dynamic = dyn->get<bool>();
    }
    auto arg = j.find("arg");
    std::string ap = Join(ptr, "arg");
    if (dynamic) {
      if (arg != j.end()) Error(ap, "a dynamic call takes the event's value, not an \"arg\"");
      return;
    }
    switch (op->arg) {
      case ArgKind::None:
        if (arg != j.end()) Error(ap, op->name + " takes no argument");
        break;
      case ArgKind::Bool:
        if (arg == j.end() || !arg->is_boolean()) Error(ap, op->name + " takes a bool");
        break;
      case ArgKind::Int:
        if (arg == j.end() || !arg->is_number_integer()) Error(ap, op->name + " takes an integer");
        else if (!FitsInt(*arg)) Error(ap, "integer out of range");
        break;
      case ArgKind::Float:
        if (arg == j.end() || !arg->is_number()) Error(ap, op->name + " takes a number");
        else if (!FitsFloat(*arg)) Error(ap, "number out of range");
        break;
      case ArgKind::String:
        if (arg == j.end() || !arg->is_string()) Error(ap, op->name + " takes a string");
        break;
      case ArgKind::Object:
        if (arg == j.end() || !(arg->is_null() || (arg->is_object() && RefTarget(*arg, ap))))
          Error(ap, op->name + " takes an object: { \"ref\": id } or null");
        break;
    }
  }

  // Data assets have no scene objects, so their values can be written straight away.
  void ApplyRecordValues(void* owner, const std::vector<FieldInfo>& fields, const json& obj);

  AssetCache& cache_;
  std::vector<std::string>& errors_;
  std::vector<std::string>& chain_;
  std::string file_;
  std::shared_ptr<const json> doc_;
  std::map<std::string, const Blueprint*> ids_;
  bool failed_ = false;
  bool noRefs_ = false;
  bool tooDeepReported_ = false;

  friend class Applier;
};

// --- Writing values (after validation, so only well-formed input arrives here) ---

struct Scope {
  std::map<std::string, SceneObject*> ids;
};

class Applier {
 public:
  Applier(AssetCache& cache, Scope* scope) : cache_(cache), scope_(scope) {}

  void Fields(void* owner, const std::vector<FieldInfo>& fields, const json& obj) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
      for (const auto& f : fields)
        if (f.name == it.key()) {
          Value(*f.type, it.value(), f.Get(owner));
          break;
        }
  }

  SceneObject* Resolve(const json& ref) {
    if (!scope_ || !ref.is_object()) return nullptr;
    auto it = scope_->ids.find(ref["ref"].get<std::string>());
    if (it == scope_->ids.end()) return nullptr;
    SceneObject* o = it->second;
    if (auto p = ref.find("path"); p != ref.end()) o = o->FindChild(p->get<std::string>());
    return o;
  }

  void Value(const TypeDesc& d, const json& j, void* dst) {
    switch (d.kind) {
      case ValueKind::Bool: *static_cast<bool*>(dst) = j.get<bool>(); return;
      case ValueKind::Int: *static_cast<int*>(dst) = j.get<int>(); return;
      case ValueKind::Float: *static_cast<float*>(dst) = j.get<float>(); return;
      case ValueKind::Double: *static_cast<double*>(dst) = j.get<double>(); return;
      case ValueKind::String: *static_cast<std::string*>(dst) = j.get<std::string>(); return;
      case ValueKind::Vec2: *static_cast<Vec2*>(dst) = {j[0].get<float>(), j[1].get<float>()}; return;
      case ValueKind::Vec3:
        *static_cast<Vec3*>(dst) = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return;
      case ValueKind::Quat:
        if (j.is_object()) {
          const json& e = j["euler"];
          *static_cast<Quat*>(dst) = Quat::Euler(e[0].get<float>(), e[1].get<float>(), e[2].get<float>());
        } else {
          *static_cast<Quat*>(dst) =
              Quat{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()}.Normalized();
        }
        return;
      case ValueKind::Color: {
        Color c;
        if (j.is_string()) HexColor(j.get<std::string>(), &c);
        else c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
        *static_cast<Color*>(dst) = c;
        return;
      }
      case ValueKind::Enum:
        if (j.is_string()) {
          for (const auto& [n, v] : d.enumValues)
            if (n == j.get<std::string>()) d.setEnum(dst, v);
        } else {
          d.setEnum(dst, j.get<int>());
        }
        return;
      case ValueKind::ObjectRef: {
        SceneObject* o = j.is_null() ? nullptr : Resolve(j);
        d.setHandle(dst, o ? o->GetHandle() : Handle{});
        return;
      }
      case ValueKind::ComponentRef: {
        SceneObject* o = j.is_null() ? nullptr : Resolve(j);
        const ComponentType* want = TypeRegistry::Instance().Find(*d.target);
        Component* c = (o && want) ? o->GetComponent(*want) : nullptr;
        d.setHandle(dst, c ? c->GetHandle() : Handle{});
        return;
      }
      case ValueKind::Asset: {
        if (j.is_null()) {
          d.setAsset(dst, nullptr, {});
          return;
        }
        std::string path = j["asset"].get<std::string>();
        d.setAsset(dst, cache_.Find(path), path);
        return;
      }
      case ValueKind::Template: {
        auto* t = static_cast<Template*>(dst);
        if (j.is_null()) *t = Template{};
        else if (j.contains("asset"))
          *t =
              Template::FromPrefab(std::dynamic_pointer_cast<const Prefab>(cache_.Find(j["asset"].get<std::string>())));
        else *t = Template::FromObject(Resolve(j));
        return;
      }
      case ValueKind::Record: Fields(dst, d.fields, j); return;
      case ValueKind::Array:
        d.resize(dst, j.size());
        for (size_t i = 0; i < j.size(); ++i) Value(*d.element, j[i], d.at(dst, i));
        return;
      case ValueKind::Event: {
        auto* e = static_cast<SceneEvent*>(dst);
        e->calls.clear();
        for (const json& c : j) {
          PersistentCall pc;
          json ref = {{"ref", c["target"]}};
          if (c.contains("path")) ref["path"] = c["path"];
          pc.target = Resolve(ref);
          pc.type = TypeRegistry::Instance().Find(c["type"].get<std::string>());
          pc.op = pc.type ? pc.type->FindOp(c["call"].get<std::string>()) : nullptr;
          pc.dynamic = c.value("dynamic", false);
          if (pc.op && c.contains("arg")) {
            const json& a = c["arg"];
            switch (pc.op->arg) {
              case ArgKind::Bool: pc.arg = OpArg::Bool(a.get<bool>()); break;
              case ArgKind::Int: pc.arg = OpArg::Int(a.get<int>()); break;
              case ArgKind::Float: pc.arg = OpArg::Float(a.get<float>()); break;
              case ArgKind::String: pc.arg = OpArg::String(a.get<std::string>()); break;
              case ArgKind::Object: {
                SceneObject* o = a.is_null() ? nullptr : Resolve(a);
                pc.arg = OpArg::ObjectArg(o ? o->GetHandle() : Handle{});
                break;
              }
              case ArgKind::None: break;
            }
          }
          e->calls.push_back(std::move(pc));
        }
        return;
      }
    }
  }

 private:
  AssetCache& cache_;
  Scope* scope_;
};

void FileReader::ApplyRecordValues(void* owner, const std::vector<FieldInfo>& fields, const json& obj) {
  Applier(cache_, nullptr).Fields(owner, fields, obj);
}

// --- Reading of referenced files ---

struct ChainGuard {
  std::vector<std::string>& chain;
  ChainGuard(std::vector<std::string>& c, const std::string& p) : chain(c) { chain.push_back(p); }
  ~ChainGuard() { chain.pop_back(); }
};

std::shared_ptr<const Prefab> ReadPrefabIn(const std::string& path, std::string_view text, AssetCache& cache,
                                           std::vector<std::string>& errors, std::vector<std::string>& chain,
                                           bool fromText);

std::shared_ptr<Asset> ReadDataIn(const std::string& path, AssetCache& cache, std::vector<std::string>& errors,
                                  std::vector<std::string>& chain, std::string* why);

std::shared_ptr<const Prefab> FileReader::LoadPrefab(const std::string& path, const std::string& ptr) {
  if (auto hit = std::dynamic_pointer_cast<const Prefab>(cache_.Find(path))) return hit;
  if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
    Error(ptr, "prefab \"" + path + "\" contains itself");
    return nullptr;
  }
  std::string text, why;
  if (!ReadText(cache_, path, text, why)) {
    Error(ptr, "missing prefab \"" + path + "\" (" + why + ")");
    return nullptr;
  }
  auto p = ReadPrefabIn(path, text, cache_, errors_, chain_, false);
  if (!p) Error(ptr, "prefab \"" + path + "\" has errors");
  return p;
}

std::shared_ptr<Asset> FileReader::LoadAsset(const TypeDesc& d, const std::string& path, const std::string& ptr) {
  std::shared_ptr<Asset> a = cache_.Find(path);
  if (!a) {
    const TypeRegistry& reg = TypeRegistry::Instance();
    const AssetKind* kind = reg.AssetKindFor(d);
    if (!kind) {
      Error(ptr, "no asset kind is registered for " + d.name);
      return nullptr;
    }
    if (kind->record) {
      if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
        Error(ptr, "data file \"" + path + "\" refers to itself");
        return nullptr;
      }
      std::string why;
      a = ReadDataIn(path, cache_, errors_, chain_, &why);
      if (!a) {
        Error(ptr, why.empty() ? "data file \"" + path + "\" has errors"
                               : "missing data file \"" + path + "\" (" + why + ")");
        return nullptr;
      }
    } else {
      std::string why;
      auto full = cache_.Resolve(path);
      if (!full) {
        Error(ptr, kind->name + " \"" + path + "\": the path must stay inside the assets folder");
        return nullptr;
      }
      a = kind->load(*full, why);
      if (!a) {
        Error(ptr, "missing " + kind->name + " \"" + path + "\"" + (why.empty() ? "" : " (" + why + ")"));
        return nullptr;
      }
      a->SetAssetPath(path);
      cache_.Insert(path, a);
    }
  }
  if (!d.acceptsAsset(*a)) {
    Error(ptr, "\"" + path + "\" is not a " + d.name);
    return nullptr;
  }
  return a;
}

std::shared_ptr<const Prefab> ReadPrefabIn(const std::string& path, std::string_view text, AssetCache& cache,
                                           std::vector<std::string>& errors, std::vector<std::string>& chain,
                                           bool fromText) {
  ChainGuard guard(chain, path);
  FileReader r(cache, errors, chain, path);
  if (!r.Parse(text)) return nullptr;
  auto root = std::make_shared<Blueprint>();
  r.ReadObject(r.Doc(), "", *root);
  if (r.Failed()) return nullptr;
  r.ValidateTree(*root);
  if (r.Failed()) return nullptr;
  auto prefab = std::make_shared<Prefab>(root);
  prefab->SetAssetPath(path);
  if (!fromText) cache.Insert(path, prefab);
  return prefab;
}

std::shared_ptr<Asset> ReadDataIn(const std::string& path, AssetCache& cache, std::vector<std::string>& errors,
                                  std::vector<std::string>& chain, std::string* why) {
  std::string text;
  if (!ReadText(cache, path, text, *why)) return nullptr;
  why->clear();
  ChainGuard guard(chain, path);
  FileReader r(cache, errors, chain, path);
  if (!r.Parse(text)) return nullptr;
  auto asset = r.ReadData(path);
  if (asset) cache.Insert(path, asset);
  return asset;
}

std::shared_ptr<const SceneFile> ReadSceneIn(const std::string& path, std::string_view text, AssetCache& cache,
                                             std::vector<std::string>& errors) {
  std::vector<std::string> chain{path};
  FileReader r(cache, errors, chain, path);
  if (!r.Parse(text)) return nullptr;
  const json& doc = r.Doc();
  if (!doc.is_object()) {
    r.Error("", "a scene must be a JSON object with \"objects\"");
    return nullptr;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") r.Error(Join("", it.key()), "unknown key \"" + it.key() + "\"");
  auto objs = doc.find("objects");
  if (objs == doc.end() || !objs->is_array()) {
    r.Error("/objects", "a scene needs an \"objects\" array");
    return nullptr;
  }
  auto scene = std::make_shared<SceneFile>();
  scene->path = path;
  // Blueprints are kept in shared pointers so the id table's pointers stay valid.
  std::vector<std::shared_ptr<Blueprint>> roots;
  for (size_t i = 0; i < objs->size(); ++i) {
    auto bp = std::make_shared<Blueprint>();
    roots.push_back(bp);
    r.ReadObject((*objs)[i], Join("/objects", i), *bp);
  }
  if (r.Failed()) return nullptr;
  for (const auto& bp : roots) r.ValidateTree(*bp);
  if (r.Failed()) return nullptr;
  for (auto& bp : roots) scene->roots.push_back(bp);
  scene->objectCount = r.Ids().size();
  return scene;
}

// --- Creating ---

struct Pending {
  Component* component;
  const std::vector<FieldInfo>* fields;
  const json* values;
  Scope* scope;
};

class Builder {
 public:
  Builder(World& world) : world_(world) {}

  SceneObject* Build(const Blueprint& bp, Scope& scope) {
    SceneObject* o;
    if (bp.prefab) {
      scopes_.emplace_back();
      o = Build(bp.prefab->Root(), scopes_.back());
      if (bp.hasName) o->SetName(bp.name);
      if (bp.hasTag) o->SetTag(bp.tag);
      if (bp.hasLayer) o->SetLayer(bp.layer);
      if (bp.hasActive) SetActiveSelf(*o, bp.active);
      if (bp.keep) o->KeepAcrossScenes();
      if (bp.hasPos) o->transform.SetLocalPosition(bp.pos);
      if (bp.hasRot) o->transform.SetLocalRotation(bp.rot);
      if (bp.hasScale) o->transform.SetLocalScale(bp.scale);
      AddComponents(*o, bp, scope);
      for (const auto& ov : bp.overrides) {
        SceneObject* target = ov.childPath.empty() ? o : o->FindChild(ov.childPath);
        Component* c = target ? target->GetComponent(*ov.type) : nullptr;
        if (c) pending_.push_back({c, &ov.type->fields, ov.fields, &scope});
      }
    } else {
      o = world_.NewDetachedObject(bp.name);
      o->SetTag(bp.tag);
      o->SetLayer(bp.layer);
      SetActiveSelf(*o, bp.active);
      if (bp.keep) o->KeepAcrossScenes();
      o->transform.SetLocalPosition(bp.pos);
      o->transform.SetLocalRotation(bp.rot);
      o->transform.SetLocalScale(bp.scale);
      AddComponents(*o, bp, scope);
    }
    for (const auto& ch : bp.children) {
      SceneObject* c = Build(ch, scope);
      Link(*c, *o);
    }
    if (!bp.id.empty()) scope.ids[bp.id] = o;
    return o;
  }

  void ApplyAll(AssetCache& cache) {
    for (const Pending& p : pending_) {
      Applier a(cache, p.scope);
      a.Fields(static_cast<Component*>(p.component), *p.fields, *p.values);
    }
    pending_.clear();
  }

  std::deque<Scope>& Scopes() { return scopes_; }

 private:
  void AddComponents(SceneObject& o, const Blueprint& bp, Scope& scope) {
    for (const auto& cb : bp.comps) {
      Component* c = o.AddComponent(*cb.type);  // the object is not in the scene: no hooks yet
      if (c && cb.fields) pending_.push_back({c, &cb.type->fields, cb.fields, &scope});
    }
  }
  static void SetActiveSelf(SceneObject& o, bool active) { o.SetActive(active); }
  static void Link(SceneObject& child, SceneObject& parent) {
    // Both are detached: SetParent only rewires (no hooks), keeping the local pose.
    child.SetParent(&parent, false);
  }

  World& world_;
  std::vector<Pending> pending_;
  std::deque<Scope> scopes_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

std::shared_ptr<const SceneFile> SceneLoader::ReadScene(const std::string& path, AssetCache& cache,
                                                        std::vector<std::string>& errors) {
  std::string text, why;
  if (!ReadText(cache, path, text, why)) {
    errors.push_back(path + ": /: cannot read the scene (" + why + ")");
    return nullptr;
  }
  return ReadSceneIn(path, text, cache, errors);
}

std::shared_ptr<const SceneFile> SceneLoader::ReadSceneText(const std::string& name, std::string_view text,
                                                            AssetCache& cache, std::vector<std::string>& errors) {
  return ReadSceneIn(name, text, cache, errors);
}

std::shared_ptr<const Prefab> SceneLoader::ReadPrefab(const std::string& path, AssetCache& cache,
                                                      std::vector<std::string>& errors) {
  if (auto hit = std::dynamic_pointer_cast<const Prefab>(cache.Find(path))) return hit;
  std::string text, why;
  if (!ReadText(cache, path, text, why)) {
    errors.push_back(path + ": /: cannot read the prefab (" + why + ")");
    return nullptr;
  }
  std::vector<std::string> chain;
  return ReadPrefabIn(path, text, cache, errors, chain, false);
}

std::shared_ptr<const Prefab> SceneLoader::ReadPrefabText(const std::string& name, std::string_view text,
                                                          AssetCache& cache, std::vector<std::string>& errors) {
  std::vector<std::string> chain;
  return ReadPrefabIn(name, text, cache, errors, chain, true);
}

std::shared_ptr<Asset> SceneLoader::ReadDataAsset(const std::string& path, AssetCache& cache,
                                                  std::vector<std::string>& errors) {
  if (auto hit = cache.Find(path)) return hit;
  std::vector<std::string> chain;
  std::string why;
  auto a = ReadDataIn(path, cache, errors, chain, &why);
  if (!a && !why.empty()) errors.push_back(path + ": /: cannot read the data file (" + why + ")");
  return a;
}

std::vector<SceneObject*> SceneLoader::Instantiate(const SceneFile& scene, World& world) {
  Builder b(world);
  Scope& scope = b.Scopes().emplace_back();
  std::vector<SceneObject*> roots;
  for (const auto& bp : scene.roots) roots.push_back(b.Build(*bp, scope));
  b.ApplyAll(world.Assets());
  world.AttachToScene(roots, nullptr);
  return roots;
}

SceneObject* SceneLoader::InstantiatePrefab(const Prefab& prefab, World& world) {
  Builder b(world);
  Scope& scope = b.Scopes().emplace_back();
  SceneObject* root = b.Build(prefab.Root(), scope);
  b.ApplyAll(world.Assets());
  return root;
}

}  // namespace rr
