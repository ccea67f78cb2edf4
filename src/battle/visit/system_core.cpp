// The battle system's construction in order, its destruction, the seeding of its generators,
// the texture hand-over to the next battle and the fast-forward rate.
#include <cstring>
#include <functional>
#include <lua.hpp>
#include <new>
#include <utility>

#include "app/settings/settings_values.h"
#include "battle/logic/range/range_cells.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/actor_puppet.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/effect_range_hook.h"
#include "battle/system/floor_marker.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/valet_unit.h"
#include "battle/visit/logic_services.h"
#include "battle/visit/presentation_services.h"
#include "battle/visit/system_services.h"
#include "battle/visit/unit_services.h"
#include "battle/visit/visit_globals.h"
#include "core/lua/full_userdata.h"
#include "core/node/pre_shared.h"
#include "data/info/floor_records.h"
#include "data/item/containers/item_selection.h"
#include "data/progress/valet_table.h"
#include "data/state/backup/backuped_resource.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/value_stores.h"
#include "device/d3d/d3d_application.h"
#include "script/engine/script_engine.h"

namespace tovrane::battle {
namespace {

// The passive kind whose holders leave the valets' active set when the battle ends.
constexpr std::int32_t leave_active_passive_kind = 131;
// Signed variables the visit starts from: the two "no cell" words and the cell step.
constexpr std::uint32_t no_cell_variable_a = 19, no_cell_variable_b = 20, cell_step_variable = 21;
constexpr std::int32_t no_cell = static_cast<std::int32_t>(0x80000000u);
constexpr std::uint32_t dungeon_code_variable = 12;

// The file name of the topmost script other than the battle's test scripts; empty without a
// script engine.
std::u16string calling_script_of_stack() {
  const script::ScriptEngine* const engine = script::GetScriptEngine();
  if (!engine) return {};
  for (auto frame = engine->stack.rbegin(); frame != engine->stack.rend(); ++frame) {
    if (frame->name != u"battle_test" && frame->name != u"test") return frame->path;
  }
  return {};
}

std::function<void(const std::weak_ptr<system_t>&)>& construction_probe() {
  static std::function<void(const std::weak_ptr<system_t>&)> probe;
  return probe;
}

}  // namespace

std::int32_t dungeon_mode_of(const std::int32_t floor_code) {
  switch (static_cast<std::uint32_t>(floor_code)) {
    case 0x25100008u:
    case 0x25100009u: return 1;
    case 0x2510000Au: return 3;
    default: return 0;
  }
}

system_t::system_t(const std::weak_ptr<system_t>& self) : core::stepping::core_t(self, this) {
  difficulty = &info::default_difficulty();
  effect_range_cells_hook() = logic::effect_range_cells;
}

// Not delegated to the bare constructor: a visit's constructor that throws must leave no
// destructor run behind it.
system_t::system_t(const std::weak_ptr<system_t>& self, const bool hud_suppressed_in, const bool mp_popup_in)
    : core::stepping::core_t(self, this) {
  step_owner = std::make_shared<int>(1);
  add_waiting(step_owner);
  set_drawing_off(battle::drawing_off());
  // The script part: the Lua state the visit runs under and the script that started it.
  lua = script::GetScriptState();
  lua_from_engine = true;
  calling_script_ = calling_script_of_stack();
  if (lua) lua_gc(lua, LUA_GCCOLLECT, 0);

  difficulty = &info::current_difficulty();
  effect_range_cells_hook() = logic::effect_range_cells;
  floor_seed = make_battle_seed();
  flags = std::make_unique<battle_flags_t>(*difficulty);

  shared_counter = 1;
  interface = std::make_unique<Interface::interface_t>();
  Interface::make_interface(*interface, *this, *this, *this, queue, &aux);
  implement = interface->impl;
  order_sequence = 1;
  // The battle's puppet models load through one shared loader while the battle keeps it.
  Interface::puppet_accelerator_make(keep_list());
  // The presentation's, the battle logic's, the battle system's and the units' services, kept
  // with the core.
  std::shared_ptr<presentation_services_t> presentation_services = visit::make_presentation_services(*this, *interface);
  std::shared_ptr<logic_services_t> logic_services = visit::make_logic_services(*this);
  std::shared_ptr<system_services_t> system_services = visit::make_system_services(*this);
  std::shared_ptr<unit_services_t> unit_services = visit::make_unit_services(*this);
  presentation = presentation_services.get();
  logic = logic_services.get();
  lists = system_services.get();
  services = unit_services.get();
  keep_list().push_back(std::move(presentation_services));
  keep_list().push_back(std::move(logic_services));
  keep_list().push_back(std::move(system_services));
  keep_list().push_back(std::move(unit_services));

  pc = 1;
  en = 1;
  hud_suppressed = hud_suppressed_in;
  hud_pending = !hud_suppressed_in;
  mp_popup = mp_popup_in;
  if (data::signed_values().size() > dungeon_code_variable)
    floor_mode.mode = dungeon_mode_of(data::get_signed(dungeon_code_variable));
  seed_generators();

  wait_token = std::make_shared<int>(0);
  start_wait_token = std::make_shared<int>(0);
  add_waiting(wait_token);
  add_waiting(start_wait_token);
  if (construction_probe()) construction_probe()(self);

  data::clear_battle_backup_buffer();
  // A save made while a battle runs carries its section.
  data::set_battle_backup_writer([](value_writer& object) {
    system_t* const battle = running_battle();
    return battle != nullptr && battle->write_section(object);
  });
  data::clear_item_selection();
  data::invalidate_passive_caches();  // what was derived from the items: a new item generation
  visit::current_save_name().clear();
  data::set_ivalue(no_cell_variable_a, no_cell);
  data::set_ivalue(no_cell_variable_b, no_cell);
  data::set_ivalue(cell_step_variable, 4);
  part().context().camera = make_raw_camera(11.0f, 11.0f, 11.0f, 11.0f, 11.0f, 11.0f);
  std::array<std::uint8_t, 16> perspective{};
  const std::array<float, 4> perspective_values{11.0f, 11.0f, 11.0f, 11.0f};
  std::memcpy(perspective.data(), perspective_values.data(), perspective.size());
  part().context().perspective = make_FLDPERS(perspective);
  if (GetD3DDevice()) has_3d_t::attach(*this);
  refresh_input();
}

void system_t::seed_generators() {
  // Each generator's high word is a rotated floor-seed word: the index picks the word (its low
  // two bits) and the rotation (its low five bits).
  rng_locate = make_seeds(floor_seed, 0, 3);
  rng_trap = make_seeds(floor_seed, 30, 13);
  rng_reloc = make_seeds(floor_seed, 16, 11);
  rng_item = make_seeds(floor_seed, 2, 5);
  constexpr std::array<std::uint64_t, 4> acq_skips{7, 11, 13, 17};
  for (std::size_t i = 0; i < rng_acq.size(); ++i) rng_acq[i] = make_seeds(floor_seed, 16, acq_skips[i]);
  rng_bomb = make_seeds(floor_seed, 22, 17);
}

system_t::~system_t() {
  if (running_battle() == this) set_running_battle(nullptr);
  for_each_ally([](const std::shared_ptr<unit::unit_t>& ally) {
    if (ally->hp_now() < 1.0 || !ally->has_passive(leave_active_passive_kind)) return;
    if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(ally.get()))
      data::set_valet_active(valet->valet_id, false);
  });
  backup_resources();
  disable_input();
  data::clear_battle_backup_buffer();
  // The facade and its actors go before the 3D part (a base) and the core; the presentation's
  // services over it go first.
  presentation = nullptr;
  interface.reset();
}

