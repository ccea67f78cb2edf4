// The entry points of a dungeon visit: the start of a battle with the MP top-up, the floor keys,
// the step to the next floor, the run with the creation of the running battle, the process
// switches, the release and the automatic save.
#include "battle/visit/visit.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "app/process/process.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/operation_guide.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/floor_names.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/turn/turn_keys.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit_globals.h"
#include "core/process/adapters.h"
#include "data/config/bt_config.h"
#include "data/config/key_config.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/random/xorshift_draws.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_voices.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"
#include "tlib/sys/log.h"
#include "tlib/sys/log_stream.h"
#include "tlib/text/string_format.h"

#include <lua.hpp>

namespace tovrane::battle::visit {
namespace {

constexpr double caption_seconds = 3.0;
// Battle texts (category 0) of a save's title in the dungeon.
constexpr std::int32_t interface_text_category = 0;
constexpr std::int32_t dungeon_save_title_text = 104, plain_save_title_text = 20;
// The line number the missing-floor message carries.
constexpr std::int32_t floor_not_found_line = 6783;

bool is_floor_code(const std::int32_t id) { return id >= 0x25000000 && id <= 0x25FFFFFF; }
std::uint32_t layout_key_of(const info::floorinf_t& record) { return record.field<std::uint32_t>(12); }

// The battle-mode level of a dungeon's floor code.
std::int32_t dungeon_level_of(const std::int32_t floor_code) {
  switch (static_cast<std::uint32_t>(floor_code)) {
    case 0x25100008u: return 1;
    case 0x25100009u: return 2;
    case 0x2510000Au: return 3;
    default: return 0;
  }
}

void set_key(const std::uint32_t variable, const std::uint32_t value) {
  data::set_ivalue(variable, static_cast<std::int32_t>(value));
}

// Deletes the "Battle" process when this was its last reference.
void drop_battle_process() {
  if (CProcess* const body = process::stepping::owner().body) body->Release();
}

// The monster-floor draw: the configured chance against the floor state's drop generator, made
// from the floor state's first seed on first use so that the draws replay from the floor seed.
bool draw_monster_floor() {
  const double chance = btconfig_double(monster_floor_chance_entry, 0.5);
  return Xorshift::xorshift32_chance(data::floor_chance_generator(data::battle_state()), chance);
}

// The keys, pad and mouse of the process's key configuration, as every running battle reads them.
turn_keys_t& configured_keys() {
  static config_keys_t keys(data::KEYCFG::instance());
  return keys;
}

// Makes the running battle once the caption has gone, unless one still lives.
void create_running_battle(system_t& system, const std::weak_ptr<core::core_t>& weak) {
  if (!system.main.expired()) return;
  const std::shared_ptr<core::core_t> alive = weak.lock();
  if (!alive) return;
  main_t::make(static_cast<system_t&>(*alive))->keys = &configured_keys();
}

// The current floor's name as the caption for the caption time, kept until the chain reaches
// its release point; the node after that point.
std::shared_ptr<driver::node_t> push_caption_sequence(Interface::interface_t& facade) {
  auto keeper = std::make_shared<int>(0);
  const wstring_t name = floor_name(data::get_signed(floor_serial_variable));
  std::shared_ptr<driver::node_t> node;
  if (!name.empty()) node = facade.pre_root()->push(facade.caption(name, keeper, false));
  node = node ? node->push(facade.wait_time(caption_seconds)) : facade.pre_root()->push(facade.wait_time(caption_seconds));
  return node->push(Interface::release_at(*facade.impl, std::move(keeper)));
}

// The title of a save in the dungeon: text 104 with the floor's extended name, else text 20.
std::u16string dungeon_save_title() {
  const wstring_t name = floor_name_ex(data::get_signed(floor_serial_variable));
  const wstring_t& format = bt_text_wide(find_bt_text(interface_text_category, dungeon_save_title_text));
  wstring_t title;
  if (!name.empty() && !format.empty()) title = format_text(format.c_str(), "W", name.c_str());
  if (title.empty()) title = bt_text_wide(find_bt_text(interface_text_category, plain_save_title_text));
  return title.empty() ? std::u16string() : std::u16string(title.c_str(), static_cast<std::size_t>(title.length()));
}

// The floor caption and the creator of the running battle once the presentation is idle.
void make_main(system_t& system) {
  system.on_initialized();
  system.start_wait_token.reset();
  system.startup_state().switch_off();
  if (!system.interface) return;
  Interface::interface_t& facade = *system.interface;
  if (!system.player()) {
    facade.wait_drive({});
    return;
  }
  std::shared_ptr<driver::node_t> after_caption = push_caption_sequence(facade);
  // A floor that starts under an alert or a silence shows its screen effect once the caption has gone.
  if (system.flags && system.flags->alert) after_caption = after_caption->push(facade.alert(true));
  if (system.flags && system.flags->silence) after_caption = after_caption->push(facade.anacoustic(true));
  const std::int32_t radar = data::get_signed(radar_variable);
  after_caption->push(Interface::make_cockpit_callback(facade, [radar](Interface::cockpit_t& cockpit) {
    cockpit.rebuild_radar(radar);
  }));
  // The scene lives while its life list holds a live entry: until the running battle is made
  // (and lists itself) the creator's wait holds the place, so that a battle drawn during its
  // caption is not stopped by its first draw.
  const std::shared_ptr<void> creator =
      facade.wait_drive([&system, weak = system.weak_from_this()] { create_running_battle(system, weak); });
  system.life_list().entries.push_back(creator);
  save_pending() = true;
}

}  // namespace

system_t* battle_system() {
  const process::common::process_t::body_t* const body = process::stepping::owner().body;
  return body ? dynamic_cast<system_t*>(body->core.get()) : nullptr;
}

bool top_up_mp() {
  const std::int32_t variable = data::get_signed(max_mp_variable);
  const std::int32_t maximum = std::max(variable, 1);
  const std::int32_t cap = std::max(variable, 0);
  data::status_holder& store = data::status_store();
  const std::int32_t mp = std::clamp(data::player_status(store).mp, 0, cap);
  if (mp >= maximum) return false;
  data::player_status_t& status = data::player_status_for_change(store);
  status.mp = mp + 1;
  return mp < std::min(std::clamp(status.mp, 0, cap), maximum);
}

bool initialize(const bool hud_suppressed, const bool top_up) {
  drop_battle_process();
  Interface::clear_operation_guide();
  data::clear_battle_backup_buffer();
  const bool mp_gained = top_up && top_up_mp();
  const int started = process::start_stepping([hud_suppressed, mp_gained]() -> std::shared_ptr<core::core_t> {
    data::battle_state();
    first_run_done() = false;
    return make_battle_system(hud_suppressed, mp_gained);
  });
  return started == 1;
}

std::int32_t init_floor(const std::int32_t id, const std::int32_t use_mode, const std::int32_t value_arg,
                        const bool no_intro) {
  std::int32_t mode = 0;
  if (use_mode != 0) {
    const info::floorinf_t* const by_serial = is_floor_code(id) ? nullptr : info::floorinf_find(id);
    mode = dungeon_mode_of(is_floor_code(id) ? id : by_serial ? by_serial->stage_id() : 0);
  }
  data::set_game_mode(mode, mode != 0 ? 1 : 0, value_arg, no_intro);
  const info::floorinf_t* const record = info::floorinf_find_by_id(id);
  if (!record) {
    char hex[16];
    const auto written = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(id), 16);
    LOG::logstream::instance() << "src\\battle\\btSystem(" << floor_not_found_line << "): error: "
                               << "floor not found. " << std::string_view(hex, written.ptr) << LOG::endl;
    return 0;
  }
  if (mode != 0) data::set_game_mode(mode, dungeon_level_of(record->stage_id()), value_arg, no_intro);
  store_floor_keys(*record);
  return record->stage_id();
}

