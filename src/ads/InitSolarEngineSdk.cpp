/*
 * Fills in the settings, including two callbacks, and passes them to the attribution service when
 * the component starts.
 */
#include "ads/InitSolarEngineSdk.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/services/SolarEngine.hpp"

void InitSolarEngineSdk::OnStart() {
  rr::SolarEngineSettings settings;  // every option at its default
  settings.logEnabled = false;
  settings.remoteConfigEnabled = true;
  settings.onAttribution = [this](int errorCode, std::string data) { attributionCallback(errorCode, data); };
  settings.onInitDone = [this](int code) { onInitCallback(code); };
  rr::SolarEngine::PreInit(AppKey);
  // PreInit comes first with the same key. The callbacks hold a bare this, so alive_ goes along as
  // the token tied to this component's lifetime.
  rr::SolarEngine::Initialize(AppKey, std::move(settings), alive_);
}

void InitSolarEngineSdk::onInitCallback(int code) { rr::Log::Info("initialization Success: " + std::to_string(code)); }

void InitSolarEngineSdk::attributionCallback(int errorCode, const std::string& attribution) {
  // Zero marks success and logs the data; with another code only the code is logged.
  if (errorCode != 0) rr::Log::Info("errorCode = " + std::to_string(errorCode));
  else rr::Log::Info("attSuccessCallback =" + attribution);
}

void InitSolarEngineSdk::Reflect(rr::TypeBuilder<InitSolarEngineSdk>& t) {
  t.Field("AppKey", &InitSolarEngineSdk::AppKey).Op("onInitCallback", &InitSolarEngineSdk::onInitCallback);
}
