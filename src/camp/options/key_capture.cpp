// The key capture node: its menu, its help, and the frame-by-frame capture of a key or button.
#include "camp/options/key_capture.h"

#include <cstdlib>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "battle/hud/boxes.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/itemlike.h"
#include "camp/lists/submenus.h"
#include "camp/options/child_menu.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/text/bt_text_markup.h"
#include "device/input/input_state.h"

namespace tovrane::camp {
namespace {

// Finds the new key or button by comparing the device state of this frame with that of the frame
// before. The node is both a menu, whose rows clear or cancel, and an inputter that runs the
// capture; on the keyboard a hook keeps key presses from the rows, so that they serve the capture
// alone. A press that passes the checks is bound, saved and consumed, and the node closes. Both
// ways in, the rows and the capture, change the shared key configuration directly.
constexpr std::int32_t kKeyboardCaption = 306, kPadCaption = 307, kRefusedKey = 308;
constexpr std::int32_t kCancelRow = 312, kClearRow = 313;
constexpr int kEscape = 27, kBackspace = 8, kSpace = 32;
constexpr int kPadButtons = 32;
constexpr std::uint8_t kDown = 0x80;

// Only the top bit counts: 0x80 is down, 0x01 is up.
bool down(const BYTE state) { return (state & kDown) != 0; }

// Re-reads the devices at once, so that the first frame compares with their state now.
void reread_devices() {
  if (DIApplication* const devices = DIApplication::Instance()) devices->Update(ShellState().pause != 0);
}

// The partner of commands 3 and 4, which never share a device's binding; 0 for the others.
std::int32_t exclusive_partner(const std::int32_t command) { return command == 3 ? 4 : command == 4 ? 3 : 0; }

}  // namespace

// Returning false lets the input through unchanged; swallowing sets the id to -1 and returns true.
// Without this, a key meant for binding would also move the cursor or decide a row. With no device
// object Escape counts as up, so a cancel not made with the pointer is swallowed too.
bool kc_keyboard_menu_hook(const inputter::state_t&, menu2::CMenu2&, menu2::Input_ID& id, bool&, bool& by_pointer) {
  if (by_pointer) return false;
  const DIApplication* const devices = DIApplication::Instance();
  const bool escape_down = devices && down(devices->keys[kEscape]);
  if (id == menu2::Cancel && escape_down) return false;
  id = static_cast<menu2::Input_ID>(-1);
  return true;
}

kc_reception_node_t::kc_reception_node_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path,
                                         const std::int32_t device_, const std::int32_t command_)
    : key_config_base_t(self, system, parent_path),
      inputter::node_t(kInputPriority),
      device(device_),
      command(command_) {
  // Every flag starts set, but the captures consult just those of Space, Backspace and buttons 1
  // and 2; other keys can bind on their first press.
  held_keys.fill(1);
  held_buttons.fill(1);
  command_help = kc_command_help(system, device, command).owner;
  if (const std::shared_ptr<camp::node_t> me = self.lock()) {
    // The pointer names the inputter base but shares ownership with the node itself, so there is
    // one owner count. This needs `self` to be lockable during construction.
    system.input_list().add(std::shared_ptr<inputter::node_t>(me, static_cast<inputter::node_t*>(this)));
  }
  open();
}

kc_reception_node_t::~kc_reception_node_t() {
  command_help.reset();
  balloon.reset();
}

void kc_reception_node_t::build() { open(); }

void kc_reception_node_t::open() {
  make_widget_menu(kFontSize, menu_point_t{}, [this](widget_t& made, menu_position_t&) { fill(made); });
  // The devices are read after the menu is made and before `active` is set; until then describe()
  // adds no help.
  reread_devices();
  active = 1;
}

void kc_reception_node_t::fill(widget_t& made) {
  made.set_icon_sheet(to_basic_string_t(u"battle\\bt_icons16"));
  made.alternative_style = 1;
  const std::int32_t caption = device == kKeyboardDevice ? kKeyboardCaption : kPadCaption;
  made.add_caption(message_with_text(caption, category_text(kCommandNameCategory, command)), kOptionsCaptionColour);
  const bool bound = (device == kKeyboardDevice || device == kPadDevice) && has_binding(*keys, device, command);
  // With nothing bound the row carries -66: input() matches neither id and refuses it, while
  // describe() takes the absolute value and still shows the help.
  made.add_item(message_text(kClearRow), any::CAny(static_cast<std::int64_t>(bound ? kClear : -kClear)),
                bound ? kRowColour : kDimmedRowColour, 0);
  made.add_item(message_text(kCancelRow), any::CAny(static_cast<std::int64_t>(kCancel)), kRowColour, 0);
  made.pending_row = 1;
  if (device == kKeyboardDevice) made.input_filter = kc_keyboard_menu_hook;
}

void kc_reception_node_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state,
                                const bool by_pointer) {
  if (device == kKeyboardDevice && !by_pointer) return;
  const std::shared_ptr<camp::node_t> hold = weak_this_.lock();
  const std::int64_t id = data.is_integer() ? data.integer() : 0;
  if (id == kCancel) {
    cancel(state, by_pointer);
    return;
  }
  if (id == kClear) {
    bool cleared = false;
    // Key 0 and button -1 stand for no binding. A refused clearing falls through to the refusal
    // sound and leaves the node open.
    if (device == kKeyboardDevice) cleared = keys->set_command_key(command, 0);
    else if (device == kPadDevice) cleared = keys->set_command_button(command, -1);
    if (cleared) {
      save_key_configuration(*keys);
      PlaySoundEffect(u"se001");
      widget::menu::consume(state);
      suicide();
      return;
    }
  }
  PlaySoundEffect(u"se003");
}

