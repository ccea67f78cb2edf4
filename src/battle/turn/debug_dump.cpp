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

#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/key_config.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_names.h"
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

std::int32_t master_id(const unit::object_t& object) { return object.info != nullptr ? object.info->id() : 0; }

// One unit in the last place away from zero, then truncated.
std::int64_t whole_bonus(const double value) {
  if (!(value == value) || value == 0.0) return 0;
  const double nudged = std::nextafter(value, value > 0.0 ? std::numeric_limits<double>::infinity()
                                                          : -std::numeric_limits<double>::infinity());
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

  if (dynamic_cast<const unit::player_unit_t*>(&unit) != nullptr) {
    out += u" Money:";
    append_decimal(out, data::get_signed(dump_money_variable));
  } else if (carried != nullptr && carried->has_money && carried->money > 0) {
    out += u" Money:";
    append_decimal(out, carried->money);
  }
  if ((logic::enemy_byte(unit) & 0x02) != 0) out += u" boss";

  if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) {
    const std::int32_t id = valet->valet_id;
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
  if (text_.size() > flush_above) flush();
}

void debug_dump_writer::flush() {
  if (GetLogSwitch() != 0 && !text_.empty()) WriteLog(text_.c_str(), false);
  text_.clear();
  line_start_ = 0;
}

void debug_dump_writer::append_wrapped(const std::u16string_view word) {
  if (word.empty()) return;
  text_ += u" ";
  text_ += word;
  if (text_.size() - line_start_ >= wrap_at) new_line();
}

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
  if (a_devil != b_devil) return !a_devil;
  if (a_number != b_number) return a_number < b_number;
  return dump_lines::master_id(a) < dump_lines::master_id(b);
}

bool dump_lower_order(const unit::lower_t& a, const unit::lower_t& b) {
  if (dump_lines::master_id(a) != dump_lines::master_id(b)) return dump_lines::master_id(a) < dump_lines::master_id(b);
  const auto* const item_a = dynamic_cast<const unit::litem_t*>(&a);
  const auto* const item_b = dynamic_cast<const unit::litem_t*>(&b);
  if (item_a != nullptr && item_b != nullptr) {
    const data::item_t& x = item_a->item;
    const data::item_t& y = item_b->item;
    if (x.id != y.id) return x.id < y.id;
    if (x.flags != y.flags) return x.flags < y.flags;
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
    const bool worn_by_player = item.is_worn() && player_master != 0 && item.owner() == player_master;
    if (!notable && !worn_by_player) continue;
    dump.text() += plain_text(data::item_long_name(item));
    dump.new_line();
  }
  dump.text() += dump_lines::dump_rule;
  dump.new_line();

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
    if (object != nullptr && seen.insert(object).second) objects.push_back(object);
  }
  std::stable_sort(objects.begin(), objects.end(),
                   [](const unit::lower_t* a, const unit::lower_t* b) { return dump_lower_order(*a, *b); });
  for (const unit::lower_t* const object : objects) {
    dump_lines::lower_line(dump.text(), *object);
    dump.new_line();
  }

  dump.text() += dump_lines::dump_rule;
  dump.new_line();
  dump.flush();
  if (battle.floor.floor && GetLogSwitch() != 0) stratum::dump_grid(*battle.floor.floor);
  dump.text() += dump_lines::dump_rule;
  dump.new_line();
  dump.flush();
}

}  // namespace tovrane::battle
