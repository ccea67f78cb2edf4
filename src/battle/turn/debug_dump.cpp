// The debug console's floor dump ("log"): the player's notable items, every unit, every floor
// object, the grid and the battle log, written to the log only while its switch is on.
#include "battle/turn/debug_dump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/floor.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/key_config.h"
#include "data/drop/drop_merge.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_names.h"
#include "data/item/record/item_record.h"
#include "data/progress/valet_health.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/carried_enemies.h"
#include "data/state/tables/value_stores.h"
#include "data/passive/passive_queries.h"
#include "data/state/tables/game_tables.h"
#include "data/text/bt_text.h"
#include "tlib/sys/log.h"

namespace tovrane::battle {
namespace dump_lines {
namespace {

constexpr std::u16string_view dump_rule = u"-------------------------";
constexpr std::uint32_t dump_money_variable = 3;

// A real as the "C" locale's default stream writes it (six significant digits).
void append_real(std::u16string& out, const double value) {
  char buffer[64];
  // Large values turn to exponent form, 1234567 to "1.23457e+06", so HP in the dump is rounded
  // rather than exact.
  std::snprintf(buffer, sizeof buffer, "%g", value);
  out.append(buffer, buffer + std::char_traits<char>::length(buffer));
}

void append_cell(std::u16string& out, const horizontal_t<int> cell) {
  out += u"(";
  append_decimal(out, cell.x);
  out += u",";
  append_decimal(out, cell.y);
  out += u")";
}

constexpr std::uint8_t boss_mark = 0x02;  // of the foe byte
constexpr std::uint8_t mutant_f = 0x04, mutant_i = 0x08;

// The unit's controller as the battle logic would hand it out, when it has one already: a dump
// never makes one.
const logic::log_t* existing_unit_log(const unit::unit_t& unit) {
  // Which member holds the controller depends on the unit's class: ai, pc or, for the rest, log.
  // The result may be null, and unit_line() then leaves out the history.
  if (dynamic_cast<const unit::npc_unit_t*>(&unit) != nullptr) return unit.ai.get();
  if (dynamic_cast<const unit::player_unit_t*>(&unit) != nullptr) return unit.pc.get();
  return unit.log.get();
}

// 0 stands for an object without a record; write_debug_dump() relies on that when it compares item
// owners with the player.
std::int32_t master_id(const unit::object_t& object) { return object.info != nullptr ? object.info->id() : 0; }

// One unit in the last place away from zero, then truncated.
std::int64_t whole_bonus(const double value) {
  // NaN is the one value unequal to itself. It counts as no bonus, because converting it to an
  // integer has no defined result.
  if (!(value == value) || value == 0.0) return 0;
  // The nudge makes up for a last-digit rounding error: 2.9999999999999996 becomes 3 and is
  // written as 3, where plain truncation would give 2. Other fractions still drop toward zero, so
  // 2.5 gives 2 and -0.7 gives 0.
  const double nudged = std::nextafter(value, value > 0.0 ? std::numeric_limits<double>::infinity()
                                                          : -std::numeric_limits<double>::infinity());
  // Slightly below the largest 64-bit integer, so huge values and infinities can be converted
  // without leaving the type's range.
  const double limit = 9.2e18;
  return static_cast<std::int64_t>(std::clamp(std::trunc(nudged), -limit, limit));
}

void unit_line(std::u16string& out, system_t& system, unit::unit_t& unit) {
  out += plain_text(unit.name());
  out += u" Pos:";
  const h_rect_t<int> area = unit.area();
  append_cell(out, {area.left, area.top});
  out += u",";
  data::KEYCFG::direction_name(out, unit.dir);
  out += u" Lv:";
  append_decimal(out, unit.level());
  out += u" HP:";
  append_real(out, unit.hp_now());
  out += u"/";
  append_real(out, unit.max_hp());

  // passive_bonus() takes the unit's status as input, so that is fetched first. Equipment and
  // passive bonuses are gathered apart because write_bonus_pair() prints them side by side.
  const unit::status_t base = unit.status();
  unit::status_t equipment{};
  unit.equipment_bonus(equipment);
  unit::status_t passive{};
  unit.passive_bonus(passive, base);
  static constexpr char16_t letters[4] = {u'L', u'A', u'D', u'M'};
  for (std::size_t i = 0; i < 4; ++i) write_bonus_pair(out, letters[i], equipment[i], passive[i]);

  if (dynamic_cast<const unit::player_unit_t*>(&unit) != nullptr) {
    out += u" MP:";
    append_decimal(out, unit::player_mp_now());
    out += u"/";
    append_decimal(out, unit::player_mp_max());
    out += u" TP:";
    append_decimal(out, unit::player_tp_now());
    out += u" DP:";
    append_real(out, unit::player_gauge());
    out += u"/";
    append_real(out, unit::player_gauge_max());
  } else if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) {
    out += u" order:";
    append_decimal(out, valet->order);
    if (valet->order_flag) out += u".devil";
  }
  // Stays null for units that are not enemies and for enemies without an entry; both the item list
  // and the money further down depend on it.
  const data::carried_enemy_t* carried = nullptr;
  if (dynamic_cast<const unit::enemy_unit_t*>(&unit) != nullptr) {
    if (data::carried_enemies_t* const table = data::find_carried_enemies()) {
      const auto found = table->find(unit.id);
      if (found != table->end()) carried = &found->second;
    }
  }
  if (carried != nullptr && !carried->items.empty()) {
    out += u" item:";
    carried_item_writer write{out, {}};
    for (const data::item_t& item : carried->items) {
      if (write(item)) break;
    }
  }

