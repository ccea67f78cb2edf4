// The running battle's debug console. Each input step it looks at the end of the typed-text
// history for a command word; the debug words count only while the Applications key is down.
#include "battle/turn/debug_console.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "app/typed_text.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/logic/falls/massacre.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/records/act_orders.h"
#include "battle/logic/report/status_reports.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/route_graph.h"
#include "battle/system/battle_flags.h"
#include "battle/system/floor_keys.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/turn/debug_dump.h"
#include "battle/turn/turn_keys.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "core/sound/sound_effect.h"
#include "data/config/bt_config.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/progress/valet_health.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "platform/kernel/wide_regex.h"
#include "tlib/sys/log.h"

namespace tovrane::battle {
namespace console_words {
namespace {

constexpr std::int32_t next_floor_value = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t skip_value = static_cast<std::int32_t>(0x80000002u);
constexpr std::uint32_t jump_serial_variable = 33;
constexpr std::uint32_t max_mp_variable = 14;
constexpr std::int32_t sweet_fruit_id = 0x06000004;
constexpr std::uint8_t no_level_change_flag = 0x40;  // of the difficulty row's flags
constexpr std::uint8_t escape_key = 0x1B;
constexpr int pad_cancel_button = 1;
constexpr double largest_hp = std::numeric_limits<double>::max();

// These values go into latest_result().result, where -1 means that no result has been set yet;
// run() and win() both test for that.
enum result_code : std::int32_t { escaped = 1, went_out = 2, lost = 3, next_floor = 4 };

std::u16string widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Console lines reach the log whether or not the log switch is on.
void write_log_line(const std::u16string& line) { WriteLog(line.c_str(), true); }

// The state arrives by const reference, yet clearing this flag is how the console marks the step's
// input as taken; run() checks the same flag on entry. The cast relies on the caller's state
// object not being const itself.
void consume(const inputter::state_t& state) { const_cast<inputter::state_t&>(state).accepts_input = false; }

data::latest_result_t& result_for_change() { return data::lazy_change(data::game_tables().latest_result); }

bool reveal_flag() { return ((data::floor_state(data::battle_state()).floor_info >> 8) & 1u) != 0; }

void refresh_markers(system_t& system) {
  if (system.presentation != nullptr) system.presentation->refresh_unit_markers(reveal_flag());
}

void show_figures(system_t& system, const unit::unit_t& unit, const std::uint32_t parts) {
  if (system.presentation != nullptr) system.presentation->show_unit_figures(unit.id, parts);
}

// Null both when there is no player and when the player object is of another class, so callers
// test the result before using it.
std::shared_ptr<unit::player_unit_t> player_of(system_t& system) {
  return std::dynamic_pointer_cast<unit::player_unit_t>(system.player());
}

bool level_change_allowed(const system_t& system) {
  return system.difficulty == nullptr || (system.difficulty->difficulty_flags() & no_level_change_flag) == 0;
}

// The type's name and its flags, as the floor line writes them.
void append_floor_type(std::u16string& out, const std::uint16_t type_word) {
  static constexpr std::array<const char16_t*, 6> names = {u"normal", u"monster", u"rest", u"boss", u"event", u"rescue"};
  // The low byte alone picks the name: 3 gives "boss", while 6 is past the end of the table and
  // comes out as "(6)".
  const std::uint32_t type = type_word & 0xFFu;
  if (type < names.size()) {
    out += names[type];
  } else {
    out += u"(";
    append_decimal(out, type);
    out += u")";
  }
  static constexpr std::array<std::pair<std::uint16_t, const char16_t*>, 5> flags = {{{type_no_rest, u":no_rest"},
                                                                                      {type_pre_rest, u":pre_rest"},
                                                                                      {type_pre_boss, u":pre_boss"},
                                                                                      {type_last, u":last"},
                                                                                      {type_all_last, u":all_last"}}};
  for (const auto& [bit, name] : flags) {
    if ((type_word & bit) != 0) out += name;
  }
}

// The base of a floor jump for the battle mode: -1 refuses.
std::int64_t jump_base() {
  // The result is the thousands part of the floor serials a jump may reach. With
  // adjusted_difficulty 2, mode 1 gives 12 and so serials from 12000 to 12999, and mode 3 gives
  // 17. The sums are done in 64 bits, so a large difficulty cannot overflow before floor_jump()
  // checks the range.
  const data::game_mode_state_t& mode = data::game_mode_state();
  switch (mode.mode) {
    case 0: return 0;
    case 1: return static_cast<std::int64_t>(mode.adjusted_difficulty) + 10;
    case 3: return static_cast<std::int64_t>(mode.adjusted_difficulty) + 15;
    default: return -1;
  }
}

}  // namespace
}  // namespace console_words


// Because a match empties the history, at most one of the words that run() tries in turn succeeds
// in a step. A failed test leaves the text in place for the next word and for later steps. The
// call without a word lets floor_jump() discard a number it has recognised.
bool typed_suffix_match(const std::optional<std::string_view> word) {
  if (!word) {
    ClearTypedText();
    return false;
  }
  if (!TypedTextEndsWith(*word)) return false;
  ClearTypedText();
  return true;
}

std::optional<std::int32_t> typed_floor_jump() {
  if (!TypedTextEndsWith("f")) return std::nullopt;
  static const platform::WideRegex pattern(u"(\\d+)[fF]$");
  const std::string_view typed = TypedText();
  std::u16string text;
  // One byte becomes one UTF-16 unit, so the match offsets also count bytes of the typed text and
  // can cut the digits out of it. Going through unsigned char turns byte 0xE9 into 0x00E9 instead
  // of a sign-extended 0xFFE9.
  for (const char c : typed) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  std::vector<platform::WideRegex::Match> matches;
  try {
    matches = pattern.FindAll(text);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  if (matches.empty() || matches.back().length < 2) return std::nullopt;
  // The digits are ASCII: the history holds single bytes and only ASCII bytes are digits here.
  const std::string_view digits = typed.substr(matches.back().offset, matches.back().length - 1);
  std::int32_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc{} || end != digits.data() + digits.size()) {
    // Every digit a zero fits; anything else that failed is too large.
    return std::all_of(digits.begin(), digits.end(), [](const char c) { return c == '0'; })
               ? std::nullopt
               : std::optional<std::int32_t>(-1);
  }
  if (n == 0) return std::nullopt;
  // Numbers out of range are reported as -1 rather than as no jump, so floor_jump() still empties
  // the history and plays the refusal sound: "12f" gives 12, "1000f" gives -1, "0f" gives none.
  return n > 999 ? -1 : n;
}

const info::floorinf_t* floor_jump_target(const std::int32_t base, const std::int32_t n) {
  if (base < 0 || n < 1 || n > 999) return nullptr;
  // With base 12 and n 5 the key is 12004, so the record with serial 12005 is taken if it exists,
  // otherwise the next higher one, such as 12007. The product is formed in 64 bits and checked
  // before it is narrowed for the lookup.
  const std::int64_t key = static_cast<std::int64_t>(base) * 1000 + n - 1;
  if (key > std::numeric_limits<std::int32_t>::max()) return nullptr;
  const info::floorinf_t* const found = info::floorinf_after(static_cast<std::int32_t>(key));
  // Without this check the search could run on into the next thousand: serial 13001 divided by
  // 1000 is 13, not 12, and is refused.
  if (found == nullptr || found->serial() / 1000 != base) return nullptr;
  return found;
}

void write_floor_description(std::u16string& out, const std::string_view prefix, const std::int32_t serial,
                             const std::int32_t level, const std::uint16_t floor_number, const std::uint16_t type_word) {
  if (!prefix.empty()) {
    out += console_words::widen(prefix);
    out += u"\t";
  }
  out += u"serial:";
  append_decimal(out, serial);
  out += u" floor:";
  append_decimal(out, floor_number);
  out += u" level:";
  append_decimal(out, level);
  out += u" type:";
  console_words::append_floor_type(out, type_word);
}

std::u16string floor_line(system_t& system, const std::string_view prefix) {
  const floor_keys_t& keys = system.floor_mode;
  std::u16string line;
  write_floor_description(line, prefix, keys.serial, keys.level,
                          static_cast<std::uint16_t>(floor_number_of(keys.layout_key)),
                          static_cast<std::uint16_t>(keys.layout_key >> 16));
  line += u" style:";
  line += data::game_mode_name(keys.mode);
  if (const info::floorinf_t* const item = system.item_reference_floor()) {
    line += u" item:";
    append_decimal(line, item->serial());
  }
  if (const info::floorinf_t* const trap = system.trap_reference_floor()) {
    line += u" trap:";
    append_decimal(line, trap->serial());
  }
  const data::game_mode_state_t& mode = data::game_mode_state();
  if (mode.difficulty > 0) {
    line += u" maze_like:";
    append_decimal(line, mode.difficulty);
    // The mode's value follows after a second colon when it is not 0: difficulty 3 with value -2
    // gives " maze_like:3:-2", with value 0 just " maze_like:3".
    if (mode.value != 0) {
      line += u":";
      append_decimal(line, mode.value);
    }
  }
  line += u" difficulty:";
  if (system.difficulty != nullptr) line += plain_text(bt_text_wide(find_bt_text(10, system.difficulty->difficulty())));
  line += u" turn:pc";
  append_decimal(line, system.pc);
  line += u":ex";
  append_decimal(line, system.ex);
  line += u":en";
  append_decimal(line, system.en);
  if (system.tw != 0) {
    line += u":tw";
    append_decimal(line, system.tw);
  }
  return line;
}

void main_t::debug_log_floor(const std::string_view prefix) const {
  if (system != nullptr) console_words::write_log_line(floor_line(*system, prefix));
}

namespace console_words {
namespace {

// One call of the console: the system, the running battle and the step's state.
class console_t {
 public:
  // The object keeps references, so the battle, the system and the state must outlive it. It is
  // built and run within one call of main_t::debug_console, which is why cure_ starts out false in
  // each step.
  console_t(main_t& battle, system_t& system, const inputter::state_t& state)
      : battle_(battle), system_(system), state_(state) {}

