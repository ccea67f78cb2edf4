// The log window over the cockpit's history, the history's order and its text dump.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "battle/hud/battle_log.h"
#include "battle/hud/hud_menus.h"
#include "core/sound/sound_player.h"
#include "data/text/bt_text.h"
#include "gui/widget/menu/aux_button.h"
#include "platform/kernel/format.h"
#include "tlib/text/grapheme.h"

namespace tovrane::Interface {
namespace {

// Shows the cockpit's history in a scrolling menu window and writes the same history out as text.
// Both paths first run sort_log_history, which works only when the history was marked as changed.
// The window reads the history once, in its constructor, so entries added later do not appear in
// it. Cancelling leads through suicide to on_suicide, which removes the menu and then tells
// whoever opened the window.
constexpr std::int32_t window_priority = static_cast<std::int32_t>(0x80000005u);
constexpr std::int32_t window_text_size = 17;
constexpr float window_width = 850.0f;
constexpr std::int32_t window_rows = 20;
constexpr std::int32_t window_draw_order = 0x7FFF800F;
constexpr std::int32_t window_line_spacing = 140;
constexpr std::int32_t title_text_id = 19;
constexpr std::int32_t close_payload = 2;
// The close button's pictures: normal, under the pointer, pressed.
constexpr std::int32_t close_pictures[3] = {0x3fd, 0x3fe, 0x3ff};
// Applies to each entry's text, not to the whole dump, and includes one unit for a terminator, so
// an entry yields at most 65534 units.
constexpr std::size_t dump_capacity = 65535;

// The title: battle text 0/19 with the number of entries where it asks for one integer; a
// text asking for anything else is shown as it is.
wstring_t window_title(const std::size_t entries) {
  const wstring_t& pattern = bt_text_wide(find_bt_text(0, title_text_id));
  const std::u16string text = widget::menu::to_u16(pattern);
  if (platform::FormatArgumentKinds(text.c_str()) != "i") return pattern;
  const auto count = static_cast<int>(std::min<std::size_t>(entries, std::numeric_limits<int>::max()));
  return to_basic_string_t(platform::Format(text.c_str(), count));
}

// One cursor step through the lines, never wrapping; a window shown without a cursor shows it
// on the first line at its first step forward.
bool step_log_cursor(menu2::CMenu2& control, const int step, const bool by_pointer) {
  if (control.show_cursor == 0) {
    if (step < 0) return false;
    control.show_cursor = 1;
    control.flags |= menu2::kRefreshCursor;
    control.SetCursorPos({0, 0}, true);
    return true;
  }
  return control.MoveVertical(step, false, false, !by_pointer, true);
}

}  // namespace

stable_log_t::stable_log_t(const std::weak_ptr<stable_log_t>& self, core::core_t& core, const std::int32_t cursor_flag,
                           std::function<void()> on_close, const std::vector<cockpit_t::log_entry_t>& history)
    : has_menu_t(core), close_callback(std::move(on_close)) {
  menu = make_hud_menu(window_priority, window_text_size, window_width, window_rows);
  menu->set_priority(1.0f, window_draw_order);
  menu->add_caption(window_title(history.size()), 0xFFFFFFFF);
  for (const cockpit_t::log_entry_t& entry : history) menu->add_item_ex(-1, entry.text, any::CAny(), 0xFFFFFFFF, 0);
  menu->line_spacing = window_line_spacing;
  menu->input_filter = [](const inputter::state_t&, menu2::CMenu2& control, menu2::Input_ID& id, bool& repeat,
                          bool& by_pointer) {
    if (id == menu2::Up || id == menu2::Down) {
      const int step = id == menu2::Up ? -1 : 1;
      // The step is carried out here, so the id is blanked to keep what follows from seeing Up or
      // Down and moving the cursor again.
      id = static_cast<menu2::Input_ID>(-1);
      return step_log_cursor(control, step, by_pointer);
    }
    if (id >= menu2::Decide && id <= menu2::PointerRight) return false;
    repeat = by_pointer = true;
    return false;
  };
  // The window owns the menu and the menu owns this callback, so a shared pointer captured here
  // would keep the window alive in a cycle. The lock below holds the window until suicide has
  // returned.
  menu->on_cancel = [self](const inputter::state_t& state, menu2::CMenu2Item*, const any::CAny*, bool) {
    sound::play(u"se002", 1.0f, 0.0f);
    widget::menu::consume(state);
    if (const std::shared_ptr<stable_log_t> window = self.lock()) window->suicide();
    return true;
  };
  close_button_storage_ = widget::menu::make_aux_button(
      *menu, menu->close_button, close_pictures[0], close_pictures[1], close_pictures[2], nullptr,
      any::CAny(close_payload), &core.input_list(), std::make_unique<widget::menu::close_traits_t>());
  set_plain_hud_menu(*menu, cursor_flag > 0 ? 0 : -1);
  // Joined last, when the menu is complete. self must already be lockable inside the constructor,
  // which is why the window is made through pre_shared::make.
  join_core(self.lock());
}

void stable_log_t::on_suicide(const bool owner_gone) {
  bury_menu();
  // The callback runs after the menu is gone, and not at all when the owner itself has gone.
  if (!owner_gone && close_callback) close_callback();
}

// ---- The cockpit's history ------------------------------------------------------------------

void cockpit_t::sort_log_history() {
  if (!log_history_changed) return;
  log_history_changed = false;
  // Orders by second, then first, both as unsigned, so -1 sorts after every positive number.
  // Entries equal in both keep the order in which they were stored.
  std::stable_sort(log_history.begin(), log_history.end(), [](const log_entry_t& a, const log_entry_t& b) {
    const auto a_second = static_cast<std::uint32_t>(a.second), b_second = static_cast<std::uint32_t>(b.second);
    if (a_second != b_second) return a_second < b_second;
    return static_cast<std::uint32_t>(a.first) < static_cast<std::uint32_t>(b.first);
  });
}

std::weak_ptr<stable_log_t> cockpit_t::open_log_window(std::function<void()> on_close, const std::int32_t cursor_flag) {
  sort_log_history();
  // With no history no window is made, and on_close is dropped without being called.
  if (log_history.empty()) return {};
  return pre_shared::make<stable_log_t>(*core, cursor_flag, std::move(on_close), log_history);
}

void cockpit_t::dump_log_history(std::u16string& out) {
  sort_log_history();
  for (const log_entry_t& entry : log_history) {
    // Packs second into the high half and first into the low half: second 2 and first 3 give
    // 8589934595. Going through uint32 first keeps a negative first from spreading its sign bits
    // over the high half.
    const auto key = static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.second))
                                                   << 32 |
                                               static_cast<std::uint32_t>(entry.first));
    const std::string number = std::to_string(key);
    out.append(number.begin(), number.end());
    out += u": ";
    out += plain_log_text(entry.text, dump_capacity);
    out += u"\r\n";
  }
}

// ---- Plain text -----------------------------------------------------------------------------

std::u16string plain_log_text(const wstring_t& text, const std::size_t capacity) {
  std::u16string plain;
  if (capacity == 0 || text.empty()) return plain;
  // Capacity 0 has returned above, as subtracting 1 from it would wrap to a huge room.
  const std::size_t room = capacity - 1;
  const WCHAR* const chars = text.c_str();
  const GRAPHEME::Selector markup = [](const int ch) {
    return ch == u'[' ? u']' : ch == u'{' ? u'}' : ch == u'<' ? u'>' : 0;
  };
  const auto append = [&plain, room](const std::u16string_view part) {
    // A part goes in whole or not at all, so the limit never cuts through a grapheme: with room 3
    // and 2 units held, a two-unit part is refused.
    if (plain.size() + part.size() > room) return false;
    plain += part;
    return true;
  };
  GRAPHEME::SplitGraphemes(
      chars, text.length(),
      [&](const GRAPHEME::SSEGMENT& g) {
        return append(std::u16string_view(chars + g.start, static_cast<std::size_t>(g.end - g.start)));
      },
      [&](const GRAPHEME::SSEGMENT&) { return append(u"\n"); }, &markup, {});
  return plain;
}

}  // namespace tovrane::Interface
