// The new-game set-up of the persistent tables.
#include "data/state/reset/new_game.h"

#include "data/item/containers/item_selection.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/chance_streams.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/functions/script_answers.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::data {

// Resets the stored tables, the item containers and the caches first and writes signed values 13,
// 5 and 14 afterwards, so that no reset undoes them. Value 14 comes from a script call, which
// therefore runs once the resets are done.
void new_game_setup() {
  reset_game_tables();
  reset_item_tables();
  clear_item_selection();
  lazy_reset(rdrp_holder_global());
  lazy_reset(valet_table_holder());
  clear_build_table();
  reset_passive_caches();
  set_ivalue(13, 1);
  set_ivalue(5, 2);
  set_ivalue(14, spirit_init_value());
}

}  // namespace tovrane::data