bool store_floor_keys(const info::floorinf_t& record) {
  std::uint32_t key = layout_key_of(record);
  if (floor_type_of(key) == floor_boss && !(key & no_rest_flag)) key = with_floor_type(key, floor_rest) | pre_boss_flag;
  if (floor_type_of(key) == floor_rest && data::game_mode_state().difficulty > 0)
    key = with_floor_type(key, floor_boss) & ~pre_boss_flag;
  data::set_ivalue(floor_level_variable, record.floor_level());
  data::set_ivalue(floor_serial_variable, record.serial());
  set_key(layout_key_variable, key);
  if (floor_type_of(key) != floor_monster) data::set_ivalue(floor_type_flag_variable, 0);
  return true;
}

std::int32_t find_entry_floor(const std::int32_t id) {
  const info::floorinf_t* const record = info::floorinf_find_by_id(id);
  if (!record || !is_floor_code(record->stage_id())) return 0;
  const info::floorinf_t* const first = info::floorinf_find_by_id(record->stage_id());
  return first ? first->serial() : 0;
}

bool next_floor(const bool keep_rest, const bool allow_monster, const bool make_event) {
  const std::int32_t serial = data::get_signed(floor_serial_variable);
  const std::uint32_t key = static_cast<std::uint32_t>(data::get_signed(layout_key_variable));
  const std::int32_t jump_target = data::get_signed(jump_target_variable);
  data::set_ivalue(jump_target_variable, 0);
  if (key == 0) return false;
  if (make_event) {
    set_key(layout_key_variable, with_floor_type(key, floor_event));
    return true;
  }
  const std::uint32_t type = floor_type_of(key);
  if (allow_monster && type == floor_normal) {
    if (data::get_signed(floor_type_flag_variable) != 0 || draw_monster_floor()) {
      set_key(layout_key_variable, (key & 0xff000000u) | (floor_monster << 16));
      // The dungeon state records the floor's serial, in the field the bosses' arrival lines test.
      data::voiced_boss_floor(data::floor_state_for_change(data::battle_state())) = serial;
      return true;
    }
  } else if (allow_monster && type == floor_boss) {
    data::set_ivalue(floor_type_flag_variable, 0);
    return true;
  }
  if (type == floor_rest && !keep_rest) {
    set_key(layout_key_variable, with_floor_type(key, floor_boss) & ~pre_boss_flag);
    data::set_ivalue(floor_type_flag_variable, 0);
    return true;
  }
  if (type == floor_event) {
    set_key(layout_key_variable, with_floor_type(key, floor_normal));
    data::set_ivalue(floor_type_flag_variable, 0);
    return true;
  }
  const info::floorinf_t* const next = info::floorinf_after(jump_target != 0 ? jump_target - 1 : serial);
  if (!next) return false;
  data::set_ivalue(floor_type_flag_variable, 0);
  return store_floor_keys(*next);
}