  const std::vector<std::int32_t> conditions = [&unit] {
    const data::condition_passive_map* const held = unit.conditions();
    return held != nullptr ? data::condition_ids(*held) : std::vector<std::int32_t>{};
  }();
  if (!conditions.empty()) {
    out += u" condition:";
    for (std::size_t i = 0; i < conditions.size(); ++i) {
      if (i != 0) out += u",";
      out += plain_text(bt_text_wide(find_bt_text(1, conditions[i])));
    }
  }

  // The trail holds grid indices, which are turned back into cells here. A missing controller or
  // an empty trail leaves the field out.
  if (const logic::log_t* const log = existing_unit_log(unit); log != nullptr && !log->trail.empty()) {
    out += u" history:";
    for (std::size_t i = 0; i < log->trail.size(); ++i) {
      if (i != 0) out += u",";
      append_cell(out, stratum::grid_cell_from_index(log->trail[i]));
    }
  }

  if (dynamic_cast<const unit::player_unit_t*>(&unit) != nullptr) {
    out += u" Money:";
    append_decimal(out, data::get_signed(dump_money_variable));
  } else if (carried != nullptr && carried->has_money && carried->money > 0) {
    out += u" Money:";
    append_decimal(out, carried->money);
  }
  const std::uint8_t foe = logic::enemy_byte(unit);
  if ((foe & (mutant_f | mutant_i)) != 0) {
    out += u" mutant";
    if ((foe & mutant_f) != 0) out += u"(f)";
    if ((foe & mutant_i) != 0) out += u"(i)";
  }
  if ((foe & boss_mark) != 0) out += u" boss";

