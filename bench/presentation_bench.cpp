// One core advance of the bare presentation rig with 300 actors whose puppets advance: each under
// a running move with a join after it, beside the same advance where one plain advance node
// writes the same positions. The time reported is one advance.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/commands/moves.h"
#include "battle/stratum/grid_types.h"
#include "presentation_rig/rig.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace {

using namespace tovrane;

constexpr int kActors = 300;
constexpr int kSide = 20;  // the grid's side: a cell for every actor

// The rig with its actors, the walkers of the shipped look table, one a cell.
class ActorScene {
 public:
  ActorScene() {
    SetLogSwitch(0);
    files::test::SetProgramFolder(u"" ZERIN_BENCH_PROGRAM);
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    stratum::grid_width = kSide;
    stratum::grid_height = kSide;
    rig = std::make_unique<presentation_rig::rig_t>();
    Interface::implement_t& facade = *rig->make_interface().impl;
    for (int i = 0; i < kActors; ++i) {
      auto init = std::make_shared<Interface::unit_actor_init_t>(gameid::UNIT_ID{i + 1}, 2, 0, i % kSide, i / kSide,
                                                                 100.0, false);
      if (auto actor = facade.add_actor(init)) actors.push_back(std::move(actor));
    }
  }
  ~ActorScene() {
    actors.clear();
    rig.reset();
    stratum::grid_width = 0;
    stratum::grid_height = 0;
    files::test::SetProgramFolder(u"");
  }

  std::unique_ptr<presentation_rig::rig_t> rig;
  std::vector<std::shared_ptr<Interface::actor_t>> actors;
};

// Moves every actor along its row as a move would, in one node.
class plain_mover_t : public advancer::node_t {
 public:
  explicit plain_mover_t(std::vector<std::shared_ptr<Interface::actor_t>>& actors) : node_t(0), actors_(actors) {
    for (const auto& actor : actors_) starts_.push_back(actor->base_position);
  }
  void advance(const advancer::state_t& state) override {
    if (!state.running) return;
    elapsed_ += state.delta;
    const double e = std::min(elapsed_ / 1e9, 1.0);
    for (std::size_t i = 0; i < actors_.size(); ++i) {
      D3DXVECTOR3 base = actors_[i]->base_position;
      base.x = static_cast<float>(starts_[i].x + 5.0 * e);
      actors_[i]->set_base_position(base);
    }
  }

 private:
  std::vector<std::shared_ptr<Interface::actor_t>>& actors_;
  std::vector<D3DXVECTOR3> starts_;
  double elapsed_ = 0.0;
};

void BM_AdvanceWithMovesAndJoins(benchmark::State& state) {
  ActorScene scene;
  Interface::interface_t& facade = scene.rig->facade;
  for (const auto& actor : scene.actors) {
    const auto unit = actor->unit;
    const std::int32_t column = static_cast<std::int32_t>(unit - 1) % kSide;
    const std::int32_t row = static_cast<std::int32_t>(unit - 1) / kSide;
    facade.pre_root()->push(Interface::make_fly(*facade.impl, unit, (column + 1) % kSide, row, 1e9));
    facade.after_actor(unit)->push(nullptr);
  }
  for (auto _ : state) scene.rig->step(1.0 / 60.0);
  state.counters["actors"] = static_cast<double>(scene.actors.size());
}
BENCHMARK(BM_AdvanceWithMovesAndJoins)->Unit(benchmark::kMicrosecond);

void BM_AdvanceWithOnePlainNode(benchmark::State& state) {
  ActorScene scene;
  const auto mover = std::make_shared<plain_mover_t>(scene.actors);
  scene.rig->core().advance_list().add(mover);
  for (auto _ : state) scene.rig->step(1.0 / 60.0);
  state.counters["actors"] = static_cast<double>(scene.actors.size());
}
BENCHMARK(BM_AdvanceWithOnePlainNode)->Unit(benchmark::kMicrosecond);

}  // namespace
