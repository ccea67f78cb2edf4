// The running battle, the save override and the pending save.
#include "battle/system/running_battle.h"

#include "battle/system/system.h"

namespace tovrane::battle {
namespace {

// Not owned: the setter replaces it without touching the old system, so null must be set before
// that system is destroyed.
system_t* running = nullptr;
bool override_on = false;
bool fast_forward_on = false;
bool drawing_off_on = false;

}  // namespace

system_t* running_battle() { return running; }
void set_running_battle(system_t* const system) { running = system; }

bool save_override() { return override_on; }
void set_save_override(const bool on) { override_on = on; }

bool fast_forward_switch() { return fast_forward_on; }
void set_fast_forward_switch(const bool on) { fast_forward_on = on; }

// Callers read and write the one process-wide flag through the returned reference, so a value set
// for one battle stays until something assigns it again.
bool& save_pending() {
  static bool pending = false;
  return pending;
}

std::int32_t& debug_save() {
  static std::int32_t on = 0;
  return on;
}

bool drawing_off() { return drawing_off_on; }
void set_drawing_off(const bool off) { drawing_off_on = off; }

// The override wins over the battle's own flag, which it leaves unchanged.
bool battle_can_save(const system_t& system) { return override_on || !system.no_save; }

}  // namespace tovrane::battle
