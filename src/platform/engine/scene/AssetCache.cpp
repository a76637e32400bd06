/*
 * Turns relative paths into paths under the root and keeps loaded assets in a map by path. Find,
 * Insert and Clear take the same mutex; Resolve reads just the root and needs none.
 */
#include "platform/engine/scene/AssetCache.hpp"

#include "platform/engine/core/TypeRegistry.hpp"

#include <filesystem>

namespace rr {

std::optional<std::string> AssetCache::Resolve(std::string_view relativePath) const {
  std::filesystem::path p(relativePath);
  if (relativePath.empty() || p.is_absolute() || p.has_root_name()) return std::nullopt;
  for (const auto& part : p)
    if (part == "..") return std::nullopt;
  return (std::filesystem::path(root_) / p).string();
}

std::shared_ptr<Asset> AssetCache::Find(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = assets_.find(path);
  return it == assets_.end() ? nullptr : it->second;
}

void AssetCache::Insert(const std::string& path, std::shared_ptr<Asset> asset) {
  std::lock_guard lock(mutex_);
  // emplace leaves an existing entry alone, so the first asset inserted for a path stays until
  // Clear.
  assets_.emplace(path, std::move(asset));
}

void AssetCache::Clear() {
  std::lock_guard lock(mutex_);
  assets_.clear();
}

}  // namespace rr
