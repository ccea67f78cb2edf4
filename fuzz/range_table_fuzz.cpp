// The range definitions "btRange": the bytes read into a range table, which is then installed
// and walked: every entry found again through the size fallback and the id rules, its offsets
// made for every facing in both modes and its facing unions, and the cells of each facing cut
// on a small hand-made floor for a unit of the entry's size (up to 3) under every flag the entry
// carries, with and without the first-cell rule.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/range_offsets.h"
#include "battle/logic/range/range_table.h"
#include "battle/stratum/hand_map.h"
#include "fuzz_support.h"
#include "tlib/sys/log.h"

namespace {

using namespace tovrane::battle::logic;

void ConsumeOffsets(const offset_list& offsets) {
  fuzz::Consume(offsets.size());
  for (const range_offset& offset : offsets) fuzz::Consume(&offset, sizeof offset);
}

void WalkEntry(rangeinf_t& entry, const tovrane::stratum::floor_t& floor) {
  const std::int32_t size = std::clamp(entry.size, 1, 3);
  const tovrane::h_rect_t<int> rect = {2, 1, 2 + size, 1 + size};
  for (std::int32_t mode = 0; mode < 2; ++mode) {
    const offset_list all = all_facing_offsets(&entry, mode);
    for (std::size_t i = 1; i < all.size(); ++i) {
      if (!(all[i - 1].y < all[i].y || (all[i - 1].y == all[i].y && all[i - 1].x < all[i].x))) std::abort();
    }
    ConsumeOffsets(all);
    for (std::int32_t facing = 0; facing <= 9; ++facing) {
      offset_list offsets;
      make_range_offsets(offsets, &entry, mode, facing);
      ConsumeOffsets(offsets);
      sort_distinct(offsets);
      for (std::int32_t rule = 0; rule < 2; ++rule) {
        const range_cell_list cells = range_cells_on_floor(offsets, &entry, &floor, rect, std::nullopt, rule);
        if (cells.size() > offsets.size()) std::abort();  // cutting never adds cells of its own
        fuzz::Consume(cells.data(), cells.size() * sizeof(cells[0]));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovrane::stratum::floor_holder_t holder;
  if (!tovrane::stratum::build_stratum(holder, nullptr, nullptr,
                                       test_support::HandMap({"#######", "#11.22#", "#11:22#", "#######"},
                                                             {{{{3, 1}}}, {{{3, 1}}}}))) {
    std::abort();
  }
  test::use_range_table(read_range_table({data, size}));
  range_table_t& table = load_btrange();
  for (const auto& [key, entry] : table.entries()) {
    if (find_range(key.id, key.size) == nullptr && key.size >= 1) std::abort();  // an entry is found at its own size
    for (std::int32_t asked = 0; asked <= 4; ++asked) fuzz::Consume(find_range(key.id, asked) != nullptr);
    WalkEntry(*table.find(key.id, key.size), *holder.floor);
  }
  test::reset_range_table();
  return 0;
}
