// The battle's script functions. Each asks for the battle of the "Battle" process first; without
// one it answers false, 0 or nothing, as each line says.
#include "battle/script/battle_commands.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "battle/hud/key_texts.h"
#include "battle/hud/operation_guide.h"
#include "battle/party/player_direction.h"
#include "battle/party/script_player.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_flags.h"
#include "battle/system/floor_marker.h"
#include "battle/system/floor_names.h"
#include "battle/system/floor_weather.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/visit/look_camera.h"
#include "battle/visit/visit.h"
#include "core/process/adapters.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_selection.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"
#include "data/state/tables/value_stores.h"
#include "data/stratum/room_records.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_engine.h"
#include "script/variables/script_variables.h"
#include "tlib/rounding.h"
#include "tlib/tagged/fld_table.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::script_functions {

// Answers the scripts' calls by passing them to the battle system, the visit functions, the floor
// and unit records and the stored game tables. Scripts send their numbers as doubles, and ids,
// coordinates and counts are cut to 32 bits first. Calls that work on a battle fetch it anew
// through Battle() and give a neutral answer when there is none. ToScript and ToGrid carry
// coordinates across the grid's border. The latest result lives in a game table and not in the
// battle, so it can be written and read after the battle is gone.
std::int32_t kotodama_popup_id(const std::int32_t number, const std::int32_t group) {
  if (number == 0) return 0;
  // Keeps 24 bits and drops the last decimal digit: 1234 becomes 1230. With group 2 the result is
  // 0x08000000 + 0x200000 + 0x4CE = 0x082004CE.
  const std::uint32_t tens = (static_cast<std::uint32_t>(number) & 0xFFFFFFu) / 10u * 10u;
  // Only the group's low four bits count, and they go in at bit 20; a number that reaches that bit
  // itself would mix with them.
  const std::uint32_t value = tens | ((static_cast<std::uint32_t>(group) & 0xFu) << 20);
  // Numbers 1 to 9 lose their only digit, so with group 0 nothing is left and the answer is 0, not
  // the bare prefix.
  if (value == 0) return 0;
  return static_cast<std::int32_t>(0x08000000u | (value & 0xFFFFFFu));
}

// The ranks count only together with their maze; a pair not named here, such as maze 3 with rank
// 4, gets the normal dungeon's table.
const char* drop_mode_table_name(const std::int32_t maze, const std::int32_t rank) {
  if (maze == 1 && rank == 1) return "droppedinf_kaeraz1_t";
  if (maze == 1 && (rank == 2 || rank == 3)) return "droppedinf_kaeraz2_t";
  if (maze == 3 && rank >= 1 && rank <= 3) return "droppedinf_kodoku1_t";
  return "droppedinf_nml_dungeon_t";
}

const char* drop_difficulty_table_name(const std::int32_t difficulty) {
  if (difficulty < -1) return "droppedinf_veryeasy_t";
  // Both -1 and 1 mean easy. Lower values were taken by the line above, 0 is normal, and
  // everything from 2 up falls through to nightmare.
  if (difficulty == -1 || difficulty == 1) return "droppedinf_easy_t";
  if (difficulty == 0) return "droppedinf_normal_t";
  return "droppedinf_nightmare_t";
}

}  // namespace tovrane::battle::script_functions