void system_t::backup_resources() {
  data::btl_backuped_resource_t::resources_t resources;
  collect_textures(resources);
  if (interface && interface->impl) {
    resources.reserve(resources.size() + interface->impl->actors.size());
    for (const auto& [id, actor] : interface->impl->actors) {
      if (actor && actor->puppet && actor->puppet->get())
        Interface::keep_puppet_resources(*actor->puppet->get(), resources);
    }
  }
  // The engine's state of now: the one the visit started under may have been closed since.
  lua_State* const state = live_lua();
  if (!state) return;
  const auto kept = data::btl_backuped_resource_t::make(std::move(resources));
  lua::full_userdata_t::push(state, kept.get());
  lua_setglobal(state, "btl_backuped_resource");
}

double system_t::fast_forward_rate() const {
  if (Settings().BtlSkipEnable) return 5.0;
  const std::shared_ptr<main_t> running = main.lock();
  return running && running->input_ready() ? 1.0 : 5.0;
}

void system_t::prune_presentation_waits() {
  // A tail nobody but this list holds has finished: its chain let it go.
  std::erase_if(pending_tails, [](const chain_t& tail) { return !tail || tail.use_count() <= 1; });
  std::erase_if(waiting_tokens, [](const std::weak_ptr<void const>& token) { return token.expired(); });
}

std::shared_ptr<system_t> make_battle_system(const bool hud_suppressed, const bool mp_popup) {
  std::shared_ptr<system_t> system = pre_shared::make<system_t>(hud_suppressed, mp_popup);
  set_running_battle(system.get());
  return system;
}

namespace test {
std::shared_ptr<system_t> make_bare_system() { return pre_shared::make<system_t>(); }
void set_construction_probe(std::function<void(const std::weak_ptr<system_t>&)> probe) {
  construction_probe() = std::move(probe);
}
}  // namespace test

}  // namespace tovrane::battle
