// The game's xorshift generators: single steps, skipping ahead by large counts, and the draws
// the battle logic makes most (chances, ranges, weighted picks and shuffles), beside writing
// numbers into a document.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "data/random/xorshift_draws.h"
#include "data/tagged_numbers.h"

namespace {
using namespace tovrane::Xorshift;

void Step64(benchmark::State& state) {
  xorshift_t<64> generator;
  for (auto _ : state) benchmark::DoNotOptimize(generator.next());
}
BENCHMARK(Step64);

void Step32(benchmark::State& state) {
  xorshift_t<32> generator;
  for (auto _ : state) benchmark::DoNotOptimize(generator.next());
}
BENCHMARK(Step32);

// Skips of 2^k steps; the first use builds the powers of the step.
void Discard64(benchmark::State& state) {
  xorshift_t<64> generator;
  const std::uint64_t count = (std::uint64_t{1} << state.range(0)) + 12345;
  for (auto _ : state) {
    generator.discard(count);
    benchmark::DoNotOptimize(generator);
  }
}
BENCHMARK(Discard64)->Arg(12)->Arg(33)->Arg(63);

void Discard32(benchmark::State& state) {
  xorshift_t<32> generator;
  const std::uint64_t count = (std::uint64_t{1} << state.range(0)) + 12345;
  for (auto _ : state) {
    generator.discard(count);
    benchmark::DoNotOptimize(generator);
  }
}
BENCHMARK(Discard32)->Arg(12)->Arg(33)->Arg(63);

void Chance(benchmark::State& state) {
  xorshift_t<64> generator;
  for (auto _ : state) benchmark::DoNotOptimize(xorshift_chance(generator, 0.3));
}
BENCHMARK(Chance);

void RandomRange(benchmark::State& state) {
  xorshift_t<64> generator;
  for (auto _ : state) benchmark::DoNotOptimize(xorshift_random_range({-50, 1000}, generator));
}
BENCHMARK(RandomRange);

void Below32WideBound(benchmark::State& state) {
  xorshift_t<32> generator;
  for (auto _ : state) benchmark::DoNotOptimize(xorshift32_below(generator, 0x80000001u));
}
BENCHMARK(Below32WideBound);

// The battle logic's 64-bit range draw over the whole span less one (the special skills' states).
void RandomInt64Between(benchmark::State& state) {
  xorshift_t<64> generator;
  const tovrane::battle::logic::int64_range_t range = tovrane::battle::logic::make_int64_range(~std::uint64_t{0});
  for (auto _ : state) benchmark::DoNotOptimize(tovrane::battle::logic::random_int64_between(generator, range));
}
BENCHMARK(RandomInt64Between);

// A weighted pick over n entries: the walk is linear in the entries passed.
void WeightedPick(benchmark::State& state) {
  xorshift_t<32> generator;
  tovrane::battle::logic::weighted_list_t<std::int32_t> list;
  for (std::int32_t i = 0; i < state.range(0); ++i) list.add(1.0 + i % 3, i);
  for (auto _ : state) benchmark::DoNotOptimize(tovrane::battle::logic::weighted_pick(generator, list));
}
BENCHMARK(WeightedPick)->Arg(4)->Arg(64);

// A shuffle of n ids: n - 1 bounded draws.
void ShuffleIds(benchmark::State& state) {
  xorshift_t<64> generator;
  std::vector<std::int32_t> ids(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::int32_t>(i);
  for (auto _ : state) {
    tovrane::battle::logic::shuffle_ids(ids, generator);
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(ShuffleIds)->Arg(10)->Arg(256);

// 1,000 mixed numbers written into one array document.
void WriteNumbers(benchmark::State& state) {
  for (auto _ : state) {
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
    for (int i = 0; i < 250; ++i) {
      tovrane::data::tdl_write_signed(writer, i * 977 - 100000);
      tovrane::data::tdl_write_unsigned64(writer, std::uint64_t{0x9E3779B97F4A7C15} * static_cast<unsigned>(i));
      tovrane::data::tdl_write_number(writer, i * 0.1);
      tovrane::data::tdl_write_float(writer, static_cast<float>(i));
    }
    benchmark::DoNotOptimize(tovrane::value_writer_take(writer));
  }
}
BENCHMARK(WriteNumbers);

}  // namespace