namespace {

namespace battle = tovrane::battle;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace visit = tovrane::battle::visit;
using tovrane::truncate_to_int32;

// Marks a coordinate that was not given. It has to pass both conversions unchanged, or the border
// shift would turn it into an ordinary number.
constexpr std::int32_t kNoCoordinate = battle::cell_choice_t::unset_coordinate;
// The grid has two more cells before the script's first one, so the script's 0 is cell 2 of the
// grid.
constexpr std::int32_t kGridBorder = 2;

battle::system_t* Battle() { return visit::battle_system(); }

// The process of the battle, or null.
tovrane::process::common::process_t::body_t* BattleBody() {
  // The owner is asked for only while a battle exists; without one the answer is null, and callers
  // must test for it.
  return Battle() ? tovrane::process::stepping::owner().body : nullptr;
}

// A grid coordinate as the script counts it (no coordinate unchanged); wrapping, never overflowing.
std::int32_t ToScript(const std::int32_t grid) {
  // The subtraction is unsigned because signed overflow would be undefined. Grid 5 becomes 3 for
  // the script.
  return grid == kNoCoordinate ? grid : static_cast<std::int32_t>(static_cast<std::uint32_t>(grid) - kGridBorder);
}
std::int32_t ToGrid(const std::int32_t script) {
  return script == kNoCoordinate ? script : static_cast<std::int32_t>(static_cast<std::uint32_t>(script) + kGridBorder);
}

// A wide text pushed as UTF-8: "" for a null text, nil when the conversion gives nothing.
int PushWide(lua_State* const state, const tovrane::wstring_t& text) {
  if (text.empty() || text.length() == 0) {
    lua_pushstring(state, "");
  } else {
    const tovrane::u8string_t utf8 = tovrane::wstring_to_u8string(text);
    if (utf8.empty()) {
      lua_pushnil(state);
    } else {
      // Lua copies the bytes, so the converted text may end with this block; giving the length
      // spares it the search for a terminator.
      lua_pushlstring(state, reinterpret_cast<const char*>(utf8.c_str()), static_cast<std::size_t>(utf8.length()));
    }
  }
  // This is the height of the stack after the push, not a fixed 1, so values already on the stack
  // are counted as well.
  return lua_gettop(state);
}

// Any one bit of the mask is enough.
bool IsHostile(const battle::unit::unit_t& unit) { return (unit.type & battle::unit::type_bits::enemy_mask) != 0; }

}  // namespace

// ---- The life cycle of a floor's battle ----

bool btl_cmd_initialize(const bool keep) { return visit::initialize(keep, true); }

// The battle is told first, then the script's backup is dropped, and the save comes last. The last
// two steps also happen without a battle.
void btl_cmd_initialized() {
  if (battle::system_t* const system = Battle()) system->on_initialized();
  if (lua_State* const state = tovrane::script::GetScriptState()) {
    // Clearing the global drops its hold on the value, and the full collection right after frees
    // it at once if nothing else refers to it.
    lua_pushnil(state);
    lua_setglobal(state, "btl_backuped_resource");
    lua_gc(state, LUA_GCCOLLECT, 0);
  }
  // Saves when allowed and clears the pending mark either way.
  visit::battle_auto_save(true, true, false);
}

bool btl_cmd_has_restore() { return visit::has_restore(); }

bool btl_cmd_load_stratum(const bool flag) {
  battle::system_t* const system = Battle();
  return system != nullptr && system->load_stratum(flag);
}

bool btl_cmd_load_raw_stratum(const double key, const char* const name, const bool flag) {
  battle::system_t* const system = Battle();
  if (system == nullptr) return false;
  // A null name counts as an empty one; a string_view must not be built from a null pointer.
  const std::string_view utf8 = name ? std::string_view(name) : std::string_view();
  // Scripts send UTF-8, while the loader is given narrow text. The length is limited first because
  // from_chars is given an int.
  const tovrane::string_t narrow = utf8.empty() ? tovrane::string_t()
                                                : tovrane::u8string_to_narrow(tovrane::u8string_t::from_chars(
                                                      reinterpret_cast<const char8_t*>(utf8.data()),
                                                      static_cast<int>(std::min<std::size_t>(utf8.size(), INT32_MAX))));
  // The view only points into narrow, which therefore has to live until the load call returns.
  const std::string_view stage_name =
      narrow.empty() ? std::string_view() : std::string_view(narrow.c_str(), static_cast<std::size_t>(narrow.length()));
  return system->load_raw_stratum(0, truncate_to_int32(key), stage_name, 2, flag);
}

double btl_cmd_init_floor(const double floor, const double special, const double value, const bool flag) {
  return visit::init_floor(truncate_to_int32(floor), truncate_to_int32(special), truncate_to_int32(value), flag);
}

// The fourth argument is accepted and has no effect.
bool btl_cmd_next_floor(const bool keep_rest, const bool allow_monster, const bool make_event, const bool /*unused*/) {
  return visit::next_floor(keep_rest, allow_monster, make_event);
}

bool btl_cmd_run() { return visit::run(); }

void btl_cmd_release() { visit::release(); }

bool btl_cmd_is_visible() {
  const auto* const body = BattleBody();
  return body != nullptr && body->draw_flag != 0;
}

void btl_cmd_set_visible(const bool visible) {
  if (Battle()) visit::set_battle_visible(visible);
}

// Running must be exactly 1 here, whereas any draw flag other than 0 counts as visible above.
bool btl_cmd_is_active() {
  const auto* const body = BattleBody();
  return body != nullptr && body->running == 1;
}

