// The rows and plug-ins of the camp's item lists. Every list is one list menu
// (`itemlike_menu_t`) configured by a plug-in (`itemlike_plugin_t`: size, texts, rows, paging,
// keys, what leaving answers) and filled with rows (`itemlike_data_t`: texts, whether it can be
// chosen, its description, what choosing it does). A row enters the widget menu as one item
// whose payload is a `row_payload_t`; the list's own command rows carry a plain integer.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "camp/menu/menu_node.h"
#include "core/node/inputter.h"
#include "data/bridge/io_interface.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/widget/menu/widget_menu.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

class itemlike_menu_t;

using text_id = std::int32_t;
using list_widget_t = widget::menu::menu_t;

// The codes a list answers besides the bridge's: the input is used and the list stays; the list
// and its parent close; the operation leaves the matter to the list menu.
inline constexpr io_t::result_id result_stay = static_cast<io_t::result_id>(0);
inline constexpr io_t::result_id result_close_with_parent = static_cast<io_t::result_id>(3);
inline constexpr io_t::result_id result_left_to_menu = static_cast<io_t::result_id>(-2);

// The ids of the list's own command rows.
inline constexpr text_id kOrganizeRow = 51;
inline constexpr text_id kCloseRow = 43;
inline constexpr text_id kEmptyRow = 131;

inline constexpr std::uint32_t kRowColour = 0xffffffff;
inline constexpr std::uint32_t kDimmedRowColour = 0xff808080;
inline constexpr std::uint32_t kCaptionRowFlags = 26;

// One line of a list.
class itemlike_data_t {
 public:
  using key_t = std::pair<std::int32_t, std::int32_t>;

  virtual key_t key() const = 0;
  virtual wstring_t name() const = 0;
  virtual wstring_t count_text() const = 0;
  virtual bool is_choosable() const = 0;
  virtual bool is_caption() const { return false; }
  // Whether the row's item may be registered as a shortcut with the digit keys.
  virtual bool is_marked() const { return false; }
  virtual std::uint32_t text_colour(const bool enabled) const { return enabled ? kRowColour : kDimmedRowColour; }
  // Appends the row's description requests; `level` is the item comparison mode for item rows.
  virtual void describe(panel_list_t& requests, std::int32_t level) const = 0;
  // What the list shows for the row under the cursor.
  virtual void describe_detail(panel_list_t& requests) const = 0;
  // May change the comparison mode the description is about to use.
  virtual void on_cursor(std::int32_t& /*mode*/) const {}
  virtual io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                                 bool by_pointer) const = 0;
  virtual ~itemlike_data_t() = default;
  virtual std::unique_ptr<itemlike_data_t> clone() const = 0;
};

// A row's payload: the row and whether it can be chosen.
using row_payload_t = std::pair<std::shared_ptr<const itemlike_data_t>, bool>;
// A command row's payload in other menus: its text id and whether it is enabled.
using command_payload_t = std::pair<text_id, bool>;

// Appends the row to the widget (its name and count text, its colour, the caption flags for a
// caption row) with the row moved into the payload; the row is taken even when no item is kept.
void make_row_payload(list_widget_t& widget, std::unique_ptr<itemlike_data_t> row);

// The row of a payload, or null when the payload is no row pair or holds none.
const row_payload_t* row_payload_of(const any::CAny* payload);

// What makes one list differ from another; the answers here are those of a plain list.
class itemlike_plugin_t {
 public:
  virtual ~itemlike_plugin_t() = default;

  virtual double list_width(double left, double width, double offset) { return left + width + offset; }
  virtual std::int32_t visible_rows() { return 15; }
  virtual std::int32_t window_width() { return 337; }
  // Called once by the list's constructor with the position it will open at.
  virtual void on_open(menu_point_t& /*position*/) {}
  // Called at the end of every build.
  virtual void on_cursor(itemlike_menu_t& /*menu*/, list_widget_t& /*widget*/, menu_position_t& /*store*/) {}
  // Called right after the list's widget was made.
  virtual void setup_widget_menu(itemlike_menu_t& /*menu*/, list_widget_t& /*widget*/) {}
  virtual wstring_t title() { return wstring_t(); }
  // Not empty: the title is shown as the pair (title, caption).
  virtual wstring_t caption() { return wstring_t(); }
  virtual wstring_t header_text() { return wstring_t(); }
  virtual wstring_t footer_text() { return wstring_t(); }
  // Put before the labels of the list's own command rows.
  virtual wstring_t row_prefix() { return wstring_t(); }
  virtual text_id empty_text_id() { return kEmptyRow; }
  virtual void make_rows(list_widget_t& /*widget*/, itemlike_menu_t& /*menu*/) {}
  // -1: the list chooses the cursor row itself.
  virtual std::int32_t initial_cursor() { return -1; }
  virtual bool has_close_command() { return false; }
  virtual bool marked_cursor() { return false; }
  virtual bool digit_keys_choose() { return false; }
  virtual bool flag18() { return true; }
  virtual bool follows_active_player(itemlike_menu_t& /*menu*/) { return false; }
  virtual bool digit_keys_register() { return false; }
  virtual bool uses_balloon() { return true; }
  virtual bool in_dungeon();

  virtual bool is_paged() const { return false; }
  virtual std::int32_t page() const { return 0; }
  virtual std::int32_t page_count() const { return 1; }
  // True when the page changed; `repeat` is set for an auto-repeated key.
  virtual bool turn_page(std::int32_t /*step*/, bool /*repeat*/) { return false; }
  // Called at the start of every build with whether the organize row is shown.
  virtual void prepare(bool /*organize_row*/) {}
  // The row to put the cursor on when the list is rebuilt at the remembered position: at
  // `remembered_row`, or with `first_build` set (the quantity bounds were reset) at -1, which asks
  // for the end; negative: none.
  virtual std::int32_t cursor_row_for(itemlike_menu_t& /*menu*/, bool /*first_build*/, std::int32_t remembered_row) {
    return remembered_row;
  }
  virtual std::int32_t organize_mode() { return 0; }
  // A chosen command row with a (text id, enabled) payload.
  virtual io_t::result_id on_decide(text_id id, bool enabled, const inputter::state_t& state);
  // What the list answers when it is left, and the replacement of a decide result above 1.
  virtual io_t::result_id handle_input(const inputter::state_t& /*state*/) { return result_left_to_menu; }

  virtual bool has_quantity() const { return false; }
  virtual std::int32_t quantity_min() const { return 0; }
  virtual std::int32_t quantity_max() const { return 1; }

  // The bridge `in_dungeon` reads; the list menu sets it when it takes the plug-in.
  io_t* io = nullptr;
};

}  // namespace tovrane::camp
