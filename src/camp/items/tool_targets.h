// The lists in which a tool picks its target among the belongings: the appraise list (identifies
// the chosen item), the extra list (raises a piece's level or adds an attachment) and the
// transfer list (sends the chosen item to the storage from the dungeon). The three share one
// plug-in and one row base and differ in which rows can be chosen and what choosing does; every
// choice ends in the tool's use through the data bridge. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "camp/lists/item_rows.h"
#include "camp/lists/packed_plugins.h"
#include "data/info/skill_records.h"

namespace tovrane::camp {

// The tool a target list was opened for.
struct tool_source_t {
  std::int32_t id = 0;     // the tool's item id
  std::int32_t index = 0;  // its index in the belongings when it was chosen
  std::shared_ptr<const data::item_t> record;  // the tool lying at the player's feet, else null
  bool from_floor = false;
};

// Where the tool is now: {valid, belongings index}; a tool at the feet is valid at index -1, a
// carried one is searched again from its remembered index; an id of 0 or a tool no longer
// carried is invalid.
std::pair<bool, std::int32_t> resolve_source(const tool_source_t& source);

// Every hexadecimal digit inside the name's colour tags ("[ff8000]") becomes the digit of
// (v + 1) / 2, so that the coloured parts dim like the rest of a disabled row.
wstring_t dim_colour_tags(const wstring_t& name);

// The plug-in the three lists share: the belongings in their organized order under the tool's name.
class tool_target_plugin_t : public belongings_plugin_t {
 public:
  tool_target_plugin_t(system_t& system, tool_source_t source);

  double list_width(double left, double width, double offset) override;
  void on_cursor(itemlike_menu_t& menu, list_widget_t& widget, menu_position_t& store) override;
  wstring_t title() override;
  bool has_close_command() override { return true; }
  bool follows_active_player(itemlike_menu_t&) override { return true; }
  bool digit_keys_register() override { return false; }
  std::int32_t organize_mode() override { return 2; }
  bool empty_label() override { return true; }

  tool_source_t source;
};

// A carried item as a tool's target.
class tool_target_data_t : public belongings_item_data_t {
 public:
  tool_target_data_t(system_t& system, const data::item_t& record, std::int32_t index, tool_source_t source)
      : belongings_item_data_t(system, record, data::item_box::belongings, index), source(std::move(source)) {}

  bool is_marked() const override { return false; }
  bool is_caption() const override { return false; }
  void describe_detail(panel_list_t& requests) const override { describe(requests, kCompare); }

  tool_source_t source;

 protected:
  // The target's record in its container, or null when the index lies outside it.
  const data::item_t* target() const;
  // Uses the tool (at the feet, else at `tool_index` in the belongings) with the two records.
  io_t::result_id use_tool(std::int32_t tool_index, const inputter::state_t& state, data::item_t* before,
                           data::item_t* after) const;
};

struct appraise_menu_t {
  // Unidentified items can be chosen; choosing identifies the item and uses the tool on it.
  class data_t : public tool_target_data_t {
   public:
    using tool_target_data_t::tool_target_data_t;
    bool is_choosable() const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };
  class plugin_t : public tool_target_plugin_t {
   public:
    using tool_target_plugin_t::tool_target_plugin_t;
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;
  };
};

struct extra_menu_t {
  // The tool's skill record says what it does: kind 14 raises the level of a piece of the
  // record's master type by the value, kind 15 adds the attachment of that kind to a weapon.
  class data_t : public tool_target_data_t {
   public:
    static constexpr std::int32_t kRaiseLevel = 14, kAddAttachment = 15, kWeaponType = 7;

    data_t(system_t& system, const data::item_t& record, std::int32_t index, tool_source_t source);

    bool is_choosable() const override;
    // A piece the tool can raise is described as raised.
    void on_cursor(std::int32_t& mode) const override;
    // A refused use of the tool puts the target back as it was before the change.
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    const info::skillinf_t* skill;  // null when the tool has none
  };
  class plugin_t : public tool_target_plugin_t {
   public:
    using tool_target_plugin_t::tool_target_plugin_t;
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;
  };
};

struct transfer_menu_t {
  // In the dungeon an identified item the storage takes can be chosen; choosing moves it there.
  class data_t : public tool_target_data_t {
   public:
    static constexpr text_id kStorageFullNotice = 176, kLockedNotice = 177;

    using tool_target_data_t::tool_target_data_t;
    // Computed once per row.
    bool is_choosable() const override;
    wstring_t name() const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

   private:
    bool compute_choosable() const;
    mutable std::int8_t choosable = -1;  // -1 not computed
  };
  class plugin_t : public tool_target_plugin_t {
   public:
    using tool_target_plugin_t::tool_target_plugin_t;
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;
  };
};

// The target list of a tool by its use kind: 1 appraise, 3 and 4 extra, 6 transfer; null for
// other kinds.
std::unique_ptr<itemlike_plugin_t> make_tool_target_plugin(system_t& system, std::int32_t use_kind,
                                                           tool_source_t source);

}  // namespace tovrane::camp