void btl_cmd_set_active(const bool active, const bool hold) {
  if (Battle()) visit::set_battle_active(active, hold);
}

void btl_cmd_preload(const double unit) {
  battle::system_t* const system = Battle();
  const info::unitinf_t* const record = info::unitinf_find(truncate_to_int32(unit));
  // Preloading is quietly skipped when the unit has no record or the battle's interface is not
  // there yet.
  if (system == nullptr || record == nullptr || !system->interface || !system->interface->impl) return;
  // A kind of 0x21FFFFFF stands for the unit's own shape.
  constexpr std::int32_t own_shape = 0x21FFFFFF;
  // A unit whose category is 0x21FFFFFF is preloaded under its own id, any other under its
  // category.
  const std::int32_t kind = record->category() == own_shape ? record->id() : record->category();
  system->interface->impl->presentation_preload_list({kind});
}

// Needs no battle and does not look the id up in the unit records: any id except 0 is entered and
// answered with true.
bool btl_cmd_enter_player(const double id) {
  const std::int32_t player = truncate_to_int32(id);
  if (player == 0) return false;
  data::lazy_change(data::game_tables().player_table).insert(player);
  return true;
}

// ---- Floor information ----

double btl_cmd_get_stage_id(const double floor) {
  // Looks the record up by floor id, not by serial as the level and terrain queries do.
  const info::floorinf_t* const record = info::floorinf_find_by_id(truncate_to_int32(floor));
  return record ? record->stage_id() : 0;
}

int btl_cmd_get_floor_name(lua_State* const state, const double serial) {
  return PushWide(state, battle::floor_name(truncate_to_int32(serial)));
}

int btl_cmd_get_floor_name_ex(lua_State* const state, const double serial) {
  return PushWide(state, battle::floor_name_ex(truncate_to_int32(serial)));
}

const char* btl_cmd_get_drop_inf_name() {
  namespace names = tovrane::battle::script_functions;
  // Static so that the returned pointer stays valid after the call; the next call overwrites the
  // text, so a caller must copy what it wants to keep.
  static std::string joined;
  const data::game_mode_state_t& mode = data::game_mode_state();
  // The first name follows the stored game mode and the second the script variable: mode 1 with
  // difficulty 2, and Difficulty 0, give "droppedinf_kaeraz2_t+droppedinf_normal_t".
  joined = std::string(names::drop_mode_table_name(mode.mode, mode.difficulty)) + "+" +
           names::drop_difficulty_table_name(tovrane::script::get_script_var("Difficulty"));
  return joined.c_str();
}

double btl_cmd_find_entry_floor_serial(const double floor) { return visit::find_entry_floor(truncate_to_int32(floor)); }

double btl_cmd_find_boss_floor_serial(const double floor) {
  const info::floorinf_t* record = info::floorinf_find_by_id(truncate_to_int32(floor));
  if (record == nullptr) return 0;
  auto& table = tovrane::master_table<info::floorinf_t>();
  const std::int32_t stage = record->stage_id();
  // Walks on from the given floor, that one included, until the stage changes. A boss floor before
  // the start is not found, and the walk relies on a stage's records lying next to each other.
  for (; record != table.end() && record->stage_id() == stage; ++record) {
    if (record->floor_kind() == 3) return record->serial();
  }
  return 0;
}

double btl_cmd_get_terrain(const double serial) {
  const info::floorinf_t* const record = info::floorinf_find(truncate_to_int32(serial));
  if (record == nullptr) return 0;
  // A stage id with any bit of 0xF00000 set takes its terrain from the field record: 0x100005 goes
  // this way, while 0x000005 is itself the answer.
  if ((record->stage_id() & 0xF00000) != 0) return tovrane::stratum::field_record_of_floor(*record).field_key();
  return record->stage_id();
}

double btl_cmd_get_floor_no(const double serial) {
  const std::int32_t id = truncate_to_int32(serial);
  const info::floorinf_t* const record = info::floorinf_find(id);
  // An unknown serial is handed back as the number, unlike the level below, which answers 0.
  return record ? record->floor_number() : id;
}

double btl_cmd_get_floor_level(const double serial) {
  const info::floorinf_t* const record = info::floorinf_find(truncate_to_int32(serial));
  return record ? record->floor_level() : 0;
}

