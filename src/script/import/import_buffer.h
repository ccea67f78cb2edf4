// What the import has collected from the source saves loaded so far, until a new game takes it:
// items, the valets' builds by race number and the storage expansion bits. Collecting reads the
// game state a source save has just loaded into the live tables. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/item/record/item_record.h"
#include "data/progress/build_table.h"
#include "script/import/import_source.h"

namespace tovrane::script {

// The master category of the event items a source can hand over on their own.
inline constexpr std::int32_t kEventItemCategory = 0x21000020;

struct import_buffer_t {
  std::vector<data::item_t> items;
  data::build_table_t build;       // race number -> build
  std::uint32_t storage_bits = 0;  // expansion bits as signed value 17 holds them
};
import_buffer_t& import_buffer();
void clear_import_buffer();

// The race number of a unit of the game of `key`, 0 when the unit has none in this game.
std::int32_t import_race_number(std::uint32_t key, std::int32_t unit_id);

// Appends the loaded game's equipment of kind 7 and the event category (bag, storage, delivery
// box in this order).
void collect_event_items();
// Appends the loaded game's items of any other kind; then, for a source of a known game, its
// builds (replacing those collected before) and its storage expansions.
void collect_progress(import_game_t game);

}  // namespace tovrane::script
