// Generated floors per second: the default layout through the floor generator (a new seed each
// time), and an 8 x 8 block layout through the map generator's three stages. A floor that fails
// to build ends the run with an error, so the figures only ever count built floors.
#include <benchmark/benchmark.h>

#include "battle/stratum/floor_generator.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace {

xorshift128_t SeedOf(std::uint32_t i) { return {i * 2654435761u + 1, i ^ 0x9E3779B9u, 12345u + i, 0xDEADBEEFu - i}; }

void DefaultLayoutFloor(benchmark::State& state) {
  SetLogSwitch(0);
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  std::uint32_t i = 0;
  for (auto _ : state) {
    const xorshift128_t seed = SeedOf(i++);
    tovrane::stratum::floor_holder_t holder;
    const bool built = tovrane::stratum::make_rogue_generator(holder, &seed, nullptr, nullptr, 0, 1, nullptr);
    benchmark::DoNotOptimize(built);
    if (!built) {
      state.SkipWithError("a floor failed to build");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DefaultLayoutFloor);

void EightByEightBlocks(benchmark::State& state) {
  std::uint32_t i = 0;
  for (auto _ : state) {
    global_xorshift128() = SeedOf(i++);
    ROGUE::CRogueMap map;
    const bool built = map.SplitRect(12, 12, 8, 8, 1, 1, 3, 3) && map.SetPass() && map.SetTip(10, 10, 13, 13, 6, 6);
    benchmark::DoNotOptimize(built);
    if (!built) {
      state.SkipWithError("a map failed to build");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EightByEightBlocks);

}  // namespace
