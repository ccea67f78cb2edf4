// The game-state tree of a save: the bytes read as the tree, every table, the status store and
// the dungeon state then accessed for change (so each is written from what its reader made of its
// bytes) and the tree written; the same done to that output must give the same bytes again. The
// clock stands at 0, so a loaded dungeon state is not stirred.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/item/containers/item_tables.h"
#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/chance_streams.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tree/game_state_tree.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "fuzz_support.h"
#include "game_tables_change.h"
#include "platform/kernel/clock.h"

namespace {

using namespace tovrane::data;

std::vector<std::uint8_t> ReadChangeWrite(const std::uint8_t* begin, const std::uint8_t* end) {
  const bool readable = game_state_tree_readable(begin, end);
  if (read_game_state(begin, end) != readable) std::abort();
  fuzz::Consume(battle_backup_buffer().size());
  fuzz::ChangeEveryTable();
  std::vector<std::uint8_t> out;
  write_game_state(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::test::ManualClock clock;
  const std::vector<std::uint8_t> first = ReadChangeWrite(data, data + size);
  const std::vector<std::uint8_t> second = ReadChangeWrite(first.data(), first.data() + first.size());
  if (second != first) std::abort();
  return 0;
}
