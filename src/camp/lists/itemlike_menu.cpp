// The item-list menu: construction, building, choices, pages, shortcut keys and help.
#include "camp/lists/itemlike_menu.h"

#include <cmath>
#include <limits>

#include "app/settings/settings_values.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/shortcut_keys.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "device/input/input_state.h"
#include "gui/widget/menu/aux_button.h"

namespace tovrane::camp {
namespace {

// Runs a list menu from its plug-in. build() settles whether an organize row is wanted, then fills
// the widget with the header, the command rows and the plug-in's rows, whose payloads say what
// choosing them means. A choice, by digit key too, ends in decide_payload(), which tells integer,
// command and row payloads apart and hands a result code to apply_result(). `organized` decides
// whether the organize row can appear, and `reset_view` asks the next build to forget the scroll
// and cursor.
constexpr std::int32_t kListFontSize = 20;
constexpr std::uint32_t kListHeaderColour = 0xff00ffff;
constexpr std::uint32_t kEmptyRowColour = 0xffa0a0a0;
constexpr std::uint32_t kCommandRowFlags = 0x200;
constexpr std::uint32_t kEmptyRowFlags = 0x202;
constexpr std::uint32_t kEmptyRowBesideCloseFlag = 8;
constexpr std::int32_t kLeftShift = 160;
constexpr std::int32_t kRightShift = 161;
constexpr auto kInputUsed = static_cast<menu2::Input_ID>(-1);
constexpr std::uint8_t kDungeonBalloonParts = 0;  // the sheer of configuration entry 225

bool organize_shift_held() {
  const DIApplication* const input = DIApplication::Instance();
  // The high bit of a key's byte is set while the key is down. Either shift is enough, and without
  // an input instance the answer is no.
  return input && ((input->keys[kLeftShift] & 0x80) != 0 || (input->keys[kRightShift] & 0x80) != 0);
}

wstring_t prefixed_command_text(const wstring_t& prefix, const text_id id) {
  return to_basic_string_t(std::u16string(text_view(prefix)) + std::u16string(text_view(message_text(id))));
}

// What a decide answered, or the plug-in's answer on leaving when it has one.
io_t::result_id list_leave_override(itemlike_plugin_t& plugin, const io_t::result_id result,
                               const inputter::state_t& state) {
  // Codes below 2 stand, so the plug-in is not even asked. A 3 (close with parent) stays 3 when
  // the plug-in answers -2, but becomes 0 when it answers 0, and the list then stays.
  if (result < 2) return result;
  const io_t::result_id leaving = plugin.handle_input(state);
  return leaving != result_left_to_menu ? leaving : result;
}

}  // namespace

std::shared_ptr<void> take_balloon(balloon_viewer_t& viewer, const bool in_dungeon) {
  if (!in_dungeon) return viewer.show();
  // In the dungeon the box also blurs and dims the battle behind it while the list is open.
  using combined_t = std::pair<std::shared_ptr<void>, std::shared_ptr<balloon_viewer_t::parts_pair>>;
  // The pair puts both holds behind one pointer, so the caller lets go of the two together by
  // dropping a single value.
  return std::make_shared<combined_t>(viewer.show(), viewer.make_parts(kDungeonBalloonParts));
}

io_t::result_id decide_row(itemlike_menu_t& menu, menu2::CMenu2Item& item, const itemlike_data_t& row,
                           const inputter::state_t& state, const bool by_pointer) {
  return row.decide(menu, item, state, by_pointer);
}

itemlike_menu_t::itemlike_menu_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path)
    : menu_node_t(self, system, parent_path), inputter::node_t(kInputPriority) {}

itemlike_menu_t::itemlike_menu_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path,
                                 std::unique_ptr<itemlike_plugin_t> plugin_, decide_row_t on_decide_row_)
    : menu_node_t(self, system, parent_path),
      inputter::node_t(kInputPriority),
      plugin(std::move(plugin_)),
      on_decide_row(std::move(on_decide_row_)) {
  // A bridge already set on the plug-in is kept. This has to come before the balloon is taken,
  // since the plug-in's default in_dungeon() answers no while `io` is null.
  if (!plugin->io) plugin->io = system.io.get();
  if (auto* const paged = dynamic_cast<paged_item_plugin_t*>(plugin.get())) paged->list = self;
  if (plugin->uses_balloon() && system.balloon_panel) {
    balloon = take_balloon(*system.balloon_panel, plugin->in_dungeon());
  }
  organized = 1;
  // Only a plug-in that can sort may set this to 0. Any other list keeps 1, which suppresses the
  // organize row in fill() whatever the settings say.
  if (organizable_t* const sortable = organizable_plugin()) organized = sortable->empty_label() ? 1 : 0;
  reset_view = 0;
  position = {list_window_x(plugin->window_width()), kListWindowTop};
  // The plug-in gets the position by reference and may move it, so this must run before build()
  // passes it to the widget.
  plugin->on_open(position);
  build();
}