bool run() {
  process::stepping::process_t& owner = process::stepping::owner();
  system_t* const system = battle_system();
  if (!owner.body || !system) return false;
  BringProcessToTop(owner.body);
  if (!first_run_done()) {
    first_run_done() = true;
    owner.started = true;
    owner.body->running = 1;
    owner.body->frozen = false;
    owner.body->alive = 1;
    system->restart_step();
  }
  make_main(*system);
  return true;
}

void set_battle_active(const bool active, const bool hold) {
  process::common::process_t::body_t* const body = process::stepping::owner().body;
  if (!body) return;
  body->running = active ? 1 : hold ? -1 : 0;
  body->frozen = !active && hold;
  body->alive = active || hold ? 1 : 0;
}

void set_battle_visible(const bool visible) {
  if (CProcess* const body = process::stepping::owner().body) body->draw_flag = visible ? 1 : 0;
}

void release() {
  drop_battle_process();
  Interface::clear_operation_guide();
  if (lua_State* const state = script::GetScriptState()) {
    lua_pushnil(state);
    lua_setglobal(state, "btl_backuped_resource");
    lua_gc(state, LUA_GCCOLLECT, 0);
  }
  data::reset_game_mode();
}

void battle_auto_save(const bool save_now, const bool /*refresh*/, const bool named) {
  if (!save_now) {
    save_pending() = true;
    return;
  }
  const system_t* const system = battle_system();
  const bool save = system ? !system->save_disabled : debug_save() != 0;
  if (save) {
    const bool titled = debug_save() != 0 && system && named;
    const std::u16string title = titled ? u"*" : u"";
    const std::string label = titled ? current_save_name() : std::string();
    script::build_save_image(&title, &label, true, false, script::kRegularImage);
  }
  save_pending() = false;
}

void save_in_dungeon() {
  const system_t* const system = battle_system();
  if (!system || system->save_disabled) return;
  const std::u16string title = dungeon_save_title();
  const std::string label;
  script::build_save_image(&title, &label, true, true, script::kInterruptImage);
}

void refresh_mp_gauge() {
  system_t* const system = battle_system();
  if (!system || !system->interface || !system->player()) return;
  const std::int32_t maximum = data::get_signed(max_mp_variable);
  const std::int32_t mp = std::clamp(data::player_status(data::status_store()).mp, 0, std::max(maximum, 0));
  Interface::interface_t& facade = *system->interface;
  facade.root()->join_tails()->push(facade.mp_figures(mp, maximum));
}

std::int32_t player_record_id() {
  system_t* const system = battle_system();
  if (!system) return 0;
  const std::shared_ptr<unit::unit_t> player = system->player();
  return player && player->info ? player->info->field<std::int32_t>(0) : 0;
}

namespace {

// Whether the restore made the player and every unit the section's "units" list holds.
bool restored_whole(system_t& system, const value_node& section) {
  const value_node* const listed = section.find("units");
  const value_array* const units = listed != nullptr ? listed->array() : nullptr;
  if (units == nullptr || !system.player()) return false;
  return system.units.size() == units->size();
}

}  // namespace

bool has_restore() { return !data::battle_backup_buffer().empty(); }

bool restore() {
  std::vector<std::uint8_t> bytes;
  bytes.swap(data::battle_backup_buffer());
  if (bytes.empty()) return false;
  const std::uint8_t* cursor = bytes.data();
  const value_node section = parse_value(cursor, bytes.data() + bytes.size(), false);
  if (section.is_object() && section.object()->empty()) return false;
  if (!section.is_object() || !initialize(false, false)) {
    release();
    return false;
  }
  system_t* const system = battle_system();
  if (!system) {
    release();
    return false;
  }
  // A damaged section may still parse: a battle without its player, or short of a unit its own
  // list holds, is no battle to go on with.
  if (!system->restore_data(section) || !restored_whole(*system, section)) {
    LogLineA("BTL_RestoreData: the saved battle is damaged; it is not restored");
    release();
    return false;
  }
  return true;
}

}  // namespace tovrane::battle::visit
