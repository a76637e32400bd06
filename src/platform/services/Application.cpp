/*
 * Opens web addresses, looks up named links and holds the frame rate, quality and fullscreen
 * settings of a world. OpenUrl checks an address and passes it to the world's Application, which
 * logs it and starts the system opener if that is switched on. Each setter stores its value first
 * and then calls the matching function given to SetAppliers, if there is one.
 */
#include "platform/services/Application.hpp"

#include "platform/engine/core/Log.hpp"

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace rr {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Only the text is lowered, so the prefix must be given in lower case. The cast matters because
  // tolower is undefined for negative char values.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Starts xdg-open with the address as its only argument and reaps it when it ends.
bool StartSystemOpener(const std::string& address, std::string& why) {
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // No shell is involved, so characters such as & reach the program unchanged. The error comes
  // back as the return value rather than in errno, and success means only that the program
  // started.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    why = std::strerror(rc);
    return false;
  }
  // Waiting on a detached thread keeps the caller from blocking, and without the wait the ended
  // child would stay a zombie. The pid is captured by copy because this function has returned by
  // then.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

Application& Application::Of(World& world) {
  if (auto* a = world.GetSystem<Application>()) return *a;
  auto a = std::unique_ptr<Application>(new Application(world));
  Application& ref = *a;
  world.AddSystem(std::move(a));
  return ref;
}

bool Application::IsWebAddress(std::string_view address) {
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  size_t rest = 0;
  if (StartsWithNoCase(address, "https://")) rest = 8;
  else if (StartsWithNoCase(address, "http://")) rest = 7;
  else return false;
  return address.size() > rest && address[rest] != '/';
}

bool Application::OpenUrl(std::string_view address) {
  if (!IsWebAddress(address)) {
    Log::Warn("Refused to open URL: {}", address);
    return false;
  }
  World* world = World::CurrentOrNull();
  if (!world) {
    Log::Info("Open URL: {}", address);
    return true;
  }
  return Of(*world).Open(address);
}

bool Application::Open(std::string_view address) {
  Log::Info("Open URL: {}", address);
  // With the opener off, logging the address counts as success.
  if (!systemOpener_) return true;
  std::string why;
  if (StartSystemOpener(std::string(address), why)) return true;
  Log::Warn("Could not start xdg-open for {}: {}", address, why);
  return false;
}

std::string Application::Link(std::string_view name) {
  static constexpr const char* kFile = "config/links.json";
  World* world = World::CurrentOrNull();
  if (!world) return {};
  const std::filesystem::path path = std::filesystem::path(world->AssetsDir()) / kFile;
  // The file is read anew on each call, so an edit shows at the next lookup.
  std::ifstream in(path);
  if (!in) {
    Log::Warn("{}: cannot be read; no address for {}", kFile, name);
    return {};
  }
  // The false argument turns parse exceptions off, and broken JSON comes back as a discarded value
  // instead.
  const nlohmann::json links = nlohmann::json::parse(in, nullptr, false);
  if (links.is_discarded() || !links.is_object()) {
    Log::Warn("{}: not a JSON object of names and addresses; no address for {}", kFile, name);
    return {};
  }
  auto it = links.find(std::string(name));
  if (it == links.end() || !it->is_string()) {
    Log::Warn("{}: /{}: no address of that name", kFile, name);
    return {};
  }
  return it->get<std::string>();
}

void Application::Quit() {
  if (World* world = World::CurrentOrNull()) world->RequestQuit();
}

void Application::SetTargetFrameRate(int fps) {
  targetFps_ = std::max(0, fps);
  Log::Info("Target frame rate {}", targetFps_);
  if (applyFrameRate_) applyFrameRate_(targetFps_);
}

void Application::SetQualityLevel(int level) {
  quality_ = std::clamp(level, 0, kQualityLevels - 1);
  Log::Info("Quality level {}", quality_);
  if (applyQuality_) applyQuality_(quality_);
}

void Application::SetFullscreen(bool on) {
  // No event is raised here, and a later NoteFullscreen with the same value returns early.
  fullscreen_ = on;
  if (applyFullscreen_) applyFullscreen_(on);
}

void Application::NoteFullscreen(bool on) {
  if (on == fullscreen_) return;
  // Stored before the event, so listeners that read the state see the new value. The applier is
  // not called, since the change has already happened.
  fullscreen_ = on;
  fullscreenChanged.Raise(on);
}

void Application::SetAppliers(std::function<void(int)> frameRate, std::function<void(int)> quality,
                              std::function<void(bool)> fullscreen) {
  // Values set earlier are not replayed to the new functions.
  applyFrameRate_ = std::move(frameRate);
  applyQuality_ = std::move(quality);
  applyFullscreen_ = std::move(fullscreen);
}

}  // namespace rr
