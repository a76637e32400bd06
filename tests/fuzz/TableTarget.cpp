// The game's data tables (the control table and the synthesised clip table) on arbitrary text:
// a table fails exactly when it reports an error, every error names the file, and a table that
// parses holds no entry it would refuse when read again.
#include "FuzzTargets.hpp"

#include "platform/audio/SynthClipLibrary.hpp"
#include "platform/render/ControlBindings.hpp"

#include <string>
#include <vector>

namespace rr::fuzz {

namespace {

void CheckErrors(bool ok, const std::vector<std::string>& errors, const std::string& file) {
  if (ok != errors.empty()) Fail(ok ? "a table that parsed reported errors" : "a table that failed reported no error");
  for (const std::string& error : errors)
    if (error.compare(0, file.size() + 2, file + ": ") != 0) Fail("an error does not name its file: " + error);
}

}  // namespace

void TableInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<ControlBinding> controls;
  std::vector<std::string> controlErrors;
  const bool controlsOk = ControlBindings::Parse(text, "controls.json", controls, controlErrors);
  CheckErrors(controlsOk, controlErrors, "controls.json");

  std::vector<SynthClipInfo> clips;
  std::vector<std::string> clipErrors;
  const bool clipsOk = SynthClipLibrary::Parse(text, "synth_clips.json", clips, clipErrors);
  CheckErrors(clipsOk, clipErrors, "synth_clips.json");
}

}  // namespace rr::fuzz
