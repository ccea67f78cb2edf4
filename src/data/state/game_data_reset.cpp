// The game-state reset, in its fixed order. Steps whose tables belong to libraries above this
// one, or are not built yet, join through their own issues.
#include "data/state/game_data_reset.h"

#include "data/config/bt_config.h"
#include "data/config/bt_param.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/shop_records.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/storage_settings.h"
#include "data/progress/level_prices.h"
#include "data/state/floor_state.h"
#include "data/state/game_tables.h"
#include "data/state/global_object.h"
#include "data/state/new_game.h"
#include "data/state/passive_caches.h"
#include "data/state/status_store.h"
#include "data/state/value_stores.h"
#include "data/text/bt_text.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::data {
namespace {

template <class... Records>
void ResetTables() {
  (master_table<Records>().reset(), ...);
}

// Every master table loads again on its next use; the current difficulty's cache goes back to
// its start right after the difficulty table.
void ResetMasterTables() {
  using namespace info;
  ResetTables<unitinf_t, growinf_t, levelinf_t, skillinf_t, masterinf_t, shopinf_t, exchangeinf_t, floorinf_t,
              passiveinf_t, conditioninf_t, difficultyinf_t>();
  reset_current_difficulty();
  ResetTables<mazeinf_t, captureinf_t, deviltryinf_t, removerinf_t, droppedinf_nml_dungeon_t, droppedinf_kaeraz1_t,
              droppedinf_kaeraz2_t, droppedinf_kodoku1_t, droppedinf_veryeasy_t, droppedinf_easy_t,
              droppedinf_normal_t, droppedinf_hard_t, droppedinf_nightmare_t>();
  ResetTables<expansioninf_t, racenoinf_t>();
}

}  // namespace

void discard_game_data() {
  // The latest result, then every passive cache.
  lazy_reset(game_tables().latest_result);
  invalidate_passive_caches();
  // The dungeon records are made afresh on next use.
  discard_battle_state();
  global_object_install(nullptr);
  // The status store is made afresh on next use; a new game's tables.
  discard_status_store();
  set_ivalue(32, 0);
  new_game_setup();
  ResetMasterTables();
  // The battle parameters are read again on first use.
  btparam_unload();
  // The storage settings are asked again; the floor parameters are the game-mode state.
  request_storage_settings();
  reset_game_mode();
  invalidate_bt_text();
  btconfig_unload();
  // The level-price table follows the configuration loaded next; the valet cap stays for the run.
  discard_level_price_table();
}

}  // namespace tovrane::data