namespace {
// Null both without a battle and when the battle has no weather, so the queries below need only
// one test.
const battle::floor_weather_t* Weather() {
  battle::system_t* const system = Battle();
  return system ? system->floor_weather.get() : nullptr;
}
}  // namespace

bool btl_cmd_is_accel_hungry() {
  const battle::floor_weather_t* const weather = Weather();
  return weather != nullptr && (weather->flags & battle::floor_weather_t::hunger_flag) != 0;
}

bool btl_cmd_is_snow_floor() {
  const battle::floor_weather_t* const weather = Weather();
  return weather != nullptr && weather->weather == battle::floor_weather_t::snow;
}

bool btl_cmd_is_rain_floor() {
  const battle::floor_weather_t* const weather = Weather();
  return weather != nullptr && weather->weather == battle::floor_weather_t::rain;
}

double btl_cmd_get_dead_time() {
  battle::system_t* const system = Battle();
  // An infinite or undefined time is reported as 0, so the script always gets a finite number.
  if (system == nullptr || !std::isfinite(system->spare_time)) return 0;
  return system->spare_time;
}

namespace {
// The size of an open field as the floor's record keeps it; 0 for a floor of rooms and passages.
std::int32_t RoomSize(const bool second) {
  battle::system_t* const system = Battle();
  // Only type 2 has a size to report; any other type, and a battle whose raw stratum is not
  // loaded, answers 0.
  if (system == nullptr || !system->raw_stratum || system->raw_stratum->type != 2) return 0;
  return second ? system->raw_stratum->z() : system->raw_stratum->x();
}
}  // namespace

double btl_cmd_get_room_size_x() { return RoomSize(false); }
double btl_cmd_get_room_size_z() { return RoomSize(true); }

double btl_cmd_get_opposite_dir(const double x, const double z, const double unit) {
  return battle::direction_to_player(Battle(), truncate_to_int32(x), truncate_to_int32(z), truncate_to_int32(unit));
}

// ---- The party and the floor's population ----

bool btl_cmd_set_player(const double x, const double z, const double dir) {
  return battle::set_player_from_script(truncate_to_int32(x), truncate_to_int32(z), truncate_to_int32(dir));
}

namespace {
// Returns a shared pointer, so the unit stays alive while the caller reads it.
std::shared_ptr<battle::unit::unit_t> Player() {
  battle::system_t* const system = Battle();
  return system ? system->player() : nullptr;
}
}  // namespace

double btl_cmd_get_player_x() {
  const std::shared_ptr<battle::unit::unit_t> player = Player();
  // Without a player the script gets the no-coordinate value itself, with no border shift, and can
  // compare against it.
  return player ? ToScript(player->area().left) : kNoCoordinate;
}

double btl_cmd_get_player_z() {
  const std::shared_ptr<battle::unit::unit_t> player = Player();
  return player ? ToScript(player->area().top) : kNoCoordinate;
}

double btl_cmd_get_player_dir() {
  const std::shared_ptr<battle::unit::unit_t> player = Player();
  // Answers -1 when there is no player.
  return player ? player->dir : -1;
}

double btl_cmd_add_any_unit(const double unit, const double x, const double z, const double dir, const double value,
                            const double flags, const double /*unused7*/, const double /*unused8*/) {
  battle::system_t* const system = Battle();
  if (system == nullptr) return 0;
  // The coordinates go on just as the script sent them, without the shift by ToGrid that
  // btl_cmd_add_select_item makes. The last two arguments are ignored.
  return system->add_any_unit(truncate_to_int32(unit), truncate_to_int32(x), truncate_to_int32(z),
                              truncate_to_int32(dir), truncate_to_int32(value), truncate_to_int32(flags));
}

bool btl_cmd_add_select_item(const double x, const double z) {
  battle::system_t* const system = Battle();
  // Points into the selection's own storage, so it is valid only as long as the selection does not
  // change.
  const data::item_t* const item = data::selected_item();
  if (system == nullptr || item == nullptr) return false;
  const info::unitinf_t* const record = info::unitinf_find(item->id);
  if (record == nullptr) return false;
  battle::cell_choice_t choice;
  choice.x = ToGrid(truncate_to_int32(x));
  choice.y = ToGrid(truncate_to_int32(z));
  choice.direction = 4;
  // If the search finds no cell for the unit, nothing is placed and the script gets false.
  if (!system->find_cell_for_unit(*record, choice, 1, false, 0.0)) return false;
  // The item is copied first: placing it may change the selection's storage.
  const data::item_t copy = *item;
  // Success is judged by the object: a null one means that the item was not placed.
  return system->add_select_item(record, {choice.x, choice.y}, 2, copy, {}).object != nullptr;
}

