// Saving and loading a game of 1,000 script variables and tables of about 10,000 entries: a
// save image built and written into a slot, and the slot loaded back as game data only, beside
// the compressed file's writing (SaveZippedFile) and inflating (ZipToByte) alone on the same
// file form, and the load beside the inflating in one run. The user folder is a fresh temporary folder; the program folder holds the shipped
// common script, whose answers a load asks for (the new game's spirit, belongings and storage)
// and whose "initialized" it calls, as in the game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/state/reset/game_data_reset.h"
#include "data/state/tree/game_state_tree.h"
#include "data/state/tables/game_tables.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "script/save/load_game.h"
#include "script/save/memory_variables.h"
#include "script/save/save_game.h"
#include "script/save/slot_files.h"
#include "script/variables/script_variables.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/files/zip.h"
#include "tlib/sys/log.h"
#include "scratch_folder.h"

namespace {

using namespace tovrane::script;

constexpr int kSlot = 3;
constexpr int kEntries = 10'000;

void FillTables() {
  using namespace tovrane::data;
  game_tables_t& tables = game_tables();
  auto& ints = lazy_change(tables.signed_values);
  auto& reals = lazy_change(tables.real_values);
  auto& strings = lazy_change(tables.string_values);
  auto& present = lazy_change(tables.player_table);
  auto& captures = lazy_change(tables.capture_attempts);
  ints.clear();
  reals.clear();
  strings.clear();
  for (int i = 0; i < kEntries; ++i) {
    ints.push_back(i * 37 - 5000);
    reals.push_back(i * 0.25);
    strings.push_back(i % 4 == 0 ? "name " + std::to_string(i) : std::string());
    present.insert(i * 3);
    captures[i] = i % 17;
  }
}

// The game, the user folder and the slot's file, made once.
void Prepare() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  SetLogSwitch(0);
  // The run's own user folder, removed when the program ends.
  static const bench_scratch::OwnFolder folder("zerin_save_bench");
  setenv("XDG_DOCUMENTS_DIR", folder.path().c_str(), 1);
  const std::filesystem::path program = folder.path() / "program";
  std::filesystem::create_directories(program / "script");
  std::filesystem::copy_file(std::filesystem::path(ZERIN_BENCH_BUILD) / "script/_global.scb",
                             program / "script/_global.scb");
  tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program.string()) + u"/");
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  for (int i = 0; i < 1000; ++i) set_script_var("Variable" + std::to_string(i), i);
  FillTables();
  const std::u16string title = u"Bench";
  build_save_image(&title, nullptr, false, false, kRegularImage);
  SaveGameData(kSaveSlotId + kSlot, true);
}

