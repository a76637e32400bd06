// Application services the game asks of the platform: opening an outside address in the
// player's browser, the game's own outside addresses, and quitting.
//
// Only http and https addresses are opened; anything else is refused with the line
// "Refused to open URL: <address>". An accepted address is logged as "Open URL: <address>".
// With the system opener switched on (the desktop front end) it is then handed to xdg-open,
// started directly with the address as its one argument (never through a shell, so nothing in
// the address is read as a command); without it (headless runs, tests) nothing is opened.
#pragma once

#include "platform/engine/core/World.hpp"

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
  // An address that may be opened: "http://" or "https://" (any case) followed by a host.
  static bool IsWebAddress(std::string_view address);
  // The outside address named `name` in the assets' config/links.json; empty, with one line
  // logged, when the file or the name is missing.
  static std::string Link(std::string_view name);
  // Ends the program after this frame (the frame loop stops on the world's quit request).
  static void Quit();

 private:
  explicit Application(World& world) : world_(world) {}
  bool Open(std::string_view address);
  World& world_;
  bool systemOpener_ = false;
};

}  // namespace rr
