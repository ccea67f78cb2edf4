// The packed lists' paging, rows, organize order and titles.
#include "camp/lists/packed_plugins.h"

#include <algorithm>

#include "app/settings/settings_values.h"
#include "camp/describe/line_list.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/organize.h"
#include "camp/system/system.h"
#include "data/bridge/data_io.h"
#include "gui/widget/menu/aux_button.h"
#include "platform/kernel/format.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Shows a stored container one page at a time and lets the player turn pages or sort the container
// itself. Building the rows recomputes the page count from the current records, pulls the current
// page back into range, adds that page's rows and then sets up the page buttons. A button press
// goes through turn_page, which moves current_page and has the menu show itself again. The held
// step and the shared repeat state live in the plug-in, so they outlast the buttons.
constexpr text_id kOnePageCaption = 199;
constexpr text_id kPagesCaption = 200;
constexpr std::int32_t kSortAutomatically = 3;
// The page buttons' pictures in the image table (normal, under the pointer, pressed): an arrow
// back and an arrow on, drawn like the close button's.
constexpr std::int32_t kPageLeftPictures[3] = {1050, 1051, 1052};
constexpr std::int32_t kPageRightPictures[3] = {1053, 1054, 1055};

// Turns the list's page from a page button.
widget::menu::menu_t::action_callback_t page_button_action(std::weak_ptr<node_t> list, const std::int32_t step) {
  // The callback holds the list only weakly, so a button does not keep its menu alive; once the
  // menu is gone a press returns false and does nothing.
  return [list = std::move(list), step](const inputter::state_t& state, menu2::CMenu2Item*, const any::CAny*,
                                        const bool repeated, bool) {
    const std::shared_ptr<node_t> held = list.lock();
    auto* const menu = dynamic_cast<itemlike_menu_t*>(held.get());
    if (!menu || !menu->plugin) return false;
    // Recorded before the turn, because turning the page can rebuild the buttons, and
    // make_page_buttons reads this step to choose which one keeps the repeat state.
    if (auto* const packed = dynamic_cast<packed_itemlike_plugin_t*>(menu->plugin.get())) packed->held_page_step = step;
    // The input is used up only when the page really changed; a held button that has reached the
    // last page leaves it unconsumed, though the action still returns true.
    if (menu->plugin->turn_page(step, repeated)) widget::menu::consume(state);
    return true;
  };
}

}  // namespace

std::int32_t page_count_for(const std::size_t count) {
  // Rounds up: 10 items give 19 / 10 = 1 page and 11 give 20 / 10 = 2. An empty container gives 0,
  // which the max below raises to one page.
  const std::size_t pages = (count + paged_item_plugin_t::kRowsPerPage - 1) / paged_item_plugin_t::kRowsPerPage;
  return static_cast<std::int32_t>(std::max<std::size_t>(1, pages));
}

std::pair<bool, std::int32_t> find_item_again(const std::int32_t id, const std::int32_t index) {
  const std::vector<data::item_t>& records = data::item_table(data::item_box::belongings).records;
  const std::int32_t count = static_cast<std::int32_t>(records.size());
  // An index past the end, as after records were removed, becomes `count`; the first loop then
  // does nothing and the second covers the whole table. When an id occurs more than once, the
  // record at or after the old position is preferred.
  const std::int32_t start = std::clamp(index, 0, count);
  for (std::int32_t i = start; i < count; ++i) {
    if (records[static_cast<std::size_t>(i)].id == id) return {true, i};
  }
  for (std::int32_t i = 0; i < start; ++i) {
    if (records[static_cast<std::size_t>(i)].id == id) return {true, i};
  }
  return {false, -1};
}

packed_itemlike_plugin_t::packed_itemlike_plugin_t(system_t& system, const data::item_box container)
    : system(&system), container(container) {
  // The plug-in keeps a plain pointer to the system and takes its io from there, so the system has
  // to outlive it.
  io = system.io.get();
}

std::int32_t packed_itemlike_plugin_t::visible_rows() {
  if (!is_paged()) return 15;
  // Ten item rows plus the optional ones: with the organize row this is 12 outside the dungeon and
  // 11 inside.
  return kRowsPerPage + (organize_row ? 1 : 0) + (in_dungeon() ? 0 : 1);
}

wstring_t packed_itemlike_plugin_t::caption() {
  if (!is_paged()) return wstring_t();
  const wstring_t pattern = message_text(page_count() <= 1 ? kOnePageCaption : kPagesCaption);
  if (pattern.empty()) return wstring_t();
  // Pages count from 0 internally, so the first one is shown as 1. Both numbers are passed
  // whichever pattern was chosen.
  return format_text(std::u16string(text_view(pattern)).c_str(), "ii", page() + 1, page_count());
}

