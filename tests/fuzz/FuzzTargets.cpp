/*
 * Looks up fuzz targets by name, reports broken rules, and hands out emptied sub-folders of one
 * scratch folder per process.
 */
#include "FuzzTargets.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace rr::fuzz {

namespace {

struct Scratch {
  std::filesystem::path path;
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rigrun-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in tmpl itself, so tmpl then holds the real path.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder");
    path = tmpl;
  }
  ~Scratch() {
    // The error code keeps remove_all from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

Target FindTarget(std::string_view name) {
  if (name == "scene") return &SceneInput;
  if (name == "script") return &ScriptInput;
  if (name == "store") return &StoreInput;
  if (name == "table") return &TableInput;
  return nullptr;
}

void Fail(std::string_view what) {
  // A string_view need not end in a null, so the length is passed along.
  std::fprintf(stderr, "fuzz rule broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

const std::filesystem::path& ScratchDir() {
  // Made on the first call and removed at normal exit; abort() skips the destructor.
  static const Scratch scratch;
  return scratch.path;
}

std::filesystem::path FreshFolder(std::string_view name) {
  const std::filesystem::path dir = ScratchDir() / name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace rr::fuzz
