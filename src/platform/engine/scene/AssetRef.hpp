// A field that refers to an asset by path ({ "asset": "data/levels.json" } in data). The loader
// resolves it when the scene loads; a missing or wrong-typed asset is a data error.
#pragma once

#include <memory>
#include <string>

namespace rr {

class Asset;

template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::shared_ptr<T> p, std::string path = {}) : ptr_(std::move(p)), path_(std::move(path)) {}

  T* Get() const { return ptr_.get(); }
  T* operator->() const { return ptr_.get(); }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  const std::shared_ptr<T>& Shared() const { return ptr_; }
  const std::string& Path() const { return path_; }

 private:
  std::shared_ptr<T> ptr_;
  std::string path_;
};

}  // namespace rr
