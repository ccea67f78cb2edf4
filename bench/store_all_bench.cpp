// Storing all of a bag read from its stored form (the dry run, then the move in mode 1, where
// both records stay in the bag): a stored stack of 100,000 of a kind without a master record
// beside the same count of a known kind whose stack limit holds it whole. Each iteration reads
// the bag again from the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "data/item/script_functions/item_script_functions.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/lazy.h"
#include "platform/kernel/strings.h"
#include "scratch_folder.h"
#include "support/fld_writer.h"
#include "support/tagged_document.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace {

using namespace tovrane::data;

constexpr std::int32_t kKnownKind = 500;    // stackable (type 10), limit 2^31 - 1, identified from the start
constexpr std::int32_t kUnknownKind = 999;  // no master record
constexpr std::int32_t kCount = 100'000;

// A program folder whose master table holds the known kind.
class master_folder_t {
 public:
  master_folder_t() : folder_(bench_scratch::ScratchFolder("zerin_store_all_bench")) {
    std::filesystem::create_directories(folder_ / "data");
    const test_support::FldFile table = test_support::Fld1(
        76, {test_support::FldRecord(76).Set(0, kKnownKind).Set(12, 10).Set(24, INT32_MAX).Set<std::uint8_t>(68, 0x01)});
    std::ofstream(folder_ / "data" / "btUnit.dat", std::ios::binary) << table.Bytes();
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(folder_.string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  }
  ~master_folder_t() {
    tovrane::files::test::SetProgramFolder(u"");
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
};

// A bag of limit 40 holding one stack of `count` of the kind.
std::string StoredBag(std::int32_t kind) {
  return test_support::TaggedDocument::Array()
      .Unsigned(40)
      .OpenArray().Signed(kind).Unsigned(0x10).Signed(kCount).Close()
      .Bytes();
}

void StoreAll(benchmark::State& state, std::int32_t kind) {
  const master_folder_t folder;
  const ScopedLogSilence quiet;  // the unknown kind's cut count is logged on every read
  const std::string bytes = StoredBag(kind);
  const std::span<const std::uint8_t> stored(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::size_t records = 0;
  for (auto _ : state) {
    item_tables() = {};
    lazy_load_stored(item_tables().belongings, stored);
    item_table_for_change(item_box::storage).limit = 40;
    benchmark::DoNotOptimize(can_store_all(1));
    benchmark::DoNotOptimize(store_all(1));
    records = item_table(item_box::belongings).records.size();
  }
  state.counters["bag_records"] = static_cast<double>(records);
  item_tables() = {};
}

void BM_StoreAllKnownKind(benchmark::State& state) { StoreAll(state, kKnownKind); }
void BM_StoreAllUnknownKind(benchmark::State& state) { StoreAll(state, kUnknownKind); }

BENCHMARK(BM_StoreAllKnownKind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAllUnknownKind)->Unit(benchmark::kMicrosecond);

}  // namespace
