// The last level of the key configuration: a small centred menu that waits for the new key or
// pad button of one command. It watches the raw device state frame by frame and binds the first
// key or button that goes down, within the key configuration's rules on refused keys and on
// keys other commands hold; its rows clear the command's binding or cancel. The key that chose
// the command (Space, Backspace, pad buttons 1 and 2) binds only after it was released once.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camp/options/key_config.h"
#include "core/node/inputter.h"

namespace tovrane::camp {

class kc_reception_node_t : public key_config_base_t, public inputter::node_t {
 public:
  static constexpr std::int32_t kInputPriority = static_cast<std::int32_t>(0x80000004u);
  static constexpr std::int32_t kFontSize = 25;
  // Row ids: clear (negative when there is nothing to clear) and cancel.
  static constexpr std::int32_t kClear = 66;
  static constexpr std::int32_t kCancel = 43;

  kc_reception_node_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path,
                      std::int32_t device, std::int32_t command);
  ~kc_reception_node_t() override;

  using menu_node_t::input;
  void build() override;
  // A decided row of the node's menu; on the keyboard only decisions made with the pointer count.
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;
  // The capture, once a frame.
  void input(const inputter::state_t& state) override;

  const std::int32_t device;
  const std::int32_t command;
  std::shared_ptr<void> command_help;
  std::uint8_t first_help = 1;
  std::uint8_t active = 0;
  // Set while the key or button may still be down from the decision that opened the node.
  std::array<std::uint8_t, 256> held_keys;
  std::array<std::uint8_t, 32> held_buttons;

 private:
  void open();
  void fill(widget_t& made);
  // Binds after clearing the given users (and the other of commands 3 and 4); true when done.
  bool bind_key(std::uint8_t key, const std::vector<std::int32_t>& users, const inputter::state_t& state);
  bool bind_button(int button, const std::vector<std::int32_t>& users, const inputter::state_t& state);
  void finish(const inputter::state_t& state);
  void capture_keyboard(const inputter::state_t& state);
  void capture_pad(const inputter::state_t& state);
};

std::shared_ptr<kc_reception_node_t> make_kc_reception_node(menu_node_t& opener, std::int32_t device,
                                                            std::int32_t command);

// The node's menu hook on the keyboard: swallows every input not made with the pointer, except
// the cancel input while Escape is down.
bool kc_keyboard_menu_hook(const inputter::state_t& state, menu2::CMenu2& menu, menu2::Input_ID& id, bool& repeat,
                           bool& by_pointer);

}  // namespace tovrane::camp
