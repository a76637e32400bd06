// Replays every committed input of tests/fuzz/corpus/<target>/ and tests/fuzz/crashes/<target>/
// through its fuzz target, so the corpus keeps working and a fixed crash stays fixed.
// (tests/fuzz/pending/ holds reproducers of faults not mended yet; they are not replayed.)
#include "FuzzTargets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Input {
  std::string target;
  std::filesystem::path file;
  std::string name;  // the test's name: target, folder and file name in letters, digits and _
};

// How gtest names a parameter in its listings: the file.
void PrintTo(const Input& input, std::ostream* os) { *os << input.file.string(); }

std::vector<Input> AllInputs() {
  std::vector<Input> inputs;
  const std::filesystem::path root = RR_FUZZ_DIR;
  for (const char* folder : {"corpus", "crashes"}) {
    for (const char* target : rr::fuzz::kTargetNames) {
      const std::filesystem::path dir = root / folder / target;
      if (!std::filesystem::is_directory(dir)) continue;
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        std::string name = std::string(target) + "_" + folder + "_" + file.filename().string();
        for (char& c : name)
          if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        inputs.push_back({target, file, name});
      }
    }
  }
  return inputs;
}

class FuzzReplay : public testing::TestWithParam<Input> {};

TEST_P(FuzzReplay, RunsCleanly) {
  const Input& input = GetParam();
  const rr::fuzz::Target target = rr::fuzz::FindTarget(input.target);
  ASSERT_NE(target, nullptr) << input.target;
  std::ifstream in(input.file, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << input.file;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, testing::ValuesIn(AllInputs()),
                         [](const testing::TestParamInfo<Input>& param) { return param.param.name; });

}  // namespace