itemlike_menu_t::~itemlike_menu_t() { plugin.reset(); }

// A cast across to an unrelated base: null when the plug-in does not also derive from
// organizable_t, or when there is no plug-in. Callers take null to mean that the list cannot be
// sorted.
organizable_t* itemlike_menu_t::organizable_plugin() const { return dynamic_cast<organizable_t*>(plugin.get()); }

void itemlike_menu_t::attach(const bool first) {
  menu_node_t::attach(first);
  // The flag keeps a repeated attach from listing the node twice. Without a widget it stays 0, so
  // a later attach can still list it.
  if (input_listed_ || !widget) return;
  if (const std::shared_ptr<camp::node_t> self = weak_this_.lock()) {
    // The pointer shares the camp node's ownership but points at the inputter base. A shared_ptr
    // made from `this` alone would be a second, independent owner and would delete the menu twice.
    system->input_list().add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
    input_listed_ = 1;
  }
}

double itemlike_menu_t::width(const double left, const double width_, const double offset) {
  return plugin ? plugin->list_width(left, width_, offset) : menu_node_t::width(left, width_, offset);
}

// ---- Building -------------------------------------------------------------------------------------

bool itemlike_menu_t::organize_row_wanted() {
  // Shift overrides every setting, 0 included, and by returning here it also skips the automatic
  // sort of setting 3.
  if (organize_shift_held()) return true;
  switch (Settings().BtlSortMode) {
    case 0: return false;
    case 1: return !plugin->in_dungeon();
    case 3: {
      const std::int32_t mode = plugin->organize_mode();
      organizable_t* const sortable = organizable_plugin();
      // A list with nothing of its own to sort (the shop's goods) offers no row that could only
      // refuse: under this mode every list is kept in order for the player.
      if (!sortable || !sortable->organize_vector()) return false;
      // Mode 2 sorts at every such build, mode 0 only while `organized` is 0; either way no row is
      // needed. The plug-in's organize() is called rather than the menu's, which would start
      // another build from inside this one.
      if (mode == 2 || (mode == 0 && !organized)) {
        sortable->organize();
        return false;
      }
      // Wanting the row is not enough to show it: with mode 0 this is reached only when
      // `organized` is set, and fill() then leaves the row out.
      return true;
    }
    default: return true;
  }
}

void itemlike_menu_t::build() {
  if (!plugin) return;
  const bool show_organize = organize_row_wanted();
  // This is the same test as `organize_shown` in fill(). The two must change together, or the
  // plug-in prepares for a row that is not there.
  plugin->prepare(show_organize && !organized);
  // The request is copied and cleared before the widget is made, so it resets the view for one
  // build only.
  const bool clear_view = reset_view != 0;
  reset_view = 0;
  const bool header = !plugin->header_text().empty() || !plugin->footer_text().empty();
  // Either text is enough for a header, which takes a line of its own: the default 15 visible rows
  // become 16.
  const std::int32_t rows = plugin->visible_rows() + (header ? 1 : 0);
  make_widget_menu(kListFontSize, position, rows, plugin->window_width(), true,
                   [this, show_organize, header, clear_view](widget_t& made, menu_position_t& store) {
                     if (clear_view) {
                       made.clear_remembered_view();
                       // The store is emptied before fill() runs, because place_cursor() reads its
                       // cursor to tell a first showing from a return.
                       store = menu_position_t{};
                     }
                     fill(made, store, show_organize, header);
                   });
}