bool btl_cmd_add_initial_enemy(const double kind, const double count) {
  battle::system_t* const system = Battle();
  return system != nullptr && system->add_initial_enemies(truncate_to_int32(kind), truncate_to_int32(count));
}

bool btl_cmd_add_initial_rescue_enemy(const double /*unused*/) {
  battle::system_t* const system = Battle();
  // Adds one enemy of kind 0, whatever number the script passes.
  return system != nullptr && system->add_initial_enemies(0, 1);
}

bool btl_cmd_add_initial_stop() {
  battle::system_t* const system = Battle();
  return system != nullptr && system->add_initial_stops();
}

// Only the flag has an effect; the three numbers after it are ignored.
bool btl_cmd_add_initial_trap(const bool flag, const double, const double, const double) {
  battle::system_t* const system = Battle();
  return system != nullptr && system->add_initial_traps_from_floor(false, flag);
}

bool btl_cmd_add_initial_item() {
  battle::system_t* const system = Battle();
  return system != nullptr && system->add_initial_items(false);
}

double btl_cmd_get_enemy_count() {
  battle::system_t* const system = Battle();
  if (system == nullptr) return 0;
  std::int32_t count = 0;
  for (const auto& [id, unit] : system->units) {
    // Hit points are not looked at, so an enemy at 0 still counts here for as long as it is in the
    // list. Empty entries are skipped.
    if (unit && IsHostile(*unit)) ++count;
  }
  return count;
}

bool btl_cmd_is_stay_enemy() {
  battle::system_t* const system = Battle();
  if (system == nullptr) return false;
  // These two values answer true before any unit is looked at; the loop decides only for the
  // others.
  if (system->en == 0 || system->en == 1) return true;
  for (const auto& [id, unit] : system->units) {
    // An enemy below one whole hit point no longer counts as staying: 0.5 does not, 1.0 does.
    if (unit && IsHostile(*unit) && unit->hp_raw() >= 1.0) return true;
  }
  return false;
}

// ---- The visit's rules and the latest result ----

namespace {
// The cancellers' switches in their byte order: the ordinary enemies' kotodama, youkon and
// youriki at 0, 2 and 4, the bosses' three at 1, 3 and 5.
constexpr std::size_t kZakoKotodama = 0, kZakoYoukon = 2, kZakoYouriki = 4;
// The odd places, which btl_cmd_boss_grab_canceller switches off together, while each even place
// has a function of its own.
constexpr std::size_t kBossGrab[] = {1, 3, 5};

// Takes a plain function pointer, so the lambdas passed in must not capture anything. True means
// that a battle was there, not that a value changed.
bool WithBattle(void (*change)(battle::system_t&)) {
  battle::system_t* const system = Battle();
  if (system == nullptr) return false;
  change(*system);
  return true;
}
}  // namespace

bool btl_cmd_zako_kotodama_canceller() {
  // The cancellers only write false, so calling one again changes nothing.
  return WithBattle([](battle::system_t& s) { s.drop_switches[kZakoKotodama] = false; });
}
bool btl_cmd_zako_youkon_canceller() {
  return WithBattle([](battle::system_t& s) { s.drop_switches[kZakoYoukon] = false; });
}
bool btl_cmd_zako_youriki_canceller() {
  return WithBattle([](battle::system_t& s) { s.drop_switches[kZakoYouriki] = false; });
}
bool btl_cmd_boss_grab_canceller() {
  return WithBattle([](battle::system_t& s) {
    for (const std::size_t at : kBossGrab) s.drop_switches[at] = false;
  });
}
bool btl_cmd_reserve_zako() {
  return WithBattle([](battle::system_t& s) { s.zako_reserved = true; });
}
bool btl_cmd_reserve_mutant() {
  return WithBattle([](battle::system_t& s) {
    // Only 0 is raised to 1; a reservation that already holds another value is kept.
    if (s.mutant_reserved == 0) s.mutant_reserved = 1;
  });
}
bool btl_cmd_is_finish_asap() {
  battle::system_t* const system = Battle();
  return system != nullptr && system->finish_asap;
}
bool btl_cmd_finish_asap() {
  return WithBattle([](battle::system_t& s) { s.finish_asap = true; });
}
bool btl_cmd_disable_save() {
  return WithBattle([](battle::system_t& s) { s.save_disabled = true; });
}
bool btl_cmd_reserve_win_event() {
  return WithBattle([](battle::system_t& s) { s.general_b = 2; });
}
bool btl_cmd_is_stop_the_world() {
  battle::system_t* const system = Battle();
  // The time stop may be missing even in a battle, so it is tested before its turns are read; a
  // turn count other than 0 means stopped.
  return system != nullptr && system->time_stop() != nullptr && system->time_stop()->turns != 0;
}

