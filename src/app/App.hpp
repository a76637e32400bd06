// The rigrun executable: command line, world set-up and the frame loop driver.
#pragma once

#include <string>
#include <vector>

namespace rr {
class World;
}

class App {
 public:
  // Returns the process exit status: 0 clean run, 1 a failed script expectation, 2 bad
  // arguments or bad data.
  int Run(int argc, char** argv);

  // Lists every library's types in the registry (also used by the tests).
  static void RegisterAllTypes();
  // Adds the engine systems (physics, tweens, UI, audio...) to a new world (also used by the tests).
  static void InstallSystems(rr::World& world, bool headless);
};
