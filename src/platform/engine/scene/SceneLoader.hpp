// Reads scenes, prefabs and data assets from JSON and creates their objects.
//
// Reading validates a file with everything it can reach (its prefabs, data files and their
// templates) against the reflection registry and reports every error as
// "file: /json/pointer: what is wrong"; a file with any error yields nothing, so a broken scene
// loads nothing. Reading touches no scene object, so it may run on the loading thread.
// Creating happens on the main thread: all objects and fields first, then the hooks.
//
// Scene file: { "objects": [ object... ] }. Prefab file: one object. Data asset file:
// { "type": "AssetDataScriptable", "fields": { ... } }. An object:
//   { "id", "name", "tag", "layer", "active", "keep", "transform": { "position", "rotation"
//     (x, y, z, w) or "euler", "scale" }, "components": [ { "type", "fields" } ],
//     "children": [ ... ] }
// or a prefab instance: { "prefab": path, "id", "name", "tag", "active", "transform",
//   "overrides": { "Type" or "Child/Path/Type": { field: value } }, "components", "children" }.
// Values: numbers, strings, [x, y, z] vectors, [r, g, b, a] or "#rrggbb" colours, enum names,
// { "ref": id, "path": "Child" } for objects and components of this file, { "asset": path }
// for assets and prefabs, null for none, and for events a list of
// { "target": id, "type": T, "call": operation, "arg": value }.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace rr {

class AssetCache;
class Asset;
class Prefab;
class SceneObject;
class World;
struct Blueprint;

// A scene file, read and validated.
class SceneFile {
 public:
  std::string path;
  std::vector<std::shared_ptr<const Blueprint>> roots;
  size_t objectCount = 0;
};

class SceneLoader {
 public:
  static std::shared_ptr<const SceneFile> ReadScene(const std::string& path, AssetCache& cache,
                                                    std::vector<std::string>& errors);
  // `name` stands for the file in messages.
  static std::shared_ptr<const SceneFile> ReadSceneText(const std::string& name, std::string_view text,
                                                        AssetCache& cache, std::vector<std::string>& errors);
  static std::shared_ptr<const Prefab> ReadPrefab(const std::string& path, AssetCache& cache,
                                                  std::vector<std::string>& errors);
  static std::shared_ptr<const Prefab> ReadPrefabText(const std::string& name, std::string_view text, AssetCache& cache,
                                                      std::vector<std::string>& errors);
  // `expected`, when given, is the C++ type the asset must be (or derive from).
  static std::shared_ptr<Asset> ReadDataAsset(const std::string& path, AssetCache& cache,
                                              std::vector<std::string>& errors);

  // Creates the scene's objects as roots of the world's scene, then runs their hooks.
  static std::vector<SceneObject*> Instantiate(const SceneFile& scene, World& world);
  // A detached copy of the prefab's tree with its fields set; no hook has run yet.
  static SceneObject* InstantiatePrefab(const Prefab& prefab, World& world);
};

}  // namespace rr
