// One enemy phase of 20 enemies round the player on a 64 x 64 floor, each turn through the NPC
// turn dispatch, against the same phase with every enemy's action choice finding nothing to use
// (so each waits where it would act). The goal is the whole phase within twice the waiting one;
// the ratio is printed as a counter of the first.
#include <benchmark/benchmark.h>

#include <chrono>

#include "battle_replay/replay_battle.h"

namespace {

constexpr int kEnemies = 20;

double SecondsPerPhase(battle_replay::enemy_phase_t& phase, bool waits, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(phase.phase(waits));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_EnemyPhase(benchmark::State& state) {
  battle_replay::enemy_phase_t phase(kEnemies);
  for (auto _ : state) benchmark::DoNotOptimize(phase.phase(false));
  // The same run times both phases once more for the ratio.
  const double acting = SecondsPerPhase(phase, false, 200);
  const double waiting = SecondsPerPhase(phase, true, 200);
  state.counters["ratio_to_waiting"] = waiting > 0.0 ? acting / waiting : 0.0;
  state.counters["orders"] = static_cast<double>(phase.phase(false));
}
BENCHMARK(BM_EnemyPhase)->Unit(benchmark::kMicrosecond);

void BM_EnemyPhaseWaiting(benchmark::State& state) {
  battle_replay::enemy_phase_t phase(kEnemies);
  for (auto _ : state) benchmark::DoNotOptimize(phase.phase(true));
  state.counters["orders"] = static_cast<double>(phase.phase(true));
}
BENCHMARK(BM_EnemyPhaseWaiting)->Unit(benchmark::kMicrosecond);

}  // namespace
