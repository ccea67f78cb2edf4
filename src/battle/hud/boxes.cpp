// The notice and query boxes: their menus, handlers, keyboard shortcuts and closing reports.
#include "battle/hud/boxes.h"

#include <limits>
#include <string_view>
#include <utility>

#include "app/shell_state.h"
#include "battle/hud/hud_menus.h"
#include "core/sound/sound_player.h"
#include "data/text/bt_text.h"
#include "device/input/input_state.h"
#include "gui/menu2/widgets/widgets.h"

namespace tovrane::Interface {
namespace {

// Opens small modal menus that close themselves and report how they were answered. Both
// constructors build a menu, install handlers that hold the box weakly, and join the core last. A
// handler stores the answer in the box and then goes through close_box; on_suicide reads that
// answer to pick the sound and run the callback. The query's tick hook turns Y and N into a decide
// or cancel posted to the same menu, so keys and items share one way out.
constexpr std::uint32_t notice_choosable_flags = 0x41A;
constexpr std::uint32_t notice_plain_flags = 0x1A;
constexpr std::uint32_t white = 0xFFFFFFFF;
constexpr std::uint32_t question_colour = 0xFF00FFFF;
constexpr std::int32_t yes_text_id = 1, no_text_id = 2;
constexpr int key_y = 0x59, key_n = 0x4E;

// The lines of a notice: split at every LF, a CR just before it dropped with it; the text after
// the last LF, if any, is the last line.
std::vector<std::u16string_view> notice_lines(const std::u16string_view text) {
  // The views point into `text`, so its storage must outlive the result. "a\r\n\nb" gives "a", ""
  // and "b": the LF at 2 drops the CR at 1, and the LF at 3 equals `start`, which leaves an empty
  // line. An empty text gives no lines.
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find(u'\n', start);
    if (feed == std::u16string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t end = feed;
    // For an empty line `end` equals `start`; without the first test an LF at index 0 would read
    // before the text.
    if (end > start && text[end - 1] == u'\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = feed + 1;
  }
  return lines;
}

// Taken by a box's handler: the input is used up and the box removes itself.
template <class Box>
bool close_box(const std::weak_ptr<Box>& box, const inputter::state_t& state) {
  widget::menu::consume(state);
  // The box may already be gone, and then the input is still used up. The local strong reference
  // keeps the box alive until suicide() returns.
  if (const std::shared_ptr<Box> live = box.lock()) live->suicide();
  return true;
}

}  // namespace

notice_msgbox_t::notice_msgbox_t(const std::weak_ptr<notice_msgbox_t>& self, core::core_t& core, const wstring_t& text,
                                 std::function<void()> on_close, const float offset)
    : has_menu_t(core), close_callback(std::move(on_close)) {
  if (text.empty()) return;  // nothing opens; the box never joins the core
  menu = make_hud_menu(hud_box_priority, hud_box_text_size, std::numeric_limits<float>::quiet_NaN(), -1);
  menu->set_icon_sheet(to_basic_string_t(hud_icon_sheet));
  // Kept in a named local because the line views in the loop below refer to its characters.
  const std::u16string whole = widget::menu::to_u16(text);
  for (const std::u16string_view line : notice_lines(whole)) {
    // The empty test must come first, since front() on an empty view is undefined. A blank line
    // stays as a plain, empty row. "+Go" becomes a choosable row "Go"; the two flag words differ
    // in bit 0x400 alone.
    const bool choosable = !line.empty() && line.front() == u'+';
    const std::u16string_view shown = choosable ? line.substr(1) : line;
    menu->add_item(to_basic_string_t(shown), any::CAny(), white,
                   choosable ? notice_choosable_flags : notice_plain_flags);
  }
  menu->set_priority(1.0f, hud_box_draw_order);
  menu->raise();
  set_plain_hud_menu(*menu, -1);
  // Shifts the position the menu already has and keeps its y: an offset of 0.5 adds 320 to x, a
  // negative one moves the box left.
  if (offset != 0.0f) menu->set_position(D3DXVECTOR2(menu->position().x + offset * 640.0f, menu->position().y));
  // The handlers capture the weak `self`; a strong reference stored in the box's own menu could
  // keep the box alive through it.
  menu->on_cancel = [self](const inputter::state_t& state, menu2::CMenu2Item*, const any::CAny*, bool) {
    return close_box(self, state);
  };
  menu->on_decide = [self](const inputter::state_t& state, menu2::CMenu2Item*, const any::CAny*, bool) {
    // Must be set before close_box, because on_suicide reads it to choose the sound. A cancel
    // leaves it false.
    if (const std::shared_ptr<notice_msgbox_t> box = self.lock()) box->decided = true;
    return close_box(self, state);
  };
  // Needs a `self` that can be locked while the constructor is still running, so boxes are made
  // through pre_shared::make. Joining comes last, when the menu and its handlers are complete.
  join_core(self.lock());
}

void notice_msgbox_t::on_suicide(const bool owner_gone) {
  // The menu goes in both cases, before the owner check, so that a silent teardown removes it too.
  bury_menu();
  if (owner_gone) return;
  sound::play(decided ? u"se001" : u"se002", 1.0f, 0.0f);
  // Runs after a cancel as well as after a decide, and the callback is not told which.
  if (close_callback) close_callback();
}

query_msgbox_t::query_msgbox_t(const std::weak_ptr<query_msgbox_t>& self, core::core_t& core,
                               const wstring_t& question, const wstring_t& yes_text,
                               std::function<void(bool)> on_close, const bool default_yes)
    : has_menu_t(core), default_yes(default_yes), close_callback(std::move(on_close)) {
  menu = make_hud_menu(hud_box_priority, hud_box_text_size, std::numeric_limits<float>::quiet_NaN(), -1);
  menu->set_icon_sheet(to_basic_string_t(hud_icon_sheet));
  menu->add_caption(question, question_colour);
  // The payload carries the answer: 1 on the yes item, an empty value on the no item. The decide
  // handler reads it and does not look at the row.
  menu->add_item(yes_text.empty() ? bt_text_wide(find_bt_text(0, yes_text_id)) : yes_text, any::CAny(1), white, 0);
  menu->add_item(bt_text_wide(find_bt_text(0, no_text_id)), any::CAny(), white, 0);
  menu->set_priority(1.0f, hud_box_draw_order);
  menu->raise();
  // Row 0 is the yes item and row 1 the no item; the caption is not counted.
  menu->pending_row = default_yes ? 0 : 1;
  // `yes` is left at its initial false, so a cancel answers no.
  menu->on_cancel = [self](const inputter::state_t& state, menu2::CMenu2Item*, const any::CAny*, bool) {
    return close_box(self, state);
  };
  menu->on_decide = [self](const inputter::state_t& state, menu2::CMenu2Item*, const any::CAny* payload, bool) {
    if (const std::shared_ptr<query_msgbox_t> box = self.lock())
      box->yes = payload != nullptr && payload->is_integer() && payload->integer() != 0;
    return close_box(self, state);
  };
  menu->control().on_tick = [self](menu2::CMenu2& control, double) {
    if (const std::shared_ptr<query_msgbox_t> box = self.lock()) box->take_shortcuts(control);
  };
  join_core(self.lock());
}

// Y answers yes (a decide on the first item), N no (a cancel), each only when newly pressed and
// while no other menu of the box's group stands in front of it; the input is then refreshed so
// that the key does not act again in this frame.
void query_msgbox_t::take_shortcuts(menu2::CMenu2& control) {
  DIApplication* const input = DIApplication::Instance();
  if (input == nullptr || !menu || !control.IsGroupTop()) return;
  // Y is tested first, so both keys newly pressed in one frame answer yes.
  if (input->key_pressed(key_y)) {
    menu->post_decide();
  } else if (input->key_pressed(key_n)) {
    menu->post_cancel();
  } else {
    return;
  }
  // Reached only when one of the keys was taken; other frames return above and leave the input
  // state untouched.
  input->Update(ShellState().dialog_box_mode != 0);
}

void query_msgbox_t::on_suicide(const bool owner_gone) {
  bury_menu();
  if (owner_gone) return;
  sound::play(yes ? u"se001" : u"se002", 1.0f, 0.0f);
  // Receives false both for the no item and for a cancel.
  if (close_callback) close_callback(yes);
}

std::weak_ptr<notice_msgbox_t> show_notice(core::core_t& core, const wstring_t& text, std::function<void()> on_close,
                                           const float offset) {
  // The caller is left with a weak reference, so the box lives on only if its constructor joined
  // the core.
  return pre_shared::make<notice_msgbox_t>(core, text, std::move(on_close), offset);
}

std::weak_ptr<notice_msgbox_t> show_notice(core::core_t& core, const std::int32_t text_id,
                                           std::function<void()> on_close, const float offset) {
  return show_notice(core, bt_text_wide(find_bt_text(0, text_id)), std::move(on_close), offset);
}

std::weak_ptr<query_msgbox_t> show_query(core::core_t& core, const wstring_t& question, const wstring_t& yes_text,
                                         std::function<void(bool)> on_close, const bool default_yes) {
  return pre_shared::make<query_msgbox_t>(core, question, yes_text, std::move(on_close), default_yes);
}

std::weak_ptr<query_msgbox_t> show_query(core::core_t& core, const wstring_t& question,
                                         std::function<void(bool)> on_close, const bool default_yes) {
  // The empty text makes the constructor look up the standard yes text.
  return show_query(core, question, wstring_t(), std::move(on_close), default_yes);
}

}  // namespace tovrane::Interface
