// The scene object list's per-frame step: 300 layers of random priorities and positions through
// update_scene_objects (layers without items, so the hand-written sort dominates), beside std::stable_sort
// of the same 300 (priority, x) keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "script/scene/objects/object_list.h"

namespace {

using namespace tovrane::script;

constexpr int kLayers = 300;

std::vector<std::pair<int, float>> Keys() {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> priority(0, 20);
  std::uniform_real_distribution<float> x(0.0f, 1280.0f);
  std::vector<std::pair<int, float>> keys;
  for (int i = 0; i < kLayers; ++i) keys.emplace_back(priority(random), x(random));
  return keys;
}

void Fill(const std::vector<std::pair<int, float>>& keys) {
  tovrane::script::test::ResetSceneObjects();
  for (const auto& [priority, x] : keys) {
    auto* layer = new CLayer();
    layer->position[0] = x;
    scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, u"layer", layer, priority));
  }
}

// Re-deals the keys over the listed layers, so every sort starts from a shuffled order.
void Deal(const std::vector<std::pair<int, float>>& keys) {
  auto key = keys.begin();
  for (SceneObject& entry : scene_object_list()) {
    entry.priority = key->first;
    entry.layer->position[0] = key->second;
    ++key;
  }
}

void BM_UpdateShuffled(benchmark::State& state) {
  const auto keys = Keys();
  Fill(keys);
  for (auto _ : state) {
    state.PauseTiming();
    Deal(keys);
    state.ResumeTiming();
    update_scene_objects(1.0 / 60.0);
  }
  tovrane::script::test::ResetSceneObjects();
}
BENCHMARK(BM_UpdateShuffled)->Unit(benchmark::kMicrosecond);

void BM_UpdateSteady(benchmark::State& state) {
  Fill(Keys());
  update_scene_objects(0.0);
  for (auto _ : state) update_scene_objects(1.0 / 60.0);
  tovrane::script::test::ResetSceneObjects();
}
BENCHMARK(BM_UpdateSteady)->Unit(benchmark::kMicrosecond);

void BM_StdStableSort(benchmark::State& state) {
  const auto keys = Keys();
  for (auto _ : state) {
    auto sorted = keys;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    benchmark::DoNotOptimize(sorted.data());
  }
}
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMicrosecond);

}  // namespace
