// One asynchronous scene load. Progress rises to 0.9 while the scene is read and validated and
// stays there until activation is allowed; at the end of the frame in which it is both read
// and allowed, the old scene is destroyed and the new one created, and IsDone turns true.
// A load that fails (missing scene, broken data) reports its errors and never activates.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rr {

class SceneFile;

class SceneLoad {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool Failed() const { return failed_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  void AllowActivation(bool allow) { allowActivation_ = allow; }
  bool ActivationAllowed() const { return allowActivation_; }
  const std::string& SceneName() const { return name_; }
  int BuildIndex() const { return index_; }

 private:
  friend class SceneManager;
  std::string name_;
  std::string file_;
  int index_ = -1;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool allowActivation_ = true;
  bool read_ = false;
  std::vector<std::string> errors_;
  std::shared_ptr<const SceneFile> scene_;
  struct Worker;
  std::shared_ptr<Worker> worker_;
};

}  // namespace rr
