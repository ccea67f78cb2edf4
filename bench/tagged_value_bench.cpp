// Parsing and writing a game-state-shaped tagged-value document, beside the same tree as CBOR
// through nlohmann-json. Each benchmark warms up first: the first passes over a 10 MB
// document pay for page faults and a cold allocator. (Google Benchmark 1.7 runs the warm-up
// only when a minimum time is set beside it.)
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace {

using tovrane::value_writer;

void put_int(value_writer& w, std::int64_t v) {
  if (v == 0) return tovrane::value_writer_put_tag(w, tovrane::tdl::type_signed, 0);
  const unsigned w_class = (v >= -128 && v < 128) ? 1 : (v >= -32768 && v < 32768) ? 2 : 3;
  tovrane::value_writer_put_tag(w, tovrane::tdl::type_signed, w_class);
  tovrane::value_writer_put_field(w, static_cast<std::uint64_t>(v), tovrane::tdl::width_bytes(w_class));
}

// A state of many units, each an object of small integers, names and an item array.
// Writes the state into the tagged document and, when `json` is given, the same tree as JSON
// values. The random draws are the same either way.
void write_state(value_writer& root, nlohmann::json* json, int units) {
  std::mt19937 random(7);
  static const char* const names[] = {"hp", "mp", "level", "exp", "x", "y", "dir", "race", "flags", "name"};
  nlohmann::json* list_json = nullptr;
  if (json) {
    *json = nlohmann::json::object();
    list_json = &((*json)["units"] = nlohmann::json::array());
  }
  tovrane::value_writer_put_string(root, "units", -1);
  auto list = value_writer::make_child(root, tovrane::tdl::type_array);
  for (int u = 0; u < units; ++u) {
    auto unit = value_writer::make_child(list, tovrane::tdl::type_object);
    nlohmann::json* unit_json = json ? &list_json->emplace_back(nlohmann::json::object()) : nullptr;
    for (int f = 0; f < 9; ++f) {
      const int value = static_cast<int>(random() % 2000) - 100;
      tovrane::value_writer_put_string(unit, names[f], -1);
      put_int(unit, value);
      if (json) (*unit_json)[names[f]] = value;
    }
    const std::string name = "Adventurer " + std::to_string(random() % 50);
    tovrane::value_writer_put_string(unit, "name", -1);
    tovrane::value_writer_put_string(unit, name.c_str(), -1);
    if (json) (*unit_json)["name"] = name;
    tovrane::value_writer_put_string(unit, "items", -1);
    auto items = value_writer::make_child(unit, tovrane::tdl::type_array);
    nlohmann::json* items_json = json ? &((*unit_json)["items"] = nlohmann::json::array()) : nullptr;
    for (int i = 0; i < 12; ++i) {
      const int id = static_cast<int>(random() % 30000);
      put_int(items, id);
      if (json) items_json->push_back(id);
    }
    items.close();
    unit.close();
  }
  list.close();
}

struct fixture {
  std::vector<std::uint8_t> document;
  std::vector<std::uint8_t> cbor;
  nlohmann::json json;
  fixture() {
    auto root = value_writer::make_root(tovrane::tdl::type_object, true);
    int units = 1;
    write_state(root, &json, 1);
    // Grow until the tagged document is about 10 MB: one unit's size (with the document's
    // own overhead) gives a first guess, the document it makes a second.
    constexpr double kTarget = 10.0 * 1024 * 1024;
    units = static_cast<int>(kTarget / static_cast<double>(tovrane::value_writer_take(root).size()));
    for (int pass = 0; pass < 2; ++pass) {
      json = nlohmann::json{};
      auto full = value_writer::make_root(tovrane::tdl::type_object, true);
      write_state(full, &json, units);
      document = tovrane::value_writer_take(full);
      if (pass == 0) units = static_cast<int>(units * kTarget / static_cast<double>(document.size()));
    }
    cbor = nlohmann::json::to_cbor(json);
  }
};

const fixture& shared() {
  static const fixture f;
  return f;
}

void BM_TaggedParse(benchmark::State& state) {
  const auto& f = shared();
  for (auto _ : state) {
    const std::uint8_t* cursor = f.document.data();
    auto root = tovrane::parse_value(cursor, f.document.data() + f.document.size(), false);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();  // freeing the tree is not part of parsing
    root = {};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.document.size()));
}
BENCHMARK(BM_TaggedParse)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0);

void BM_TaggedWrite(benchmark::State& state) {
  const auto& f = shared();
  const int units = static_cast<int>(f.json["units"].size());
  for (auto _ : state) {
    auto root = value_writer::make_root(tovrane::tdl::type_object, true);
    write_state(root, nullptr, units);
    benchmark::DoNotOptimize(tovrane::value_writer_take(root));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.document.size()));
}
BENCHMARK(BM_TaggedWrite)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0);

void BM_CborParse(benchmark::State& state) {
  const auto& f = shared();
  for (auto _ : state) {
    auto json = nlohmann::json::from_cbor(f.cbor);
    benchmark::DoNotOptimize(json);
    state.PauseTiming();  // freeing the tree is not part of parsing
    json = {};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.cbor.size()));
}
BENCHMARK(BM_CborParse)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0);

void BM_CborWrite(benchmark::State& state) {
  const auto& f = shared();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::to_cbor(f.json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.cbor.size()));
}
BENCHMARK(BM_CborWrite)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0);

}  // namespace
