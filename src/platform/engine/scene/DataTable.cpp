/*
 * Loads a whole asset as text, reporting a data error when it cannot be opened.
 */
#include "platform/engine/scene/DataTable.hpp"

#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/AssetCache.hpp"

#include <fstream>
#include <sstream>

namespace rr::DataTable {

std::optional<std::string> ReadAsset(World& world, const std::string& file, std::string_view what) {
  const auto full = world.Assets().Resolve(file);
  std::ifstream in(full ? *full : std::string());
  if (!in) {
    world.ReportDataErrors({file + ": /: cannot read " + std::string(what) + " in " + world.AssetsDir()});
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file sets failbit on text here, yet still comes back as an empty string, not nullopt.
  text << in.rdbuf();
  return text.str();
}

}  // namespace rr::DataTable
