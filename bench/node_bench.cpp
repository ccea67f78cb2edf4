// Walking an advance list of 10,000 live nodes: a frame without changes (no sort) and a frame
// after one priority change (one stable sort, then the walk). The reported time is per node.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/node/advancer.h"

namespace {

constexpr int kNodes = 10000;

class counting_node_t : public tovrane::advancer::node_t {
 public:
  explicit counting_node_t(const std::int32_t priority) : node_t(priority) {}
  void advance(const tovrane::advancer::state_t& state) override { elapsed += state.delta; }
  void set(const std::int32_t priority) { priority_ = priority; }
  double elapsed = 0.0;
};

struct scene_t {
  scene_t() {
    for (int i = 0; i < kNodes; ++i) {
      nodes.push_back(std::make_shared<counting_node_t>((i * 7919) % 101));
      list.add(nodes.back());
    }
    list.sort_if_changed();
  }
  std::vector<std::shared_ptr<counting_node_t>> nodes;
  tovrane::advancer::container_t list;
};

// Runs `frame` once per iteration and reports its time divided among the nodes.
template <class Frame>
void TimePerNode(benchmark::State& state, Frame&& frame) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count() / kNodes);
  }
}

void BM_FrameWithoutChanges(benchmark::State& state) {
  scene_t scene;
  tovrane::advancer::state_t step;
  step.delta = 1.0 / 60.0;
  TimePerNode(state, [&] { scene.list.advance(step); });
}
// Fixed counts: the manual time is per node, far below the real time the run takes.
BENCHMARK(BM_FrameWithoutChanges)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(3000);

void BM_FrameAfterOnePriorityChange(benchmark::State& state) {
  scene_t scene;
  tovrane::advancer::state_t step;
  step.delta = 1.0 / 60.0;
  bool flip = false;
  TimePerNode(state, [&] {
    // A priority change moves the kind's counter, as a listed change does.
    scene.nodes[kNodes / 2]->set((flip = !flip) ? 200 : -1);
    tovrane::ptr_container::count_change(tovrane::advancer::kind_t::change_count);
    scene.list.advance(step);
  });
}
BENCHMARK(BM_FrameAfterOnePriorityChange)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(1000);

}  // namespace
