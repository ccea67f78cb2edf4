// Passive queries on a unit-sized map (64 entries over 24 kinds, 8 condition passives):
// `passive_matches` and `collect_passives` for a kind the unit holds and one it does not,
// beside a linear scan of a plain vector of the same entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "data/passive/passive_queries.h"

namespace {

using namespace tovrane::data;
using tovrane::info::passive;
using tovrane::info::passiveinf_t;

constexpr int kEntries = 64;
constexpr int kKinds = 24;
constexpr int kConditions = 8;
// Kind 7 falls to entries 7, 31 and 55, each with a count of 2, so a query meets three records and
// six instances. The condition passives take kinds 16 to 23 and add none.
constexpr passive kPresent{7};
// Kinds run from 0 to 23, so nothing in the fixture has this one.
constexpr passive kAbsent{99};

struct plain_entry {
  passive kind;
  const passiveinf_t* record;
  unsigned count;
};

struct fixture {
  // Sized in full at the start and never resized, because the map, the conditions and the plain
  // list all keep pointers to its elements.
  std::vector<passiveinf_t> records = std::vector<passiveinf_t>(kEntries + kConditions);
  passive_map map;
  condition_passive_map conditions;
  std::vector<plain_entry> plain;

  fixture() {
    for (int i = 0; i < kEntries + kConditions; ++i) {
      passiveinf_t& record = records[static_cast<std::size_t>(i)];
      record.set_field<std::int32_t>(0, 1000 + i);
      // The record carries the same kind as the key it is inserted under.
      record.set_field<std::int32_t>(12, i % kKinds);
      record.set_field<std::int32_t>(16, i);
      const passive kind{i % kKinds};
      if (i < kEntries) {
        // Counts alternate between 1 and 2 with the entry's number.
        map.insert(kind, {passive_t{1000 + i, 0, &record}, 1u + i % 2});
        plain.push_back({kind, &record, 1u + i % 2});
      } else {
        conditions.insert(kind, condition_passive_t{1000 + i, 0, &record, nullptr, 3.0});
        plain.push_back({kind, &record, 1u});
      }
    }
  }
};

// Built on the first call and shared by reference; a copy of the fixture would still point into
// the first one's records.
const fixture& Data() {
  static const fixture data;
  return data;
}

// True for no record: every instance of the kind is visited.
bool Never(const passiveinf_t& record) { return record.passive_param() < 0; }

void Matches(benchmark::State& state, const passive kind) {
  const fixture& data = Data();
  // Both the query and the scan call through this same predicate type, so its call cost weighs on
  // each alike.
  const passive_predicate holds = Never;
  for (auto _ : state) benchmark::DoNotOptimize(passive_matches(kind, data.map, &data.conditions, nullptr, holds));
}
void ScanMatches(benchmark::State& state, const passive kind) {
  const fixture& data = Data();
  const passive_predicate holds = Never;
  for (auto _ : state) {
    bool found = false;
    // As the predicate never holds, the scan always runs through all 72 entries, for either kind.
    for (const plain_entry& entry : data.plain) {
      if (entry.kind != kind) continue;
      for (unsigned i = 0; i < entry.count && !found; ++i) found = holds(*entry.record);
      if (found) break;
    }
    benchmark::DoNotOptimize(found);
  }
}
void Collect(benchmark::State& state, const passive kind) {
  const fixture& data = Data();
  for (auto _ : state) benchmark::DoNotOptimize(collect_passives(kind, data.map, &data.conditions, nullptr));
}
void ScanCollect(benchmark::State& state, const passive kind) {
  const fixture& data = Data();
  for (auto _ : state) {
    // A fresh result for each iteration, so building and freeing it is timed here too. For kind 7
    // it ends with three records counted 2 each.
    passive_counts_t counts;
    for (const plain_entry& entry : data.plain) {
      if (entry.kind == kind) counts[entry.record] += entry.count;
    }
    benchmark::DoNotOptimize(counts);
  }
}

// The last argument is the kind passed to the function, the middle one the suffix of the reported
// name.
BENCHMARK_CAPTURE(Matches, present, kPresent);
BENCHMARK_CAPTURE(ScanMatches, present, kPresent);
BENCHMARK_CAPTURE(Matches, absent, kAbsent);
BENCHMARK_CAPTURE(ScanMatches, absent, kAbsent);
BENCHMARK_CAPTURE(Collect, present, kPresent);
BENCHMARK_CAPTURE(ScanCollect, present, kPresent);
BENCHMARK_CAPTURE(Collect, absent, kAbsent);
BENCHMARK_CAPTURE(ScanCollect, absent, kAbsent);

}  // namespace