void BM_BuildSaveImageIntoSlot(benchmark::State& state) {
  Prepare();
  const std::u16string title = u"Bench";
  for (auto _ : state) {
    if (state.range(0) != 0) {
      state.PauseTiming();
      FillTables();  // every table stale: serialised again
      state.ResumeTiming();
    }
    build_save_image(&title, nullptr, false, false, kRegularImage);
    benchmark::DoNotOptimize(SaveGameData(kSaveSlotId + kSlot, true));
  }
}
BENCHMARK(BM_BuildSaveImageIntoSlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The image alone: the 'SCR ' section and the game-state tree, nothing written.
void BM_BuildSaveImageOnly(benchmark::State& state) {
  Prepare();
  const std::u16string title = u"Bench";
  for (auto _ : state) benchmark::DoNotOptimize(build_save_image(&title, nullptr, false, false, kRegularImage));
}
BENCHMARK(BM_BuildSaveImageOnly)->Unit(benchmark::kMillisecond);

void BM_SaveGameDataOnly(benchmark::State& state) {
  Prepare();
  for (auto _ : state) benchmark::DoNotOptimize(SaveGameData(kSaveSlotId + kSlot, true));
}
BENCHMARK(BM_SaveGameDataOnly)->Unit(benchmark::kMillisecond);

void BM_LoadGameDataOnly(benchmark::State& state) {
  Prepare();
  SaveGameData(kSaveSlotId + kSlot, true);
  for (auto _ : state) benchmark::DoNotOptimize(LoadGameData(kLoadSlotId + kSlot, false, 1));
}
BENCHMARK(BM_LoadGameDataOnly)->Unit(benchmark::kMillisecond);

void BM_SaveZippedFileAlone(benchmark::State& state) {
  Prepare();
  const std::vector<std::uint8_t> form = save_file_form(global_save_image(kRegularImage));
  const std::u16string path = slot_save_path(kSlot + 1);
  state.counters["form_bytes"] = static_cast<double>(form.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(SaveZippedFile(path.c_str(), form.data(), static_cast<DWORD>(form.size()), false));
  }
}
BENCHMARK(BM_SaveZippedFileAlone)->Unit(benchmark::kMillisecond);

void BM_ZipToByteAlone(benchmark::State& state) {
  Prepare();
  const std::vector<std::uint8_t> form = save_file_form(global_save_image(kRegularImage));
  DWORD packed_size = 0;
  BYTE* const packed = ByteToZip(-1, form.data(), static_cast<DWORD>(form.size()), &packed_size);
  for (auto _ : state) {
    DWORD size = 0;
    BYTE* const inflated = ZipToByte(packed, packed_size, &size);
    benchmark::DoNotOptimize(inflated);
    LocalFree(inflated);
  }
  LocalFree(packed);
}
BENCHMARK(BM_ZipToByteAlone)->Unit(benchmark::kMillisecond);

// The data-only load and ZipToByte alone on the same file form, interleaved load by load in one
// run (so that the machine's changing speed moves both alike), and the load as a multiple of it.
void BM_LoadGameDataBesideZipToByte(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Prepare();
  SaveGameData(kSaveSlotId + kSlot, true);
  const std::vector<std::uint8_t> form = save_file_form(global_save_image(kRegularImage));
  DWORD packed_size = 0;
  BYTE* const packed = ByteToZip(-1, form.data(), static_cast<DWORD>(form.size()), &packed_size);
  double load = 0.0, inflate = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(LoadGameData(kLoadSlotId + kSlot, false, 1));
    const auto middle = Clock::now();
    DWORD size = 0;
    BYTE* const inflated = ZipToByte(packed, packed_size, &size);
    benchmark::DoNotOptimize(inflated);
    LocalFree(inflated);
    load += std::chrono::duration<double>(middle - start).count();
    inflate += std::chrono::duration<double>(Clock::now() - middle).count();
  }
  LocalFree(packed);
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = load / n * 1e3;
  state.counters["zip_to_byte_ms"] = inflate / n * 1e3;
  state.counters["load/zip_to_byte"] = load / inflate;
}
BENCHMARK(BM_LoadGameDataBesideZipToByte)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The parts of a data-only load: the proof of the game-state tree, its reading, the variables'
// parse, the variables' reset, the game data's discarding, and the slot file read and inflated.
void BM_LoadParts(benchmark::State& state) {
  Prepare();
  SaveGameData(kSaveSlotId + kSlot, true);
  const std::u16string path = slot_save_path(kSlot);
  const save_image_t& image = global_save_image(kRegularImage);
  const std::size_t section = image.sections.front().size;
  const std::uint8_t* const tree = image.data.data() + section;
  const std::uint8_t* const end = image.data.data() + image.data.size();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(tovrane::data::game_state_tree_readable(tree, end)); break;
      case 1: benchmark::DoNotOptimize(tovrane::data::read_game_state(tree, end)); break;
      case 2: benchmark::DoNotOptimize(load_script_vars(image.data.data(), section)); break;
      case 3: init_script_vars(false, false); break;
      case 4: tovrane::data::discard_game_data(); break;
      default: {
        save_image_t read;
        benchmark::DoNotOptimize(read_save_file(path.c_str(), 0, read));
        break;
      }
    }
  }
}
BENCHMARK(BM_LoadParts)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