void kc_reception_node_t::describe(menu2::CMenu2Item* const item, panel_list_t& panels) {
  balloon_viewer_t* const viewer = system->balloon_panel.get();
  const bool gliding = Settings().CursorAutoMove != 0 && CursorGlide().target_x != -1;
  if (!active || !viewer || gliding) return;
  const std::int64_t id = std::llabs(row_integer(*this, item));
  // The cancel row stays without help until the clear row has been described once.
  if (id == kCancel && !first_help) {
    panels.push_back(add_help_row(*viewer, kCancel).owner);
  } else if (id == kClear) {
    first_help = 0;
    panels.push_back(add_help_row(*viewer, kClear).owner);
  }
}

// ---- The capture ------------------------------------------------------------------------------------

void kc_reception_node_t::input(const inputter::state_t& state) {
  // The capture rests while another menu lies on top, so a key that answers a notice is not bound.
  if (!state.accepts_input || !widget || !widget->control().IsTop()) return;
  const std::shared_ptr<camp::node_t> hold = weak_this_.lock();  // a binding ends the node
  if (device == kKeyboardDevice) capture_keyboard(state);
  else if (device == kPadDevice) capture_pad(state);
}

void kc_reception_node_t::finish(const inputter::state_t& state) {
  save_key_configuration(*keys);
  PlaySoundEffect(u"se001");
  widget::menu::consume(state);
  suicide();
}

bool kc_reception_node_t::bind_key(const std::uint8_t key, const std::vector<std::int32_t>& users,
                                   const inputter::state_t& state) {
  // The key is tried before anything is cleared, so a refusal here costs no other command its
  // binding. It is set again after the clearings, which makes this command the last to be written.
  // Binding command 3, for example, also empties command 4.
  if (!keys->set_command_key(command, key)) {
    PlaySoundEffect(u"se003");
    return false;
  }
  for (const std::int32_t user : users) keys->set_command_key(user, 0);
  if (const std::int32_t partner = exclusive_partner(command)) keys->set_command_key(partner, 0);
  if (!keys->set_command_key(command, key)) {
    PlaySoundEffect(u"se003");
    return false;
  }
  finish(state);
  return true;
}

bool kc_reception_node_t::bind_button(const int button, const std::vector<std::int32_t>& users,
                                      const inputter::state_t& state) {
  // Same order as for keys, with -1 as the empty value.
  if (!keys->set_command_button(command, button)) {
    PlaySoundEffect(u"se003");
    return false;
  }
  for (const std::int32_t user : users) keys->set_command_button(user, -1);
  if (const std::int32_t partner = exclusive_partner(command)) keys->set_command_button(partner, -1);
  if (!keys->set_command_button(command, button)) {
    PlaySoundEffect(u"se003");
    return false;
  }
  finish(state);
  return true;
}

void kc_reception_node_t::capture_keyboard(const inputter::state_t& state) {
  const DIApplication* const devices = DIApplication::Instance();
  if (!devices) return;
  const BYTE* const now = devices->keys;
  const BYTE* const before = devices->previous_keys;
  // Escape acts on release, down before and up now, and the loop below skips it, so it can't be
  // bound.
  if (down(before[kEscape]) && !down(now[kEscape])) {
    cancel(state, false);
    return;
  }
  // Starts at 1 because key 0 means unbound.
  for (int key = 1; key < 256; ++key) {
    if (key == kEscape) continue;
    if ((key == kBackspace || key == kSpace) && held_keys[static_cast<std::size_t>(key)]) {
      // The frame that sees the key up clears the flag but still skips the key. Opened with Space
      // held, the node ignores Space until its release, and the next press binds it.
      if (!down(now[key])) held_keys[static_cast<std::size_t>(key)] = 0;
      continue;
    }
    if (down(before[key]) || !down(now[key])) continue;
    const data::KEYCFG::check_result_t check = keys->check_key(command, key);
    if (check.status == 1) {
      // A bound key has ended the node, so the loop must stop; after a refusal it goes on to the
      // other keys.
      if (bind_key(static_cast<std::uint8_t>(key), check.commands, state)) return;
    } else if (check.status == 0) {
      const std::u16string name = key_display_name(static_cast<UINT>(key));
      Interface::show_notice(*system, message_with_text(kRefusedKey, to_text(name)), nullptr);
      PlaySoundEffect(u"se003");
    } else {
      PlaySoundEffect(u"se003");
    }
  }
}

void kc_reception_node_t::capture_pad(const inputter::state_t& state) {
  const DIApplication* const devices = DIApplication::Instance();
  if (!devices) return;
  const BYTE* const now = devices->pad.joy.rgbButtons;
  const BYTE* const before = devices->previous_pad.joy.rgbButtons;
  for (int button = 0; button < kPadButtons; ++button) {
    if ((button == 1 || button == 2) && held_buttons[static_cast<std::size_t>(button)]) {
      if (!down(now[button])) held_buttons[static_cast<std::size_t>(button)] = 0;
      continue;
    }
    if (down(before[button]) || !down(now[button])) continue;
    std::vector<std::int32_t> users;
    // conflicts() is given the button counted from one, bind_button() the index from zero: index 0
    // is looked up as 1.
    keys->conflicts(users, kPadDevice, command, button + 1);
    if (bind_button(button, users, state)) return;
  }
}

std::shared_ptr<kc_reception_node_t> make_kc_reception_node(menu_node_t& opener, const std::int32_t device,
                                                            const std::int32_t command) {
  return pre_shared::make<kc_reception_node_t>(*opener.system, opener.path, device, command);
}

}  // namespace tovrane::camp
