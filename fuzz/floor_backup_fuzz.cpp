// Floor backups: the bytes restored onto a small hand-made floor; a backup that is taken must
// write back, and restore again, to the same bytes (version 1, zero trailing cell bytes).
#include <cstdlib>

#include "battle/stratum/floor_backup.h"
#include "battle/stratum/hand_map.h"
#include "fuzz_support.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tovrane::stratum;
  floor_holder_t holder;
  if (!build_stratum(holder, nullptr, nullptr,
                     test_support::HandMap({"#####", "#1.2#", "#####"}, {{{{2, 1}}}, {{{2, 1}}}}))) {
    std::abort();
  }
  floor_t& floor = *holder.floor;
  if (!restore_map(floor, data, size)) return 0;
  std::vector<std::uint8_t> first, second;
  Serialize(*floor.mapRef, first);
  fuzz::Consume(first.data(), first.size());
  if (!restore_map(floor, first.data(), first.size())) std::abort();
  Serialize(*floor.mapRef, second);
  if (first != second) std::abort();
  floor.mapRef->dump_lines();
  grid_dump_lines(floor);
  return 0;
}