  if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) {
    const std::int32_t id = valet->valet_id;
    // Active takes an id, an entry in the active map and stored HP of at least 1. A valet in the
    // map that has fallen drops to the next test and reads "inactive" if it exists; id 0 ends as
    // "ungained".
    if (id != 0 && data::valet_active_map(data::game_tables().valet_active).contains(id) && data::valet_stored_hp(id) >= 1.0) {
      out += u" active";
    } else if (id != 0 && data::valet_exists(id)) {
      out += u" inactive";
    } else {
      out += u" ungained";
    }
  }
  (void)system;
}

void lower_line(std::u16string& out, const unit::lower_t& object) {
  out += plain_text(object.name());
  out += u" Pos:";
  append_cell(out, object.top_left());
  const auto* const trap = dynamic_cast<const unit::ltrap_t*>(&object);
  if (trap == nullptr) return;
  // The number is compared as unsigned so that the labels with the top bit set match. 0 adds
  // nothing, and a number without a word of its own is shown in hex, for example " no:80000004".
  switch (static_cast<std::uint32_t>(trap->no)) {
    case 0: break;
    case 0x80000001u: out += u" next"; break;
    case 0x80000002u: out += u" skip"; break;
    case 0x80000003u: out += u" exit"; break;
    case 0x80000005u: out += u" exit2"; break;
    case 0x80000007u: out += u" retreat"; break;
    case 0x80000008u: out += u" rescue"; break;
    default: {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, " no:%x", static_cast<unsigned>(trap->no));
      out.append(buffer, buffer + std::char_traits<char>::length(buffer));
    }
  }
  if (trap->rem < unit::no_trap_count) {
    out += u" remain:";
    append_decimal(out, trap->rem);
  }
  if (trap->ext) out += u" hide";
}

// A candidate's name: its name among the names of things; an item without one its plain name.
std::u16string candidate_name(const std::int32_t id, const bool item) {
  std::u16string name = plain_text(bt_text_wide(find_bt_text(1, id)));
  if (!name.empty() || !item) return name;
  // When the text table has no name for an item, a temporary item record is made just to ask for
  // its plain name. An id without a unit record keeps the empty name, which append_wrapped()
  // drops.
  const info::unitinf_t* const record = info::unitinf_find(id);
  if (record == nullptr) return name;
  data::item_t made;
  data::make_item_record(made, record, 0);
  return plain_text(data::item_plain_long_name(made, true));
}

// One candidate table as two lines: the word with the fixed candidates, then the weighted ones.
void candidate_table(debug_dump_writer& dump, const std::u16string_view word, const std::vector<std::int32_t>& fixed,
                     const data::weighted_id_list& weighted, const bool items) {
  dump.text() += word;
  for (const std::int32_t id : fixed) dump.append_wrapped(candidate_name(id, items));
  dump.new_line();
  for (const data::weighted_id_t& entry : weighted.entries) {
    if (entry.weight > 0.0) dump.append_wrapped(candidate_name(entry.value, items));
  }
  dump.new_line();
}

void candidate_tables(debug_dump_writer& dump, const system_t& battle) {
  const info::difficultyinf_t& row = battle.difficulty != nullptr ? *battle.difficulty : info::default_difficulty();
  const std::int32_t d = row.difficulty();
  const std::int32_t level = battle.floor_mode.level;
  std::vector<std::int32_t> fixed;
  data::weighted_id_list weighted;
  const auto table = [&](const std::u16string_view word, auto&& scheduled, auto&& weighted_of, const bool items) {
    // The two lists are shared by all four tables, so they are emptied before each filling to keep
    // the previous table's candidates out.
    fixed.clear();
    weighted = {};
    scheduled(fixed);
    weighted_of(weighted);
    candidate_table(dump, word, fixed, weighted, items);
  };
  table(
      u"item", [&](auto& out) { data::drop_scheduled_items(level, d, out); },
      [&](auto& out) { data::drop_weighted_items(level, d, out); }, true);
  table(
      u"extra", [&](auto& out) { data::drop_scheduled_appends(level, d, out); },
      [&](auto& out) { data::drop_weighted_appends(level, d, out); }, false);
  table(
      u"trap", [&](auto& out) { data::drop_scheduled_specials(level, d, out); },
      [&](auto& out) { data::drop_weighted_specials(level, d, out); }, false);
  // Stoppers follow the battle mode's argument while its level is above 0, as their placement does.
  const data::game_mode_state_t& mode = data::game_mode_state();
  const std::int32_t argument = mode.difficulty > 0 ? mode.value : 0;
  // Just the sign counts: a value of -4 gives -1 and 7 gives 1. While the mode's difficulty is 0
  // or less the argument is 0, and so is the selector.
  const std::int32_t selector = argument < 0 ? -1 : argument > 0 ? 1 : 0;
  table(
      u"stopper", [&](auto& out) { data::drop_scheduled_entries(level, d, selector, out); },
      [&](auto& out) { data::drop_weighted_entries(level, d, selector, out); }, false);
}

}  // namespace
}  // namespace dump_lines


