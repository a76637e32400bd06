// Assets read from the assets folder, shared by path for the whole run. Paths are relative to
// the assets folder ("prefabs/props/crate.json"); absolute paths and ".." are refused so data
// can only name files of the game. Safe to use from the loading thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace rr {

class Asset;

class AssetCache {
 public:
  explicit AssetCache(std::string root) : root_(std::move(root)) {}

  const std::string& Root() const { return root_; }
  // The file's full path, or nothing when the path leaves the assets folder.
  std::optional<std::string> Resolve(std::string_view relativePath) const;

  std::shared_ptr<Asset> Find(std::string_view path) const;
  void Insert(const std::string& path, std::shared_ptr<Asset> asset);
  void Clear();

 private:
  std::string root_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
};

}  // namespace rr
