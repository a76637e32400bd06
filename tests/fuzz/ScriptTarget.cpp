// The headless run's script parser on arbitrary text, from memory and from a file: both give
// the same steps and errors, a script fails exactly when it reports an error, and every step and
// error names a line of the text.
#include "FuzzTargets.hpp"

#include "platform/engine/scene/Script.hpp"

#include <fstream>
#include <string>
#include <vector>

namespace rr::fuzz {

namespace {

// Lines as the parser counts them: a last line without a newline still counts.
int LineCount(std::string_view text) {
  int lines = 0;
  for (char c : text)
    if (c == '\n') ++lines;
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

// The line number an error names, after "FILE:"; 0 when it names none.
int ErrorLine(const std::string& error, const std::string& file) {
  if (error.compare(0, file.size() + 1, file + ":") != 0) return 0;
  int line = 0;
  for (size_t i = file.size() + 1; i < error.size() && error[i] >= '0' && error[i] <= '9'; ++i) {
    line = line * 10 + (error[i] - '0');
    if (line > 100000000) return 0;
  }
  return line;
}

void CheckParse(bool ok, const Script& script, const std::vector<std::string>& errors, const std::string& file,
                int lines) {
  if (ok != errors.empty())
    Fail(ok ? "a script that parsed reported errors" : "a script that failed reported no error");
  int last = 0;
  for (const ScriptStep& step : script.steps) {
    if (step.line < 1 || step.line > lines)
      Fail("a step names line " + std::to_string(step.line) + " of " + std::to_string(lines));
    if (step.line <= last) Fail("steps out of line order");
    last = step.line;
  }
  for (const std::string& error : errors) {
    const int line = ErrorLine(error, file);
    if (line < 1 || line > lines) Fail("an error names no line of the script: " + error);
  }
}

}  // namespace

void ScriptInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = LineCount(text);

  Script parsed;
  std::vector<std::string> parseErrors;
  const bool parsedOk = Script::Parse(text, "fuzz.txt", parsed, parseErrors);
  CheckParse(parsedOk, parsed, parseErrors, "fuzz.txt", lines);

  const std::string path = (FreshFolder("script") / "fuzz.txt").string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  Script loaded;
  std::vector<std::string> loadErrors;
  const bool loadedOk = Script::Load(path, loaded, loadErrors);
  CheckParse(loadedOk, loaded, loadErrors, path, lines);

  if (loadedOk != parsedOk || loaded.steps.size() != parsed.steps.size() || loadErrors.size() != parseErrors.size())
    Fail("the script read from a file differs from the same text parsed from memory");
  for (size_t i = 0; i < parsed.steps.size(); ++i) {
    const ScriptStep& a = parsed.steps[i];
    const ScriptStep& b = loaded.steps[i];
    if (a.kind != b.kind || a.line != b.line || a.args != b.args || a.compare != b.compare || a.text != b.text ||
        a.seconds != b.seconds)
      Fail("step " + std::to_string(i) + " differs between the file and the text");
  }
}

}  // namespace rr::fuzz