void itemlike_menu_t::fill(widget_t& made, menu_position_t& store, const bool show_organize, const bool header) {
  made.cursor_look = plugin->marked_cursor() ? widget_t::kMarkedCursor : widget_t::kPlainCursor;
  if (plugin->is_paged()) made.paged = 1;
  // The header goes in ahead of the organize row, and place_cursor() relies on that order when it
  // picks row 1 or 0.
  if (header) made.add_item_pair(plugin->header_text(), plugin->footer_text(), any::CAny(), kListHeaderColour,
                                 kCaptionRowFlags, kCaptionRowFlags);
  const bool organize_shown = show_organize && !organized;
  if (organize_shown) {
    made.add_item(prefixed_command_text(plugin->row_prefix(), kOrganizeRow), any::CAny(kOrganizeRow), kRowColour,
                  kCommandRowFlags);
  }
  // Counted after the header and organize row, so that only what make_rows() adds counts as
  // content. If both are in a widget that began empty this is 2, and a 2 afterwards means an empty
  // list.
  const std::int32_t before = made.item_count();
  plugin->make_rows(made, *this);
  const wstring_t title = plugin->title(), caption = plugin->caption();
  if (!caption.empty()) made.set_title(title, caption);
  else if (!title.empty()) made.set_title(title);
  const bool in_dungeon = plugin->in_dungeon();
  const bool close_row = plugin->has_close_command() && !in_dungeon;
  const bool has_rows = made.item_count() != before;
  // This clears the widget, the organize row included, so it must come before the close command is
  // added. It is also why the cursor is aimed at the organize row only when `has_rows` is true.
  if (!has_rows) add_empty_row(made, header, close_row);
  if (plugin->has_close_command()) add_close_command(made);
  place_cursor(made, store, organize_shown && has_rows, header);
  // A pending row outranks the remembered cursor. The plug-in's on_cursor() comes last and so sees
  // the final choice.
  if (made.pending_row != widget_t::kNoRow) store.cursor = made.pending_row;
  plugin->on_cursor(*this, made, store);
}

void itemlike_menu_t::add_empty_row(widget_t& made, const bool header, const bool close_row_shown) {
  // Starts over, since make_rows() has already run and may have left buttons behind. Of the
  // cleared items only the header is put back.
  made.left_button.reset();
  made.right_button.reset();
  made.close_button.reset();
  made.clear_items();
  if (header) made.add_item_pair(plugin->header_text(), plugin->footer_text(), any::CAny(), kListHeaderColour,
                                 kCaptionRowFlags, kCaptionRowFlags);
  const wstring_t prefix = close_row_shown ? plugin->row_prefix() : wstring_t();
  // The plug-in chooses the text, but the payload is kEmptyRow regardless, so choosing the row
  // leaves the list just as the close row does. Beside a close row the flags are 0x202 | 8 =
  // 0x20a.
  made.add_item(prefixed_command_text(prefix, plugin->empty_text_id()), any::CAny(kEmptyRow), kEmptyRowColour,
                kEmptyRowFlags | (close_row_shown ? kEmptyRowBesideCloseFlag : 0));
}

void itemlike_menu_t::add_close_command(widget_t& made) {
  // Outside the dungeon closing is a row at the end of the list; inside it is a button, and both
  // are given kCloseRow.
  if (!plugin->in_dungeon()) {
    made.add_item(prefixed_command_text(plugin->row_prefix(), kCloseRow), any::CAny(kCloseRow), kRowColour, kCommandRowFlags);
    return;
  }
  add_close_button(made, system->input_list(), kCloseRow);
}

void itemlike_menu_t::place_cursor(widget_t& made, const menu_position_t& store, const bool organize_shown,
                                   const bool header) {
  std::int32_t row = plugin->initial_cursor();
  // INT_MIN marks a store with no remembered cursor. The organize row is then row 1 under a header
  // and row 0 without one; a negative value that remains leaves `pending_row` untouched.
  if (row == -1 && organize_shown && store.cursor == INT_MIN) row = header ? 1 : 0;
  if (row >= 0) made.pending_row = row;
}

void itemlike_menu_t::after_build(widget_t& made) {
  if (plugin) plugin->setup_widget_menu(*this, made);
}

// ---- Choices ----------------------------------------------------------------------------------------

void itemlike_menu_t::input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
                            const bool by_pointer) {
  decide_payload(item, data, state, by_pointer);
}

