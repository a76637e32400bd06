// Starts the attribution service with the game's app key when it starts; its two callbacks
// only log (the game does not depend on attribution).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <memory>
#include <string>

class InitSolarEngineSdk : public rr::Component {
 public:
  std::string AppKey;

  void OnStart() override;

  void onInitCallback(int code);
  void attributionCallback(int errorCode, const std::string& attribution);

  static void Reflect(rr::TypeBuilder<InitSolarEngineSdk>& t);

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
