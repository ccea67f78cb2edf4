// Goods of shops (btShop) and exchanges (btExchange), one layout and one load routine, and the
// nine drop tables, which share one layout.
#pragma once

#include <cstdint>
#include <vector>

#include "data/info/unit_records.h"
#include "platform/kernel/types.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::info {

// Up to four goods (unit ids, 0 an empty place) of the list `shop_id`.
struct shop_record_layout : fld_record<20> {
  static constexpr int goods_count = 4;
  std::int32_t shop_id() const { return field<std::int32_t>(0); }
  std::int32_t good(int index) const { return field<std::int32_t>(4 + 4 * static_cast<std::size_t>(index)); }

  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};

struct shopinf_t : shop_record_layout {
  static constexpr const WCHAR* file_name = u"btShop";
};
struct exchangeinf_t : shop_record_layout {
  static constexpr const WCHAR* file_name = u"btExchange";
};
static_assert(sizeof(shopinf_t) == 20 && alignof(shopinf_t) == 1);
static_assert(sizeof(exchangeinf_t) == 20 && alignof(exchangeinf_t) == 1);

// The goods of a shop in its run's order: mode 0 reads btShop, modes 1 and 2 btExchange, any
// other mode nothing. Empty places and goods without a unit record are skipped.
std::vector<const unitinf_t*> shop_goods(std::int32_t shop_id, std::int32_t mode);

// A weight band: between two levels the weight (in percent) goes from `weight_low` to
// `weight_high`.
struct drop_band_t {
  std::int16_t band_level_low, band_level_high, weight_low, weight_high;
};

// What a dungeon may drop; the top byte of `drop_id` is the id's class.
struct drop_record_layout : fld_record<36> {
  std::int32_t drop_id() const { return field<std::int32_t>(0); }
  std::int16_t group_level_low() const { return field<std::int16_t>(4); }
  std::int16_t group_level_high() const { return field<std::int16_t>(6); }
  std::int32_t group_step() const { return field<std::int32_t>(8); }
  drop_band_t band(int index) const { return field<drop_band_t>(16 + 8 * static_cast<std::size_t>(index)); }
  std::uint8_t drop_flags() const { return bytes[32]; }

  // The weight at a floor level from the first band holding it, divided by 100; 0 without a
  // band, and a negative result counts as 0.
  double weight_at(std::int32_t level) const;

  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(drop_band_t) == 8);

struct droppedinf_nml_dungeon_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDropped";
};
struct droppedinf_veryeasy_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppedveryeasy";
};
struct droppedinf_easy_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppedeasy";
};
struct droppedinf_normal_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppednormal";
};
// Declared and reset with the others; no rule selects it.
struct droppedinf_hard_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppedhard";
};
struct droppedinf_nightmare_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppednightmare";
};
struct droppedinf_kaeraz1_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppedkaeraz1";
};
struct droppedinf_kaeraz2_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppedkaeraz2";
};
struct droppedinf_kodoku1_t : drop_record_layout {
  static constexpr const WCHAR* file_name = u"btDroppedkodoku1";
};
static_assert(sizeof(droppedinf_nml_dungeon_t) == 36 && alignof(droppedinf_nml_dungeon_t) == 1);

}  // namespace tovrane::info