void btl_cmd_store_music_no(const double music) {
  // The number goes into the stored floor state and not into the battle, yet it is taken only
  // while a battle exists.
  if (Battle() == nullptr) return;
  data::floor_state_for_change(data::battle_state()).music_no = truncate_to_int32(music);
}

// Reads one bit of the stored flags, so it also answers after the battle has ended.
bool btl_cmd_is_sacrifice() { return (data::latest_result().flags & 0x200u) != 0; }

namespace {
// While no result is recorded, a battle that exists reads as still running (0).
bool ResultPending() { return data::latest_result().result == -1 && Battle() != nullptr; }
// Writers go through lazy_change, readers through latest_result(); the table should not be altered
// by way of the reading side.
data::latest_result_t& ResultForChange() { return data::lazy_change(data::game_tables().latest_result); }
}  // namespace

double btl_cmd_get_latest_result() { return ResultPending() ? 0 : data::latest_result().result; }
// Hidden by the state of the result, not of the value: a value set during a battle reads as 0
// until a result is recorded too. The flags follow the same rule.
double btl_cmd_get_latest_value() { return ResultPending() ? 0 : data::latest_result().value; }
double btl_cmd_get_latest_flags() { return ResultPending() ? 0 : data::latest_result().flags; }

bool btl_cmd_set_latest_result(const double result) {
  const std::int32_t value = truncate_to_int32(result);
  // 0 already means still running to a reader, so it is stored as no result. Set to 0, the result
  // reads 0 during a battle and -1 outside one.
  ResultForChange().result = value == 0 ? -1 : value;
  return true;
}

bool btl_cmd_set_latest_value(const double value) {
  ResultForChange().value = truncate_to_int32(value);
  return true;
}

bool btl_cmd_set_latest_flags(const double flags) {
  // Numbers up to 4294967295 are kept whole; others wrap as a 64-bit integer's low bits.
  const double whole = std::trunc(flags);
  std::uint32_t bits = 0;
  // Converting a double beyond the 64-bit range is undefined, so such numbers, infinities and NaN
  // leave the bits at 0.
  if (std::isfinite(whole) && whole >= -9.2e18 && whole <= 9.2e18) {
    // Going through 64 bits keeps bit 31, which a signed 32-bit number could not hold as a
    // positive value: 4294967295 stays 0xFFFFFFFF, 4294967297 becomes 1 and -1 becomes 0xFFFFFFFF.
    bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
  }
  ResultForChange().flags = bits;
  return true;
}

// ---- Pop-ups, camera and operation guide ----

void btl_cmd_popup_kotodama(const double number, const double group, const bool /*log*/) {
  const std::int32_t group_value = truncate_to_int32(group);
  battle::system_t* const system = Battle();
  // Group 0 shows nothing. A number of 0 is not stopped here, and its id of 0 goes on to the
  // pop-up step.
  if (group_value == 0 || system == nullptr) return;
  const std::int32_t id = tovrane::battle::script_functions::kotodama_popup_id(truncate_to_int32(number), group_value);
  if (const std::shared_ptr<battle::unit::unit_t> player = system->player()) {
    // The cell is the corner of the player's area in grid coordinates, so no shift is needed.
    system->kotodama_popup_step(id, {player->area().left, player->area().top});
  }
}

void btl_cmd_popup_youkon(const double amount, const bool /*log*/) {
  const std::int32_t value = truncate_to_int32(amount);
  battle::system_t* const system = Battle();
  // The test follows the cut to an integer, so an amount of 0.9 shows nothing.
  if (value < 1 || system == nullptr) return;
  if (const std::shared_ptr<battle::unit::unit_t> player = system->player()) {
    // This pop-up takes the cell as one grid index, where the kotodama pop-up takes a pair.
    system->youkon_popup_step(tovrane::stratum::grid_index({player->area().left, player->area().top}), value);
  }
}

