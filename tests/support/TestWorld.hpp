// A headless engine for unit tests: every type registered, the statics reset, a fresh
// temporary data folder with its own saved store, a log capture, and the virtual clock
// (20 ms frames). Build objects in code or from a small JSON fixture, then Step or Advance.
//
// Linked alone (the engine layer's tests), it registers the engine layer's types and systems;
// the game's tests also link GameTestSetup, which adds the game's types and systems.
#pragma once

#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/services/AnalyticsSink.hpp"
#include "support/TempDir.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr::test {

struct TestWorldOptions {
  bool realAssets = true;  // use the game's assets folder (else an empty one in the temp dir)
  uint64_t seed = 1;
  StoreOptions store;
  bool deterministic = true;  // false: a windowed run's clock (frames never wait for workers)
};

// What a test world registers and installs; the game's test setup replaces the defaults.
struct TestWorldSetup {
  void (*registerTypes)();
  void (*installSystems)(World& world);
  static TestWorldSetup& Current();
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {});
  ~TestWorld();

  World& world() { return *world_; }
  LogCapture& log() { return log_; }
  const TempDir& dir() const { return dir_; }

  void Step(int frames = 1) { world_->Step(frames); }
  void Advance(double seconds) { world_->Advance(seconds); }

  SceneObject* Create(std::string name, SceneObject* parent = nullptr) {
    return world_->CreateObject(std::move(name), parent);
  }
  template <class T>
  T* Add(SceneObject* o) {
    return o->AddComponent<T>();
  }
  // Loads a scene from JSON text; false with the errors in `errors` (and the log) otherwise.
  bool LoadScene(std::string_view json, std::vector<std::string>* errors = nullptr,
                 const std::string& name = "test.json");
  SceneObject* Find(std::string_view path) { return world_->Find(path, true); }
  // Writes a file under the temp dir's assets folder (when realAssets is false).
  void WriteAsset(const std::string& relPath, std::string_view text);

  // Clicks a UI object through the UI's hit test at the centre of its place on screen and
  // runs the frame that handles the click; false (with the reason) when it cannot be clicked.
  bool Click(std::string_view path, std::string* why = nullptr);
  // The text of the object's label (a Text, else a TextField); empty when it has none.
  std::string LabelText(std::string_view path);
  // The clips started so far (plays and restarts), in order, and every sound record.
  std::vector<std::string> SoundsPlayed();
  const std::vector<SoundRecord>& SoundRecords();
  // Every analytics event sent so far, in order.
  const std::vector<AnalyticsEvent>& AnalyticsEvents();
  // Resets the ad SDK stand-ins and configures them: the shipped assets/config/ads.json with
  // `json` merged on top. False (the errors logged) when the JSON is refused.
  bool ConfigureAds(std::string_view json = "{}");

 private:
  TempDir dir_;
  LogCapture log_;
  std::unique_ptr<World> world_;
};

}  // namespace rr::test