  bool run();

 private:
  bool debug_key_down() const { return battle_.keys != nullptr && battle_.keys->key_held(debug_key); }

  void log(const std::string_view word) const { battle_.debug_log_floor(word); }
  void consume_with(const char16_t* sound) const {
    consume(state_);
    PlaySoundEffect(sound);
  }

  bool floor_jump();
  bool refuse_jump() const {
    PlaySoundEffect(u"se003");
    return false;
  }
  bool end_battle_by_word(std::string_view word, std::int32_t mode, std::int32_t value);
  bool win();
  void save();
  void radar_layers();
  void refresh_conditions();
  void full();
  void player_values();
  void sweet_fruit();
  void route();
  void change_level(std::int32_t delta, std::string_view word);
  void cure_party();
  bool cancel_exit();

  main_t& battle_;
  system_t& system_;
  const inputter::state_t& state_;
  // Set by "cure" and "full" and acted on in change_level() near the end of the step, so the
  // healing comes after the level changes that full() makes.
  bool cure_ = false;
};

bool console_t::floor_jump() {
  const std::optional<std::int32_t> typed = typed_floor_jump();
  if (!typed) return false;
  // The text is discarded as soon as a number is recognised, before a check can refuse it;
  // otherwise the same jump could be found and refused again on the next step.
  typed_suffix_match(std::nullopt);
  const std::int32_t n = *typed;
  if (n < 1) return refuse_jump();
  const std::uint32_t type_word = system_.floor_mode.layout_key >> 16;
  if ((type_word & 0xFFu) != floor_normal || (type_word & 0x8000u) != 0) return refuse_jump();
  const std::int64_t base = jump_base();
  if (base < 0 || base > std::numeric_limits<std::int32_t>::max() / 1000) return refuse_jump();
  const info::floorinf_t* const target = floor_jump_target(static_cast<std::int32_t>(base), n);
  if (target == nullptr) return refuse_jump();
  data::latest_result_t& result = result_for_change();
  if (result.value == skip_value) return refuse_jump();

  std::u16string jump = u"@";
  append_decimal(jump, n);
  jump += u"F";
  write_log_line(jump);
  // floor_mode still describes the current floor here. The line after the jump is built from the
  // target's record instead, because that floor has not been entered yet.
  log("before");
  std::u16string after;
  write_floor_description(after, "after ", target->serial(), target->floor_level(), target->floor_number(),
                          target->type_word());
  write_log_line(after);

  // The result says that a next floor follows; which floor it is goes separately into variable 33
  // as the target's serial. Both are written before end() is called.
  result.result = next_floor;
  result.value = next_floor_value;
  data::set_ivalue(jump_serial_variable, target->serial());
  consume_with(u"se001");
  battle_.end();
  return true;
}

// Records the outcome for a matched word but does not end the battle: the caller writes its log
// line and calls end(). The value argument is stored in mode 4 and ignored in the other modes.
bool console_t::end_battle_by_word(const std::string_view word, const std::int32_t mode, const std::int32_t value) {
  if (!typed_suffix_match(word)) return false;
  consume_with(u"se001");
  data::latest_result_t& result = result_for_change();
  switch (mode) {
    case 1: result.result = escaped; break;
    case 2: result.result = went_out; break;
    case 3:
      result.result = lost;
      result.boss_alive = logic::any_living_boss(&system_);
      break;
    case 4:
      result.result = next_floor;
      result.value = value;
      break;
    default: break;
  }
  return true;
}

// Tries an exit first: a kind other than -1 is copied into the result and the battle ends with it.
// Without an exit, massacre_enemies() is run and its orders are played, but the battle is not
// ended here and the answer is false, so run() goes on with the step.
bool console_t::win() {
  const floor_exit_t exit = system_.find_floor_exit();
  if (exit.kind != -1) {
    data::latest_result_t& result = result_for_change();
    result.result = exit.kind;
    result.value = exit.type;
    result.boss_alive = exit.flag;
  }
  if (data::latest_result().result != -1) {
    log("@WIN");
    consume_with(u"se001");
    battle_.end();
    return true;
  }
  logic::act_orders_t orders;
  orders.entries = logic::massacre_enemies(system_);
  if (orders.empty()) {
    PlaySoundEffect(u"se003");
    return false;
  }
  log("@WIN massacre");
  if (system_.presentation != nullptr) system_.presentation->play_orders(orders);
  PlaySoundEffect(u"se001");
  return false;
}

// Saves nothing by itself: it flips the flag behind debug_save() between 0 and 1. While the system
// has saving disabled, the flag is left alone and the refusal sound is played.
void console_t::save() {
  if (system_.save_disabled) {
    PlaySoundEffect(u"se003");
    return;
  }
  std::int32_t& flag = debug_save();
  flag = flag != 0 ? 0 : 1;
  PlaySoundEffect(flag != 0 ? u"se001" : u"se002");
  log(flag != 0 ? "@SAVE on " : "@SAVE off");
}

void console_t::radar_layers() {
  // The 0 beside "opm" is not a layer; it marks the word that switches all layers together. The
  // other words flip one bit each.
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 7> words = {
      {{"opm", 0}, {"rmap", 1u << 0}, {"runit", 1u << 1}, {"rportal", 1u << 2}, {"rtrap", 1u << 3},
       {"rfount", 1u << 4}, {"ritem", 1u << 5}}};
  for (const auto& [word, bit] : words) {
    if (!typed_suffix_match(word)) continue;
    if (system_.flags == nullptr) {
      PlaySoundEffect(u"se003");
      return;
    }
    std::uint32_t& layers = *system_.flags->source4;
    bool on = false;
    if (bit == 0) {
      // If some layer is on, "opm" switches everything off; from 0 it sets all 32 bits. With
      // layers at 5, "runit" flips bit 1 and gives 7, and "opm" after that gives 0.
      layers = layers == 0 ? ~0u : 0u;
      on = layers != 0;
    } else {
      layers ^= bit;
      on = (layers & bit) != 0;
    }
    std::array<char, 32> line{};
    std::snprintf(line.data(), line.size(), "@%.*s %s", static_cast<int>(word.size()), word.data(), on ? "on " : "off");
    log(line.data());
    consume_with(on ? u"se001" : u"se002");
    system_.flags->update();
    if (system_.presentation != nullptr) system_.presentation->show_radar_layers(system_.flags->combined(), reveal_flag());
    system_.floor_reveal();
    return;
  }
}

// Reports the conditions that the player and the allies hold at this moment. Units with none add
// nothing, and if nobody holds one the order list stays empty and nothing is played.
void console_t::refresh_conditions() {
  log("@REFRESH");
  PlaySoundEffect(u"se001");
  logic::status_order_list orders;
  const auto report = [&orders](unit::unit_t& unit) {
    const std::vector<std::int32_t> held = logic::held_condition_ids(unit);
    if (held.empty()) return;
    logic::report_unit_change(orders, unit, {}, held, {}, nullptr);
    logic::push_condition_icons(orders, unit, nullptr);
  };
  if (const std::shared_ptr<unit::unit_t> player = system_.player()) report(*player);
  system_.for_each_ally([&report](const std::shared_ptr<unit::unit_t>& ally) { report(*ally); });
  if (system_.presentation != nullptr && !orders.empty()) system_.presentation->play_orders({orders});
}

void console_t::full() {
  log("@FULL");
  // Set before the level check, so the cure still happens on a difficulty that forbids level
  // changes.
  cure_ = true;
  if (!level_change_allowed(system_)) return;
  if (const std::shared_ptr<unit::player_unit_t> player = player_of(system_)) {
    unit::level_change_t change;
    player->set_console_level(change, btconfig_int(6, 99));
    if (change.kind != 0 && system_.presentation != nullptr) system_.presentation->show_level(player->id, player->level());
  }
  const std::int32_t top = data::valet_max_level();
  for (const auto& [id, record] : data::valet_table()) {
    // Copied before the change because record may refer to the very entry that is about to be
    // altered, and the comparison below needs the old level.
    const std::int32_t before = record.level.level;
    data::valet_record_t* const changed = data::valet_record_mut(id);
    if (changed == nullptr) continue;
    data::set_valet_record_level(*changed, top, false);
    if (changed->level.level == before) continue;
    if (const std::shared_ptr<unit::unit_t> ally = system_.find_ally(id, false)) {
      unit::level_change_t change;
      ally->set_level(change, changed->level.level);
    }
    if (system_.presentation != nullptr) system_.presentation->show_level(id, changed->level.level);
  }
}

// "dying" to "spdn": the player's values and the allies' HP.
void console_t::player_values() {
  // Without a player, "dying", "flabby", "denied" and "hungry" still log and consume the input but
  // change nothing, while "spup" and "spdn" log and leave the input unconsumed.
  const std::shared_ptr<unit::player_unit_t> player = player_of(system_);
  if (typed_suffix_match("dying")) {
    log("@DYING");
    if (player) {
      player->set_hp(1.0, true);
      show_figures(system_, *player, figure_parts::hp);
    }
    consume_with(u"se001");
  }
  if (typed_suffix_match("barely")) {
    log("@BARELY");
    system_.for_each_ally([this](const std::shared_ptr<unit::unit_t>& ally) {
      ally->set_hp(1.0, true);
      show_figures(system_, *ally, figure_parts::hp);
    });
    consume_with(u"se001");
  }
  if (typed_suffix_match("flabby")) {
    log("@FLABBY");
    if (player) {
      unit::set_player_mp(0);
      show_figures(system_, *player, figure_parts::mp);
    }
    consume_with(u"se001");
  }
  if (typed_suffix_match("denied")) {
    log("@DENIED");
    if (player && unit::player_gauge() > 0.0f) {
      unit::set_player_gauge(0.0f);
      show_figures(system_, *player, figure_parts::dp);
    }
    consume_with(u"se001");
  }
  if (typed_suffix_match("hungry")) {
    log("@HUNGRY");
    if (player) {
      unit::set_player_tp(0);
      show_figures(system_, *player, figure_parts::tp);
    }
    consume_with(u"se001");
  }
  for (const bool up : {true, false}) {
    if (!typed_suffix_match(up ? "spup" : "spdn")) continue;
    log(up ? "@SPUP" : "@SPDN");
    if (!player) continue;
    const std::int32_t kept = unit::player_mp_now();
    const std::int32_t maximum = unit::player_mp_max();
    // Both directions stay in bounds: 10 becomes 12 or 8, a maximum of 3 drops to 2 and no lower,
    // and a maximum too close to the 32-bit limit to take 2 more is kept as it is.
    const std::int32_t changed = up ? (maximum > std::numeric_limits<std::int32_t>::max() - 2 ? maximum : maximum + 2)
                                    : std::max(maximum - 2, 2);
    data::set_ivalue(max_mp_variable, changed);
    unit::set_player_mp(kept);
    show_figures(system_, *player, figure_parts::mp);
    consume_with(u"se001");
  }
}

void console_t::sweet_fruit() {
  log("@SWEETFRUIT");
  const std::shared_ptr<unit::unit_t> player = system_.player();
  const info::unitinf_t* const record = info::unitinf_find(sweet_fruit_id);
  // The fruit is put at the top left cell of the player's area. A missing player, a missing record
  // and a placement that returns no object all end at the refusal sound below, with the input not
  // consumed.
  if (player && record != nullptr) {
    data::item_t item;
    data::make_item_record(item, record, 0);
    const h_rect_t<int> area = player->area();
    if (system_.add_select_item(record, {area.left, area.top}, 0, item, {}).object) {
      refresh_markers(system_);
      consume_with(u"se001");
      return;
    }
  }
  PlaySoundEffect(u"se003");
}

void console_t::route() {
  const std::shared_ptr<unit::unit_t> player = system_.player();
  if (!player) return;
  log("@ROUTE");
  const h_rect_t<int> area = player->area();
  // The route is asked for between the picked cell and the player's top left cell. Two cells are
  // logged as "(3,4),(3,5),", with a comma after the last one too; a route without cells gives an
  // empty line.
  const std::vector<std::int32_t> cells = stratum::route_cells(
      system_.floor, stratum::grid_index(battle_.pick.cell), stratum::grid_index({area.left, area.top}), {});
  std::u16string line;
  for (const std::int32_t index : cells) {
    const horizontal_t<int> cell = stratum::grid_cell_from_index(index);
    line += u"(";
    append_decimal(line, cell.x);
    line += u",";
    append_decimal(line, cell.y);
    line += u"),";
  }
  write_log_line(line);
  consume_with(u"se001");
}

void console_t::change_level(const std::int32_t delta, const std::string_view word) {
  // run() calls this in steps without a level word too; with delta 0 and cure_ false it does
  // nothing. A permitted level change also cures the party, even if the level was already at its
  // limit, while a forbidden one does neither.
  if (delta != 0 && level_change_allowed(system_)) {
    log(word);
    if (const std::shared_ptr<unit::player_unit_t> player = player_of(system_)) {
      // Adding in 64 bits keeps 2147483647 plus 1 from overflowing; the clamp then brings it back
      // to 2147483647, and level 1 minus 1 back to 1.
      const std::int64_t wanted = static_cast<std::int64_t>(player->record_level()) + delta;
      unit::level_change_t change;
      player->set_console_level(change, static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 1, 0x7FFFFFFF)));
      if (change.kind != 0 && system_.presentation != nullptr) {
        system_.presentation->show_level(player->id, player->level());
      }
    }
    cure_party();
  } else if (cure_) {
    cure_party();
  }
}

void console_t::cure_party() {
  if (const std::shared_ptr<unit::player_unit_t> player = player_of(system_)) {
    // The amounts passed here are far beyond real values, so the cure depends on the setters
    // bringing them down to the unit's own maximum.
    player->set_hp(largest_hp, true);
    unit::set_player_mp(std::numeric_limits<std::int32_t>::max());
    unit::set_player_tp(std::numeric_limits<std::int32_t>::max());
    unit::set_player_gauge(32767.0f);
    show_figures(system_, *player, figure_parts::hp | figure_parts::mp | figure_parts::tp | figure_parts::dp);
  }
  system_.for_each_ally([this](const std::shared_ptr<unit::unit_t>& ally) {
    ally->set_hp(largest_hp, true);
    show_figures(system_, *ally, figure_parts::hp);
  });
  for (const auto& [id, record] : data::valet_table()) {
    // The negated comparison skips a NaN as well. The line is drawn at 1, so stored HP of 0.5 also
    // counts as fallen.
    if (!(data::valet_stored_hp(id) >= 1.0)) continue;  // a fallen valet stays fallen
    double hp = 0.0;
    double max_hp = 0.0;
    // A valet with a unit in the battle is cured through that unit, and the gauge shows what the
    // unit reports back. A valet without one has its stored HP raised instead.
    if (const std::shared_ptr<unit::unit_t> ally = system_.find_ally(id, false)) {
      ally->set_hp(largest_hp, true);
      hp = ally->hp_now();
      max_hp = ally->max_hp();
    } else {
      max_hp = data::valet_max_hp(id);
      data::set_valet_stored_hp(id, max_hp);
      hp = data::valet_stored_hp(id);
    }
    if (system_.presentation != nullptr) system_.presentation->show_valet_gauge(id, hp, max_hp);
  }
  consume_with(u"se001");
}

bool console_t::cancel_exit() {
  // This way out needs no Applications key but is open only while the HUD is suppressed. Escape,
  // the right mouse button or, in pad mode 0, pad button 1 then ends the battle as escaped.
  if (!system_.hud_suppressed || battle_.keys == nullptr) return false;
  turn_keys_t& keys = *battle_.keys;
  const bool cancel = keys.key_pressed(escape_key) || keys.mouse_pressed(mouse_right) ||
                      (keys.pad_mode() == 0 && keys.pad_button_pressed(pad_cancel_button));
  if (!cancel) return false;
  consume_with(u"se002");
  result_for_change().result = escaped;
  battle_.end();
  return true;
}

// Returns true exactly when the battle was ended in this step. With the debug key down the words
// are tried in a fixed order; a level change or cure asked for on the way is carried out after
// them, and the cancel keys are looked at last.
bool console_t::run() {
  // A result other than -1 means that the outcome is already set, so no command may overwrite it.
  if (!battle_.input_open || !state_.accepts_input || data::latest_result().result != -1) return false;
  std::int32_t delta = 0;
  std::string_view level_word;
  if (debug_key_down()) {
    if (floor_jump()) return true;
    if (typed_suffix_match("log")) {
      log("@LOG");
      battle_.write_debug_dump();
      PlaySoundEffect(u"se001");
    }
    if (end_battle_by_word("lose", 3, 0)) {
      log("@LOSE");
      result_for_change().value = next_floor_value;
      battle_.end();
      return true;
    }
    static constexpr std::array<std::tuple<std::string_view, std::int32_t, std::string_view>, 3> exits = {
        {{"esc", 1, "@ESC"}, {"out", 2, "@OUT"}, {"next", 4, "@NEXT"}}};
    for (const auto& [word, mode, line] : exits) {
      if (!end_battle_by_word(word, mode, next_floor_value)) continue;
      log(line);
      battle_.end();
      return true;
    }
    if (typed_suffix_match("win") && win()) return true;
    if (typed_suffix_match("save")) save();
    radar_layers();
    if (typed_suffix_match("refresh")) refresh_conditions();
    if (typed_suffix_match("cure")) {
      log("@CURE");
      cure_ = true;
    }
    if (typed_suffix_match("full")) full();
    player_values();
    if (typed_suffix_match("sweetfruit")) sweet_fruit();
    if (typed_suffix_match("itm")) {
      log("@ITM");
      system_.add_initial_items(true);
      refresh_markers(system_);
      consume_with(u"se001");
    }
    if (typed_suffix_match("trp")) {
      log("@TRP");
      system_.add_initial_traps_from_floor(true, false);
      refresh_markers(system_);
      consume_with(u"se001");
    }
    if (typed_suffix_match("route")) route();
    if (typed_suffix_match("lvu")) {
      delta = 1;
      level_word = "@LVU";
    } else if (typed_suffix_match("lvd")) {
      delta = -1;
      level_word = "@LVD";
    }
    // Typing "lvu" or "lvd" once opens the short forms "uu" and "nn" below, which work with the
    // Applications key up. The console does not clear this latch again, and sets it even when the
    // difficulty then refuses the level change.
    if (delta != 0 && system_.flags != nullptr) system_.flags->level_latch = true;
  } else if (system_.flags != nullptr && system_.flags->level_latch) {
    if (typed_suffix_match("uu")) {
      delta = 1;
      level_word = "@UU";
    } else if (typed_suffix_match("nn")) {
      delta = -1;
      level_word = "@NN";
    }
  }
  change_level(delta, level_word);
  return cancel_exit();
}

}  // namespace
}  // namespace console_words

bool main_t::debug_console(const inputter::state_t& state) {
  if (system == nullptr) return false;
  // end() can be called inside run() while console_t still holds a reference to this object; the
  // shared pointer keeps it alive until run() has returned.
  const std::shared_ptr<main_t> keep = self.lock();
  return console_words::console_t(*this, *system, state).run();
}

}  // namespace tovrane::battle
