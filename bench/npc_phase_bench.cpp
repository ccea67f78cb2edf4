// One turn step of the computer-controlled units: 20 enemies round the player and two valets
// beside it on a 64 x 64 floor, the player standing still, against the same step with every
// unit's action choice finding nothing to use (so each waits where it would act). The goal is
// the whole step within 1.5 times the waiting one; the ratio is printed as a counter of the first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "battle_replay/replay_battle.h"

namespace {

constexpr int kEnemies = 20;

double SecondsPerStep(battle_replay::turn_step_t& step, bool waits, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(step.step(waits));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// The acting step's time over the waiting one's, each the fastest of blocks timed in turn, so a
// machine whose load changes during the run weighs on both alike.
double RatioToWaiting(battle_replay::turn_step_t& step) {
  constexpr int kBlocks = 20, kRounds = 10;
  double acting = std::numeric_limits<double>::infinity(), waiting = acting;
  for (int block = 0; block < kBlocks; ++block) {
    acting = std::min(acting, SecondsPerStep(step, false, kRounds));
    waiting = std::min(waiting, SecondsPerStep(step, true, kRounds));
  }
  return waiting > 0.0 ? acting / waiting : 0.0;
}

void BM_TurnStep(benchmark::State& state) {
  battle_replay::turn_step_t step(kEnemies);
  for (auto _ : state) benchmark::DoNotOptimize(step.step(false));
  // The same run times both steps once more for the ratio.
  state.counters["ratio_to_waiting"] = RatioToWaiting(step);
  state.counters["orders"] = static_cast<double>(step.step(false));
}
BENCHMARK(BM_TurnStep)->Unit(benchmark::kMicrosecond);

void BM_TurnStepWaiting(benchmark::State& state) {
  battle_replay::turn_step_t step(kEnemies);
  for (auto _ : state) benchmark::DoNotOptimize(step.step(true));
  state.counters["orders"] = static_cast<double>(step.step(true));
}
BENCHMARK(BM_TurnStepWaiting)->Unit(benchmark::kMicrosecond);

}  // namespace
