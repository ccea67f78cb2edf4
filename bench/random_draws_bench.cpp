// The game's xorshift generators: single steps, skipping ahead by large counts, and the draws
// the battle logic makes most (chances and ranges), beside writing numbers into a document.
#include <benchmark/benchmark.h>

#include <cstdint>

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