void append_decimal(std::u16string& out, const std::int64_t value) {
  const std::string digits = std::to_string(value);
  out.append(digits.begin(), digits.end());
}

std::u16string plain_text(const wstring_t& text) {
  const char16_t* const units = text.c_str();
  return units != nullptr ? units : u"";
}

void debug_dump_writer::new_line() {
  text_ += u"\r\n";
  line_start_ = text_.size();
  // The size check comes after the line is complete, so a flush caused by length falls between
  // lines.
  if (text_.size() > flush_above) flush();
}

void debug_dump_writer::flush() {
  if (GetLogSwitch() != 0 && !text_.empty()) WriteLog(text_.c_str(), false);
  // The text is dropped whether or not it was written, so the buffer does not keep growing while
  // the log switch is off.
  text_.clear();
  line_start_ = 0;
}

void debug_dump_writer::append_wrapped(const std::u16string_view word) {
  if (word.empty()) return;
  text_ += u" ";
  text_ += word;
  // The check follows the word, so a word is not split, and a line can run past wrap_at by up to
  // the length of its last word.
  if (text_.size() - line_start_ >= wrap_at) new_line();
}

// Among units without the flag, the player sorts first with -1, then the party's valets by their
// order number, then everything else with the largest number.
std::pair<std::int32_t, bool> dump_unit_key(const unit::unit_t& unit) {
  if ((unit.type & unit::type_bits::player) != 0) return {-1, false};
  if ((logic::party_byte(unit) & 0x02) != 0) {
    if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) return {valet->order, valet->order_flag};
  }
  return {std::numeric_limits<std::int32_t>::max(), false};
}

bool dump_unit_order(const unit::unit_t& a, const unit::unit_t& b) {
  const auto [a_number, a_devil] = dump_unit_key(a);
  const auto [b_number, b_devil] = dump_unit_key(b);
  // The flag outweighs the number, so flagged valets come last, even behind units without an order
  // number. An unflagged valet with order 2, an enemy and a flagged valet with order 1 are listed
  // in just that order.
  if (a_devil != b_devil) return !a_devil;
  if (a_number != b_number) return a_number < b_number;
  return dump_lines::master_id(a) < dump_lines::master_id(b);
}

bool dump_lower_order(const unit::lower_t& a, const unit::lower_t& b) {
  // Finer and finer differences are tried, from the master record down to the object's own id, so
  // that objects that look alike still get a fixed place in the list.
  if (dump_lines::master_id(a) != dump_lines::master_id(b)) return dump_lines::master_id(a) < dump_lines::master_id(b);
  const auto* const item_a = dynamic_cast<const unit::litem_t*>(&a);
  const auto* const item_b = dynamic_cast<const unit::litem_t*>(&b);
  if (item_a != nullptr && item_b != nullptr) {
    const data::item_t& x = item_a->item;
    const data::item_t& y = item_b->item;
    if (x.id != y.id) return x.id < y.id;
    if (x.flags != y.flags) return x.flags < y.flags;
    // Equipment is told apart by level, other items by their first append and then by their stack.
    if (x.is_equipment()) {
      if (x.level() != y.level()) return x.level() < y.level();
    } else {
      if (x.append(0) != y.append(0)) return x.append(0) < y.append(0);
      const double stack_x = x.stack();
      const double stack_y = y.stack();
      if (stack_x != stack_y) return stack_x < stack_y;
    }
    const std::u16string name_x = plain_text(a.name());
    const std::u16string name_y = plain_text(b.name());
    if (name_x != name_y) return name_x < name_y;
  }
  return a.id < b.id;
}

