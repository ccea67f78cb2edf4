// The barn's record: a small menu of two lists. The unit list (76) shows the race table's units
// in table order, lit when the valet table holds them; the race list (77) shows each race once
// with its level, youriki and youkon, from a current ally of that race (the lowest valet id),
// from the stored race records, or as not recorded, sorted by name in the interface language's
// collation. Nothing is changed. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/lists/itemlike.h"
#include "camp/menu/menu_node.h"

namespace tovrane::camp {

class record_menu_t : public menu_node_t {
 public:
  static constexpr text_id kTitle = 75, kUnits = 76, kRaces = 77, kBack = 43;
  static constexpr text_id kNotRecorded = 192;
  static constexpr std::int32_t kInputPriority = 20;

  // A row: the unit or race and its three figures as the right-hand text.
  class data_t : public itemlike_data_t {
   public:
    data_t(system_t& system, std::int32_t id, std::uint8_t inactive, std::int32_t shade)
        : system(&system), id(id), inactive(inactive), shade(shade), name_id(id) {}

    key_t key() const override { return {0, 0}; }
    wstring_t count_text() const override { return line; }
    bool is_choosable() const override { return true; }
    // Grey not recorded, white recorded, yellow a current ally.
    std::uint32_t text_colour(bool enabled) const override;
    void describe(panel_list_t& requests, std::int32_t level) const override;
    void describe_detail(panel_list_t& requests) const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;

    // Level, youriki and youkon.
    virtual std::array<std::int32_t, 3> counts() const = 0;
    virtual void describe_unit(panel_list_t& requests) const = 0;

    // Makes `line` from the figures (or text 192 centred when not recorded).
    void make_line();

    system_t* system;
    wstring_t line;
    std::int32_t id;
    std::uint8_t inactive;
    std::int32_t shade;  // 0 not recorded, 1 recorded, 2 a current ally
    std::int32_t name_id;
  };

  // A unit of the valet table (or of the race table in the unit list).
  class active_data_t : public data_t {
   public:
    active_data_t(system_t& system, std::int32_t unit_id, std::int32_t shade);

    wstring_t name() const override;
    std::array<std::int32_t, 3> counts() const override;
    void describe_unit(panel_list_t& requests) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;
  };

  // A race without a current ally: its stored record, or none.
  class inactive_data_t : public data_t {
   public:
    inactive_data_t(system_t& system, std::int32_t race, std::int32_t shade, const std::int32_t* record);

    wstring_t name() const override;
    std::array<std::int32_t, 3> counts() const override;
    void describe_unit(panel_list_t& requests) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;

    std::int32_t exp = 0, youriki = 0, value2 = 0, value3 = 0;
    std::int32_t youkon_1 = 0, youkon_2 = 0, youkon_3 = 0;
    std::uint8_t recorded = 0;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    static constexpr text_id kEmpty = 131;

    plugin_t(system_t& system, bool races);

    wstring_t title() override { return title_text; }
    wstring_t caption() override { return header; }
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    std::int32_t window_width() override { return -1; }
    std::int32_t visible_rows() override { return 15; }
    text_id empty_text_id() override { return kEmpty; }
    std::int32_t initial_cursor() override { return -1; }

    system_t* system;
    std::uint8_t races;
    wstring_t title_text;
    wstring_t header;
    std::vector<std::unique_ptr<data_t>> rows;
  };

  record_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                menu_point_t position);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  std::shared_ptr<void> balloon_show;
  menu_point_t position;
};

std::shared_ptr<record_menu_t> make_record_menu(system_t& system, menu_node_t& parent);

// The three texts right-aligned in eight bytes each of the language's code page, as one wide
// text.
wstring_t record_header(const string_t& first, const string_t& second, const string_t& third);

// The race list's order: the interface language's collation, or UTF-16 units (the shorter first
// over a common start) when the collation fails.
bool record_text_less(const wstring_t& a, const wstring_t& b);

}  // namespace tovrane::camp