bool btl_cmd_look_player(const double seconds) {
  battle::system_t* const system = Battle();
  return system != nullptr && visit::look_player(*system, static_cast<float>(seconds));
}

bool btl_cmd_look_boss(const double unit, const double a2, const double a3, const double a4, const double a5,
                       const double a6, const double a7, const double a8, const double a9, const double a10) {
  battle::system_t* const system = Battle();
  if (system == nullptr) return false;
  // The angles and the field of view stay in degrees: the look converts them.
  visit::look_request_t request;
  // The position stays a fraction and is passed on without the border shift used for cells.
  request.x = static_cast<float>(a2);
  request.z = static_cast<float>(a3);
  request.height = static_cast<float>(a4);
  request.yaw_degrees = static_cast<float>(a5);
  request.pitch_degrees = static_cast<float>(a6);
  request.distance = static_cast<float>(a7);
  request.field_of_view_degrees = static_cast<float>(a8);
  request.light = static_cast<float>(a9);
  request.seconds = static_cast<float>(a10);
  return visit::look_boss(*system, truncate_to_int32(unit), request);
}

bool btl_cmd_is_operation_guide() { return tovrane::Interface::is_operation_guide_showing(); }

void btl_cmd_set_operation_guide(const bool show, const double value, const double time) {
  tovrane::Interface::set_operation_guide(show, static_cast<float>(value), time);
}

int btl_cmd_get_input_key_text(lua_State* const state, const double code, const double device, const bool plain,
                               const bool short_form) {
  const std::optional<std::u16string> text = tovrane::Interface::script_input_key_text(
      truncate_to_int32(code), truncate_to_int32(device), plain, short_form);
  // A missing text gives nil, which a script can tell apart from a text that is there but empty.
  if (!text) {
    lua_pushnil(state);
  } else {
    const std::string utf8 = platform::Utf16ToUtf8(*text);
    lua_pushlstring(state, utf8.data(), utf8.size());
  }
  return lua_gettop(state);
}

// ---- Functions kept for scripts whose feature the game leaves out ----

bool btl_cmd_get_reminiscence(double) { return false; }
bool btl_cmd_carry_reminiscence(double, bool) { return false; }
bool btl_cmd_drop_reminiscence(double, bool) { return false; }
bool btl_cmd_clear_reminiscence(bool) { return false; }
double btl_cmd_get_curse_rate() { return 0; }
// The setters here drop their value, so the matching getter goes on answering 0.
void btl_cmd_set_curse_rate(double) {}
double btl_cmd_get_mutant_rate() { return 0; }
void btl_cmd_set_mutant_rate(double) {}
double btl_cmd_get_mutant_level() { return 0; }
void btl_cmd_set_mutant_level(double) {}
double btl_cmd_get_debug_camera_at_x() { return 0; }
double btl_cmd_get_debug_camera_at_y() { return 0; }
double btl_cmd_get_debug_camera_at_z() { return 0; }
void btl_cmd_set_debug_camera_at(double, double, double) {}
void btl_cmd_auto_preload(double) {}
void btl_cmd_auto_kb_hit(double) {}
void btl_cmd_auto_ch_hit(const char*) {}
void btl_cmd_auto_wait(double, bool) {}
void btl_cmd_auto_turn(double) {}
void btl_cmd_auto_walk(double) {}
void btl_cmd_auto_skill(double, double) {}
void btl_cmd_auto_item(double, double) {}
bool btl_cmd_add_rescued_item(double, double, double) { return false; }
bool btl_cmd_request_rescue(double) { return false; }
double btl_cmd_get_rescue_id() { return 0; }
double btl_cmd_rescue_id_to_enemy_race(double) { return 0; }
// Answers a number, not a boolean. Lua treats 0 as true, so a script has to compare the value and
// not just test it.
double btl_cmd_can_rescue() { return 0; }
bool btl_cmd_succeed_rescue(double) { return false; }
bool btl_cmd_is_succeed_rescue() { return false; }

bool btl_cmd_collect_rescue() {
  // The delivery box as a new game leaves it.
  data::lazy_reset(data::item_tables().delivery);
  // Read after the reset, so the answer tells whether the fresh box holds anything, not whether
  // the old one did.
  return !data::item_table(data::item_box::delivery).records.empty();
}

// Both arguments are ignored and nothing is sent. The text returned is a literal, so the pointer
// stays valid.
const char* btl_cmd_request_game_server(const char*, const char*) { return ""; }
