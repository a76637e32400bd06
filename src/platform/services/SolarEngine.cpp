/*
 * Turns each service call into trace lines, queued answers or analytics events. Initialize reads
 * the outcome from the ServiceQueue's configuration and posts two answers without latency, the
 * initialisation code and then the attribution. Ad impressions skip that queue and go straight to
 * AnalyticsSink.
 */
#include "platform/services/SolarEngine.hpp"

#include "platform/services/AnalyticsSink.hpp"
#include "platform/services/ServiceQueue.hpp"

namespace rr {

namespace {
constexpr const char* kService = "solarengine";
}

void SolarEngine::PreInit(const std::string& appKey) {
  ServiceQueue::Current().TraceCall(kService, "PreInit", {appKey});
}

void SolarEngine::Initialize(const std::string& appKey, SolarEngineSettings settings, std::weak_ptr<const void> alive) {
  ServiceQueue& q = ServiceQueue::Current();
  const SolarEngineConfig& c = q.Config().solarEngine;
  q.TraceCall(kService, "Initialize", {appKey});
  const int code = c.initCode;
  // The closure holds copies of the code and the callback, since `settings` ends with this call
  // and `c` refers to the queue's own configuration.
  q.Post(
      kService, "InitDone", {std::to_string(code)}, 0,
      [code, cb = settings.onInitDone] {
        if (cb) cb(code);
      },
      alive);
  const int error = c.attributionError;
  // An error hides attributionJson: with attributionError 5 the callback gets 5 and "{}".
  const std::string data = error ? std::string("{}") : c.attributionJson;
  q.Post(
      kService, "Attribution", {std::to_string(error)}, 0,
      [error, data, cb = settings.onAttribution] {
        if (cb) cb(error, data);
      },
      alive);
}

void SolarEngine::TrackAdImpression(const SolarAdImpression& i) {
  AnalyticsEvent e;
  e.source = kService;
  e.name = "ad_impression";
  e.params = {{"adNetwork", i.adNetwork}, {"mediationPlatform", i.mediationPlatform},
              {"adId", i.adId},           {"adType", static_cast<long long>(i.adType)},
              {"ecpm", i.ecpm},           {"currency", i.currency},
              {"rendered", i.rendered}};
  AnalyticsSink::Send(std::move(e));
}

}  // namespace rr
