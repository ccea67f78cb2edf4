// Accessing every game table for change, as a save's writer would find them after a read.
#include "game_tables_change.h"

#include "data/item/containers/item_tables.h"
#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/chance_streams.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "fuzz_support.h"

namespace fuzz {

using namespace tovrane::data;

// Takes change access to each game-state holder in turn and drops most of the results, because the
// access itself is the work. It takes no arguments and acts on the process-wide tables, so a
// caller loads a state first and writes it out afterwards, as the save target does with
// LoadGameData and GameState.
void ChangeEveryTable() {
  game_tables_t& tables = game_tables();
  lazy_change(tables.signed_values);
  lazy_change(tables.real_values);
  lazy_change(tables.string_values);
  lazy_change(tables.player_record);
  // Pointers are listed because a braced list of the holders themselves would copy them, and the
  // change would miss the tables.
  for (int_set_holder* set : {&tables.player_table, &tables.valet_active, &tables.defeated_kinds, &tables.not_import})
    lazy_change(*set);
  for (int_map_holder* map :
       {&tables.capture_attempts, &tables.valet_youriki, &tables.valet_youriki_rank, &tables.valet_best_exp})
    lazy_change(*map);
  lazy_change(tables.shortcuts);
  lazy_change(tables.latest_result);
  lazy_change(rdrp_holder_global());
  lazy_change(valet_table_holder());
  lazy_change(build_table_holder());
  for (const item_box box : {item_box::belongings, item_box::storage, item_box::delivery}) {
    fuzz::Consume(item_table_for_change(box).records.size());
  }
  // The status store and the floor state may not exist; a null result skips them.
  if (status_holder* const status = find_status_store()) fuzz::Consume(&player_status_for_change(*status).hp, sizeof(double));
  if (floor_state_holder* const dungeon = find_battle_state()) fuzz::Consume(floor_state_for_change(*dungeon).gen_a);
}

}  // namespace fuzz
