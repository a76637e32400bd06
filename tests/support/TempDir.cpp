/*
 * Makes a uniquely named directory with mkdtemp, which fills in the X's, and deletes its whole
 * tree on destruction.
 */
#include "support/TempDir.hpp"

#include <stdexcept>

#include <cstdlib>

namespace rr::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "rigrun-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Gives the owner's permissions back first, since a test may have taken them away and the
  // removal would fail.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace rr::test