wstring_t packed_itemlike_plugin_t::row_prefix() { return to_basic_string_t(u"{00}{00}"); }

std::unique_ptr<itemlike_data_t> packed_itemlike_plugin_t::make_row(const data::item_t& record,
                                                                     const std::int32_t index) {
  return std::make_unique<belongings_item_data_t>(*system, record, container, index);
}

void packed_itemlike_plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t& menu) {
  const std::vector<data::item_t>& records = data::item_table(container).records;
  pages = page_count_for(records.size());
  // Records may have gone since the last build. With 21 items and page 2 open, losing one leaves 2
  // pages, and the clamp moves the list to page 1 instead of past the end.
  current_page = std::clamp(current_page, 0, pages - 1);
  const std::size_t first = static_cast<std::size_t>(current_page) * kRowsPerPage;
  const std::size_t last = std::min(records.size(), first + kRowsPerPage);
  for (std::size_t index = first; index < last; ++index) {
    // The row gets its index in the whole container, not on the page: the third row of page 1
    // carries 12.
    make_row_payload(widget, make_row(records[index], static_cast<std::int32_t>(index)));
  }
  make_page_buttons(widget, menu);
}

void packed_itemlike_plugin_t::make_page_buttons(list_widget_t& widget, itemlike_menu_t& menu) {
  if (!is_paged() || page_count() < 2) {
    // Buttons left from an earlier build are dropped when the list has shrunk to a single page.
    widget.left_button.reset();
    widget.right_button.reset();
    return;
  }
  const std::weak_ptr<node_t> self = menu.weak_from_this();
  widget.left_action = page_button_action(self, -1);
  widget.right_action = page_button_action(self, 1);
  const auto& l = kPageLeftPictures;
  const auto& r = kPageRightPictures;
  page_button_repeat = widget::menu::make_aux_button(widget, widget.left_button, l[0], l[1], l[2], nullptr, any::CAny(),
                                                     &system->input_list(),
                                                     std::make_unique<widget::menu::left_traits_t>());
  widget::menu::make_aux_button(widget, widget.right_button, r[0], r[1], r[2], nullptr, any::CAny(),
                                &system->input_list(), std::make_unique<widget::menu::right_traits_t>());
  // Both new buttons take the shared repeat state over; only the one held down keeps it, or the
  // other (not placed yet, so "inside" while the button is held) would turn the page back.
  if (held_page_step > 0) widget.left_button->clear_state();
  else if (held_page_step < 0) widget.right_button->clear_state();
}

bool packed_itemlike_plugin_t::follows_active_player(itemlike_menu_t& menu) {
  // The widget is tested here because the control is read through it just below.
  if (Settings().BtlSortMode != kSortAutomatically || !menu.widget) return false;
  const menu2::CMenu2& control = menu.widget->control();
  return control.IsGroupTop() && control.IsFocused();
}

bool packed_itemlike_plugin_t::turn_page(const std::int32_t step, const bool repeat) {
  const std::int32_t before = current_page;
  if (step < 0) {
    // A fresh press wraps around at either end, while a repeat from a held button stops there.
    // With 3 pages, stepping back from page 0 leads to page 2 on a press and stays at 0 on a
    // repeat.
    if (current_page > 0) --current_page;
    else if (!repeat) current_page = pages - 1;
  } else if (step > 0) {
    if (current_page < pages - 1) ++current_page;
    else if (!repeat) current_page = 0;
  }
  // Also catches the wrap on a single page, which lands on the same page and needs no rebuild.
  if (current_page == before) return false;
  const std::shared_ptr<node_t> held = list.lock();
  if (auto* const menu = dynamic_cast<itemlike_menu_t*>(held.get())) {
    // Set before show() so that the request is already in place when the menu shows itself again.
    menu->reset_view = 1;
    menu->show();
  }
  return true;
}

std::vector<data::item_t>* packed_itemlike_plugin_t::organize_vector() {
  // Hands out the container's own records, not a copy, so changes made through the pointer reach
  // the stored items.
  return &data::item_table_for_change(container).records;
}

void packed_itemlike_plugin_t::organize() {
  organize_reference_t reference;
  reference.unit = data::io_t::active_character();
  // The character and status are read anew on each call, so the order follows whoever is active at
  // that moment.
  system->io->active_status(&reference.status);
  organize_container(data::item_table_for_change(container), reference);
}

wstring_t packed_itemlike_plugin_t::count_title(const text_id id) const {
  const data::item_container_t& table = data::item_table(container);
  // The local string gives %s a null-terminated pointer that stays valid through the Format call.
  const std::u16string text(text_view(message_text(id)));
  return to_basic_string_t(platform::Format(u"%s %u/%u", text.c_str(), static_cast<unsigned>(table.records.size()),
                                            static_cast<unsigned>(table.limit)));
}

}  // namespace tovrane::camp
