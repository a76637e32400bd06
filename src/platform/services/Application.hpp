// Application services the game asks of the platform: opening an outside address in the
// player's browser, the game's own outside addresses, quitting, and the display settings (target
// frame rate, quality level, fullscreen) that the front end applies.
//
// Only http and https addresses without whitespace or control characters are opened; anything
// else is refused with the line "Refused to open URL: <address>". An accepted address is logged
// as "Open URL: <address>". With the system opener switched on (the desktop front end) it is
// then handed to xdg-open, started directly with the address as its one argument (never through
// a shell, so nothing in the address is read as a command); without it (headless runs, tests)
// nothing is opened.
#pragma once

#include "platform/engine/core/Event.hpp"
#include "platform/engine/core/World.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace rr {

class Application : public WorldSystem {
 public:
  // The world's application services, added when missing.
  static Application& Of(World& world);

  // Off until the desktop front end switches it on.
  void UseSystemOpener(bool on) { systemOpener_ = on; }
  bool UsesSystemOpener() const { return systemOpener_; }

  // Opens the address (see above) through the current world's services; true when accepted and,
  // with the system opener on, the opener started.
  static bool OpenUrl(std::string_view address);
  // An address that may be opened: "http://" or "https://" (any case) followed by a host, with
  // no whitespace or control characters anywhere.
  static bool IsWebAddress(std::string_view address);
  // The outside address named `name` in the assets' config/links.json; empty, with one line
  // logged, when the file or the name is missing.
  static std::string Link(std::string_view name);
  // Ends the program after this frame (the frame loop stops on the world's quit request).
  static void Quit();

  // Display settings. Each setter logs the new value and hands it to the front end's applier at
  // once (none headless: the value is only kept). Frame rate 0: as fast as the display allows.
  // Quality levels: 0 Low (no shadows), 1 Medium (1024 shadow map), 2 High (2048); other values
  // are clamped into that range.
  static constexpr int kQualityLevels = 3;
  void SetTargetFrameRate(int fps);
  int TargetFrameRate() const { return targetFps_; }
  void SetQualityLevel(int level);
  int QualityLevel() const { return quality_; }
  void SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen_; }
  // The front end switched fullscreen itself (F11): the value follows and fullscreenChanged fires.
  void NoteFullscreen(bool on);
  // The front end's appliers; set once the window is open, each called at once with the value.
  void SetAppliers(std::function<void(int)> frameRate, std::function<void(int)> quality,
                   std::function<void(bool)> fullscreen);
  // Raised when the player switched fullscreen outside the game's own controls.
  Event<bool> fullscreenChanged;

 private:
  explicit Application(World& world) : world_(world) {}
  bool Open(std::string_view address);
  World& world_;
  bool systemOpener_ = false;
  int targetFps_ = 0;
  int quality_ = kQualityLevels - 1;
  bool fullscreen_ = false;
  std::function<void(int)> applyFrameRate_, applyQuality_;
  std::function<void(bool)> applyFullscreen_;
};

}  // namespace rr
