// The record of calls up into the system menus, and its calls with the empty answers.
#include "script/system_menus/system_menu_calls.h"

#include "app/process/process.h"

namespace tovrane::script {

// Routes the story engine's menu calls through one shared record of function pointers, whose
// entries all start as null. The forwarding functions read their entry at the time of the call, so
// one filled later takes effect from the next call on. `system_menu_open` uses no entry: it looks
// for the process instead.
SystemMenuCalls& system_menu_calls() {
  static SystemMenuCalls calls;
  return calls;
}

namespace {
// A null entry gives false without a call, so false from `open_save_menu` can mean an unfilled
// slot as well as a menu that did not run.
bool Ask(bool (*call)()) { return call && call(); }
}  // namespace

bool top_menu_open() { return Ask(system_menu_calls().top_menu_open); }
bool system_menu_open() { return FindProcess("SystemMenu") != nullptr; }
bool system_menu_may_open() { return Ask(system_menu_calls().system_menu_may_open); }
bool open_system_menu() { return Ask(system_menu_calls().open_system_menu); }
bool open_save_menu() { return Ask(system_menu_calls().open_save_menu); }
bool open_load_menu() { return Ask(system_menu_calls().open_load_menu); }
bool run_quick_save() { return Ask(system_menu_calls().quick_save); }
bool run_quick_load() { return Ask(system_menu_calls().quick_load); }

void close_system_menu() {
  if (const auto call = system_menu_calls().close_system_menu) call();
}

void toggle_system_menu() {
  if (const auto call = system_menu_calls().toggle_system_menu) call();
}

void close_standalone_save_load_menus() {
  if (const auto call = system_menu_calls().close_standalone_save_load_menus) call();
}

void close_all_top_menus() {
  if (const auto call = system_menu_calls().close_all_top_menus) call();
}

}  // namespace tovrane::script
