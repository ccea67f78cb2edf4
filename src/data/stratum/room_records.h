// The floor model's two master-data tables: layout numbers of generated floors by floor key
// (btRoom) and per-stage field settings by stage name (btField).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/types.h"
#include "tlib/sys/random.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::info {
struct floorinf_t;
}

namespace tovrane::stratum {

// Words 1-16 of a room record: the layout of a generated floor.
struct room_layout_t {
  std::int32_t block_w, block_h;                // block grid
  std::int32_t room_min_w, room_min_h;          // room size in blocks
  std::int32_t room_max_w, room_max_h;
  std::int32_t room_min, room_max;              // room count
  std::int32_t col_min, row_min;                // block column width and row height in cells
  std::int32_t col_max, row_max;
  std::int32_t tip_room_min_w, tip_room_min_h;  // room size in cells
  std::int32_t fixed_w, fixed_h;                // a one-room floor's size
};

// The layout used whenever no record is selected.
inline constexpr room_layout_t default_room_layout = {5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 21, 15};

// Below 1000 a key is a floor number selecting by range; from 1000 on an exact key.
struct roominf_t : fld_record<68> {
  std::uint32_t key() const { return field<std::uint32_t>(0); }
  room_layout_t layout() const { return field<room_layout_t>(4); }

  static constexpr const WCHAR* file_name = u"btRoom";
  using fld_less = fld_by_key;  // keys compared unsigned
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(room_layout_t) == 64);
static_assert(sizeof(roominf_t) == 68 && alignof(roominf_t) == 1);

// The room record of a floor key, or null. A floor number with two or more records of its key
// picks one with one draw on `state`.
const roominf_t* select_roominf(std::int32_t key, xorshift128_t& state);

// A stage's field settings, keyed by its upper-cased name.
struct fieldinf_t : fld_record<44> {
  static constexpr std::size_t name_size = 16;
  static constexpr std::int32_t colon_key = 0x2dffffff;

  std::int32_t field_key() const { return field<std::int32_t>(0); }
  const char* name() const { return reinterpret_cast<const char*>(bytes + 4); }
  std::string_view name_view() const;
  double pair() const { return field<double>(20); }
  std::int32_t value(int index) const { return field<std::int32_t>(28 + 4 * static_cast<std::size_t>(index)); }
  std::int32_t flags() const { return field<std::int32_t>(40); }

  // Names upper-cased in the language's code page; the colon key's name becomes ":".
  struct presort_t {
    void operator()(fieldinf_t* first, fieldinf_t* last) const;
  };
  // By name, bytes compared unsigned.
  struct fld_less {
    bool operator()(const fieldinf_t& a, const fieldinf_t& b) const { return a.name_view() < b.name_view(); }
  };

  static constexpr const WCHAR* file_name = u"btField";
  using operate = presort_t;
};
static_assert(sizeof(fieldinf_t) == 44 && alignof(fieldinf_t) == 1);

// The field record of a stage (the name upper-cased, at most 255 characters): a copy whose NaN
// pair takes the default record's 8 bytes; the default record (the record with the empty name,
// else zeros) for an empty or unknown name.
fieldinf_t field_record_for(std::string_view stage_name);
// The field record of a floor, by its floor record's stage name.
fieldinf_t field_record_of_floor(const info::floorinf_t& floor);
// Forgets the remembered default record; the next lookup searches it again.
void reset_field_default();

}  // namespace tovrane::stratum
