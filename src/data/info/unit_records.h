// Master records of units and items (btUnit), their growth (btGrow), the level table (btLevel),
// race numbers of units of other games (btRaceNo) and expansion prices (btExpansion).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::info {

// Every thing that can stand or lie on a battle floor. Several fields mean different things for
// units and for items (by `type`).
struct unitinf_t : fld_record<76> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  std::int32_t category() const { return field<std::int32_t>(8); }
  std::int32_t type() const { return field<std::int32_t>(12); }
  std::int32_t equip_classes() const { return field<std::int32_t>(20); }
  std::int32_t class_or_stack() const { return field<std::int32_t>(24); }
  std::int32_t initial_stack() const { return field<std::int32_t>(28); }
  std::int8_t exp_halving() const { return field<std::int8_t>(32); }
  std::int8_t default_level() const { return field<std::int8_t>(33); }
  std::int32_t item_value() const { return field<std::int32_t>(36); }
  std::int32_t growth_id() const { return field<std::int32_t>(40); }
  float base_stat(int index) const { return field<float>(44 + 4 * static_cast<std::size_t>(index)); }
  std::array<double, 4> base_stats() const;
  float exp_value() const { return field<float>(60); }
  std::uint32_t record_order() const { return field<std::uint32_t>(64); }
  std::uint8_t item_flags() const { return bytes[68]; }
  std::uint8_t flags2() const { return bytes[69]; }
  std::uint8_t flags3() const { return bytes[70]; }
  std::int8_t flags4() const { return static_cast<std::int8_t>(bytes[71]); }
  std::uint8_t flags5() const { return bytes[72]; }
  std::uint8_t flags6() const { return bytes[73]; }
  std::uint8_t flags7() const { return bytes[74]; }

  // Writes each record's position in the file into `record_order`, before the sort.
  struct recorde_order_t {
    void operator()(unitinf_t* first, unitinf_t* last) const;
  };

  static constexpr const WCHAR* file_name = u"btUnit";
  using fld_less = fld_by_key;
  using operate = recorde_order_t;
};
static_assert(sizeof(unitinf_t) == 76 && alignof(unitinf_t) == 1);

// Growth by level: per stat, a share of the base stat and an amount times the level.
struct growinf_t : fld_record<72> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  double rate(int stat) const { return field<double>(8 + 8 * static_cast<std::size_t>(stat)); }
  double increment(int stat) const { return field<double>(40 + 8 * static_cast<std::size_t>(stat)); }

  static constexpr const WCHAR* file_name = u"btGrow";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(growinf_t) == 72 && alignof(growinf_t) == 1);

// Row i is level i: the experience at which it begins and the bonus by level difference.
struct levelinf_t : fld_record<12> {
  double level_bonus() const { return field<double>(0); }
  std::int32_t exp() const { return field<std::int32_t>(8); }

  static constexpr const WCHAR* file_name = u"btLevel";
  using fld_less = fld_detail::no_operate;  // file order
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(levelinf_t) == 12 && alignof(levelinf_t) == 1);

// A unit of a given game and its race number; the key is the unsigned 64 bits of bytes 0-7.
struct racenoinf_t : fld_record<12> {
  std::uint16_t game_code() const { return field<std::uint16_t>(0); }
  std::uint16_t game_version() const { return field<std::uint16_t>(2); }
  std::uint32_t game_unit_id() const { return field<std::uint32_t>(4); }
  std::int32_t race_no() const { return field<std::int32_t>(8); }
  std::uint64_t key() const { return field<std::uint64_t>(0); }

  static constexpr const WCHAR* file_name = u"btRaceNo";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(racenoinf_t) == 12 && alignof(racenoinf_t) == 1);

// Row n: the price of the expansion bought after n earlier ones.
struct expansioninf_t : fld_record<4> {
  std::int32_t price() const { return field<std::int32_t>(0); }

  static constexpr const WCHAR* file_name = u"btExpansion";
  using fld_less = fld_detail::no_operate;  // file order
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(expansioninf_t) == 4 && alignof(expansioninf_t) == 1);

// The game part of this game's race keys (code 0x0040, version 1).
inline constexpr std::uint32_t current_game_part = 0x00010040;

const unitinf_t* unitinf_find(std::int32_t id);
const growinf_t* growinf_find(std::int32_t id);

// The experience at which a level begins: 0 below level 1, 2147483647 at or past the row count.
std::int32_t level_table_exp(std::int32_t level);
// The level table's row count, and the level-difference bonus of a row (0 outside the table).
std::size_t level_table_rows();
double level_table_bonus(std::int32_t row);

// The race key of a unit of a game (game part: code in the low half, version in the high half).
constexpr std::uint64_t race_key(std::uint32_t game_part, std::uint32_t game_unit_id) {
  return static_cast<std::uint64_t>(game_part) | (static_cast<std::uint64_t>(game_unit_id) << 32);
}
// The race number of an exact key, else 0.
std::int32_t race_number(std::uint64_t key);

// The price of the next expansion: the run of set bits from bit 12 (at most 19) is the row;
// past the rows 0.
std::int32_t expansion_price(std::uint32_t expansion_bits);

// An item's price: the low 21 bits of `equip_classes`, sign-extended, times 10.
std::int32_t item_price(const unitinf_t& item);
// Bytes 32-35 of the stackable item types 6, 10 and 11; 0 for any other type.
std::int32_t item_subkind(const unitinf_t& item);

// The four stats at a level: the base at level 1 and below, then level by level from 2 upward
// s(L) = s(L-1) + base x rate + increment x L, in doubles. Without growth the base at every level.
std::array<double, 4> status_at_level(const std::array<double, 4>& base, const growinf_t* growth,
                                      std::int32_t level);
// The same for a unit through its `growth_id`.
std::array<double, 4> status_at_level(const unitinf_t& unit, std::int32_t level);

}  // namespace tovrane::info