void itemlike_menu_t::decide_payload(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
                                     const bool by_pointer) {
  // Without a row handler even the command rows do nothing, not just the item rows.
  if (!on_decide_row || !plugin) return;
  const std::shared_ptr<camp::node_t> hold = weak_this_.lock();  // a result may end this menu
  if (data.is_integer()) {
    const std::int64_t id = data.integer();
    if (id == kCloseRow || id == kEmptyRow) {
      PlaySoundEffect(u"se002");
      const io_t::result_id leaving = plugin->handle_input(state);
      // A plug-in with no answer of its own lets the list end as done.
      apply_result(leaving == result_left_to_menu ? io_t::done : leaving, state);
    } else if (id == kOrganizeRow) {
      organizable_t* const sortable = organizable_plugin();
      // A plug-in can be organizable and still have no vector to sort, and shift or another
      // setting may have brought the row up, so the choice is checked again here.
      if (!sortable || !sortable->organize_vector()) {
        PlaySoundEffect(u"se003");
        return;
      }
      PlaySoundEffect(u"se001");
      // Sorting comes before show(), so that the rebuilt rows follow the new order.
      sortable->organize();
      show();
      apply_result(result_stay, state);
    }
    return;
  }
  if (const auto* const command = data.get<command_payload_t>()) {
    const io_t::result_id result = plugin->on_decide(command->first, command->second, state);
    // The default plug-in answers 0 for a disabled command and -2 for an enabled one. Both are
    // below 2, so its leaving answer does not replace them.
    apply_result(list_leave_override(*plugin, result, state), state);
    return;
  }
  const auto* const row = data.get<row_payload_t>();
  if (!row) return;
  // The flag was fixed when the row entered the widget, so a later change in is_choosable() has no
  // effect here until the list is rebuilt.
  if (!row->second) {
    if (widget) widget->cursor_look = widget_t::kPlainCursor;
    PlaySoundEffect(u"se003");
    return;
  }
  if (!row->first || !item) return;
  io_t::result_id result = on_decide_row(*this, *item, *row->first, state, by_pointer);
  // This looks at the handler's own code, so it must precede the override, which may replace it.
  // The widget is tested again because the handler had the menu in hand.
  if (result == io_t::used && widget) {
    widget->cursor_look = plugin->marked_cursor() ? widget_t::kMarkedCursor : widget_t::kPlainCursor;
  }
  result = list_leave_override(*plugin, result, state);
  // When apply_result() answers false, the cursor goes back to the plain look, even if the marked
  // look was set just above.
  if (!apply_result(result, state) && widget) widget->cursor_look = widget_t::kPlainCursor;
}

void itemlike_menu_t::cancel(const inputter::state_t& state, const bool by_pointer) {
  // A bare list has no plug-in to ask about leaving, so the menu base handles it.
  if (!plugin) {
    menu_node_t::cancel(state, by_pointer);
    return;
  }
  const std::shared_ptr<camp::node_t> hold = weak_this_.lock();
  PlaySoundEffect(u"se002");
  widget::menu::consume(state);
  // Leaving by cancel asks the same question as choosing the close row, so a plug-in's special
  // answer holds for both.
  const io_t::result_id leaving = plugin->handle_input(state);
  apply_result(leaving == result_left_to_menu ? io_t::done : leaving, state);
}

menu2::Input_ID itemlike_menu_t::filter_input(const menu2::Input_ID id, const bool repeat, bool) {
  if (!plugin || !plugin->is_paged() || plugin->page_count() <= 1) return menu2::None;
  if (id != menu2::Left && id != menu2::Right) return menu2::None;
  // Left steps by -1 and right by 1. When the page does not change, None is returned, so the key
  // is not reported as used.
  return plugin->turn_page(id == menu2::Left ? -1 : 1, repeat) ? kInputUsed : menu2::None;
}

// ---- Help, active player, organize -------------------------------------------------------------------

void itemlike_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  const any::CAny* const payload = item && widget ? widget->get_payload(item) : nullptr;
  if (!payload) return;
  if (const row_payload_t* const row = row_payload_of(payload)) {
    row->first->describe_detail(panels);
    return;
  }
  // The balloon is checked only from here on, since an item row describes itself even in a list
  // without one.
  balloon_viewer_t* const viewer = system->balloon_panel.get();
  if (!plugin || !plugin->uses_balloon() || !viewer) return;
  // A command pair is described by its text id, the list's own rows by their integer.
  std::int32_t id = 0;
  if (const auto* const command = payload->get<command_payload_t>()) id = command->first;
  else if (payload->is_integer()) id = static_cast<std::int32_t>(payload->integer());
  // A payload of neither kind leaves the id at 0, and no help is added.
  if (id != 0) panels.push_back(add_help_row(*viewer, id).owner);
}

