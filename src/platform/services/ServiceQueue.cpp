#include "platform/services/ServiceQueue.hpp"

#include "platform/engine/core/Log.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace rr {

ServiceQueue& ServiceQueue::Of(World& world) {
  if (auto* q = world.GetSystem<ServiceQueue>()) return *q;
  auto owned = std::unique_ptr<ServiceQueue>(new ServiceQueue(world));
  ServiceQueue& ref = *owned;
  world.AddSystem(std::move(owned));
  return ref;
}

ServiceQueue& ServiceQueue::Current() { return Of(World::Current()); }

void ServiceQueue::Configure(ServiceConfig config, std::string tracePath) {
  queue_.clear();
  firebaseState.reset();
  solarEngineState.reset();
  config_ = std::move(config);
  tracePath_ = std::move(tracePath);
}

void ServiceQueue::Post(std::string service, std::string name, std::vector<std::string> args, int64_t delayUs,
                        std::function<void()> deliver, std::weak_ptr<const void> alive) {
  const std::weak_ptr<const void> none;
  const bool tracked = alive.owner_before(none) || none.owner_before(alive);
  queue_.push_back(Item{seq_++, world_.Clock().realUs + std::max<int64_t>(0, delayUs), world_.Clock().frame,
                        std::move(service), std::move(name), std::move(args), std::move(deliver), std::move(alive),
                        tracked});
}

void ServiceQueue::TraceCall(std::string_view service, std::string_view name, std::vector<std::string> args,
                             std::string_view result) {
  Write(service, "call", name, args, result);
}

void ServiceQueue::Write(std::string_view service, std::string_view kind, std::string_view name,
                         const std::vector<std::string>& args, std::string_view result) {
  if (tracePath_.empty()) return;
  nlohmann::json line = {{"t_us", world_.Clock().realUs},
                         {"frame", world_.Clock().frame},
                         {"sdk", service},
                         {"kind", kind},
                         {"name", name},
                         {"unit", ""},
                         {"args", args},
                         {"result", result}};
  if (std::FILE* f = std::fopen(tracePath_.c_str(), "ab")) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

void ServiceQueue::BeginFrame() {
  const uint64_t frame = world_.Clock().frame;
  // Due answers in order of time, then of posting; those posted by a handler wait a frame.
  for (;;) {
    if (world_.Suspended()) return;
    auto best = queue_.end();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (it->postedFrame >= frame || it->dueUs > world_.Clock().realUs) continue;
      if (best == queue_.end() || it->dueUs < best->dueUs || (it->dueUs == best->dueUs && it->seq < best->seq))
        best = it;
    }
    if (best == queue_.end()) return;
    Item item = std::move(*best);
    queue_.erase(best);
    if (item.tracked && item.alive.expired()) continue;
    Write(item.service, "notify", item.name, item.args, "");
    try {
      item.deliver();
    } catch (...) {
      LogUnhandled(item.service + " " + item.name);
    }
  }
}

}  // namespace rr
