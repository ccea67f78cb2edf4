// The script engine as the battle's script tests run it: started with the battle's functions and
// no save pending, stopped with the battle, its saved state and the game values it touched let go.
#pragma once

#include <cstdint>

#include "battle/script/battle_install.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"

namespace battle_test {

inline void StartBattleScripts() {
  tovrane::script::ShutdownScriptEngine();
  tovrane::battle::install_battle_script_functions();
  tovrane::script::InitScriptEngine();
  tovrane::script::test::ResetSaveState();
  tovrane::battle::visit::save_pending() = false;
}

inline void StopBattleScripts() {
  tovrane::battle::visit::release();
  tovrane::data::discard_battle_state();
  tovrane::data::discard_status_store();
  tovrane::data::clear_battle_backup_buffer();
  for (std::uint32_t n = 0; n < 40; ++n) tovrane::data::set_ivalue(n, 0);
  tovrane::script::ShutdownScriptEngine();
  tovrane::script::test::ClearBindingFamilies();
}

}  // namespace battle_test
