// The game-state reset, in its fixed order, with the hooks of the libraries above this one.
#include "data/state/reset/game_data_reset.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/process/adapters.h"
#include "core/sound/buffer_cache.h"
#include "core/sound/voice_table.h"
#include "data/config/bt_config.h"
#include "data/config/bt_param.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/shop_records.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/containers/storage_settings.h"
#include "data/progress/level_prices.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/reset/new_game.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "data/stratum/room_records.h"
#include "data/text/bt_text.h"
#include "gui/widget/widget_records.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::data {
namespace {

using hook_list = std::vector<std::function<void()>>;

std::array<hook_list, std::size(reset_hook_steps)>& Hooks() {
  static std::array<hook_list, std::size(reset_hook_steps)> hooks;
  return hooks;
}

std::size_t StepIndex(const std::int32_t step) {
  return static_cast<std::size_t>(std::find(std::begin(reset_hook_steps), std::end(reset_hook_steps), step) -
                                  std::begin(reset_hook_steps));
}

// A copy is walked, so a hook that adds another hook does not disturb the walk.
void RunHooks(const std::int32_t step) {
  const hook_list hooks = Hooks()[StepIndex(step)];
  for (const auto& hook : hooks) hook();
}

template <class... Records>
void ResetTables() {
  (master_table<Records>().reset(), ...);
}

// One reference of the body is dropped; at 0 the body deletes itself, leaves the process stack
// and clears the owner's slot, so the next start makes a new one.
void ReleaseBody(process::common::process_t& owner) {
  if (CProcess* const body = owner.body) body->Release();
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
}

void ResetGameState() {
  // The latest result, then every passive cache.
  lazy_reset(game_tables().latest_result);
  invalidate_passive_caches();
  // The dungeon records are made afresh on next use.
  discard_battle_state();
  global_object_install(nullptr);
  // The status store is made afresh on next use; a new game's tables. Value 32 goes back to 0
  // with the new value table: setting it first would only parse the old game's table in vain.
  discard_status_store();
  new_game_setup();
}

}  // namespace

bool add_reset_hook(const std::int32_t step, std::function<void()> hook) {
  const std::size_t index = StepIndex(step);
  if (index >= Hooks().size() || !hook) return false;
  Hooks()[index].push_back(std::move(hook));
  return true;
}

void discard_game_data() {
  ReleaseBody(process::immediate::owner());
  ReleaseBody(process::stepping::owner());
  RunHooks(2);
  clear_battle_backup_buffer();
  ResetGameState();
  ResetMasterTables();
  // The battle parameters are read again on first use.
  btparam_unload();
  RunHooks(8);
  ResetTables<info::expansioninf_t, info::racenoinf_t>();
  // The storage settings are asked again; the floor parameters are the game-mode state.
  request_storage_settings();
  reset_game_mode();
  // Decoded sounds and the voice list go under the cache lock; the voice table after.
  sound::empty_buffer_cache();
  ResetTables<sound::voiceinf_t>();
  invalidate_bt_text();
  ResetTables<imageinf_t, charcodeinf_t, stratum::roominf_t>();
  stratum::reset_field_default();
  ResetTables<stratum::fieldinf_t>();
  RunHooks(12);
  RunHooks(13);
  btconfig_unload();
  // The level-price table follows the configuration loaded next; the valet cap stays for the run.
  discard_level_price_table();
}

namespace test {
void clear_reset_hooks() {
  for (hook_list& hooks : Hooks()) hooks.clear();
}
}  // namespace test

}  // namespace tovrane::data