void itemlike_menu_t::on_switch(const std::int32_t player) {
  // A list that follows the active player is shown again here and the base's own handling is
  // skipped.
  if (plugin && plugin->follows_active_player(*this)) {
    show();
    return;
  }
  menu_node_t::on_switch(player);
}

std::vector<data::item_t>* itemlike_menu_t::organize_vector() {
  organizable_t* const sortable = organizable_plugin();
  return sortable ? sortable->organize_vector() : nullptr;
}

void itemlike_menu_t::organize() {
  organizable_t* const sortable = organizable_plugin();
  if (!sortable) return;
  sortable->organize();
  show();
  if (!widget) return;
  std::int32_t row = 0, organize_row = -1;
  // The search runs after show(), because the rebuild may have changed the rows. If the organize
  // row is gone, `organize_row` stays -1 and the pending row is left alone.
  widget->for_each_item([&row, &organize_row](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
    if (payload.is_integer() && payload.integer() == kOrganizeRow) {
      organize_row = row;
      return false;
    }
    ++row;
    return true;
  });
  if (organize_row >= 0) widget->pending_row = organize_row;
}

// ---- Shortcut keys ----------------------------------------------------------------------------------

void itemlike_menu_t::input(const inputter::state_t& state) {
  if (!state.accepts_input || !plugin || !widget) return;
  const menu2::CMenu2& control = widget->control();
  // Only a focused control at the top of its group takes the digits, so that a list lying under
  // another does not act on the same press.
  if (!control.IsGroupTop() || !control.IsFocused()) return;
  const bool registers = plugin->digit_keys_register();
  if (!registers && !plugin->digit_keys_choose()) return;
  const std::int32_t slot = pressed_shortcut_slot();
  // Nothing is consumed before a shortcut slot is known, so other keys remain available to the
  // rest of the input handling.
  if (slot < 0) return;
  widget::menu::consume(state);
  menu2::CMenu2Item* const current = current_row_data();
  const row_payload_t* const row = row_payload_of(current ? widget->get_payload(current) : nullptr);
  if (!row) {
    PlaySoundEffect(u"se003");
    return;
  }
  // Registering takes precedence when a plug-in allows both uses of the digits.
  if (registers) {
    const itemlike_data_t::key_t key = row->first->key();
    const bool registrable = key.first != 0 && row->first->is_marked();
    // A key whose first part is 0, or an unmarked row, stops before the child is opened. That
    // refusal and a failed opening both end in "se003".
    const bool opened = registrable && open_register_shortcut_child(*this, slot, {key.first, key.second}, state);
    PlaySoundEffect(opened ? u"se001" : u"se003");
    return;
  }
  menu2::CMenu2Item* const chosen = widget->control().GetItemAt(0, slot);
  const any::CAny* const payload = chosen ? widget->get_payload(chosen) : nullptr;
  if (!payload) {
    PlaySoundEffect(u"se003");
    return;
  }
  // From here the digit counts as an ordinary choice without the pointer, so command rows and rows
  // that cannot be chosen get their usual answers.
  decide_payload(chosen, *payload, state, false);
}

// ---- Opening ------------------------------------------------------------------------------------------

std::shared_ptr<itemlike_menu_t> open_item_list(menu_node_t& opener, std::unique_ptr<itemlike_plugin_t> plugin,
                                                const inputter::state_t& state) {
  auto list = pre_shared::make<itemlike_menu_t>(*opener.system, opener.path, std::move(plugin),
                                                itemlike_menu_t::decide_row_t(decide_row));
  // The constructor has already built the list, so the widget can be tested at once. On failure
  // the opener's position is not remembered and the input is not consumed here.
  if (list && list->widget) {
    opener.remember_position();
    widget::menu::consume(state);
    PlaySoundEffect(u"se001");
    return list;
  }
  PlaySoundEffect(u"se003");
  return nullptr;
}

}  // namespace tovrane::camp
