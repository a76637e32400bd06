#include "platform/services/ServiceQueue.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/services/NextDue.hpp"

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

// Pending notices are discarded without running their callbacks.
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
  // A negative delay counts as zero. `seq_` settles the order of notices due at the same
  // microsecond.
  queue_.push_back(Item{seq_++, world_.Clock().realUs + std::max<int64_t>(0, delayUs), world_.Clock().frame,
                        std::move(service), std::move(name), std::move(args), std::move(deliver), std::move(alive),
                        tracked});
}

void ServiceQueue::TraceCall(std::string_view service, std::string_view name, std::vector<std::string> args,
                             std::string_view result) {
  TraceLine(service, "call", name, "", args, result);
}

void ServiceQueue::TraceLine(std::string_view service, std::string_view kind, std::string_view name,
                             std::string_view unit, const std::vector<std::string>& args, std::string_view result) {
  if (tracePath_.empty()) return;
  nlohmann::json line = {{"t_us", world_.Clock().realUs},
                         {"frame", world_.Clock().frame},
                         {"sdk", service},
                         {"kind", kind},
                         {"name", name},
                         {"unit", unit},
                         {"args", args},
                         {"result", result}};
  // Opened to append and closed again for each line; if it cannot be opened, the line is skipped.
  if (std::FILE* f = std::fopen(tracePath_.c_str(), "ab")) {
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

void ServiceQueue::BeginFrame() {
  const uint64_t frame = world_.Clock().frame;
  Item item;
  // Each item is moved out before its handler runs, so the handler may post or reconfigure. The
  // suspension is tested again every round, because a handler may change it.
  while (!world_.Suspended() && TakeNextDue(queue_, frame, world_.Clock().realUs, item)) {
    if (item.tracked && item.alive.expired()) continue;
    TraceLine(item.service, "notify", item.name, "", item.args, "");
    try {
      item.deliver();
    } catch (...) {
      LogUnhandled(item.service + " " + item.name);
    }
  }
}

}  // namespace rr