void write_bonus_pair(std::u16string& out, const char16_t letter, const double first, const double second) {
  const std::int64_t a = dump_lines::whole_bonus(first);
  const std::int64_t b = dump_lines::whole_bonus(second);
  // A pair is written when at least one half is not 0, and then in full: 3 and -2 give " L:+3-2",
  // 0 and 5 give " L:+0+5". A negative number brings its own minus, so just the plus is added by
  // hand.
  if (a == 0 && b == 0) return;
  out += u" ";
  out += letter;
  out += u":";
  if (a >= 0) out += u"+";
  append_decimal(out, a);
  if (b >= 0) out += u"+";
  append_decimal(out, b);
}

bool carried_item_writer::operator()(const data::item_t& item) {
  // The separator starts out empty and becomes a comma after the first item, so none stands before
  // the first or after the last.
  out += separator;
  out += plain_text(data::item_long_name(item));
  separator = u",";
  return false;
}

void main_t::write_debug_dump() const {
  if (system == nullptr) return;
  system_t& battle = *system;
  debug_dump_writer dump;
  dump.text() += dump_lines::dump_rule;
  dump.new_line();

  const std::shared_ptr<unit::unit_t> player = battle.player();
  const std::int32_t player_master = player ? dump_lines::master_id(*player) : 0;
  for (const data::item_t& item : data::item_table(data::item_box::belongings).records) {
    const bool notable = item.info != nullptr && (item.info->item_flags() & data::master_grants_carried) != 0;
    // An id of 0 means no player or no record, and is ruled out so that worn items with owner 0
    // are not taken for the player's.
    const bool worn_by_player = item.is_worn() && player_master != 0 && item.owner() == player_master;
    if (!notable && !worn_by_player) continue;
    dump.text() += plain_text(data::item_long_name(item));
    dump.new_line();
  }
  dump.text() += dump_lines::dump_rule;
  dump.new_line();

  // Plain pointers are enough for sorting because battle.units keeps the units alive; the map must
  // not change before the lines are written.
  std::vector<unit::unit_t*> units;
  for (const auto& [id, unit] : battle.units) {
    if (unit) units.push_back(unit.get());
  }
  std::stable_sort(units.begin(), units.end(),
                   [](const unit::unit_t* a, const unit::unit_t* b) { return dump_unit_order(*a, *b); });
  for (unit::unit_t* const unit : units) {
    dump_lines::unit_line(dump.text(), battle, *unit);
    dump.new_line();
  }

  std::vector<const unit::lower_t*> objects;
  std::set<const unit::lower_t*> seen;
  battle.cells.refresh();
  for (const unit::cell_entry& entry : battle.cells.entries()) {
    const auto* const object = dynamic_cast<const unit::lower_t*>(entry.object.get());
    // An object may turn up in more than one cell entry; the set lets it into the list just once.
    if (object != nullptr && seen.insert(object).second) objects.push_back(object);
  }
  std::stable_sort(objects.begin(), objects.end(),
                   [](const unit::lower_t* a, const unit::lower_t* b) { return dump_lower_order(*a, *b); });
  for (const unit::lower_t* const object : objects) {
    dump_lines::lower_line(dump.text(), *object);
    dump.new_line();
  }

  dump.text() += dump_lines::dump_rule;
  // dump_grid() is not handed this buffer, so the collected text is written out first to keep it
  // ahead of the grid in the log.
  dump.flush();
  if (battle.floor.floor && GetLogSwitch() != 0) stratum::dump_grid(*battle.floor.floor);
  dump.text() += dump_lines::dump_rule;
  dump.new_line();

  dump_lines::candidate_tables(dump, battle);
  if (battle.presentation != nullptr) battle.presentation->write_log_history(dump.text());
  dump.new_line();

  dump.text() += dump_lines::dump_rule;
  dump.new_line();
  // new_line() flushes only above flush_above, so whatever is still in the buffer has to be
  // written out here.
  dump.flush();
}

}  // namespace tovrane::battle
