// The objects lying on one cell of a battle floor: the plain floor object, traps (exits too) and
// lying items, their creation record, backup keys, names and restore, and the coloured names of
// units and floor objects in battle messages.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/object.h"
#include "data/item/record/item_record.h"
#include "data/text/bt_text_markup.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane::battle::unit {

class unit_t;

// The count of a trap that shows no count.
inline constexpr std::int32_t no_trap_count = 2147483647;

// What the factories and the restore make a floor object from.
struct lower_creation_record_t {
  system_t* system = nullptr;
  std::int32_t id = 0;
  const info::unitinf_t* info = nullptr;
  std::shared_ptr<const visual_t> visual;
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t no = 0;  // traps
  bool ext = false;
  std::int32_t rem = no_trap_count;
  data::item_t item;  // items
};

// The position of a floor object as its top-left point.
class has_lt_t {
 public:
  has_lt_t(const std::int32_t* x, const std::int32_t* z) : lt_x_(x), lt_z_(z) {}
  horizontal_t<int> top_left() const { return {*lt_x_, *lt_z_}; }

 private:
  const std::int32_t* lt_x_;  // members of the same object
  const std::int32_t* lt_z_;
};

class lower_t : public object_t, public has_lt_t {
 public:
  explicit lower_t(const lower_creation_record_t& record);
  void write(value_writer& writer) const override;
  // The top-left point as a one-cell rectangle.
  h_rect_t<int> area() const override;

  std::int32_t x = 0;
  std::int32_t z = 0;
};

class ltrap_t : public lower_t {
 public:
  explicit ltrap_t(const lower_creation_record_t& record);
  void write(value_writer& writer) const override;
  // The name with "(count)" while the trap has a count.
  basic_string_t<char16_t> full_name() const override;

  bool ext = false;  // concealed until revealed
  bool stop_exempt = false;  // the player's walk does not stop beside it
  std::int32_t rem = no_trap_count;
  std::int32_t no = 0;  // the exit number of an exit
};

class litem_t : public lower_t {
 public:
  explicit litem_t(const lower_creation_record_t& record);
  void write(value_writer& writer) const override;
  basic_string_t<char16_t> name() const override;       // the long name
  basic_string_t<char16_t> full_name() const override;  // the short name
  basic_string_t<char16_t> label() const override;      // the long name, plain and true

  data::item_t item;
};

// Master kinds of floor objects.
inline bool is_item_kind(std::int32_t kind) { return kind >= 6 && kind <= 11; }
inline bool is_trap_kind(std::int32_t kind) { return (kind >= 3 && kind <= 5) || kind == 12; }

// A trap's creation record from its backup node: a fresh id from `counter`, the rest with
// defaults for missing values.
lower_creation_record_t read_trap_params(system_t* system, std::uint32_t* counter, const info::unitinf_t* info,
                                         const value_node& backup);
// The integer under "race" or "unit", or the default.
std::int32_t read_race_id(const value_node& backup, std::int32_t fallback);
std::int32_t read_unit_id(const value_node& backup, std::int32_t fallback);
// Rebuilds one floor object by its master record's kind: an item, a trap or a plain object; null
// (one log line) for a cell out of the stored range.
std::shared_ptr<lower_t> restore_lower(system_t& system, const info::unitinf_t* info, const value_node& backup);

// Fills the message's unit tag with the unit's name in its side's colour.
bt_message_t& append_unit_name(bt_message_t& message, const unit_t& unit);
// A lying item by its name and count; other objects and units by their master kind.
bt_message_t& append_lower_name(bt_message_t& message, const object_t& object);
// The kind of a floor object: its current record's kind, 0 without a record.
std::int32_t lower_kind(const lower_t& object);

}  // namespace tovrane::battle::unit
