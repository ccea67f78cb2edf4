// The key configuration menus: the device list (keyboard or pad, shown when a pad is in use)
// and the command list of one device, with every bindable command and its keys, and a row that
// resets the device to the default bindings. The bindings are the program's one key
// configuration; these menus read it, change it and save it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"
#include "camp/panels/balloon_viewer.h"
#include "data/config/key_config.h"

namespace tovrane::camp {

inline constexpr std::int32_t kKeyboardDevice = 1;
inline constexpr std::int32_t kPadDevice = 2;
// The battle text category of the command names.
inline constexpr std::int32_t kCommandNameCategory = 4;

// A bindable command and the device whose list hides it (-1: none).
struct key_config_command_t {
  std::int32_t command;
  std::int32_t hidden_on;
};
// The commands in display order: 32 on the keyboard, 14 on the pad.
const std::array<key_config_command_t, 32>& key_config_commands();

// The base of the key configuration's menus: the key configuration and the balloon.
class key_config_base_t : public menu_node_t {
 public:
  key_config_base_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path);

  data::KEYCFG* const keys;
  std::shared_ptr<void> balloon;
};

// The device list.
class key_config_menu_t : public key_config_base_t {
 public:
  static constexpr std::int32_t kFontSize = 20;
  static constexpr std::int32_t kClose = -1;

  key_config_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  menu_point_t position;
};

// The command list of one device.
class kc_targets_menu_t : public key_config_base_t {
 public:
  static constexpr std::int32_t kFontSize = 20;
  static constexpr std::int32_t kRows = 15;
  static constexpr std::int32_t kWidth = 380;
  static constexpr std::int64_t kReset = -2147483648LL;
  static constexpr std::int64_t kClose = 0;

  kc_targets_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                    std::int32_t device);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  const std::int32_t device;
  menu_point_t position;

 private:
  void fill(widget_t& made);
  void ask_reset();
  // Gives the cursor's row its balloon again and, with "CursorAutoMove", the pointer glides to it.
  void reselect();
};

std::shared_ptr<key_config_menu_t> make_key_config_menu(menu_node_t& opener);
std::shared_ptr<kc_targets_menu_t> make_kc_targets_menu(menu_node_t& opener, std::int32_t device);

// The name of a device: battle text 64 for the keyboard, 65 for any other.
wstring_t device_name(std::int32_t device);
// The balloon entry of a command of the device (empty without a balloon): the reset row (the
// minimum id), closing (0) and the commands, whose title is variant 5 of their name when the
// name has six variants. Command 1 is explained by text 314, or 315 when command 4 is bound on
// the device.
balloon_viewer_t::entry_handle kc_command_help(system_t& system, std::int32_t device, std::int64_t command);
// Every command's keyboard key and the direction keys from `from`; the pad buttons stay.
void copy_keyboard_bindings(data::KEYCFG& to, const data::KEYCFG& from);
// Every command's pad button from `from`; the keyboard keys stay.
void copy_pad_bindings(data::KEYCFG& to, const data::KEYCFG& from);
// Whether the command has a binding on the device.
bool has_binding(const data::KEYCFG& keys, std::int32_t device, std::int32_t command);
// Rebuilds the shared keys and saves the configuration; a failed save keeps the bindings for the
// run and is logged once.
void save_key_configuration(data::KEYCFG& keys);

}  // namespace tovrane::camp
