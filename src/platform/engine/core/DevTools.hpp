// Whether the developer inspector is open. The desktop front end sets it when F1 toggles the
// inspector; headless runs never open it. Authoring shortcuts in game code test it so that
// keys shared with driving do nothing while playing.
#pragma once

namespace rr {

class DevTools {
 public:
  static bool InspectorOpen() { return inspectorOpen_; }
  static void SetInspectorOpen(bool open) { inspectorOpen_ = open; }

 private:
  static inline bool inspectorOpen_ = false;
};

}  // namespace rr
