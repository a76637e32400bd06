// Engine overhead against the bare operation it wraps, in the same binary:
//   one component Update through the frame loop vs a bare virtual call loop (10,000 each);
//   one routine resume through the scheduler vs a bare coroutine resume (10,000 each);
//   loading a 1,000-object scene (read, validate, create) vs nlohmann's parse of the same text;
//   unloading a scene of 16,000 and 80,000 objects, and destroying 16,000 objects one by one.
#include "BareTicker.hpp"
#include "app/App.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Routine.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <coroutine>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kCount = 10000;

class Ticker : public rr::Component {
 public:
  int n = 0;
  void Update() override { ++n; }
  static void Reflect(rr::TypeBuilder<Ticker>& t) { t.Field("n", &Ticker::n); }
};

std::unique_ptr<rr::World> MakeWorld() {
  static bool registered = false;
  if (!registered) {
    App::RegisterAllTypes();
    rr::TypeRegistry::Instance().Add<Ticker>("Ticker");
    registered = true;
  }
  rr::Log::SetStderr(false);
  rr::WorldOptions o;
  auto w = std::make_unique<rr::World>(o);
  App::InstallSystems(*w, true);
  return w;
}

void BM_ComponentUpdate(benchmark::State& state) {
  auto w = MakeWorld();
  for (int i = 0; i < kCount; ++i) w->CreateObject("T")->AddComponent<Ticker>();
  w->Frame();  // start them
  for (auto _ : state) w->Frame();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ComponentUpdate);

// A frame of the same world with nothing in it: the part of BM_ComponentUpdate that is not the
// 10,000 updates.
void BM_EmptyFrame(benchmark::State& state) {
  auto w = MakeWorld();
  w->Frame();
  for (auto _ : state) w->Frame();
}
BENCHMARK(BM_EmptyFrame);

// The same components, called straight from a vector: what the frame loop adds on top.
void BM_BareVirtualUpdateSameComponents(benchmark::State& state) {
  auto w = MakeWorld();
  std::vector<rr::Component*> list;
  for (int i = 0; i < kCount; ++i) list.push_back(w->CreateObject("T")->AddComponent<Ticker>());
  for (auto _ : state) {
    for (rr::Component* c : list) c->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BareVirtualUpdateSameComponents);

// Small objects packed together, each called through its vtable: the floor set by the call and
// the memory layout alone.
void BM_BareVirtualUpdate(benchmark::State& state) {
  std::vector<std::unique_ptr<bench::BareBase>> owned;
  std::vector<bench::BareBase*> list;
  for (int i = 0; i < kCount; ++i) {
    owned.push_back(bench::MakeBareTicker());
    list.push_back(owned.back().get());
  }
  for (auto _ : state) {
    for (bench::BareBase* b : list) b->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BareVirtualUpdate);

rr::Routine Looper(int& n) {
  for (;;) {
    ++n;
    co_await rr::NextFrame();
  }
}

void BM_RoutineResume(benchmark::State& state) {
  auto w = MakeWorld();
  int n = 0;
  rr::Component* owner = w->CreateObject("Owner")->AddComponent<rr::Camera>();
  for (int i = 0; i < kCount; ++i) owner->StartRoutine(Looper(n));
  w->Frame();
  for (auto _ : state) w->Frame();
  state.SetItemsProcessed(state.iterations() * kCount);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_RoutineResume);

struct BareCoroutine {
  struct promise_type {
    BareCoroutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> h;
};

BareCoroutine BareLooper(int& n) {
  for (;;) {
    ++n;
    co_await std::suspend_always{};
  }
}

void BM_BareCoroutineResume(benchmark::State& state) {
  int n = 0;
  std::vector<std::coroutine_handle<>> hs;
  for (int i = 0; i < kCount; ++i) hs.push_back(BareLooper(n).h);
  for (auto h : hs) h.resume();
  for (auto _ : state) {
    for (auto h : hs) h.resume();
    benchmark::ClobberMemory();
  }
  for (auto h : hs) h.destroy();
  state.SetItemsProcessed(state.iterations() * kCount);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_BareCoroutineResume);

// A scene like a level: 250 roots, each with three children, transforms and a component with
// a few fields (1,000 objects in all).
std::string ThousandObjectScene() {
  std::string s = "{ \"objects\": [\n";
  for (int i = 0; i < 250; ++i) {
    if (i) s += ",\n";
    s += fmt::format(
        R"({{ "id": "o{0}", "name": "Prop{0}", "tag": "Hurdle", "transform": {{ "position": [{1}, 0, {2}], "euler": [0, {3}, 0] }},
  "components": [ {{ "type": "Rotator", "fields": {{ "axis": [0, 1, 0], "speed": {4}, "worldSpace": false }} }} ],
  "children": [ {{ "name": "A", "transform": {{ "position": [0, 1, 0] }}, "components": [ {{ "type": "Rotator" }} ] }},
                {{ "name": "B", "transform": {{ "position": [1, 0, 0], "scale": [2, 2, 2] }} }},
                {{ "name": "C", "active": false, "components": [ {{ "type": "Camera", "fields": {{ "fieldOfView": 50 }} }} ] }} ] }})",
        i, i * 2, i * 3, i % 360, i % 90);
  }
  s += "\n] }\n";
  return s;
}

void BM_SceneLoad1000(benchmark::State& state) {
  auto w = MakeWorld();
  std::string text = ThousandObjectScene();
  for (auto _ : state) {
    std::vector<std::string> errors;
    auto scene = rr::SceneLoader::ReadSceneText("bench.json", text, w->Assets(), errors);
    if (!scene) state.SkipWithError(errors.empty() ? "load failed" : errors[0].c_str());
    auto roots = rr::SceneLoader::Instantiate(*scene, *w);
    state.PauseTiming();
    w->UnloadSceneObjects();
    state.ResumeTiming();
  }
  state.SetLabel(fmt::format("{} bytes", text.size()));
}
BENCHMARK(BM_SceneLoad1000)->Unit(benchmark::kMicrosecond);

void BM_JsonParse1000(benchmark::State& state) {
  std::string text = ThousandObjectScene();
  for (auto _ : state) {
    auto j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_JsonParse1000)->Unit(benchmark::kMicrosecond);

// Unloading a scene: `count` objects, each with a ticking component, as roots of four-object
// trees (a root and three children). Building the scene is not timed; the unload is.
void BM_UnloadScene(benchmark::State& state) {
  auto w = MakeWorld();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < count / 4; ++i) {
      rr::SceneObject* root = w->CreateObject(fmt::format("Prop{}", i));
      root->AddComponent<Ticker>();
      for (int k = 0; k < 3; ++k) w->CreateObject("Part", root)->AddComponent<Ticker>();
    }
    state.ResumeTiming();
    w->UnloadSceneObjects();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UnloadScene)->Arg(16000)->Arg(80000)->Unit(benchmark::kMillisecond);

// Destroying `count` lone objects one at a time, oldest first.
void BM_DestroyOneByOne(benchmark::State& state) {
  auto w = MakeWorld();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<rr::SceneObject*> objects;
    for (int i = 0; i < count; ++i) objects.push_back(w->CreateObject("Crate"));
    state.ResumeTiming();
    for (rr::SceneObject* o : objects) w->DestroyImmediate(o);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyOneByOne)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
